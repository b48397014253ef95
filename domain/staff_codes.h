#pragma once
// Rules of the staff list and the staff record editor: category codes, the
// next free staff code, the search condition on the category, and the checks
// a record passes before it is written. Pure functions over plain values;
// the duplicate lookups are handed in by the caller.

#include <QString>

#include <array>
#include <functional>

namespace velmora {

// Staff categories 1 (permanent), 2 (temporary teachers), 3 (administrative):
// their code prefix and STAFF.KAT ("TM", "TE", "TD"); empty for others.
QString StaffPrefix(int category);
// The category of the list's check boxes for a new record: the one checked
// box, else 0.
int StaffCategoryOfChecks(const std::array<bool, 3>& checked);
// " (s.KAT='TM') ", " ( s.KAT IN ( 'TM','TD' ) ) ", or empty when all or
// none are checked.
QString StaffCategoryCondition(const QString& column, const std::array<bool, 3>& checked);

// The next code after the highest of a prefix: its digits read as a number
// (0 when they are none), plus one, in five digits ("*****" past 99999).
QString NextStaffCode(const QString& prefix, const QString& highestCode);
// The statement that finds that highest code.
QString HighestStaffCodeSQL(const QString& prefix);

// What the editor checks before a post, in this order.
struct StaffRecordFields {
    QString id, surname, name, idCard, taxNumber, insuranceNumber;
};
struct StaffCheck {
    QString refusal;    // empty: the record may be written
    QString field;      // the column that gets the focus
    QString idCard;     // the identity card text as written back (normalised)
    QString taxNumber;  // blanks removed
    QString insuranceNumber;  // blanks removed, trimmed
};
// duplicate(column, value): another record of the same prefix holds it.
StaffCheck CheckStaffRecord(const StaffRecordFields& fields,
                            const std::function<bool(const QString& column, const QString& value)>& duplicate);
// The duplicate test's statement for one column.
QString StaffDuplicateSQL(const QString& id, const QString& column, const QString& value);
// The same-name question of a new record, and its count statement.
QString SameNameSQL(const QString& surname, const QString& name);
QString SameNameQuestion();

}  // namespace velmora
