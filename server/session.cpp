/*
 * Runs one client connection from first byte to close. Connection owns the socket and a
 * FrameDecoder and does each read and send against a deadline while also polling the shutdown
 * pipe. Session::Run counts the connection as waiting to log in, reads an optional PROXY header
 * from a trusted balancer and the login frame byte-exact, checks application, lockout and account,
 * takes the session role and opens the user's folders. Serve then loops: the wait for each request
 * depends on whether a transaction is open, Handle dispatches by message type, and an answer over
 * max_answer_bytes becomes an error answer.
 */
#include "server/session.h"

#include "server/coded_messages.h"
#include "server/db_session.h"
#include "server/folders.h"
#include "server/log.h"
#include "server/statements.h"
#include "wire/frame.h"
#include "wire/messages.h"
#include "wire/proxy_header.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace velmora::server {

// Used in limit log lines; "?" appears only for a value outside the enum.
const char* SessionStateName(SessionState state) {
    switch (state) {
        case SessionState::kAwaitingLogin: return "awaiting login";
        case SessionState::kIdle: return "idle";
        case SessionState::kInTransaction: return "in transaction";
        case SessionState::kRunning: return "running";
    }
    return "?";
}

namespace {

using Clock = std::chrono::steady_clock;

enum class ReadStatus { kMessage, kTimeout, kClosed, kShutdown, kBadInput };
enum class SendStatus { kSent, kTimeout, kShutdown, kFailed };

int MillisecondsLeft(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // Clamped to between 0 and one day, so the int cast cannot overflow and a deadline already
    // past gives 0: a deadline 1.5 s ago yields 0 ms.
    return static_cast<int>(std::clamp<long long>(left, 0, 24LL * 3600 * 1000));
}

// The socket side of a session. Reads wait with a deadline; sends too, and
// both wake at once when the server stops.
class Connection {
public:
    // The decoder gets the same frame limit and cipher, so after login a frame over maxFrame is
    // refused by the decoder itself.
    Connection(int fd, std::size_t maxFrame, const wire::TrafficCipher* cipher, const ShutdownSignal& shutdown)
        : fd_(fd), cipher_(cipher), decoder_(maxFrame, cipher), shutdown_(shutdown) {}
    // The socket belongs to the Connection and is closed when it is destroyed, on every path out
    // of a session including exceptions.
    ~Connection() { ::close(fd_); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    int fd() const { return fd_; }

    // Before login, frames are read byte-exact against a small limit, so
    // that nothing beyond the login frame is taken from the socket and an
    // oversized frame is refused before its payload is stored.
    ReadStatus ReadBeforeLogin(wire::Message& out, std::size_t maxFrame, Clock::time_point deadline,
                               std::string& reason, bool& frameTooLarge) {
        frameTooLarge = false;
        std::string header;
        if (auto status = ReadExact(header, 4, deadline, reason); status != ReadStatus::kMessage) return status;
        // Big-endian length: header bytes 00 00 01 2C give 300, which with a prelogin limit of 256
        // is refused before any payload is read.
        const std::uint32_t length = (std::uint32_t(std::uint8_t(header[0])) << 24) |
                                     (std::uint32_t(std::uint8_t(header[1])) << 16) |
                                     (std::uint32_t(std::uint8_t(header[2])) << 8) | std::uint8_t(header[3]);
        if (length > maxFrame) {
            frameTooLarge = true;
            reason = "a frame of " + std::to_string(length) + " bytes before login, above the limit of " +
                     std::to_string(maxFrame);
            return ReadStatus::kBadInput;
        }
        std::string payload;
        if (length > 0) {
            if (auto status = ReadExact(payload, length, deadline, reason); status != ReadStatus::kMessage)
                return status;
        }
        // The decoder is fed only once the whole frame is in hand, so it sees exactly one frame
        // and nothing of a following frame has been taken from the socket.
        decoder_.Feed(header);
        decoder_.Feed(payload);
        // No frame and no error text from the decoder is treated as a closed connection.
        return NextDecoded(out, reason) ? ReadStatus::kMessage
                                        : (reason.empty() ? ReadStatus::kClosed : ReadStatus::kBadInput);
    }

    // A trusted balancer's PROXY protocol header, read byte-exact so that
    // nothing of the client's stream after it is taken. kMessage when the
    // parse has a verdict; `received` counts what came, also on a close.
    ReadStatus ReadProxyHeader(std::size_t maxBytes, Clock::time_point deadline, wire::ProxyHeaderParse& parse,
                               std::size_t& received, std::string& reason) {
        std::string bytes;
        for (;;) {
            // Each round ParseProxyHeader reports how many bytes in all it needs; only the missing
            // ones are read, so none of the client's own stream after the header is consumed.
            parse = wire::ParseProxyHeader(bytes, maxBytes);
            if (parse.status != wire::ProxyHeaderParse::Status::kNeedMore) return ReadStatus::kMessage;
            std::string more;
            const auto status = ReadExact(more, parse.needed - bytes.size(), deadline, reason);
            bytes += more;
            // Updated before the status is checked, so the caller can log how much came even when
            // the peer closed.
            received = bytes.size();
            if (status != ReadStatus::kMessage) return status;
        }
    }

    // timeoutMs 0 waits without limit.
    ReadStatus Read(wire::Message& out, int timeoutMs, std::string& reason) {
        // With timeoutMs 0 the deadline is now, but it is only consulted when timeoutMs is
        // positive.
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            // Frames left over from an earlier receive are handed out before waiting again, since
            // one recv can bring several frames.
            if (NextDecoded(out, reason)) return ReadStatus::kMessage;
            if (!reason.empty()) return ReadStatus::kBadInput;
            if (shutdown_.Raised()) return ReadStatus::kShutdown;
            const int left = MillisecondsLeft(deadline);
            if (timeoutMs > 0 && left <= 0) return ReadStatus::kTimeout;
            char buffer[64 * 1024];
            // A wait of -1 has no limit; the shutdown pipe still wakes it.
            const auto status = Receive(buffer, sizeof buffer, timeoutMs > 0 ? left : -1, reason);
            if (status != ReadStatus::kMessage) {
                // Receive reports EINTR and spurious readiness as kTimeout too, so the loop
                // re-checks the shutdown flag and the remaining time rather than ending.
                if (status == ReadStatus::kTimeout) continue;
                return status;
            }
        }
    }

    // Sends one frame; a peer that does not take it before the deadline, or
    // a stop of the server, ends the wait.
    SendStatus SendFrame(const std::string& frame, int timeoutMs) {
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        std::size_t sent = 0;
        while (sent < frame.size()) {
            // Non-blocking send, so a full buffer never blocks past the deadline; MSG_NOSIGNAL
            // turns a vanished peer into an error instead of SIGPIPE.
            const ssize_t n = ::send(fd_, frame.data() + sent, frame.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) {
                sent += static_cast<std::size_t>(n);
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            // A zero return or EAGAIN falls through to wait for the socket to become writable
            // again.
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return SendStatus::kFailed;
            const int left = MillisecondsLeft(deadline);
            if (left <= 0) return SendStatus::kTimeout;
            pollfd fds[2] = {{fd_, POLLOUT, 0}, {shutdown_.wakeFd(), POLLIN, 0}};
            const int rc = ::poll(fds, 2, left);
            if (rc < 0 && errno != EINTR) return SendStatus::kFailed;
            // The shutdown pipe is checked before the socket's own events, so a stop wins over a
            // socket that is also ready.
            if (rc > 0 && fds[1].revents) return SendStatus::kShutdown;
            if (rc > 0 && (fds[0].revents & (POLLERR | POLLHUP))) return SendStatus::kFailed;
        }
        return SendStatus::kSent;
    }

    // Best effort, for the last words of a session: a short wait at most.
    void SendLast(const wire::Message& message) {
        try {
            // One second at most, so a slow client does not hold up the end of its session; an
            // encoding failure is ignored because the session ends anyway.
            SendFrame(wire::EncodeMessageFrame(message, cipher_), 1000);
        } catch (const std::exception&) {}
    }

    const wire::TrafficCipher* cipher() const { return cipher_; }
    bool FrameTooLarge() const {
        // Tells a frame over max_frame_bytes apart from other decoding errors, so only that case
        // is logged as a limit.
        return decoder_.failed() && decoder_.error().code == wire::WireErrorCode::kFrameTooLarge;
    }

private:
    // True with out set for a whole, decodable frame; false with reason set for a framing or
    // message error; false with reason empty when more bytes are needed.
    bool NextDecoded(wire::Message& out, std::string& reason) {
        std::string payload;
        switch (decoder_.Next(payload)) {
            case wire::FrameDecoder::Status::kFrame: {
                wire::DecodedMessage decoded = wire::DecodeMessage(payload);
                if (!decoded) {
                    reason = decoded.error.text;
                    return false;
                }
                out = std::move(*decoded.message);
                return true;
            }
            case wire::FrameDecoder::Status::kError: reason = decoder_.error().text; return false;
            case wire::FrameDecoder::Status::kNeedMore: return false;
        }
        return false;
    }

    ReadStatus ReadExact(std::string& out, std::size_t count, Clock::time_point deadline, std::string& reason) {
        out.clear();
        while (out.size() < count) {
            char buffer[4096];
            // Reads at most the bytes still missing, so nothing past count is taken from the
            // socket; the bytes are kept by the caller, not fed to the decoder.
            const std::size_t want = std::min(sizeof buffer, count - out.size());
            const int left = MillisecondsLeft(deadline);
            if (left <= 0) return ReadStatus::kTimeout;
            std::size_t got = 0;
            const auto status = Receive(buffer, want, left, reason, &got);
            // An interrupted or empty wait just goes round again; the deadline check at the top
            // ends the loop once the time is used up.
            if (status == ReadStatus::kTimeout) continue;
            if (status != ReadStatus::kMessage) return status;
            out.append(buffer, got);
        }
        return ReadStatus::kMessage;
    }

    // One poll and receive; kMessage when bytes came (fed to the decoder
    // unless `got` asks for them).
    ReadStatus Receive(char* buffer, std::size_t size, int timeoutMs, std::string& reason, std::size_t* got = nullptr) {
        pollfd fds[2] = {{fd_, POLLIN, 0}, {shutdown_.wakeFd(), POLLIN, 0}};
        const int rc = ::poll(fds, 2, timeoutMs);
        if (rc < 0) {
            if (errno == EINTR) return ReadStatus::kTimeout;
            reason = std::strerror(errno);
            return ReadStatus::kClosed;
        }
        // The shutdown pipe is checked first, so when both are ready the session stops instead of
        // reading.
        if (rc > 0 && fds[1].revents) return ReadStatus::kShutdown;
        if (rc == 0) return ReadStatus::kTimeout;
        // MSG_DONTWAIT keeps a readiness that turned out spurious from blocking; that case comes
        // back as kTimeout below.
        const ssize_t n = ::recv(fd_, buffer, size, MSG_DONTWAIT);
        // Zero bytes from recv is the peer's orderly close.
        if (n == 0) return ReadStatus::kClosed;
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) return ReadStatus::kTimeout;
            reason = std::strerror(errno);
            return ReadStatus::kClosed;
        }
        if (got)
            *got = static_cast<std::size_t>(n);
        else
            decoder_.Feed(std::string_view(buffer, static_cast<std::size_t>(n)));
        return ReadStatus::kMessage;
    }

    int fd_;
    const wire::TrafficCipher* cipher_;
    wire::FrameDecoder decoder_;
    const ShutdownSignal& shutdown_;
};

bool Contains(const std::vector<std::string>& list, const std::string& value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

bool HoldsControlCharacter(const std::string& text) {
    return std::any_of(text.begin(), text.end(), [](char ch) {
        const auto c = static_cast<unsigned char>(ch);
        // Only ASCII control bytes and DEL count; bytes from 0x80 up are accepted.
        return c < 0x20 || c == 0x7f;
    });
}

std::string RoleOfCategory(int category) {
    switch (category) {
        case 0: return "velmora_staff";
        case 1: return "velmora_student";
        case 8: return "velmora_misc";
        // A category without a role gives an empty string, and Login then refuses the session.
        default: return {};
    }
}

std::string TrimUpper(std::string s) {
    const auto first = s.find_first_not_of(' ');
    const auto last = s.find_last_not_of(' ');
    // Only spaces are trimmed, so " km12 " becomes "KM12"; a name of spaces alone becomes empty.
    s = first == std::string::npos ? std::string() : s.substr(first, last - first + 1);
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}

// Waits, unless the server stops first; false when it stops.
bool WaitUnlessStopped(const ShutdownSignal& shutdown, std::chrono::milliseconds wait) {
    // Polls only the wake pipe: true when the whole wait has passed, false as soon as the server
    // stops.
    const auto deadline = Clock::now() + wait;
    while (!shutdown.Raised()) {
        const int left = MillisecondsLeft(deadline);
        if (left <= 0) return true;
        pollfd fd{shutdown.wakeFd(), POLLIN, 0};
        ::poll(&fd, 1, left);
    }
    return false;
}

class Session {
public:
    // admission_ refers to the admission state shared by all sessions in the context.
    Session(int fd, std::string peer, ServerContext& context)
        : context_(context),
          admission_(context.shared->admission),
          peer_(std::move(peer)),
          connection_(fd, context.config.maxFrameBytes, context.cipher, context.shutdown),
          connectedAt_(Clock::now()),
          stateSince_(connectedAt_) {}

    ~Session() {
        // The stop action is removed here, before db_ is destroyed with the members, so
        // RunStopActions never calls Cancel on a freed DbSession.
        if (db_) context_.shutdown.RemoveStopAction(stopAction_);
        // EndSession only after a successful AdmitSession, so the session counts of the admission
        // stay balanced.
        if (admitted_) admission_.EndSession(login_);
    }

    void Run() {
        // The ticket counts this connection as waiting to log in; LeaveWaiting must run on every
        // path, including an exception out of Login.
        ticket_ = admission_.EnterPrelogin(connection_.fd());
        waiting_ = true;
        bool loggedIn = false;
        try {
            loggedIn = Login();
        } catch (...) {
            LeaveWaiting();
            throw;
        }
        // Login may already have left the waiting set itself; waiting_ then makes this call return
        // false, so a push-out is reported only once.
        if (LeaveWaiting() && !loggedIn) PushedOut();
        if (!loggedIn) return;
        Serve();
        if (db_ && db_->InTransaction()) {
            db_->Rollback();
            Log(Who(), "open transaction rolled back at session end");
        }
        Log(Who(), "session ended");
    }

private:
    // Leaves the connections waiting to log in; true when it was pushed out.
    bool LeaveWaiting() {
        // waiting_ makes the call idempotent: only the first call gives the ticket back.
        if (!waiting_) return false;
        waiting_ = false;
        return admission_.LeavePrelogin(ticket_);
    }

    void PushedOut() {
        FireLimit("max_prelogin_connections", "pushed out by newer connections before its login");
        connection_.SendLast(
            wire::Close{"too many connections are waiting to log in "
                        "(max_prelogin_connections); try again"});
    }

    std::string Who() const { return (login_.empty() ? std::string("-") : login_) + "@" + peer_; }

    void Enter(SessionState state) {
        if (state == state_) return;
        state_ = state;
        stateSince_ = Clock::now();
        // transactionSince_ is set only on first entering the state and survives kRunning; only
        // kIdle clears it, so it measures the whole transaction across requests.
        if (state == SessionState::kInTransaction && !transactionSince_) transactionSince_ = stateSince_;
        if (state == SessionState::kIdle) transactionSince_.reset();
    }

    // Every limit that fires goes through here: the line names the setting.
    void FireLimit(std::string_view setting, const std::string& what) {
        const auto ms = [](Clock::duration d) {
            return std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
        };
        const auto now = Clock::now();
        std::string where =
            " (state " + std::string(SessionStateName(state_)) + ", " + ms(now - stateSince_) + " ms in it";
        if (transactionSince_) where += ", transaction open " + ms(now - *transactionSince_) + " ms";
        LogLimit(Who(), setting, what + where + ")");
    }

    // The wait for the next request and the setting that bounds it.
    struct Wait {
        int ms = 0;  // 0: no limit
        std::string_view setting;
    };
    Wait NextWait() const {
        const auto& cfg = context_.config;
        switch (state_) {
            case SessionState::kAwaitingLogin: return {cfg.loginTimeoutMs, "login_timeout_ms"};
            // idle_transaction_seconds 30 gives 30000 ms; a setting of 0 gives 0, which means no
            // limit.
            case SessionState::kInTransaction: return {cfg.idleTransactionSeconds * 1000, "idle_transaction_seconds"};
            case SessionState::kIdle:
            // Idle and running share the session idle limit.
            case SessionState::kRunning: break;
        }
        return {cfg.idleSessionSeconds * 1000, "idle_session_seconds"};
    }

    // Sends an answer; one over max_answer_bytes is replaced by an error
    // answer naming the limit. False ends the session.
    bool Send(const wire::Message& message) {
        std::string frame;
        try {
            frame = wire::EncodeMessageFrame(message, context_.cipher);
        } catch (const std::exception& e) {
            Log(Who(), std::string("cannot encode an answer: ") + e.what());
            return false;
        }
        // The size checked is that of the whole encoded frame; the replacement error answer keeps
        // the request's id, or 0 for a message without one.
        if (frame.size() > context_.config.maxAnswerBytes) {
            const wire::RequestId id = wire::RequestIdOf(message).value_or(0);
            FireLimit("max_answer_bytes", "answer of " + std::to_string(frame.size()) + " bytes refused");
            frame = wire::EncodeMessageFrame(wire::ErrorAnswer{id, TooLargeText(frame.size())}, context_.cipher);
        }
        switch (connection_.SendFrame(frame, context_.config.sendTimeoutMs)) {
            case SendStatus::kSent: return true;
            case SendStatus::kTimeout:
                FireLimit("send_timeout_ms", "the client took no answer for " +
                                                 std::to_string(context_.config.sendTimeoutMs) + " ms; session closed");
                return false;
            case SendStatus::kShutdown:
            case SendStatus::kFailed: return false;
        }
        return false;
    }

    std::string TooLargeText(std::size_t bytes) const {
        return "the answer (" + std::to_string(bytes) + " bytes) is larger than the server's limit of " +
               std::to_string(context_.config.maxAnswerBytes) + " bytes (max_answer_bytes); ask for fewer rows";
    }

    // A trusted balancer says whose connection it relays before anything
    // else; that address then stands for the client everywhere (identity,
    // audit, failed-login counts, log). False ends the connection.
    bool AcceptProxyHeader(Clock::time_point deadline) {
        // The deadline is the login deadline, so the balancer's header and the client's login
        // share one login_timeout_ms.
        const auto& cfg = context_.config;
        wire::ProxyHeaderParse parse;
        std::size_t received = 0;
        std::string reason;
        switch (connection_.ReadProxyHeader(cfg.proxyHeaderMaxBytes, deadline, parse, received, reason)) {
            case ReadStatus::kMessage: break;
            case ReadStatus::kTimeout:
                FireLimit("login_timeout_ms", "no PROXY protocol header from the balancer within " +
                                                  std::to_string(cfg.loginTimeoutMs) + " ms");
                connection_.SendLast(wire::Close{"no login within the time allowed (login_timeout_ms)"});
                return false;
            case ReadStatus::kClosed:
                // A balancer's connect check may close before sending anything.
                if (received > 0)
                    Log(Who(), "connection closed: the PROXY protocol header was cut short after " +
                                   std::to_string(received) + " bytes");
                return false;
            case ReadStatus::kShutdown:
            case ReadStatus::kBadInput: return false;
        }
        switch (parse.status) {
            case wire::ProxyHeaderParse::Status::kComplete: break;
            case wire::ProxyHeaderParse::Status::kTooLong:
                FireLimit("proxy_header_max_bytes", parse.error);
                connection_.SendLast(wire::Close{"PROXY protocol header too large (proxy_header_max_bytes)"});
                return false;
            case wire::ProxyHeaderParse::Status::kInvalid:
            case wire::ProxyHeaderParse::Status::kNeedMore:
                Log(Who(), "connection closed: a trusted balancer sent a bad PROXY protocol header: " + parse.error);
                connection_.SendLast(
                    wire::Close{"a PROXY protocol v2 header was expected from this balancer: " + parse.error});
                return false;
        }
        // A local header (the balancer speaking for itself) or one without a source address keeps
        // the balancer's own address as the peer.
        if (!parse.header.local && !parse.header.sourceAddress.empty()) {
            balancer_ = peer_;
            peer_ = parse.header.sourceAddress;
        }
        return true;
    }

    bool Login() {
        const auto& cfg = context_.config;
        // Counted from the connection's start, so the PROXY header, the login frame and any
        // failed-login wait all fit within login_timeout_ms.
        const auto deadline = connectedAt_ + std::chrono::milliseconds(cfg.loginTimeoutMs);
        // Only peers listed as trusted proxies must send the header; any other peer starts
        // directly with its login frame.
        if (context_.shared->trustedProxies.Contains(peer_) && !AcceptProxyHeader(deadline)) return false;
        wire::Message message;
        std::string reason;
        bool frameTooLarge = false;
        const ReadStatus status =
            connection_.ReadBeforeLogin(message, cfg.preloginMaxFrameBytes, deadline, reason, frameTooLarge);
        if (status == ReadStatus::kTimeout) {
            FireLimit("login_timeout_ms", "no login within " + std::to_string(cfg.loginTimeoutMs) + " ms");
            connection_.SendLast(wire::Close{"no login within the time allowed (login_timeout_ms)"});
            return false;
        }
        // Checked before the status, because a frame that is too large arrives as kBadInput with
        // its own setting to name.
        if (frameTooLarge) {
            FireLimit("prelogin_max_frame_bytes", reason);
            connection_.SendLast(wire::Close{"frame too large before login (prelogin_max_frame_bytes)"});
            return false;
        }
        if (status != ReadStatus::kMessage) {
            if (status == ReadStatus::kBadInput) Log(Who(), "connection closed: " + reason);
            return false;
        }
        // A login that has arrived is no longer an idle connection to push out.
        if (LeaveWaiting()) {
            PushedOut();
            return false;
        }
        auto* request = std::get_if<wire::LoginRequest>(&message);
        if (!request) {
            Log(Who(), "connection closed: the first message was not a login");
            connection_.SendLast(wire::Close{"the first message must be a login"});
            return false;
        }
        const wire::RequestId id = request->request_id;
        // Control characters are refused before the name is trimmed, logged or used in a lookup.
        if (HoldsControlCharacter(request->user) || HoldsControlCharacter(request->password)) {
            Log(Who(), "login refused: the user name or password holds a control character");
            return RefuseWith(id, "the user name or password holds a control character");
        }
        const std::string user = TrimUpper(request->user);
        // Application name and version must each match an entry of the configured lists exactly.
        if (!Contains(cfg.applicationNames, request->application) ||
            !Contains(cfg.applicationVersions, request->version)) {
            Log(Who(), "login of " + user + " refused: application " + request->application + " version " +
                           request->version + " not accepted");
            return Refuse(id);
        }
        // A lockout is checked before the delay: a locked name is refused at once without waiting.
        const Admission::Verdict verdict = admission_.BeforeLogin(user, peer_);
        if (verdict.lockedSeconds > 0) {
            FireLimit("failed_login_lockout_seconds", "login of " + user + " refused: locked out after failed logins");
            return RefuseWith(id,
                              "too many failed logins: try again in " + std::to_string(verdict.lockedSeconds) + " s");
        }
        if (verdict.wait.count() > 0) {
            // A wait that would end past the login deadline is refused instead of waited out;
            // count/1000+1 gives whole seconds, so a count of 2500 shows as 3 s.
            if (Clock::now() + verdict.wait > deadline) {
                FireLimit("failed_login_delay_ms", "login of " + user + " not tried: its wait runs past the deadline");
                return RefuseWith(id, "too many failed logins: try again in " +
                                          std::to_string(verdict.wait.count() / 1000 + 1) + " s");
            }
            if (!WaitUnlessStopped(context_.shutdown, verdict.wait)) return false;
        }
        std::string error;
        // The DbSession sees shutdown through the predicate, and the stop action registered next
        // lets RunStopActions cancel its running statement; the destructor removes that action.
        db_ = std::make_unique<DbSession>(
            context_.shared->pool, [this] { return context_.shutdown.Raised(); }, cfg.maxAnswerBytes);
        stopAction_ = context_.shutdown.AddStopAction([db = db_.get()] { db->Cancel(); });
        account_ = LookUpAccount(*db_, user, request->password, error);
        // No account with an error set is a database failure, not a wrong password: it is not
        // counted as a failed login, and only a pool_wait_ms error text reaches the client.
        if (!account_ && !error.empty()) {
            Log(Who(), "login of " + user + " not checked: " + error);
            return RefuseWith(
                id, error.find("pool_wait_ms") != std::string::npos ? error : "the records database is not available");
        }
        if (!account_) {
            Log(Who(), "login of " + user + " refused");
            // A failed login waits out the delay admission gives it before the refusal is sent,
            // unless the server stops first.
            const auto delay = admission_.LoginFailed(user, peer_);
            if (!WaitUnlessStopped(context_.shutdown, delay)) return false;
            return Refuse(id);
        }
        // The success is recorded before the role and session checks, which can still refuse the
        // login.
        admission_.LoginSucceeded(user, peer_);
        const std::string role = RoleOfCategory(account_->category);
        if (role.empty() || !db_->BecomeUser({role, user, peer_}, error)) {
            Log(Who(), "login of " + user + " refused: cannot take the session role: " + error);
            return Refuse(id);
        }
        // AdmitSession returns the name of the setting that refused, and nothing when the session
        // may open.
        if (auto limit = admission_.AdmitSession(user)) {
            FireLimit(*limit, "login of " + user + " refused");
            return RefuseWith(id, *limit == "max_sessions"
                                      ? "the server has as many sessions as it may (max_sessions); try again later"
                                      : "this login has as many sessions open as it may (max_sessions_per_login)");
        }
        // From here the destructor must give the admission back with EndSession.
        admitted_ = true;
        login_ = user;
        // Each folder write is bounded by folder_quota_bytes and by the largest file an answer
        // frame can carry back.
        folders_ = std::make_unique<UserFolders>(
            cfg.foldersRoot, account_->Folders(),
            FolderLimits{cfg.folderQuotaBytes, FileTransferLimit(cfg.maxAnswerBytes)});
        Log(Who(), "logged in as " + role + (balancer_.empty() ? "" : " through " + balancer_));
        Enter(SessionState::kIdle);
        // A failed send ends Run without entering Serve.
        return Send(wire::LoginAnswer{id, true, "verified"});
    }

    bool Refuse(wire::RequestId id) {
        // Password and application refusals share one fixed text, so the client cannot tell which
        // check failed.
        connection_.SendLast(wire::LoginAnswer{id, false, std::string(wire::kLoginRefusedText)});
        return false;
    }

    // A refusal that is not about the password says why, as an error answer.
    bool RefuseWith(wire::RequestId id, const std::string& text) {
        connection_.SendLast(wire::ErrorAnswer{id, text});
        return false;
    }

    void Serve() {
        for (;;) {
            // The state is recomputed from the database session each round, since the last request
            // may have opened or ended a transaction.
            Enter(db_->InTransaction() ? SessionState::kInTransaction : SessionState::kIdle);
            const Wait wait = NextWait();
            // The limit counts from entering the state, so a wait that a
            // keep-alive broke goes on with what is left of it.
            const auto inState =
                std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - stateSince_).count();
            wire::Message message;
            std::string reason;
            // A limit already used up skips the read and is handled as a timeout at once.
            const ReadStatus status = wait.ms > 0 && inState >= wait.ms
                                          ? ReadStatus::kTimeout
                                          : connection_.Read(message, wait.ms > 0 ? wait.ms - static_cast<int>(inState) : 0,
                                                             reason);
            switch (status) {
                case ReadStatus::kMessage: break;
                case ReadStatus::kTimeout:
                    // An idle transaction is only rolled back; the session stays open and the next
                    // round enters kIdle.
                    if (state_ == SessionState::kInTransaction) {
                        FireLimit(wait.setting, "idle transaction rolled back");
                        db_->Rollback();
                        continue;
                    }
                    FireLimit(wait.setting, "idle session closed");
                    connection_.SendLast(wire::Close{"idle session closed (idle_session_seconds)"});
                    return;
                case ReadStatus::kShutdown: connection_.SendLast(wire::Close{"server shutting down"}); return;
                case ReadStatus::kBadInput:
                    if (connection_.FrameTooLarge()) {
                        FireLimit("max_frame_bytes", reason);
                        connection_.SendLast(wire::Close{"frame too large (max_frame_bytes)"});
                        return;
                    }
                    Log(Who(), "connection closed: " + reason);
                    return;
                case ReadStatus::kClosed: return;
            }
            // A keep-alive says the client is there, not that its
            // transaction is in use: it holds its locks no longer for it.
            if (state_ == SessionState::kInTransaction && std::holds_alternative<wire::KeepAlive>(message)) continue;
            Enter(SessionState::kRunning);
            if (!Handle(message)) return;
            // Checked after each request, so a request that ran during a stop still gets its
            // answer before the session closes.
            if (context_.shutdown.Raised()) {
                connection_.SendLast(wire::Close{"server shutting down"});
                return;
            }
            if (!db_->Healthy()) {
                Log(Who(), "database connection lost; session closed");
                connection_.SendLast(wire::Close{"the records database connection was lost"});
                return;
            }
        }
    }

    // A refusal of the database's statement time limit names the setting.
    void LogRefusal(const std::string& error) {
        // The timeout is recognised by the database's error text.
        if (error.find("statement timeout") != std::string::npos)
            FireLimit("statement_timeout_ms", "statement cancelled: " + error);
        else
            Log(Who(), "statement refused: " + error);
    }

    // Answers one request; false ends the session.
    bool Handle(wire::Message& message) {
        const std::size_t cap = context_.config.maxAnswerBytes;
        if (auto* open = std::get_if<wire::OpenRequest>(&message)) {
            // cap is passed on so rows stop being collected once the answer would exceed
            // max_answer_bytes.
            StatementAnswer answer = RunOpen(*db_, context_.translations, open->sql, open->params, cap);
            if (!answer.ok) {
                if (answer.tooLarge) {
                    FireLimit("max_answer_bytes", "rows of an open request refused");
                    return Send(wire::ErrorAnswer{open->request_id, TooLargeText(answer.answerBytes)});
                }
                LogRefusal(answer.error);
                return Send(wire::ErrorAnswer{open->request_id, answer.error});
            }
            return Send(wire::OpenAnswer{open->request_id, std::move(answer.result)});
        }
        if (auto* exec = std::get_if<wire::ExecRequest>(&message)) {
            StatementAnswer answer = RunExec(*db_, context_.translations, login_, exec->sql, exec->params);
            if (!answer.ok) {
                LogRefusal(answer.error);
                return Send(wire::ErrorAnswer{exec->request_id, answer.error});
            }
            return Send(wire::ExecAnswer{exec->request_id, answer.text});
        }
        if (auto* coded = std::get_if<wire::CodedMessage>(&message)) {
            CodedContext codedContext{*db_, *account_, login_, *folders_, context_.config};
            // A coded message may need no reply; nothing to send keeps the session open.
            if (auto reply = AnswerCodedMessage(codedContext, *coded)) return Send(*reply);
            return true;
        }
        if (auto* list = std::get_if<wire::ParamListRequest>(&message)) {
            CodedContext codedContext{*db_, *account_, login_, *folders_, context_.config};
            return Send(AnswerParamList(codedContext, *list));
        }
        if (auto* put = std::get_if<wire::PutFileRequest>(&message)) {
            // Put applies the folder checks and limits; its error text goes to the client as it
            // is.
            const FolderResult result = folders_->Put(put->remote_name, put->content);
            if (!result.ok) {
                Log(Who(), "file not stored: " + result.error);
                return Send(wire::ErrorAnswer{put->request_id, result.error});
            }
            Log(Who(), "file stored: " + put->remote_name);
            return Send(wire::PutFileAnswer{put->request_id});
        }
        if (auto* get = std::get_if<wire::GetFileRequest>(&message)) {
            std::string content;
            // Reads no more than fits in one answer frame, so a file that is returned never
            // exceeds max_answer_bytes.
            const FolderResult result = folders_->Get(get->remote_name, FileTransferLimit(cap), content);
            if (!result.ok) {
                Log(Who(), "file not delivered: " + result.error);
                return Send(wire::ErrorAnswer{get->request_id, result.error});
            }
            return Send(wire::GetFileAnswer{get->request_id, std::move(content)});
        }
        if (std::holds_alternative<wire::KeepAlive>(message)) return true;
        // A close from the client ends the session without an answer.
        if (std::holds_alternative<wire::Close>(message)) return false;
        Log(Who(), "connection closed: unexpected " + std::string(wire::MessageTypeName(wire::MessageTypeOf(message))) +
                       " message");
        return false;
    }

    ServerContext& context_;
    Admission& admission_;
    std::string peer_;       // the client's address
    std::string balancer_;  // the trusted balancer that relays it, if any
    // Declared before the database session: it is destroyed after it, so
    // an open transaction is ended before the client sees the socket close.
    Connection connection_;
    std::unique_ptr<DbSession> db_;
    // Id of the stop action that cancels this session's statements; set only once db_ exists.
    int stopAction_ = 0;
    std::optional<AccountInfo> account_;
    std::unique_ptr<UserFolders> folders_;
    std::string login_;
    bool admitted_ = false;
    // Handed back through LeaveWaiting when the connection stops waiting to log in.
    Admission::Ticket ticket_{};
    bool waiting_ = false;

    SessionState state_ = SessionState::kAwaitingLogin;
    Clock::time_point connectedAt_;
    Clock::time_point stateSince_;
    std::optional<Clock::time_point> transactionSince_;
};

}  // namespace

// An exception leaving a thread's function would terminate the process; catching everything here
// confines it to this session, whose destructor has already closed the socket and given back its
// admission.
void RunSession(int fd, const std::string& peerAddress, ServerContext& context) noexcept {
    try {
        Session session(fd, peerAddress, context);
        session.Run();
    } catch (const std::exception& e) {
        // One session's failure never takes the server down.
        Log("session@" + peerAddress, std::string("session ended by an internal error: ") + e.what());
    } catch (...) {
        Log("session@" + peerAddress, "session ended by an internal error");
    }
}

}  // namespace velmora::server
