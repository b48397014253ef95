// The course list of the declaration window (every active class of the
// student's department and period, with its eligibility code, grade and
// saved state) through the records server, for the demo student whose list
// is longest. Prints the median and percentiles over many runs.
//
//   bench_course_list DIR [RUNS]
//
// DIR is a running installation made by `velmoractl init --dir DIR --port P --demo`.

#include "installation_server.h"
#include "tools/wire_client.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using velmora::bench::CourseListSql;

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_course_list DIR [RUNS]\n");
        return 2;
    }
    const std::string dir = argv[1];
    const int runs = argc > 2 ? std::max(10, std::atoi(argv[2])) : 500;
    std::string error;
    auto installation = velmora::bench::ReadInstallation(dir, error);
    if (!installation) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    velmora::bench::InProcessServer server(*installation, 8);
    if (!server.Start(error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }

    // The students of the demo's departments; the longest list wins.
    struct Candidate {
        std::string login, password, sql;
        std::size_t rows = 0;
    };
    std::vector<Candidate> candidates;
    std::ifstream logins(dir + "/demo-logins.csv");
    for (std::string line; std::getline(logins, line);) {
        std::stringstream fields(line);
        std::string role, login, password;
        std::getline(fields, role, ',');
        std::getline(fields, login, ',');
        std::getline(fields, password, ',');
        if (role == "student" || role == "nursing-student" || role == "calendar-student")
            candidates.push_back({login, password, {}, 0});
    }
    Candidate* best = nullptr;
    for (auto& c : candidates) {
        velmora::tools::WireClient client;
        if (!client.Connect("127.0.0.1", server.Port(), "", error) ||
            !client.Login("QV3STUD", "1,400", c.login, c.password))
            continue;
        const std::string dept = c.login.substr(0, 2);
        auto period = client.Open("select REG_PERIOD from DEPT where ID='" + dept + "'");
        if (!period || period.value->rows.empty() || !period.value->rows[0][0]) continue;
        c.sql = CourseListSql(c.login, dept, std::get<std::string>(*period.value->rows[0][0]));
        auto rows = client.Open(c.sql);
        if (rows) c.rows = rows.value->rows.size();
        if (!best || c.rows > best->rows) best = &c;
    }
    if (!best || best->rows == 0) {
        std::fprintf(stderr, "no demo student with a course list\n");
        return 1;
    }
    velmora::tools::WireClient client;
    client.Connect("127.0.0.1", server.Port(), "", error);
    client.Login("QV3STUD", "1,400", best->login, best->password);
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = Clock::now();
        auto rows = client.Open(best->sql);
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        if (!rows) {
            std::fprintf(stderr, "course list failed: %s\n", rows.error.c_str());
            break;
        }
    }
    client.Disconnect();
    std::sort(ms.begin(), ms.end());
    std::printf("course list of %s (%zu classes), %zu runs through the server\n", best->login.c_str(), best->rows,
                ms.size());
    std::printf("  median %.2f ms  p95 %.2f ms  min %.2f ms  max %.2f ms  (target: median under 20 ms)\n",
                ms[ms.size() / 2], ms[ms.size() * 95 / 100], ms.front(), ms.back());
    return 0;
}
