#pragma once
// Accepts client connections and runs each in its own thread, up to a limit.
// Stop() (from SIGTERM) closes the listening socket and asks every session to
// end; sessions roll back what they had open and close.

#include <atomic>
#include <cstdint>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace velmora::wire {
class TrafficCipher;
}

namespace velmora::server {

// Shared between the listener and its sessions: a session polls its socket
// together with wakeFd() so that shutdown reaches it at once.
class ShutdownSignal {
public:
    ShutdownSignal();
    ~ShutdownSignal();
    ShutdownSignal(const ShutdownSignal&) = delete;
    ShutdownSignal& operator=(const ShutdownSignal&) = delete;
    void Raise();
    bool Raised() const { return raised_.load(); }
    int wakeFd() const { return pipe_[0]; }

    // Actions run once the server stops (cancelling statements that are
    // running in the database, say); Raise() itself only wakes, as it may be
    // called from a signal handler.
    int AddStopAction(std::function<void()> action);
    void RemoveStopAction(int id);
    void RunStopActions();

private:
    std::atomic<bool> raised_{false};
    int pipe_[2] = {-1, -1};
    std::mutex actionsMutex_;
    std::map<int, std::function<void()>> actions_;
    int nextAction_ = 0;
};

class Listener {
public:
    // handler runs on the session's own thread with the connected socket
    // (which it must close) and the peer's address.
    using SessionHandler = std::function<void(int fd, const std::string& peerAddress)>;

    // maxConnections bounds the connections served at once, logged in or not;
    // one over it gets a close naming the limit.
    Listener(std::string address, int port, int maxConnections, ShutdownSignal& shutdown);
    ~Listener();

    // Binds and listens; false with error set when the address cannot be used.
    bool Open(std::string& error);
    int BoundPort() const { return boundPort_; }
    // The cipher of refusals sent by the listener itself (enciphered ports).
    void SetCipher(const wire::TrafficCipher* cipher) { cipher_ = cipher; }
    // Serves until the shutdown signal is raised, then waits for the sessions.
    void Serve(const SessionHandler& handler);

private:
    std::string address_;
    int port_;
    int boundPort_ = 0;
    int maxConnections_;
    const wire::TrafficCipher* cipher_ = nullptr;
    int listenFd_ = -1;
    ShutdownSignal& shutdown_;
    std::mutex mutex_;
    std::condition_variable sessionsDone_;
    int activeSessions_ = 0;
    // Session threads are joined (finished ones as new ones come, the rest
    // at the end), so none outlives Serve().
    void JoinFinished();
    std::map<std::uint64_t, std::thread> threads_;
    std::vector<std::uint64_t> finished_;
    std::uint64_t nextThread_ = 0;
};

}  // namespace velmora::server
