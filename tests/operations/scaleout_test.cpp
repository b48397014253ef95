// Two records servers against one database behind HAProxy (TCP mode, the
// shipped config/haproxy.cfg): both serve logins, restarting one leaves the
// sessions of the other untouched, and each server sees the client's own
// address (from HAProxy's PROXY protocol header), not HAProxy's.

#include "server_fixture.h"

#include "tests/server/free_port.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

extern char** environ;

namespace velmora::server::test {
namespace {

using namespace std::chrono_literals;

constexpr const char* kHaproxy = "/usr/sbin/haproxy";

std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}


bool Listening(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return ok;
}

bool ListeningOnIpv6Loopback(int port) {
    const int fd = ::socket(AF_INET6, SOCK_STREAM, 0);
    sockaddr_in6 addr{};
    addr.sin6_family = AF_INET6;
    addr.sin6_addr = in6addr_loopback;
    addr.sin6_port = htons(static_cast<std::uint16_t>(port));
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return ok;
}

// A program with extra environment variables, its output into outFile.
pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env,
            const std::filesystem::path& outFile) {
    std::vector<std::string> owned = args;
    std::vector<char*> argv;
    for (auto& a : owned) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> ownedEnv = env;
    std::vector<char*> envp;
    for (auto& e : ownedEnv) envp.push_back(e.data());
    for (char** e = environ; *e; ++e) envp.push_back(*e);
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    if (posix_spawn(&pid, owned[0].c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// SIGTERM, then SIGKILL after a while; the exit status, or -1.
int Stop(pid_t pid) {
    if (pid <= 0) return -1;
    ::kill(pid, SIGTERM);
    for (int i = 0; i < 200; ++i) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::this_thread::sleep_for(50ms);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return -1;
}

// One command on HAProxy's admin socket; its answer.
std::string AdminCommand(const std::filesystem::path& socketPath, const std::string& command) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, socketPath.c_str(), sizeof addr.sun_path - 1);
    std::string answer;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
        const std::string line = command + "\n";
        if (::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size())) {
            char buffer[4096];
            ssize_t n;
            while ((n = ::read(fd, buffer, sizeof buffer)) > 0) answer.append(buffer, static_cast<std::size_t>(n));
        }
    }
    ::close(fd);
    return answer;
}

// How many lines of a log hold both texts.
int CountLines(const std::string& log, const std::string& a, const std::string& b) {
    std::istringstream lines(log);
    std::string line;
    int n = 0;
    while (std::getline(lines, line))
        if (line.find(a) != std::string::npos && line.find(b) != std::string::npos) ++n;
    return n;
}

class ScaleOutTest : public ServerTest {
protected:
    struct Instance {
        std::string name;
        int port = 0;
        std::filesystem::path config;
        std::filesystem::path log;
        pid_t pid = -1;
    };

    void SetUp() override {
        ServerTest::SetUp();
        work_ = foldersRoot().parent_path();
        ASSERT_TRUE(std::filesystem::exists(kHaproxy)) << kHaproxy << " is missing: scripts/install-deps.sh installs haproxy";
        // Started as root, the server gives root up for run_as_user.
        const std::string user = ::geteuid() == 0 ? "nobody" : "";
        for (const char* name : {"a", "b"}) {
            Instance instance;
            instance.name = name;
            instance.port = FreePort();
            instance.config = work_ / (std::string("server-") + name + ".conf");
            instance.log = work_ / (std::string("server-") + name + ".log");
            std::ofstream conf(instance.config);
            conf << "listen_address = 127.0.0.1\n"
                 << "listen_port = " << instance.port << "\n"
                 << "database = " << config().database << "\n"
                 << "cipher_key = " << kScrambledKey << "\n"
                 << "folders_root = " << foldersRoot().string() << "\n"
                 << "publish_folder = " << publishFolder().string() << "\n"
                 << "log_file = " << instance.log.string() << "\n"
                 // HAProxy reaches the servers from 127.0.0.1.
                 << "trusted_proxies = 127.0.0.1\n";
            if (!user.empty()) conf << "run_as_user = " << user << "\n";
            conf.close();
            std::filesystem::permissions(instance.config, std::filesystem::perms::owner_read |
                                                              std::filesystem::perms::owner_write);
            instances_.push_back(instance);
        }
        for (auto& instance : instances_) ASSERT_NO_FATAL_FAILURE(StartInstance(instance));

        // Clients reach HAProxy on ::1 and HAProxy the servers on 127.0.0.1,
        // so a client's own address and HAProxy's differ on one machine.
        balancerPort_ = FreePort();
        adminSocket_ = work_ / "haproxy.sock";
        haproxy_ = Spawn({kHaproxy, "-db", "-f", VELMORA_HAPROXY_CONFIG},
                         {"VELMORA_LB_BIND=::1:" + std::to_string(balancerPort_),
                          "VELMORA_SERVER_A=127.0.0.1:" + std::to_string(instances_[0].port),
                          "VELMORA_SERVER_B=127.0.0.1:" + std::to_string(instances_[1].port),
                          "VELMORA_LB_ADMIN_SOCKET=" + adminSocket_.string(),
                          "VELMORA_LB_LOG=stdout"},
                         work_ / "haproxy.log");
        ASSERT_GT(haproxy_, 0);
        ASSERT_TRUE(WaitFor([&] { return ListeningOnIpv6Loopback(balancerPort_); })) << ReadAll(work_ / "haproxy.log");
        ASSERT_TRUE(WaitFor([&] { return ServerState("a") == "UP" && ServerState("b") == "UP"; }))
            << AdminCommand(adminSocket_, "show stat");
    }

    void TearDown() override {
        Stop(haproxy_);
        for (auto& instance : instances_) Stop(instance.pid);
        ServerTest::TearDown();
    }

    void StartInstance(Instance& instance) {
        instance.pid = Spawn({VELMORA_SERVER_BIN, "--config", instance.config.string()}, {},
                             work_ / ("server-" + instance.name + ".out"));
        ASSERT_GT(instance.pid, 0);
        ASSERT_TRUE(WaitFor([&] { return Listening(instance.port); }))
            << "server " << instance.name << ": " << ReadAll(work_ / ("server-" + instance.name + ".out"));
    }

    template <typename Condition>
    static bool WaitFor(Condition condition, std::chrono::milliseconds limit = 20s) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            if (condition()) return true;
            std::this_thread::sleep_for(100ms);
        }
        return condition();
    }

    // HAProxy's view of a server: "UP", "DOWN", ... (field "status" of show stat).
    std::string ServerState(const std::string& server) const { return StatField(server, 17); }
    // Sessions HAProxy counts on a server now (field "scur"), which leastconn weighs.
    std::string ServerSessions(const std::string& server) const { return StatField(server, 4); }

    std::string StatField(const std::string& server, std::size_t index) const {
        std::istringstream lines(AdminCommand(adminSocket_, "show stat"));
        std::string line;
        while (std::getline(lines, line)) {
            if (line.rfind("velmora_servers," + server + ",", 0) != 0) continue;
            std::vector<std::string> fields;
            std::stringstream csv(line);
            std::string field;
            while (std::getline(csv, field, ',')) fields.push_back(field);
            return fields.size() > index ? fields[index] : std::string();
        }
        return {};
    }

    // A session through the balancer.
    std::unique_ptr<tools::WireClient> LoginThroughBalancer(const DemoLogin& who) {
        auto client = std::make_unique<tools::WireClient>();
        std::string error;
        EXPECT_TRUE(client->Connect("::1", balancerPort_, kScrambledKey, error)) << error;
        auto answer = client->Login("QV3STUD", "1,400", who.login, who.password, {{"MYVERSION", "1,400"}});
        EXPECT_TRUE(answer && answer.value->accepted) << who.login << ": " << answer.error;
        return client;
    }

    // Which instance logged this user in (and how many times).
    int LoginsOn(const Instance& instance, const DemoLogin& who) const {
        return CountLines(ReadAll(instance.log), "[" + who.login + "@", "logged in as");
    }

    std::filesystem::path work_;
    std::vector<Instance> instances_;
    pid_t haproxy_ = -1;
    int balancerPort_ = 0;
    std::filesystem::path adminSocket_;
};

// The student's own row through a session: the statement ran on the
// database under his rights.
void ExpectOwnRow(tools::WireClient& client, const DemoLogin& who) {
    const auto rows = client.Open("select ID from STUD");
    ASSERT_TRUE(rows) << who.login << ": " << rows.error;
    ASSERT_EQ(rows.value->rows.size(), 1u) << who.login;
    ASSERT_TRUE(rows.value->rows[0][0].has_value());
    EXPECT_EQ(std::get<std::string>(*rows.value->rows[0][0]), who.login);
}

std::string SessionAddress(tools::WireClient& client) {
    const auto rows = client.Open("select dt.session_address() from DUAL");
    EXPECT_TRUE(rows) << rows.error;
    if (!rows || rows.value->rows.size() != 1 || !rows.value->rows[0][0].has_value()) return "?";
    return std::get<std::string>(*rows.value->rows[0][0]);
}

TEST_F(ScaleOutTest, BothInstancesServeAndASessionSurvivesTheOtherInstancesRestart) {
    const DemoLogin first = Demo("student");
    const DemoLogin second = Demo("checker-student");

    // The fewest sessions take the next login: one on each instance.
    auto firstSession = LoginThroughBalancer(first);
    auto secondSession = LoginThroughBalancer(second);
    ASSERT_NO_FATAL_FAILURE(ExpectOwnRow(*firstSession, first));
    ASSERT_NO_FATAL_FAILURE(ExpectOwnRow(*secondSession, second));
    const int firstOnA = LoginsOn(instances_[0], first);
    const int firstOnB = LoginsOn(instances_[1], first);
    ASSERT_EQ(firstOnA + firstOnB, 1) << "the first login is on exactly one instance";
    Instance& home = firstOnA == 1 ? instances_[0] : instances_[1];
    Instance& other = firstOnA == 1 ? instances_[1] : instances_[0];
    ASSERT_EQ(LoginsOn(other, second), 1) << "the second login went to the other instance";
    ASSERT_EQ(LoginsOn(home, second), 0);
    // Each server knows the client by its own address, in its log and in
    // the database's session identity (which the audit rows record).
    EXPECT_EQ(CountLines(ReadAll(home.log), "[" + first.login + "@::1]", "logged in as velmora_student through 127.0.0.1"), 1)
        << ReadAll(home.log);
    EXPECT_EQ(SessionAddress(*firstSession), "::1");
    EXPECT_EQ(SessionAddress(*secondSession), "::1");

    // The other instance stops (its sessions end) and comes back.
    ASSERT_EQ(Stop(other.pid), 0) << "SIGTERM ends the server cleanly";
    other.pid = -1;
    ASSERT_TRUE(WaitFor([&] { return ServerState(other.name) == "DOWN"; })) << "HAProxy takes the stopped server out";
    // Meanwhile new logins land on the instance that runs.
    const DemoLogin third = Demo("nursing-student");
    {
        auto meanwhile = LoginThroughBalancer(third);
        ASSERT_NO_FATAL_FAILURE(ExpectOwnRow(*meanwhile, third));
        EXPECT_EQ(LoginsOn(home, third), 1);
    }
    ASSERT_NO_FATAL_FAILURE(StartInstance(other));
    ASSERT_TRUE(WaitFor([&] { return ServerState(other.name) == "UP"; })) << "HAProxy takes it back";

    // The first session is the same connection, not a new login, and works.
    ASSERT_NO_FATAL_FAILURE(ExpectOwnRow(*firstSession, first));
    EXPECT_EQ(LoginsOn(home, first), 1);
    EXPECT_EQ(LoginsOn(other, first), 0);

    // The second session ended with its instance; its user logs in again.
    EXPECT_FALSE(secondSession->Open("select ID from STUD")) << "a session of the stopped instance goes on";
    // HAProxy counts that session on its instance until the client closes
    // its side; leastconn would weigh it against the next login.
    secondSession.reset();
    ASSERT_TRUE(WaitFor([&] { return ServerSessions(other.name) == "0"; })) << AdminCommand(adminSocket_, "show stat");
    auto again = LoginThroughBalancer(second);
    ASSERT_NO_FATAL_FAILURE(ExpectOwnRow(*again, second));
    // Both instances hold a session again: the restarted one took the new login.
    EXPECT_EQ(LoginsOn(other, second), 2) << ReadAll(home.log) << "----\n" << ReadAll(other.log) << "----\n" << ReadAll(work_ / "haproxy.log");
    // HAProxy's connect checks (every 2 s) leave no line in the servers' logs.
    for (const Instance& instance : instances_)
        EXPECT_EQ(CountLines(ReadAll(instance.log), "[-@", "]"), 0) << ReadAll(instance.log);
}

}  // namespace
}  // namespace velmora::server::test
