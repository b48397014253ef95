/*
 * Implements the free-standing date edit. Typed text is parsed into a kept QDate and shown back in
 * the program-wide date form. F2 or a double click opens the calendar pop-up through PickDate.
 * Leaving the edit with unreadable text shows an error box and pulls the focus back. The checking_
 * flag is set only while that modal box runs, so the box's own focus loss cannot start a second
 * check.
 */
#include "dialogs/date_edit.h"

#include "dialogs/date_dialogs.h"
#include "util/dates.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPalette>
#include <QTimer>

namespace velmora {

namespace {
// Shared by every edit and by DisplayDate; switching it does not redraw edits already showing a
// date, only their next ShowValue.
bool fourDigitYears = false;
}  // namespace

bool FourDigitYears() { return fourDigitYears; }
void SetFourDigitYears(bool on) { fourDigitYears = on; }
QString DisplayDate(const QDate& d) { return fourDigitYears ? DateStr(d) : DateStrShort(d); }

QString TETDTEdit::InvalidDateText() { return QStringLiteral("Άκυρη Ημερομηνία"); }
QString TETDTEdit::InvalidDateCaption() { return QStringLiteral("ΣΦΑΛΜΑ!"); }

TETDTEdit::TETDTEdit(QWidget* parent) : QLineEdit(parent) {
    resize(65, sizeHint().height());
    ShowValue();
}

void TETDTEdit::SetDTTitle(const QString& title) {
    title_ = title.left(50);
    if (!title_.isEmpty()) setToolTip(title_);
}

// Rewrites the text from value_ and clears the modified flag, which is what lets Esc in
// keyPressEvent tell typed text from shown text; the base colour is set back to the default
// palette's.
void TETDTEdit::ShowValue() {
    setText(DisplayDate(value_));
    QPalette pal = palette();
    pal.setColor(QPalette::Text, Qt::blue);
    pal.setColor(QPalette::Base, QPalette().color(QPalette::Base));
    setPalette(pal);
    setModified(false);
}

// Unlike CheckText this never reports an error: unreadable text silently becomes the null date,
// and the text is replaced by its display.
QDate TETDTEdit::Value() {
    value_ = ParseDateOr0(text());
    ShowValue();
    return value_;
}

void TETDTEdit::SetValue(const QDate& d) {
    value_ = d.isValid() ? d : QDate();
    ShowValue();
}

bool TETDTEdit::CheckText() {
    QDate d;
    // Passes !accept0_, so by the rule in the header, empty text passes only while Accept0 is on.
    if (ParseDate(text(), d, !accept0_)) {
        value_ = d;
        ShowValue();
        return true;
    }
    // The flag stays set while the modal box runs, because the box taking the focus calls
    // focusOutEvent again, and that call must not start a second check.
    checking_ = true;
    QMessageBox box(QMessageBox::Critical, InvalidDateCaption(), InvalidDateText(), QMessageBox::Ok, this);
    box.exec();
    checking_ = false;
    return false;
}

void TETDTEdit::OpenCalendar() {
    // Unreadable text gives the null date, which the calendar shows as today; Cancel leaves both
    // value and text untouched.
    QDate d = ParseDateOr0(text());
    if (PickDate(this, d)) SetValue(d);
}

void TETDTEdit::keyPressEvent(QKeyEvent* event) {
    const bool plain = !(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
    if (plain && event->key() == Qt::Key_F2) {
        OpenCalendar();
        event->accept();
        return;
    }
    // Esc is taken only when there is typing to undo; otherwise it passes on to the surrounding
    // window.
    if (plain && event->key() == Qt::Key_Escape && isModified()) {
        ShowValue();  // undo the typing
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TETDTEdit::mouseDoubleClickEvent(QMouseEvent* event) {
    QLineEdit::mouseDoubleClickEvent(event);
    OpenCalendar();
}

void TETDTEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // Losing the focus to another window (a pop-up, a message box, the window
    // going away) is not leaving the edit.
    if (checking_ || event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason) return;
    // A hidden or disabled edit is not checked, so hiding or disabling it does not raise the box.
    if (!isVisible() || !isEnabled()) return;
    if (!CheckText()) {
        // The exit is refused: the focus goes back once the focus change is done.
        QTimer::singleShot(0, this, [this] {
            window()->activateWindow();
            setFocus(Qt::OtherFocusReason);
        });
    }
}

}  // namespace velmora
