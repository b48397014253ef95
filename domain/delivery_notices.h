#pragma once
// Delivery notices: the words of the grade kinds and the line a student's
// main window shows for the grades delivered since he last opened them.

#include <QList>
#include <QString>

namespace velmora {

// A delivered kind of one class, as the student's notice holds it.
struct DeliveryNotice {
    QString course;  // the course's name
    int kind = 0;    // 1 progress, 2 first exam, 3 second exam, 0 final grades
};

// "Πρόοδος", "Α' Εξεταστική", "Β' Εξεταστική", "Τελική Βαθμολογία"; empty
// for any other number.
QString DeliveryKindWord(int kind);

// "Νέοι βαθμοί: " and each notice as "course (kind)", joined by ", "; empty
// for no notices.
QString NewGradesLine(const QList<DeliveryNotice>& notices);

}  // namespace velmora
