/*
 * Builds the report engine's rows from a dataset: each field's index is looked up once, then every
 * record's cells are read as display text, keyed by upper-cased field name.
 */
#include "print/dataset_rows.h"

#include "data/dataset.h"
#include "data/field_access.h"

namespace velmora::print {

QList<Row> RowsOf(const Dataset& dataset, const QStringList& fields) {
    QList<Row> rows;
    // An inactive dataset gives an empty list rather than an error.
    if (!dataset.Active()) return rows;
    const QStringList names = fields.isEmpty() ? dataset.FieldNames() : fields;
    QList<int> indexes;
    for (const QString& name : names) indexes.append(dataset.FindField(name));
    for (int r = 0; r < dataset.RecordCount(); ++r) {
        Row row;
        for (int i = 0; i < names.size(); ++i)
            row.insert(names[i].toUpper(), indexes[i] < 0 ? QString() : CellText(dataset, r, indexes[i]));
        rows.append(row);
    }
    return rows;
}

}  // namespace velmora::print
