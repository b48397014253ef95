/*
 * Turns grade delivery notices into the one-line summary on the student's main window, naming each
 * grade kind with a fixed word.
 */
#include "domain/delivery_notices.h"

#include <QStringList>

namespace velmora {

QString DeliveryKindWord(int kind) {
    switch (kind) {
        case 1: return QStringLiteral("Πρόοδος");
        case 2: return QStringLiteral("Α' Εξεταστική");
        case 3: return QStringLiteral("Β' Εξεταστική");
        case 0: return QStringLiteral("Τελική Βαθμολογία");
        default: return {};
    }
}

QString NewGradesLine(const QList<DeliveryNotice>& notices) {
    // No notices give an empty line, not the bare prefix.
    if (notices.isEmpty()) return {};
    QStringList items;
    for (const DeliveryNotice& notice : notices) {
        const QString word = DeliveryKindWord(notice.kind);
        // The course name is trimmed, and an unknown kind shows the course alone; e.g. {"Math ",
        // 2} gives "Math (Α' Εξεταστική)".
        items.append(word.isEmpty() ? notice.course.trimmed()
                                    : notice.course.trimmed() + QStringLiteral(" (") + word + QLatin1Char(')'));
    }
    return QStringLiteral("Νέοι βαθμοί: ") + items.join(QStringLiteral(", "));
}

}  // namespace velmora
