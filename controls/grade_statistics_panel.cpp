/*
 * Shows a grade kind's statistics for one class as a summary line, a bar chart of the share of
 * grades per bin, and a table per period. Load reads the answer of StatisticsSQL into
 * GradeStatisticsRow values and passes them to SetRows; SetCurrentGrades replaces the class's own
 * rows with grades typed so far. Both end in Redraw, which recomputes periods_ and earlier_ from
 * rows_ and classCode_ and rebuilds all three views from them.
 */
#include "controls/grade_statistics_panel.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QValueAxis>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "data/db_error.h"
#include "data/query_dataset.h"
#include "data/statements.h"
#include "util/strings.h"

namespace velmora {

namespace {

// Kinds 1 to 3 select DEG1 to DEG3; any other kind, 0 included, selects DEG.
QString GradeColumn(int kind) {
    switch (kind) {
        case 1: return QStringLiteral("DEG1");
        case 2: return QStringLiteral("DEG2");
        case 3: return QStringLiteral("DEG3");
        default: return QStringLiteral("DEG");
    }
}

// The share of the given grades in each bin, in percent.
QBarSet* PercentSet(const QString& label, const GradeStatistics& s, double* highest) {
    // 3 of 12 given grades in a bin make a bar of 25. With none given every bar is 0 instead of a
    // division by zero. highest keeps the largest share across sets for the axis range.
    auto* set = new QBarSet(label);
    for (int bin = 0; bin < kGradeBins; ++bin) {
        const double share = s.given > 0 ? 100.0 * s.bins[static_cast<std::size_t>(bin)] / s.given : 0;
        *highest = std::max(*highest, share);
        set->append(share);
    }
    return set;
}

// Enabled but neither selectable nor editable, so cells only display.
QTableWidgetItem* Cell(const QString& text, Qt::Alignment alignment = Qt::AlignRight | Qt::AlignVCenter) {
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(alignment);
    item->setFlags(Qt::ItemIsEnabled);
    return item;
}

}  // namespace

GradeStatisticsPanel::GradeStatisticsPanel(QWidget* parent)
    : QWidget(parent),
      summary_(new QLabel(this)),
      chartView_(new QChartView(new QChart, this)),
      periodTable_(new QTableWidget(0, 6, this)) {
    setObjectName(QStringLiteral("GradeStatisticsPanel"));
    summary_->setObjectName(QStringLiteral("lblSummary"));
    summary_->setTextFormat(Qt::RichText);
    summary_->setWordWrap(true);
    chartView_->setObjectName(QStringLiteral("chartGrades"));
    chartView_->setRenderHint(QPainter::Antialiasing);
    chartView_->setMinimumHeight(220);
    periodTable_->setObjectName(QStringLiteral("tblPeriods"));
    periodTable_->setHorizontalHeaderLabels({QStringLiteral("Περίοδος"), QStringLiteral("Βαθμοί"),
                                             QStringLiteral("Χωρίς"), QStringLiteral("Μ.Ο."), QStringLiteral("Διάμ."),
                                             QStringLiteral("Επιτ.")});
    periodTable_->horizontalHeaderItem(2)->setToolTip(QStringLiteral("Χωρίς βαθμό"));
    periodTable_->horizontalHeaderItem(3)->setToolTip(QStringLiteral("Μέσος όρος"));
    periodTable_->horizontalHeaderItem(4)->setToolTip(QStringLiteral("Διάμεσος"));
    periodTable_->horizontalHeaderItem(5)->setToolTip(QStringLiteral("Ποσοστό επιτυχίας (βαθμός 5 και πάνω)"));
    periodTable_->verticalHeader()->hide();
    periodTable_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    periodTable_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    periodTable_->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    periodTable_->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Expanding);
    auto* figures = new QHBoxLayout;
    figures->addWidget(chartView_, 1);
    figures->addWidget(periodTable_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(summary_);
    layout->addLayout(figures, 1);
    Redraw();
}

GradeStatisticsPanel::~GradeStatisticsPanel() = default;

QChart* GradeStatisticsPanel::Chart() const { return chartView_->chart(); }

// For kind 2 and group text " B , C" the column is DEG2 and the filter is OFCLID<>CLID or GRP in
// the two names, each trimmed and passed through SQLQuote. A text of "*", or of only commas and
// blanks, adds no group filter.
QString GradeStatisticsPanel::StatisticsSQL(const QString& classCode, int kind, const QString& groupText) {
    QString sql = QStringLiteral("select OFCLID, PERID, PERIDSORT, ") + GradeColumn(kind) +
                  QStringLiteral(" as GRADE from GRADE_STATISTICS where CLID=") + SQLQuote(classCode);
    QStringList groups;
    for (const QString& group : groupText.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (!group.trimmed().isEmpty()) groups.append(SQLQuote(group.trimmed()));
    // The group text narrows the class itself; the earlier periods show every
    // group the teacher taught.
    if (groupText.trimmed() != QLatin1String("*") && !groups.isEmpty())
        sql += QStringLiteral(" and (OFCLID<>CLID or GRP in (") + groups.join(QLatin1Char(',')) + QStringLiteral("))");
    return sql + QStringLiteral(" order by PERIDSORT, OFCLID");
}

bool GradeStatisticsPanel::Load(const Session& session, const QString& classCode, int kind, const QString& groupText) {
    lastError_.clear();
    QList<GradeStatisticsRow> rows;
    try {
        // Only DbError is caught here; other exceptions reach the caller.
        auto q = NewQuery(session);
        OpenSQL(*q, StatisticsSQL(classCode, kind, groupText));
        const int ofClass = q->FindField(QStringLiteral("OFCLID"));
        const int period = q->FindField(QStringLiteral("PERID"));
        const int sort = q->FindField(QStringLiteral("PERIDSORT"));
        const int grade = q->FindField(QStringLiteral("GRADE"));
        for (int row = 0; row < q->RecordCount(); ++row) {
            const QVariant value = q->CellValue(row, grade);
            // A null grade becomes a default Grade, so the row is kept, not skipped.
            rows.append({q->CellValue(row, ofClass).toString().trimmed(),
                         q->CellValue(row, period).toString().trimmed(), q->CellValue(row, sort).toInt(),
                         value.isNull() ? Grade() : Grade(value.toDouble())});
        }
    } catch (const DbError& e) {
        lastError_ = e.message();
        // The panel is redrawn with no rows, so an earlier class's figures never remain beside the
        // error.
        SetRows({}, classCode);
        return false;
    }
    SetRows(rows, classCode);
    return true;
}

void GradeStatisticsPanel::SetRows(const QList<GradeStatisticsRow>& rows, const QString& classCode) {
    rows_ = rows;
    classCode_ = classCode;
    Redraw();
}

void GradeStatisticsPanel::SetCurrentGrades(const QList<Grade>& grades) {
    QList<GradeStatisticsRow> rows;
    // model gives the new rows their class, period and sort key: the last stored row of the class
    // if any, otherwise period from the code's third to fifth characters with sort key 0.
    GradeStatisticsRow model{classCode_, classCode_.mid(2, 3), 0, {}};
    for (const GradeStatisticsRow& row : rows_) {
        if (row.classCode == classCode_)
            model = row;
        else
            rows.append(row);
    }
    // One row per typed grade; the class's previous rows were left out above, so they are
    // replaced, not added to.
    for (const Grade& grade : grades) rows.append({model.classCode, model.period, model.periodSort, grade});
    rows_ = rows;
    Redraw();
}

void GradeStatisticsPanel::Redraw() {
    // A class code holds its period in its third to fifth characters.
    periods_ = StatisticsByPeriod(rows_, classCode_, classCode_.mid(2, 3));
    earlier_ = EarlierPeriodsTogether(rows_, classCode_);
    const GradeStatistics& now = Current();

    // The missing count turns red when above zero; mean, median and pass rate are appended only
    // when at least one grade was given.
    QString text = QStringLiteral("Βαθμοί: <b>%1</b> &nbsp; ").arg(now.given);
    const QString missing = QStringLiteral("Χωρίς βαθμό: <b>%1</b>").arg(now.missing);
    text +=
        now.missing > 0 ? QStringLiteral("<span style=\"color:red\">") + missing + QStringLiteral("</span>") : missing;
    if (now.given > 0) {
        text +=
            QStringLiteral(" &nbsp; Μέσος όρος: <b>%1</b> &nbsp; Διάμεσος: <b>%2</b> &nbsp; Επιτυχία (≥5): <b>%3</b>")
                .arg(StatisticsNumberText(now.mean), StatisticsNumberText(now.median),
                     StatisticsRateText(now.passRate));
    }
    summary_->setText(text);

    // A fresh chart each time: nothing of the last drawing stays in the scene.
    auto* chart = new QChart;
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->setMargins(QMargins(4, 4, 4, 4));
    // The view takes the new chart before the old one is deleted, so it never holds a freed chart.
    QChart* previous = chartView_->chart();
    chartView_->setChart(chart);
    delete previous;
    auto* series = new QBarSeries;
    double highest = 0;
    // The last entry of periods_ is the current period; all earlier ones share a single grey set,
    // labelled with their names, added only when there is at least one.
    const int earlierPeriods = static_cast<int>(periods_.size()) - 1;
    if (earlierPeriods > 0) {
        QStringList names;
        for (int i = 0; i < earlierPeriods; ++i) names.append(periods_[i].period);
        QBarSet* before =
            PercentSet(QStringLiteral("Προηγούμενες περίοδοι (") + names.join(QStringLiteral(", ")) + QLatin1Char(')'),
                       earlier_, &highest);
        before->setColor(QColor(0xa0, 0xa0, 0xa0));
        series->append(before);
    }
    QBarSet* current = PercentSet(QStringLiteral("Περίοδος ") + periods_.last().period, now, &highest);
    current->setColor(QColor(0x1f, 0x5f, 0xbf));
    series->append(current);
    chart->addSeries(series);
    auto* bins = new QBarCategoryAxis;
    for (int bin = 0; bin < kGradeBins; ++bin) bins->append(GradeBinLabel(bin));
    bins->setTitleText(QStringLiteral("Βαθμός"));
    // Twenty bins are narrower than "4,5": upright labels, so that the half
    // grades read whole instead of cut to "…".
    QFont small = bins->labelsFont();
    small.setPointSizeF(small.pointSizeF() * 0.8);
    bins->setLabelsFont(small);
    bins->setLabelsAngle(-90);
    auto* share = new QValueAxis;
    // The highest share rounds up to a multiple of ten, never below 10: 23.4 gives a range of 0 to
    // 30, ticks every 5 because 30 is at most 40.
    const double top = std::max(10.0, std::ceil(highest / 10) * 10);
    share->setRange(0, top);
    // Ticks on whole shares: five even ticks of 30% would read "7%" for 7.5%.
    share->setTickType(QValueAxis::TicksDynamic);
    share->setTickAnchor(0);
    share->setTickInterval(top <= 40 ? 5 : 10);
    share->setLabelFormat(QStringLiteral("%d%%"));
    share->setTitleText(QStringLiteral("% των βαθμών"));
    chart->addAxis(bins, Qt::AlignBottom);
    chart->addAxis(share, Qt::AlignLeft);
    series->attachAxis(bins);
    series->attachAxis(share);

    // Mean, median and pass rate stay blank for a period with no grades given; the current
    // period's name is bold.
    periodTable_->setRowCount(static_cast<int>(periods_.size()));
    for (int row = 0; row < periods_.size(); ++row) {
        const PeriodStatistics& p = periods_[row];
        const GradeStatistics& s = p.statistics;
        QTableWidgetItem* name = Cell(p.period, Qt::AlignLeft | Qt::AlignVCenter);
        if (p.current) {
            QFont bold = name->font();
            bold.setBold(true);
            name->setFont(bold);
        }
        periodTable_->setItem(row, 0, name);
        periodTable_->setItem(row, 1, Cell(QString::number(s.given)));
        periodTable_->setItem(row, 2, Cell(QString::number(s.missing)));
        periodTable_->setItem(row, 3, Cell(s.given > 0 ? StatisticsNumberText(s.mean) : QString()));
        periodTable_->setItem(row, 4, Cell(s.given > 0 ? StatisticsNumberText(s.median) : QString()));
        periodTable_->setItem(row, 5, Cell(s.given > 0 ? StatisticsRateText(s.passRate) : QString()));
    }
}

}  // namespace velmora
