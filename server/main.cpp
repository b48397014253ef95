// velmora-server: the records server.

#include "server/config.h"
#include "server/dialect/translation_cache.h"
#include "server/listener.h"
#include "server/log.h"
#include "server/session.h"
#include "wire/traffic_cipher.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>

namespace {

// A signal handler takes no context, so the handler finds the signal through this pointer, set
// before the handlers are installed.
velmora::server::ShutdownSignal* shutdownSignal = nullptr;

void OnTerminate(int) {
    // Raise only stores a flag and writes a byte, which is what may be done inside a signal
    // handler.
    if (shutdownSignal) shutdownSignal->Raise();
}

std::string ReadSecretFile(const std::string& path, std::string& error) {
    // An empty path gives an empty secret and leaves error untouched; callers detect a failure
    // only through a non-empty error.
    if (path.empty()) return {};
    std::ifstream in(path);
    if (!in) {
        error = "cannot read " + path;
        return {};
    }
    std::string secret;
    std::getline(in, secret);
    while (!secret.empty() && (secret.back() == '\r' || secret.back() == ' ')) secret.pop_back();
    return secret;
}

// Started as root, the server serves as its own system user: every file it
// writes (users' folders, published pages) belongs to that user. Called
// after the secrets and the log are open and the port is bound.
bool DropRoot(const std::string& user, std::string& error) {
    // Not started as root: there is nothing to drop and the server runs as the user that started
    // it.
    if (::geteuid() != 0) return true;
    if (user.empty() || user == "root") {
        error = "run_as_user must name a system user other than root when started as root";
        return false;
    }
    errno = 0;
    const passwd* pw = ::getpwnam(user.c_str());
    if (!pw) {
        error = "run_as_user: no system user '" + user + "' (create it, e.g. useradd --system " + user + ")";
        return false;
    }
    if (pw->pw_uid == 0) {
        error = "run_as_user: '" + user + "' is root";
        return false;
    }
    // Groups and gid are set while still root; once setuid has run, the process can no longer
    // change them.
    if (::initgroups(pw->pw_name, pw->pw_gid) != 0 || ::setgid(pw->pw_gid) != 0 || ::setuid(pw->pw_uid) != 0) {
        error = "cannot become " + user + ": " + std::strerror(errno);
        return false;
    }
    // Checks that root cannot be regained: if setuid(0) still succeeds, the server refuses to
    // continue.
    if (::setuid(0) == 0) {
        error = "could not give up root";
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace velmora::server;
    ServerConfig config;
    bool wantHelp = false;
    bool wantSettings = false;
    if (auto error = ParseCommandLine(argc, argv, config, wantHelp, wantSettings)) {
        std::cerr << "velmora-server: " << *error << "\n";
        return 2;
    }
    if (wantHelp) {
        std::cout << UsageText();
        return 0;
    }
    if (wantSettings) {
        std::cout << SettingsMarkdown();
        return 0;
    }
    std::string error;
    if (!OpenLog(config.logFile, error)) {
        std::cerr << "velmora-server: " << error << "\n";
        return 2;
    }

    const std::string databasePassword = ReadSecretFile(config.databasePasswordFile, error);
    if (!error.empty()) {
        std::cerr << "velmora-server: " << error << "\n";
        return 2;
    }

    std::unique_ptr<velmora::wire::TrafficCipher> cipher;
    // Only a port that PortIsEnciphered marks gets a cipher; elsewhere cipher stays null and
    // frames are sent plain.
    if (velmora::wire::PortIsEnciphered(config.listenPort)) {
        if (config.cipherKey.empty()) {
            std::cerr << "velmora-server: port " << config.listenPort
                      << " carries enciphered traffic but no cipher_key is configured\n";
            return 2;
        }
        try {
            cipher = std::make_unique<velmora::wire::TrafficCipher>(velmora::wire::UnscrambleKeyText(config.cipherKey));
        } catch (const std::exception& e) {
            std::cerr << "velmora-server: cipher_key: " << e.what() << "\n";
            return 2;
        }
    }

    ShutdownSignal shutdown;
    shutdownSignal = &shutdown;
    struct sigaction action {};
    action.sa_handler = OnTerminate;
    sigemptyset(&action.sa_mask);
    // sa_flags is left zero, so a blocking poll interrupted by the signal returns EINTR and the
    // loops around it re-check the shutdown flag.
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    // A send to a peer that has gone then fails with an error instead of ending the process.
    std::signal(SIGPIPE, SIG_IGN);

    // The listener counts connections logged in or not, so its bound is the sum of both settings;
    // each part is checked separately by the sessions.
    Listener listener(config.listenAddress, config.listenPort, config.maxSessions + config.maxPreloginConnections,
                      shutdown);
    listener.SetCipher(cipher.get());
    if (!listener.Open(error)) {
        std::cerr << "velmora-server: " << error << "\n";
        return 1;
    }
    // Root is dropped only after Open, so a privileged port can still be bound.
    if (!DropRoot(config.runAsUser, error)) {
        std::cerr << "velmora-server: " << error << "\n";
        return 2;
    }
    ::umask(027);
    Log("server", "listening on " + config.listenAddress + ":" + std::to_string(listener.BoundPort()) +
                      (cipher ? " (enciphered)" : ""));

    velmora::dialect::TranslationCache translations;
    ServerContext context{config, databasePassword, cipher.get(), shutdown, translations};
    // Blocks until shutdown is raised and every session thread has been joined.
    listener.Serve([&context](int fd, const std::string& peer) { RunSession(fd, peer, context); });
    Log("server", "stopped");
    return 0;
}
