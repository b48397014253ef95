#pragma once
// Reading and writing fields by name. A name is trimmed and compared upper
// case; a name that begins with a digit and is not a field name is a column
// number counted from 0. A name that is neither throws DbError "Field '..'
// not found". Reads on a closed dataset give the empty value.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "data/dataset.h"

namespace velmora {

// The field's index (see above); throws DbError for an unknown name.
int ResolveField(const Dataset& dataset, const QString& name);

// The value as the grids and texts show it: empty for NULL, integers in
// digits, reals with "," before the decimals, date-times as "dd/mm/yyyy"
// (with " hh:mm:ss" when there is a time of day).
QString FieldText(const Dataset& dataset, int field);
// The same for any row (in the dataset's order), without moving to it.
QString CellText(const Dataset& dataset, int row, int field);

// A row's value of a field (in the dataset's order, without moving to the
// row) as held, not as shown: its text, empty for NULL, a field the dataset
// lacks or a row out of range; its number, 0 for those and for a text that
// is not one.
QString RowText(const Dataset& dataset, int row, const QString& field);
double RowFloat(const Dataset& dataset, int row, const QString& field);
// The name of the field at an index; empty out of range.
QString FieldNameAt(const Dataset& dataset, int field);

QVariant FieldValue(const Dataset& dataset, const QString& name);
// Padded or cut to width when width is above 0.
QString FieldStr(const Dataset& dataset, const QString& name, int width = 0);
int FieldIntNull(const Dataset& dataset, const QString& name);       // NoInt for NULL/unreadable
int FieldInt(const Dataset& dataset, const QString& name);           // 0 for NULL/unreadable
double FieldFloat(const Dataset& dataset, const QString& name);      // 0 for NULL
QDateTime FieldDate(const Dataset& dataset, const QString& name);    // invalid for NULL
QString FieldDateText(const Dataset& dataset, const QString& name);  // "dd/mm/yyyy", 10 characters
bool FieldBool(const Dataset& dataset, const QString& name);
bool FieldIsNull(const Dataset& dataset, const QString& name);
// The text split into lines; answers the number of lines. The list may be
// null.
int FieldLines(const Dataset& dataset, const QString& name, QStringList* lines);

// Setters answer false without change while the dataset only browses.
// Empty text stores NULL; errors show "Σφάλμα κατα την μεταβολή τιμής. Πεδίο : "
// + name and answer false.
bool SetFieldStr(Dataset& dataset, const QString& name, const QString& text);
// Errors are shown only when DebugLevel is above 0, then go on.
bool SetFieldInt(Dataset& dataset, const QString& name, int value);
// Errors go on.
bool SetFieldFloat(Dataset& dataset, const QString& name, double value);
// False for an invalid date; errors shown when DebugLevel is above 0,
// answering false.
bool SetFieldDate(Dataset& dataset, const QString& name, const QDateTime& value);
bool SetFieldDate(Dataset& dataset, const QString& name, const QDate& value);
bool SetFieldBool(Dataset& dataset, const QString& name, bool value);
// A text field receives the lines joined by line breaks.
bool SetFieldLines(Dataset& dataset, const QString& name, const QStringList& lines);

bool IsEmptyDS(const Dataset& dataset);  // closed or without rows
bool IsEditing(const Dataset& dataset);  // edit or insert state

// The message of a failed SetFieldStr.
QString FieldChangeErrorText(const QString& name);

}  // namespace velmora
