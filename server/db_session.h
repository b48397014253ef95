#pragma once
// One client session's database work, on connections of a shared pool.
// Statements run with Oracle's
// transaction behaviour: a transaction opens at the first statement that
// changes data and lasts until commit or rollback; each statement inside it
// runs under a savepoint, so a failing statement is undone alone.

#include <libpq-fe.h>

#include <condition_variable>
#include <deque>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <string>
#include <vector>

namespace velmora::server {

enum class ColumnType { Text, Integer, Real, DateTime };

struct ResultColumn {
    std::string name;  // upper case
    ColumnType type = ColumnType::Text;
    int size = 0;  // characters for text, 0 when unbounded
};

using ResultValue = std::optional<std::string>;  // nothing is NULL

struct StatementResult {
    bool ok = false;
    std::string error;  // the database's text when !ok
    std::string sqlState;
    std::vector<ResultColumn> columns;
    std::vector<std::vector<ResultValue>> rows;
    std::string commandTag;  // "INSERT 0 1", "UPDATE 3", ...
    bool tooLarge = false;   // rows beyond the answer cap: none are kept
    std::size_t bytes = 0;   // what the rows read took, roughly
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

// One gateway connection of the pool, with the statements prepared on it.
struct PooledConnection {
    ConnHandle conn;
    CancelHandle cancel;
    std::unordered_map<std::string, std::string> prepared;  // statement text -> prepared name
    std::unordered_set<std::string> seenOnce;               // texts met once, not prepared yet
};

// The database connections all client sessions share. A session takes one
// only while it has a transaction open or a statement running.
class DbPool {
public:
    DbPool(std::string conninfo, std::string password, int statementTimeoutMs, int size, int waitMs);
    ~DbPool();
    DbPool(const DbPool&) = delete;
    DbPool& operator=(const DbPool&) = delete;

    // A connection, waiting up to the pool's wait (or until stopping() turns
    // true); nothing, with error set, when none came.
    std::unique_ptr<PooledConnection> Acquire(std::string& error, const std::function<bool()>& stopping);
    // Takes a connection back; one that is broken or not idle is closed.
    void Release(std::unique_ptr<PooledConnection> connection);

    int Size() const { return size_; }
    int Open();  // connections made and not closed

private:
    // A statement waiting for a connection. Waiters are served in the order
    // they came: a returned connection is handed to the oldest, so a session
    // that comes later (or returns one and at once asks again) cannot take
    // it first and leave an early waiter to wait on.
    struct Waiter {
        std::condition_variable wake;
        bool served = false;
        std::unique_ptr<PooledConnection> connection;  // served: this, or nothing to open a new one
    };
    std::unique_ptr<PooledConnection> Connect(std::string& error);
    std::unique_ptr<PooledConnection> ConnectCounted(std::unique_lock<std::mutex>& lock, std::string& error);
    // With the lock held: a room for one more connection goes to the oldest waiter.
    void OfferRoom();

    const std::string conninfo_;
    const std::string password_;
    const int statementTimeoutMs_;
    const int size_;
    const int waitMs_;
    std::mutex mutex_;
    std::vector<std::unique_ptr<PooledConnection>> idle_;  // only while nobody waits
    std::deque<Waiter*> waiters_;                          // oldest first
    int open_ = 0;  // idle, lent out, or being opened
};

class DbSession {
public:
    // stopping: whether the server stops (ends a wait for a connection).
    // answerCap: rows of a client statement are read one by one and dropped
    // once they take more than this, so a huge select cannot grow memory.
    DbSession(DbPool& pool, std::function<bool()> stopping, std::size_t answerCap = SIZE_MAX);
    // An open transaction is rolled back and the connection goes back.
    ~DbSession();
    DbSession(const DbSession&) = delete;
    DbSession& operator=(const DbSession&) = delete;
    // Asks the database to stop the statement now running (any thread).
    void Cancel();

    // Runs a statement as it is, as the gateway and outside the transaction
    // bookkeeping: the login check and the server's own catalogue reads.
    StatementResult RunDirect(const std::string& sql, const std::vector<ResultValue>& params);

    // The identity and role every later transaction of this session takes
    // (transaction-local: nothing of it outlives the transaction).
    bool BecomeUser(const SessionIdentity& identity, std::string& error);

    // A client statement. writes: whether it changes data (and so opens the
    // transaction); a read outside a transaction runs on its own.
    StatementResult Run(const std::string& sql, const std::vector<ResultValue>& params, bool writes);
    StatementResult Commit();
    StatementResult Rollback();
    bool InTransaction() const { return inTransaction_; }
    // Whether a pooled connection is held now (only inside a transaction).
    bool HoldsConnection() const { return lease_ != nullptr; }

    // A PL/SQL block: its statements run one by one; an error undoes them all
    // (but not what a COMMIT inside the block already made permanent).
    void BeginBlock();
    StatementResult RunInBlock(const std::string& sql, const std::vector<ResultValue>& params);
    StatementResult CommitInBlock();
    // ok: keep the block's work; otherwise undo it.
    StatementResult EndBlock(bool ok);

    // False once a connection broke with a transaction open: the client's
    // transaction is lost and the session should end.
    bool Healthy() const { return !lost_; }
    const std::string& Login() const { return identity_.login; }

private:
    struct Command {
        const std::string& sql;
        const std::vector<ResultValue>* params = nullptr;
    };
    bool Lease(StatementResult& failure);
    void Unlease();
    bool ConnectionOk() const;
    StatementResult Exec(const std::string& sql, const std::vector<ResultValue>& params);
    // Sends the commands in one pipeline (one round trip); answers the result
    // of command `wanted` (or of the first that failed).
    StatementResult Pipeline(const std::vector<Command>& commands, std::size_t wanted);
    StatementResult Simple(const std::string& sql);
    // The prepared name of a text on the held connection, preparing it the
    // second time it is seen; empty: run it unprepared.
    std::string PreparedName(const std::string& sql, int paramCount, StatementResult& failure);
    // Opens a transaction with the session's identity and runs sql in it.
    StatementResult BeginWith(const std::string& sql, const std::vector<ResultValue>& params);
    void AfterStatement();

    static constexpr std::size_t kMaxPreparedStatements = 512;
    static constexpr std::size_t kMaxSeenTexts = 4096;

    DbPool& pool_;
    std::function<bool()> stopping_;
    std::size_t answerCap_;
    std::mutex leaseMutex_;  // Cancel() reads lease_ from another thread
    std::unique_ptr<PooledConnection> lease_;
    PGconn* conn_ = nullptr;  // lease_'s, while one is held
    SessionIdentity identity_;
    std::vector<ResultValue> identityParams_;
    bool inTransaction_ = false;
    bool lost_ = false;
    // Block state: either the block opened the transaction itself, or it
    // runs under its own savepoint inside an open one.
    bool inBlock_ = false;
    bool blockOpenedTransaction_ = false;
    bool blockSavepoint_ = false;
};

// Reads one PGresult into a StatementResult (columns, types, rows).
StatementResult ReadResult(const PGresult* result);
// Adds the rows of a result (one row in single-row mode); answers their bytes.
std::size_t AppendRows(const PGresult* result, StatementResult& out);

}  // namespace velmora::server
