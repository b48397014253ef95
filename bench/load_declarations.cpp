// Load driver: many simulated students, each its own session, file their
// course declaration at once through the records server program (the real
// velmora-server, started by the driver), the way the client does it: log
// in, check that declarations are open, find or open the registration, read
// the course list with eligibility, save the choice as one stamped block,
// run the finalisation check, finalise. Every student logs in first and
// stays logged in; then all run their road at the same time. Prints
// throughput, p50/p95/p99 per step, errors, and the memory of the server and
// of the database backends (private pages), idle and under load.
//
//   load_declarations DIR [STUDENTS] [POOL_SIZE] [--think-ms MS]
//
// A student reads each page before the next click: between two steps he
// pauses a random time between MS/2 and 3*MS/2 (default 5000 ms), and he
// starts his road at a random moment within the first MS. Step times never
// include the pauses. --think-ms 0 runs every road back to back, all
// starting at once: that measures a queue of requests, not students.
//
// DIR is a running installation made by `velmoractl init --dir DIR --port P
// --demo`. The run finalises the declarations of the demo's load-student
// logins, so use a fresh demo installation.

#include "installation_server.h"
#include "tools/wire_client.h"

#include <libpq-fe.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <sstream>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using velmora::tools::WireClient;

struct Login {
    std::string login, password;
};

std::vector<Login> LoadStudents(const std::string& dir) {
    std::vector<Login> out;
    std::ifstream in(dir + "/demo-logins.csv");
    for (std::string line; std::getline(in, line);) {
        std::stringstream fields(line);
        std::string role, login, password;
        std::getline(fields, role, ',');
        std::getline(fields, login, ',');
        std::getline(fields, password, ',');
        if (role == "load-student") out.push_back({login, password});
    }
    return out;
}

std::string Text(const velmora::wire::Cell& cell) {
    if (!cell) return {};
    if (auto* s = std::get_if<std::string>(&*cell)) return *s;
    if (auto* i = std::get_if<std::int64_t>(&*cell)) return std::to_string(*i);
    if (auto* d = std::get_if<double>(&*cell)) return std::to_string(static_cast<long long>(*d));
    return {};
}

class Timings {
public:
    void Add(const std::string& step, double ms) {
        std::lock_guard lock(mutex_);
        samples_[step].push_back(ms);
    }
    void Print() const {
        std::printf("  %-22s %6s %9s %9s %9s %9s\n", "step", "count", "p50", "p95", "p99", "max");
        for (const char* step : {"login", "open check", "registration", "course list", "save block", "finalise check",
                                 "finalise", "whole road"}) {
            auto it = samples_.find(step);
            if (it == samples_.end()) continue;
            std::vector<double> v = it->second;
            std::sort(v.begin(), v.end());
            std::printf("  %-22s %6zu %8.2fms %8.2fms %8.2fms %8.2fms\n", step, v.size(), v[v.size() / 2],
                        v[std::min(v.size() - 1, v.size() * 95 / 100)], v[std::min(v.size() - 1, v.size() * 99 / 100)],
                        v.back());
        }
    }

private:
    mutable std::mutex mutex_;
    std::map<std::string, std::vector<double>> samples_;
};

bool LogIn(WireClient& client, int port, const Login& who, Timings& timings, std::string& why) {
    const auto start = Clock::now();
    if (!client.Connect("127.0.0.1", port, "", why)) return false;
    auto login = client.Login("QV3STUD", "1,400", who.login, who.password);
    if (!login || !login.value->accepted) {
        why = "login refused: " + login.error;
        return false;
    }
    timings.Add("login", std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    return true;
}

// How long a student reads a page before his next step.
class ThinkTime {
public:
    ThinkTime(int meanMs, unsigned seed) : meanMs_(meanMs), random_(seed) {}
    // Before the first step: a random moment within one mean pause.
    void BeforeStart() { Sleep(std::uniform_int_distribution<int>(0, meanMs_)(random_)); }
    void BetweenSteps() { Sleep(std::uniform_int_distribution<int>(meanMs_ / 2, meanMs_ * 3 / 2)(random_)); }

private:
    void Sleep(int ms) {
        if (meanMs_ > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
    int meanMs_;
    std::mt19937 random_;
};

// One logged-in student's road; false with the reason when a step fails.
// The whole road's time is the sum of its steps, pauses left out.
bool Road(WireClient& client, const Login& who, ThinkTime& think, Timings& timings, std::string& why) {
    double busyMs = 0;
    auto lap = [&, t = Clock::now()](const char* step) mutable {
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t).count();
        timings.Add(step, ms);
        busyMs += ms;
        if (std::string_view(step) != "finalise") think.BetweenSteps();
        t = Clock::now();
    };
    const std::string dept = who.login.substr(0, 2);
    const std::string q = "'" + who.login + "'";
    auto open = client.Open("select F_DEPT_CANDHL ('" + dept + "') from DUAL");
    auto period = client.Open("select REG_PERIOD from DEPT where ID='" + dept + "'");
    if (!open || !period || period.value->rows.empty()) {
        why = "open check: " + open.error + period.error;
        return false;
    }
    lap("open check");
    const std::string per = Text(period.value->rows[0][0]);
    auto reg = client.Open("select ID from STUDREG where STID=" + q + " and PERID='" + per + "'");
    if (reg && reg.value->rows.empty()) {
        auto sem = client.Open("select MAX(SEM) from STUDREG where STID=" + q);
        const int next = sem && !sem.value->rows.empty() ? std::atoi(Text(sem.value->rows[0][0]).c_str()) + 1 : 1;
        auto inserted = client.Exec("insert into STUDREG(DEPTID,STID,DT,PERID,FINALIZED,SEM) values ('" + dept + "'," +
                                    q + ",TRUNC(SYSDATE),'" + per + "','0'," + std::to_string(next) + ")");
        client.Exec("commit");
        if (!inserted) {
            why = "registration: " + inserted.error;
            return false;
        }
        reg = client.Open("select ID from STUDREG where STID=" + q + " and PERID='" + per + "'");
    }
    if (!reg || reg.value->rows.empty()) {
        why = "registration: " + reg.error;
        return false;
    }
    const std::string streg = Text(reg.value->rows[0][0]);
    lap("registration");
    auto courses = client.Open(velmora::bench::CourseListSql(who.login, dept, per));
    if (!courses) {
        why = "course list: " + courses.error;
        return false;
    }
    lap("course list");
    std::string block = "BEGIN P1.USRID:='" + who.login + "';P1.USRIP:='127.0.0.1';   ";
    int chosen = 0;
    for (const auto& row : courses.value->rows) {
        if (Text(row[3]) != "1" || !Text(row[6]).empty() || chosen >= 4) continue;
        block += " insert into CLASSD(STREG,STID,CLID,TELIKO, MEDID) values (" + streg + "," + q + ",'" +
                 Text(row[15]) + "','0','' ) ;";
        ++chosen;
    }
    block += "   P1.USRID:=NULL; P1.USRIP:=NULL; COMMIT; END;";
    if (chosen > 0) {
        auto saved = client.Exec(block);
        if (!saved) {
            why = "save: " + saved.error;
            return false;
        }
    }
    lap("save block");
    auto check = client.Open("select F_DHLOSH_CHECK_FIN(" + streg + ") from DUAL");
    if (!check) {
        why = "check: " + check.error;
        return false;
    }
    lap("finalise check");
    if (check.value->rows.empty() || !check.value->rows[0][0]) {
        auto done = client.Exec("update STUDREG set FINALIZED=1 where ID=" + streg);
        client.Exec("commit");
        if (!done) {
            why = "finalise: " + done.error;
            return false;
        }
    }
    lap("finalise");
    timings.Add("whole road", busyMs);
    return true;
}

// Private memory of the server process and of the database backends it holds.
struct Memory {
    long serverKiB = 0, backendsKiB = 0;
    int backends = 0;
    int active = 0;       // backends running a statement
    int lockWaiters = 0;  // of them, waiting for a lock
};

Memory Measure(pid_t server, const std::string& conninfo) {
    Memory m;
    m.serverKiB = velmora::bench::PrivateKiB(server);
    PGconn* conn = PQconnectdb(conninfo.c_str());
    if (PQstatus(conn) == CONNECTION_OK) {
        PGresult* r = PQexec(conn,
                             "SELECT pid, state = 'active', wait_event_type IS NOT DISTINCT FROM 'Lock' "
                             "FROM pg_stat_activity WHERE application_name = 'velmora-server'");
        for (int i = 0; i < PQntuples(r); ++i) {
            m.backendsKiB += velmora::bench::PrivateKiB(static_cast<pid_t>(std::atol(PQgetvalue(r, i, 0))));
            ++m.backends;
            if (PQgetvalue(r, i, 1)[0] == 't') ++m.active;
            if (PQgetvalue(r, i, 2)[0] == 't') ++m.lockWaiters;
        }
        PQclear(r);
    }
    PQfinish(conn);
    return m;
}

// CPU seconds a process has used so far (user and system); 0 when gone.
double CpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    std::getline(in, text);
    const auto close = text.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    unsigned long long user = 0, system = 0;
    // Fields 3 to 15 of stat; utime and stime are 14 and 15.
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) user = std::stoull(field);
        if (i == 15) system = std::stoull(field);
    }
    return static_cast<double>(user + system) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// CPU seconds of each of the server's database backends.
std::map<pid_t, double> BackendCpu(const std::string& conninfo) {
    std::map<pid_t, double> out;
    PGconn* conn = PQconnectdb(conninfo.c_str());
    if (PQstatus(conn) == CONNECTION_OK) {
        PGresult* r = PQexec(conn, "SELECT pid FROM pg_stat_activity WHERE application_name = 'velmora-server'");
        for (int i = 0; i < PQntuples(r); ++i) {
            const auto pid = static_cast<pid_t>(std::atol(PQgetvalue(r, i, 0)));
            out[pid] = CpuSeconds(pid);
        }
        PQclear(r);
    }
    PQfinish(conn);
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    // A student reads a page for some seconds before his next click.
    constexpr int kDefaultThinkMs = 5000;
    int thinkMs = kDefaultThinkMs;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--think-ms" && i + 1 < argc)
            thinkMs = std::max(0, std::atoi(argv[++i]));
        else
            positional.push_back(arg);
    }
    if (positional.empty()) {
        std::fprintf(stderr, "usage: load_declarations DIR [STUDENTS] [POOL_SIZE] [--think-ms MS]\n");
        return 2;
    }
    const std::string dir = positional[0];
    std::string error;
    auto installation = velmora::bench::ReadInstallation(dir, error);
    if (!installation) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    std::vector<Login> students = LoadStudents(dir);
    const std::size_t wanted =
        positional.size() > 1 ? static_cast<std::size_t>(std::max(1, std::atoi(positional[1].c_str()))) : students.size();
    if (wanted > students.size())
        std::fprintf(stderr, "only %zu load-student logins in the demo; running %zu\n", students.size(),
                     students.size());
    students.resize(std::min(wanted, students.size()));
    const int poolSize = positional.size() > 2 ? std::max(1, std::atoi(positional[2].c_str())) : 20;
    if (students.empty()) {
        std::fprintf(stderr, "no load-student logins in %s/demo-logins.csv\n", dir.c_str());
        return 2;
    }
    velmora::bench::DaemonServer server(
        *installation, velmora::bench::FreeLoopbackPort(),
        {"pool_size=" + std::to_string(poolSize), "max_sessions=" + std::to_string(students.size() + 16),
         "max_prelogin_connections=" + std::to_string(students.size() + 16)});
    if (!server.Start("", error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    for (int i = 0; i < 100; ++i) {
        WireClient probe;
        if (probe.Connect("127.0.0.1", server.Port(), "", error)) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const Memory before = Measure(server.Pid(), installation->Conninfo());

    Timings timings;
    std::atomic<int> failures{0};
    std::atomic<std::size_t> loggedIn{0};
    std::mutex printMutex;
    const std::size_t n = students.size();
    std::vector<std::unique_ptr<WireClient>> clients(n);
    std::barrier allIn(static_cast<std::ptrdiff_t>(n + 1));
    std::barrier go(static_cast<std::ptrdiff_t>(n + 1));
    auto fail = [&](std::size_t i, const std::string& why) {
        ++failures;
        std::lock_guard lock(printMutex);
        std::fprintf(stderr, "%s: %s\n", students[i].login.c_str(), why.c_str());
    };
    std::vector<std::thread> workers;
    workers.reserve(n);
    const auto loginStart = Clock::now();
    for (std::size_t i = 0; i < n; ++i) {
        workers.emplace_back([&, i] {
            clients[i] = std::make_unique<WireClient>();
            std::string why;
            const bool in = LogIn(*clients[i], server.Port(), students[i], timings, why);
            if (in)
                ++loggedIn;
            else
                fail(i, why);
            allIn.arrive_and_wait();
            go.arrive_and_wait();
            ThinkTime think(thinkMs, static_cast<unsigned>(i) + 1);
            think.BeforeStart();
            if (in && !Road(*clients[i], students[i], think, timings, why)) fail(i, why);
        });
    }
    allIn.arrive_and_wait();
    const double loginSeconds = std::chrono::duration<double>(Clock::now() - loginStart).count();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // sessions settle
    const Memory idle = Measure(server.Pid(), installation->Conninfo());
    const double serverCpuBefore = CpuSeconds(server.Pid());
    const auto backendCpuBefore = BackendCpu(installation->Conninfo());
    const auto start = Clock::now();
    go.arrive_and_wait();
    Memory busy;
    // How busy the pool's backends are while the roads run: all of them
    // active means the database is the queue; few means it is elsewhere.
    long activeSum = 0, lockSum = 0, samples = 0;
    int activeMax = 0;
    std::thread sampler([&] {
        // The peak while the roads run, sampled.
        while (loggedIn.load() > 0 && std::chrono::duration<double>(Clock::now() - start).count() < 600) {
            const Memory m = Measure(server.Pid(), installation->Conninfo());
            if (m.serverKiB + m.backendsKiB > busy.serverKiB + busy.backendsKiB) busy = m;
            activeSum += m.active;
            lockSum += m.lockWaiters;
            activeMax = std::max(activeMax, m.active);
            ++samples;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    });
    for (auto& w : workers) w.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // Where the CPU went while the roads ran (this machine's cores are
    // shared by the driver, the server and the database).
    const double serverCpu = CpuSeconds(server.Pid()) - serverCpuBefore;
    double backendCpu = 0;
    for (const auto& [pid, after] : BackendCpu(installation->Conninfo())) {
        auto before = backendCpuBefore.find(pid);
        backendCpu += after - (before == backendCpuBefore.end() ? 0 : before->second);
    }
    loggedIn = 0;
    sampler.join();

    std::printf("declaration road: %zu concurrent students (each its own session), pool of %d, %d failed\n", n,
                poolSize, failures.load());
    if (thinkMs > 0)
        std::printf("  think time: %d to %d ms between steps, start within %d ms (--think-ms %d)\n", thinkMs / 2,
                    thinkMs * 3 / 2, thinkMs, thinkMs);
    else
        std::printf("  think time: none, every road back to back from the same moment (--think-ms 0)\n");
    std::printf("  logins: %.2f s; roads: %.2f s, %.1f students/s\n", loginSeconds, seconds,
                static_cast<double>(n) / seconds);
    timings.Print();
    std::printf("  CPU while the roads ran: server %.2f s, database backends %.2f s, over %.2f s on %ld cores\n",
                serverCpu, backendCpu, seconds, ::sysconf(_SC_NPROCESSORS_ONLN));
    if (samples > 0)
        std::printf("  pool backends running a statement: mean %.1f, max %d of %d; waiting for a lock: mean %.1f\n",
                    static_cast<double>(activeSum) / static_cast<double>(samples), activeMax, poolSize,
                    static_cast<double>(lockSum) / static_cast<double>(samples));
    auto kib = [](const Memory& m) { return m.serverKiB + m.backendsKiB; };
    std::printf("memory (private KiB)   %10s %10s %9s\n", "server", "backends", "count");
    std::printf("  before logins        %10ld %10ld %9d\n", before.serverKiB, before.backendsKiB, before.backends);
    std::printf("  %zu sessions idle   %10ld %10ld %9d\n", n, idle.serverKiB, idle.backendsKiB, idle.backends);
    std::printf("  peak under load      %10ld %10ld %9d\n", busy.serverKiB, busy.backendsKiB, busy.backends);
    std::printf("  per idle session: %.1f KiB (server and database together)\n",
                static_cast<double>(kib(idle) - kib(before)) / static_cast<double>(n));
    return failures == 0 ? 0 : 1;
}
