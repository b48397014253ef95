/*
 * Holds an in-memory table. fields_ describes the columns, rows_ stores the rows, each with an id,
 * and view_ holds the storage indexes of the rows that pass the filter, in storage order. current_
 * is a position in view_ and is -1 when the view is empty. An edit copies the current row into
 * original_ and buffer_, and Post writes buffer_ back after the WritePost step, which does nothing
 * here. RebuildView follows rows by id across sorting, filtering, inserts and deletes, and signals
 * plus optional callbacks report every change.
 */
#include "data/dataset.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <cmath>

#include "data/db_error.h"
#include "util/dates.h"

namespace velmora {

// Any number not listed gives kUnknown, which ConvertToField handles like text.
FieldType FieldTypeFromNumber(int number) {
    switch (number) {
        case 1: return FieldType::kText;
        case 3: return FieldType::kInteger;
        case 5: return FieldType::kBoolean;
        case 6: return FieldType::kReal;
        case 11: return FieldType::kDateTime;
        default: return FieldType::kUnknown;
    }
}

bool IsNumericField(FieldType type) { return type == FieldType::kInteger || type == FieldType::kReal; }

// Names are trimmed and upper-cased, and FindField normalizes its key the same way, so field
// lookups ignore case; the display label starts as the normalized name.
FieldDef::FieldDef(const QString& fieldName, FieldType fieldType, int fieldSize)
    : name(fieldName.trimmed().toUpper()), type(fieldType), size(fieldSize), displayLabel(name) {}

namespace {

bool IsNullValue(const QVariant& v) { return !v.isValid() || v.isNull(); }

// Built once on first use; text order in sorting and filtering follows this case-sensitive
// Greek-locale collation.
const QCollator& TextCollator() {
    static const QCollator collator = [] {
        QCollator c{QLocale(QLocale::Greek, QLocale::Greece)};
        c.setCaseSensitivity(Qt::CaseSensitive);
        return c;
    }();
    return collator;
}

// Orders two values of one field; NULL sorts before any value.
int CompareValues(const QVariant& a, const QVariant& b) {
    // The type of a picks the comparison and b is read as that type, so both values are meant to
    // come from one field; NULL against 5 gives -1, and NULL against NULL gives 0.
    const bool an = IsNullValue(a);
    const bool bn = IsNullValue(b);
    if (an || bn) return an == bn ? 0 : (an ? -1 : 1);
    switch (a.typeId()) {
        case QMetaType::QString: return TextCollator().compare(a.toString(), b.toString());
        case QMetaType::QDateTime: {
            const QDateTime x = a.toDateTime();
            const QDateTime y = b.toDateTime();
            return x < y ? -1 : (y < x ? 1 : 0);
        }
        // false sorts before true.
        case QMetaType::Bool: return int(a.toBool()) - int(b.toBool());
        // Integers, doubles and any other type compare as doubles.
        default: {
            const double x = a.toDouble();
            const double y = b.toDouble();
            return x < y ? -1 : (y < x ? 1 : 0);
        }
    }
}

bool ReadNumberText(const QString& text, double& out) {
    QString t = text.trimmed();
    // A comma marks the decimal-comma style, where dots are thousands separators: "1.234,5" reads
    // as 1234.5, while "1234.5" with no comma is read as it stands.
    if (t.contains(QLatin1Char(','))) {
        t.remove(QLatin1Char('.'));
        t.replace(QLatin1Char(','), QLatin1Char('.'));
    }
    bool ok = false;
    out = t.toDouble(&ok);
    return ok;
}

bool ReadDateTimeText(const QString& text, QDateTime& out) {
    const QString t = text.trimmed();
    // Full date-time formats are tried first, in this order, and the first one that parses wins.
    for (const char* format :
         {"dd/MM/yyyy HH:mm:ss", "dd/MM/yyyy HH:mm", "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd HH:mm:ss"}) {
        out = QDateTime::fromString(t, QString::fromLatin1(format));
        if (out.isValid()) return true;
    }
    // A date alone becomes midnight of that day.
    QDate d;
    if (ParseDate(t, d, true)) {
        out = QDateTime(d, QTime(0, 0));
        return true;
    }
    return false;
}

}  // namespace

Dataset::Dataset(QObject* parent) : QObject(parent) {}
Dataset::~Dataset() = default;

// ---- Fields

void Dataset::AddField(const FieldDef& field) {
    FieldDef f = field;
    f.name = f.name.trimmed().toUpper();
    if (f.displayLabel.isEmpty()) f.displayLabel = f.name;
    fields_.push_back(f);
    // Existing rows and the edit buffers get a NULL for the new column, so each value list stays
    // FieldCount long.
    for (auto& row : rows_) row.values.append(QVariant());
    if (IsEditing()) {
        buffer_.append(QVariant());
        original_.append(QVariant());
    }
    if (Active()) emit reset();
}

void Dataset::ClearFields() {
    // Rows go too, because their value lists match the old fields.
    if (Active()) throw DbError(QStringLiteral("Cannot perform this operation on an open dataset"));
    fields_.clear();
    rows_.clear();
    view_.clear();
    current_ = -1;
}

const FieldDef& Dataset::Field(int index) const {
    if (index < 0 || index >= FieldCount()) throw DbError(QStringLiteral("Field index out of range"));
    return fields_[static_cast<std::size_t>(index)];
}

FieldDef& Dataset::FieldSettings(int index) {
    if (index < 0 || index >= FieldCount()) throw DbError(QStringLiteral("Field index out of range"));
    return fields_[static_cast<std::size_t>(index)];
}

QStringList Dataset::FieldNames() const {
    QStringList names;
    for (const auto& f : fields_) names.append(f.name);
    return names;
}

// A linear search that returns -1, where FieldIndex throws instead.
int Dataset::FindField(const QString& name) const {
    const QString key = name.trimmed().toUpper();
    for (int i = 0; i < FieldCount(); ++i) {
        if (fields_[static_cast<std::size_t>(i)].name == key) return i;
    }
    return -1;
}

int Dataset::FieldIndex(const QString& name) const {
    const int index = FindField(name);
    if (index < 0) throw DbError(QStringLiteral("Field '%1' not found").arg(name.trimmed()));
    return index;
}

// ---- Opening and closing

void Dataset::Open() {
    if (Active()) return;
    SetActiveState(true);
}

void Dataset::Close() {
    if (!Active()) return;
    if (IsEditing()) Cancel();
    SetActiveState(false);
}

// Opening shows the first view row; closing drops the edit buffers and the pending insert.
// AfterScroll comes after reset and stateChanged, so listeners already see the new state.
void Dataset::SetActiveState(bool active) {
    if (active) {
        state_ = State::kBrowse;
        RebuildView(0);
        current_ = view_.empty() ? -1 : 0;
        bof_ = true;
        eof_ = view_.empty();
    } else {
        state_ = State::kInactive;
        current_ = -1;
        bof_ = eof_ = true;
        buffer_.clear();
        original_.clear();
        inserted_id_ = 0;
    }
    emit reset();
    emit stateChanged();
    if (active) AfterScroll();
}

// Rows with id 0 get a fresh id and short value lists are padded with NULLs; current_ moves to the
// first row, and no signal is emitted.
void Dataset::LoadRows(std::vector<Row> rows) {
    rows_ = std::move(rows);
    for (auto& row : rows_) {
        if (row.id == 0) row.id = NewRowId();
        while (row.values.size() < FieldCount()) row.values.append(QVariant());
    }
    RebuildView(0);
    current_ = view_.empty() ? -1 : 0;
    bof_ = true;
    eof_ = view_.empty();
}

// Emits only when the state really changes.
void Dataset::SetState(State state) {
    if (state_ == state) return;
    state_ = state;
    emit stateChanged();
}

void Dataset::CheckActive() const {
    if (!Active()) throw DbError(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

// ---- Navigation

void Dataset::AfterScroll() {
    emit currentRowChanged(current_);
    if (afterScroll) afterScroll(*this);
}

void Dataset::First() {
    CheckActive();
    // A pending edit is posted before moving; if Post throws, the move does not happen.
    if (IsEditing()) Post();
    current_ = view_.empty() ? -1 : 0;
    bof_ = true;
    eof_ = view_.empty();
    AfterScroll();
}

void Dataset::Last() {
    CheckActive();
    if (IsEditing()) Post();
    // On an empty view current_ becomes -1 and both bof_ and eof_ are true.
    current_ = RecordCount() - 1;
    eof_ = true;
    bof_ = view_.empty();
    AfterScroll();
}

void Dataset::Next() {
    CheckActive();
    if (IsEditing()) Post();
    // At the last row only eof_ is set and no scroll is reported: with 3 rows at position 2,
    // current_ stays 2.
    if (current_ + 1 < RecordCount()) {
        ++current_;
        bof_ = eof_ = false;
        AfterScroll();
    } else {
        eof_ = true;
    }
}

void Dataset::Prior() {
    CheckActive();
    if (IsEditing()) Post();
    if (current_ > 0) {
        --current_;
        bof_ = eof_ = false;
        AfterScroll();
    } else {
        bof_ = true;
    }
}

bool Dataset::MoveTo(int row) {
    CheckActive();
    // Checked before posting, so a request out of range leaves an open edit untouched.
    if (row < 0 || row >= RecordCount()) return false;
    if (IsEditing()) Post();
    if (row >= RecordCount()) return false;  // the post moved the row out of the filter
    current_ = row;
    bof_ = eof_ = false;
    AfterScroll();
    return true;
}

bool Dataset::Locate(const QString& fieldName, const QVariant& value, LocateOptions options) {
    return Locate(QStringList{fieldName}, QVariantList{value}, options);
}

bool Dataset::Locate(const QStringList& fieldNames, const QVariantList& values, LocateOptions options) {
    CheckActive();
    if (IsEditing()) Post();
    // Each wanted value is first converted to its field's type; a value that cannot be converted
    // matches no row, so false is returned without moving. A missing value counts as NULL.
    std::vector<int> indexes;
    std::vector<QVariant> wanted;
    for (int i = 0; i < fieldNames.size(); ++i) {
        const int f = FieldIndex(fieldNames[i]);
        indexes.push_back(f);
        const QVariant in = i < values.size() ? values[i] : QVariant();
        QVariant converted;
        if (!IsNullValue(in) && !ConvertToField(fields_[static_cast<std::size_t>(f)], in, converted)) return false;
        wanted.push_back(converted);
    }
    // The view is scanned in order and the first match wins. NULL matches only NULL, text fields
    // compare as plain strings (a prefix when partialKey is set), and other types go through
    // CompareValues.
    const Qt::CaseSensitivity cs = options.caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
    for (int pos = 0; pos < RecordCount(); ++pos) {
        const Row& row = rows_[static_cast<std::size_t>(view_[static_cast<std::size_t>(pos)])];
        bool match = true;
        for (std::size_t k = 0; k < indexes.size() && match; ++k) {
            const QVariant& have = row.values[indexes[k]];
            const QVariant& want = wanted[k];
            if (IsNullValue(want) || IsNullValue(have)) {
                match = IsNullValue(want) && IsNullValue(have);
            } else if (fields_[static_cast<std::size_t>(indexes[k])].type == FieldType::kText) {
                const QString h = have.toString();
                const QString w = want.toString();
                match = options.partialKey ? h.startsWith(w, cs) : h.compare(w, cs) == 0;
            } else {
                match = CompareValues(have, want) == 0;
            }
        }
        if (match) {
            current_ = pos;
            bof_ = eof_ = false;
            AfterScroll();
            return true;
        }
    }
    return false;
}

// ---- Values

QVariant Dataset::Value(int field) const {
    // Called only for its range check, which throws DbError on a bad index.
    Field(field);
    // During an edit the unposted buffer is read, so callers see their own changes.
    if (IsEditing()) return buffer_[field];
    if (current_ < 0) return QVariant();
    return rows_[static_cast<std::size_t>(view_[static_cast<std::size_t>(current_)])].values[field];
}

QVariant Dataset::OldValue(int field) const {
    Field(field);
    // Original values differ only during an edit; otherwise this is the same as Value.
    if (IsEditing()) return original_[field];
    return Value(field);
}

bool Dataset::IsNull(int field) const { return IsNullValue(Value(field)); }

QVariant Dataset::CellValue(int row, int field) const {
    Field(field);
    if (row < 0 || row >= RecordCount()) return QVariant();
    // Only the row being edited shows buffer_; a row outside the view gives an invalid QVariant.
    if (row == current_ && IsEditing()) return buffer_[field];
    return rows_[static_cast<std::size_t>(view_[static_cast<std::size_t>(row)])].values[field];
}

bool Dataset::ConvertToField(const FieldDef& field, const QVariant& in, QVariant& out) {
    // Returns false when the value cannot be stored in the field; blank text becomes NULL for
    // integer, real, boolean and date-time fields.
    if (IsNullValue(in)) {
        out = QVariant();
        return true;
    }
    const bool isText = in.typeId() == QMetaType::QString;
    switch (field.type) {
        case FieldType::kText:
        case FieldType::kUnknown:
            // Dates put into text fields are written through DateStr and DateTimeStr.
            if (in.typeId() == QMetaType::QDateTime) {
                out = DateTimeStr(in.toDateTime());
            } else if (in.typeId() == QMetaType::QDate) {
                out = DateStr(in.toDate());
            } else {
                out = in.toString();
            }
            return true;
        case FieldType::kInteger: {
            if (isText) {
                const QString t = in.toString().trimmed();
                if (t.isEmpty()) {
                    out = QVariant();
                    return true;
                }
                bool ok = false;
                const qlonglong n = t.toLongLong(&ok);
                if (!ok) return false;
                out = QVariant::fromValue<qlonglong>(n);
                return true;
            }
            // Doubles round to the nearest integer, with halves away from zero: 2.5 gives 3 and
            // -2.5 gives -3; infinities and NaN are refused.
            if (in.typeId() == QMetaType::Double || in.typeId() == QMetaType::Float) {
                const double d = in.toDouble();
                if (!std::isfinite(d)) return false;
                out = QVariant::fromValue<qlonglong>(std::llround(d));
                return true;
            }
            bool ok = false;
            const qlonglong n = in.toLongLong(&ok);
            if (!ok) return false;
            out = QVariant::fromValue<qlonglong>(n);
            return true;
        }
        case FieldType::kReal: {
            double d = 0;
            if (isText) {
                if (in.toString().trimmed().isEmpty()) {
                    out = QVariant();
                    return true;
                }
                // Text goes through ReadNumberText, so "1.234,5" stores 1234.5.
                if (!ReadNumberText(in.toString(), d)) return false;
            } else {
                bool ok = false;
                d = in.toDouble(&ok);
                if (!ok) return false;
            }
            if (!std::isfinite(d)) return false;
            out = d;
            return true;
        }
        case FieldType::kBoolean: {
            if (isText) {
                const QString t = in.toString().trimmed();
                if (t.isEmpty()) {
                    out = QVariant();
                    return true;
                }
                // Only the first character decides: "Yes", "true" and "1" give true, and any other
                // text, such as "No" or "0", gives false.
                const QChar c = t.at(0).toUpper();
                out = c == QLatin1Char('T') || c == QLatin1Char('Y') || c == QLatin1Char('1');
                return true;
            }
            out = in.toBool();
            return true;
        }
        case FieldType::kDateTime: {
            if (in.typeId() == QMetaType::QDateTime) {
                // An invalid date-time becomes NULL rather than a failure.
                if (!in.toDateTime().isValid()) {
                    out = QVariant();
                    return true;
                }
                out = in.toDateTime();
                return true;
            }
            if (in.typeId() == QMetaType::QDate) {
                if (!in.toDate().isValid()) {
                    out = QVariant();
                    return true;
                }
                out = QDateTime(in.toDate(), QTime(0, 0));
                return true;
            }
            if (isText) {
                if (in.toString().trimmed().isEmpty()) {
                    out = QVariant();
                    return true;
                }
                QDateTime dt;
                if (!ReadDateTimeText(in.toString(), dt)) return false;
                out = dt;
                return true;
            }
            // Any other type, such as a number, is refused for a date-time field.
            return false;
        }
    }
    return false;
}

void Dataset::SetValue(int field, const QVariant& value) {
    const FieldDef& f = Field(field);
    if (!IsEditing()) throw DbError(QStringLiteral("Dataset not in edit or insert mode"));
    QVariant converted;
    if (!ConvertToField(f, value, converted)) {
        throw DbError(QStringLiteral("'%1' is not a valid value for field '%2'").arg(value.toString(), f.name));
    }
    // Text longer than a positive size is cut: with size 3, "abcdef" stores "abc"; a size of 0
    // sets no limit.
    if (f.type == FieldType::kText && f.size > 0 && !IsNullValue(converted)) {
        converted = converted.toString().left(f.size);
    }
    buffer_[field] = converted;
    // The signal and onFieldChange come after the value is stored, so they read the new value.
    emit rowChanged(current_);
    if (onFieldChange) onFieldChange(*this, field);
}

// ---- Editing

void Dataset::Edit() {
    CheckActive();
    if (IsEditing()) return;
    if (ReadOnly) throw DbError(QStringLiteral("Cannot modify a read-only dataset"));
    // Editing an empty view starts an append instead.
    if (current_ < 0) {
        Append();
        return;
    }
    // original_ keeps the row as it was, for OldValue and WritePost, while buffer_ takes the
    // changes.
    original_ = rows_[static_cast<std::size_t>(view_[static_cast<std::size_t>(current_)])].values;
    buffer_ = original_;
    SetState(State::kEdit);
}

void Dataset::StartInsert(int viewPos) {
    QVariantList empty;
    for (int i = 0; i < FieldCount(); ++i) empty.append(QVariant());
    Row row;
    row.id = NewRowId();
    row.values = empty;
    // The new row goes into storage before the row shown at viewPos, or at the end when viewPos is
    // past the view: with view_ {0,2,5}, viewPos 1 inserts at storage index 2.
    const int storage =
        viewPos < RecordCount() ? view_[static_cast<std::size_t>(viewPos)] : static_cast<int>(rows_.size());
    rows_.insert(rows_.begin() + storage, row);
    // RowPasses always admits the row with inserted_id_, so the empty new row shows even when the
    // filter would hide it.
    inserted_id_ = row.id;
    RebuildView(row.id);
    buffer_ = empty;
    original_ = empty;
    // The state turns to insert before onNewRecord runs, because SetValue there needs an editing
    // state.
    SetState(State::kInsert);
    emit rowInserted(current_);
    bof_ = eof_ = false;
    if (onNewRecord) onNewRecord(*this);
    AfterScroll();
}

void Dataset::Insert() {
    CheckActive();
    if (IsEditing()) Post();
    if (ReadOnly) throw DbError(QStringLiteral("Cannot modify a read-only dataset"));
    // The new row goes before the current one, or first in an empty view.
    StartInsert(current_ < 0 ? 0 : current_);
}

void Dataset::Append() {
    CheckActive();
    if (IsEditing()) Post();
    if (ReadOnly) throw DbError(QStringLiteral("Cannot modify a read-only dataset"));
    StartInsert(RecordCount());
}

void Dataset::Post() {
    if (!IsEditing()) throw DbError(QStringLiteral("Dataset not in edit or insert mode"));
    // If DoBeforePost or WritePost throws, the dataset stays in edit or insert state with its
    // buffer intact and the stored row unchanged.
    DoBeforePost();
    const bool inserting = state_ == State::kInsert;
    WritePost(original_, buffer_, inserting);
    const quint64 id = CurrentRowId();
    rows_[static_cast<std::size_t>(StorageIndexOfId(id))].values = buffer_;
    // Clearing inserted_id_ before RebuildView lets the filter judge the new row, so a posted row
    // can leave the view.
    inserted_id_ = 0;
    buffer_.clear();
    original_.clear();
    SetState(State::kBrowse);
    RebuildView(id);
    emit reset();
    DoAfterPost();
}

void Dataset::Cancel() {
    if (!IsEditing()) return;
    // Cancelling an insert removes the placeholder row and keeps the position, clamped: cancelling
    // at position 4 of 5 rows leaves current_ at 3.
    if (state_ == State::kInsert) {
        const quint64 id = inserted_id_;
        const int pos = current_;
        inserted_id_ = 0;
        buffer_.clear();
        original_.clear();
        rows_.erase(rows_.begin() + StorageIndexOfId(id));
        SetState(State::kBrowse);
        RebuildView(0);
        current_ = view_.empty() ? -1 : std::min(pos, RecordCount() - 1);
        emit rowRemoved(pos);
        AfterScroll();
        return;
    }
    // Cancelling an edit only drops the buffers, so the stored values were never touched.
    buffer_.clear();
    original_.clear();
    SetState(State::kBrowse);
    emit rowChanged(current_);
}

void Dataset::Delete() {
    CheckActive();
    // During an insert, Delete only discards the new row; during an edit, the edit is dropped and
    // the stored row is then deleted.
    if (state_ == State::kInsert) {
        Cancel();
        return;
    }
    if (state_ == State::kEdit) Cancel();
    if (ReadOnly) throw DbError(QStringLiteral("Cannot modify a read-only dataset"));
    if (current_ < 0) throw DbError(QStringLiteral("Cannot perform this operation on an empty dataset"));
    DoBeforeDelete();
    const quint64 id = CurrentRowId();
    const QVariantList values = rows_[static_cast<std::size_t>(StorageIndexOfId(id))].values;
    // WriteDelete runs before removal, so if it throws the row stays.
    WriteDelete(values);
    const int pos = current_;
    RemoveRowById(id);
    // The same position now shows the next row, or the last one when the deleted row was last.
    current_ = view_.empty() ? -1 : std::min(pos, RecordCount() - 1);
    emit rowRemoved(pos);
    DoAfterDelete();
    AfterScroll();
}

// Fields and the open state are kept; only rows go.
void Dataset::EmptyDataSet() {
    if (IsEditing()) Cancel();
    rows_.clear();
    view_.clear();
    current_ = -1;
    bof_ = eof_ = true;
    emit reset();
}

void Dataset::AppendRowValues(const QVariantList& values) {
    Row row;
    row.id = NewRowId();
    // Values beyond FieldCount are dropped and missing ones are padded with NULL.
    row.values = values.mid(0, FieldCount());
    while (row.values.size() < FieldCount()) row.values.append(QVariant());
    rows_.push_back(row);
    // The current row is kept by id; in an open dataset whose view was empty, the new row becomes
    // current.
    const quint64 keep =
        current_ >= 0 ? rows_[static_cast<std::size_t>(view_[static_cast<std::size_t>(current_)])].id : 0;
    RebuildView(keep);
    if (Active() && current_ < 0 && !view_.empty()) {
        current_ = 0;
        eof_ = false;
    }
    emit reset();
}

// ---- Steps extended by query datasets

void Dataset::DoBeforePost() {
    if (beforePost) beforePost(*this);
}
// Does nothing here, so a plain dataset changes only its memory.
void Dataset::WritePost(const QVariantList&, const QVariantList&, bool) {}
void Dataset::DoAfterPost() {
    if (afterPost) afterPost(*this);
}
void Dataset::DoBeforeDelete() {
    if (beforeDelete) beforeDelete(*this);
}
void Dataset::WriteDelete(const QVariantList&) {}
void Dataset::DoAfterDelete() {
    if (afterDelete) afterDelete(*this);
}

// ---- Row storage

quint64 Dataset::CurrentRowId() const {
    if (current_ < 0) return 0;
    return rows_[static_cast<std::size_t>(view_[static_cast<std::size_t>(current_)])].id;
}

int Dataset::StorageIndexOfCurrent() const { return current_ < 0 ? -1 : view_[static_cast<std::size_t>(current_)]; }

// A linear scan by id that returns -1 when the id is absent.
int Dataset::StorageIndexOfId(quint64 id) const {
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (rows_[i].id == id) return static_cast<int>(i);
    }
    return -1;
}

void Dataset::RestoreRowValues(quint64 id, const QVariantList& values) {
    const int index = StorageIndexOfId(id);
    // An unknown id is ignored; otherwise the current row stays current, or the restored row
    // becomes current when there was none.
    if (index < 0) return;
    rows_[static_cast<std::size_t>(index)].values = values;
    RebuildView(CurrentRowId() != 0 ? CurrentRowId() : id);
    emit reset();
}

void Dataset::RemoveRowById(quint64 id) {
    const int index = StorageIndexOfId(id);
    if (index < 0) return;
    const int pos = current_;
    const quint64 current = CurrentRowId();
    rows_.erase(rows_.begin() + index);
    // When the removed row was current, the position is kept and clamped as in Delete; otherwise
    // current_ follows its own row by id.
    RebuildView(current == id ? 0 : current);
    if (current == id) current_ = view_.empty() ? -1 : std::min(std::max(pos, 0), RecordCount() - 1);
    emit reset();
}

void Dataset::ReinsertRow(int storageIndex, quint64 id, const QVariantList& values) {
    Row row;
    row.id = id;
    row.values = values;
    // The storage index is clamped to the bounds of rows_, and the row keeps the id it is given.
    const int at = std::clamp(storageIndex, 0, static_cast<int>(rows_.size()));
    const quint64 current = CurrentRowId();
    rows_.insert(rows_.begin() + at, row);
    RebuildView(current != 0 ? current : id);
    emit reset();
}

// ---- Order and filter

void Dataset::RebuildView(quint64 keepId) {
    // Callers pass 0 when no particular row is to be kept. The kept row's view position wins;
    // otherwise current_ is clamped to the last row, or set to the first in an open dataset that
    // had none, and becomes -1 on an empty view. With current_ 4 and only 3 rows left, current_
    // becomes 2.
    view_.clear();
    int keep = -1;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (!RowPasses(rows_[i])) continue;
        if (rows_[i].id == keepId) keep = static_cast<int>(view_.size());
        view_.push_back(static_cast<int>(i));
    }
    if (keep >= 0) {
        current_ = keep;
    } else if (current_ >= RecordCount()) {
        current_ = RecordCount() - 1;
    } else if (current_ < 0 && !view_.empty() && Active()) {
        current_ = 0;
    }
    if (view_.empty()) current_ = -1;
}

void Dataset::SortBy(const QString& fieldName, bool ascending) {
    const int f = FieldIndex(fieldName);
    if (IsEditing()) Post();
    const quint64 keep = CurrentRowId();
    // rows_ itself is reordered, and stable_sort keeps equal keys in their old order; NULLs come
    // first ascending and last descending.
    std::stable_sort(rows_.begin(), rows_.end(), [f, ascending](const Row& a, const Row& b) {
        const int c = CompareValues(a.values[f], b.values[f]);
        return ascending ? c < 0 : c > 0;
    });
    RebuildView(keep);
    emit reset();
    if (Active()) AfterScroll();
}

bool Dataset::RowPasses(const Row& row) const {
    // The row being inserted always passes. In AND mode the first failing term rejects the row, in
    // OR mode the first passing term accepts it; after the loop, AND means all terms passed and OR
    // means none did.
    if (!filtered_ || filter_terms_.empty() || row.id == inserted_id_) return true;
    bool any = false;
    for (const auto& term : filter_terms_) {
        const QVariant& have = row.values[term.field];
        bool pass = false;
        // With a NULL term only "=" and "<>" can pass; a non-NULL term never passes a NULL cell.
        if (IsNullValue(term.value)) {
            pass = term.op == QLatin1String("=") ? IsNullValue(have)
                                                 : (term.op == QLatin1String("<>") && !IsNullValue(have));
        } else if (!IsNullValue(have)) {
            const int c = CompareValues(have, term.value);
            if (term.op == QLatin1String("="))
                pass = c == 0;
            else if (term.op == QLatin1String("<>"))
                pass = c != 0;
            else if (term.op == QLatin1String("<"))
                pass = c < 0;
            else if (term.op == QLatin1String(">"))
                pass = c > 0;
            else if (term.op == QLatin1String("<="))
                pass = c <= 0;
            else
                pass = c >= 0;
        }
        if (filter_any_ && pass) return true;
        if (!filter_any_ && !pass) return false;
        any = any || pass;
    }
    return !filter_any_;
}

void Dataset::SetFilter(const QString& filter) {
    // Accepts terms of the form field, operator and value, joined by one kind of word, and or or,
    // such as QTY >= 5 and NAME = 'O''Neil'. The text is parsed in full before anything is stored,
    // so an error throws and leaves the old filter in place.
    std::vector<FilterTerm> terms;
    bool anyMode = false;
    bool modeSet = false;
    const QString text = filter;
    int i = 0;
    const int n = static_cast<int>(text.size());
    auto skipBlanks = [&] {
        while (i < n && text.at(i).isSpace()) ++i;
    };
    auto fail = [&] { throw DbError(QStringLiteral("Filter expression incorrectly formed: %1").arg(filter)); };
    skipBlanks();
    while (i < n) {
        const int start = i;
        while (i < n &&
               (text.at(i).isLetterOrNumber() || text.at(i) == QLatin1Char('_') || text.at(i) == QLatin1Char('#')))
            ++i;
        if (i == start) fail();
        FilterTerm term;
        term.field = FindField(text.mid(start, i - start));
        if (term.field < 0) throw DbError(QStringLiteral("Field '%1' not found").arg(text.mid(start, i - start)));
        skipBlanks();
        // Two-character operators are tried first, so "<=" is not read as "<".
        for (const char* op : {"<>", "<=", ">=", "=", "<", ">"}) {
            if (text.mid(i).startsWith(QLatin1String(op))) {
                term.op = QLatin1String(op);
                i += static_cast<int>(qstrlen(op));
                break;
            }
        }
        if (term.op.isEmpty()) fail();
        skipBlanks();
        QVariant raw;
        if (i < n && text.at(i) == QLatin1Char('\'')) {
            QString value;
            ++i;
            for (;;) {
                if (i >= n) fail();
                if (text.at(i) == QLatin1Char('\'')) {
                    if (i + 1 < n && text.at(i + 1) == QLatin1Char('\'')) {
                        value += QLatin1Char('\'');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                value += text.at(i++);
            }
            raw = value;
        } else {
            const int vs = i;
            while (i < n && !text.at(i).isSpace()) ++i;
            const QString word = text.mid(vs, i - vs);
            if (word.isEmpty()) fail();
            // NULL leaves raw invalid, which ConvertToField turns into a NULL term value.
            if (word.compare(QLatin1String("NULL"), Qt::CaseInsensitive) != 0) {
                double d = 0;
                if (!ReadNumberText(word, d)) fail();
                raw = d;
            }
        }
        // A quoted value is converted to the field's type, so 'abc' against an integer field
        // throws.
        if (!ConvertToField(fields_[static_cast<std::size_t>(term.field)], raw, term.value)) fail();
        terms.push_back(term);
        skipBlanks();
        if (i >= n) break;
        const int ws = i;
        while (i < n && text.at(i).isLetter()) ++i;
        const QString word = text.mid(ws, i - ws).toLower();
        if (word != QLatin1String("and") && word != QLatin1String("or")) fail();
        const bool isOr = word == QLatin1String("or");
        // Once and or or is chosen, the other word fails: "A=1 and B=2 or C=3" throws.
        if (modeSet && isOr != anyMode) fail();
        anyMode = isOr;
        modeSet = true;
        skipBlanks();
        // A trailing and or or with nothing after it fails.
        if (i >= n) fail();
    }
    filter_text_ = filter;
    filter_terms_ = std::move(terms);
    filter_any_ = anyMode;
    // The view is rebuilt only while filtering is on; otherwise the terms wait for
    // SetFiltered(true).
    if (filtered_) {
        RebuildView(CurrentRowId());
        emit reset();
    }
}

void Dataset::SetFiltered(bool on) {
    if (filtered_ == on) return;
    // A pending edit is posted first, so the view is rebuilt from stored values and keeps the
    // current row by id.
    if (IsEditing()) Post();
    const quint64 keep = CurrentRowId();
    filtered_ = on;
    RebuildView(keep);
    emit reset();
}

}  // namespace velmora
