/*
 * Wraps libpq and sets up a gtest fixture. Connection runs one statement at a time with text
 * parameters and turns each result into column names plus nullable string values. DbTest clones a
 * fresh database from the cluster's template before each test, opens one admin connection to it,
 * and drops it afterwards. Tests switch identity on that single connection, so actAs must come
 * before any student or staff query, and actAsAdmin brings back the connection's own role.
 */
#include "db_test_support.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>

namespace velmora::db::test {

// Columns are searched by name, and the first match wins. An unknown name throws DbError, while
// values.at throws std::out_of_range for a bad row.
Value Rows::at(std::size_t row, const std::string& column) const {
    for (std::size_t c = 0; c < columns.size(); ++c) {
        if (columns[c] == column) {
            return values.at(row).at(c);
        }
    }
    throw DbError("no column " + column);
}

Connection::Connection(const std::string& conninfo) : conn_(PQconnectdb(conninfo.c_str())) {
    if (PQstatus(conn_) != CONNECTION_OK) {
        const std::string message = PQerrorMessage(conn_);
        // The handle is freed here because a constructor that throws never reaches the destructor.
        PQfinish(conn_);
        conn_ = nullptr;
        throw DbError("connect failed: " + message);
    }
    PQsetNoticeProcessor(
        conn_, [](void*, const char*) {}, nullptr);
}

Connection::~Connection() {
    if (conn_ != nullptr) {
        PQfinish(conn_);
    }
}

Rows Connection::query(const std::string& sql, const Params& params) {
    std::vector<const char*> raw;
    raw.reserve(params.size());
    for (const auto& p : params) {
        // A nullopt parameter becomes a null pointer, which libpq sends as SQL NULL.
        raw.push_back(p ? p->c_str() : nullptr);
    }
    std::unique_ptr<PGresult, decltype(&PQclear)> res(
        PQexecParams(conn_, sql.c_str(), static_cast<int>(raw.size()), nullptr, raw.data(), nullptr, nullptr, 0),
        &PQclear);
    const auto status = PQresultStatus(res.get());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        // The primary message has no severity prefix, which errorOf callers search. The
        // connection's message is the fallback.
        const char* primary = PQresultErrorField(res.get(), PG_DIAG_MESSAGE_PRIMARY);
        throw DbError(primary != nullptr ? primary : PQerrorMessage(conn_));
    }
    Rows rows;
    const int ncols = PQnfields(res.get());
    for (int c = 0; c < ncols; ++c) {
        rows.columns.emplace_back(PQfname(res.get(), c));
    }
    for (int r = 0; r < PQntuples(res.get()); ++r) {
        std::vector<Value> row;
        for (int c = 0; c < ncols; ++c) {
            if (PQgetisnull(res.get(), r, c)) {
                row.emplace_back(std::nullopt);
            } else {
                row.emplace_back(PQgetvalue(res.get(), r, c));
            }
        }
        rows.values.push_back(std::move(row));
    }
    return rows;
}

void Connection::script(const std::string& sql) {
    // PQexec accepts several semicolon-separated statements and returns the last result. A failing
    // statement stops the rest and is reported here.
    std::unique_ptr<PGresult, decltype(&PQclear)> res(PQexec(conn_, sql.c_str()), &PQclear);
    const auto status = PQresultStatus(res.get());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        throw DbError(PQerrorMessage(conn_));
    }
}

Value Connection::scalar(const std::string& sql, const Params& params) {
    const Rows rows = query(sql, params);
    // No row, or a command without result columns, gives nullopt, the same as a NULL value.
    if (rows.size() == 0 || rows.columns.empty()) {
        return std::nullopt;
    }
    return rows.values[0][0];
}

std::string Connection::errorOf(const std::string& sql, const Params& params) {
    try {
        query(sql, params);
    } catch (const DbError& e) {
        return e.what();
    }
    return {};
}

const ClusterInfo& fixtureCluster() {
    // The file is read on the first call. If the read throws, a later call tries again.
    static const ClusterInfo info = [] {
        auto read = readClusterInfo(VELMORA_PGCLUSTER_FILE);
        if (!read) {
            throw DbError(std::string("no fixture cluster: cannot read ") + VELMORA_PGCLUSTER_FILE);
        }
        return *read;
    }();
    return info;
}

void DbTest::SetUp() {
    static std::atomic<int> counter{0};
    const auto& cluster = fixtureCluster();
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count() % 1000000;
    // The process id, clock value and counter keep names distinct across parallel processes and
    // successive tests. The name is used unquoted, so it must stay lowercase.
    dbName_ = "vt_" + std::to_string(getpid()) + "_" + std::to_string(stamp) + "_" + std::to_string(counter++);
    Connection admin(adminConninfo(cluster, "postgres"));
    admin.exec("CREATE DATABASE " + dbName_ + " TEMPLATE " + cluster.templateDatabase);
    conn_ = std::make_unique<Connection>(adminConninfo(cluster, dbName_));
    // What the database gives the server's sessions (settings of the
    // database itself are not cloned with it).
    conn_->exec("SET DateStyle = 'ISO, DMY'");
    // Putting dt first lets queries use unqualified names such as CLASS and STUDREG, as the client
    // does.
    conn_->exec("SET search_path = dt, public");
}

void DbTest::TearDown() {
    // The test connection is closed first, and WITH (FORCE) ends any other sessions still on the
    // database.
    conn_.reset();
    try {
        Connection admin(adminConninfo(fixtureCluster(), "postgres"));
        admin.exec("DROP DATABASE IF EXISTS " + dbName_ + " WITH (FORCE)");
    } catch (const DbError& e) {
        // Failing to drop is recorded as a test failure rather than thrown out of TearDown.
        ADD_FAILURE() << "cannot drop " << dbName_ << ": " << e.what();
    }
}

void DbTest::actAs(const std::string& role, const std::string& login, const std::string& address) {
    // Starts from the connection's own role, so a previous test role does not carry into the
    // switch.
    actAsAdmin();
    // The admin connection stands in for the gateway: it sets the identity
    // and then becomes the session role, which cannot change it any more.
    db().exec("SET ROLE velmora_gateway");
    // Passing false keeps both settings for the session, not just the current transaction.
    db().exec("SELECT set_config('velmora.login', $1, false), set_config('velmora.address', $2, false)",
              {login, address});
    db().exec("SET ROLE " + role);
}

// The identity settings stay in place, and only the role returns to the login role.
void DbTest::actAsAdmin() { db().exec("RESET ROLE"); }

}  // namespace velmora::db::test
