#pragma once
// Who may take a session: connections that have not logged in are counted
// apart (the oldest is closed for a new one when they are full, so idle peers
// cannot lock real users out), logged-in sessions are capped in all and per
// login, and failed logins of a login or an address are slowed down step by
// step, then locked out for a while.

#include "server/config.h"

#include <chrono>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace velmora::server {

class Admission {
public:
    using Clock = std::chrono::steady_clock;

    explicit Admission(const ServerConfig& config) : config_(config) {}

    // A connection waiting for its login. Closed (its socket shut for reading)
    // when newer ones push it out.
    struct Waiting {
        int fd = -1;
        bool pushedOut = false;
    };
    using Ticket = std::list<std::shared_ptr<Waiting>>::iterator;
    Ticket EnterPrelogin(int fd);
    // True when the connection was pushed out by newer ones.
    bool LeavePrelogin(Ticket ticket);

    // Takes a logged-in session slot; nothing, or the name of the setting
    // that refuses it.
    std::optional<std::string> AdmitSession(const std::string& login);
    void EndSession(const std::string& login);

    struct Verdict {
        std::chrono::milliseconds wait{0};  // before the password is checked
        int lockedSeconds = 0;              // above 0: refused without a check
    };
    Verdict BeforeLogin(const std::string& login, const std::string& address);
    // The delay to serve before answering a failed login.
    std::chrono::milliseconds LoginFailed(const std::string& login, const std::string& address);
    void LoginSucceeded(const std::string& login, const std::string& address);

    int PreloginCount();
    int SessionCount();

private:
    struct Failures {
        int count = 0;
        Clock::time_point notBefore{};  // next attempt waits until then
        Clock::time_point lockedUntil{};
        Clock::time_point last{};
    };
    std::chrono::milliseconds DelayAfter(int failures) const;
    void Forget(Clock::time_point now);

    const ServerConfig& config_;
    std::mutex mutex_;
    std::list<std::shared_ptr<Waiting>> waiting_;  // oldest first
    int sessions_ = 0;
    std::map<std::string, int> perLogin_;
    std::map<std::string, Failures> failures_;  // "login:NAME" or "address:ADDR"
};

}  // namespace velmora::server
