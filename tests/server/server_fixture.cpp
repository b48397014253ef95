/*
 * Gives each test its own PostgreSQL database, cloned from the test cluster's template, plus a
 * temporary work folder and a ServerConfig pointing the server at both. The order is SetUp, then
 * the test's config() changes, then StartServer. StartServer validates the config, builds the
 * context and listener, and serves sessions on a background thread. StopServer raises the shutdown
 * signal and joins that thread, and TearDown drops the database with FORCE and deletes the work
 * folder. Helpers read demo logins from the cluster's CSV, connect and log in wire clients, and
 * run admin SQL over separate libpq connections.
 */
#include "server_fixture.h"

#include "cluster_info.h"

#include <libpq-fe.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>

namespace velmora::server::test {

namespace {

// Reads the cluster description once, on first use; the static local's initialiser throws if the
// file cannot be read, so every test that needs the cluster fails with that message.
const db::ClusterInfo& Cluster() {
    static const db::ClusterInfo info = [] {
        auto read = db::readClusterInfo(VELMORA_PGCLUSTER_FILE);
        if (!read) throw std::runtime_error(std::string("no test cluster: cannot read ") + VELMORA_PGCLUSTER_FILE);
        return *read;
    }();
    return info;
}

// Opens a fresh admin connection per call and returns the first column of the first row. No rows
// and a NULL both give an empty string. Connection failure and any status other than tuples or
// command OK throw, after the result and connection are freed.
std::string AdminQuery(const std::string& database, const std::string& sql) {
    PGconn* conn = PQconnectdb(db::adminConninfo(Cluster(), database).c_str());
    if (PQstatus(conn) != CONNECTION_OK) {
        std::string error = PQerrorMessage(conn);
        PQfinish(conn);
        throw std::runtime_error("admin connection failed: " + error);
    }
    PGresult* r = PQexec(conn, sql.c_str());
    const ExecStatusType status = PQresultStatus(r);
    std::string value;
    std::string error;
    if (status == PGRES_TUPLES_OK && PQntuples(r) > 0 && !PQgetisnull(r, 0, 0)) value = PQgetvalue(r, 0, 0);
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) error = PQresultErrorMessage(r);
    PQclear(r);
    PQfinish(conn);
    if (!error.empty()) throw std::runtime_error(sql + ": " + error);
    return value;
}

std::string ReadFirstLine(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    return line;
}

}  // namespace

void ServerTest::SetUp() {
    static std::atomic<int> counter{0};
    // Process id, clock ticks modulo one million and a process-wide counter together keep names
    // apart across parallel test processes and across tests in one process.
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count() % 1000000;
    dbName_ = "vs_" + std::to_string(::getpid()) + "_" + std::to_string(stamp) + "_" + std::to_string(counter++);
    // The name is pasted unquoted into SQL; it holds only letters, digits and underscores, so it
    // is a valid identifier.
    AdminQuery("postgres", "CREATE DATABASE " + dbName_ + " TEMPLATE " + Cluster().templateDatabase);
    work_ = std::filesystem::temp_directory_path() / ("velmora-server-test-" + dbName_);
    folders_ = work_ / "folders";
    publish_ = work_ / "publish";
    std::filesystem::create_directories(folders_);
    gatewayPassword_ = ReadFirstLine(std::filesystem::path(Cluster().dir) / "gateway.pass");
    // Starts from defaults each test so one test's config() changes never carry into the next.
    config_ = ServerConfig{};
    config_.listenAddress = "127.0.0.1";
    // Port 0 lets the listener take any free port; the port actually bound is read back after
    // Open.
    config_.listenPort = 0;
    config_.database = db::tcpConninfo(Cluster(), "velmora_gateway", gatewayPassword_, dbName_);
    config_.foldersRoot = folders_.string();
    config_.publishFolder = publish_.string();
    config_.cipherKey = kScrambledKey;
}

void ServerTest::StartServer(bool enciphered, int port) {
    enciphered_ = enciphered;
    // A fresh shutdown signal per start lets a test stop the server and start it again, as the
    // loop in NobodyElsesHeaderIsRead does.
    shutdown_ = std::make_unique<ShutdownSignal>();
    translations_ = std::make_unique<dialect::TranslationCache>();
    if (enciphered) cipher_ = std::make_unique<wire::TrafficCipher>(wire::UnscrambleKeyText(kScrambledKey));
    const auto invalid = config_.Validate();
    // An ASSERT in a void function returns from StartServer here, leaving no thread running.
    ASSERT_FALSE(invalid) << *invalid;
    // The context keeps references to the shutdown signal and translation cache, so those members
    // must outlive it.
    context_ = std::make_unique<ServerContext>(ServerContext{config_, "", cipher_.get(), *shutdown_, *translations_});
    listener_ = std::make_unique<Listener>(config_.listenAddress, port,
                                           config_.maxSessions + config_.maxPreloginConnections, *shutdown_);
    listener_->SetCipher(cipher_.get());
    std::string error;
    ASSERT_TRUE(listener_->Open(error)) << error;
    port_ = listener_->BoundPort();
    thread_ = std::thread(
        [this] { listener_->Serve([this](int fd, const std::string& peer) { RunSession(fd, peer, *context_); }); });
}

void ServerTest::StopServer() {
    // Returns at once when no server thread is running, so TearDown can follow a test that already
    // stopped the server.
    if (!thread_.joinable()) return;
    shutdown_->Raise();
    thread_.join();
    listener_.reset();
}

void ServerTest::TearDown() {
    StopServer();
    try {
        // FORCE drops the database even if server sessions are still attached; a failure becomes a
        // test failure rather than an exception out of TearDown.
        AdminQuery("postgres", "DROP DATABASE IF EXISTS " + dbName_ + " WITH (FORCE)");
    } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
    }
    std::error_code ignored;
    std::filesystem::remove_all(work_, ignored);
}

// Rereads the CSV on each call; columns are role, login, password, the CR of CRLF endings is
// removed, and an unknown role throws.
DemoLogin ServerTest::Demo(const std::string& role) const {
    std::ifstream in(std::filesystem::path(Cluster().dir) / "demo-logins.csv");
    std::string line;
    std::getline(in, line);  // header
    while (std::getline(in, line)) {
        std::stringstream fields(line);
        std::string r, login, password;
        std::getline(fields, r, ',');
        std::getline(fields, login, ',');
        std::getline(fields, password, ',');
        while (!password.empty() && password.back() == '\r') password.pop_back();
        if (r == role) return {login, password};
    }
    throw std::runtime_error("no demo login of role " + role);
}

// Returns an empty string when nothing arrives in time, "close: " plus the server's reason for a
// Close message, and "other message" for anything else.
std::string ServerTest::CloseReason(tools::WireClient& client, int timeoutMs) {
    std::string error;
    auto message = client.ReadMessage(timeoutMs, error);
    if (!message) return "";
    if (auto* close = std::get_if<wire::Close>(&*message)) return "close: " + close->reason;
    return "other message";
}

// A failed connect is recorded as a test failure but the client is still returned, so callers need
// no null check.
std::unique_ptr<tools::WireClient> ServerTest::Connect() {
    auto client = std::make_unique<tools::WireClient>();
    std::string error;
    if (!client->Connect("127.0.0.1", port_, kScrambledKey, error, enciphered_)) {
        ADD_FAILURE() << error;
    }
    return client;
}

// Like Connect, a refused login only records a failure and the client is returned anyway.
std::unique_ptr<tools::WireClient> ServerTest::LoginAs(const DemoLogin& who) {
    auto client = Connect();
    auto answer = client->Login("QV3STUD", "1,400", who.login, who.password, {{"MYVERSION", "1,400"}});
    if (!answer || !answer.value->accepted) {
        ADD_FAILURE() << "login of " << who.login << " failed: " << answer.error;
    }
    return client;
}

// An empty title inserts NULL into TIT instead of an empty string.
std::string ServerTest::PostSql(const std::string& title) const {
    return "insert into WWW_ANAK (USR,TIT,HomePage) values ('" + Demo("publisher").login + "'," +
           (title.empty() ? std::string("NULL") : "'" + title + "'") + ",'a.htm')";
}

// Both run against this test's own database, not the admin "postgres" one.
std::string ServerTest::AdminScalar(const std::string& sql) { return AdminQuery(dbName_, sql); }
void ServerTest::AdminExec(const std::string& sql) { AdminQuery(dbName_, sql); }

}  // namespace velmora::server::test
