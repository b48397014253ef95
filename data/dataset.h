#pragma once
// A dataset: named, typed fields and rows of values held on the client, a
// current row, and the states of a data-aware form (inactive, browse, edit,
// insert). Query datasets (query_dataset.h) fill it from the server and write
// posted rows back; grids show it through a table model built on its
// signals.
//
// Values are QVariants: QString for text, qlonglong for integers, double for
// reals, QDateTime for date-times; an invalid QVariant is NULL.
//
// Events: the hooks below run at the named moments (a before-hook that
// throws stops the operation); the Qt signals tell views what changed.

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <vector>

#include "data/form_dataset.h"

namespace velmora {

// The numbers are the field-type numbers of field lists ("ID,6,0").
enum class FieldType {
    kUnknown = 0,
    kText = 1,
    kInteger = 3,
    kBoolean = 5,
    kReal = 6,
    kDateTime = 11,
};

// A field type from its number; kUnknown for any other number.
FieldType FieldTypeFromNumber(int number);
bool IsNumericField(FieldType type);

struct FieldDef {
    QString name;  // upper case
    FieldType type = FieldType::kText;
    int size = 0;  // characters for text, 0 otherwise
    QString displayLabel;
    int displayWidth = 0;  // characters; 0 means the size
    bool visible = true;
    QString displayFormat;  // numeric fields

    FieldDef() = default;
    FieldDef(const QString& fieldName, FieldType fieldType, int fieldSize = 0);
};

struct DatasetLocateOptions {
    bool caseInsensitive = false;
    bool partialKey = false;  // texts match on their beginning
};

class Dataset : public QObject, public FormDataset {
    Q_OBJECT

public:
    enum class State { kInactive, kBrowse, kEdit, kInsert };

    using LocateOptions = DatasetLocateOptions;

    explicit Dataset(QObject* parent = nullptr);
    ~Dataset() override;

    // ---- Fields. The definition can change only while inactive.
    void AddField(const FieldDef& field);
    void ClearFields();
    int FieldCount() const { return static_cast<int>(fields_.size()); }
    const FieldDef& Field(int index) const;
    // Display settings (label, width, visibility, format) can change at any
    // time; the name and type stay.
    FieldDef& FieldSettings(int index);
    QStringList FieldNames() const;
    // -1 when there is no field of that name (compared upper-cased, trimmed).
    int FindField(const QString& name) const;
    // Throws DbError "Field 'NAME' not found".
    int FieldIndex(const QString& name) const;

    // ---- Opening and closing.
    // Opens with the rows held (a client dataset); query datasets fetch.
    virtual void Open();
    void Close();
    bool Active() const { return state_ != State::kInactive; }
    State state() const { return state_; }
    bool IsEditing() const override { return state_ == State::kEdit || state_ == State::kInsert; }
    bool ReadOnly = false;

    // ---- Rows (as filtered, in their order).
    int RecordCount() const { return static_cast<int>(view_.size()); }
    bool IsEmpty() const { return view_.empty(); }
    // The current row, 0-based; -1 when there is none.
    int RecNo() const { return current_; }
    bool Bof() const { return bof_; }
    bool Eof() const { return eof_; }
    void First() override;
    void Prior() override;
    void Next() override;
    void Last() override;
    // Makes a row current; false (and no move) for a row out of range.
    bool MoveTo(int row);
    // Moves to the first row whose fields equal the values; false and no
    // move when none does.
    bool Locate(const QStringList& fieldNames, const QVariantList& values, LocateOptions options = {});
    bool Locate(const QString& fieldName, const QVariant& value, LocateOptions options = {});

    // ---- Values of the current row (the edit buffer while editing).
    QVariant Value(int field) const;
    QVariant Value(const QString& fieldName) const { return Value(FieldIndex(fieldName)); }
    // The value a row had before the current edit began (the stored value
    // when not editing).
    QVariant OldValue(int field) const;
    bool IsNull(int field) const;
    // Only in edit or insert state; the value is converted to the field's
    // type (DbError when it cannot be). Raises the field-change hook.
    void SetValue(int field, const QVariant& value);
    void SetValue(const QString& fieldName, const QVariant& value) { SetValue(FieldIndex(fieldName), value); }
    void SetNull(int field) { SetValue(field, QVariant()); }
    // A cell of any row, as shown (row in the filtered order).
    QVariant CellValue(int row, int field) const;

    // ---- Editing.
    void Edit();
    void Insert();  // a new row before the current one
    void Append();  // a new row at the end
    void Post() override;
    void Cancel() override;
    void Delete();
    // Removes every row (no events, nothing written).
    void EmptyDataSet();
    // Adds a row as it is, without events or states (loading). The list has
    // one value per field (missing ones are NULL).
    void AppendRowValues(const QVariantList& values);

    // ---- Order and filter.
    // Sorts the rows in memory by one field (NULLs first when ascending);
    // rows that compare equal keep their order; the current row stays.
    void SortBy(const QString& fieldName, bool ascending = true);
    // A filter: conditions "NAME op value" (op one of = <> < > <= >=, the
    // value a quoted text or a number) joined by " and " or " or " (no
    // mixing). Applies while Filtered is on. Throws DbError for a text it
    // cannot read.
    void SetFilter(const QString& filter);
    QString Filter() const { return filter_text_; }
    void SetFiltered(bool on);
    bool Filtered() const { return filtered_; }

    // ---- Hooks.
    std::function<void(Dataset&)> beforePost;
    std::function<void(Dataset&)> afterPost;
    std::function<void(Dataset&)> beforeDelete;
    std::function<void(Dataset&)> afterDelete;
    std::function<void(Dataset&)> afterScroll;
    std::function<void(Dataset&)> onNewRecord;
    std::function<void(Dataset&, int field)> onFieldChange;

signals:
    // The whole content or the fields changed (open, close, sort, filter).
    void reset();
    void stateChanged();
    void currentRowChanged(int row);
    void rowChanged(int row);
    void rowInserted(int row);
    void rowRemoved(int row);

protected:
    struct Row {
        quint64 id = 0;
        QVariantList values;
    };

    // Steps of Post and Delete that query datasets extend. WritePost runs
    // after beforePost and before the row is stored: when it throws the
    // dataset stays in its edit or insert state. WriteDelete runs before the
    // row is removed: when it throws the row stays.
    virtual void DoBeforePost();
    virtual void WritePost(const QVariantList& oldValues, const QVariantList& newValues, bool inserting);
    virtual void DoAfterPost();
    virtual void DoBeforeDelete();
    virtual void WriteDelete(const QVariantList& values);
    virtual void DoAfterDelete();

    // Row storage for subclasses (undoing cached changes).
    quint64 CurrentRowId() const;
    int StorageIndexOfId(quint64 id) const;
    void RestoreRowValues(quint64 id, const QVariantList& values);
    void RemoveRowById(quint64 id);
    // Puts a row back at a storage position (a deleted row restored).
    void ReinsertRow(int storageIndex, quint64 id, const QVariantList& values);
    int StorageIndexOfCurrent() const;
    void SetActiveState(bool active);  // opens or closes without events
    void LoadRows(std::vector<Row> rows);
    quint64 NewRowId() { return ++next_row_id_; }

    // Converts a value to a field's type; false when it cannot.
    static bool ConvertToField(const FieldDef& field, const QVariant& in, QVariant& out);

private:
    void SetState(State state);
    void RebuildView(quint64 keepId);
    bool RowPasses(const Row& row) const;
    void AfterScroll();
    void CheckActive() const;
    void StartInsert(int viewPos);

    struct FilterTerm {
        int field = -1;
        QString op;
        QVariant value;
    };

    std::vector<FieldDef> fields_;
    std::vector<Row> rows_;
    std::vector<int> view_;  // storage indexes of the rows shown, in order
    int current_ = -1;
    bool bof_ = true;
    bool eof_ = true;
    State state_ = State::kInactive;
    QVariantList buffer_;
    QVariantList original_;
    quint64 inserted_id_ = 0;  // the placeholder row of an insert
    quint64 next_row_id_ = 0;
    QString filter_text_;
    std::vector<FilterTerm> filter_terms_;
    bool filter_any_ = false;
    bool filtered_ = false;
};

}  // namespace velmora
