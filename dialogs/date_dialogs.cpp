/*
 * Date pickers for the forms. FitPopupPosition places a pop-up beside an anchor widget inside the
 * screen's free area. TgDateuF is a frameless calendar dialog that moves by month or year through
 * buttons or PageUp/PageDown and shows the chosen day in a coloured label; PickDate runs it
 * modally at a widget and writes back the date only on OK. TGetDateFmToF asks for a from/to range,
 * no date, or any date, fills its edits through PickDate, and checks and orders the range on
 * accept. AskDateRange runs it with a caption and an optional first key replayed into the first
 * edit.
 */
#include "dialogs/date_dialogs.h"

#include "dialogs/date_edit.h"
#include "dialogs/message_window.h"
#include "util/dates.h"
#include "util/startup.h"

#include <QButtonGroup>
#include <QCalendarWidget>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora {

QSize ScreenClientSize() {
    // Uses the available geometry, so task bars are excluded; with no primary screen it falls back
    // to 640x480.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) return screen->availableGeometry().size();
    return {640, 480};
}

// On an 800x600 screen a 200x150 pop-up anchored at (700,500) overflows both ways: x becomes
// 800-200-2=598 and y becomes 500-150-2=348, above the anchor; anchored at (600,100) it fits, so x
// stays 600 and y becomes 116, 16 pixels below.
QPoint FitPopupPosition(const QPoint& anchor, int width, int height, const QSize& screen) {
    int x = anchor.x();
    int y = anchor.y();
    if (x + width > screen.width()) x = screen.width() - width - 2;
    if (y + height + 16 > screen.height())
        y = y - height - 2;
    else
        y = y + 16;
    return {x, y};
}

QPoint FitPopupPosition(const QPoint& anchor, int width, int height) {
    return FitPopupPosition(anchor, width, height, ScreenClientSize());
}

// ---- calendar pop-up

TgDateuF::TgDateuF(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("gDateuF"));
    setWindowTitle(QStringLiteral("Επιλογή Ημερομηνίας"));

    cal_ = new QCalendarWidget(this);
    cal_->setObjectName(QStringLiteral("CAL"));
    cal_->setFirstDayOfWeek(Qt::Sunday);
    cal_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);

    dayLabel_ = new QLabel(this);
    dayLabel_->setObjectName(QStringLiteral("DayLabel"));
    dayLabel_->setAlignment(Qt::AlignCenter);

    // The arrow buttons take no focus, so clicking them does not pull keyboard focus away from
    // where it was.
    auto makeButton = [this](const QString& text, auto slot) {
        auto* b = new QToolButton(this);
        b->setText(text);
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QToolButton::clicked, this, slot);
        return b;
    };
    auto* prevYear = makeButton(QStringLiteral("<<"), [this] { MoveYears(-1); });
    auto* prevMonth = makeButton(QStringLiteral("<"), [this] { MoveMonths(-1); });
    auto* nextMonth = makeButton(QStringLiteral(">"), [this] { MoveMonths(1); });
    auto* nextYear = makeButton(QStringLiteral(">>"), [this] { MoveYears(1); });

    auto* ok = new QPushButton(QStringLiteral("ΟΚ"), this);
    ok->setObjectName(QStringLiteral("OKBtn"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* cancel = new QPushButton(QStringLiteral("Άκυρο"), this);
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* top = new QHBoxLayout;
    top->addWidget(prevYear);
    top->addWidget(prevMonth);
    top->addWidget(dayLabel_, 1);
    top->addWidget(nextMonth);
    top->addWidget(nextYear);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(ok);
    bottom->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(cal_);
    layout->addLayout(bottom);

    connect(cal_, &QCalendarWidget::selectionChanged, this, &TgDateuF::ShowDay);
    // A double-click (or Enter) on a day confirms it.
    connect(cal_, &QCalendarWidget::activated, this, [this](const QDate&) { accept(); });

    // The filter also goes on every child that exists now, because key presses reach the focused
    // inner widget rather than the calendar itself.
    cal_->installEventFilter(this);
    for (QWidget* w : cal_->findChildren<QWidget*>()) w->installEventFilter(this);
    // An invalid date makes SetDate select today, which also fills the day label.
    SetDate(QDate());
}

QString TgDateuF::DayText(const QDate& d) {
    const int dow = DayOfWeek(d);
    // Values of DayOfWeek below 1 give empty text; otherwise the value minus one indexes
    // LongDayNames.
    if (dow < 1) return {};
    return LongDayNames().at(dow - 1) + QStringLiteral(",") + DateStr(d);
}

void TgDateuF::ShowDay() {
    const QDate d = cal_->selectedDate();
    dayLabel_->setText(DayText(d));
    const int dow = DayOfWeek(d);
    QPalette pal = dayLabel_->palette();
    // Days 1 and 7 of DayOfWeek are red, all others blue.
    pal.setColor(QPalette::WindowText, (dow == 1 || dow == 7) ? Qt::red : Qt::blue);
    dayLabel_->setPalette(pal);
}

void TgDateuF::SetDate(const QDate& d) {
    cal_->setSelectedDate(d.isValid() ? d : Today());
    ShowDay();
}

QDate TgDateuF::Date() const { return cal_->selectedDate(); }

// Qt clamps to the month's end, so 31 January plus one month gives the last day of February.
void TgDateuF::MoveMonths(int n) { SetDate(cal_->selectedDate().addMonths(n)); }
void TgDateuF::MoveYears(int n) { SetDate(cal_->selectedDate().addYears(n)); }

// PageUp goes back and PageDown goes forward: by a month with no modifier, or by a year with Alt
// alone. Returning true keeps the calendar from also handling the key. Other combinations of
// Shift, Ctrl or Alt fall through to the calendar's own handling.
bool TgDateuF::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers mods =
            key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
        if (key->key() == Qt::Key_PageUp || key->key() == Qt::Key_PageDown) {
            const int step = key->key() == Qt::Key_PageUp ? -1 : 1;
            if (mods == Qt::NoModifier) {
                MoveMonths(step);
                return true;
            }
            if (mods == Qt::AltModifier) {
                MoveYears(step);
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool PickDate(QWidget* anchor, QDate& date) {
    TgDateuF dialog;
    dialog.SetDate(date);
    // The size must be final before positioning, because FitPopupPosition uses the width and
    // height.
    dialog.adjustSize();
    if (anchor) {
        const QPoint at = anchor->mapToGlobal(QPoint(0, 0));
        dialog.move(FitPopupPosition(at, dialog.width(), dialog.height()));
    }
    // The date is both input and output. It stays unchanged on cancel, and the function returns
    // true only on acceptance.
    if (dialog.exec() != QDialog::Accepted) return false;
    date = dialog.Date();
    return true;
}

// ---- date range dialog

TGetDateFmToF::TGetDateFmToF(QWidget* parent) : TF102Form(parent) {
    setObjectName(QStringLiteral("GetDateFmToF"));

    auto makeEdit = [this](const char* name) {
        auto* e = new TETDTEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->SetAccept0(true);
        e->setMinimumWidth(90);
        return e;
    };
    ed1_ = makeEdit("ED1");
    ed2_ = makeEdit("ED2");

    auto makePick = [this](const char* name) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(QStringLiteral("..."));
        b->setToolTip(QStringLiteral("Αλλαγή Ημερομηνίας"));
        return b;
    };
    chDT1_ = makePick("ChDT1");
    chDT2_ = makePick("ChDT2");
    // The flag chooses which end of period_ the picked date replaces.
    connect(chDT1_, &QToolButton::clicked, this, [this] { PickInto(ed1_, true); });
    connect(chDT2_, &QToolButton::clicked, this, [this] { PickInto(ed2_, false); });

    auto* rgNull = new QGroupBox(this);
    rgNull->setObjectName(QStringLiteral("rgNull"));
    rbRange_ = new QRadioButton(QStringLiteral("Χρον.Διαστ."), rgNull);
    rbNoDate_ = new QRadioButton(QStringLiteral("Χωρίς Ημ/νία"), rgNull);
    rbAnyDate_ = new QRadioButton(QStringLiteral("Οποιαδήποτε"), rgNull);
    auto* group = new QButtonGroup(this);
    group->addButton(rbRange_);
    group->addButton(rbNoDate_);
    group->addButton(rbAnyDate_);
    auto* choices = new QHBoxLayout(rgNull);
    choices->addWidget(rbRange_);
    choices->addWidget(rbNoDate_);
    choices->addWidget(rbAnyDate_);

    auto* ok = new QPushButton(QStringLiteral("ΟΚ"), this);
    ok->setObjectName(QStringLiteral("OKBtn2"));
    connect(ok, &QPushButton::clicked, this, &TGetDateFmToF::accept);
    auto* cancel = new QPushButton(QStringLiteral("Άκυρο"), this);
    cancel->setObjectName(QStringLiteral("CancelBtn2"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Από:"), this), 0, 0);
    grid->addWidget(ed1_, 0, 1);
    grid->addWidget(chDT1_, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("εώς:"), this), 1, 0);
    grid->addWidget(ed2_, 1, 1);
    grid->addWidget(chDT2_, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(rgNull);
    layout->addLayout(buttons);
    // The dialog takes the layout's size hint and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);  // dialog border

    ShowPeriod();
}

void TGetDateFmToF::SetPeriod(const DatePeriod& period) {
    period_ = period;
    ShowPeriod();
}

void TGetDateFmToF::ShowPeriod() {
    switch (period_.marker) {
        case DateMarker::NoDate: rbNoDate_->setChecked(true); break;
        case DateMarker::AnyDate: rbAnyDate_->setChecked(true); break;
        // Only a range writes the edits. NoDate and AnyDate leave the edits' text as it was.
        case DateMarker::None:
            rbRange_->setChecked(true);
            ed1_->SetValue(period_.first);
            ed2_->SetValue(period_.second);
            break;
    }
}

void TGetDateFmToF::PickInto(TETDTEdit* edit, bool first) {
    // Keep what was typed in the other edit; the dialog is shown again from the dates.
    period_.first = ParseDateOr0(ed1_->text());
    period_.second = ParseDateOr0(ed2_->text());
    QDate d = ParseDateOr0(edit->text());
    if (!PickDate(edit, d)) return;
    (first ? period_.first : period_.second) = d;
    period_.marker = DateMarker::None;
    ShowPeriod();
}

void TGetDateFmToF::showEvent(QShowEvent* event) {
    TF102Form::showEvent(event);
    ed1_->setFocus(Qt::OtherFocusReason);
    // The start key is sent after the event loop resumes, once the dialog is shown and the first
    // edit has focus.
    if (startKey_ != 0) QTimer::singleShot(0, this, &TGetDateFmToF::SendStartKey);
}

void TGetDateFmToF::SendStartKey() {
    const int key = startKey_;
    // The key is cleared first, so it is replayed only once.
    startKey_ = 0;
    ed1_->setFocus(Qt::OtherFocusReason);
    QString text;
    // A digit is sent with its character so the edit inserts it, replacing the selected old text.
    // Other keys go with empty text and act only as keys.
    if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        text = QString(QChar(key));
        ed1_->selectAll();  // the digit starts a new date
    }
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(ed1_, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(ed1_, &release);
}

void TGetDateFmToF::accept() {
    // NoDate and AnyDate clear only the first date; the second keeps its value.
    if (rbNoDate_->isChecked()) {
        period_.marker = DateMarker::NoDate;
        period_.first = QDate();
    } else if (rbAnyDate_->isChecked()) {
        period_.marker = DateMarker::AnyDate;
        period_.first = QDate();
    } else {
        QDate from;
        QDate to;
        for (auto [edit, date] : {std::pair{ed1_, &from}, std::pair{ed2_, &to}}) {
            // On a parse failure the error is shown, focus goes to the bad edit and the dialog
            // stays open.
            if (!ParseDate(edit->text(), *date, false)) {
                QMessageBox box(QMessageBox::Critical, TETDTEdit::InvalidDateCaption(), TETDTEdit::InvalidDateText(),
                                QMessageBox::Ok, this);
                box.exec();
                edit->setFocus(Qt::OtherFocusReason);
                return;
            }
        }
        // An empty end copies the start. Reversed ends are swapped, so 15/3 to 1/3 becomes 1/3 to
        // 15/3. A valid end with an empty start is left as given.
        if (from.isValid() && !to.isValid()) to = from;
        if (from.isValid() && to.isValid() && from > to) std::swap(from, to);
        period_ = DatePeriod::Range(from, to);
    }
    TF102Form::accept();
}

// The period is changed only on OK. A startKey of 0 sends no key.
bool AskDateRange(const QString& caption, int startKey, DatePeriod& period) {
    TGetDateFmToF dialog;
    dialog.setWindowTitle(caption);
    dialog.SetPeriod(period);
    dialog.SetStartKey(startKey);
    if (dialog.exec() != QDialog::Accepted) return false;
    period = dialog.Period();
    return true;
}

}  // namespace velmora
