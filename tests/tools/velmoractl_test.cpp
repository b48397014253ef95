// velmoractl start --pool-size N: the records server's pool and PostgreSQL's
// max_connections (the pool and room for admin work) follow N, a change on a
// running installation restarts the database so it takes effect, and a size
// outside the server's range is refused before anything changes. Builds its
// own cluster beside the fixture's and removes it.

#include "tests/server/free_port.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

namespace velmora::tools::test {
namespace {

struct CommandRun {
    int status = -1;
    std::string out;
};

CommandRun RunCommand(const std::string& command) {
    CommandRun run;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen((command + " 2>&1").c_str(), "r"), pclose);
    std::array<char, 512> buffer{};
    while (fgets(buffer.data(), buffer.size(), pipe.get()) != nullptr) run.out += buffer.data();
    const int raw = pclose(pipe.release());
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
}


// A folder with an installation in it, stopped and removed at the end
// whatever happens.
struct ScratchInstallation {
    std::string folder;
    std::string dir;
    ScratchInstallation() {
        char name[] = "/tmp/velmora-ctl.XXXXXX";
        if (::mkdtemp(name) != nullptr) folder = name;
        dir = folder + "/installation";
        if (::getuid() == 0) RunCommand("chown postgres:postgres " + folder);
    }
    ~ScratchInstallation() {
        RunCommand(Ctl() + " stop --dir " + dir);
        if (folder.rfind("/tmp/velmora-ctl.", 0) == 0) RunCommand("rm -rf " + folder);
    }
    static std::string Ctl() { return std::string("VELMORA_SERVER_BIN=") + VELMORA_SERVER + " " + VELMORACTL; }
};

// The pool_size line velmoractl wrote into the server's configuration.
std::string ConfiguredPool(const std::string& dir) {
    std::ifstream in(dir + "/velmora-server.conf");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("pool_size = ", 0) == 0) return line.substr(12);
    return "";
}

TEST(VelmoractlPoolSize, MaxConnectionsFollowsThePoolAndSizesOutsideTheRangeAreRefused) {
    ScratchInstallation scratch;
    ASSERT_FALSE(scratch.folder.empty());
    const int port = FreePort();
    const CommandRun init = RunCommand(ScratchInstallation::Ctl() + " init --dir " + scratch.dir + " --port " +
                                std::to_string(port));
    ASSERT_EQ(init.status, 0) << init.out;
    const std::string serverPort = std::to_string(FreePort());
    auto maxConnections = [&] {
        return RunCommand(ScratchInstallation::Ctl() + " psql --dir " + scratch.dir +
                          " -- -d postgres -Atc 'show max_connections'")
            .out;
    };
    struct Case {
        std::string poolSize;
        bool accepted;
        // What holds after the command: the last accepted size stays.
        std::string maxConnections;
        std::string configuredPool;
    };
    const Case cases[] = {
        {"1", true, "21\n", "1"},        // the smallest pool
        {"0", false, "21\n", "1"},       // below the range
        {"10001", false, "21\n", "1"},   // above the server's range
        {"many", false, "21\n", "1"},    // not a number
        {"35", true, "55\n", "35"},      // a change while running restarts the database
        {"35", true, "55\n", "35"},      // the same size again: nothing to change
    };
    for (const Case& c : cases) {
        const CommandRun start = RunCommand(ScratchInstallation::Ctl() + " start --dir " + scratch.dir + " --server-port " +
                                     serverPort + " --pool-size " + c.poolSize);
        if (c.accepted) {
            EXPECT_EQ(start.status, 0) << c.poolSize << ": " << start.out;
            EXPECT_NE(start.out.find("server: running"), std::string::npos) << c.poolSize << ": " << start.out;
        } else {
            EXPECT_NE(start.status, 0) << c.poolSize << ": " << start.out;
            EXPECT_NE(start.out.find("--pool-size must be"), std::string::npos) << c.poolSize << ": " << start.out;
        }
        EXPECT_EQ(maxConnections(), c.maxConnections) << c.poolSize;
        EXPECT_EQ(ConfiguredPool(scratch.dir), c.configuredPool) << c.poolSize;
    }
}

}  // namespace
}  // namespace velmora::tools::test
