#pragma once
// Literals of the update statements written for posted rows. The literal hook
// (ACS1CustomSQLSyntax) decides reals with a fraction, date-times and NULLs;
// every other value is written by the default rules (texts quoted with
// SQLQuote, numbers in digits, dates as 'dd/mm/yyyy').

#include <QString>
#include <QVariant>

#include <functional>

#include "data/dataset.h"

namespace velmora {

// Answers true (handled) and sets literal, or false to leave the value to
// the default rules.
using SqlLiteralHook = std::function<bool(const FieldDef& field, const QVariant& value, QString& literal)>;

bool ACS1CustomSQLSyntax(const FieldDef& field, const QVariant& value, QString& literal);

// The default rules.
QString DefaultSqlLiteral(const FieldDef& field, const QVariant& value);

// The hook's literal when it handles the value, else the default one.
QString SqlLiteral(const FieldDef& field, const QVariant& value, const SqlLiteralHook& hook);

}  // namespace velmora
