// The pass mark, the grade of a course part and the grade texts.
#include <gtest/gtest.h>

#include "domain/grades.h"
#include "domain_test_support.h"

namespace velmora {
namespace {

// The pass mark is inclusive at 5, and no tolerance lets 4.99 pass.
TEST(PassMarkTest, FiveIsAPassAndJustBelowIsNot) {
    EXPECT_TRUE(IsPassGrade(5));
    EXPECT_TRUE(IsPassGrade(10));
    EXPECT_TRUE(IsPassGrade(5.01));
    EXPECT_FALSE(IsPassGrade(4.99));
    EXPECT_FALSE(IsPassGrade(0));
    EXPECT_FALSE(IsPassGrade(-1));
}

TEST(GradeOfPartTest, TheLastCharacterChoosesTheGrade) {
    // The last character of the course code picks the grade: '0' takes the third value, '1' the
    // first, '2' the second, and anything else gives -1. TheoryOrLabGrade takes the second value
    // only for '2' and the first in every other case, an empty code included.
    const CourseGrades grades{6.5, 4, 7.25};
    struct Case {
        const char* course;
        double grade;
        double theoryOrLab;
    };
    const Case cases[] = {
        {"DE0120", 7.25, 6.5}, {"DE0121", 6.5, 6.5}, {"DE0122", 4, 4},
        {"DE0123", -1, 6.5},   {"DE012X", -1, 6.5},  {"", -1, 6.5},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(GradeOfPart(QString::fromLatin1(c.course), grades), c.grade) << c.course;
        EXPECT_DOUBLE_EQ(TheoryOrLabGrade(QString::fromLatin1(c.course), grades), c.theoryOrLab) << c.course;
    }
}

TEST(GradeOfPartTest, ACourseWithAnyGradeAboveZeroIsGraded) {
    // A course counts as graded when any of its three values is above zero. Even 0.5 is enough.
    EXPECT_FALSE(IsGraded(CourseGrades{}));
    EXPECT_TRUE(IsGraded(CourseGrades{6, 0, 0}));
    EXPECT_TRUE(IsGraded(CourseGrades{0, 0.5, 0}));
    EXPECT_TRUE(IsGraded(CourseGrades{0, 0, 5}));
    // Only the theory grade: the theory part is passed, the laboratory not.
    const CourseGrades theoryOnly{6, 0, 0};
    EXPECT_TRUE(IsPassGrade(GradeOfPart(QStringLiteral("DE0121"), theoryOnly)));
    EXPECT_FALSE(IsPassGrade(GradeOfPart(QStringLiteral("DE0122"), theoryOnly)));
}

TEST(GradeTextTest, FormatsOfGridsDeclarationAndThesis) {
    // Grades show two decimals with a comma, and 6.125 rounds up to "6,13".
    EXPECT_EQ(GradeGridText(7.5), QStringLiteral("7,50"));
    EXPECT_EQ(GradeGridText(0), QStringLiteral("0,00"));
    EXPECT_EQ(GradeGridText(10), QStringLiteral("10,00"));
    EXPECT_EQ(DeclarationGradeText(6.125), QStringLiteral("6,13"));
    EXPECT_EQ(DeclarationGradeText(0.5), QStringLiteral("0,50"));
    EXPECT_EQ(ThesisGradeText(8.333), QStringLiteral("8,33"));
    // Credit totals also group thousands with a dot, so 1234.5 becomes "1.234,50".
    EXPECT_EQ(CreditTotalText(1234.5), QStringLiteral("1.234,50"));
    EXPECT_EQ(CreditTotalText(0), QStringLiteral("0,00"));
}

}  // namespace
}  // namespace velmora
