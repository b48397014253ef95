#pragma once
// Period, course and class codes, and the texts made from them.
//
// A period code is three characters: a two-digit year and a kind mark. The
// entry period of a student is written in letter form (05Α, Greek capitals),
// registration and teaching periods in digit form (051); every routine here
// reads both. Years 00..70 are 2000..2070, 71..99 are 1971..1999. In an
// academic-year department the year is the one in which the academic year
// begins; in a calendar-year department ("DT", "BP") it is the calendar year.
//
// Course code: department (2) + four characters ending in the part digit
// ("0" whole course, "1" theory, "2" laboratory), e.g. DN0121.
// Class code: department (2) + period in digit form (3) + the course's four
// characters, e.g. DN0910121.
//
// No routine here fails: an unreadable code gives the routine's fixed
// fallback ("@@", "@@@", "x?x") or 0.

#include <QString>

namespace velmora {

// True when the upper-cased department code is "DT" or "BP".
bool IsCalendarDept(const QString& dept);

// Four-digit year of the code's first two characters; 0 when unreadable.
int PerYear(const QString& period);
// 1, 2 or 3 by the kind mark in position 3; 0 for no kind.
int PerKind(const QString& period);
// A key that sorts periods in time order: year * 10 + kind (the same as
// CLASS.PERIDSORT); 0 when the year or the kind is unreadable.
int PerSortKey(const QString& period);
// The code in digit form (05Β -> 052); unchanged when it has no kind.
QString PerDigitCode(const QString& period);
// The preceding period in digit form, two kinds to a year (051 -> 042);
// "x?x" when it cannot be formed.
QString PrevPer(const QString& period);
// The preceding period counting the department's own kinds: a calendar-year
// department has three terms a year, so its first term follows the third
// of the year before (051 -> 043). Otherwise as PrevPer.
QString PrevPerOfDept(const QString& dept, const QString& period);

// "2005" (calendar-year department) or "2005-2006"; "@@" when unreadable.
QString PerYearText(const QString& dept, const QString& period);
// PerYearText + "(" + the code's third character + ")": 2005-2006(Α).
QString PerYearLabel(const QString& dept, const QString& period);
// "ΠΡΩΤΟ"/"ΔΕΥΤΕΡΟ"/"ΤΡΙΤΟ" (calendar-year) or "ΧΕΙΜΕΡΙΝΟ"/"ΕΑΡΙΝΟ";
// "@@@" otherwise.
QString PerName(const QString& dept, const QString& period);
// "ΤΕΤΡΑΜΗΝΟ" / "ΕΞΑΜΗΝΟ".
QString TermWord(const QString& dept);
// "ΗΜΕΡΟΛΟΓΙΑΚΟ" / "ΑΚΑΔΗΜΑΙΚΟ".
QString YearKindWord(const QString& dept);

// The course of a class: characters 1-2 and 6-17 of the class code.
QString CourseOfClass(const QString& classCode);
// The whole course of a course code (last character "0"); empty for a code
// of two characters or fewer.
QString MasterCourse(const QString& course);
// The part digit (sixth character) as a number; NoInt when not a digit.
int CoursePart(const QString& course);
// The course key shown in the declaration grids: the code from its third
// character on.
QString CourseKey(const QString& course);

}  // namespace velmora
