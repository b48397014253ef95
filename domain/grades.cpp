/*
 * Small grade rules and formatters over the three grades of a course row. GradeOfPart picks a
 * grade by the course code's last character, while TheoryOrLabGrade picks one by the part digit
 * that CoursePart reads from the sixth character. Every text helper goes through FormatNum with
 * one of the header's format constants.
 */
#include "domain/grades.h"

#include "domain/periods.h"
#include "util/dates.h"

namespace velmora {

bool IsPassGrade(double grade) { return grade >= kPassMark; }

double GradeOfPart(const QString& course, const CourseGrades& grades) {
    if (course.isEmpty()) return -1;
    const QChar part = course.back();
    // "DN0121" ends in '1', so it takes the theory grade; "DN0120" takes the whole course's grade.
    if (part == QLatin1Char('0')) return grades.whole;
    if (part == QLatin1Char('1')) return grades.theory;
    if (part == QLatin1Char('2')) return grades.lab;
    return -1;
}

double TheoryOrLabGrade(const QString& course, const CourseGrades& grades) {
    return CoursePart(course) == 2 ? grades.lab : grades.theory;
}

// A value of 0 counts as no grade, so a row with all three grades at 0 is ungraded.
bool IsGraded(const CourseGrades& grades) { return grades.theory > 0 || grades.lab > 0 || grades.whole > 0; }

QString GradeGridText(double grade) { return FormatNum(QString::fromLatin1(kGradeGridFormat), grade); }

QString DeclarationGradeText(double grade) { return FormatNum(QString::fromLatin1(kDeclarationGradeFormat), grade); }

QString ThesisGradeText(double grade) { return FormatNum(QString::fromLatin1(kThesisGradeFormat), grade); }

// Credits reuse the thesis format, so they also show grouped thousands and two decimals.
QString CreditTotalText(double credits) { return FormatNum(QString::fromLatin1(kThesisGradeFormat), credits); }

}  // namespace velmora
