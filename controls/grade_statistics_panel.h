#pragma once
// The statistics panel of a grade kind: grades given and missing, mean,
// median, pass rate, and the distribution over 0..10 in half-grade bins
// drawn beside the same course's earlier periods. The grade entry and
// delivery windows embed it; the figures come from one statement run with
// the teacher's own rights, so he sees only his classes and groups.

#include <QList>
#include <QString>
#include <QWidget>

#include "domain/grade_statistics.h"

class QChart;
class QChartView;
class QLabel;
class QTableWidget;

namespace velmora {

class Session;

class GradeStatisticsPanel : public QWidget {
    Q_OBJECT
public:
    explicit GradeStatisticsPanel(QWidget* parent = nullptr);
    ~GradeStatisticsPanel() override;

    // The kind's grades (1..3 the kinds, 0 the final grade) of the class,
    // of the groups of the group text ("*" or empty for all, else a comma
    // list), and of the same course's earlier classes.
    static QString StatisticsSQL(const QString& classCode, int kind, const QString& groupText);

    // Runs the statement on the session and draws its answer; false, with
    // the server's text in LastError(), when it is refused.
    bool Load(const Session& session, const QString& classCode, int kind, const QString& groupText);
    // Draws these rows as the statement's answer for the class.
    void SetRows(const QList<GradeStatisticsRow>& rows, const QString& classCode);
    // The grades of the class as typed so far replace its rows and the
    // panel is drawn again (the earlier periods stay).
    void SetCurrentGrades(const QList<Grade>& grades);

    const QList<PeriodStatistics>& Periods() const { return periods_; }
    const GradeStatistics& Current() const { return periods_.last().statistics; }
    const GradeStatistics& Earlier() const { return earlier_; }
    QString LastError() const { return lastError_; }

    QLabel* Summary() const { return summary_; }
    QChartView* ChartView() const { return chartView_; }
    QChart* Chart() const;
    QTableWidget* PeriodTable() const { return periodTable_; }

private:
    void Redraw();

    QList<GradeStatisticsRow> rows_;
    QString classCode_;
    QList<PeriodStatistics> periods_;
    GradeStatistics earlier_;
    QString lastError_;
    QLabel* summary_;
    QChartView* chartView_;
    QTableWidget* periodTable_;
};

}  // namespace velmora
