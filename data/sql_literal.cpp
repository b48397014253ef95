/*
 * Turns a field value into a literal for an update statement. SqlLiteral asks the hook first and
 * falls back on DefaultSqlLiteral. ACS1CustomSQLSyntax is such a hook: it writes any value with an
 * empty text as NULL, reals that have a fraction in plain digits, and date-times as quoted dates,
 * wrapped in TO_DATE when they carry a time. Everything else it leaves to the default rules.
 */
#include "data/sql_literal.h"

#include <QDateTime>

#include <cmath>

#include "util/dates.h"
#include "util/strings.h"

namespace velmora {

namespace {

// An invalid QVariant and a null one both count as NULL.
bool IsNullValue(const QVariant& v) { return !v.isValid() || v.isNull(); }

QString ValueText(const FieldDef& field, const QVariant& value) {
    if (IsNullValue(value)) return QString();
    if (field.type == FieldType::kDateTime || value.typeId() == QMetaType::QDateTime) {
        return DateTimeStr(value.toDateTime());
    }
    return value.toString();
}

QString QuotedDateTime(const QDateTime& dt, bool* hasTime) {
    const QString text = dt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    // mid(10) drops the 'dd/MM/yyyy' part. Exactly midnight counts as no time, and then only the
    // ten date characters are returned.
    const QString timePart = text.mid(10).trimmed();
    *hasTime = timePart != QLatin1String("00:00:00");
    return *hasTime ? text : text.left(10);
}

}  // namespace

bool ACS1CustomSQLSyntax(const FieldDef& field, const QVariant& value, QString& literal) {
    // Any value whose text is empty becomes NULL, including an empty string.
    if (ValueText(field, value).isEmpty()) {
        literal = QStringLiteral("NULL");
        return true;
    }
    if (field.type == FieldType::kReal) {
        const double v = value.toDouble();
        // Whole reals answer false, so the default rules write them as integers.
        if (v - std::round(v) != 0) {
            QString text = QString::number(v, 'f', 8);
            text.remove(QLatin1Char(' '));
            while (text.endsWith(QLatin1Char('0'))) text.chop(1);
            if (text.endsWith(QLatin1Char('.'))) text += QLatin1Char('0');
            literal = text;
            return true;
        }
        return false;
    }
    if (field.type == FieldType::kDateTime) {
        bool hasTime = false;
        const QString text = QuotedDateTime(value.toDateTime(), &hasTime);
        literal = hasTime ? QStringLiteral("TO_DATE(") + SQLQuote(text) + QLatin1Char(',') +
                                SQLQuote(QStringLiteral("DD/MM/YYYY HH24:MI:SS")) + QLatin1Char(')')
                          : SQLQuote(text);
        return true;
    }
    return false;
}

QString DefaultSqlLiteral(const FieldDef& field, const QVariant& value) {
    if (IsNullValue(value)) return QStringLiteral("NULL");
    switch (field.type) {
        case FieldType::kInteger: return QString::number(value.toLongLong());
        case FieldType::kReal: {
            const double v = value.toDouble();
            // Whole values smaller than 1e15 print without a fraction, so 3.0 gives 3. Other
            // values use 17 significant digits, enough to read the double back unchanged.
            if (v == std::round(v) && std::fabs(v) < 1e15) return QString::number(static_cast<long long>(v));
            return QString::number(v, 'g', 17);
        }
        case FieldType::kBoolean: return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
        case FieldType::kDateTime: {
            bool hasTime = false;
            return SQLQuote(QuotedDateTime(value.toDateTime(), &hasTime));
        }
        case FieldType::kText:
        case FieldType::kUnknown: break;
    }
    return SQLQuote(value.toString());
}

QString SqlLiteral(const FieldDef& field, const QVariant& value, const SqlLiteralHook& hook) {
    QString literal;
    // An empty hook is skipped. When the hook answers false, literal is not used.
    if (hook && hook(field, value, literal)) return literal;
    return DefaultSqlLiteral(field, value);
}

}  // namespace velmora
