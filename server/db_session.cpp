#include "server/db_session.h"

#include <algorithm>
#include <cctype>

namespace velmora::server {

namespace {

// Type OIDs of the built-in types (pg_type.dat).
constexpr Oid kBool = 16, kInt8 = 20, kInt2 = 21, kInt4 = 23, kText = 25, kOid = 26, kFloat4 = 700,
              kFloat8 = 701, kBpchar = 1042, kVarchar = 1043, kDate = 1082, kTimestamp = 1114,
              kTimestamptz = 1184, kNumeric = 1700, kName = 19, kChar = 18;

std::string Upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}

ResultColumn DescribeColumn(const PGresult* r, int i) {
    ResultColumn c;
    c.name = Upper(PQfname(r, i));
    const Oid type = PQftype(r, i);
    const int mod = PQfmod(r, i);
    switch (type) {
        case kInt2: case kInt4: case kInt8: case kOid:
            c.type = ColumnType::Integer;
            break;
        case kFloat4: case kFloat8:
            c.type = ColumnType::Real;
            break;
        case kNumeric:
            // numeric(p,0) holds whole numbers; plain numeric may hold fractions.
            c.type = (mod >= 4 && ((mod - 4) & 0xffff) == 0) ? ColumnType::Integer : ColumnType::Real;
            break;
        case kDate: case kTimestamp: case kTimestamptz:
            c.type = ColumnType::DateTime;
            break;
        case kVarchar: case kBpchar:
            c.type = ColumnType::Text;
            c.size = mod > 4 ? mod - 4 : 0;
            break;
        case kChar:
            c.type = ColumnType::Text;
            c.size = 1;
            break;
        case kBool: case kText: case kName: default:
            c.type = ColumnType::Text;
            break;
    }
    return c;
}

StatementResult ErrorResult(const std::string& text, const std::string& state = {}) {
    StatementResult r;
    r.ok = false;
    r.error = text;
    r.sqlState = state;
    return r;
}

std::string TrimMessage(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
}

}  // namespace

StatementResult ReadResult(const PGresult* r) {
    StatementResult out;
    if (!r) return ErrorResult("no answer from the database");
    const ExecStatusType status = PQresultStatus(r);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        const char* state = PQresultErrorField(r, PG_DIAG_SQLSTATE);
        const char* primary = PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY);
        std::string text = primary ? primary : TrimMessage(PQresultErrorMessage(r));
        if (text.empty()) text = PQresStatus(status);
        return ErrorResult(text, state ? state : "");
    }
    out.ok = true;
    out.commandTag = PQcmdStatus(const_cast<PGresult*>(r));
    const int nf = PQnfields(r);
    const int nt = PQntuples(r);
    out.columns.reserve(static_cast<std::size_t>(nf));
    for (int i = 0; i < nf; ++i) out.columns.push_back(DescribeColumn(r, i));
    out.rows.reserve(static_cast<std::size_t>(nt));
    for (int row = 0; row < nt; ++row) {
        std::vector<ResultValue> values;
        values.reserve(static_cast<std::size_t>(nf));
        for (int col = 0; col < nf; ++col) {
            if (PQgetisnull(r, row, col)) values.emplace_back(std::nullopt);
            else values.emplace_back(std::string(PQgetvalue(r, row, col), static_cast<std::size_t>(PQgetlength(r, row, col))));
        }
        out.rows.push_back(std::move(values));
    }
    return out;
}

DbSession::DbSession(ConnHandle conn)
    : connHandle_(std::move(conn)), conn_(connHandle_.get()), cancel_(PQgetCancel(conn_)) {}

// Anything left open is rolled back by the database when the connection closes.
DbSession::~DbSession() = default;

void DbSession::Cancel() {
    if (!cancel_) return;
    char error[256];
    PQcancel(cancel_.get(), error, sizeof error);
}

std::unique_ptr<DbSession> DbSession::Connect(const std::string& conninfo, const std::string& password,
                                              int statementTimeoutMs, std::string& error) {
    // The client's texts are Windows-1253 bytes; the database stores UTF-8.
    const char* keys[] = {"dbname", "password", "client_encoding", "application_name", nullptr};
    const char* values[] = {conninfo.c_str(), password.empty() ? nullptr : password.c_str(), "WIN1253",
                            "velmora-server", nullptr};
    ConnHandle conn(PQconnectdbParams(keys, values, 1));
    if (!conn || PQstatus(conn.get()) != CONNECTION_OK) {
        error = conn ? TrimMessage(PQerrorMessage(conn.get())) : "out of memory";
        return nullptr;
    }
    const std::string setup = "SET DateStyle = 'ISO, DMY'; SET statement_timeout = " +
                              std::to_string(statementTimeoutMs) + "; SET search_path = dt, public";
    ResultHandle r(PQexec(conn.get(), setup.c_str()));
    if (PQresultStatus(r.get()) != PGRES_COMMAND_OK) {
        error = TrimMessage(PQresultErrorMessage(r.get()));
        return nullptr;
    }
    return std::unique_ptr<DbSession>(new DbSession(std::move(conn)));
}

bool DbSession::Healthy() const { return conn_ && PQstatus(conn_) == CONNECTION_OK; }

StatementResult DbSession::Exec(const std::string& sql, const std::vector<ResultValue>& params) {
    std::vector<const char*> values;
    std::vector<int> lengths;
    values.reserve(params.size());
    for (const auto& p : params) {
        values.push_back(p ? p->c_str() : nullptr);
        lengths.push_back(p ? static_cast<int>(p->size()) : 0);
    }
    // The client sends the same few hundred statements again and again:
    // each is prepared once per session, so the database parses it once.
    ResultHandle r;
    auto prepared = prepared_.find(sql);
    if (prepared == prepared_.end() && prepared_.size() < kMaxPreparedStatements) {
        const std::string name = "velmora_" + std::to_string(prepared_.size() + 1);
        ResultHandle made(PQprepare(conn_, name.c_str(), sql.c_str(), static_cast<int>(params.size()), nullptr));
        if (PQresultStatus(made.get()) != PGRES_COMMAND_OK) {
            StatementResult out = ReadResult(made.get());
            if (!Healthy()) out.error = "the database connection was lost: " + out.error;
            return out;
        }
        prepared = prepared_.emplace(sql, name).first;
    }
    if (prepared != prepared_.end())
        r.reset(PQexecPrepared(conn_, prepared->second.c_str(), static_cast<int>(params.size()), values.data(),
                               lengths.data(), nullptr, 0));
    else
        r.reset(PQexecParams(conn_, sql.c_str(), static_cast<int>(params.size()), nullptr, values.data(),
                             lengths.data(), nullptr, 0));
    StatementResult out = ReadResult(r.get());
    if (!out.ok && !Healthy()) out.error = "the database connection was lost: " + out.error;
    return out;
}

// Server-made commands without parameters; may hold several statements.
StatementResult DbSession::Simple(const std::string& sql) {
    ResultHandle r(PQexec(conn_, sql.c_str()));
    return ReadResult(r.get());
}

StatementResult DbSession::Pipeline(const std::vector<std::string>& commands, std::size_t wanted,
                                    const std::vector<ResultValue>& wantedParams) {
    if (!PQenterPipelineMode(conn_)) return ErrorResult(TrimMessage(PQerrorMessage(conn_)));
    std::vector<const char*> values;
    std::vector<int> lengths;
    for (const auto& p : wantedParams) {
        values.push_back(p ? p->c_str() : nullptr);
        lengths.push_back(p ? static_cast<int>(p->size()) : 0);
    }
    bool sent = true;
    for (std::size_t i = 0; i < commands.size() && sent; ++i) {
        if (i == wanted)
            sent = PQsendQueryParams(conn_, commands[i].c_str(), static_cast<int>(wantedParams.size()), nullptr,
                                     values.data(), lengths.data(), nullptr, 0) == 1;
        else
            sent = PQsendQueryParams(conn_, commands[i].c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0) == 1;
    }
    if (sent) sent = PQpipelineSync(conn_) == 1;

    StatementResult answer = ErrorResult("statement not run");
    bool failed = false;
    if (sent) {
        for (std::size_t i = 0; i < commands.size(); ++i) {
            StatementResult current = ErrorResult("statement not run");
            bool first = true;
            while (ResultHandle r{PQgetResult(conn_)}) {
                if (first) {
                    if (PQresultStatus(r.get()) == PGRES_PIPELINE_ABORTED) current = ErrorResult("statement not run");
                    else current = ReadResult(r.get());
                    first = false;
                }
            }
            if (!failed && !current.ok && PQstatus(conn_) == CONNECTION_OK) {
                answer = current;
                failed = true;
            }
            if (i == wanted && !failed) answer = std::move(current);
        }
        // The sync point closes the pipeline.
        ResultHandle{PQgetResult(conn_)};
    } else {
        answer = ErrorResult(TrimMessage(PQerrorMessage(conn_)));
        failed = true;
        // Drain whatever was queued so the connection can leave pipeline mode.
        PQpipelineSync(conn_);
        for (int guard = 0; guard < 64 && PQpipelineStatus(conn_) != PQ_PIPELINE_OFF; ++guard) {
            ResultHandle r(PQgetResult(conn_));
            if (r && PQresultStatus(r.get()) == PGRES_PIPELINE_SYNC) break;
        }
    }
    PQexitPipelineMode(conn_);
    if (!Healthy()) answer = ErrorResult("the database connection was lost");
    return answer;
}

StatementResult DbSession::RunDirect(const std::string& sql, const std::vector<ResultValue>& params) {
    return Exec(sql, params);
}

bool DbSession::BecomeUser(const SessionIdentity& identity, std::string& error) {
    StatementResult r = Exec(
        "SELECT set_config('velmora.login', $1, false), set_config('velmora.address', $2, false)",
        {identity.login, identity.address});
    if (!r.ok) {
        error = r.error;
        return false;
    }
    char* quoted = PQescapeIdentifier(conn_, identity.role.c_str(), identity.role.size());
    if (!quoted) {
        error = "bad role name";
        return false;
    }
    const std::string setRole = std::string("SET ROLE ") + quoted;
    PQfreemem(quoted);
    r = Simple(setRole);
    if (!r.ok) {
        error = r.error;
        return false;
    }
    identity_ = identity;
    return true;
}

StatementResult DbSession::Run(const std::string& sql, const std::vector<ResultValue>& params, bool writes) {
    if (!inTransaction_) {
        if (!writes) return Exec(sql, params);
        // The statement opens the transaction; if it fails there is nothing
        // else to keep, so the transaction simply ends.
        StatementResult r = Pipeline({"BEGIN", sql}, 1, params);
        if (r.ok) {
            inTransaction_ = true;
        } else if (Healthy()) {
            Simple("ROLLBACK");
        }
        return r;
    }
    StatementResult r = Pipeline({"SAVEPOINT velmora_stmt", sql, "RELEASE SAVEPOINT velmora_stmt"}, 1, params);
    if (!r.ok && Healthy()) Simple("ROLLBACK TO SAVEPOINT velmora_stmt; RELEASE SAVEPOINT velmora_stmt");
    if (!Healthy()) inTransaction_ = false;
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
    if (!inTransaction_) return NothingToEnd("COMMIT");
    inTransaction_ = false;
    StatementResult r = Simple("COMMIT");
    // A COMMIT of a failed transaction answers ROLLBACK; that is a failure.
    if (r.ok && r.commandTag != "COMMIT") return ErrorResult("the transaction was rolled back");
    return r;
}

StatementResult DbSession::Rollback() {
    if (!inTransaction_) return NothingToEnd("ROLLBACK");
    inTransaction_ = false;
    return Simple("ROLLBACK");
}

void DbSession::BeginBlock() {
    inBlock_ = true;
    blockOpenedTransaction_ = false;
    blockSavepoint_ = false;
}

StatementResult DbSession::RunInBlock(const std::string& sql, const std::vector<ResultValue>& params) {
    if (!inTransaction_) {
        StatementResult r = Pipeline({"BEGIN", sql}, 1, params);
        if (r.ok) {
            inTransaction_ = true;
            blockOpenedTransaction_ = true;
        } else if (Healthy()) {
            Simple("ROLLBACK");
        }
        return r;
    }
    if (!blockOpenedTransaction_ && !blockSavepoint_) {
        StatementResult r = Pipeline({"SAVEPOINT velmora_block", sql}, 1, params);
        if (r.ok) blockSavepoint_ = true;
        else if (Healthy()) Simple("ROLLBACK TO SAVEPOINT velmora_block; RELEASE SAVEPOINT velmora_block");
        return r;
    }
    return Exec(sql, params);
}

StatementResult DbSession::CommitInBlock() {
    StatementResult r = Commit();
    // What follows the commit starts afresh: it is undone alone on error.
    blockOpenedTransaction_ = false;
    blockSavepoint_ = false;
    return r;
}

StatementResult DbSession::EndBlock(bool ok) {
    StatementResult r;
    r.ok = true;
    if (inBlock_ && inTransaction_) {
        if (ok) {
            if (blockSavepoint_) r = Simple("RELEASE SAVEPOINT velmora_block");
        } else if (blockOpenedTransaction_) {
            r = Rollback();
        } else if (blockSavepoint_) {
            r = Simple("ROLLBACK TO SAVEPOINT velmora_block; RELEASE SAVEPOINT velmora_block");
        }
    }
    inBlock_ = false;
    blockOpenedTransaction_ = false;
    blockSavepoint_ = false;
    if (!Healthy()) inTransaction_ = false;
    return r;
}

}  // namespace velmora::server
