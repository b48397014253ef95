#pragma once
// Routines on whole datasets: copying rows, fields and field definitions,
// filling lists from rows, and the parameters of query datasets. Unknown
// field and parameter names throw DbError.

#include <QString>
#include <QStringList>

#include "data/dataset.h"
#include "data/query_dataset.h"

namespace velmora {

class Session;

// Copies the source's current row into the target's fields of the same names
// (the target edits or inserts), leaving out the names listed in excluded
// (split at separator). An empty source text stores NULL; texts are cut to
// the target's size; a date reading "00/00/00" is skipped.
void CopyFields(const Dataset& source, Dataset& target, const QString& excluded = QString(),
                const QString& separator = QStringLiteral(";"));

// Appends one target row per source row (optionally filtered by filterText
// meanwhile); with emptyFirst 1 the target is emptied first. The source's
// filter, filter switch and position are the same afterwards.
void AppendRows(Dataset& target, Dataset& source, const QString& filterText, int emptyFirst);

// The statement's columns and rows into the client dataset; answers the
// number of rows.
int LoadClientDataSet(const Session& session, TETASTADS& dataset, const QString& sql);

// Adds to the target a field like each named source field (";"-separated,
// "*" for all); a target field of that name stays as it is. Throws DbError
// "Το FieldType δεν έχει καθοριστεί σωστά" for a field of another type than
// text, integer, real or date-time.
void CopyFieldDefs(const Dataset& source, Dataset& target, const QString& names);

// Items "display<TAB>value", one per row. The list may be null.
void FillItemsFromDataSet(QStringList* items, const Dataset& dataset, const QString& displayField,
                          const QString& valueField);
// The field's text of every row, line i for row i ("*" or "@": all fields
// joined with "|"); the position does not move. Answers the number of lines.
int ColumnValues(const Dataset& dataset, const QString& field, QStringList* list);
// One line per row: the comma text of the row's values.
QStringList RowsText(const Dataset& dataset);

bool SetParamStr(TETASTA& dataset, const QString& name, const QString& text);
bool SetParamInt(TETASTA& dataset, const QString& name, int value);
bool SetParamFloat(TETASTA& dataset, const QString& name, double value);

}  // namespace velmora
