/*
 * Looks up a whole course's grades in a client-side grades dataset by row index, so the dataset's
 * current row stays where it was, and turns DEG1, DEG2 and DEG into CourseGrades. GradeOfCourse
 * maps a part code to its whole course with MasterCourse, then picks the part's grade with
 * GradeOfPart. CoursePassed and CourseGraded build on the same lookup. CreditTotal sums the
 * credits of passed rows in another dataset.
 */
#include "domain/course_grades.h"

#include "domain/periods.h"
#include "util/strings.h"

namespace velmora {

namespace {

// A field the dataset lacks (index below 0) reads as 0 instead of failing.
double CellNumber(const Dataset& dataset, int row, int field) {
    return field < 0 ? 0 : VarFloat(dataset.CellValue(row, field));
}

}  // namespace

std::optional<CourseGrades> CourseGradesOf(const QString& wholeCourse, const Dataset& grades) {
    const int idField = grades.FindField(QStringLiteral("PRGID"));
    if (!grades.Active() || idField < 0) return std::nullopt;
    const int theory = grades.FindField(QStringLiteral("DEG1"));
    const int lab = grades.FindField(QStringLiteral("DEG2"));
    const int whole = grades.FindField(QStringLiteral("DEG"));
    // Linear scan; the first row with the course wins, and any later duplicates are ignored.
    for (int row = 0; row < grades.RecordCount(); ++row) {
        if (VarStr(grades.CellValue(row, idField)) != wholeCourse) continue;
        return CourseGrades{CellNumber(grades, row, theory), CellNumber(grades, row, lab),
                            CellNumber(grades, row, whole)};
    }
    return std::nullopt;
}

double GradeOfCourse(const QString& course, const Dataset& grades) {
    // -1 marks "no grade" apart from a real 0, and is below the pass grade of 5, so CoursePassed
    // is false for it.
    if (course.isEmpty()) return -1;
    const std::optional<CourseGrades> row = CourseGradesOf(MasterCourse(course), grades);
    return row ? GradeOfPart(course, *row) : -1;
}

bool CoursePassed(const QString& course, const Dataset& grades) { return IsPassGrade(GradeOfCourse(course, grades)); }

bool CourseGraded(const QString& course, const Dataset& grades) {
    const std::optional<CourseGrades> row = CourseGradesOf(MasterCourse(course), grades);
    return row && IsGraded(*row);
}

double CreditTotal(const Dataset& courses) {
    const int credits = courses.FindField(QStringLiteral("DIMO"));
    const int grade = courses.FindField(QStringLiteral("DEG"));
    // Without DIMO or DEG the total is 0. For example, rows (DIMO 4, DEG 6) and (DIMO 3, DEG 4.5)
    // give 4.
    if (!courses.Active() || credits < 0 || grade < 0) return 0;
    double total = 0;
    for (int row = 0; row < courses.RecordCount(); ++row) {
        if (IsPassGrade(CellNumber(courses, row, grade))) total += CellNumber(courses, row, credits);
    }
    return total;
}

}  // namespace velmora
