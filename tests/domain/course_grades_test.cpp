// Grades of a student's courses from a client-side copy of his STGRAD rows.
#include <gtest/gtest.h>

#include <QVariant>

#include "data/query_dataset.h"
#include "domain/course_grades.h"
#include "domain_test_support.h"

namespace velmora {
namespace {

// One student's rows. DEG1 and DEG2 hold the part grades and DEG the whole course's grade. A row
// is keyed by a course code that ends in 0.
class CourseGradesTest : public ::testing::Test {
protected:
    // Ends on Last(), so the tests can check that no lookup moves the current row.
    void SetUp() override {
        grades.AddField(FieldDef(QStringLiteral("STID"), FieldType::kText, 8));
        grades.AddField(FieldDef(QStringLiteral("PRGID"), FieldType::kText, 6));
        grades.AddField(FieldDef(QStringLiteral("DEG1"), FieldType::kReal));
        grades.AddField(FieldDef(QStringLiteral("DEG2"), FieldType::kReal));
        grades.AddField(FieldDef(QStringLiteral("DEG"), FieldType::kReal));
        grades.CreateDataSet();
        Add(QStringLiteral("DE0110"), 7, 8, 7.4);
        Add(QStringLiteral("DE0120"), 6, QVariant(), QVariant());  // theory only
        Add(QStringLiteral("DE0130"), 5, 4.99, QVariant());
        Add(QStringLiteral("DE0140"), QVariant(), QVariant(), QVariant());
        grades.Last();
    }

    void Add(const QString& course, const QVariant& theory, const QVariant& lab, const QVariant& whole) {
        grades.AppendRowValues({QStringLiteral("DE00002"), course, theory, lab, whole});
    }

    TETASTADS grades;
};

// A code ending in 0 reads DEG, one ending in 1 reads DEG1 and one ending in 2 reads DEG2, all
// from the row whose code ends in 0 instead. A null grade reads as 0. A missing row or an unknown
// last digit (3) reads as -1. Passing needs 5 or more, so 4.99 fails. "Graded" follows the row and
// not the part: DE0122 is graded with a null lab grade, while every part of the all-null DE0140
// row is not.
TEST_F(CourseGradesTest, GradeOfEachPartFromTheWholeCoursesRow) {
    struct Case {
        const char* course;
        double grade;
        bool passed;
        bool graded;
    };
    const Case cases[] = {
        {"DE0110", 7.4, true, true},  {"DE0111", 7, true, true},     {"DE0112", 8, true, true},
        {"DE0120", 0, false, true},   {"DE0121", 6, true, true},     {"DE0122", 0, false, true},
        {"DE0131", 5, true, true},    {"DE0132", 4.99, false, true}, {"DE0141", 0, false, false},
        {"DE0151", -1, false, false}, {"DE0113", -1, false, true},   {"", -1, false, false},
    };
    for (const Case& c : cases) {
        const QString course = QString::fromLatin1(c.course);
        EXPECT_DOUBLE_EQ(GradeOfCourse(course, grades), c.grade) << c.course;
        EXPECT_EQ(CoursePassed(course, grades), c.passed) << c.course;
        EXPECT_EQ(CourseGraded(course, grades), c.graded) << c.course;
    }
    // Still the row that Last() chose in SetUp.
    EXPECT_EQ(grades.RecNo(), 3);  // the current row stays
}

// Without a course column, even a row with a grade is not found.
TEST_F(CourseGradesTest, AClosedDatasetOrOneWithoutCoursesHasNoRows) {
    TETASTADS closed;
    EXPECT_DOUBLE_EQ(GradeOfCourse(QStringLiteral("DE0111"), closed), -1);
    TETASTADS noCourse;
    noCourse.AddField(FieldDef(QStringLiteral("DEG"), FieldType::kReal));
    noCourse.CreateDataSet();
    noCourse.AppendRowValues({9.0});
    EXPECT_DOUBLE_EQ(GradeOfCourse(QStringLiteral("DE0110"), noCourse), -1);
}

// Only courses graded 5 or more add their DIMO: 5.5 + 2.5 = 8. The 4.99 and null grades add
// nothing, and the passed row with a null DIMO adds nothing either.
TEST(CreditTotalTest, SumsTheCreditsOfPassedCourses) {
    TETASTADS courses;
    courses.AddField(FieldDef(QStringLiteral("DIMO"), FieldType::kReal));
    courses.AddField(FieldDef(QStringLiteral("DEG"), FieldType::kReal));
    courses.CreateDataSet();
    courses.AppendRowValues({5.5, 5.0});
    courses.AppendRowValues({4.0, 4.99});
    courses.AppendRowValues({6.0, QVariant()});
    courses.AppendRowValues({QVariant(), 9.0});
    courses.AppendRowValues({2.5, 10.0});
    EXPECT_DOUBLE_EQ(CreditTotal(courses), 8.0);
}

}  // namespace
}  // namespace velmora
