/*
 * Computes grade summaries for one grade kind, from a flat list of optional grades up to a
 * breakdown by period. ComputeGradeStatistics does the core work: GradeBin decides whether a value
 * counts as given, and the count, mean, median, pass rate and histogram come from the given values
 * only. StatisticsByPeriod and EarlierPeriodsTogether split the statement rows by class code into
 * the current class and the rest, then call it. The two text helpers format the results with a
 * decimal comma.
 */
#include "domain/grade_statistics.h"

#include <QMap>

#include <algorithm>
#include <cmath>
#include <vector>

#include "domain/grades.h"

namespace velmora {

int GradeBin(double grade) {
    // The negated form also sends NaN to -1, because every comparison with NaN is false.
    if (!(grade >= 0 && grade <= 10)) return -1;
    // Grades are kept with two decimals; the small margin keeps 4.999999 (a
    // sum of cents read as a double) out of the wrong bin.
    const int bin = static_cast<int>(std::floor(grade * 2 + 1e-9));
    // 10 gives floor(20) = 20, which is clamped into bin 19; 7.5 gives bin 15.
    return std::min(bin, kGradeBins - 1);
}

QString GradeBinLabel(int bin) {
    if (bin < 0 || bin >= kGradeBins) return {};
    // Bin 15 gives "7,5" (15/2 = 7, plus ",5"); bin 14 gives "7".
    return bin % 2 == 0 ? QString::number(bin / 2) : QString::number(bin / 2) + QStringLiteral(",5");
}

GradeStatistics ComputeGradeStatistics(const QList<Grade>& grades) {
    GradeStatistics s;
    std::vector<double> given;
    for (const Grade& grade : grades) {
        // A value outside 0..10 is counted as missing, just like an absent grade, and stays out of
        // the mean, the median and the bins.
        const int bin = grade ? GradeBin(*grade) : -1;
        if (bin < 0) {
            ++s.missing;
            continue;
        }
        given.push_back(*grade);
        ++s.bins[static_cast<std::size_t>(bin)];
        if (IsPassGrade(*grade)) ++s.passed;
    }
    s.given = static_cast<int>(given.size());
    if (given.empty()) return s;
    double sum = 0;
    for (double g : given) sum += g;
    s.mean = sum / s.given;
    std::sort(given.begin(), given.end());
    const std::size_t half = given.size() / 2;
    // For sorted grades 4, 6, 7, 9, half is 2 and the median is (6+7)/2 = 6.5. With five grades
    // the median is element 2.
    s.median = given.size() % 2 == 1 ? given[half] : (given[half - 1] + given[half]) / 2;
    s.passRate = static_cast<double>(s.passed) / s.given;
    return s;
}

QList<PeriodStatistics> StatisticsByPeriod(const QList<GradeStatisticsRow>& rows, const QString& currentClass,
                                           const QString& currentPeriod) {
    // QMap orders its keys by periodSort first, so the earlier periods come out in time order.
    // Rows with the same key and code share one list.
    QMap<std::pair<int, QString>, QList<Grade>> earlier;
    QList<Grade> current;
    int currentSort = 0;
    for (const GradeStatisticsRow& row : rows) {
        if (row.classCode == currentClass) {
            current.append(row.grade);
            // Each row of the current class overwrites this value, so the last row's key is kept.
            // With no such row it stays 0.
            currentSort = row.periodSort;
        } else {
            earlier[{row.periodSort, row.period}].append(row.grade);
        }
    }
    QList<PeriodStatistics> periods;
    for (auto it = earlier.cbegin(); it != earlier.cend(); ++it)
        periods.append({it.key().second, it.key().first, false, ComputeGradeStatistics(it.value())});
    periods.append({currentPeriod, currentSort, true, ComputeGradeStatistics(current)});
    return periods;
}

GradeStatistics EarlierPeriodsTogether(const QList<GradeStatisticsRow>& rows, const QString& currentClass) {
    QList<Grade> grades;
    for (const GradeStatisticsRow& row : rows)
        if (row.classCode != currentClass) grades.append(row.grade);
    return ComputeGradeStatistics(grades);
}

QString StatisticsNumberText(double value) {
    // Fixed to two decimals, then the point becomes a comma: 6.25 gives "6,25".
    return QString::number(value, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(','));
}

// lround rounds to the nearest whole number: 0.724 gives 72.4 and then "72%".
QString StatisticsRateText(double rate) { return QString::number(std::lround(rate * 100)) + QLatin1Char('%'); }

}  // namespace velmora
