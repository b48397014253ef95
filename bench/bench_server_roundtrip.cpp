// Round trip of a one-row select through the records server — the real
// velmora-server program on an enciphered port — beside two anchors run in
// the same process and interleaved round by round: libpq straight to
// PostgreSQL, and libpq through PgBouncer (session pooling), both with the
// statement prepared once, as the server prepares it. A second case sends a
// new statement text on every call (nothing can be prepared), through the
// server and straight with libpq. Beside the wall times it prints the CPU
// each path took per call in this program, in the proxy (the server or
// pgbouncer) and in the database backend, which a busy machine disturbs
// far less than wall times.
//
//   bench_server_roundtrip DIR [ROUNDS]
//
// DIR is a running installation made by `velmoractl init --dir DIR --port P
// --demo`. The bench starts and stops its own velmora-server (from
// $VELMORA_SERVER_BIN or the build) and pgbouncer (from $PGBOUNCER_BIN or
// /usr/sbin/pgbouncer) on free ports; the first demo student logs in.

#include "installation_server.h"
#include "tools/wire_client.h"

#include <libpq-fe.h>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr const char* kScrambledKey = "9FtoKnAlgRx";

struct Figures {
    double median = 0, p95 = 0;
};

Figures Summarise(std::vector<double> micros) {
    std::sort(micros.begin(), micros.end());
    return {micros[micros.size() / 2], micros[micros.size() * 95 / 100]};
}

bool DemoLogin(const std::string& dir, std::string& login, std::string& password) {
    std::ifstream in(dir + "/demo-logins.csv");
    std::string line;
    while (std::getline(in, line)) {
        std::stringstream fields(line);
        std::string role;
        std::getline(fields, role, ',');
        if (role != "student") continue;
        std::getline(fields, login, ',');
        std::getline(fields, password, ',');
        while (!password.empty() && password.back() == '\r') password.pop_back();
        return true;
    }
    return false;
}

bool PortFree(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    const bool free = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return free;
}

// A libpq connection as the gateway, then with the student's role and
// identity for the whole session (what the server sets per transaction).
PGconn* ConnectAs(const std::string& conninfo, const std::string& login, std::string& error) {
    PGconn* conn = PQconnectdb(conninfo.c_str());
    if (PQstatus(conn) != CONNECTION_OK) {
        error = PQerrorMessage(conn);
        PQfinish(conn);
        return nullptr;
    }
    const char* values[] = {login.c_str()};
    PQclear(
        PQexecParams(conn, "SELECT set_config('velmora.login', $1, false)", 1, nullptr, values, nullptr, nullptr, 0));
    PQclear(PQexec(conn, "SET DateStyle = 'ISO, DMY'"));
    PQclear(PQexec(conn, "SET search_path = dt, public"));
    PQclear(PQexec(conn, "SET ROLE velmora_student"));
    return conn;
}

// CPU time (ns) the threads of a process have run, from the scheduler's
// own count: on a shared machine, where wall times wander with the other
// load, what each path costs in CPU stays comparable.
std::uint64_t CpuNanos(pid_t pid) {
    std::uint64_t total = 0;
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        std::ifstream in(task.path() / "schedstat");
        std::uint64_t ns = 0;
        if (in >> ns) total += ns;
    }
    return total;
}

std::uint64_t CpuNanos(const std::vector<pid_t>& pids) {
    std::uint64_t total = 0;
    for (pid_t pid : pids) total += CpuNanos(pid);
    return total;
}

std::uint64_t ThisThreadCpuNanos() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<std::uint64_t>(t.tv_sec) * 1000000000ULL + static_cast<std::uint64_t>(t.tv_nsec);
}

// Backends of the gateway found by a query on the given connection.
std::vector<pid_t> BackendPids(PGconn* conn, const std::string& where) {
    std::vector<pid_t> pids;
    PGresult* r = PQexec(conn, ("SELECT pid FROM pg_stat_activity WHERE usename = 'velmora_gateway' AND " + where).c_str());
    for (int i = 0; i < PQntuples(r); ++i) pids.push_back(static_cast<pid_t>(std::atol(PQgetvalue(r, i, 0))));
    PQclear(r);
    return pids;
}

bool OneRow(PGresult* r) {
    const bool ok = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1;
    PQclear(r);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_server_roundtrip DIR [ROUNDS]\n");
        return 2;
    }
    const std::string dir = argv[1];
    const int rounds = argc > 2 ? std::max(100, std::atoi(argv[2])) : 3000;
    std::string error;
    auto installation = velmora::bench::ReadInstallation(dir, error);
    if (!installation) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    std::string login, password;
    if (!DemoLogin(dir, login, password)) {
        std::fprintf(stderr, "no demo student in %s/demo-logins.csv\n", dir.c_str());
        return 2;
    }
    const char* bouncerBin = std::getenv("PGBOUNCER_BIN");
    const std::string bouncer = bouncerBin ? bouncerBin : "/usr/sbin/pgbouncer";

    // A work folder the unprivileged children may read.
    const std::filesystem::path work =
        std::filesystem::temp_directory_path() / ("velmora-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(work);
    ::chmod(work.c_str(), 0755);
    const passwd* nobody = ::getpwnam("nobody");
    const bool root = ::geteuid() == 0;
    struct Cleanup {
        std::filesystem::path path;
        ~Cleanup() {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    } cleanup{work};

    // The records server on a free enciphered port.
    int serverPort = 0;
    for (int p = 7779; p >= 7771 && !serverPort; --p)
        if (PortFree(p)) serverPort = p;
    if (!serverPort) {
        std::fprintf(stderr, "no free enciphered port (7771..7779)\n");
        return 1;
    }
    velmora::bench::DaemonServer serverProcess(*installation, serverPort, {});
    if (!serverProcess.Start(kScrambledKey, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }

    // PgBouncer, session pooling, on a free port.
    const int bouncerPort = velmora::bench::FreeLoopbackPort();
    {
        std::ofstream users(work / "userlist.txt");
        users << "\"velmora_gateway\" \"" << installation->gatewayPassword << "\"\n";
        std::ofstream ini(work / "pgbouncer.ini");
        ini << "[databases]\n"
            << installation->cluster.database << " = host=127.0.0.1 port=" << installation->cluster.port
            << " dbname=" << installation->cluster.database << "\n"
            << "[pgbouncer]\nlisten_addr = 127.0.0.1\nlisten_port = " << bouncerPort
            << "\nauth_type = scram-sha-256\nauth_file = " << (work / "userlist.txt").string()
            << "\npool_mode = session\nmax_client_conn = 20\ndefault_pool_size = 4\n"
            << "logfile = " << (work / "pgbouncer.log").string()
            << "\nunix_socket_dir =\nignore_startup_parameters = extra_float_digits\n";
    }
    if (root && nobody) {
        for (const char* f : {"userlist.txt", "pgbouncer.ini"})
            [[maybe_unused]] int rc = ::chown((work / f).c_str(), nobody->pw_uid, nobody->pw_gid);
        [[maybe_unused]] int rc = ::chown(work.c_str(), nobody->pw_uid, nobody->pw_gid);
    }
    velmora::bench::ChildProcess bouncerProcess;
    std::vector<std::string> bouncerArgs = {bouncer};
    if (root) bouncerArgs.insert(bouncerArgs.end(), {"-u", "nobody"});
    bouncerArgs.push_back((work / "pgbouncer.ini").string());
    if (!bouncerProcess.Start(bouncerArgs, (work / "pgbouncer.out").string())) {
        std::fprintf(stderr, "cannot start %s (Debian package pgbouncer)\n", bouncer.c_str());
        return 1;
    }

    // Connect all three, waiting for the two programs to listen.
    velmora::tools::WireClient client;
    bool connected = false;
    for (int i = 0; i < 100 && !connected; ++i) {
        connected = client.Connect("127.0.0.1", serverPort, kScrambledKey, error);
        if (!connected) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    auto loggedIn = connected ? client.Login("QV3STUD", "1,400", login, password)
                              : velmora::tools::Answer<velmora::wire::LoginAnswer>{};
    if (!loggedIn || !loggedIn.value->accepted) {
        std::fprintf(stderr, "cannot log in through the server on port %d: %s %s\n", serverPort, error.c_str(),
                     loggedIn.error.c_str());
        return 1;
    }
    PGconn* direct = ConnectAs(installation->Conninfo(), login, error);
    PGconn* pooled = nullptr;
    const std::string bouncerConninfo = "host=127.0.0.1 port=" + std::to_string(bouncerPort) +
                                        " dbname=" + installation->cluster.database +
                                        " user=velmora_gateway password=" + installation->gatewayPassword;
    for (int i = 0; i < 100 && direct && !pooled; ++i) {
        pooled = ConnectAs(bouncerConninfo, login, error);
        if (!pooled) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!direct || !pooled) {
        std::fprintf(stderr, "libpq: %s\n", error.c_str());
        return 1;
    }

    const std::string statement = "select ID from STUD";
    velmora::dialect::TranslationCache translations;
    const std::string translated = translations.Translate(statement)->sql;
    for (PGconn* c : {direct, pooled}) {
        PGresult* r = PQprepare(c, "one_row", translated.c_str(), 0, nullptr);
        if (PQresultStatus(r) != PGRES_COMMAND_OK) {
            std::fprintf(stderr, "prepare: %s", PQresultErrorMessage(r));
            return 1;
        }
        PQclear(r);
    }

    // What the server's per-transaction identity costs on the database
    // side: the same prepared statement, pipelined behind the identity
    // statement the server sends, as the gateway (no session role).
    PGconn* identityConn = PQconnectdb(installation->Conninfo().c_str());
    PQclear(PQexec(identityConn, "SET DateStyle = 'ISO, DMY'; SET search_path = dt, public"));
    PQclear(PQprepare(identityConn, "identity",
                      "SELECT set_config('velmora.login', $1, true), set_config('velmora.address', $2, true), "
                      "set_config('role', $3, true)",
                      3, nullptr));
    PQclear(PQprepare(identityConn, "one_row", translated.c_str(), 0, nullptr));
    const std::string address = "127.0.0.1", role = "velmora_student";
    auto withIdentity = [&] {
        const char* values[] = {login.c_str(), address.c_str(), role.c_str()};
        if (!PQenterPipelineMode(identityConn)) return false;
        PQsendQueryPrepared(identityConn, "identity", 3, values, nullptr, nullptr, 0);
        PQsendQueryPrepared(identityConn, "one_row", 0, nullptr, nullptr, nullptr, 0);
        PQpipelineSync(identityConn);
        bool ok = true;
        for (int i = 0; i < 2; ++i) {
            PGresult* r = PQgetResult(identityConn);
            if (i == 1) ok = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1;
            PQclear(r);
            while (PGresult* more = PQgetResult(identityConn)) PQclear(more);
        }
        PQclear(PQgetResult(identityConn));  // the sync
        PQexitPipelineMode(identityConn);
        return ok;
    };

    // The new-text case: a different constant each call, so neither side
    // can reuse a translation or a prepared statement.
    int fresh = 0;
    auto newText = [&](bool translatedForm) {
        const std::string n = std::to_string(++fresh);
        const std::string sql = "select ID from STUD where " + n + " = " + n;
        return translatedForm ? translations.Translate(sql)->sql : sql;
    };

    // Who does the work of each path besides this program: the proxy (the
    // records server or pgbouncer) and the database backend.
    const std::string directPid = std::to_string(PQbackendPID(direct));
    const std::string identityPid = std::to_string(PQbackendPID(identityConn));
    const std::vector<pid_t> serverBackends =
        BackendPids(identityConn, "application_name = 'velmora-server'");
    const std::vector<pid_t> bouncerBackends =
        BackendPids(identityConn, "application_name <> 'velmora-server' AND pid <> pg_backend_pid() AND pid NOT IN (" +
                                      directPid + ", " + identityPid + ")");
    const std::vector<pid_t> directBackend = {PQbackendPID(direct)};
    const std::vector<pid_t> identityBackend = {PQbackendPID(identityConn)};
    const std::vector<pid_t> serverProxy = {serverProcess.Pid()};
    const std::vector<pid_t> bouncerProxy = {bouncerProcess.Pid()};
    const std::vector<pid_t> none;

    struct Path {
        const char* name;
        std::function<bool()> call;
        std::vector<double> micros;
        const std::vector<pid_t>* proxy = nullptr;
        const std::vector<pid_t>* backends = nullptr;
        std::uint64_t clientNs = 0, proxyNs = 0, databaseNs = 0;
    };
    std::vector<Path> paths;
    paths.push_back({"server prepared",
                     [&] {
                         auto rows = client.Open(statement);
                         return rows && rows.value->rows.size() == 1;
                     },
                     {},
                     &serverProxy,
                     &serverBackends});
    paths.push_back({"libpq prepared",
                     [&] { return OneRow(PQexecPrepared(direct, "one_row", 0, nullptr, nullptr, nullptr, 0)); },
                     {},
                     &none,
                     &directBackend});
    paths.push_back({"pgbouncer prepared",
                     [&] { return OneRow(PQexecPrepared(pooled, "one_row", 0, nullptr, nullptr, nullptr, 0)); },
                     {},
                     &bouncerProxy,
                     &bouncerBackends});
    paths.push_back({"libpq + identity", withIdentity, {}, &none, &identityBackend});
    paths.push_back({"server new text",
                     [&] {
                         auto rows = client.Open(newText(false));
                         return rows && rows.value->rows.size() == 1;
                     },
                     {},
                     &serverProxy,
                     &serverBackends});
    // The direct side gets the already translated text: its translation is
    // not part of what it is measured for.
    std::vector<std::string> directTexts;
    paths.push_back({"libpq new text",
                     [&] {
                         const std::string sql = directTexts.back();
                         return OneRow(PQexecParams(direct, sql.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0));
                     },
                     {},
                     &none,
                     &directBackend});

    for (auto& p : paths) p.micros.reserve(static_cast<std::size_t>(rounds));
    const int warmUp = rounds / 10;
    for (int i = 0; i < warmUp + rounds; ++i) {
        directTexts.push_back(newText(true));
        // Interleaved, in a rotating order so none always runs first.
        for (std::size_t k = 0; k < paths.size(); ++k) {
            Path& p = paths[(k + static_cast<std::size_t>(i)) % paths.size()];
            const std::uint64_t proxy0 = CpuNanos(*p.proxy), database0 = CpuNanos(*p.backends);
            const std::uint64_t client0 = ThisThreadCpuNanos();
            const auto t0 = Clock::now();
            const bool ok = p.call();
            const auto t1 = Clock::now();
            const std::uint64_t client1 = ThisThreadCpuNanos();
            if (!ok) {
                std::fprintf(stderr, "%s failed: %s\n", p.name, PQerrorMessage(direct));
                return 1;
            }
            if (i >= warmUp) {
                p.micros.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
                p.clientNs += client1 - client0;
                p.proxyNs += CpuNanos(*p.proxy) - proxy0;
                p.databaseNs += CpuNanos(*p.backends) - database0;
            }
        }
        if (directTexts.size() > 4) directTexts.erase(directTexts.begin());
    }
    PQfinish(direct);
    PQfinish(pooled);
    PQfinish(identityConn);
    client.Disconnect();

    std::printf("one-row select, %d interleaved rounds on loopback (microseconds); server on enciphered port %d\n",
                rounds, serverPort);
    std::printf("  %-20s %8s %8s   %s\n", "", "wall", "", "CPU per call");
    std::printf("  %-20s %8s %8s   %8s %8s %8s\n", "", "median", "p95", "client", "proxy", "database");
    std::vector<Figures> f;
    for (const auto& p : paths) {
        f.push_back(Summarise(p.micros));
        const double calls = static_cast<double>(p.micros.size()) * 1000.0;
        std::printf("  %-20s %8.1f %8.1f   %8.1f %8.1f %8.1f\n", p.name, f.back().median, f.back().p95,
                    static_cast<double>(p.clientNs) / calls, static_cast<double>(p.proxyNs) / calls,
                    static_cast<double>(p.databaseNs) / calls);
    }
    std::printf("  ratio server / libpq prepared      %.2fx (median)\n", f[0].median / f[1].median);
    std::printf("  ratio server / pgbouncer prepared  %.2fx (median)\n", f[0].median / f[2].median);
    std::printf("  ratio pgbouncer / libpq prepared   %.2fx (median)\n", f[2].median / f[1].median);
    std::printf("  ratio libpq + identity / libpq     %.2fx (median)\n", f[3].median / f[1].median);
    std::printf("  ratio server / libpq + identity    %.2fx (median)\n", f[0].median / f[3].median);
    std::printf("  ratio server / libpq, new text     %.2fx (median)\n", f[4].median / f[5].median);
    return 0;
}
