// velmoractl init --demo --scale N --today D: N times the students, with
// their histories, on a demo built around the given day. Builds its own
// cluster (scale 2) beside the fixture's and removes it.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "db_test_support.h"

namespace velmora::db::test {
namespace {

std::string runCommand(const std::string& command, int& status) {
    std::string out;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen((command + " 2>&1").c_str(), "r"), pclose);
    std::array<char, 512> buf{};
    while (fgets(buf.data(), buf.size(), pipe.get()) != nullptr) {
        out += buf.data();
    }
    status = pclose(pipe.release());
    return out;
}

int freePort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0) {
        port = ntohs(addr.sin_port);
    }
    close(fd);
    return port;
}

// A folder with a cluster in it, stopped and removed at the end whatever happens.
struct ScratchCluster {
    std::string folder;
    std::string dir;
    ScratchCluster() {
        char name[] = "/tmp/velmora-pg.XXXXXX";
        if (mkdtemp(name) != nullptr) folder = name;
        dir = folder + "/cluster";
        int status = 0;
        if (getuid() == 0) runCommand("chown postgres:postgres " + folder, status);
    }
    ~ScratchCluster() {
        int status = 0;
        runCommand(std::string(VELMORACTL) + " stop --dir " + dir, status);
        if (folder.rfind("/tmp/velmora-pg.", 0) == 0) runCommand("rm -rf " + folder, status);
    }
};

// Counts that grow with the students.
Rows storyCounts(Connection& c) {
    return c.query(
        "SELECT (SELECT count(*) FROM dt.stud WHERE deptid = 'DE') AS de, "
        "(SELECT count(*) FROM dt.stud WHERE deptid = 'DN') AS dn, "
        "(SELECT count(*) FROM dt.stud WHERE deptid = 'DT') AS dtc, "
        "(SELECT count(*) FROM dt.studreg) AS registrations, (SELECT count(*) FROM dt.classd) AS declarations, "
        "(SELECT count(*) FROM dt.stgrad WHERE deg >= 5) AS passed");
}

double ratio(const Rows& a, const Rows& b, const char* column) {
    return std::stod(*a.at(0, column)) / std::stod(*b.at(0, column));
}

TEST(DemoScale, TwiceTheStudentsWithTheirHistoriesAroundTheGivenDay) {
    ScratchCluster scratch;
    ASSERT_FALSE(scratch.folder.empty());
    const int port = freePort();
    ASSERT_GT(port, 0);
    int status = 0;
    const auto out = runCommand(std::string(VELMORACTL) + " init --dir " + scratch.dir + " --port " +
                                    std::to_string(port) + " --demo --scale 2 --today 2027-03-10",
                                status);
    ASSERT_EQ(status, 0) << out;
    auto info = readClusterInfo(scratch.dir + "/velmora.conf");
    ASSERT_TRUE(info);
    Connection scaled(adminConninfo(*info));
    Connection base(adminConninfo(fixtureCluster()));

    // The day: March 2027 is the spring of 2026-27, the first term of 2027.
    EXPECT_EQ(scaled.scalar("SELECT dt.today()::text"), "2027-03-10");
    EXPECT_EQ(scaled.scalar("SELECT string_agg(id || ':' || reg_period || ':' || dt.f_dept_candhl(id), ',' "
                            "ORDER BY id) FROM dt.dept WHERE reg_period IS NOT NULL"),
              "DE:262:0,DN:262:0,DT:271:0");
    EXPECT_EQ(scaled.scalar("SELECT min(least(dtdeg1, dtdeg2, dtdeg3))::date::text FROM dt.class WHERE state = 1"),
              "2027-03-17");

    const auto two = storyCounts(scaled);
    const auto one = storyCounts(base);
    EXPECT_EQ(two.at(0, "de"), "80");
    EXPECT_EQ(two.at(0, "dn"), "80");
    EXPECT_EQ(two.at(0, "dtc"), "80");
    // Histories grow with the students (the grades are drawn per student).
    for (const char* column : {"registrations", "declarations", "passed"}) {
        EXPECT_GT(ratio(two, one, column), 1.6) << column;
        EXPECT_LT(ratio(two, one, column), 2.4) << column;
    }
    // Every active student beyond the five named ones is a load login; the
    // named logins are twelve.
    EXPECT_EQ(scaled.scalar("SELECT count(*) FROM dt.eaccount WHERE app_passw IS NOT NULL"),
              scaled.scalar("SELECT count(*) + 7 FROM dt.stud WHERE state = 1"));
}

}  // namespace
}  // namespace velmora::db::test
