/*
 * Builds staff codes and checks staff records. The three categories map by position to the
 * prefixes TM, TE and TD, shared by the check-box helpers and the code functions. A new code comes
 * from the highest existing code of a prefix, which HighestStaffCodeSQL finds and NextStaffCode
 * advances. CheckStaffRecord first normalises the identity, tax and insurance numbers, then stops
 * at the first failing rule. It asks the caller's duplicate callback only about values that passed
 * their format check.
 */
#include "domain/staff_codes.h"

#include "util/strings.h"

#include <QStringList>

namespace velmora {

namespace {
const std::array<QString, 3>& Prefixes() {
    static const std::array<QString, 3> prefixes = {QStringLiteral("TM"), QStringLiteral("TE"), QStringLiteral("TD")};
    return prefixes;
}
}  // namespace

QString StaffPrefix(int category) {
    // Categories 1 to 3 index the array at category − 1; 0, negatives and 4 or more give an empty
    // prefix.
    return category >= 1 && category <= 3 ? Prefixes()[static_cast<std::size_t>(category - 1)] : QString();
}

int StaffCategoryOfChecks(const std::array<bool, 3>& checked) {
    // Counts the checked boxes and remembers the last one: only box 2 checked gives 2, while boxes
    // 1 and 3 together give 0.
    int count = 0, which = 0;
    for (int i = 0; i < 3; ++i)
        if (checked[static_cast<std::size_t>(i)]) {
            ++count;
            which = i + 1;
        }
    return count == 1 ? which : 0;
}

QString StaffCategoryCondition(const QString& column, const std::array<bool, 3>& checked) {
    QStringList codes;
    for (std::size_t i = 0; i < 3; ++i)
        if (checked[i]) codes.append(Prefixes()[i]);
    // All three or none checked both mean no restriction, so no condition text is produced.
    if (codes.isEmpty() || codes.size() == 3) return QString();
    // A single code is written without SQLQuote; the fixed prefixes contain no quote characters.
    if (codes.size() == 1) return QStringLiteral(" (") + column + QStringLiteral("='") + codes[0] + QStringLiteral("') ");
    QStringList quoted;
    for (const QString& c : codes) quoted.append(SQLQuote(c));
    return QStringLiteral(" ( ") + column + QStringLiteral(" IN ( ") + quoted.join(QLatin1Char(',')) +
           QStringLiteral(" ) ) ");
}

QString NextStaffCode(const QString& prefix, const QString& highestCode) {
    // Reads the digits after the prefix: with prefix TM, a highest code of TM00041 gives 41 and
    // the next code TM00042. A NoInt or negative reading restarts the count at 0, giving TM00001.
    int last = StrInt(highestCode.mid(prefix.size()));
    if (last == NoInt || last < 0) last = 0;
    const QString digits = IntStrZ(last + 1, 5);
    // The code has room for five digits only; once 99999 is passed, the digits are replaced by
    // "*****".
    return prefix + (digits.size() > 5 ? QStringLiteral("*****") : digits);
}

QString HighestStaffCodeSQL(const QString& prefix) {
    // MAX over the text IDs matches numeric order only because every code is zero-padded to the
    // same width.
    return QStringLiteral("select MAX(ID) from STAFF where ID like ") + SQLQuote(prefix + QLatin1Char('%'));
}

StaffCheck CheckStaffRecord(const StaffRecordFields& f,
                            const std::function<bool(const QString& column, const QString& value)>& duplicate) {
    StaffCheck out;
    // The normalised values are returned even with a refusal, so the editor can write them back
    // either way.
    out.idCard = NormalizeIdText(f.idCard);
    out.taxNumber = QString(f.taxNumber).remove(QLatin1Char(' '));
    out.insuranceNumber = QString(f.insuranceNumber).remove(QLatin1Char(' ')).trimmed();
    // The required fields are tested in this order on their raw text. The first blank one is
    // reported with its column, which receives focus.
    const std::pair<QString, QString> required[] = {
        {QStringLiteral("EPI"), f.surname}, {QStringLiteral("ONO"), f.name}, {QStringLiteral("AT"), f.idCard}};
    for (const auto& [column, value] : required) {
        if (value.trimmed().isEmpty()) {
            out.refusal = QStringLiteral("Υποχρεωτικό Πεδίο !");
            out.field = column;
            return out;
        }
    }
    // For the identity card, a result of 0 or less refuses, and only a result of 1 leads to the
    // duplicate lookup; other positive results pass without one. The tax number differs: only a
    // negative result refuses, so 0 passes without a lookup.
    const int idCard = CheckIdCard(out.idCard, QLatin1Char('*'));
    if (idCard <= 0) {
        out.refusal = QStringLiteral("Εσφαλμένος ή μη συμπληρωμένος Αριθμός Ταυτότητας");
        out.field = QStringLiteral("AT");
        return out;
    }
    if (idCard == 1 && duplicate(QStringLiteral("AT"), out.idCard)) {
        out.refusal = QStringLiteral("Υπάρχουν άλλες εγγραφές με τον ίδιο Αριθμό Ταυτότητας");
        out.field = QStringLiteral("AT");
        return out;
    }
    const int tax = CheckTaxNumber(out.taxNumber, QLatin1Char('*'));
    if (tax < 0) {
        out.refusal = QStringLiteral("Εσφαλμένος ή μη συμπληρωμένος ΑΦΜ");
        out.field = QStringLiteral("AFM");
        return out;
    }
    if (tax == 1 && duplicate(QStringLiteral("AFM"), out.taxNumber)) {
        out.refusal = QStringLiteral("Υπάρχουν άλλες εγγραφές με τον ίδιο ΑΦΜ");
        out.field = QStringLiteral("AFM");
        return out;
    }
    // The insurance number is optional; only a non-empty one is tested for duplicates.
    if (!out.insuranceNumber.isEmpty() && duplicate(QStringLiteral("AMIKA"), out.insuranceNumber)) {
        out.refusal = QStringLiteral("Υπάρχουν άλλες εγγραφές με τον ίδιο Α.Μ. ΙΚΑ");
        out.field = QStringLiteral("AMIKA");
        return out;
    }
    return out;
}

QString StaffDuplicateSQL(const QString& id, const QString& column, const QString& value) {
    // Counts other records (a different ID) whose ID shares this one's first two characters, that
    // is the same prefix, and that hold the same value. The column is inserted unquoted, so it
    // must be a column name.
    return QStringLiteral("select count(*) as RES from STAFF  where ID like ") +
           SQLQuote(id.left(2) + QLatin1Char('%')) + QStringLiteral(" and ID<>") + SQLQuote(id) +
           QStringLiteral(" and ") + column + QLatin1Char('=') + SQLQuote(value);
}

QString SameNameSQL(const QString& surname, const QString& name) {
    // Compares surname and name without regard to case, across all prefixes.
    return QStringLiteral("select count(*) from STAFF where UPPER(EPI)=UPPER(") + SQLQuote(surname) +
           QStringLiteral(") and UPPER(ONO)=UPPER(") + SQLQuote(name) + QStringLiteral(") ");
}

QString SameNameQuestion() {
    return QStringLiteral(
        "Υπάρχουν άλλες εγγραφές με το ίδιο ΕΠΙΘΕΤΟ+ΟΝΟΜΑ. Είστε βεβαιοι ότι προκειται για νέα εγγραφή? Συνέχεια?");
}

}  // namespace velmora
