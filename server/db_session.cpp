/*
 * Runs SQL for client sessions over a shared pool of libpq connections. DbPool hands connections
 * out first come, first served: it opens new ones up to pool_size and queues callers until one is
 * released or the wait runs out. A DbSession leases a connection only while it runs a statement or
 * holds a transaction or block. It sends each client statement in a pipeline together with the
 * commands that set login, address and role for that transaction. Results become text rows with
 * column kinds, counted in bytes against the answer cap as they arrive.
 */
#include "server/db_session.h"

#include "server/log.h"

#include <algorithm>
#include <cctype>
#include <chrono>

namespace velmora::server {

namespace {

// Type OIDs of the built-in types (pg_type.dat).
constexpr Oid kBool = 16, kInt8 = 20, kInt2 = 21, kInt4 = 23, kText = 25, kOid = 26, kFloat4 = 700, kFloat8 = 701,
              kBpchar = 1042, kVarchar = 1043, kDate = 1082, kTimestamp = 1114, kTimestamptz = 1184, kNumeric = 1700,
              kName = 19, kChar = 18;

// Column names are upper-cased. The cast through unsigned char keeps toupper defined for bytes
// above 127.
std::string Upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}

// Maps a result column's type OID and typmod to the client's column kind. Any type not listed,
// bool included, is sent as text with size 0.
ResultColumn DescribeColumn(const PGresult* r, int i) {
    ResultColumn c;
    c.name = Upper(PQfname(r, i));
    const Oid type = PQftype(r, i);
    const int mod = PQfmod(r, i);
    switch (type) {
        case kInt2:
        case kInt4:
        case kInt8:
        case kOid: c.type = ColumnType::Integer; break;
        case kFloat4:
        case kFloat8: c.type = ColumnType::Real; break;
        case kNumeric:
            // numeric(p,0) holds whole numbers; plain numeric may hold fractions.
            c.type = (mod >= 4 && ((mod - 4) & 0xffff) == 0) ? ColumnType::Integer : ColumnType::Real;
            break;
        case kDate:
        case kTimestamp:
        case kTimestamptz: c.type = ColumnType::DateTime; break;
        case kVarchar:
        case kBpchar:
            c.type = ColumnType::Text;
            // varchar(n) and char(n) carry n + 4 in the typmod, so varchar(40) gives size 40.
            // Without a length the typmod is -1 and the size is 0.
            c.size = mod > 4 ? mod - 4 : 0;
            break;
        case kChar:
            // OID 18 is the one-byte internal "char" type, so its size is fixed at 1.
            c.type = ColumnType::Text;
            c.size = 1;
            break;
        case kBool:
        case kText:
        case kName:
        default: c.type = ColumnType::Text; break;
    }
    return c;
}

// Builds a failed result. The SQLSTATE stays empty for errors raised here rather than by the
// database.
StatementResult ErrorResult(const std::string& text, const std::string& state = {}) {
    StatementResult r;
    r.ok = false;
    r.error = text;
    r.sqlState = state;
    return r;
}

// libpq messages end with a newline; stripping it and any trailing blanks keeps the text on one
// log or answer line.
std::string TrimMessage(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
}

}  // namespace

// Turns one libpq result into the session's result. A failure keeps the SQLSTATE and the primary
// message, falling back first to the whole message and then to the status name. A success gets its
// command tag, its column kinds and all its rows.
StatementResult ReadResult(const PGresult* r) {
    StatementResult out;
    if (!r) return ErrorResult("no answer from the database");
    const ExecStatusType status = PQresultStatus(r);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK && status != PGRES_SINGLE_TUPLE) {
        const char* state = PQresultErrorField(r, PG_DIAG_SQLSTATE);
        const char* primary = PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY);
        std::string text = primary ? primary : TrimMessage(PQresultErrorMessage(r));
        if (text.empty()) text = PQresStatus(status);
        return ErrorResult(text, state ? state : "");
    }
    out.ok = true;
    out.commandTag = PQcmdStatus(const_cast<PGresult*>(r));
    const int nf = PQnfields(r);
    out.columns.reserve(static_cast<std::size_t>(nf));
    for (int i = 0; i < nf; ++i) out.columns.push_back(DescribeColumn(r, i));
    out.bytes = AppendRows(r, out);
    return out;
}

// Appends to out, which may already hold rows from earlier single-row results, and returns the
// added size as 5 bytes per value plus its length. A row of 'abc' and a null counts 5 + 3 + 5 =
// 13. Values are copied with their exact length, so embedded zero bytes survive.
std::size_t AppendRows(const PGresult* r, StatementResult& out) {
    const int nf = PQnfields(r);
    const int nt = PQntuples(r);
    std::size_t bytes = 0;
    out.rows.reserve(out.rows.size() + static_cast<std::size_t>(nt));
    for (int row = 0; row < nt; ++row) {
        std::vector<ResultValue> values;
        values.reserve(static_cast<std::size_t>(nf));
        for (int col = 0; col < nf; ++col) {
            bytes += 5;
            if (PQgetisnull(r, row, col)) {
                values.emplace_back(std::nullopt);
            } else {
                const auto length = static_cast<std::size_t>(PQgetlength(r, row, col));
                bytes += length;
                values.emplace_back(std::string(PQgetvalue(r, row, col), length));
            }
        }
        out.rows.push_back(std::move(values));
    }
    return bytes;
}

namespace {

// Identity and role for one transaction; the role is set last, after the
// gateway's own rights have set the identity. set_config(..., true) is SET
// LOCAL: it ends with the transaction.
constexpr const char* kIdentitySql =
    "SELECT set_config('velmora.login', $1, true), set_config('velmora.address', $2, true), "
    "set_config('role', $3, true)";
// Connect prepares kIdentitySql under this name on every new connection, because a prepared
// statement exists only on the connection that made it.
constexpr const char* kIdentityName = "velmora_identity";

// Pipelines know the identity command by this text's address.
const std::string& identityParamsSql() {
    // A single shared instance: Pipeline compares a command's sql by address. Only commands built
    // from this reference use the ready-made identity statement; an equal text held elsewhere
    // would be prepared like any other.
    static const std::string text = kIdentitySql;
    return text;
}

// values point into params, so params must outlive the libpq call that uses them. A null
// ResultValue gives a null pointer, which libpq sends as SQL NULL.
void FillParams(const std::vector<ResultValue>& params, std::vector<const char*>& values, std::vector<int>& lengths) {
    values.clear();
    lengths.clear();
    values.reserve(params.size());
    lengths.reserve(params.size());
    for (const auto& p : params) {
        values.push_back(p ? p->c_str() : nullptr);
        lengths.push_back(p ? static_cast<int>(p->size()) : 0);
    }
}

}  // namespace

DbPool::DbPool(std::string conninfo, std::string password, int statementTimeoutMs, int size, int waitMs)
    : conninfo_(std::move(conninfo)),
      password_(std::move(password)),
      statementTimeoutMs_(statementTimeoutMs),
      size_(size),
      waitMs_(waitMs) {}

DbPool::~DbPool() = default;

// Counts connections that are idle, leased, or still being opened, since a slot is counted before
// its connect starts.
int DbPool::Open() {
    std::lock_guard lock(mutex_);
    return open_;
}

// With expand_dbname = 1, the first value is taken as the whole configured connection string. The
// keys after it add the password when one was read (a null value leaves it unset), the client
// encoding and the application name.
std::unique_ptr<PooledConnection> DbPool::Connect(std::string& error) {
    // The client's texts are Windows-1253 bytes; the database stores UTF-8.
    const char* keys[] = {"dbname", "password", "client_encoding", "application_name", nullptr};
    const char* values[] = {conninfo_.c_str(), password_.empty() ? nullptr : password_.c_str(), "WIN1253",
                            "velmora-server", nullptr};
    ConnHandle conn(PQconnectdbParams(keys, values, 1));
    if (!conn || PQstatus(conn.get()) != CONNECTION_OK) {
        error = conn ? TrimMessage(PQerrorMessage(conn.get())) : "out of memory";
        return nullptr;
    }
    // Runs once per connection because every session reuses it. Dates are read and written
    // day-first in ISO style. Each statement is bounded by statement_timeout_ms, where 0 means no
    // limit. Unqualified names are looked up in dt before public.
    const std::string setup =
        "SET DateStyle = 'ISO, DMY'; SET statement_timeout = " + std::to_string(statementTimeoutMs_) +
        "; SET search_path = dt, public";
    ResultHandle r(PQexec(conn.get(), setup.c_str()));
    if (PQresultStatus(r.get()) != PGRES_COMMAND_OK) {
        error = TrimMessage(PQresultErrorMessage(r.get()));
        return nullptr;
    }
    // Prepared here so every transaction can set its identity without an extra prepare round trip;
    // Pipeline reuses this name.
    r.reset(PQprepare(conn.get(), kIdentityName, kIdentitySql, 3, nullptr));
    if (PQresultStatus(r.get()) != PGRES_COMMAND_OK) {
        error = TrimMessage(PQresultErrorMessage(r.get()));
        return nullptr;
    }
    auto pooled = std::make_unique<PooledConnection>();
    // The cancel handle is taken now so that Cancel can interrupt a running statement from another
    // thread.
    pooled->cancel.reset(PQgetCancel(conn.get()));
    pooled->conn = std::move(conn);
    return pooled;
}

// Opens a connection for a room already counted in open_; the lock is
// released meanwhile. A failure gives the room back.
std::unique_ptr<PooledConnection> DbPool::ConnectCounted(std::unique_lock<std::mutex>& lock, std::string& error) {
    // Connecting can take long, so other callers may take or return connections meanwhile.
    lock.unlock();
    auto connection = Connect(error);
    lock.lock();
    if (!connection) {
        // The failed attempt frees its slot, which may let the oldest queued caller try a
        // connection of its own.
        --open_;
        OfferRoom();
        error = "the records database is not available: " + error;
    }
    return connection;
}

// Hands one free slot (open_ below size_) to the oldest waiter. The slot is counted for that
// waiter here, and since no connection comes with it, the waiter opens one itself through
// ConnectCounted. The caller holds mutex_.
void DbPool::OfferRoom() {
    if (waiters_.empty() || open_ >= size_) return;
    ++open_;
    Waiter* first = waiters_.front();
    waiters_.pop_front();
    first->served = true;
    first->wake.notify_one();
}

// A caller takes an idle connection or opens a new one only when nobody is queued, so waiters are
// served in arrival order. Otherwise it queues until Release or OfferRoom serves it. Idle
// connections are taken newest first.
std::unique_ptr<PooledConnection> DbPool::Acquire(std::string& error, const std::function<bool()>& stopping) {
    // The deadline is fixed before the lock is taken, so time spent waiting for mutex_ counts
    // against pool_wait_ms.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs_);
    std::unique_lock lock(mutex_);
    if (waiters_.empty()) {
        if (!idle_.empty()) {
            auto connection = std::move(idle_.back());
            idle_.pop_back();
            return connection;
        }
        if (open_ < size_) {
            ++open_;
            return ConnectCounted(lock, error);
        }
    }
    // The waiter lives in this stack frame. Whoever serves it pops it from the queue; otherwise it
    // is erased below before this call returns.
    Waiter me;
    waiters_.push_back(&me);
    while (!me.served) {
        const auto now = std::chrono::steady_clock::now();
        const bool stop = stopping && stopping();
        // A stop is checked with the deadline, and when both hold the stop is reported. With
        // pool_wait_ms 5000, the loop wakes at most about 50 times unless it is served.
        if (stop || now >= deadline) {
            waiters_.erase(std::find(waiters_.begin(), waiters_.end(), &me));
            if (stop) {
                error = "the server is stopping";
                return nullptr;
            }
            error = "no database connection became free within " + std::to_string(waitMs_) +
                    " ms (pool_wait_ms); try again";
            LogLimit("pool", "pool_wait_ms",
                     "a statement waited " + std::to_string(waitMs_) + " ms for one of " + std::to_string(size_) +
                         " connections (pool_size)");
            return nullptr;
        }
        // Short slices, so a stop is seen soon.
        me.wake.wait_until(lock, std::min(deadline, now + std::chrono::milliseconds(100)));
    }
    // Release handed over a connection directly; otherwise OfferRoom granted a counted slot, and
    // the connection is opened here.
    if (me.connection) return std::move(me.connection);
    return ConnectCounted(lock, error);  // served a room for a new connection
}

// A connection is kept only if it is alive and idle after any open transaction is rolled back;
// otherwise it is dropped and its slot offered to a waiter. A kept connection goes straight to the
// oldest waiter, or to the idle list when nobody waits.
void DbPool::Release(std::unique_ptr<PooledConnection> connection) {
    if (!connection) return;
    PGconn* conn = connection->conn.get();
    bool keep = PQstatus(conn) == CONNECTION_OK;
    if (keep && PQtransactionStatus(conn) != PQTRANS_IDLE) {
        // Never hand on what a session left open.
        ResultHandle r(PQexec(conn, "ROLLBACK"));
        keep = PQstatus(conn) == CONNECTION_OK && PQtransactionStatus(conn) == PQTRANS_IDLE;
    }
    std::lock_guard lock(mutex_);
    if (!keep) {
        --open_;
        OfferRoom();
        return;
    }
    if (waiters_.empty()) {
        idle_.push_back(std::move(connection));
        return;
    }
    Waiter* first = waiters_.front();
    waiters_.pop_front();
    first->connection = std::move(connection);
    first->served = true;
    first->wake.notify_one();
}

// An answerCap of SIZE_MAX turns off the row-by-row cap in Pipeline.
DbSession::DbSession(DbPool& pool, std::function<bool()> stopping, std::size_t answerCap)
    : pool_(pool), stopping_(std::move(stopping)), answerCap_(answerCap) {}

DbSession::~DbSession() {
    // An open transaction is rolled back before the lease returns to the pool.
    if (lease_ && inTransaction_ && ConnectionOk()) Simple("ROLLBACK");
    Unlease();
}

// May run on a thread other than the session's. leaseMutex_ keeps lease_ from being released while
// PQcancel uses its cancel handle. The error text is discarded.
void DbSession::Cancel() {
    std::lock_guard lock(leaseMutex_);
    if (!lease_ || !lease_->cancel) return;
    char error[256];
    PQcancel(lease_->cancel.get(), error, sizeof error);
}

// Does nothing when a connection is already held, so statements inside a transaction reuse it. The
// stopping callback lets a pool wait end early at shutdown.
bool DbSession::Lease(StatementResult& failure) {
    if (lease_) return true;
    std::string error;
    auto connection = pool_.Acquire(error, stopping_);
    if (!connection) {
        failure = ErrorResult(error);
        return false;
    }
    std::lock_guard lock(leaseMutex_);
    lease_ = std::move(connection);
    conn_ = lease_->conn.get();
    return true;
}

// lease_ and conn_ are cleared under leaseMutex_, but the connection is returned outside that lock
// because Release may run a ROLLBACK over the network.
void DbSession::Unlease() {
    std::unique_ptr<PooledConnection> connection;
    {
        std::lock_guard lock(leaseMutex_);
        connection = std::move(lease_);
        conn_ = nullptr;
    }
    pool_.Release(std::move(connection));
}

bool DbSession::ConnectionOk() const { return conn_ && PQstatus(conn_) == CONNECTION_OK; }

// Called after each client statement: a connection goes back unless a
// transaction holds it; a broken one ends the transaction it carried.
void DbSession::AfterStatement() {
    // A connection that broke during a transaction marks the transaction lost and ends it, so the
    // broken lease is returned and the next statement leases afresh.
    if (lease_ && !ConnectionOk()) {
        if (inTransaction_) lost_ = true;
        inTransaction_ = false;
    }
    if (!inTransaction_ && !inBlock_) Unlease();
}

// Returns the prepared name for sql, or an empty name meaning "send unprepared". An empty name
// together with a set failure means the prepare itself failed.
std::string DbSession::PreparedName(const std::string& sql, int paramCount, StatementResult& failure) {
    auto& prepared = lease_->prepared;
    if (auto it = prepared.find(sql); it != prepared.end()) return it->second;
    // A text met once is sent as it is: new texts cost no extra round trip;
    // the second time it is prepared, and from then on it is parsed once.
    auto& seen = lease_->seenOnce;
    // Once the connection's limit of prepared statements is reached, every new text is sent
    // unprepared.
    if (prepared.size() >= kMaxPreparedStatements) return {};
    if (seen.insert(sql).second) {
        // The set of texts seen once is emptied when it grows past its limit, so one-off texts
        // cannot fill memory. The cost is that a text already seen must be met twice again before
        // it is prepared.
        if (seen.size() > kMaxSeenTexts) seen.clear();
        return {};
    }
    seen.erase(sql);
    // Names follow the map's size, ending in 1, 2 and so on, so each prepared text gets its own
    // name on this connection.
    const std::string name = "velmora_" + std::to_string(prepared.size() + 1);
    ResultHandle made(PQprepare(conn_, name.c_str(), sql.c_str(), paramCount, nullptr));
    if (PQresultStatus(made.get()) != PGRES_COMMAND_OK) {
        failure = ReadResult(made.get());
        return {};
    }
    prepared.emplace(sql, name);
    return name;
}

StatementResult DbSession::Exec(const std::string& sql, const std::vector<ResultValue>& params) {
    std::vector<const char*> values;
    std::vector<int> lengths;
    FillParams(params, values, lengths);
    // failure starts with an empty error so that an empty name alone (send unprepared) can be told
    // apart from a failed prepare.
    StatementResult failure = ErrorResult("");
    const std::string name = PreparedName(sql, static_cast<int>(params.size()), failure);
    if (name.empty() && !failure.error.empty()) return failure;
    ResultHandle r;
    // Parameters and results both use text format on either path.
    if (!name.empty())
        r.reset(PQexecPrepared(conn_, name.c_str(), static_cast<int>(params.size()), values.data(), lengths.data(),
                               nullptr, 0));
    else
        r.reset(PQexecParams(conn_, sql.c_str(), static_cast<int>(params.size()), nullptr, values.data(),
                             lengths.data(), nullptr, 0));
    StatementResult out = ReadResult(r.get());
    // When the connection itself broke, the message says so, so that the error is not taken for an
    // ordinary statement error.
    if (!out.ok && !ConnectionOk()) out.error = "the database connection was lost: " + out.error;
    return out;
}

// Server-made commands without parameters; may hold several statements.
StatementResult DbSession::Simple(const std::string& sql) {
    ResultHandle r(PQexec(conn_, sql.c_str()));
    return ReadResult(r.get());
}

// Sends all commands in one pipeline closed by a single sync, so they run as one implicit
// transaction unless one of them opens its own. Results are read in order. Only command number
// wanted returns its rows; the others are checked for success alone, and the first failure on a
// live connection becomes the answer instead.
StatementResult DbSession::Pipeline(const std::vector<Command>& commands, std::size_t wanted) {
    // Prepared names first: a prepare is its own round trip and cannot sit
    // inside the pipeline's results.
    std::vector<std::string> names(commands.size());
    for (std::size_t i = 0; i < commands.size(); ++i) {
        // Commands without parameters are the server's own and are always sent unprepared.
        if (!commands[i].params) continue;
        // The identity command is recognized by the address of its text and uses the statement
        // Connect prepared.
        if (&commands[i].sql == &identityParamsSql()) {
            names[i] = kIdentityName;
            continue;
        }
        StatementResult failure = ErrorResult("");
        names[i] = PreparedName(commands[i].sql, static_cast<int>(commands[i].params->size()), failure);
        if (names[i].empty() && !failure.error.empty()) return failure;
    }
    if (!PQenterPipelineMode(conn_)) return ErrorResult(TrimMessage(PQerrorMessage(conn_)));
    std::vector<const char*> values;
    std::vector<int> lengths;
    bool sent = true;
    // Sending stops at the first command libpq refuses to queue.
    for (std::size_t i = 0; i < commands.size() && sent; ++i) {
        const Command& c = commands[i];
        if (!c.params) {
            sent = PQsendQueryParams(conn_, c.sql.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0) == 1;
            continue;
        }
        FillParams(*c.params, values, lengths);
        const int count = static_cast<int>(c.params->size());
        if (!names[i].empty())
            sent = PQsendQueryPrepared(conn_, names[i].c_str(), count, values.data(), lengths.data(), nullptr, 0) == 1;
        else
            sent =
                PQsendQueryParams(conn_, c.sql.c_str(), count, nullptr, values.data(), lengths.data(), nullptr, 0) == 1;
    }
    if (sent) sent = PQpipelineSync(conn_) == 1;

    StatementResult answer;
    bool failed = false;
    if (sent) {
        for (std::size_t i = 0; i < commands.size(); ++i) {
            StatementResult current;
            bool first = true;
            // The client's rows come one by one, so that an answer over the
            // cap is dropped as it arrives rather than held whole.
            const bool capped = i == wanted && answerCap_ != SIZE_MAX && PQsetSingleRowMode(conn_) == 1;
            while (ResultHandle r{PQgetResult(conn_)}) {
                const ExecStatusType status = PQresultStatus(r.get());
                if (first) {
                    first = false;
                    // After an earlier failure, the server skips the rest of the pipeline and
                    // returns this status for each skipped command.
                    if (status == PGRES_PIPELINE_ABORTED)
                        current.error = "statement not run";
                    else if (i != wanted && (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK))
                        current.ok = true;  // of the server's own commands only success matters
                    else
                        current = ReadResult(r.get());
                } else if (capped && status == PGRES_SINGLE_TUPLE) {
                    if (!current.tooLarge) {
                        current.bytes += AppendRows(r.get(), current);
                    } else {
                        // Past the cap, rows are only counted, not kept; a single-row result holds
                        // row 0 only.
                        for (int col = 0; col < PQnfields(r.get()); ++col)
                            current.bytes += 5 + static_cast<std::size_t>(PQgetlength(r.get(), 0, col));
                    }
                } else if (capped && status == PGRES_TUPLES_OK) {
                    current.commandTag = PQcmdStatus(r.get());
                } else if (capped && current.ok) {
                    current = ReadResult(r.get());  // an error after some rows
                }
                // With a cap of 1000 and 990 bytes already read, a 20-byte row brings the total to
                // 1010. The rows are then dropped, later rows are only counted, and the result
                // becomes the answer-limit error below.
                if (capped && current.ok && !current.tooLarge && current.bytes > answerCap_) {
                    current.tooLarge = true;
                    current.rows.clear();
                    current.rows.shrink_to_fit();
                }
            }
            // A command that produced no result at all means the pipeline broke before it ran.
            if (first) current.error = "statement not run";
            if (current.tooLarge && current.ok) {
                current.ok = false;
                current.error = "the answer is larger than the server's answer limit (max_answer_bytes)";
            }
            // Only the first failure is kept. A failure on a dead connection is left to the check
            // after the pipeline closes.
            if (!failed && !current.ok && PQstatus(conn_) == CONNECTION_OK) {
                answer = current;
                failed = true;
            }
            // Once an earlier command has failed, the wanted command's result is ignored and the
            // first failure stays the answer.
            if (i == wanted && !failed) answer = std::move(current);
        }
        // A wanted index past the last command leaves no answer, which is reported as "not run".
        if (!failed && wanted >= commands.size()) answer.error = "statement not run";
        // The sync point closes the pipeline.
        ResultHandle{PQgetResult(conn_)};
    } else {
        answer = ErrorResult(TrimMessage(PQerrorMessage(conn_)));
        failed = true;
        // Drain whatever was queued so the connection can leave pipeline mode.
        PQpipelineSync(conn_);
        // At most 64 results are read, so a connection that never reports the sync cannot hold the
        // session here indefinitely.
        for (int guard = 0; guard < 64 && PQpipelineStatus(conn_) != PQ_PIPELINE_OFF; ++guard) {
            ResultHandle r(PQgetResult(conn_));
            if (r && PQresultStatus(r.get()) == PGRES_PIPELINE_SYNC) break;
        }
    }
    PQexitPipelineMode(conn_);
    // A lost connection replaces any answer, whatever the statements returned.
    if (!ConnectionOk()) answer = ErrorResult("the database connection was lost");
    return answer;
}

// Runs sql with the gateway's own rights: no identity pipeline and no transaction of its own. A
// connection leased just for this call is returned afterwards, while one already held stays held.
StatementResult DbSession::RunDirect(const std::string& sql, const std::vector<ResultValue>& params) {
    StatementResult failure;
    const bool held = lease_ != nullptr;
    if (!Lease(failure)) return failure;
    StatementResult r = Exec(sql, params);
    if (!held) Unlease();
    return r;
}

// Only stores the identity. Nothing reaches the database until a statement's pipeline sets it for
// that transaction.
bool DbSession::BecomeUser(const SessionIdentity& identity, std::string& error) {
    if (identity.role.empty() || identity.login.empty()) {
        error = "no role or login for the session";
        return false;
    }
    identity_ = identity;
    identityParams_ = {identity.login, identity.address, identity.role};
    return true;
}

// Opens a transaction, sets the identity and runs sql in a single round trip; wanted index 2 makes
// sql's result the answer. On failure the transaction is rolled back at once, so inTransaction_
// stays false.
StatementResult DbSession::BeginWith(const std::string& sql, const std::vector<ResultValue>& params) {
    static const std::string begin = "BEGIN";
    StatementResult r = Pipeline({{begin}, {identityParamsSql(), &identityParams_}, {sql, &params}}, 2);
    if (r.ok) {
        inTransaction_ = true;
    } else if (ConnectionOk()) {
        // The statement that opened the transaction failed: nothing else to keep.
        Simple("ROLLBACK");
    }
    return r;
}

// Chooses a path by state. A read outside a transaction runs alone under the identity. A write
// outside a transaction opens one that stays open afterwards, keeping the lease until Commit or
// Rollback. A statement inside a transaction runs within a savepoint, so its failure undoes only
// itself.
StatementResult DbSession::Run(const std::string& sql, const std::vector<ResultValue>& params, bool writes) {
    StatementResult failure;
    if (!Lease(failure)) return failure;
    StatementResult r;
    if (!inTransaction_ && !writes) {
        // One implicit transaction up to the pipeline's sync: the identity
        // holds for the statement and ends with it.
        r = Pipeline({{identityParamsSql(), &identityParams_}, {sql, &params}}, 1);
    } else if (!inTransaction_) {
        r = BeginWith(sql, params);
    } else {
        static const std::string savepoint = "SAVEPOINT velmora_stmt", release = "RELEASE SAVEPOINT velmora_stmt";
        // When the statement fails, the pipeline skips the release, so the savepoint is rolled
        // back and released separately below.
        r = Pipeline({{savepoint}, {sql, &params}, {release}}, 1);
        // An answer over the cap ran to its end (and its savepoint was
        // released); only a failure in the database is undone.
        if (!r.ok && !r.tooLarge && ConnectionOk())
            Simple("ROLLBACK TO SAVEPOINT velmora_stmt; RELEASE SAVEPOINT velmora_stmt");
    }
    // The lease goes back here unless a transaction or a block still needs it.
    AfterStatement();
    return r;
}

namespace {
// The answer to a commit or rollback with no transaction open: nothing to do.
StatementResult NothingToEnd(const char* tag) {
    StatementResult r;
    r.ok = true;
    r.commandTag = tag;
    return r;
}
}  // namespace

StatementResult DbSession::Commit() {
    // Ending when nothing is open is not an error: the client gets a successful tag.
    if (!inTransaction_ || !lease_) return NothingToEnd("COMMIT");
    // inTransaction_ is cleared before the COMMIT so that AfterStatement returns the lease
    // whatever the outcome.
    inTransaction_ = false;
    StatementResult r = Simple("COMMIT");
    AfterStatement();
    // A COMMIT of a failed transaction answers ROLLBACK; that is a failure.
    if (r.ok && r.commandTag != "COMMIT") return ErrorResult("the transaction was rolled back");
    return r;
}

StatementResult DbSession::Rollback() {
    if (!inTransaction_ || !lease_) return NothingToEnd("ROLLBACK");
    inTransaction_ = false;
    StatementResult r = Simple("ROLLBACK");
    AfterStatement();
    return r;
}

// Starts a block of client statements that succeed or fail together. The two flags record whether
// the block opened the transaction, or set a savepoint in one that was already open.
void DbSession::BeginBlock() {
    inBlock_ = true;
    blockOpenedTransaction_ = false;
    blockSavepoint_ = false;
}

StatementResult DbSession::RunInBlock(const std::string& sql, const std::vector<ResultValue>& params) {
    StatementResult failure;
    if (!Lease(failure)) return failure;
    // With no transaction open, the block's first statement opens one that belongs to the block,
    // so EndBlock(false) can roll it all back.
    if (!inTransaction_) {
        StatementResult r = BeginWith(sql, params);
        if (r.ok) blockOpenedTransaction_ = true;
        return r;
    }
    // Inside a transaction the block did not open, its first statement sets a savepoint marking
    // where the block began. If that statement fails, the savepoint is undone at once.
    if (!blockOpenedTransaction_ && !blockSavepoint_) {
        static const std::string savepoint = "SAVEPOINT velmora_block";
        StatementResult r = Pipeline({{savepoint}, {sql, &params}}, 1);
        if (r.ok)
            blockSavepoint_ = true;
        else if (ConnectionOk())
            Simple("ROLLBACK TO SAVEPOINT velmora_block; RELEASE SAVEPOINT velmora_block");
        return r;
    }
    // One command through the pipeline too: its rows are read one by one
    // against the answer cap, like any other client statement's.
    return Pipeline({{sql, &params}}, 0);
}

StatementResult DbSession::CommitInBlock() {
    // Commits whatever transaction is open, including one opened before the block began.
    StatementResult r = Commit();
    // What follows the commit starts afresh: it is undone alone on error.
    blockOpenedTransaction_ = false;
    blockSavepoint_ = false;
    return r;
}

// An ok end keeps the block's work: only its savepoint is released, and a transaction the block
// opened stays open. A failed block is undone back to where it began, either the whole transaction
// the block opened or its savepoint.
StatementResult DbSession::EndBlock(bool ok) {
    StatementResult r;
    r.ok = true;
    if (inBlock_ && inTransaction_ && lease_) {
        if (ok) {
            if (blockSavepoint_) r = Simple("RELEASE SAVEPOINT velmora_block");
        } else if (blockOpenedTransaction_) {
            inTransaction_ = false;
            r = Simple("ROLLBACK");
        } else if (blockSavepoint_) {
            r = Simple("ROLLBACK TO SAVEPOINT velmora_block; RELEASE SAVEPOINT velmora_block");
        }
    }
    inBlock_ = false;
    blockOpenedTransaction_ = false;
    blockSavepoint_ = false;
    // With the block over, the lease returns to the pool unless a transaction is still open.
    AfterStatement();
    return r;
}

}  // namespace velmora::server
