/*
 * Whole-dataset helpers built on the Dataset interface and the field accessors. CopyFields moves
 * one row's values field by field. AppendRows repeats that for each source row inside an
 * Append/Post cycle on the target. CopyFieldDefs clones field definitions, and the list routines
 * read cells by row number in the filtered order without moving the current row. AppendRows
 * changes the source's filter and position while it runs and restores them on both success and
 * failure.
 */
#include "data/dataset_utils.h"

#include "data/comma_text.h"
#include "data/db_error.h"
#include "data/field_access.h"
#include "data/statements.h"
#include "util/strings.h"

namespace velmora {

void CopyFields(const Dataset& source, Dataset& target, const QString& excluded, const QString& separator) {
    QStringList skip;
    // Excluded names are trimmed and upper-cased to match FieldDef names. An empty separator falls
    // back to ";", so "id; name" skips ID and NAME.
    if (!excluded.isEmpty()) {
        for (const auto& item : excluded.split(separator.isEmpty() ? QStringLiteral(";") : separator)) {
            skip.append(item.trimmed().toUpper());
        }
    }
    for (int i = 0; i < source.FieldCount(); ++i) {
        const FieldDef& field = source.Field(i);
        if (skip.contains(field.name)) continue;
        // FieldIndex throws DbError when the target lacks the field. It runs before the empty-text
        // check, so a missing target field fails even for an empty value.
        const int t = target.FieldIndex(field.name);
        const QString text = FieldText(source, i);
        // An empty source text is written through SetFieldStr whatever the field type, so the
        // typed readers below never see empty input.
        if (text.isEmpty()) {
            SetFieldStr(target, field.name, QString());
            continue;
        }
        switch (field.type) {
            case FieldType::kText:
            case FieldType::kUnknown: {
                const FieldDef& to = target.Field(t);
                // Cutting applies only when the target field is text with a size above 0. For
                // example, size 10 and a 15-character text store the first 10 characters.
                SetFieldStr(target, field.name, to.type == FieldType::kText && to.size > 0 ? text.left(to.size) : text);
                break;
            }
            case FieldType::kInteger: SetFieldInt(target, field.name, FieldIntNull(source, field.name)); break;
            case FieldType::kBoolean: SetFieldBool(target, field.name, FieldBool(source, field.name)); break;
            case FieldType::kReal: SetFieldFloat(target, field.name, FieldFloat(source, field.name)); break;
            case FieldType::kDateTime:
                // For this date text nothing is written, and the target keeps the value it already
                // had.
                if (text == QLatin1String("00/00/00")) break;
                SetFieldDate(target, field.name, FieldDate(source, field.name));
                break;
        }
    }
}

void AppendRows(Dataset& target, Dataset& source, const QString& filterText, int emptyFirst) {
    target.Open();
    source.Open();
    // Both datasets are opened first. An empty source returns here, before emptyFirst is applied,
    // so the target keeps its rows.
    if (source.IsEmpty()) return;
    const QString oldFilter = source.Filter();
    const bool oldFiltered = source.Filtered();
    const int oldPos = source.RecNo();
    // Filtering is switched off before the old text is restored, and then switched back on only if
    // it was on. MoveTo leaves the position unchanged when oldPos is out of range.
    auto restore = [&] {
        source.SetFiltered(false);
        source.SetFilter(oldFilter);
        source.SetFiltered(oldFiltered);
        source.MoveTo(oldPos);
    };
    try {
        if (!TrimStr(filterText).isEmpty()) {
            source.SetFilter(filterText);
            source.SetFiltered(true);
        }
        if (emptyFirst == 1) target.EmptyDataSet();
        for (source.First(); !source.Eof(); source.Next()) {
            // This guard stops the loop when there is no current row.
            if (source.RecNo() < 0) break;
            target.Append();
            CopyFields(source, target);
            target.Post();
        }
    } catch (...) {
        // A failed CopyFields or Post leaves the appended row pending, so it is cancelled before
        // the source is restored and the error is rethrown.
        if (target.IsEditing()) target.Cancel();
        restore();
        throw;
    }
    restore();
}

int LoadClientDataSet(const Session& session, TETASTADS& dataset, const QString& sql) {
    auto query = NewQuery(session);
    OpenSQL(*query, sql);
    dataset.CopyFrom(*query);
    // RecordCount counts rows as filtered, so an active filter on the dataset lowers the answer.
    return dataset.RecordCount();
}

void CopyFieldDefs(const Dataset& source, Dataset& target, const QString& names) {
    QStringList wanted;
    // Any name other than "*" is split at ";" with blank entries dropped. An unknown source name
    // throws DbError through FieldIndex.
    if (names.trimmed() == QLatin1String("*")) {
        wanted = source.FieldNames();
    } else {
        for (const auto& name : names.split(QLatin1Char(';'))) {
            if (!name.trimmed().isEmpty()) wanted.append(name.trimmed());
        }
    }
    for (const auto& name : wanted) {
        const FieldDef& from = source.Field(source.FieldIndex(name));
        if (target.FindField(from.name) >= 0) continue;
        // Size starts at 0 and is copied only for text, while integer and real fields take the
        // display format. A boolean or unknown field throws, but the fields added before it stay
        // in the target.
        FieldDef field(from.name, from.type, 0);
        switch (from.type) {
            case FieldType::kText: field.size = from.size; break;
            case FieldType::kInteger:
            case FieldType::kReal: field.displayFormat = from.displayFormat; break;
            case FieldType::kDateTime: break;
            case FieldType::kBoolean:
            case FieldType::kUnknown: throw DbError(QStringLiteral("Το FieldType δεν έχει καθοριστεί σωστά"));
        }
        field.displayLabel = from.displayLabel;
        field.displayWidth = from.displayWidth;
        target.AddField(field);
    }
}

void FillItemsFromDataSet(QStringList* items, const Dataset& dataset, const QString& displayField,
                          const QString& valueField) {
    if (items == nullptr) return;
    items->clear();
    if (!dataset.Active()) return;
    const int display = ResolveField(dataset, displayField);
    const int value = ResolveField(dataset, valueField);
    for (int row = 0; row < dataset.RecordCount(); ++row) {
        items->append(CellText(dataset, row, display) + QLatin1Char('\t') + CellText(dataset, row, value));
    }
}

int ColumnValues(const Dataset& dataset, const QString& field, QStringList* list) {
    QStringList lines;
    if (dataset.Active()) {
        const QString name = field.trimmed();
        // For "*" or "@", index stays -1 and is never used, because every field of the row is
        // joined with "|".
        const bool all = name == QLatin1String("*") || name == QLatin1String("@");
        const int index = all ? -1 : ResolveField(dataset, name);
        for (int row = 0; row < dataset.RecordCount(); ++row) {
            if (all) {
                QStringList cells;
                for (int f = 0; f < dataset.FieldCount(); ++f) cells.append(CellText(dataset, row, f));
                lines.append(cells.join(QLatin1Char('|')));
            } else {
                lines.append(CellText(dataset, row, index));
            }
        }
    }
    // A null list is allowed, and the count is still answered. An inactive dataset clears the list
    // and answers 0.
    if (list != nullptr) *list = lines;
    return static_cast<int>(lines.size());
}

QStringList RowsText(const Dataset& dataset) {
    QStringList lines;
    if (!dataset.Active()) return lines;
    for (int row = 0; row < dataset.RecordCount(); ++row) {
        QStringList cells;
        for (int f = 0; f < dataset.FieldCount(); ++f) cells.append(CellText(dataset, row, f));
        lines.append(CommaText(cells));
    }
    return lines;
}

bool SetParamStr(TETASTA& dataset, const QString& name, const QString& text) {
    // The name is trimmed before it is passed on, and the answer is true whenever SetParam
    // returns.
    dataset.SetParam(name.trimmed(), text);
    return true;
}

bool SetParamInt(TETASTA& dataset, const QString& name, int value) {
    dataset.SetParam(name.trimmed(), QVariant::fromValue<qlonglong>(value));
    return true;
}

bool SetParamFloat(TETASTA& dataset, const QString& name, double value) {
    dataset.SetParam(name.trimmed(), value);
    return true;
}

}  // namespace velmora
