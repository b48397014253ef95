#pragma once
// Checking a printed paper: the code read from what the secretariat types
// or scans, and what the database's record of that code says about it.

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace velmora {

// What was read from the typed or scanned text: the code (10 letters and
// digits, in capitals) and, when the text carries one, the digest of the
// document (32 hexadecimal digits) the paper was printed with.
struct PaperCodeInput {
    QString code;    // empty: no code in the text
    QString digest;  // empty: the text has none
};

// Takes the first word of exactly 10 letters or digits ("ID=ACDE3479KL",
// a QR text "VELMORA;ACDE3479KL;<digest>" and a bare code all give it) and
// the first word of 32 hexadecimal digits.
PaperCodeInput ParsePaperText(const QString& text);

// The database's record of a code (the PAPER_CHECK row).
struct PaperRecord {
    bool found = false;
    QString kind;  // "DHL" a declaration, "GRD" a definitive grade sheet
    QString login, loginName;
    QDateTime issued;
    QString student, studentName, registration, registrationPeriod;
    QString classCode, className, classPeriod;
    QDateTime finalDelivery;
    QString digest, currentDigest;
};

enum class PaperVerdict {
    NoCode,   // nothing like a code in the text
    Unknown,  // no paper was issued with this code
    Forged,   // the scanned digest is not the one recorded with the code
    Changed,  // the document changed in the database since it was printed
    Matches,  // the paper is what the database holds
};

PaperVerdict JudgePaper(const PaperCodeInput& input, const PaperRecord& record);
// The verdict as the secretariat reads it.
QString PaperVerdictText(PaperVerdict verdict);
// What the paper stands for, line by line (empty for an unknown code);
// periods are shown as given (the caller passes their descriptions).
QStringList PaperDescription(const PaperRecord& record);

}  // namespace velmora
