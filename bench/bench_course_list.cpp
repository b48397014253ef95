// The course list of the declaration window (every active class of the
// student's department and period, with its eligibility code, grade and
// saved state) through the records server, for the demo student whose list
// is longest. Prints the median and percentiles over many runs.
//
//   bench_course_list DIR [RUNS]
//
// DIR is a running installation made by `velmoractl init --dir DIR --port P --demo`.

#include "cluster_info.h"
#include "server/config.h"
#include "server/dialect/translation_cache.h"
#include "server/listener.h"
#include "server/session.h"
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

std::string CourseListSql(const std::string& login, const std::string& dept, const std::string& period) {
    const std::string q = "'" + login + "'";
    return "select   c1.NAME, c2.DIMO  , SUBSTR(c2.ID,3,12) as IDX  , F_STUD_CLASS_CANDHL(" + q +
           ",c1.PRGID) as CANDHL   , F_STUD_CLASSDEG    (" + q + ",c1.ID) as DEG ,c2.SEM  , F_CLASSD_DHL (c1.ID, " + q +
           ") as HASTEL  , F_CLASSD_INF1(c1.ID, " + q +
           ") as CLASSDINF1  , c2.HOURS,c2.FORTOSERG, c2.XARAKTHR, c2.ALYSID, c2.HR_ASKHS  , c2.MASTID, c2.ISYPOXR  , "
           "c1.ID as ID_CLASSID, c1.CNT_MED , c1.NEED_MED   from CLASS c1, DEPTPRG c2  where c1.ID like '" +
           dept + period + "%' and c1.PRGID=c2.ID and c1.ISACTIVE='1'  order by c2.ORD1,c1.ID ";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_course_list DIR [RUNS]\n");
        return 2;
    }
    const std::string dir = argv[1];
    const int runs = argc > 2 ? std::max(10, std::atoi(argv[2])) : 500;
    auto cluster = velmora::db::readClusterInfo(dir + "/velmora.conf");
    if (!cluster) {
        std::fprintf(stderr, "cannot read %s/velmora.conf\n", dir.c_str());
        return 2;
    }
    std::ifstream passFile(dir + "/gateway.pass");
    std::string gatewayPassword;
    std::getline(passFile, gatewayPassword);

    using namespace velmora::server;
    ServerConfig config;
    config.database = velmora::db::tcpConninfo(*cluster, "velmora_gateway", gatewayPassword, cluster->database);
    ShutdownSignal shutdown;
    velmora::dialect::TranslationCache translations;
    ServerContext context{config, "", nullptr, shutdown, translations};
    Listener listener("127.0.0.1", 0, 8, shutdown);
    std::string error;
    if (!listener.Open(error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    std::thread server([&] { listener.Serve([&](int fd, const std::string& peer) { RunSession(fd, peer, context); }); });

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
        if (!client.Connect("127.0.0.1", listener.BoundPort(), "", error) ||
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
        shutdown.Raise();
        server.join();
        return 1;
    }
    velmora::tools::WireClient client;
    client.Connect("127.0.0.1", listener.BoundPort(), "", error);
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
    shutdown.Raise();
    server.join();
    std::sort(ms.begin(), ms.end());
    std::printf("course list of %s (%zu classes), %zu runs through the server\n", best->login.c_str(), best->rows,
                ms.size());
    std::printf("  median %.2f ms  p95 %.2f ms  min %.2f ms  max %.2f ms  (target: median under 20 ms)\n",
                ms[ms.size() / 2], ms[ms.size() * 95 / 100], ms.front(), ms.back());
    return 0;
}
