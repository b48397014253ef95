#pragma once
// The teaching staff's rules over plain values: the class list's condition,
// the group text of the grade windows and its SQL condition, the group
// choice, paper grades, registration numbers, group teacher lists and the
// delivery kinds. No widgets, no server.

#include <QDate>
#include <QSet>
#include <QString>
#include <QStringList>

namespace velmora {

// ---- My classes

// The class-list statement of the teacher: the classes he is responsible for
// or teaches a group of (his code followed by ";" inside CLGRP.STAFFIDS), the
// active ones only when asked.
QString MyClassesSQL(const QString& login, bool onlyActive);

// A quoted LIKE pattern with the ESCAPE clause that finds the text anywhere
// in the column: "%", "_" and the escape character in the text match only
// themselves.
QString LikeContainsPattern(const QString& text);

// ---- Group texts: "*" (every student of the class), a comma list of group
// names, or empty (no condition).

// The condition on a group column for the group text, the names as quoted
// literals: " (col='A') " for one, " ( col IN ( 'A','B' ) ) " for several,
// empty for "*" or an empty text.
QString GroupCondition(const QString& groups, const QString& column);

// The group choice of the grade buttons without the dialog. decided is false
// when the dialog must ask.
struct GroupChoice {
    bool decided = false;
    QString groups;
};
GroupChoice ChooseGroupsWithoutDialog(const QString& allGroups, const QString& myGroups);

// The first item of the group dialog.
QString AllMyGroupsItem();
// The dialog's items: the first item, then the teacher's groups (all of the
// class's when he is responsible, "*").
QStringList GroupDialogItems(const QString& allGroups, const QString& myGroups);
// The dialog's answer: the teacher's own text when the first item is
// checked, else the checked groups joined by ",".
QString GroupDialogAnswer(const QString& myGroups, bool firstChecked, const QStringList& checkedGroups);

// ---- Group teachers: CLGRP.STAFFIDS, codes each followed by ";".

QStringList StaffIdsList(const QString& staffIds);
QString AddStaffId(const QString& staffIds, const QString& code);
// Removes every occurrence of code + ";".
QString RemoveStaffId(const QString& staffIds, const QString& code);

// ---- Grade entry

// The grade column of a kind (1..3): DEG1..DEG3; empty otherwise.
QString GradeColumn(int kind);
// The student code of a registration number typed by the teacher: the class
// code's department and the number in five digits ("*****" beyond five);
// empty when the text is not a number greater than 0.
QString StudentCodeOfNumber(const QString& classCode, const QString& typed);
// "*" for a student with two or more declarations of the course.
QString RepeatMark(double declarationCount);

// ---- Paper grades

// A paper grade typed with "," or "." as decimal separator; 0 when it
// cannot be read.
double ReadPaperGrade(const QString& typed);
// Paper grades lie in (0, 10].
bool PaperGradeAllowed(double grade);
// The grade as the stored procedures get it: a point, up to six decimals,
// trailing zeros dropped but one digit kept ("7.5", "8.0").
QString PaperGradeLiteral(double grade);
QString InvalidGradeText();
QString StudentNotInClassText(const QString& student, const QString& classCode);
QString FinalizeQuestionText();

// ---- Delivery

// The delivery columns of a kind (0 final, 1..3 the grade kinds).
QString DeliveryColumn(int kind);
QString DeadlineColumn(int kind);
// The statement that stamps the delivery (without ";").
QString DeliverySQL(int kind, const QString& classCode);
// Whether the deadline (its first ten characters as dd/mm/yyyy; empty or
// unreadable is the earliest date) has passed on that day. The deadline day
// itself still allows.
bool DeliveryDeadlinePassed(const QString& deadline, const QDate& today);
QString DeliveryDeadlineText(const QDate& today);
QString DeliveryQuestionText();
// Asked before the delivery question when students of the kind have no
// grade yet: how many of how many.
QString MissingGradesQuestionText(int missing, int students);
QString DeliveryDoneText();
QString OnlyDelivererText(const QString& staff);

// ---- Ownership of a class

// Whether a teacher grades a row's student: the class's responsible teacher
// every row, a group teacher the rows of his groups (trimmed names; a row
// without a group is "").
bool MayGradeRow(bool responsible, const QSet<QString>& myGroups, const QString& rowGroup);
QString NotHisStudentText(const QString& classCode);
QString OnlyResponsibleText(const QString& staff);
QString FinalNotDeliveredText();
QString NoDeclaredStudentText(const QString& student);

}  // namespace velmora
