/*
 * Provides the shared pieces for the server benchmarks: reading an installation folder, running
 * the records server, measuring a process's private memory, and building the course-list
 * statement. ReadInstallation turns the folder's config and gateway password into an Installation,
 * whose connection details feed both server kinds. InProcessServer serves on a thread of this
 * process; Start must succeed before Port is read. DaemonServer spawns the server program through
 * ChildProcess, with its output in a temporary work folder, on a port the caller picks, for
 * example from FreeLoopbackPort. On destruction it stops that child before removing the folder.
 */
#pragma once
// What the server benchmarks share: a velmoractl installation read from its
// folder, a records server running in this process against it, and the
// declaration window's course-list statement.

#include "cluster_info.h"
#include "server/config.h"
#include "server/dialect/translation_cache.h"
#include "server/listener.h"
#include "server/session.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// Declared so posix_spawn can hand this process's own environment to the child.
extern char** environ;

#ifndef VELMORA_SERVER_BIN
// The compile-time default; at run time the VELMORA_SERVER_BIN environment variable, read in
// DaemonServer::Start, takes precedence.
#define VELMORA_SERVER_BIN "velmora-server"
#endif

namespace velmora::bench {

// A running installation made by `velmoractl init --dir DIR ... --demo`.
struct Installation {
    db::ClusterInfo cluster;
    std::string gatewayPassword;
    // The gateway's libpq connection string.
    std::string Conninfo() const {
        // The password is the first line of gateway.pass, or empty when that file could not be
        // read.
        return db::tcpConninfo(cluster, "velmora_gateway", gatewayPassword, cluster.database);
    }
};

// Returns nullopt and sets error only when velmora.conf cannot be read. A missing gateway.pass is
// not an error; it leaves the password empty, because getline on a failed stream leaves the string
// untouched.
inline std::optional<Installation> ReadInstallation(const std::string& dir, std::string& error) {
    auto cluster = db::readClusterInfo(dir + "/velmora.conf");
    if (!cluster) {
        error = "cannot read " + dir + "/velmora.conf";
        return std::nullopt;
    }
    // Recorded so DaemonServer can point the spawned server at DIR/gateway.pass.
    cluster->dir = dir;
    Installation installation{*cluster, {}};
    std::ifstream pass(dir + "/gateway.pass");
    std::getline(pass, installation.gatewayPassword);
    return installation;
}

// A records server on a free loopback port, serving until destroyed.
class InProcessServer {
public:
    InProcessServer(const Installation& installation, int maxSessions) {
        config_.listenAddress = "127.0.0.1";
        config_.database = installation.Conninfo();
        config_.maxSessions = maxSessions;
        context_ = std::make_unique<server::ServerContext>(
            server::ServerContext{config_, "", nullptr, shutdown_, translations_});
        // Port 0 lets the system choose a free port; Port() reads it back once Start has opened
        // the listener.
        listener_ =
            std::make_unique<server::Listener>("127.0.0.1", 0, maxSessions + config_.maxPreloginConnections, shutdown_);
    }
    // The serving thread uses listener_ and context_, so it is joined here, before any member is
    // destroyed.
    ~InProcessServer() {
        shutdown_.Raise();
        if (thread_.joinable()) thread_.join();
    }
    InProcessServer(const InProcessServer&) = delete;
    InProcessServer& operator=(const InProcessServer&) = delete;

    bool Start(std::string& error) {
        if (!listener_->Open(error)) return false;
        // Each accepted connection runs a session on the one shared context, so all sessions share
        // this object's translation cache.
        thread_ = std::thread([this] {
            listener_->Serve([this](int fd, const std::string& peer) { server::RunSession(fd, peer, *context_); });
        });
        return true;
    }
    int Port() const { return listener_->BoundPort(); }
    dialect::TranslationCache& Translations() { return translations_; }

private:
    server::ServerConfig config_;
    // Declared before context_ and listener_, which are given it, so it is destroyed after them.
    server::ShutdownSignal shutdown_;
    dialect::TranslationCache translations_;
    std::unique_ptr<server::ServerContext> context_;
    std::unique_ptr<server::Listener> listener_;
    std::thread thread_;
};

// Binds port 0 on loopback, asks the system which port it assigned, then closes the socket and
// returns that number.
inline int FreeLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

// A child program with its output appended to a file; stopped (SIGTERM,
// then SIGKILL) when this goes.
class ChildProcess {
public:
    ChildProcess() = default;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    bool Start(std::vector<std::string> args, const std::string& outFile) {
        std::vector<char*> argv;
        // The pointers point into args, which this call owns by value and which outlives the
        // posix_spawn call below.
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Stdout and stderr both open the same file in append mode, so their lines interleave
        // rather than overwrite each other.
        posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, outFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        // posix_spawn does not search PATH, so a bare name such as the default program name is
        // resolved against the current directory.
        const bool ok = posix_spawn(&pid_, args[0].c_str(), &actions, nullptr, argv.data(), environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
        // Keeps pid_ at -1 on failure, so the destructor sends no signal.
        if (!ok) pid_ = -1;
        return ok;
    }
    ~ChildProcess() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        // Polls 200 times at 50 ms, so the child gets about 10 s to exit after SIGTERM. After that
        // it is killed and reaped with a blocking wait.
        for (int i = 0; i < 200; ++i) {
            if (::waitpid(pid_, nullptr, WNOHANG) == pid_) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    pid_t Pid() const { return pid_; }

private:
    pid_t pid_ = -1;
};

// Memory a process holds alone (private pages, KiB): what one more process
// of its kind costs. 0 when it cannot be read.
inline long PrivateKiB(pid_t pid) {
    // Linux-only file. If it cannot be opened, the loop never runs and the result is 0.
    std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
    long total = 0;
    for (std::string line; std::getline(in, line);) {
        // rfind from position 0 is a prefix test. For example, "Private_Clean: 120 kB" and
        // "Private_Dirty: 3400 kB" sum to 3520.
        if (line.rfind("Private_Clean:", 0) == 0 || line.rfind("Private_Dirty:", 0) == 0) {
            std::istringstream fields(line.substr(line.find(':') + 1));
            long kib = 0;
            fields >> kib;
            total += kib;
        }
    }
    return total;
}

// The velmora-server program ($VELMORA_SERVER_BIN, else the build's) against
// an installation, on a loopback port, serving as "nobody" when started as
// root; its work folder is removed when it stops.
class DaemonServer {
public:
    // Only a reference to installation is kept, so the Installation must outlive this object.
    DaemonServer(const Installation& installation, int port, std::vector<std::string> settings)
        : installation_(installation), port_(port), settings_(std::move(settings)) {}
    ~DaemonServer() {
        // Stops the child first, so it is no longer writing into the work folder when that folder
        // is removed; the error_code overload keeps a failed removal from throwing.
        process_.reset();
        std::error_code ignored;
        if (!work_.empty()) std::filesystem::remove_all(work_, ignored);
    }
    bool Start(const std::string& scrambledKey, std::string& error) {
        const char* bin = std::getenv("VELMORA_SERVER_BIN");
        const std::string server = bin ? bin : VELMORA_SERVER_BIN;
        // The name combines this process's pid and the port, so two daemons on different ports in
        // one run get separate folders.
        work_ = std::filesystem::temp_directory_path() /
                ("velmora-daemon-" + std::to_string(::getpid()) + "-" + std::to_string(port_));
        std::filesystem::create_directories(work_ / "folders");
        // The password stays in its file (read before the server drops
        // root), not on a command line anyone may list.
        const std::string conninfo = "host=127.0.0.1 port=" + std::to_string(installation_.cluster.port) +
                                     " user=velmora_gateway dbname=" + installation_.cluster.database;
        std::vector<std::string> args = {server,
                                         "--port",
                                         std::to_string(port_),
                                         "--database",
                                         conninfo,
                                         "--set",
                                         "database_password_file=" + installation_.cluster.dir + "/gateway.pass",
                                         "--set",
                                         "cipher_key=" + scrambledKey,
                                         "--set",
                                         "folders_root=" + (work_ / "folders").string(),
                                         "--set",
                                         "run_as_user=nobody",
                                         "--set",
                                         "log_file=" + (work_ / "server.log").string()};
        // Each caller setting goes in as its own --set pair, after the fixed settings.
        for (const auto& s : settings_) args.insert(args.end(), {"--set", s});
        process_ = std::make_unique<ChildProcess>();
        if (!process_->Start(args, (work_ / "server.out").string())) {
            error = "cannot start " + server;
            return false;
        }
        return true;
    }
    // -1 before Start or after a failed spawn.
    pid_t Pid() const { return process_ ? process_->Pid() : -1; }
    int Port() const { return port_; }
    // Meaningful only after Start; before that, work_ is empty and this is a bare relative name.
    std::filesystem::path Log() const { return work_ / "server.log"; }

private:
    const Installation& installation_;
    int port_;
    std::vector<std::string> settings_;
    std::filesystem::path work_;
    std::unique_ptr<ChildProcess> process_;
};

// The course list of the declaration window for a student of a department
// in a registration period, as the client composes it.
inline std::string CourseListSql(const std::string& login, const std::string& dept, const std::string& period) {
    // q is the login as a quoted SQL literal. dept and period are joined into a LIKE prefix: "AB"
    // and "P1" select class ids starting "ABP1".
    const std::string q = "'" + login + "'";
    // Callers read columns by position: the load driver reads index 3 (CANDHL), 6 (HASTEL) and 15
    // (ID_CLASSID), so the select list order must stay as it is.
    return "select   c1.NAME, c2.DIMO  , SUBSTR(c2.ID,3,12) as IDX  , F_STUD_CLASS_CANDHL(" + q +
           ",c1.PRGID) as CANDHL   , F_STUD_CLASSDEG    (" + q + ",c1.ID) as DEG ,c2.SEM  , F_CLASSD_DHL (c1.ID, " + q +
           ") as HASTEL  , F_CLASSD_INF1(c1.ID, " + q +
           ") as CLASSDINF1  , c2.HOURS,c2.FORTOSERG, c2.XARAKTHR, c2.ALYSID, c2.HR_ASKHS  , c2.MASTID, c2.ISYPOXR  , "
           "c1.ID as ID_CLASSID, c1.CNT_MED , c1.NEED_MED   from CLASS c1, DEPTPRG c2  where c1.ID like '" +
           dept + period + "%' and c1.PRGID=c2.ID and c1.ISACTIVE='1'  order by c2.ORD1,c1.ID ";
}

}  // namespace velmora::bench
