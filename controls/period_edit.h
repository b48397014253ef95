#pragma once
// The period edit TETDTPREdit: a read-only edit holding a pair of dates or a
// marker period, changed by keys and by the date range dialog.

#include "util/date_period.h"

#include <QLineEdit>
#include <QString>

namespace velmora {

class TETDTPREdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TETDTPREdit(QWidget* parent = nullptr);

    // 1 January 1990 to 1 January 2040.
    static DatePeriod DefaultPeriod();

    DatePeriod Period() const { return period_; }
    // Stores and shows the period; a date range whose first date is later
    // than its second is stored swapped (no date counts as the earliest).
    void SetPeriod(const DatePeriod& period);
    void SetPeriod(const QDate& first, const QDate& second) { SetPeriod(DatePeriod::Range(first, second)); }

    QString DTPTitle() const { return title_; }
    void SetDTPTitle(const QString& title);  // caption of the range dialog; also the hint
    bool zUseMonths() const { return useMonths_; }
    void SetzUseMonths(bool on);

    // The period as shown: "--", "+", the month range or the date range.
    static QString PeriodText(const DatePeriod& period, bool useMonths);

    // The range dialog with a start key (0: none); true when confirmed.
    bool OpenRangeDialog(int startKey);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void ShowPeriod();
    void MoveYears(int n);

    DatePeriod period_;
    QString title_;
    bool useMonths_ = false;
};

}  // namespace velmora
