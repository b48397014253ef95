#pragma once
// The statements that write a posted or deleted row to its update table,
// keyed by the prime fields, and the user-stamped block that carries them.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

#include "data/dataset.h"
#include "data/sql_literal.h"

namespace velmora {

struct UpdateTarget {
    QString table;
    QStringList primeFields;  // upper case
    std::vector<FieldDef> fields;
};

UpdateTarget UpdateTargetOf(const Dataset& dataset, const QString& table, const QStringList& primeFields);

// "UPDATE T SET A=..,B=.. WHERE K=.." with only the fields whose value
// changed, keyed by the prime fields' values before the edit. Empty when no
// field changed. Throws DbError without prime fields or for one that is
// not a field.
QString ComposeUpdateStatement(const UpdateTarget& target, const QVariantList& oldValues, const QVariantList& newValues,
                               const SqlLiteralHook& hook);
// "INSERT INTO T (A,B) VALUES (..,..)" with the fields that were given a
// value. Empty when none was.
QString ComposeInsertStatement(const UpdateTarget& target, const QVariantList& newValues, const SqlLiteralHook& hook);
// "SELECT A,B FROM T WHERE K=.." over the fields an update changed (as
// ChangedFieldPositions lists them), keyed by the prime fields' values after
// the edit: reads a written row back. Empty when no field changed.
QString ComposeReadBackStatement(const UpdateTarget& target, const QVariantList& oldValues,
                                 const QVariantList& newValues, const SqlLiteralHook& hook);
// The positions of the fields whose value an edit changed, in field order.
QList<int> ChangedFieldPositions(const UpdateTarget& target, const QVariantList& oldValues,
                                 const QVariantList& newValues);
// "DELETE FROM T WHERE K=..".
QString ComposeDeleteStatement(const UpdateTarget& target, const QVariantList& values, const SqlLiteralHook& hook);

// start + the statements joined by " ; " + end; without a start text the
// statements are joined by " ; " alone (the caller then sends them one by one).
QString ComposeTransactionBlock(const QString& start, const QStringList& statements, const QString& end);

bool SameFieldValue(const QVariant& a, const QVariant& b);

}  // namespace velmora
