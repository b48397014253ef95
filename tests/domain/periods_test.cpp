// Period, course and class codes.
#include <ostream>
#include <gtest/gtest.h>

#include "domain/periods.h"
#include "domain_test_support.h"
#include "util/strings.h"

namespace velmora {
namespace {

// One row of the period table: the code as UTF-8, the year and kind it should give (0 where
// unreadable), its digit form and the code of the period before it.
struct PeriodCase {
    const char* code;
    int year;
    // 1, 2 or 3 for the mark in the third character, 0 when that mark is none of the accepted
    // letters or digits.
    int kind;
    const char* digitCode;
    // "x?x" wherever no previous period can be worked out, which happens whenever the year or the
    // kind is unreadable.
    const char* previous;
};
// Failures name the case, not its bytes.
void PrintTo(const PeriodCase& c, std::ostream* os) { *os << "period " << c.code; }

// Letter and digit forms, the Latin look-alikes, the edges of the year
// window and codes that cannot be read.
const PeriodCase kPeriods[] = {
    {"051", 2005, 1, "051", "042"}, {"052", 2005, 2, "052", "051"}, {"053", 2005, 3, "053", "052"},
    {"05Α", 2005, 1, "051", "042"}, {"05Β", 2005, 2, "052", "051"}, {"05Γ", 2005, 3, "053", "052"},
    {"05α", 2005, 1, "051", "042"}, {"05β", 2005, 2, "052", "051"}, {"05γ", 2005, 3, "053", "052"},
    {"05A", 2005, 1, "051", "042"}, {"05a", 2005, 1, "051", "042"}, {"05B", 2005, 2, "052", "051"},
    {"05b", 2005, 2, "052", "051"}, {"05C", 2005, 0, "05C", "x?x"},  // Latin C is no kind-3 mark
    {"05Ζ", 2005, 0, "05Ζ", "x?x"}, {"05Χ", 2005, 0, "05Χ", "x?x"}, {"050", 2005, 0, "050", "x?x"},
    {"001", 2000, 1, "001", "992"}, {"00Α", 2000, 1, "001", "992"}, {"70Α", 2070, 1, "701", "692"},
    {"71Α", 1971, 1, "711", "702"}, {"99Β", 1999, 2, "992", "991"}, {"101", 2010, 1, "101", "092"},
    {"xxΑ", 0, 1, "xx1", "x?x"},    {"-1Α", 0, 1, "-11", "x?x"},    {"05", 2005, 0, "05", "x?x"},
    {"", 0, 0, "", "x?x"},
};

class PeriodCodeTest : public ::testing::TestWithParam<PeriodCase> {};

// Each code goes through all five readers; decoding with fromUtf8 matters because marks such as Α
// and Β are Greek letters, not the Latin look-alikes.
TEST_P(PeriodCodeTest, YearKindDigitFormAndPreviousPeriod) {
    const PeriodCase& c = GetParam();
    const QString code = QString::fromUtf8(c.code);
    EXPECT_EQ(PerYear(code), c.year);
    EXPECT_EQ(PerKind(code), c.kind);
    EXPECT_EQ(PerDigitCode(code), QString::fromUtf8(c.digitCode));
    EXPECT_EQ(PrevPer(code), QString::fromUtf8(c.previous));
    // The sort key is year × 10 + kind, so "05Α" gives 2005 × 10 + 1 = 20051, and it drops to 0 as
    // soon as either the year or the kind is unreadable.
    EXPECT_EQ(PerSortKey(code), c.year == 0 || c.kind == 0 ? 0 : c.year * 10 + c.kind);
}

// The two-digit year is windowed, 00 to 70 into the 2000s and 71 to 99 into the 1900s, so "99Β"
// (19992) sorts before "001" (20011) although its digits are larger.
TEST(PeriodCodeTest, SortKeysFollowTime) {
    EXPECT_EQ(PerSortKey(QStringLiteral("99Β")), 19992);
    EXPECT_EQ(PerSortKey(QStringLiteral("05Α")), 20051);
    EXPECT_LT(PerSortKey(QStringLiteral("99Β")), PerSortKey(QStringLiteral("001")));
    EXPECT_LT(PerSortKey(QStringLiteral("052")), PerSortKey(QStringLiteral("053")));
    EXPECT_LT(PerSortKey(QStringLiteral("053")), PerSortKey(QStringLiteral("061")));
}

INSTANTIATE_TEST_SUITE_P(Codes, PeriodCodeTest, ::testing::ValuesIn(kPeriods));

// In an ordinary department a kind-1 period follows the previous year's kind 2 ("051" after
// "042"); calendar-year departments have three terms, so "051" follows "043" and "001" wraps back
// across the century to "993".
TEST(PeriodCodeTest, PreviousPeriodOfACalendarYearDepartmentCountsThreeTerms) {
    struct Case {
        const char* dept;
        const char* code;
        const char* previous;
    };
    // Lowercase "bp" still counts as a calendar department, while a Greek Χ mark or a non-numeric
    // year gives "x?x" whatever the department.
    const Case cases[] = {
        {"DT", "051", "043"}, {"bp", "05Α", "043"}, {"DT", "053", "052"}, {"DT", "052", "051"},
        {"DT", "001", "993"}, {"DE", "051", "042"}, {"DT", "05Χ", "x?x"}, {"DT", "xx1", "x?x"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PrevPerOfDept(QString::fromUtf8(c.dept), QString::fromUtf8(c.code)), QString::fromUtf8(c.previous))
            << c.dept << " " << c.code;
    }
}

// Department names match case-insensitively but only in full, so "DTX" and an empty name are not
// calendar departments; the term word and the year-kind word follow from the same test.
TEST(DepartmentKindTest, CalendarYearDepartmentsAreDtAndBpInAnyCase) {
    EXPECT_TRUE(IsCalendarDept(QStringLiteral("DT")));
    EXPECT_TRUE(IsCalendarDept(QStringLiteral("dt")));
    EXPECT_TRUE(IsCalendarDept(QStringLiteral("Bp")));
    EXPECT_FALSE(IsCalendarDept(QStringLiteral("DE")));
    EXPECT_FALSE(IsCalendarDept(QStringLiteral("DTX")));
    EXPECT_FALSE(IsCalendarDept(QString()));
    EXPECT_EQ(TermWord(QStringLiteral("DT")), QStringLiteral("ΤΕΤΡΑΜΗΝΟ"));
    EXPECT_EQ(TermWord(QStringLiteral("DE")), QStringLiteral("ΕΞΑΜΗΝΟ"));
    EXPECT_EQ(YearKindWord(QStringLiteral("bp")), QStringLiteral("ΗΜΕΡΟΛΟΓΙΑΚΟ"));
    EXPECT_EQ(YearKindWord(QStringLiteral("DN")), QStringLiteral("ΑΚΑΔΗΜΑΙΚΟ"));
}

// Expected texts for one department and code; "@@" and "@@@" are what the code returns when the
// year or the name cannot be read.
struct PeriodTextCase {
    const char* dept;
    const char* code;
    const char* yearText;
    const char* yearLabel;
    const char* name;
};
// Failures name the case, not its bytes.
void PrintTo(const PeriodTextCase& c, std::ostream* os) { *os << c.dept << " " << c.code; }

// Non-calendar departments span two years ("2005-2006") and calendar ones a single year. The label
// appends the raw third character, so "05Α" keeps "(Α)" rather than "(1)". A kind-3 mark has a
// name only in a calendar department, and "05C" still shows its year because the year is read
// apart from the kind.
const PeriodTextCase kPeriodTexts[] = {
    {"DE", "05Α", "2005-2006", "2005-2006(Α)", "ΧΕΙΜΕΡΙΝΟ"},
    {"DE", "091", "2009-2010", "2009-2010(1)", "ΧΕΙΜΕΡΙΝΟ"},
    {"DE", "05Β", "2005-2006", "2005-2006(Β)", "ΕΑΡΙΝΟ"},
    {"DE", "053", "2005-2006", "2005-2006(3)", "@@@"},
    {"DE", "05Γ", "2005-2006", "2005-2006(Γ)", "@@@"},
    {"DE", "70Α", "2070-2071", "2070-2071(Α)", "ΧΕΙΜΕΡΙΝΟ"},
    {"DE", "71Α", "1971-1972", "1971-1972(Α)", "ΧΕΙΜΕΡΙΝΟ"},
    {"DE", "xxΑ", "@@", "@@(Α)", "ΧΕΙΜΕΡΙΝΟ"},
    {"DE", "05C", "2005-2006", "2005-2006(C)", "@@@"},
    {"DT", "051", "2005", "2005(1)", "ΠΡΩΤΟ"},
    {"DT", "05β", "2005", "2005(β)", "ΔΕΥΤΕΡΟ"},
    {"dt", "05Γ", "2005", "2005(Γ)", "ΤΡΙΤΟ"},
    {"DT", "05Ζ", "2005", "2005(Ζ)", "@@@"},
    {"BP", "xx", "@@", "@@()", "@@@"},
};

class PeriodTextTest : public ::testing::TestWithParam<PeriodTextCase> {};

TEST_P(PeriodTextTest, YearTextLabelAndName) {
    const PeriodTextCase& c = GetParam();
    const QString dept = QString::fromUtf8(c.dept);
    const QString code = QString::fromUtf8(c.code);
    EXPECT_EQ(PerYearText(dept, code), QString::fromUtf8(c.yearText));
    EXPECT_EQ(PerYearLabel(dept, code), QString::fromUtf8(c.yearLabel));
    EXPECT_EQ(PerName(dept, code), QString::fromUtf8(c.name));
}

INSTANTIATE_TEST_SUITE_P(Texts, PeriodTextTest, ::testing::ValuesIn(kPeriodTexts));

// A class code carries a three-character period after the two-letter department: "DN" + "091" +
// "0121" gives the course "DN0121", and a class code with nothing after its period gives just
// "DN".
TEST(CourseCodeTest, PiecesOfClassAndCourseCodes) {
    EXPECT_EQ(CourseOfClass(QStringLiteral("DN0910121")), QStringLiteral("DN0121"));
    EXPECT_EQ(CourseOfClass(QStringLiteral("DE25101012")), QStringLiteral("DE01012"));
    EXPECT_EQ(CourseOfClass(QStringLiteral("DN091")), QStringLiteral("DN"));
    EXPECT_EQ(CourseOfClass(QString()), QString());

    // The master course is the code with its last character set to 0, so parts 1 and 2 of "DN012"
    // share "DN0120"; a code of two characters or fewer gives an empty string.
    EXPECT_EQ(MasterCourse(QStringLiteral("DN0122")), QStringLiteral("DN0120"));
    EXPECT_EQ(MasterCourse(QStringLiteral("DN0121")), QStringLiteral("DN0120"));
    EXPECT_EQ(MasterCourse(QStringLiteral("DN0120")), QStringLiteral("DN0120"));
    EXPECT_EQ(MasterCourse(QStringLiteral("DN0")), QStringLiteral("DN0"));
    EXPECT_EQ(MasterCourse(QStringLiteral("DN")), QString());
    EXPECT_EQ(MasterCourse(QString()), QString());

    // The part is the digit in the last place of a six-character code; a non-digit there or a
    // five-character code gives NoInt, and a Greek Χ is only required to give something below
    // zero.
    EXPECT_EQ(CoursePart(QStringLiteral("DN0122")), 2);
    EXPECT_EQ(CoursePart(QStringLiteral("DN0121")), 1);
    EXPECT_EQ(CoursePart(QStringLiteral("DN0120")), 0);
    EXPECT_EQ(CoursePart(QStringLiteral("DN012X")), NoInt);
    EXPECT_EQ(CoursePart(QStringLiteral("DN012")), NoInt);
    EXPECT_LT(CoursePart(QStringLiteral("DN012Χ")), 0);

    // The key is the course code without its two-letter department.
    EXPECT_EQ(CourseKey(QStringLiteral("DN0121")), QStringLiteral("0121"));
}

}  // namespace
}  // namespace velmora
