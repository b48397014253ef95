// Grade statistics against figures worked out by hand.
#include <gtest/gtest.h>

#include "domain/grade_statistics.h"

namespace velmora {
namespace {

// given counts values in 0..10, and missing counts nullopt and out-of-range values. passed counts
// given grades of 5 or more. bins lists only the non-zero bins.
struct StatisticsCase {
    const char* name;
    QList<Grade> grades;
    int given, missing, passed;
    double mean, median, passRate;
    QList<std::pair<int, int>> bins;  // (bin, count); every other bin 0
};

// Each row's figures were worked out by hand. For example, in the odd case the median is the fifth
// of nine sorted grades, 5.5, and 7 falls in bin 14 because 7×2 = 14.
TEST(GradeStatisticsTest, FiguresMatchTheHandWorkedTable) {
    const StatisticsCase cases[] = {
        // 9 grades, sum 51; sorted 0 3 4.5 5 5.5 6.25 7 9.75 10; 6 of them 5 or more.
        {"odd",
         {7.0, 4.5, std::nullopt, 10.0, 5.0, 0.0, 6.25, std::nullopt, 9.75, 5.5, 3.0},
         9,
         2,
         6,
         51.0 / 9,
         5.5,
         6.0 / 9,
         {{0, 1}, {6, 1}, {9, 1}, {10, 1}, {11, 1}, {12, 1}, {14, 1}, {19, 2}}},
        // Even count: the median is the mean of 4 and 6.
        {"even", {4.0, 8.0, 6.0, 2.5}, 4, 0, 2, 20.5 / 4, 5.0, 0.5, {{5, 1}, {8, 1}, {12, 1}, {16, 1}}},
        // Just under the pass mark fails; the bin edges hold their lower edge.
        {"edges", {4.99, 5.0, 0.5, 9.5}, 4, 0, 2, 19.99 / 4, (4.99 + 5.0) / 2, 0.5, {{1, 1}, {9, 1}, {10, 1}, {19, 1}}},
        // Nothing given: zeros, every row missing; a value outside 0..10 is no grade.
        {"none", {std::nullopt, std::nullopt, 10.5, -1.0}, 0, 4, 0, 0, 0, 0, {}},
        {"empty", {}, 0, 0, 0, 0, 0, 0, {}},
    };
    for (const StatisticsCase& c : cases) {
        // SCOPED_TRACE names the failing case, since the expectations below carry no message.
        SCOPED_TRACE(c.name);
        const GradeStatistics s = ComputeGradeStatistics(c.grades);
        EXPECT_EQ(s.given, c.given);
        EXPECT_EQ(s.missing, c.missing);
        EXPECT_EQ(s.passed, c.passed);
        // A tolerance of 1e-9 absorbs rounding in sums such as 19.99/4.
        EXPECT_NEAR(s.mean, c.mean, 1e-9);
        EXPECT_NEAR(s.median, c.median, 1e-9);
        EXPECT_NEAR(s.passRate, c.passRate, 1e-9);
        // A zeroed array of kGradeBins is filled from the listed bins, so the whole histogram is
        // compared, including the empty bins.
        std::array<int, kGradeBins> expected{};
        for (const auto& [bin, count] : c.bins) expected[static_cast<std::size_t>(bin)] = count;
        EXPECT_EQ(s.bins, expected);
    }
}

TEST(GradeStatisticsTest, BinsAndTheirLabels) {
    const struct {
        double grade;
        // A grade falls into bin floor(grade×2), so 4.75 gives 9. A grade of 10 is folded into the
        // top bin 19, and anything outside 0..10 gives -1.
        int bin;
    } cases[] = {{0, 0}, {0.49, 0}, {0.5, 1}, {4.75, 9}, {5, 10}, {9.99, 19}, {10, 19}, {10.01, -1}, {-0.01, -1}};
    for (const auto& c : cases) EXPECT_EQ(GradeBin(c.grade), c.bin) << c.grade;
    EXPECT_EQ(GradeBinLabel(0), QStringLiteral("0"));
    // The label is the bin's lower edge, bin/2, with a decimal comma. A bin past the last one has
    // no label.
    EXPECT_EQ(GradeBinLabel(9), QStringLiteral("4,5"));
    EXPECT_EQ(GradeBinLabel(19), QStringLiteral("9,5"));
    EXPECT_EQ(GradeBinLabel(20), QString());
    // Figures show two decimals with a comma, 5.666… becomes "5,67". The rate is rounded to a
    // whole percent, 0.666… becomes "67%".
    EXPECT_EQ(StatisticsNumberText(51.0 / 9), QStringLiteral("5,67"));
    EXPECT_EQ(StatisticsRateText(6.0 / 9), QStringLiteral("67%"));
}

TEST(GradeStatisticsTest, EarlierPeriodsComeFirstByTheirKeyAndTheCurrentClassLast) {
    // Each row holds a class, its period, a sort key and a grade. The rows arrive out of order,
    // and one grade of the current class is missing.
    const QList<GradeStatisticsRow> rows = {
        {QStringLiteral("DE2521011"), QStringLiteral("252"), 20252, 8.0},
        {QStringLiteral("DE2511011"), QStringLiteral("251"), 20251, 4.0},
        {QStringLiteral("DE2421011"), QStringLiteral("242"), 20242, 6.0},
        {QStringLiteral("DE2521011"), QStringLiteral("252"), 20252, std::nullopt},
        {QStringLiteral("DE2511011"), QStringLiteral("251"), 20251, 7.0},
    };
    const QList<PeriodStatistics> periods =
        StatisticsByPeriod(rows, QStringLiteral("DE2521011"), QStringLiteral("252"));
    // Periods come back in key order, 20242 then 20251, and the period of the current class
    // DE2521011 comes last and is flagged as current.
    ASSERT_EQ(periods.size(), 3);
    EXPECT_EQ(periods[0].period, QStringLiteral("242"));
    EXPECT_EQ(periods[1].period, QStringLiteral("251"));
    EXPECT_EQ(periods[2].period, QStringLiteral("252"));
    EXPECT_FALSE(periods[1].current);
    EXPECT_TRUE(periods[2].current);
    EXPECT_EQ(periods[1].statistics.given, 2);
    // Period 251 has grades 4 and 7, so the mean is 5.5.
    EXPECT_NEAR(periods[1].statistics.mean, 5.5, 1e-9);
    EXPECT_EQ(periods[2].statistics.given, 1);
    EXPECT_EQ(periods[2].statistics.missing, 1);
    // Only rows of other classes are pooled: 4, 6 and 7, which give three grades with median 6.
    const GradeStatistics earlier = EarlierPeriodsTogether(rows, QStringLiteral("DE2521011"));
    EXPECT_EQ(earlier.given, 3);
    EXPECT_NEAR(earlier.median, 6.0, 1e-9);
    // A class without declarations still has its place, last.
    const QList<PeriodStatistics> alone = StatisticsByPeriod({}, QStringLiteral("DE2521011"), QStringLiteral("252"));
    ASSERT_EQ(alone.size(), 1);
    EXPECT_TRUE(alone[0].current);
    EXPECT_EQ(alone[0].statistics.given, 0);
}

}  // namespace
}  // namespace velmora
