/*
 * Keeps one date period in a read-only, coloured line edit and shows it as text. Every change goes
 * through SetPeriod, whether it comes from the constructor, the range dialog, the keys or
 * MoveYears. SetPeriod orders a range and then redraws through ShowPeriod. Unmodified keys clear
 * the period, set a marker or open the dialog. Ctrl keys move the period by years or pick today's
 * week, month or year, or a fixed wide span, and a double-click opens the dialog.
 */
#include "controls/period_edit.h"

#include "dialogs/date_dialogs.h"
#include "util/dates.h"

#include <QKeyEvent>
#include <QPalette>

namespace velmora {

namespace {

// A null first date is never later, and a real first date is always later than a null second one.
// So (2024-03-01, null) is swapped to (null, 2024-03-01).
bool Later(const QDate& a, const QDate& b) {
    // No date is the 0 date, earlier than any real one.
    if (a.isNull()) return false;
    if (b.isNull()) return true;
    return a > b;
}

}  // namespace

TETDTPREdit::TETDTPREdit(QWidget* parent) : QLineEdit(parent) {
    setReadOnly(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Text, Qt::blue);
    pal.setColor(QPalette::Base, Qt::green);  // lime
    setPalette(pal);
    setMinimumWidth(128);
    if (width() < 128) resize(128, height());
    period_ = DefaultPeriod();
    ShowPeriod();
}

DatePeriod TETDTPREdit::DefaultPeriod() { return DatePeriod::Range(QDate(1990, 1, 1), QDate(2040, 1, 1)); }

void TETDTPREdit::SetPeriod(const DatePeriod& period) {
    period_ = period;
    // Marker periods are stored as given; only a real range is ordered.
    if (!period_.IsMarker() && Later(period_.first, period_.second)) std::swap(period_.first, period_.second);
    ShowPeriod();
}

void TETDTPREdit::SetDTPTitle(const QString& title) {
    title_ = title;
    setToolTip(title);
}

void TETDTPREdit::SetzUseMonths(bool on) {
    useMonths_ = on;
    ShowPeriod();
}

QString TETDTPREdit::PeriodText(const DatePeriod& period, bool useMonths) {
    switch (period.marker) {
        case DateMarker::NoDate: return QStringLiteral("--");
        case DateMarker::AnyDate: return QStringLiteral("+");
        case DateMarker::None: break;
    }
    return useMonths ? MonthRangeStr(period.first, period.second) : DateRangeStr(period.first, period.second);
}

void TETDTPREdit::ShowPeriod() { setText(PeriodText(period_, useMonths_)); }

// The dialog edits a copy, so cancelling it leaves the stored period untouched. A digit key passes
// its Qt key code as the start key.
bool TETDTPREdit::OpenRangeDialog(int startKey) {
    DatePeriod p = period_;
    if (!AskDateRange(title_, startKey, p)) return false;
    SetPeriod(p);
    setFocus(Qt::OtherFocusReason);
    return true;
}

// Only valid dates are moved, so an open end stays open. The result goes through SetPeriod to be
// reordered and redrawn.
void TETDTPREdit::MoveYears(int n) {
    // A marker period has no dates to move.
    if (period_.IsMarker()) return;
    DatePeriod p = period_;
    if (p.first.isValid()) p.first = AddYearsFirstOfMonth(p.first, n);
    if (p.second.isValid()) p.second = AddYearsFirstOfMonth(p.second, n);
    SetPeriod(p);
}

void TETDTPREdit::keyPressEvent(QKeyEvent* event) {
    // Keypad is masked out here and read on its own. So keypad minus and plus count as unmodified,
    // while the main-keyboard minus and plus fall through to QLineEdit.
    const Qt::KeyboardModifiers mods =
        event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const bool keypad = event->modifiers() & Qt::KeypadModifier;
    const int key = event->key();

    if (mods == Qt::NoModifier) {
        if (key == Qt::Key_Delete) {
            SetPeriod(DatePeriod());
        } else if (keypad && key == Qt::Key_Minus) {
            SetPeriod(DatePeriod::Marked(DateMarker::NoDate));
        } else if (keypad && key == Qt::Key_Plus) {
            SetPeriod(DatePeriod::Marked(DateMarker::AnyDate));
        } else if (key >= Qt::Key_0 && key <= Qt::Key_9) {
            OpenRangeDialog(key);
        } else if (key == Qt::Key_F2) {
            OpenRangeDialog(0);
        } else {
            // Keys not handled above go to the line edit and are not accepted here.
            QLineEdit::keyPressEvent(event);
            return;
        }
        event->accept();
        return;
    }

    // Today is read once per key, and Ctrl+4 sets 1 January 1990 to 31 December 2040. Other
    // modifier mixes, such as Shift or Ctrl+Shift, reach QLineEdit unchanged.
    if (mods == Qt::ControlModifier) {
        const QDate today = Today();
        switch (key) {
            case Qt::Key_Right: MoveYears(1); break;
            case Qt::Key_Left: MoveYears(-1); break;
            case Qt::Key_1: {
                const auto [sunday, next] = WeekBounds(today);
                SetPeriod(sunday, next);
                break;
            }
            case Qt::Key_2: {
                const auto [first, last] = MonthBounds(today);
                SetPeriod(first, last);
                break;
            }
            case Qt::Key_3: {
                const auto [first, last] = YearBounds(today.year());
                SetPeriod(first, last);
                break;
            }
            case Qt::Key_4: SetPeriod(QDate(1990, 1, 1), QDate(2040, 12, 31)); break;
            default: QLineEdit::keyPressEvent(event); return;
        }
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TETDTPREdit::mouseDoubleClickEvent(QMouseEvent* event) {
    QLineEdit::mouseDoubleClickEvent(event);
    OpenRangeDialog(0);
}

}  // namespace velmora
