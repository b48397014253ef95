#pragma once
// Query datasets: TETASTA runs a statement through the middleware socket and
// writes posted and deleted rows back to its update table; TETASTADS holds
// rows on the client only and can copy another dataset.

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

#include "data/client_socket.h"
#include "data/dataset.h"
#include "wire/messages.h"

namespace velmora {

enum UpdateMethod { umManual, umAfterPost, umCached };

class TETASTA : public Dataset {
    Q_OBJECT

public:
    explicit TETASTA(QObject* parent = nullptr);
    ~TETASTA() override;

    // The statement the dataset opens.
    const QString& SQL() const { return sql_; }
    void SetSQL(const QString& sql) { sql_ = sql; }
    // The table posted and deleted rows are written to, and its key fields.
    const QString& UpdateTableName() const { return update_table_; }
    void SetUpdateTableName(const QString& table) { update_table_ = table; }
    const QStringList& PrimeFields() const { return prime_fields_; }
    void SetPrimeFields(const QStringList& fields) { prime_fields_ = fields; }
    // "NAME,type number,size" entries that fix a column's type and size.
    const QStringList& FastFields() const { return fast_fields_; }
    void SetFastFields(const QStringList& entries) { fast_fields_ = entries; }
    // The soFetchMemos select option.
    bool FetchMemos() const { return fetch_memos_; }
    void SetFetchMemos(bool on) { fetch_memos_ = on; }
    // Commit on the server after every post and every delete (on unless
    // turned off).
    bool zAutoCommit() const { return auto_commit_; }
    void SetAutoCommit(bool on) { auto_commit_ = on; }

    // Read a written update back by key: a row that does not hold what was
    // posted (the database's row rules hid it from the update, or it is
    // gone) is refused with NothingWrittenText instead of passing as saved.
    // A user-stamped block answers no row count, so this costs one select
    // per posted row; off unless turned on.
    bool CheckWrites() const { return check_writes_; }
    void SetCheckWrites(bool on) { check_writes_ = on; }

    // "Read Only", "After Post" or "Cached" (also sets UpdateMethod and
    // ReadOnly); any other text is refused with DbError.
    void SetEditMode(const QString& mode);
    QString EditMode() const;
    UpdateMethod updateMethod() const { return update_method_; }
    void SetUpdateMethod(UpdateMethod method) { update_method_ = method; }

    ClientSocket* socket() const { return socket_.data(); }
    void SetSocket(ClientSocket* socket) { socket_ = socket; }

    // Named parameters (":NAME" in the text; the name is trimmed, a leading
    // ":" dropped). An invalid QVariant is NULL.
    void SetParam(const QString& name, const QVariant& value);
    QVariant Param(const QString& name) const;
    bool HasParam(const QString& name) const;
    void ClearParams() { params_.clear(); }

    // Fetches the rows of SQL from the server through the bound socket
    // (activating it when needed; DbError without one). Throws DbError with
    // the server's text. Statement routines open through OpenQuery, which
    // adds the wait cursor and the SQL window.
    void Open() override;
    // OpenQuery on the current text / OpenSQL with a new one.
    bool Reopen();
    bool OpenWith(const QString& sql);

    // Cached changes: written in one block by ApplyUpdates; CancelUpdates
    // takes them back out of the rows.
    int PendingUpdates() const { return static_cast<int>(cache_.size()); }
    void ApplyUpdates();
    void CancelUpdates();

    bool Deleting() const { return deleting_; }
    bool Inserting() const { return inserting_; }
    bool Reverting() const { return reverting_; }

protected:
    void DoBeforePost() override;
    void WritePost(const QVariantList& oldValues, const QVariantList& newValues, bool inserting) override;
    void DoAfterPost() override;
    void DoBeforeDelete() override;
    void WriteDelete(const QVariantList& values) override;
    void DoAfterDelete() override;

private:
    enum class ChangeKind { kInsert, kUpdate, kDelete };
    struct CachedChange {
        ChangeKind kind = ChangeKind::kUpdate;
        quint64 rowId = 0;
        int storageIndex = -1;
        QVariantList oldValues;
        QVariantList newValues;
    };

    ClientSocket& BoundSocket();
    // Sends statements as one user-stamped block (or one by one when the
    // socket has no block texts).
    void WriteStatements(const QStringList& statements);
    void CommitNow();
    QString ComposeChange(const CachedChange& change) const;
    // True when the update's changed fields read back as posted.
    bool ReadsBackAsPosted(const CachedChange& change);

    QString sql_;
    QString update_table_;
    QStringList prime_fields_;
    QStringList fast_fields_;
    bool fetch_memos_ = false;
    bool auto_commit_ = true;
    bool check_writes_ = false;
    QPointer<ClientSocket> socket_;
    std::vector<wire::Parameter> params_;
    UpdateMethod update_method_ = umManual;
    std::vector<CachedChange> cache_;
    bool deleting_ = false;
    bool inserting_ = false;
    bool reverting_ = false;
};

// The refusal of a posted row that the server left unchanged.
QString NothingWrittenText(const QString& table);

class TETASTADS : public Dataset {
    Q_OBJECT

public:
    explicit TETASTADS(QObject* parent = nullptr);
    ~TETASTADS() override;

    // Opens the dataset with the fields defined so far and no rows.
    void CreateDataSet();
    // Copies the source's fields (with their display settings) and rows, and
    // opens. The source's after-scroll hook is detached meanwhile and put
    // back, also after an error.
    void CopyFrom(Dataset& source);
};

}  // namespace velmora
