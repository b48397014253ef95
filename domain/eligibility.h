#pragma once
// Registration eligibility texts: the reason shown beside a course for the
// server's eligibility code (F_STUD_CLASS_CANDHL; 1 or more may be
// declared), and the refusals of the entry to the course declaration.

#include <QDate>
#include <QString>
#include <QVariant>

namespace velmora {

// The reason text of a negative eligibility code; "Σφάλμα CanDhlMess:"
// and the code for a code without a text (a NULL code read as NoInt among
// them).
QString CanDhlMess(int code);
// The reason shown beside a course for its code as the server sent it:
// empty for a code of 0 or more, CanDhlMess otherwise (NULL reads as NoInt).
QString EligibilityReason(const QVariant& code);

QString OnlyStudentsDeclareText();
QString OnlyActiveStudentsDeclareText();
// "Οι δηλώσεις γίνονται μόνο το χρονικό διάστημα " + first + "-" + last
// + "." with the dates as dd/mm/yyyy (empty for no date).
QString DeclarationsClosedText(const QDate& first, const QDate& last);

}  // namespace velmora
