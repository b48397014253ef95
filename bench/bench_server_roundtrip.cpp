// Round trip of a one-row select through the records server, against the
// same statement sent straight to PostgreSQL with libpq, on loopback.
//
//   bench_server_roundtrip DIR [ROUNDS]
//
// DIR is an installation made by `velmoractl init --dir DIR --port P --demo`
// (running). The server runs in this process; the first demo student logs in.

#include "installation_server.h"
#include "tools/wire_client.h"

#include <libpq-fe.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Figures {
    double median = 0, p95 = 0, mean = 0;
};

Figures Summarise(std::vector<double> micros) {
    std::sort(micros.begin(), micros.end());
    Figures f;
    f.median = micros[micros.size() / 2];
    f.p95 = micros[micros.size() * 95 / 100];
    for (double m : micros) f.mean += m;
    f.mean /= static_cast<double>(micros.size());
    return f;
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
        return true;
    }
    return false;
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
    velmora::bench::InProcessServer server(*installation, 16);
    if (!server.Start(error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }

    const std::string statement = "select ID from STUD";
    velmora::tools::WireClient client;
    if (!client.Connect("127.0.0.1", server.Port(), "", error) ||
        !client.Login("QV3STUD", "1,400", login, password)) {
        std::fprintf(stderr, "cannot log in through the server: %s\n", error.c_str());
        return 1;
    }

    // The direct path: the same role, identity and (translated) statement.
    PGconn* conn = PQconnectdb(installation->Conninfo().c_str());
    if (PQstatus(conn) != CONNECTION_OK) {
        std::fprintf(stderr, "libpq: %s", PQerrorMessage(conn));
        return 1;
    }
    PQclear(PQexec(conn, ("SELECT set_config('velmora.login', '" + login + "', false)").c_str()));
    PQclear(PQexec(conn, "SET ROLE velmora_student"));
    const std::string direct = server.Translations().Translate(statement)->sql;

    std::vector<double> viaServer, viaLibpq;
    viaServer.reserve(static_cast<std::size_t>(rounds));
    viaLibpq.reserve(static_cast<std::size_t>(rounds));
    for (int i = 0; i < rounds / 10; ++i) {  // warm-up
        client.Open(statement);
        PQclear(PQexecParams(conn, direct.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0));
    }
    for (int i = 0; i < rounds; ++i) {
        auto t0 = Clock::now();
        auto rows = client.Open(statement);
        auto t1 = Clock::now();
        PGresult* r = PQexecParams(conn, direct.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0);
        auto t2 = Clock::now();
        if (!rows || PQresultStatus(r) != PGRES_TUPLES_OK || rows.value->rows.size() != 1) {
            std::fprintf(stderr, "statement failed: %s\n", rows.error.c_str());
            return 1;
        }
        PQclear(r);
        viaServer.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        viaLibpq.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count());
    }
    PQfinish(conn);
    client.Disconnect();

    const Figures s = Summarise(viaServer), d = Summarise(viaLibpq);
    std::printf("one-row select, %d rounds on loopback (microseconds)\n", rounds);
    std::printf("  %-16s median %8.1f  p95 %8.1f  mean %8.1f\n", "through server", s.median, s.p95, s.mean);
    std::printf("  %-16s median %8.1f  p95 %8.1f  mean %8.1f\n", "libpq direct", d.median, d.p95, d.mean);
    std::printf("  ratio (median)   %.2fx\n", s.median / d.median);
    return 0;
}
