/*
 * Binds a passive TCP socket and runs one thread per accepted connection until a ShutdownSignal is
 * raised. ShutdownSignal pairs an atomic flag with a non-blocking pipe: Raise sets the flag and
 * writes a byte, so any poll that includes wakeFd returns. Serve polls the listening socket
 * together with that pipe, counts running sessions under mutex_ against maxConnections_, and
 * answers an extra connection with a close frame. A session thread that ends decrements the count,
 * queues its id in finished_ and notifies sessionsDone_; JoinFinished joins the queued threads
 * after each accept and again once Serve has waited for the count to reach zero.
 */
#include "server/listener.h"

#include "server/log.h"
#include "wire/frame.h"
#include "wire/messages.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace velmora::server {

ShutdownSignal::ShutdownSignal() {
    // When the pipe cannot be made, both ends stay -1: Raise then only sets the flag, and wakeFd
    // gives -1, which poll ignores, so waiters see the stop only when they next check Raised().
    if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) pipe_[0] = pipe_[1] = -1;
}

ShutdownSignal::~ShutdownSignal() {
    for (int fd : pipe_)
        if (fd >= 0) ::close(fd);
}

void ShutdownSignal::Raise() {
    // Safe from a signal handler: an atomic store and a write(2).
    raised_.store(true);
    if (pipe_[1] >= 0) {
        const char byte = 1;
        // The write end is non-blocking, so a full pipe makes write fail instead of blocking
        // inside the signal handler; the result is ignored because the flag is already set.
        [[maybe_unused]] ssize_t n = ::write(pipe_[1], &byte, 1);
    }
}

int ShutdownSignal::AddStopAction(std::function<void()> action) {
    std::lock_guard lock(actionsMutex_);
    // Ids start at 1 and only grow, so an id given out by this counter is never handed out again;
    // the caller keeps it for RemoveStopAction.
    actions_.emplace(++nextAction_, std::move(action));
    return nextAction_;
}

void ShutdownSignal::RemoveStopAction(int id) {
    std::lock_guard lock(actionsMutex_);
    actions_.erase(id);
}

void ShutdownSignal::RunStopActions() {
    std::lock_guard lock(actionsMutex_);
    // Actions run in id order with actionsMutex_ held, so an AddStopAction or RemoveStopAction
    // from another thread waits until all of them have run.
    for (auto& [id, action] : actions_) action();
}

Listener::Listener(std::string address, int port, int maxConnections, ShutdownSignal& shutdown)
    : address_(std::move(address)), port_(port), maxConnections_(maxConnections), shutdown_(shutdown) {}

Listener::~Listener() {
    if (listenFd_ >= 0) ::close(listenFd_);
}

bool Listener::Open(std::string& error) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // AI_PASSIVE with a null host (an empty address) yields the wildcard addresses of every
    // interface; AI_NUMERICSERV because the port is passed as a decimal string.
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string port = std::to_string(port_);
    const int rc = ::getaddrinfo(address_.empty() ? nullptr : address_.c_str(), port.c_str(), &hints, &found);
    if (rc != 0) {
        error = "cannot resolve " + address_ + ": " + ::gai_strerror(rc);
        return false;
    }
    // Each candidate address is tried in turn; the first socket that both binds and listens is
    // kept and the rest of the list is skipped.
    for (addrinfo* ai = found; ai; ai = ai->ai_next) {
        const int fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC, ai->ai_protocol);
        if (fd < 0) continue;
        const int on = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        if (::bind(fd, ai->ai_addr, ai->ai_addrlen) == 0 && ::listen(fd, 64) == 0) {
            listenFd_ = fd;
            sockaddr_storage bound{};
            socklen_t len = sizeof bound;
            // With port_ 0 the kernel chooses a free port; getsockname reads the port actually
            // bound, converted from network order for either family, so BoundPort reports it.
            if (::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &len) == 0) {
                boundPort_ = bound.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port)
                                                         : ntohs(reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
            }
            break;
        }
        error = std::string("cannot listen on ") + address_ + ":" + port + ": " + std::strerror(errno);
        ::close(fd);
    }
    ::freeaddrinfo(found);
    // Reached when socket() failed for every candidate, which sets no error text of its own.
    if (listenFd_ < 0 && error.empty()) error = "cannot listen on " + address_ + ":" + port;
    return listenFd_ >= 0;
}

namespace {

// A refusal the peer can read: a close frame with the reason, sent without
// waiting (a peer that does not read gets nothing), then the socket closes.
void RefuseConnection(int fd, const std::string& reason, const wire::TrafficCipher* cipher) {
    // Encoding can throw; the socket is still closed so the refused descriptor never leaks.
    // MSG_DONTWAIT keeps a full send buffer from stalling the accept loop, and MSG_NOSIGNAL keeps
    // a closed peer from raising SIGPIPE.
    try {
        const std::string frame = wire::EncodeMessageFrame(wire::Close{reason}, cipher);
        [[maybe_unused]] ssize_t n = ::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    } catch (const std::exception&) {}
    ::close(fd);
}

std::string PeerAddress(const sockaddr_storage& peer) {
    char text[INET6_ADDRSTRLEN] = {};
    // A family other than IPv4 or IPv6 leaves the buffer zeroed, so the address is an empty
    // string.
    if (peer.ss_family == AF_INET)
        ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(&peer)->sin_addr, text, sizeof text);
    else if (peer.ss_family == AF_INET6)
        ::inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(&peer)->sin6_addr, text, sizeof text);
    return text;
}

}  // namespace

void Listener::Serve(const SessionHandler& handler) {
    while (!shutdown_.Raised()) {
        pollfd fds[2] = {{listenFd_, POLLIN, 0}, {shutdown_.wakeFd(), POLLIN, 0}};
        // A timeout of -1 blocks until a connection or the shutdown byte arrives; EINTR (the
        // termination handler ran) retries, and the loop condition then sees the raised flag.
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            Log("listener", "poll failed: " + std::string(std::strerror(errno)));
            break;
        }
        // Shutdown is checked before accepting, so a connection that arrived together with the
        // stop is left in the backlog and dropped when the listening socket closes.
        if (fds[1].revents || shutdown_.Raised()) break;
        if (!(fds[0].revents & POLLIN)) continue;
        sockaddr_storage peer{};
        socklen_t len = sizeof peer;
        const int fd = ::accept4(listenFd_, reinterpret_cast<sockaddr*>(&peer), &len, SOCK_CLOEXEC);
        // A failed accept (peer already gone, descriptor limit reached) only skips this round.
        if (fd < 0) continue;
        const int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        const std::string address = PeerAddress(peer);
        {
            std::lock_guard lock(mutex_);
            // The slot is taken before the thread starts and given back when its handler returns.
            // With maxConnections_ 3 and three sessions running, a fourth connection is refused
            // with a close frame.
            if (activeSessions_ >= maxConnections_) {
                LogLimit("listener", "max_sessions", "refused " + address + ": every connection slot is taken");
                RefuseConnection(fd, "the server is full (max_sessions); try again later", cipher_);
                continue;
            }
            ++activeSessions_;
        }
        try {
            // mutex_ is held while the thread is built, and the thread locks it before recording
            // its end, so its id is in threads_ before it can appear in finished_.
            std::lock_guard lock(mutex_);
            const std::uint64_t id = ++nextThread_;
            // handler is captured by reference; it stays alive because Serve does not return
            // before every started thread is joined.
            threads_.emplace(id, std::thread([this, id, fd, address, &handler] {
                                 // The handler owns fd from here and must close it.
                                 handler(fd, address);
                                 std::lock_guard done(mutex_);
                                 --activeSessions_;
                                 finished_.push_back(id);
                                 sessionsDone_.notify_all();
                             }));
        } catch (const std::exception& e) {
            Log("listener", "cannot start a session for " + address + ": " + e.what());
            RefuseConnection(fd, "the server cannot take a session now; try again later", cipher_);
            std::lock_guard lock(mutex_);
            --activeSessions_;
        }
        // Joins the threads that have ended so far, so threads_ holds only running sessions rather
        // than one entry per past connection.
        JoinFinished();
    }
    ::close(listenFd_);
    // The listening socket is closed first, so no connection can arrive while the sessions are
    // wound down.
    listenFd_ = -1;
    // Statements still running in the database are cancelled, so that their
    // sessions can roll back and end.
    shutdown_.RunStopActions();
    {
        std::unique_lock lock(mutex_);
        // Each ending thread decrements activeSessions_ and notifies under mutex_, so the wait
        // ends only when no handler is still running.
        sessionsDone_.wait(lock, [this] { return activeSessions_ == 0; });
    }
    // By now every started thread has queued its id in the same locked step that made the count
    // zero, so this join leaves no thread behind.
    JoinFinished();
}

void Listener::JoinFinished() {
    // Threads are moved out under the lock and joined outside it, so a join that waits for a
    // thread to finish exiting does not keep other ending sessions from taking mutex_.
    std::vector<std::thread> done;
    {
        std::lock_guard lock(mutex_);
        for (const std::uint64_t id : finished_) {
            auto it = threads_.find(id);
            if (it == threads_.end()) continue;
            done.push_back(std::move(it->second));
            threads_.erase(it);
        }
        finished_.clear();
    }
    for (auto& t : done) t.join();
}

}  // namespace velmora::server
