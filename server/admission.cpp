/*
 * Keeps all admission state under one mutex. That state covers connections not yet logged in
 * (waiting_, oldest first), counts of logged-in sessions in total and per login, and failure
 * records kept separately for each login and each address. A connection calls EnterPrelogin, then
 * LeavePrelogin with its ticket. A login goes through BeforeLogin, then LoginFailed or
 * LoginSucceeded. A session that AdmitSession accepted must end with EndSession under the same
 * login.
 */
#include "server/admission.h"

#include "server/log.h"

#include <algorithm>
#include <sys/socket.h>

namespace velmora::server {

Admission::Ticket Admission::EnterPrelogin(int fd) {
    std::lock_guard lock(mutex_);
    // Entries already pushed out stay listed until their session leaves, so they are not counted
    // again.
    auto active = std::count_if(waiting_.begin(), waiting_.end(), [](const auto& w) { return !w->pushedOut; });
    for (auto& w : waiting_) {
        // The oldest active entries are pushed out until one slot is free for the new connection.
        // With a cap of 3 and 3 active, the oldest is shut and the new one makes 3 again.
        if (active < config_.maxPreloginConnections) break;
        if (w->pushedOut) continue;
        // Shutting the read side wakes its session, which answers and closes.
        w->pushedOut = true;
        ::shutdown(w->fd, SHUT_RD);
        --active;
    }
    waiting_.push_back(std::make_shared<Waiting>(Waiting{fd, false}));
    // List iterators stay valid while other entries are erased, so the ticket works until
    // LeavePrelogin erases it.
    return std::prev(waiting_.end());
}

bool Admission::LeavePrelogin(Ticket ticket) {
    std::lock_guard lock(mutex_);
    const bool pushedOut = (*ticket)->pushedOut;
    waiting_.erase(ticket);
    return pushedOut;
}

std::optional<std::string> Admission::AdmitSession(const std::string& login) {
    std::lock_guard lock(mutex_);
    // The total cap is checked first, so it is the reason reported when both caps are full.
    if (sessions_ >= config_.maxSessions) return "max_sessions";
    int& mine = perLogin_[login];
    if (mine >= config_.maxSessionsPerLogin) {
        // The lookup above inserted a zero entry, which is removed again when a zero per-login cap
        // refuses it.
        if (mine == 0) perLogin_.erase(login);
        return "max_sessions_per_login";
    }
    ++mine;
    ++sessions_;
    return std::nullopt;
}

void Admission::EndSession(const std::string& login) {
    std::lock_guard lock(mutex_);
    --sessions_;
    if (auto it = perLogin_.find(login); it != perLogin_.end() && --it->second <= 0) perLogin_.erase(it);
}

std::chrono::milliseconds Admission::DelayAfter(int failures) const {
    if (failures <= 0) return std::chrono::milliseconds(0);
    long long delay = config_.failedLoginDelayMs;
    // The delay doubles for each failure after the first and stops doubling once it reaches the
    // maximum. With 500 ms and a 4000 ms maximum, failures 1 to 5 give 500, 1000, 2000, 4000 and
    // 4000.
    for (int i = 1; i < failures && delay < config_.failedLoginMaxDelayMs; ++i) delay *= 2;
    return std::chrono::milliseconds(std::min<long long>(delay, config_.failedLoginMaxDelayMs));
}

void Admission::Forget(Clock::time_point now) {
    // A record is kept while it slows or locks anything out, and for a while
    // after its last failure so repeated tries keep counting.
    const auto keep = std::chrono::seconds(config_.failedLoginLockoutSeconds) +
                      std::chrono::milliseconds(config_.failedLoginMaxDelayMs);
    for (auto it = failures_.begin(); it != failures_.end();) {
        if (now - it->second.last > keep && now > it->second.lockedUntil)
            it = failures_.erase(it);
        else
            ++it;
    }
}

Admission::Verdict Admission::BeforeLogin(const std::string& login, const std::string& address) {
    std::lock_guard lock(mutex_);
    const auto now = Clock::now();
    // Old records are pruned only once the map passes 10000 entries.
    if (failures_.size() > 10000) Forget(now);
    Verdict verdict;
    for (const std::string& key : {"login:" + login, "address:" + address}) {
        auto it = failures_.find(key);
        if (it == failures_.end()) continue;
        if (it->second.lockedUntil > now) {
            const auto left = std::chrono::duration_cast<std::chrono::seconds>(it->second.lockedUntil - now).count();
            // The remaining seconds are truncated and then increased by one, so 2.7 s left gives 3
            // and a locked record never reports 0.
            verdict.lockedSeconds = std::max(verdict.lockedSeconds, static_cast<int>(left) + 1);
        }
        if (it->second.notBefore > now)
            verdict.wait = std::max(verdict.wait,
                                    std::chrono::duration_cast<std::chrono::milliseconds>(it->second.notBefore - now));
    }
    return verdict;
}

std::chrono::milliseconds Admission::LoginFailed(const std::string& login, const std::string& address) {
    std::lock_guard lock(mutex_);
    const auto now = Clock::now();
    std::chrono::milliseconds delay{0};
    for (const std::string& key : {"login:" + login, "address:" + address}) {
        Failures& f = failures_[key];
        // A record whose lock-out has passed starts counting again from zero.
        if (f.lockedUntil != Clock::time_point{} && f.lockedUntil <= now) f = Failures{};  // served its lock-out
        ++f.count;
        f.last = now;
        const auto mine = DelayAfter(f.count);
        f.notBefore = now + mine;
        delay = std::max(delay, mine);
        // Once the count reaches the limit, every further failure renews the lock-out.
        if (f.count >= config_.failedLoginLockoutAfter) {
            f.lockedUntil = now + std::chrono::seconds(config_.failedLoginLockoutSeconds);
            LogLimit(key, "failed_login_lockout_after",
                     std::to_string(f.count) + " failed logins; locked out for " +
                         std::to_string(config_.failedLoginLockoutSeconds) + " s");
        }
    }
    return delay;
}

void Admission::LoginSucceeded(const std::string& login, const std::string& address) {
    std::lock_guard lock(mutex_);
    // A success clears the address record as well, including failures made there under other
    // logins.
    failures_.erase("login:" + login);
    failures_.erase("address:" + address);
}

int Admission::PreloginCount() {
    std::lock_guard lock(mutex_);
    return static_cast<int>(waiting_.size());
}

int Admission::SessionCount() {
    std::lock_guard lock(mutex_);
    return sessions_;
}

}  // namespace velmora::server
