/*
 * Decides whether a class's grades of one kind may still be changed, and gives the refusal text
 * when they may not. ClassGradeChangeAnswer checks the class's active flag and state, then defers
 * to KindChangeAnswer. That function checks the kind's own delivery, then the final delivery in
 * slot 0, then the kind's deadline, and the first check that fails decides. Every stored date
 * passes through StoredDate, so the legacy "no date" values count as unset.
 */
#include "domain/grade_deadlines.h"

#include "util/dates.h"

namespace velmora {

namespace {

// The stored text's date (its first ten characters); null when there is
// none or it lies on or before the first day of the legacy day count, which
// the stored values used for "no date".
QDate StoredDate(const QString& text) {
    // left(10) drops a trailing " hh:mm:ss", so a stored value that carries a time reads as its
    // date alone.
    const QDate date = ParseDateOr0(text.left(10));
    return date.isValid() && date > DayZero() ? date : QDate();
}

}  // namespace

QString AllowDateText(const QString& delivered, const QString& deadline) {
    const QDate a = StoredDate(delivered);
    const QDate b = StoredDate(deadline);
    // When one date is unset the other is used. When both are unset, DateStr of a null date is
    // returned, which the header describes as empty.
    if (!a.isValid()) return DateStr(b);
    if (!b.isValid()) return DateStr(a);
    return DateStr(a < b ? a : b);
}

GradeChangeAnswer KindChangeAnswer(const ClassGradeFacts& facts, int kind, const QDate& today) {
    // A kind outside 1..3 gets the default answer, a refusal with no message. Kind 0 is refused
    // here because slot 0 holds the final grades.
    if (kind < 1 || kind > 3) return {};
    const QString& delivered = facts.delivered[kind];
    // The message quotes the stored text as it is, including any time part.
    if (StoredDate(delivered).isValid()) return {false, KindDeliveredText(delivered)};
    if (StoredDate(facts.delivered[0]).isValid()) return {false, FinalDeliveredText(facts.delivered[0])};
    const QString allowDate = AllowDateText(delivered, facts.deadlines[kind]);
    // The allow date is parsed back from its text. Only a date strictly before today refuses, so a
    // deadline of today still allows changes.
    if (!allowDate.isEmpty() && ParseDateOr0(allowDate) < today) return {false, DeadlinePassedText(allowDate)};
    return {true, QString()};
}

GradeChangeAnswer ClassGradeChangeAnswer(const ClassGradeFacts& facts, int kind, const QDate& today) {
    // Both flags are compared as exact strings, so an empty value or "1 " refuses.
    if (facts.isActive != QLatin1String("1")) return {false, InactiveClassText()};
    if (facts.state != QLatin1String("1")) return {false, ClassStateText(facts.state)};
    return KindChangeAnswer(facts, kind, today);
}

QString InactiveClassText() {
    return QStringLiteral("Η τάξη δεν είναι ενεργή!. Δεν μπορείτε να κάνετε αλλαγές στην βαθμολογία!");
}

QString ClassStateText(const QString& state) {
    return QStringLiteral("Η κατάσταση της τάξης (") + state +
           QStringLiteral(")  δεν επιτρέπει αλλαγές στην βαθμολογία!");
}

QString KindDeliveredText(const QString& delivered) {
    return QStringLiteral("Η βαθμολογία έχει παραδοθεί στις ") + delivered +
           QStringLiteral(". Δεν επιτρέπονται αλλαγές!");
}

QString FinalDeliveredText(const QString& delivered) {
    return QStringLiteral("Η οριστική βαθμολογία έχει παραδοθεί στις ") + delivered +
           QStringLiteral(". Δεν επιτρέπονται αλλαγές!");
}

QString DeadlinePassedText(const QString& allowDate) {
    return QStringLiteral("Η προθεσμία παράδοσης της βαθμολογίας ήταν ") + allowDate +
           QStringLiteral(". Δεν επιτρέπονται αλλαγές!");
}

}  // namespace velmora
