#pragma once
// One client session's database session. Statements run with Oracle's
// transaction behaviour: a transaction opens at the first statement that
// changes data and lasts until commit or rollback; each statement inside it
// runs under a savepoint, so a failing statement is undone alone.

#include <libpq-fe.h>

#include <memory>
#include <optional>
#include <unordered_map>
#include <string>
#include <vector>

namespace velmora::server {

enum class ColumnType { Text, Integer, Real, DateTime };

struct ResultColumn {
    std::string name;  // upper case
    ColumnType type = ColumnType::Text;
    int size = 0;      // characters for text, 0 when unbounded
};

using ResultValue = std::optional<std::string>;  // nothing is NULL

struct StatementResult {
    bool ok = false;
    std::string error;     // the database's text when !ok
    std::string sqlState;
    std::vector<ResultColumn> columns;
    std::vector<std::vector<ResultValue>> rows;
    std::string commandTag;  // "INSERT 0 1", "UPDATE 3", ...
};

struct SessionIdentity {
    std::string role;     // velmora_student, velmora_staff, velmora_misc
    std::string login;    // the authenticated login, upper case
    std::string address;  // the client's network address
};

// libpq's objects, freed whatever path leaves their scope.
struct PGresultFree {
    void operator()(PGresult* r) const { PQclear(r); }
};
struct PGconnFree {
    void operator()(PGconn* c) const { PQfinish(c); }
};
struct PGcancelFree {
    void operator()(PGcancel* c) const { PQfreeCancel(c); }
};
using ResultHandle = std::unique_ptr<PGresult, PGresultFree>;
using ConnHandle = std::unique_ptr<PGconn, PGconnFree>;
using CancelHandle = std::unique_ptr<PGcancel, PGcancelFree>;

class DbSession {
public:
    // Connects as the gateway; nothing (with error set) when that fails.
    static std::unique_ptr<DbSession> Connect(const std::string& conninfo, const std::string& password,
                                              int statementTimeoutMs, std::string& error);
    ~DbSession();
    DbSession(const DbSession&) = delete;
    // Asks the database to stop the statement now running (any thread).
    void Cancel();
    DbSession& operator=(const DbSession&) = delete;

    // Runs a statement as it is, outside the transaction bookkeeping: the
    // login check (still as the gateway) and the server's own catalogue reads.
    StatementResult RunDirect(const std::string& sql, const std::vector<ResultValue>& params);

    // Fixes identity and role for the rest of the connection. Called once,
    // after the login was verified and before any client statement.
    bool BecomeUser(const SessionIdentity& identity, std::string& error);

    // A client statement. writes: whether it changes data (and so opens the
    // transaction); a read outside a transaction runs on its own.
    StatementResult Run(const std::string& sql, const std::vector<ResultValue>& params, bool writes);
    StatementResult Commit();
    StatementResult Rollback();
    bool InTransaction() const { return inTransaction_; }

    // A PL/SQL block: its statements run one by one; an error undoes them all
    // (but not what a COMMIT inside the block already made permanent).
    void BeginBlock();
    StatementResult RunInBlock(const std::string& sql, const std::vector<ResultValue>& params);
    StatementResult CommitInBlock();
    // ok: keep the block's work; otherwise undo it.
    StatementResult EndBlock(bool ok);

    // Whether the connection still works (false after the database went away).
    bool Healthy() const;
    const std::string& Login() const { return identity_.login; }

private:
    explicit DbSession(ConnHandle conn);
    StatementResult Exec(const std::string& sql, const std::vector<ResultValue>& params);
    // Sends the commands in one pipeline; answers the result of command
    // `wanted` (or of the first that failed).
    StatementResult Pipeline(const std::vector<std::string>& commands, std::size_t wanted,
                             const std::vector<ResultValue>& wantedParams);
    StatementResult Simple(const std::string& sql);

    static constexpr std::size_t kMaxPreparedStatements = 512;

    ConnHandle connHandle_;
    PGconn* conn_;  // connHandle_'s, for brevity
    CancelHandle cancel_;
    std::unordered_map<std::string, std::string> prepared_;  // statement text -> prepared name
    SessionIdentity identity_;
    bool inTransaction_ = false;
    // Block state: either the block opened the transaction itself, or it
    // runs under its own savepoint inside an open one.
    bool inBlock_ = false;
    bool blockOpenedTransaction_ = false;
    bool blockSavepoint_ = false;
};

// Reads one PGresult into a StatementResult (columns, types, rows).
StatementResult ReadResult(const PGresult* result);

}  // namespace velmora::server
