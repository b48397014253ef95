#pragma once
// Grades of a student's courses read from a client-side copy of his STGRAD
// rows (fields PRGID, DEG1, DEG2, DEG), and the credit total of a list of
// courses (fields DIMO, DEG). The datasets' current rows do not move.

#include <QString>

#include <optional>

#include "data/dataset.h"
#include "domain/grades.h"

namespace velmora {

// The grades of the row whose PRGID is the whole course; none when there is
// no such row (or the dataset is closed or has no PRGID field).
std::optional<CourseGrades> CourseGradesOf(const QString& wholeCourse, const Dataset& grades);

// The grade that counts for a course code: -1 for an empty code, a code
// whose whole course has no row, or a code whose last character is not a
// part digit; otherwise DEG, DEG1 or DEG2 of the row (NULL as 0).
double GradeOfCourse(const QString& course, const Dataset& grades);
// GradeOfCourse is 5 or more.
bool CoursePassed(const QString& course, const Dataset& grades);
// The whole course's row has a grade above 0.
bool CourseGraded(const QString& course, const Dataset& grades);

// The sum of DIMO over the rows whose DEG is 5 or more.
double CreditTotal(const Dataset& courses);

}  // namespace velmora
