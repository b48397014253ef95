/*
 * Builds a throw-away installation for system tests and tears it down again. The constructor makes
 * a private folder under /tmp, picks a database port and a server port, and runs `velmoractl init
 * --demo`. It then mounts a small tmpfs over the files folder where the machine allows it, runs
 * `velmoractl start`, and loads the demo logins from the CSV that init wrote. Every step that can
 * fail sets `error_` and stops, so `ok()` must be checked before use. Each shell step goes through
 * `Run`, which appends its output to tests.log in the root folder. The Admin helpers open a new
 * libpq connection for each call, over the socket folder `run`, and so bypass the server.
 */
#include "installation.h"

#include "tests/server/free_port.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>

namespace velmora::system_test {

namespace {

constexpr std::size_t kFilesCapacity = 4 * 1024 * 1024;

// Makes text safe as one shell word: it is wrapped in single quotes, and each quote inside becomes
// '\'' (close, escaped quote, reopen), so it's becomes 'it'\''s'.
std::string Quote(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Today in the institute's time zone, as the demo is built around it.
std::string Today() {
    // TZ is set for the whole test process, so any later local-time call in the tests also uses
    // this zone.
    setenv("TZ", "Europe/Athens", 1);
    tzset();
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[16];
    // "YYYY-MM-DD" is 10 characters plus the terminator, which fits in 16.
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

// A missing or unreadable file gives an empty string, because getline fails on the bad stream.
std::string ReadFirstLine(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

}  // namespace


// Out-of-range positions, NULL cells and types other than these three all give "". A double is cut
// toward zero, so 2.9 gives "2".
std::string Text(const wire::ResultSet& result, std::size_t row, std::size_t column) {
    if (row >= result.rows.size() || column >= result.rows[row].size()) return {};
    const wire::Cell& cell = result.rows[row][column];
    if (!cell) return {};
    if (auto* s = std::get_if<std::string>(&*cell)) return *s;
    if (auto* i = std::get_if<std::int64_t>(&*cell)) return std::to_string(*i);
    if (auto* d = std::get_if<double>(&*cell)) return std::to_string(static_cast<long long>(*d));
    return {};
}

Installation::Installation() {
    char pattern[] = "/tmp/velmora-system.XXXXXX";
    if (::mkdtemp(pattern) == nullptr) {
        error_ = std::string("mkdtemp: ") + std::strerror(errno);
        return;
    }
    // `root_` is set only once mkdtemp has succeeded. The destructor uses an empty `root_` to skip
    // all cleanup.
    root_ = pattern;
    dir_ = root_ / "inst";
    // The server's own user passes through to the files folder.
    ::chmod(root_.c_str(), 0711);
    // When running as root, the folder goes to the postgres account if it exists, so the database
    // processes started by init can reach their data under it.
    if (::geteuid() == 0) {
        if (const passwd* pg = ::getpwnam("postgres")) {
            if (::chown(root_.c_str(), pg->pw_uid, pg->pw_gid) != 0) {
                error_ = "cannot give " + root_.string() + " to postgres";
                return;
            }
        }
    }
    dbPort_ = FreePort();
    serverPort_ = FreePort();
    // The demo data is built around the date given by --today, so the date is taken in the same
    // zone as the demo.
    if (Run(std::string(VELMORACTL) + " init --dir " + Quote(dir_) + " --port " + std::to_string(dbPort_) +
            " --demo --today " + Today()) != 0) {
        error_ = "velmoractl init failed; see " + (root_ / "tests.log").string();
        return;
    }
    // A small file system over the users' folders, so a send can fill it.
    std::filesystem::create_directories(dir_ / "files");
    const std::string options = "size=" + std::to_string(kFilesCapacity) + ",mode=0755";
    // Mounting needs privilege. A failure is not fatal: `filesCapacity_` stays 0 and `notMounted_`
    // keeps the reason, so tests can skip what depends on a full disk.
    if (::mount("tmpfs", (dir_ / "files").c_str(), "tmpfs", 0, options.c_str()) == 0) {
        filesCapacity_ = kFilesCapacity;
    } else {
        notMounted_ = std::string("cannot mount a tmpfs over the files folder: ") + std::strerror(errno);
    }
    // This comes after the mount, so the server writes into the tmpfs rather than the folder
    // beneath it.
    if (Run("VELMORA_SERVER_BIN=" + Quote(VELMORA_SERVER_BIN) + " " + VELMORACTL + " start --dir " + Quote(dir_) +
            " --server-port " + std::to_string(serverPort_)) != 0) {
        error_ = "velmoractl start failed; see " + (root_ / "tests.log").string();
        return;
    }
    ReadLogins();
    // Finding no logins counts as a failed installation, since tests log in through them.
    if (logins_.empty()) error_ = "no demo logins in " + (dir_ / "demo-logins.csv").string();
}

Installation::~Installation() {
    // Stop is attempted even after a partial setup. The unmount happens only if the mount
    // succeeded, and MNT_DETACH detaches it even while it is busy. Setting
    // VELMORA_KEEP_SYSTEM_TEST keeps the folder for inspection.
    if (root_.empty()) return;
    Run(std::string(VELMORACTL) + " stop --dir " + Quote(dir_));
    if (filesCapacity_ > 0) ::umount2((dir_ / "files").c_str(), MNT_DETACH);
    std::error_code ignored;
    if (std::getenv("VELMORA_KEEP_SYSTEM_TEST") == nullptr) std::filesystem::remove_all(root_, ignored);
}

int Installation::Run(const std::string& command) const {
    // The parentheses make the redirection cover the whole line, including leading variable
    // assignments, so all output is appended to the log.
    const std::string line = "(" + command + ") >>" + Quote((root_ / "tests.log").string()) + " 2>&1";
    const int status = std::system(line.c_str());
    // A command killed by a signal, or a shell that could not run, gives -1 rather than an exit
    // code.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void Installation::ReadLogins() {
    std::ifstream in(dir_ / "demo-logins.csv");
    std::string line;
    // Each later line is split at every comma with no quoting, and a line with an empty login
    // field is dropped.
    std::getline(in, line);  // the heading
    while (std::getline(in, line)) {
        std::stringstream fields(line);
        DemoLogin who;
        std::getline(fields, who.role, ',');
        std::getline(fields, who.login, ',');
        std::getline(fields, who.password, ',');
        if (!who.login.empty()) logins_.push_back(who);
    }
}

std::vector<DemoLogin> Installation::Logins(const std::string& role) const {
    std::vector<DemoLogin> out;
    for (const auto& who : logins_)
        if (who.role == role) out.push_back(who);
    return out;
}

DemoLogin Installation::Login(const std::string& role) const {
    const auto all = Logins(role);
    // When the role has no logins, the result carries the role with an empty login and password.
    return all.empty() ? DemoLogin{role, "", ""} : all.front();
}

std::unique_ptr<tools::WireClient> Installation::LogIn(const DemoLogin& who, std::string& why) const {
    auto client = std::make_unique<tools::WireClient>();
    // On a failed connect, Connect itself is expected to fill `why`.
    if (!client->Connect("127.0.0.1", serverPort_, "", why, false)) return nullptr;
    auto answer = client->Login("QV3STUD", "1,400", who.login, who.password);
    if (!answer) {
        why = answer.error;
        return nullptr;
    }
    if (!answer.value->accepted) {
        why = "login refused";
        return nullptr;
    }
    return client;
}

std::string Installation::AdminConninfo() const {
    // A host that is a folder path makes libpq use the Unix socket in that folder, so no TCP port
    // on the database is needed.
    return "host=" + (dir_ / "run").string() + " port=" + std::to_string(dbPort_) +
           " user=postgres dbname=velmora connect_timeout=5";
}

std::string Installation::AdminScalar(const std::string& sql, std::string* error) const {
    const auto column = AdminColumn(sql);
    // Failed connections and failed queries also give "no row", since AdminColumn returns nothing
    // in those cases.
    if (error != nullptr && column.empty()) *error = "no row";
    return column.empty() ? std::string() : column.front();
}

std::vector<std::string> Installation::AdminColumn(const std::string& sql) const {
    std::vector<std::string> out;
    // Only the first column of each row is kept. A connection or query error gives an empty vector
    // with no message.
    PGconn* conn = PQconnectdb(AdminConninfo().c_str());
    if (PQstatus(conn) == CONNECTION_OK) {
        PGresult* result = PQexec(conn, sql.c_str());
        if (PQresultStatus(result) == PGRES_TUPLES_OK)
            for (int row = 0; row < PQntuples(result); ++row) out.emplace_back(PQgetvalue(result, row, 0));
        PQclear(result);
    }
    PQfinish(conn);
    return out;
}

bool Installation::AdminExec(const std::string& sql, std::string* error) const {
    PGconn* conn = PQconnectdb(AdminConninfo().c_str());
    bool ok = false;
    if (PQstatus(conn) == CONNECTION_OK) {
        PGresult* result = PQexec(conn, sql.c_str());
        // A SELECT, which returns rows, counts as success just as a command does.
        ok = PQresultStatus(result) == PGRES_COMMAND_OK || PQresultStatus(result) == PGRES_TUPLES_OK;
        if (!ok && error != nullptr) *error = PQresultErrorMessage(result);
        PQclear(result);
    } else if (error != nullptr) {
        *error = PQerrorMessage(conn);
    }
    PQfinish(conn);
    return ok;
}

pid_t Installation::ServerPid() const {
    const std::string text = ReadFirstLine(dir_ / "server.pid");
    // A missing or empty pid file gives -1. A first line that is not a number gives 0 through
    // atol.
    return text.empty() ? -1 : static_cast<pid_t>(std::atol(text.c_str()));
}

bool Installation::Start() {
    return Run("VELMORA_SERVER_BIN=" + Quote(VELMORA_SERVER_BIN) + " " + VELMORACTL + " start --dir " + Quote(dir_) +
               " --server-port " + std::to_string(serverPort_)) == 0;
}

bool Installation::RestartDatabase() {
    const std::string pgctl = "/usr/lib/postgresql/15/bin/pg_ctl -D " + Quote((dir_ / "pgdata").string()) +
                              " -w -t 60 -m fast restart -l " + Quote((dir_ / "log" / "postgres.log").string());
    // pg_ctl will not run as root, so as root it runs as the postgres user. The -w -t 60 flags
    // make the call wait up to a minute for the restart to finish.
    const std::string asOwner = ::geteuid() == 0 ? "runuser -u postgres -- " + pgctl : pgctl;
    return Run(asOwner) == 0;
}

}  // namespace velmora::system_test
