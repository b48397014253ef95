// The statistics panel over a hand-worked fixture: the summary line, the
// bars beside the earlier periods, the table of periods, typed grades, and
// the statement it sends.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QLabel>
#include <QTableWidget>

#include "../dialogs/widget_test_support.h"
#include "controls/grade_statistics_panel.h"

namespace velmora {
namespace {

// Drives GradeStatisticsPanel through SetRows with a fixture of three periods and checks what it
// derives: the given and missing counts, the summary markup, a single bar series with an
// earlier-periods set beside the current set, and the table of periods. SetCurrentGrades must
// replace only the current class's figures, and an empty row list must still leave one period row
// and one bar set. The shown chart must lay out every grade label and share tick whole. The static
// StatisticsSQL builder is checked on its own, without a panel.
const QString kClass = QStringLiteral("DE2521011");

// The current class: 7, 4.5, none, 10, 5, 0 (5 given, 1 missing; sum 26.5,
// sorted 0 4.5 5 7 10, 3 pass). Period 242: 6 and 8; period 251: 3 and 5.
QList<GradeStatisticsRow> Fixture() {
    QList<GradeStatisticsRow> rows;
    for (Grade g : {Grade(6.0), Grade(8.0)})
        rows.append({QStringLiteral("DE2421011"), QStringLiteral("242"), 20242, g});
    for (Grade g : {Grade(3.0), Grade(5.0)})
        rows.append({QStringLiteral("DE2511011"), QStringLiteral("251"), 20251, g});
    for (Grade g : {Grade(7.0), Grade(4.5), Grade(), Grade(10.0), Grade(5.0), Grade(0.0)})
        rows.append({kClass, QStringLiteral("252"), 20252, g});
    return rows;
}

QBarSeries* Bars(const GradeStatisticsPanel& panel) {
    const auto series = panel.Chart()->series();
    // Answers null unless the chart holds exactly one series and that series is a bar series, so
    // the ASSERT_NE below fails on a wrong count and on a wrong kind alike.
    return series.size() == 1 ? qobject_cast<QBarSeries*>(series[0]) : nullptr;
}

TEST(GradeStatisticsPanelTest, ShowsTheFiguresAndTheBarsBesideTheEarlierPeriods) {
    GradeStatisticsPanel panel;
    panel.SetRows(Fixture(), kClass);
    EXPECT_EQ(panel.Current().given, 5);
    EXPECT_EQ(panel.Current().missing, 1);
    const QString summary = panel.Summary()->text();
    // Worked from the fixture: mean 26.5 / 5 = 5.30, the median is the middle of the five sorted
    // grades, 5, and 3 of 5 at or above 5 gives 60%; figures use a decimal comma.
    for (const char* part : {"Βαθμοί: <b>5</b>", "Χωρίς βαθμό: <b>1</b>", "Μέσος όρος: <b>5,30</b>",
                             "Διάμεσος: <b>5,00</b>", "Επιτυχία (≥5): <b>60%</b>", "color:red"})
        EXPECT_TRUE(summary.contains(QString::fromUtf8(part))) << part << " in " << summary.toStdString();

    QBarSeries* bars = Bars(panel);
    ASSERT_NE(bars, nullptr);
    ASSERT_EQ(bars->count(), 2);
    // Earlier periods first, as shares of their 4 grades: 3 → bin 6, 5 → 10, 6 → 12, 8 → 16.
    EXPECT_EQ(bars->barSets()[0]->label(), QStringLiteral("Προηγούμενες περίοδοι (242, 251)"));
    EXPECT_EQ(bars->barSets()[1]->label(), QStringLiteral("Περίοδος 252"));
    ASSERT_EQ(bars->barSets()[0]->count(), kGradeBins);
    for (int bin : {6, 10, 12, 16}) EXPECT_DOUBLE_EQ(bars->barSets()[0]->at(bin), 25.0) << bin;
    // The current class's 5 grades: 0 → 0, 4.5 → 9, 5 → 10, 7 → 14, 10 → 19.
    for (int bin : {0, 9, 10, 14, 19}) EXPECT_DOUBLE_EQ(bars->barSets()[1]->at(bin), 20.0) << bin;
    // Bin 1 holds no current grade, so its share is zero rather than missing.
    EXPECT_DOUBLE_EQ(bars->barSets()[1]->at(1), 0.0);

    QTableWidget* table = panel.PeriodTable();
    ASSERT_EQ(table->rowCount(), 3);
    // 242: (6 + 8) / 2 = 7,00 with both passing, 100%; 251: (3 + 5) / 2 = 4,00 with only the 5
    // passing, 50%; 252 repeats the summary's figures.
    const QStringList expected[] = {{"242", "2", "0", "7,00", "7,00", "100%"},
                                    {"251", "2", "0", "4,00", "4,00", "50%"},
                                    {"252", "5", "1", "5,30", "5,00", "60%"}};
    for (int row = 0; row < 3; ++row) {
    QStringList shown;
        for (int column = 0; column < 6; ++column) shown.append(table->item(row, column)->text());
        EXPECT_EQ(shown, expected[row]) << row;
    }
}

TEST(GradeStatisticsPanelTest, TypedGradesReplaceTheClassAndKeepTheEarlierPeriods) {
    GradeStatisticsPanel panel;
    panel.SetRows(Fixture(), kClass);
    // Four typed grades: (8 + 9 + 6.5 + 5.5) / 4 = 29 / 4 = 7.25, none missing.
    panel.SetCurrentGrades({8.0, 9.0, 6.5, 5.5});
    EXPECT_EQ(panel.Current().given, 4);
    EXPECT_EQ(panel.Current().missing, 0);
    EXPECT_DOUBLE_EQ(panel.Current().mean, 7.25);
    EXPECT_FALSE(panel.Summary()->text().contains(QStringLiteral("color:red")));
    // The earlier periods keep their 4 grades, and the table keeps three rows with 252 last
    // instead of gaining one.
    EXPECT_EQ(panel.Earlier().given, 4);
    EXPECT_EQ(panel.Periods().size(), 3);
    EXPECT_EQ(panel.Periods().last().period, QStringLiteral("252"));
}

TEST(GradeStatisticsPanelTest, AClassWithoutGradesOrHistory) {
    GradeStatisticsPanel panel;
    panel.SetRows({}, kClass);
    EXPECT_EQ(panel.Current().given, 0);
    // Even with no rows the table keeps one row, for period 252, and the chart keeps only the
    // current bar set.
    EXPECT_EQ(panel.PeriodTable()->rowCount(), 1);
    EXPECT_EQ(panel.PeriodTable()->item(0, 0)->text(), QStringLiteral("252"));
    ASSERT_NE(Bars(panel), nullptr);
    EXPECT_EQ(Bars(panel)->count(), 1);
    EXPECT_FALSE(panel.Summary()->text().contains(QStringLiteral("Μέσος")));
}

// At the size the delivery window gives it (1280×900 screen), every grade
// of the axis reads whole, the half grades too, none cut to "…"; the share
// axis reads whole percentages.
TEST(GradeStatisticsPanelTest, EveryGradeOfTheAxisReadsWholeAtTheWindowsSize) {
    GradeStatisticsPanel panel;
    panel.SetRows(Fixture(), kClass);
    // Resized, shown and given its events, so the chart has laid out its axes and their text items
    // exist in the scene before it is scanned.
    panel.resize(880, 420);
    testing::ShowActive(&panel);
    QApplication::processEvents();
    QStringList shown;
    for (QGraphicsItem* item : panel.Chart()->scene()->items())
        if (auto* text = dynamic_cast<QGraphicsTextItem*>(item)) shown.append(text->toPlainText());
    for (int bin = 0; bin < kGradeBins; ++bin)
        EXPECT_TRUE(shown.contains(GradeBinLabel(bin))) << GradeBinLabel(bin).toStdString();
    for (const QString& text : shown) EXPECT_FALSE(text.contains(QChar(0x2026))) << text.toStdString();
    // The highest bar is 25% (each of the 4 earlier grades): a 30% axis,
    // ticked every 5%.
    QStringList shares;
    for (const QString& text : shown)
        if (text.endsWith(QLatin1Char('%'))) shares.append(text);
    // Both lists are sorted so the comparison ignores the order in which the scene lists its
    // items.
    shares.sort();
    QStringList expected;
    // 0% to 30% in steps of 5 gives seven labels.
    for (int share = 0; share <= 30; share += 5) expected.append(QString::number(share) + QLatin1Char('%'));
    expected.sort();
    EXPECT_EQ(shares, expected);
}

TEST(GradeStatisticsPanelTest, TheStatementTakesTheKindsColumnAndQuotesTheGroups) {
    // kind picks the grade column: 0 gives DEG, any other kind DEG followed by its number. Groups
    // of "*" or empty add no filter. Otherwise each comma-separated group is trimmed and quoted,
    // with an inner quote doubled. The filter binds only the class's own rows, since rows of other
    // classes pass through OFCLID<>CLID.
    const struct {
        int kind;
        const char* groups;
        const char* sql;
    } cases[] = {
        {2, "*",
         "select OFCLID, PERID, PERIDSORT, DEG2 as GRADE from GRADE_STATISTICS where CLID='DE2521011' "
         "order by PERIDSORT, OFCLID"},
        {1, "",
         "select OFCLID, PERID, PERIDSORT, DEG1 as GRADE from GRADE_STATISTICS where CLID='DE2521011' "
         "order by PERIDSORT, OFCLID"},
        {0, "2, 3",
         "select OFCLID, PERID, PERIDSORT, DEG as GRADE from GRADE_STATISTICS where CLID='DE2521011' "
         "and (OFCLID<>CLID or GRP in ('2','3')) order by PERIDSORT, OFCLID"},
        {3, "1'x",
         "select OFCLID, PERID, PERIDSORT, DEG3 as GRADE from GRADE_STATISTICS where CLID='DE2521011' "
         "and (OFCLID<>CLID or GRP in ('1''x')) order by PERIDSORT, OFCLID"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GradeStatisticsPanel::StatisticsSQL(kClass, c.kind, QString::fromUtf8(c.groups)),
                  QString::fromUtf8(c.sql))
            << c.groups;
}

}  // namespace
}  // namespace velmora
