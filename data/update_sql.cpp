/*
 * Composes the INSERT, UPDATE, DELETE and read-back statements for one row of an update table.
 * UpdateTargetOf fixes the table, the prime fields and the dataset's field list, and every value
 * list is indexed by field position in that list. KeyCondition builds the WHERE part from the
 * prime fields. SameFieldValue and ChangedFieldPositions pick out the fields an edit changed.
 * Every literal comes from SqlLiteral with the caller's hook.
 */
#include "data/update_sql.h"

#include <QDateTime>

#include "data/db_error.h"

namespace velmora {

namespace {

bool IsNullValue(const QVariant& v) { return !v.isValid() || v.isNull(); }

// The match is exact and case-sensitive. Callers pass upper-cased names, so a field whose name has
// lower-case letters is never found.
int FieldPos(const UpdateTarget& target, const QString& name) {
    for (std::size_t i = 0; i < target.fields.size(); ++i) {
        if (target.fields[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

QString KeyCondition(const UpdateTarget& target, const QVariantList& values, const SqlLiteralHook& hook) {
    if (target.table.trimmed().isEmpty()) throw DbError(QStringLiteral("No update table given"));
    // Both checks run before any term is built, so a bad target throws even for an unchanged row.
    if (target.primeFields.isEmpty()) {
        throw DbError(QStringLiteral("No prime fields given for the update table %1").arg(target.table));
    }
    QStringList terms;
    for (const auto& name : target.primeFields) {
        // Prime names are trimmed and upper-cased again here, so a target built by hand need not
        // do it.
        const int pos = FieldPos(target, name.trimmed().toUpper());
        if (pos < 0) throw DbError(QStringLiteral("Field '%1' not found").arg(name));
        const FieldDef& field = target.fields[static_cast<std::size_t>(pos)];
        // A position past the end of values gives an invalid QVariant, which becomes IS NULL.
        const QVariant& value = values.value(pos);
        // NULL keys need IS NULL, because '= NULL' never matches a row in SQL.
        if (IsNullValue(value)) {
            terms.append(field.name + QStringLiteral(" IS NULL"));
        } else {
            terms.append(field.name + QLatin1Char('=') + SqlLiteral(field, value, hook));
        }
    }
    return terms.join(QStringLiteral(" AND "));
}

}  // namespace

bool SameFieldValue(const QVariant& a, const QVariant& b) {
    const bool an = IsNullValue(a);
    const bool bn = IsNullValue(b);
    // Two NULLs are the same; a NULL and a value never are.
    if (an || bn) return an == bn;
    // If either side is text, both are compared as text, so the string '1' equals the integer 1.
    // Otherwise date-times are compared as date-times and everything else as doubles, so 1 and 1.0
    // are the same.
    if (a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString) return a.toString() == b.toString();
    if (a.typeId() == QMetaType::QDateTime || b.typeId() == QMetaType::QDateTime)
        return a.toDateTime() == b.toDateTime();
    return a.toDouble() == b.toDouble();
}

UpdateTarget UpdateTargetOf(const Dataset& dataset, const QString& table, const QStringList& primeFields) {
    UpdateTarget target;
    target.table = table.trimmed().toUpper();
    for (const auto& name : primeFields) {
        // Blank prime names are dropped; the rest are stored trimmed and upper-case.
        if (!name.trimmed().isEmpty()) target.primeFields.append(name.trimmed().toUpper());
    }
    for (int i = 0; i < dataset.FieldCount(); ++i) target.fields.push_back(dataset.Field(i));
    return target;
}

QString ComposeUpdateStatement(const UpdateTarget& target, const QVariantList& oldValues, const QVariantList& newValues,
                               const SqlLiteralHook& hook) {
    // Keyed by the old values, so an edit that changes a prime field still finds the row as it was
    // stored. Because the key is built first, a bad target throws even when nothing changed.
    const QString where = KeyCondition(target, oldValues, hook);
    QStringList sets;
    for (const int pos : ChangedFieldPositions(target, oldValues, newValues)) {
        const FieldDef& field = target.fields[static_cast<std::size_t>(pos)];
        sets.append(field.name + QLatin1Char('=') + SqlLiteral(field, newValues.value(pos), hook));
    }
    // When no field changed the answer is empty, and the caller has nothing to send.
    if (sets.isEmpty()) return QString();
    return QStringLiteral("UPDATE ") + target.table + QStringLiteral(" SET ") + sets.join(QLatin1Char(',')) +
           QStringLiteral(" WHERE ") + where;
}

QString ComposeInsertStatement(const UpdateTarget& target, const QVariantList& newValues, const SqlLiteralHook& hook) {
    if (target.table.trimmed().isEmpty()) throw DbError(QStringLiteral("No update table given"));
    QStringList names;
    QStringList literals;
    for (std::size_t i = 0; i < target.fields.size(); ++i) {
        const QVariant& value = newValues.value(static_cast<int>(i));
        // NULL values are left out of the column list, so those columns take the table's default
        // on insert.
        if (IsNullValue(value)) continue;
        names.append(target.fields[i].name);
        literals.append(SqlLiteral(target.fields[i], value, hook));
    }
    if (names.isEmpty()) return QString();
    return QStringLiteral("INSERT INTO ") + target.table + QStringLiteral(" (") + names.join(QLatin1Char(',')) +
           QStringLiteral(") VALUES (") + literals.join(QLatin1Char(',')) + QLatin1Char(')');
}

QList<int> ChangedFieldPositions(const UpdateTarget& target, const QVariantList& oldValues,
                                 const QVariantList& newValues) {
    QList<int> changed;
    for (std::size_t i = 0; i < target.fields.size(); ++i) {
        const int pos = static_cast<int>(i);
        if (!SameFieldValue(oldValues.value(pos), newValues.value(pos))) changed.append(pos);
    }
    return changed;
}

QString ComposeReadBackStatement(const UpdateTarget& target, const QVariantList& oldValues,
                                 const QVariantList& newValues, const SqlLiteralHook& hook) {
    // Keyed by the new values, because after the update the stored row carries the new key.
    const QString where = KeyCondition(target, newValues, hook);
    QStringList names;
    for (const int pos : ChangedFieldPositions(target, oldValues, newValues))
        names.append(target.fields[static_cast<std::size_t>(pos)].name);
    if (names.isEmpty()) return QString();
    return QStringLiteral("SELECT ") + names.join(QLatin1Char(',')) + QStringLiteral(" FROM ") + target.table +
           QStringLiteral(" WHERE ") + where;
}

QString ComposeDeleteStatement(const UpdateTarget& target, const QVariantList& values, const SqlLiteralHook& hook) {
    const QString where = KeyCondition(target, values, hook);
    return QStringLiteral("DELETE FROM ") + target.table + QStringLiteral(" WHERE ") + where;
}

QString ComposeTransactionBlock(const QString& start, const QStringList& statements, const QString& end) {
    // The start and end texts wrap the whole joined list; an empty list gives start + end.
    return start + statements.join(QStringLiteral(" ; ")) + end;
}

}  // namespace velmora
