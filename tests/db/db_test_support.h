#pragma once

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "cluster_info.h"

namespace velmora::db::test {

using Value = std::optional<std::string>;
using Params = std::vector<Value>;

struct DbError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Rows {
    std::vector<std::string> columns;
    std::vector<std::vector<Value>> values;

    std::size_t size() const { return values.size(); }
    // The value of a named column; throws for an unknown name or row.
    Value at(std::size_t row, const std::string& column) const;
};

// One libpq connection; every call is one statement with text parameters.
class Connection {
public:
    explicit Connection(const std::string& conninfo);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    Rows query(const std::string& sql, const Params& params = {});
    void exec(const std::string& sql, const Params& params = {}) { query(sql, params); }
    // The first column of the first row; nullopt for NULL or no row.
    Value scalar(const std::string& sql, const Params& params = {});
    // Several statements in one text, no parameters (fixtures).
    void script(const std::string& sql);
    // The server's error message, or empty when the statement succeeded.
    std::string errorOf(const std::string& sql, const Params& params = {});

private:
    PGconn* conn_ = nullptr;
};

// The fixture cluster (the "pgcluster" CTest fixture).
const ClusterInfo& fixtureCluster();

// Each test gets its own database cloned from the demo template, so tests
// may change anything and run in parallel.
class DbTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    Connection& db() { return *conn_; }
    const std::string& databaseName() const { return dbName_; }

    // Acts like the records server's gateway does for a client session:
    // sets the identity, then switches to the category's role.
    void actAs(const std::string& role, const std::string& login, const std::string& address = "10.20.30.40");
    void actAsStudent(const std::string& login) { actAs("velmora_student", login); }
    void actAsStaff(const std::string& login) { actAs("velmora_staff", login); }
    void actAsAdmin();

private:
    std::unique_ptr<Connection> conn_;
    std::string dbName_;
};

}  // namespace velmora::db::test
