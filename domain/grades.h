#pragma once
// Grades: the pass mark, which grade of a course row counts for a course
// part, and the grade texts of the grids and print-outs.
//
// A course row (STGRAD) holds the theory grade DEG1, the laboratory grade
// DEG2 and the whole course's grade DEG; NULL reads as 0, and 0 means that no
// grade has been given.

#include <QString>

namespace velmora {

constexpr double kPassMark = 5;

// 5 or more.
bool IsPassGrade(double grade);

// One student's grades of one whole course.
struct CourseGrades {
    double theory = 0;  // DEG1
    double lab = 0;     // DEG2
    double whole = 0;   // DEG
};

// The grade that counts for the course code by its last character: "0" the
// whole course, "1" theory, "2" laboratory; -1 for an empty code or any
// other character.
double GradeOfPart(const QString& course, const CourseGrades& grades);
// The part grade where only the two parts matter: "2" the laboratory grade,
// every other part digit the theory grade.
double TheoryOrLabGrade(const QString& course, const CourseGrades& grades);
// A course counts as graded when any of its three grades is above 0.
bool IsGraded(const CourseGrades& grades);

// Display formats: grade grids, the grade column of the course
// declaration, and a thesis grade written into a text.
inline constexpr const char* kGradeGridFormat = "#,#0.00";
inline constexpr const char* kDeclarationGradeFormat = "#0.00";
inline constexpr const char* kThesisGradeFormat = "#,##0.00";

QString GradeGridText(double grade);         // 7,5 -> "7,50"
QString DeclarationGradeText(double grade);  // 7,5 -> "7,50"
QString ThesisGradeText(double grade);       // two decimals, thousands grouped
// The credit total of the grade view: two decimals, thousands grouped.
QString CreditTotalText(double credits);

}  // namespace velmora
