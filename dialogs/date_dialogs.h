#pragma once
// The calendar pop-up TgDateuF (PickDate) and the date range dialog
// TGetDateFmToF (AskDateRange), and the placing of pop-ups on the screen.

#include "util/date_period.h"
#include "dialogs/f102_form.h"

#include <QDate>
#include <QDialog>
#include <QPoint>
#include <QSize>

class QCalendarWidget;
class QLabel;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace velmora {

class TETDTEdit;

// Client area of the full screen (the primary screen's available area).
QSize ScreenClientSize();

// Where a pop-up of the given size opens for an anchor point: 16 pixels
// below it, or above it when there is no room below; moved left to stay on
// the screen.
QPoint FitPopupPosition(const QPoint& anchor, int width, int height, const QSize& screen);
QPoint FitPopupPosition(const QPoint& anchor, int width, int height);

class TgDateuF : public QDialog {
    Q_OBJECT
public:
    explicit TgDateuF(QWidget* parent = nullptr);

    void SetDate(const QDate& d);  // a null date starts at today
    QDate Date() const;

    QCalendarWidget* CAL() const { return cal_; }
    QLabel* DayLabel() const { return dayLabel_; }

    // Moves the shown date by months or years.
    void MoveMonths(int n);
    void MoveYears(int n);

    // The long day name, "," and the date.
    static QString DayText(const QDate& d);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowDay();

    QCalendarWidget* cal_ = nullptr;
    QLabel* dayLabel_ = nullptr;
};

// Shows the calendar (at the anchor's top-left point when an anchor is
// given). Confirmed: date becomes the calendar's date and true; otherwise
// date is unchanged and false.
bool PickDate(QWidget* anchor, QDate& date);

class TGetDateFmToF : public TF102Form {
    Q_OBJECT
public:
    explicit TGetDateFmToF(QWidget* parent = nullptr);

    // Shows the period: the choice from the marker, the dates in the edits.
    void SetPeriod(const DatePeriod& period);
    // The answer after OK.
    DatePeriod Period() const { return period_; }
    // A key sent to the first date edit when the dialog shows (0: none).
    void SetStartKey(int key) { startKey_ = key; }

    TETDTEdit* ED1() const { return ed1_; }
    TETDTEdit* ED2() const { return ed2_; }
    QToolButton* ChDT1() const { return chDT1_; }
    QToolButton* ChDT2() const { return chDT2_; }
    QRadioButton* RangeChoice() const { return rbRange_; }
    QRadioButton* NoDateChoice() const { return rbNoDate_; }
    QRadioButton* AnyDateChoice() const { return rbAnyDate_; }

    // OK: reads the choice and the edits into the period. An edit whose text
    // is not a date keeps the dialog open.
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ShowPeriod();
    void PickInto(TETDTEdit* edit, bool first);
    void SendStartKey();

    TETDTEdit* ed1_ = nullptr;
    TETDTEdit* ed2_ = nullptr;
    QToolButton* chDT1_ = nullptr;
    QToolButton* chDT2_ = nullptr;
    QRadioButton* rbRange_ = nullptr;
    QRadioButton* rbNoDate_ = nullptr;
    QRadioButton* rbAnyDate_ = nullptr;
    DatePeriod period_;
    int startKey_ = 0;
};

// The date range dialog: caption, a key to send to the first date edit on
// show (a Qt key code; a digit key types that digit, F2 opens the calendar;
// 0 for none) and the period in and out. False on Esc or Cancel, with the
// period unchanged.
bool AskDateRange(const QString& caption, int startKey, DatePeriod& period);

}  // namespace velmora
