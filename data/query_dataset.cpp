/*
 * Provides TETASTA, a dataset filled from the server, and TETASTADS, a copy held only on the
 * client. TETASTA opens by sending its statement and parameters through the bound ClientSocket. It
 * builds fields from the result's columns, adjusted by fast_fields_, and loads the converted rows.
 * ComposeChange turns posts and deletes into statements: "After Post" writes them at once, while
 * "Cached" queues them in cache_ for ApplyUpdates, and CancelUpdates undoes the queue in reverse
 * when writing fails. The inserting_, deleting_ and reverting_ flags carry state from the before
 * step through the write to the after step.
 */
#include "data/query_dataset.h"

#include "data/db_error.h"
#include "data/statements.h"
#include "data/update_sql.h"
#include "data/wire_values.h"

namespace velmora {

namespace {

// Any wire type not listed maps to kUnknown.
FieldType FieldTypeOfColumn(wire::ColumnType type) {
    switch (type) {
        case wire::ColumnType::kText: return FieldType::kText;
        case wire::ColumnType::kInteger: return FieldType::kInteger;
        case wire::ColumnType::kReal: return FieldType::kReal;
        case wire::ColumnType::kDateTime: return FieldType::kDateTime;
    }
    return FieldType::kUnknown;
}

// A leading colon is dropped, so ":ID" and "ID" name the same parameter.
QString ParamName(const QString& name) {
    QString n = name.trimmed();
    if (n.startsWith(QLatin1Char(':'))) n.remove(0, 1);
    return n;
}

}  // namespace

// ---- TETASTA

TETASTA::TETASTA(QObject* parent) : Dataset(parent) {}
TETASTA::~TETASTA() = default;

// Read Only also sets umManual, so WritePost and WriteDelete send nothing in that mode. Any other
// text throws and leaves both settings unchanged.
void TETASTA::SetEditMode(const QString& mode) {
    if (mode == QLatin1String("Read Only")) {
        ReadOnly = true;
        update_method_ = umManual;
    } else if (mode == QLatin1String("After Post")) {
        ReadOnly = false;
        update_method_ = umAfterPost;
    } else if (mode == QLatin1String("Cached")) {
        ReadOnly = false;
        update_method_ = umCached;
    } else {
        throw DbError(QStringLiteral("Unknown edit mode: %1").arg(mode));
    }
}

// ReadOnly is checked first, so a read-only dataset reports "Read Only" whatever its update
// method; umManual alone also reports "Read Only".
QString TETASTA::EditMode() const {
    if (ReadOnly) return QStringLiteral("Read Only");
    switch (update_method_) {
        case umAfterPost: return QStringLiteral("After Post");
        case umCached: return QStringLiteral("Cached");
        case umManual: break;
    }
    return QStringLiteral("Read Only");
}

// Names are compared in their wire form. Setting an existing name replaces its value in place,
// keeping the order in which names were first set.
void TETASTA::SetParam(const QString& name, const QVariant& value) {
    const std::string key = ToWireText(ParamName(name));
    for (auto& param : params_) {
        if (param.name == key) {
            param.value = VariantToCell(value);
            return;
        }
    }
    params_.push_back({key, VariantToCell(value)});
}

QVariant TETASTA::Param(const QString& name) const {
    const std::string key = ToWireText(ParamName(name));
    for (const auto& param : params_) {
        if (param.name == key) return CellToVariant(param.value);
    }
    throw DbError(QStringLiteral("Parameter '%1' not found").arg(ParamName(name)));
}

bool TETASTA::HasParam(const QString& name) const {
    const std::string key = ToWireText(ParamName(name));
    for (const auto& param : params_) {
        if (param.name == key) return true;
    }
    return false;
}

ClientSocket& TETASTA::BoundSocket() {
    if (!socket_) throw DbError(QStringLiteral("Δεν υπάρχει σύνδεση με τον διακομιστή."));
    return *socket_;
}

// Close runs first, so a failed statement leaves the dataset closed rather than showing the old
// rows. The socket is activated only when it is not already active.
void TETASTA::Open() {
    Close();
    ClientSocket& socket = BoundSocket();
    if (!socket.IsActive()) socket.Activate();
    const wire::ResultSet result = socket.OpenStatement(sql_, params_);

    ClearFields();
    for (const auto& column : result.columns) {
        AddField(FieldDef(FromWireText(column.name), FieldTypeOfColumn(column.type), column.size));
    }
    // Each entry is read as "name,type number,size": the type replaces the column's type, and only
    // text keeps a size. Entries naming an unknown field or type number are skipped.
    for (const auto& entry : fast_fields_) {
        const QStringList parts = entry.split(QLatin1Char(','));
        const int index = FindField(parts.value(0));
        if (index < 0) continue;
        const FieldType type = FieldTypeFromNumber(parts.value(1).trimmed().toInt());
        if (type == FieldType::kUnknown) continue;
        FieldDef& field = FieldSettings(index);
        field.type = type;
        field.size = type == FieldType::kText ? parts.value(2).trimmed().toInt() : 0;
    }
    std::vector<Row> rows;
    rows.reserve(result.rows.size());
    for (const auto& cells : result.rows) {
        Row row;
        // Cells beyond the field count are ignored, and a short row gets fewer values. A cell that
        // cannot be converted to its field's type keeps its raw value.
        for (int i = 0; i < FieldCount() && i < static_cast<int>(cells.size()); ++i) {
            QVariant value;
            if (!ConvertToField(Field(i), CellToVariant(cells[static_cast<std::size_t>(i)]), value)) {
                value = CellToVariant(cells[static_cast<std::size_t>(i)]);
            }
            row.values.append(value);
        }
        rows.push_back(std::move(row));
    }
    // Queued changes refer to the old rows, so they are dropped when the new rows load.
    cache_.clear();
    LoadRows(std::move(rows));
    SetActiveState(true);
}

bool TETASTA::Reopen() { return OpenQuery(*this); }
bool TETASTA::OpenWith(const QString& sql) { return OpenSQL(*this, sql); }

// Without a transaction prefix each statement is sent alone, and an "UPDATE 0" or "DELETE 0"
// answer stops the rest with DbError while the earlier statements stay sent. With a prefix, all
// statements go as one block and that per-statement check is not made.
void TETASTA::WriteStatements(const QStringList& statements) {
    QStringList nonEmpty;
    for (const auto& s : statements) {
        if (!s.isEmpty()) nonEmpty.append(s);
    }
    if (nonEmpty.isEmpty()) return;
    ClientSocket& socket = BoundSocket();
    if (socket.SQLTransactionStart().isEmpty()) {
        for (const auto& s : nonEmpty) {
            // A posted row that matched no row was not written, whatever
            // the database's row rules kept quiet about.
            const QString answer = socket.ExecuteStatement(s).trimmed().toUpper();
            if (answer == QLatin1String("UPDATE 0") || answer == QLatin1String("DELETE 0"))
                throw DbError(NothingWrittenText(update_table_));
        }
        return;
    }
    socket.ExecuteStatement(
        ComposeTransactionBlock(socket.SQLTransactionStart(), nonEmpty, socket.SQLTransactionEnd()));
}

void TETASTA::CommitNow() {
    if (socket_) socket_->ExecuteStatement(QStringLiteral("commit"));
}

// The target is rebuilt on every call, so a queued change uses the table and key settings in force
// when it is written. Without a socket the literal hook falls back to ACS1CustomSQLSyntax.
QString TETASTA::ComposeChange(const CachedChange& change) const {
    const UpdateTarget target = UpdateTargetOf(*this, update_table_, prime_fields_);
    const SqlLiteralHook hook = socket_ ? socket_->CustomSQLSyntax() : SqlLiteralHook(ACS1CustomSQLSyntax);
    switch (change.kind) {
        case ChangeKind::kInsert: return ComposeInsertStatement(target, change.newValues, hook);
        case ChangeKind::kUpdate: return ComposeUpdateStatement(target, change.oldValues, change.newValues, hook);
        case ChangeKind::kDelete: return ComposeDeleteStatement(target, change.oldValues, hook);
    }
    return QString();
}

void TETASTA::DoBeforePost() {
    // Records whether this post inserts; during a delete the flag keeps its value.
    if (!deleting_) inserting_ = state() == State::kInsert;
    Dataset::DoBeforePost();
}

// The statement is composed in cached mode too, so a missing table or key is refused before
// anything is queued. With check_writes_, an update written at once is read back and a mismatch
// throws.
void TETASTA::WritePost(const QVariantList& oldValues, const QVariantList& newValues, bool inserting) {
    if (update_method_ == umManual) return;
    CachedChange change;
    change.kind = inserting ? ChangeKind::kInsert : ChangeKind::kUpdate;
    change.rowId = CurrentRowId();
    change.storageIndex = StorageIndexOfCurrent();
    change.oldValues = oldValues;
    change.newValues = newValues;
    try {
        if (update_method_ == umCached) {
            ComposeChange(change);  // refuses a missing table or key now, before anything is stored
            cache_.push_back(change);
        } else {
            WriteStatements({ComposeChange(change)});
            if (check_writes_ && !inserting && !ReadsBackAsPosted(change)) throw DbError(NothingWrittenText(update_table_));
        }
    } catch (...) {
        // Refused: the row stays in its edit or insert state with the
        // user's values, so it can be corrected or cancelled.
        inserting_ = false;
        throw;
    }
}

void TETASTA::DoAfterPost() {
    // A post that is part of a delete runs only the base step. Otherwise any failure cancels the
    // queued changes in cached mode and clears inserting_ before the error goes on.
    if (deleting_) {
        Dataset::DoAfterPost();
        return;
    }
    try {
        if (update_method_ == umCached) {
            if (inserting_) Dataset::DoAfterPost();
            ApplyUpdates();
            if (!inserting_) Dataset::DoAfterPost();
        } else {
            Dataset::DoAfterPost();
        }
        if (auto_commit_) CommitNow();
    } catch (...) {
        if (update_method_ == umCached) CancelUpdates();
        inserting_ = false;
        throw;
    }
    inserting_ = false;
}

void TETASTA::DoBeforeDelete() {
    // Deletes made while CancelUpdates reverts rows skip the deleting_ flag. Otherwise the flag is
    // set before the base step and cleared again if that step throws.
    if (reverting_) {
        Dataset::DoBeforeDelete();
        return;
    }
    deleting_ = true;
    try {
        Dataset::DoBeforeDelete();
    } catch (...) {
        deleting_ = false;
        throw;
    }
}

// The statement is composed in both modes, so a missing table or key is refused at once; a refusal
// clears deleting_.
void TETASTA::WriteDelete(const QVariantList& values) {
    if (update_method_ == umManual) return;
    CachedChange change;
    change.kind = ChangeKind::kDelete;
    change.rowId = CurrentRowId();
    change.storageIndex = StorageIndexOfCurrent();
    change.oldValues = values;
    try {
        const QString statement = ComposeChange(change);
        if (update_method_ == umCached) {
            cache_.push_back(change);
        } else {
            WriteStatements({statement});
        }
    } catch (...) {
        deleting_ = false;
        throw;
    }
}

void TETASTA::DoAfterDelete() {
    if (reverting_) {
        Dataset::DoAfterDelete();
        return;
    }
    try {
        // In cached mode a failed ApplyUpdates cancels the queue first, and deleting_ is then
        // cleared before the error goes on.
        if (update_method_ == umCached) {
            try {
                ApplyUpdates();
            } catch (...) {
                CancelUpdates();
                throw;
            }
        }
        Dataset::DoAfterDelete();
        if (auto_commit_) CommitNow();
    } catch (...) {
        deleting_ = false;
        throw;
    }
    deleting_ = false;
}

// Every queued change is composed first, then all are written in one WriteStatements call. With
// check_writes_, only updates are read back; inserts and deletes count as written.
void TETASTA::ApplyUpdates() {
    if (cache_.empty()) return;
    QStringList statements;
    for (const auto& change : cache_) statements.append(ComposeChange(change));
    WriteStatements(statements);
    if (!check_writes_) {
        cache_.clear();
        return;
    }
    // What did not take stays cached, so CancelUpdates takes back exactly
    // those rows' values.
    std::vector<CachedChange> unwritten;
    for (const auto& change : cache_) {
        if (change.kind == ChangeKind::kUpdate && !ReadsBackAsPosted(change)) unwritten.push_back(change);
    }
    cache_ = std::move(unwritten);
    if (!cache_.empty()) throw DbError(NothingWrittenText(update_table_));
}

// Reads back only the changed fields of the row, and exactly one row must come back. Result column
// i belongs to the i-th changed field position. An empty read-back statement counts as a match.
bool TETASTA::ReadsBackAsPosted(const CachedChange& change) {
    const UpdateTarget target = UpdateTargetOf(*this, update_table_, prime_fields_);
    const SqlLiteralHook hook = socket_ ? socket_->CustomSQLSyntax() : SqlLiteralHook(ACS1CustomSQLSyntax);
    const QString sql = ComposeReadBackStatement(target, change.oldValues, change.newValues, hook);
    if (sql.isEmpty()) return true;
    const wire::ResultSet result = BoundSocket().OpenStatement(sql);
    if (result.rows.size() != 1) return false;
    const QList<int> changed = ChangedFieldPositions(target, change.oldValues, change.newValues);
    const auto& cells = result.rows.front();
    for (qsizetype i = 0; i < changed.size(); ++i) {
        if (static_cast<std::size_t>(i) >= cells.size()) return false;
        const int pos = changed[i];
        QVariant stored;
        const QVariant raw = CellToVariant(cells[static_cast<std::size_t>(i)]);
        if (!ConvertToField(Field(pos), raw, stored)) stored = raw;
        QVariant posted = change.newValues.value(pos);
        // Fixed-width text comes back padded.
        if (stored.typeId() == QMetaType::QString) stored = stored.toString().trimmed();
        if (posted.typeId() == QMetaType::QString) posted = posted.toString().trimmed();
        if (!SameFieldValue(stored, posted)) return false;
    }
    return true;
}

QString NothingWrittenText(const QString& table) {
    return QStringLiteral("Η αλλαγή δεν καταχωρήθηκε: η εγγραφή του πίνακα ") + table.trimmed().toUpper() +
           QStringLiteral(" δεν άλλαξε (δεν έχετε δικαίωμα να την αλλάξετε ή δεν υπάρχει πια).");
}

void TETASTA::CancelUpdates() {
    // Undoes in reverse queue order, so a row's later change is undone before its earlier one: an
    // insert followed by an update restores the values, then removes the row. The delete hooks
    // check reverting_ for the whole loop.
    reverting_ = true;
    for (auto it = cache_.rbegin(); it != cache_.rend(); ++it) {
        switch (it->kind) {
            case ChangeKind::kInsert: RemoveRowById(it->rowId); break;
            case ChangeKind::kUpdate: RestoreRowValues(it->rowId, it->oldValues); break;
            case ChangeKind::kDelete: ReinsertRow(it->storageIndex, it->rowId, it->oldValues); break;
        }
    }
    cache_.clear();
    reverting_ = false;
}

// ---- TETASTADS

TETASTADS::TETASTADS(QObject* parent) : Dataset(parent) {}
TETASTADS::~TETASTADS() = default;

// Close, empty, then open leaves an active dataset with its current fields and no rows.
void TETASTADS::CreateDataSet() {
    Close();
    EmptyDataSet();
    Open();
}

void TETASTADS::CopyFrom(Dataset& source) {
    // The source's afterScroll handler is detached during the copy and put back afterwards, also
    // on failure. Display formats are kept only for numeric fields.
    auto scroll = std::move(source.afterScroll);
    source.afterScroll = nullptr;
    try {
        Close();
        ClearFields();
        for (int i = 0; i < source.FieldCount(); ++i) {
            FieldDef field = source.Field(i);
            if (!IsNumericField(field.type)) field.displayFormat.clear();
            AddField(field);
        }
        std::vector<Row> rows;
        for (int r = 0; r < source.RecordCount(); ++r) {
            Row row;
            for (int f = 0; f < source.FieldCount(); ++f) row.values.append(source.CellValue(r, f));
            rows.push_back(std::move(row));
        }
        LoadRows(std::move(rows));
        SetActiveState(true);
    } catch (...) {
        source.afterScroll = std::move(scroll);
        throw;
    }
    source.afterScroll = std::move(scroll);
}

}  // namespace velmora
