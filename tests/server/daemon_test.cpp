// The velmora-server program itself: start-up refusals, and serving as its
// own system user when started as root.

#include "server_fixture.h"

#include "tests/server/free_port.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

// posix_spawn below passes this process's environment to the server through environ.
extern char** environ;

namespace velmora::server::test {
namespace {

// Reads the whole file. A file that cannot be opened gives an empty string, so the asserts can
// always append it.
std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}


// The program with these arguments, its standard error into errFile.
pid_t Spawn(std::vector<std::string> args, const std::filesystem::path& errFile) {
    // The binary path also becomes argv[0]. The argv pointers point into args, so args must
    // outlive the posix_spawn call.
    args.insert(args.begin(), VELMORA_SERVER_BIN);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's file descriptor 2 is opened on errFile and truncated each time. Each case
    // therefore reads only its own start-up message.
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    if (posix_spawn(&pid, VELMORA_SERVER_BIN, &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Polls every 50 ms, seconds × 20 times. It returns the exit code, or −1 if a signal ended the
// process. Still running at the end: the process is killed and reaped, and −2 tells the caller it
// never stopped by itself.
int WaitExit(pid_t pid, int seconds) {
    for (int i = 0; i < seconds * 20; ++i) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return -2;
}

class DaemonTest : public ServerTest {};

// Each bad setting must make the server exit with code 2 and name the setting or problem on
// standard error.
TEST_F(DaemonTest, StartUpStopsWithAMessageOnBadSettings) {
    const auto err = foldersRoot().parent_path() / "stderr.txt";
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const Case cases[] = {
        {{"--set", "log_file=/nonexistent-folder/server.log"}, "cannot open the log file"},
        {{"--set", "pool_size=0"}, "pool_size"},
        {{"--set", "max_answer_bytes=20000000"}, "max_answer_bytes"},
        {{"--set", "run_as_user=no-such-user-here"}, "run_as_user"},
    };
    for (const auto& c : cases) {
        // Each case gets a fresh port, so a server left from an earlier case cannot clash.
        std::vector<std::string> args = {"--port", std::to_string(FreePort())};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const pid_t pid = Spawn(args, err);
        ASSERT_GT(pid, 0);
        const int code = WaitExit(pid, 10);
        // Without root the server does not use run_as_user. It keeps serving until WaitExit kills
        // it.
        if (c.message == "run_as_user" && ::geteuid() != 0) {
            EXPECT_EQ(code, -2);  // not root: the setting is not used
            continue;
        }
        EXPECT_EQ(code, 2) << c.message;
        EXPECT_NE(ReadAll(err).find(c.message), std::string::npos) << ReadAll(err);
    }
}

TEST_F(DaemonTest, StartedAsRootItServesAndWritesFilesAsItsOwnUser) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs to be started as root";
    const passwd* nobody = ::getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    const uid_t uid = nobody->pw_uid;
    const std::string folder =
        AdminScalar("select remdir from dt.eaccount where remdir is not null and category = 0 order by login limit 1");
    ASSERT_FALSE(folder.empty());
    const DemoLogin student{
        AdminScalar("select login from dt.eaccount where remdir = '" + folder + "' order by login limit 1"),
        "abc1234def"};
    // The login's password hash is replaced with one for a known password, using blowfish at cost
    // 4, so the test can log in.
    AdminExec(
        "update dt.eaccount set app_passw = public.crypt('abc1234def', public.gen_salt('bf', 4)) where login = '" +
        student.login + "'");
    std::filesystem::create_directories(foldersRoot() / folder);
    // The server runs as nobody, so both the root of the folders and the account's folder must
    // belong to nobody for the write below to succeed.
    for (const auto& p : {foldersRoot(), foldersRoot() / folder}) ASSERT_EQ(::chown(p.c_str(), uid, nobody->pw_gid), 0);
    const auto log = foldersRoot().parent_path() / "server.log";
    const int serverPort = FreePort();
    const pid_t pid = Spawn(
        {"--port", std::to_string(serverPort), "--database", config().database, "--set",
         "folders_root=" + foldersRoot().string(), "--set", "run_as_user=nobody", "--set", "log_file=" + log.string()},
        foldersRoot().parent_path() / "stderr.txt");
    ASSERT_GT(pid, 0);
    tools::WireClient client;
    std::string error;
    bool connected = false;
    // Retries 100 times at 50 ms, about five seconds, while the spawned server starts listening.
    for (int i = 0; i < 100 && !connected; ++i) {
        connected = client.Connect("127.0.0.1", serverPort, kScrambledKey, error, false);
        if (!connected) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(connected) << error << ReadAll(log);
    std::string uids;
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("Uid:", 0) == 0) uids = line;
    const std::string id = std::to_string(uid);
    // The Uid line lists real, effective, saved and filesystem user ids. All four must have
    // switched to nobody.
    EXPECT_EQ(uids, "Uid:\t" + id + "\t" + id + "\t" + id + "\t" + id);
    auto login = client.Login("QV3STUD", "1,400", student.login, student.password);
    ASSERT_TRUE(login && login.value->accepted) << login.error << ReadAll(log);
    ASSERT_TRUE(client.PutFile(folder + "\\owned.txt", "mine"));
    struct stat st {};
    ASSERT_EQ(::stat((foldersRoot() / folder / "owned.txt").c_str(), &st), 0);
    // A file written through the server is owned by nobody, not root.
    EXPECT_EQ(st.st_uid, uid);
    client.Disconnect();
    ::kill(pid, SIGTERM);
    // SIGTERM must end the server with exit code 0 within 20 seconds.
    EXPECT_EQ(WaitExit(pid, 20), 0) << ReadAll(foldersRoot().parent_path() / "stderr.txt") << ReadAll(log);
}

}  // namespace
}  // namespace velmora::server::test
