// Load driver: many simulated students file their course declaration at
// once through an in-process records server, the way the client does it:
// log in, check that declarations are open, find or open the registration,
// read the course list with eligibility, save the choice as one stamped
// block, run the finalisation check, finalise. Prints throughput and
// latency percentiles per step.
//
//   load_declarations DIR [STUDENTS] [THREADS]
//
// DIR is a running installation made by `velmoractl init --dir DIR --port P
// --demo`. The run finalises the declarations of the demo's load-student
// logins, so use a fresh demo installation.

#include "installation_server.h"
#include "tools/wire_client.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <mutex>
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
        std::printf("  %-22s %6s %9s %9s %9s\n", "step", "count", "median", "p95", "max");
        for (const char* step : {"login", "open check", "registration", "course list", "save block", "finalise check",
                                 "finalise", "whole road"}) {
            auto it = samples_.find(step);
            if (it == samples_.end()) continue;
            std::vector<double> v = it->second;
            std::sort(v.begin(), v.end());
            std::printf("  %-22s %6zu %8.2fms %8.2fms %8.2fms\n", step, v.size(), v[v.size() / 2],
                        v[std::min(v.size() - 1, v.size() * 95 / 100)], v.back());
        }
    }

private:
    mutable std::mutex mutex_;
    std::map<std::string, std::vector<double>> samples_;
};

// One student's road; false with the reason when a step fails.
bool Road(int port, const Login& who, Timings& timings, std::string& why) {
    const auto start = Clock::now();
    auto lap = [&, t = Clock::now()](const char* step) mutable {
        const auto now = Clock::now();
        timings.Add(step, std::chrono::duration<double, std::milli>(now - t).count());
        t = now;
    };
    WireClient client;
    if (!client.Connect("127.0.0.1", port, "", why)) return false;
    auto login = client.Login("QV3STUD", "1,400", who.login, who.password);
    if (!login || !login.value->accepted) {
        why = "login refused: " + login.error;
        return false;
    }
    lap("login");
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
    timings.Add("whole road", std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: load_declarations DIR [STUDENTS] [THREADS]\n");
        return 2;
    }
    const std::string dir = argv[1];
    std::string error;
    auto installation = velmora::bench::ReadInstallation(dir, error);
    if (!installation) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    std::vector<Login> students = LoadStudents(dir);
    const std::size_t wanted = argc > 2 ? static_cast<std::size_t>(std::max(1, std::atoi(argv[2]))) : students.size();
    students.resize(std::min(wanted, students.size()));
    const int threads = argc > 3 ? std::max(1, std::atoi(argv[3])) : 8;
    if (students.empty()) {
        std::fprintf(stderr, "no load-student logins in %s/demo-logins.csv\n", dir.c_str());
        return 2;
    }
    velmora::bench::InProcessServer server(*installation, threads + 4);
    if (!server.Start(error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }

    Timings timings;
    std::atomic<std::size_t> next{0};
    std::atomic<int> failures{0};
    std::mutex printMutex;
    const auto start = Clock::now();
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&] {
            for (std::size_t i = next++; i < students.size(); i = next++) {
                std::string why;
                if (!Road(server.Port(), students[i], timings, why)) {
                    ++failures;
                    std::lock_guard lock(printMutex);
                    std::fprintf(stderr, "%s: %s\n", students[i].login.c_str(), why.c_str());
                }
            }
        });
    }
    for (auto& w : workers) w.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();

    std::printf("declaration road: %zu students, %d threads, %d failed, %.2f s, %.1f students/s\n",
                students.size(), threads, failures.load(), seconds, static_cast<double>(students.size()) / seconds);
    timings.Print();
    return failures == 0 ? 0 : 1;
}
