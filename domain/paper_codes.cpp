/*
 * Reads a paper code and an optional document digest out of typed or scanned text, then judges
 * them against the database's record of that code. ParsePaperText produces the input for
 * JudgePaper. JudgePaper's checks run in a fixed order, so a missing code, an unknown code, a
 * digest mismatch and a difference between the record's two digests each get their own verdict.
 * PaperVerdictText and PaperDescription turn the verdict and the record into the lines the
 * secretariat reads.
 */
#include "domain/paper_codes.h"

#include <QRegularExpression>

namespace velmora {

namespace {

QString Stamp(const QDateTime& t) {
    // An invalid time, such as an unset final delivery, gives an empty stamp.
    return t.isValid() ? t.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) : QString();
}

QString Joined(const QString& a, const QString& b) {
    // Both parts are trimmed, and the space is added only when the second part has text, so a
    // missing name leaves the bare code.
    return b.trimmed().isEmpty() ? a.trimmed() : a.trimmed() + QLatin1Char(' ') + b.trimmed();
}

}  // namespace

PaperCodeInput ParsePaperText(const QString& text) {
    PaperCodeInput input;
    // A word is a run of ASCII letters and digits, so '=', ';', spaces and non-Latin letters all
    // split the text.
    static const QRegularExpression words(QStringLiteral("[A-Za-z0-9]+"));
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{32}$"));
    // The server draws codes from letters and digits that cannot be misread;
    // a word of those wins over another ten-character word (a number, say).
    static const QRegularExpression issued(QStringLiteral("^[ACDEFGHJKLMNPQRTUVWXY3479]{10}$"),
                                           QRegularExpression::CaseInsensitiveOption);
    QString anyTen;
    for (auto it = words.globalMatch(text); it.hasNext();) {
        const QString word = it.next().captured();
        if (word.size() == 10) {
            // Only the first ten-character word drawn from the code alphabet is kept; later ones
            // are ignored.
            if (input.code.isEmpty() && issued.match(word).hasMatch()) input.code = word.toUpper();
            if (anyTen.isEmpty()) anyTen = word.toUpper();
        } else if (input.digest.isEmpty() && hex.match(word).hasMatch()) {
            input.digest = word.toLower();
        }
    }
    // When no word uses the code alphabet, the first ten-character word of any kind is used,
    // upper-cased.
    if (input.code.isEmpty()) input.code = anyTen;
    return input;
}

PaperVerdict JudgePaper(const PaperCodeInput& input, const PaperRecord& record) {
    // The checks run in order and the first one that matches decides. When the input has no digest
    // the forgery check is skipped, so a typed bare code can only be Unknown, Changed or Matches.
    if (input.code.isEmpty()) return PaperVerdict::NoCode;
    if (!record.found) return PaperVerdict::Unknown;
    // The record's digest is lowered here, so a difference in letter case alone does not count as
    // forged. The two stored digests below are compared exactly.
    if (!input.digest.isEmpty() && input.digest != record.digest.toLower()) return PaperVerdict::Forged;
    if (record.currentDigest != record.digest) return PaperVerdict::Changed;
    return PaperVerdict::Matches;
}

QString PaperVerdictText(PaperVerdict verdict) {
    switch (verdict) {
        case PaperVerdict::NoCode:
            return QStringLiteral(
                "Δεν βρέθηκε κωδικός: πληκτρολογήστε τους 10 χαρακτήρες του κωδικού ή το κείμενο του QR.");
        case PaperVerdict::Unknown:
            return QStringLiteral("Άγνωστος κωδικός: δεν έχει εκδοθεί έντυπο με αυτόν τον κωδικό.");
        case PaperVerdict::Forged:
            return QStringLiteral("Πλαστό έντυπο: το αποτύπωμα του QR δεν είναι αυτό που καταγράφηκε με τον κωδικό.");
        case PaperVerdict::Changed:
            return QStringLiteral(
                "Προσοχή: τα στοιχεία άλλαξαν μετά την εκτύπωση· το έντυπο δεν συμφωνεί πλέον με τη βάση.");
        case PaperVerdict::Matches: return QStringLiteral("Έγκυρο έντυπο: συμφωνεί με τα στοιχεία της βάσης.");
    }
    // Reached only for a value outside the enum.
    return {};
}

QStringList PaperDescription(const PaperRecord& record) {
    if (!record.found) return {};
    QStringList lines;
    // Any kind other than "DHL" is described as a definitive grade sheet.
    if (record.kind == QLatin1String("DHL")) {
        lines << QStringLiteral("Έντυπο: Δήλωση μαθημάτων")
              << QStringLiteral("Σπουδαστής: ") + Joined(record.student, record.studentName)
              << QStringLiteral("Δήλωση: αρ. ") + record.registration +
                     (record.registrationPeriod.isEmpty() ? QString()
                                                          : QStringLiteral(", περίοδος ") + record.registrationPeriod);
    } else {
        lines << QStringLiteral("Έντυπο: Βαθμολογία μαθήματος (Οριστική)")
              << QStringLiteral("Τάξη: ") + Joined(record.classCode, record.className) +
                     (record.classPeriod.isEmpty() ? QString() : QStringLiteral(", περίοδος ") + record.classPeriod)
              << QStringLiteral("Είδος: Τελική Βαθμολογία") +
                     (record.finalDelivery.isValid()
                          ? QStringLiteral(", παραδόθηκε στις ") + Stamp(record.finalDelivery)
                          : QString());
    }
    // Both kinds end with the print stamp and the login that printed the paper.
    lines << QStringLiteral("Εκτυπώθηκε: ") + Stamp(record.issued) + QStringLiteral(" από ") +
                 Joined(record.login, record.loginName);
    return lines;
}

}  // namespace velmora
