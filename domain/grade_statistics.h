#pragma once
// Grade statistics of one grade kind: how many grades are given and
// missing, mean, median, pass rate and the distribution over 0..10 in
// half-grade bins; for a class and for the same course's earlier periods.
//
// A grade is a number 0..10; a missing grade is no value (NULL in the
// declaration row). A typed 0 is a grade like any other.

#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace velmora {

using Grade = std::optional<double>;

// Half-grade bins over 0..10: bin i holds [i/2, i/2 + 0.5); 10 goes into the
// last one.
inline constexpr int kGradeBins = 20;

struct GradeStatistics {
    int given = 0;
    int missing = 0;
    int passed = 0;       // given and 5 or more
    double mean = 0;      // 0 when none is given
    double median = 0;    // the middle grade, or the mean of the two middle ones
    double passRate = 0;  // passed / given, 0..1; 0 when none is given
    std::array<int, kGradeBins> bins{};
};

// The bin of a grade; -1 outside 0..10.
int GradeBin(double grade);
// The lower edge of a bin, as shown under it ("0", "0,5", ... "9,5").
QString GradeBinLabel(int bin);

GradeStatistics ComputeGradeStatistics(const QList<Grade>& grades);

// One declaration row of the statistics statement.
struct GradeStatisticsRow {
    QString classCode;   // the class the row belongs to
    QString period;      // its period code
    int periodSort = 0;  // its sortable period key
    Grade grade;
};

struct PeriodStatistics {
    QString period;
    int periodSort = 0;
    bool current = false;  // the class asked about
    GradeStatistics statistics;
};

// The statistics of every period in the rows, earlier periods first (by
// their key), the current class last; the current one is there even
// without rows.
QList<PeriodStatistics> StatisticsByPeriod(const QList<GradeStatisticsRow>& rows, const QString& currentClass,
                                           const QString& currentPeriod);

// The grades of every earlier period together.
GradeStatistics EarlierPeriodsTogether(const QList<GradeStatisticsRow>& rows, const QString& currentClass);

// A grade with two decimals and a decimal comma ("6,25"); a rate as a whole
// percentage ("72%").
QString StatisticsNumberText(double value);
QString StatisticsRateText(double rate);

}  // namespace velmora
