/*
 * Maps the server's eligibility codes and the entry refusals of the course declaration to their
 * display texts. EligibilityReason reads the code with VarInt and passes only negative values to
 * CanDhlMess, so a code of 0 or more shows no reason. Any code that CanDhlMess does not list still
 * gets a text that carries the number.
 */
#include "domain/eligibility.h"

#include "util/dates.h"
#include "util/strings.h"

namespace velmora {

// The listed codes fall in three runs: -1..-6, -11..-15 and -21..-23. Any other value goes to the
// default, so -7 gives the prefix followed by "-7".
QString CanDhlMess(int code) {
    switch (code) {
        case -1: return QStringLiteral("Περασμένο μάθημα");
        case -2: return QStringLiteral("Δεν διδάσκεται την περίοδο αυτή  (CLASS)");
        case -3: return QStringLiteral("Αλυσίδα! ");
        case -4: return QStringLiteral("Μη ενεργός φοιτητής");
        case -5: return QStringLiteral("Η τάξη είναι σε εξέλιξη (STATE<>0)");
        case -6: return QStringLiteral(">του τυπικού εξαμήνου");
        case -11: return QStringLiteral("Άκυρος Κωδικός Φοιτητή");
        case -12: return QStringLiteral("Άκυρος Κωδικός Μαθήματος (DEPTPRG)");
        case -13: return QStringLiteral("Άκυρος Κωδικός Περιόδου  (PERIOD)");
        case -14: return QStringLiteral("Ο φοιτητής δεν έχει εγγραφή (STUDREG)");
        case -15: return QStringLiteral("Η περίοδος της εγγραφής δεν είναι η τρέχουσα (STUDREG)");
        case -21: return QStringLiteral("Δεν έχει καθοριστεί Περίοδος Εγγραφών και Ημερομηνίες στα στοιχεία τμήματος");
        case -22: return QStringLiteral("Εκτός Ημ/νιών Εγγραφών");
        case -23: return QStringLiteral("Μάθημα Άλλης Κατεύθυνσης");
        default: return QStringLiteral("Σφάλμα CanDhlMess:") + QString::number(code);
    }
}

QString EligibilityReason(const QVariant& code) {
    // Only negative values get a text: -22 gives its text, while 0 or 1 gives an empty string and
    // the grid shows nothing.
    const int value = VarInt(code);
    return value < 0 ? CanDhlMess(value) : QString();
}

QString OnlyStudentsDeclareText() { return QStringLiteral("Μόνο οι σπουδαστές μπορούν να κάνουν δήλωση μαθημάτων!"); }

QString OnlyActiveStudentsDeclareText() {
    return QStringLiteral("Μόνο οι ενεργοί σπουδαστές μπορούν να κάνουν δήλωση μαθημάτων!");
}

// Each side goes through DateStr, so a null first or last date leaves that side of the dash empty.
QString DeclarationsClosedText(const QDate& first, const QDate& last) {
    return QStringLiteral("Οι δηλώσεις γίνονται μόνο το χρονικό διάστημα ") + DateStr(first) + QLatin1Char('-') +
           DateStr(last) + QLatin1Char('.');
}

}  // namespace velmora
