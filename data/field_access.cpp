/*
 * Reads and writes dataset fields by name, converting each value by the field's declared type.
 * Every named read first checks that the dataset is active, then resolves the name through
 * ResolveField and converts the current row's value. The row readers RowText and RowFloat look
 * names up without throwing and answer empty or 0 instead. Setters act only in edit or insert
 * state and send failures to DataShowMess; each chooses between answering false and letting the
 * DbError go on.
 */
#include "data/field_access.h"

#include <QRegularExpression>

#include <cmath>

#include "data/data_hooks.h"
#include "data/db_error.h"
#include "util/dates.h"
#include "util/startup.h"
#include "util/strings.h"

namespace velmora {

namespace {

// An invalid QVariant and a typed null both count as NULL for every reader here.
bool IsNullValue(const QVariant& v) { return !v.isValid() || v.isNull(); }

bool Readable(const Dataset& dataset) { return dataset.Active(); }

// Converts by the field's declared type rather than the variant's own type, so a text column
// holding digits still reads as a number. It answers false for NULL, non-finite reals, text
// StrIntNull cannot read, and date-times; each caller then picks its own fallback (NoInt or 0).
bool ReadInt(const Dataset& dataset, int field, int& out) {
    const QVariant v = dataset.Value(field);
    if (IsNullValue(v)) return false;
    switch (dataset.Field(field).type) {
        case FieldType::kInteger:
        case FieldType::kBoolean: out = static_cast<int>(v.toLongLong()); return true;
        case FieldType::kReal: {
            const double d = v.toDouble();
            if (!std::isfinite(d)) return false;
            // Rounded to the nearest integer rather than truncated; llround sends halves away from
            // zero, so 2.5 gives 3 and -2.5 gives -3.
            out = static_cast<int>(std::llround(d));
            return true;
        }
        case FieldType::kText:
        case FieldType::kUnknown: {
            // NoInt is StrIntNull's "no number" result, so a text whose value equals NoInt also
            // reads as absent.
            const int n = StrIntNull(v.toString());
            if (n == NoInt) return false;
            out = n;
            return true;
        }
        case FieldType::kDateTime: break;
    }
    return false;
}

QString RealText(double v) {
    QString text = QString::number(v, 'g', 15);
    text.replace(QLatin1Char('.'), DecimalSeparator());
    return text;
}

}  // namespace

QString FieldChangeErrorText(const QString& name) {
    return QStringLiteral("Σφάλμα κατα την μεταβολή τιμής. Πεδίο : ") + name;
}

// A real field name wins over the column-number reading, so a field named "1" is found by name
// before column 1 is tried. Example: "  2 " trims to "2"; if no field has that name and the
// dataset has at least 3 fields, index 2 is answered.
int ResolveField(const Dataset& dataset, const QString& name) {
    const QString key = name.trimmed();
    const int index = dataset.FindField(key);
    if (index >= 0) return index;
    if (StartsWithDigit(key)) {
        bool ok = false;
        const int column = key.toInt(&ok);
        if (ok && column >= 0 && column < dataset.FieldCount()) return column;
    }
    throw DbError(QStringLiteral("Field '%1' not found").arg(key));
}

namespace {
// A date-time at exact midnight prints as a date only, so a date column shows no time. Booleans
// print "True" or "False" whatever the locale.
QString ValueText(const Dataset& dataset, int field, const QVariant& v) {
    if (IsNullValue(v)) return QString();
    switch (dataset.Field(field).type) {
        case FieldType::kInteger: return QString::number(v.toLongLong());
        case FieldType::kReal: return RealText(v.toDouble());
        case FieldType::kBoolean: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        case FieldType::kDateTime: {
            const QDateTime dt = v.toDateTime();
            if (dt.time() == QTime(0, 0)) return DateStr(dt.date());
            return DateTimeStr(dt);
        }
        case FieldType::kText:
        case FieldType::kUnknown: break;
    }
    return v.toString();
}
}  // namespace

QString FieldText(const Dataset& dataset, int field) { return ValueText(dataset, field, dataset.Value(field)); }

QString CellText(const Dataset& dataset, int row, int field) {
    return ValueText(dataset, field, dataset.CellValue(row, field));
}

// Uses FindField rather than ResolveField, so an unknown name gives empty text instead of
// throwing. The raw value goes through VarStr, not through the typed formatting that CellText
// uses.
QString RowText(const Dataset& dataset, int row, const QString& field) {
    const int f = dataset.FindField(field);
    if (f < 0 || row < 0 || row >= dataset.RecordCount()) return {};
    return VarStr(dataset.CellValue(row, f));
}

// A value that does not convert to double falls back to StrFloat on its text.
double RowFloat(const Dataset& dataset, int row, const QString& field) {
    const int f = dataset.FindField(field);
    if (f < 0 || row < 0 || row >= dataset.RecordCount()) return 0;
    const QVariant v = dataset.CellValue(row, f);
    if (IsNullValue(v)) return 0;
    bool ok = false;
    const double x = v.toDouble(&ok);
    return ok ? x : StrFloat(v.toString());
}

QString FieldNameAt(const Dataset& dataset, int field) {
    return field >= 0 && field < dataset.FieldCount() ? dataset.Field(field).name : QString();
}

QVariant FieldValue(const Dataset& dataset, const QString& name) {
    if (!Readable(dataset)) return QVariant();
    return dataset.Value(ResolveField(dataset, name));
}

// On a closed dataset the text is empty, but it is still padded to width when width is above 0.
QString FieldStr(const Dataset& dataset, const QString& name, int width) {
    QString text;
    if (Readable(dataset)) text = FieldText(dataset, ResolveField(dataset, name));
    return width > 0 ? PadStr(text, width, true) : text;
}

int FieldIntNull(const Dataset& dataset, const QString& name) {
    if (!Readable(dataset)) return NoInt;
    int n = 0;
    return ReadInt(dataset, ResolveField(dataset, name), n) ? n : NoInt;
}

int FieldInt(const Dataset& dataset, const QString& name) {
    if (!Readable(dataset)) return 0;
    int n = 0;
    return ReadInt(dataset, ResolveField(dataset, name), n) ? n : 0;
}

// A date-time field becomes its serial number from DateTimeToSerial, so it can be compared or
// subtracted as a number.
double FieldFloat(const Dataset& dataset, const QString& name) {
    if (!Readable(dataset)) return 0;
    const int field = ResolveField(dataset, name);
    const QVariant v = dataset.Value(field);
    if (IsNullValue(v)) return 0;
    const FieldType type = dataset.Field(field).type;
    if (type == FieldType::kText || type == FieldType::kUnknown) return StrFloat(v.toString());
    if (type == FieldType::kDateTime) return DateTimeToSerial(v.toDateTime());
    return v.toDouble();
}

// A field that is not a date-time is parsed from the first 10 characters of its text and gives
// midnight of that date. It gives an invalid value when those characters do not parse.
QDateTime FieldDate(const Dataset& dataset, const QString& name) {
    if (!Readable(dataset)) return QDateTime();
    const int field = ResolveField(dataset, name);
    const QVariant v = dataset.Value(field);
    if (IsNullValue(v)) return QDateTime();
    if (dataset.Field(field).type == FieldType::kDateTime) return v.toDateTime();
    const QDate d = ParseDateOr0(v.toString().left(10));
    return d.isValid() ? QDateTime(d, QTime(0, 0)) : QDateTime();
}

QString FieldDateText(const Dataset& dataset, const QString& name) {
    const QDateTime dt = FieldDate(dataset, name);
    return PadStr(dt.isValid() ? DateStr(dt.date()) : QString(), 10, true);
}

// A text field is true when its first character is T or Y in either case, so "yes", "True" and "t"
// are true and "1" is false. A date-time field is always false.
bool FieldBool(const Dataset& dataset, const QString& name) {
    if (!Readable(dataset)) return false;
    const int field = ResolveField(dataset, name);
    const QVariant v = dataset.Value(field);
    if (IsNullValue(v)) return false;
    switch (dataset.Field(field).type) {
        case FieldType::kBoolean: return v.toBool();
        case FieldType::kInteger: return v.toLongLong() != 0;
        case FieldType::kReal: return v.toDouble() != 0;
        case FieldType::kDateTime: return false;
        case FieldType::kText:
        case FieldType::kUnknown: break;
    }
    const QString t = v.toString();
    return !t.isEmpty() && (t.at(0).toUpper() == QLatin1Char('T') || t.at(0).toUpper() == QLatin1Char('Y'));
}

// The name is upper-cased before it is resolved, and a closed dataset counts as NULL.
bool FieldIsNull(const Dataset& dataset, const QString& name) {
    if (!Readable(dataset)) return true;
    return IsNullValue(dataset.Value(ResolveField(dataset, name.toUpper())));
}

// Splits on CRLF, LF or CR. A final line break adds no empty last line, so "a\r\nb\r\n" gives 2
// lines. Empty text gives 0 lines, not one empty line.
int FieldLines(const Dataset& dataset, const QString& name, QStringList* lines) {
    const QString text = FieldStr(dataset, name);
    QStringList split;
    if (!text.isEmpty()) {
        split = text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
        if (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r'))) split.removeLast();
    }
    if (lines != nullptr) *lines = split;
    return static_cast<int>(split.size());
}

// ResolveField runs inside the try, so an unknown name is caught and shown just like a refused
// value.
bool SetFieldStr(Dataset& dataset, const QString& name, const QString& text) {
    if (!dataset.IsEditing()) return false;
    try {
        dataset.SetValue(ResolveField(dataset, name), text.isEmpty() ? QVariant() : QVariant(text));
    } catch (const DbError&) {
        DataShowMess(FieldChangeErrorText(name));
        return false;
    }
    return true;
}

// An unknown name also throws inside the try, so it takes the same path as a refused value: shown
// only in debug, then rethrown to the caller.
bool SetFieldInt(Dataset& dataset, const QString& name, int value) {
    if (!dataset.IsEditing()) return false;
    try {
        dataset.SetValue(ResolveField(dataset, name), QVariant::fromValue<qlonglong>(value));
    } catch (const DbError&) {
        if (DebugLevel > 0) DataShowMess(FieldChangeErrorText(name));
        throw;
    }
    return true;
}

// Unlike the other setters there is no edit-state check and no catch. It answers true whenever
// SetValue returns.
bool SetFieldFloat(Dataset& dataset, const QString& name, double value) {
    dataset.SetValue(ResolveField(dataset, name), value);
    return true;
}

namespace {
// Shared by the date, bool and lines setters. It refuses outside edit state and turns any DbError,
// including an unknown name, into false.
bool SetQuietly(Dataset& dataset, const QString& name, const QVariant& value) {
    if (!dataset.IsEditing()) return false;
    try {
        dataset.SetValue(ResolveField(dataset, name), value);
    } catch (const DbError&) {
        if (DebugLevel > 0) DataShowMess(FieldChangeErrorText(name));
        return false;
    }
    return true;
}
}  // namespace

bool SetFieldDate(Dataset& dataset, const QString& name, const QDateTime& value) {
    // A date whose DaySerial is 0 is refused just like an invalid one.
    if (!value.isValid() || DaySerial(value.date()) == 0) return false;
    return SetQuietly(dataset, name, value);
}

bool SetFieldDate(Dataset& dataset, const QString& name, const QDate& value) {
    if (!value.isValid()) return false;
    return SetFieldDate(dataset, name, QDateTime(value, QTime(0, 0)));
}

// Stores the bool in the field's own shape: "T" or "F" for text, 1 or 0 for numbers, and the bool
// itself otherwise. An unknown name keeps the plain bool and leaves SetQuietly to report the
// failure.
bool SetFieldBool(Dataset& dataset, const QString& name, bool value) {
    if (!dataset.IsEditing()) return false;
    QVariant v = value;
    const int field = dataset.FindField(name);
    if (field >= 0) {
        const FieldType type = dataset.Field(field).type;
        if (type == FieldType::kText || type == FieldType::kUnknown)
            v = value ? QStringLiteral("T") : QStringLiteral("F");
        else if (type == FieldType::kInteger || type == FieldType::kReal)
            v = QVariant::fromValue<qlonglong>(value ? 1 : 0);
    }
    return SetQuietly(dataset, name, v);
}

// The lines are joined with CRLF, which FieldLines splits back into the same list, unless a line
// itself holds a break.
bool SetFieldLines(Dataset& dataset, const QString& name, const QStringList& lines) {
    return SetQuietly(dataset, name, lines.join(QStringLiteral("\r\n")));
}

// A closed dataset counts as empty, so callers need no separate Active check.
bool IsEmptyDS(const Dataset& dataset) { return !dataset.Active() || dataset.IsEmpty(); }

bool IsEditing(const Dataset& dataset) { return dataset.IsEditing(); }

}  // namespace velmora
