#include "server/session.h"

#include "server/coded_messages.h"
#include "server/db_session.h"
#include "server/folders.h"
#include "server/log.h"
#include "server/statements.h"
#include "wire/frame.h"
#include "wire/messages.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace velmora::server {

namespace {

constexpr int kLoginWaitMs = 30000;

enum class ReadStatus { kMessage, kTimeout, kClosed, kShutdown, kBadInput };

class Connection {
public:
    Connection(int fd, std::size_t maxFrame, const wire::TrafficCipher* cipher, const ShutdownSignal& shutdown)
        : fd_(fd), cipher_(cipher), decoder_(maxFrame, cipher), shutdown_(shutdown) {}
    ~Connection() { ::close(fd_); }

    ReadStatus Read(wire::Message& out, int timeoutMs, std::string& reason) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            std::string payload;
            switch (decoder_.Next(payload)) {
                case wire::FrameDecoder::Status::kFrame: {
                    wire::DecodedMessage decoded = wire::DecodeMessage(payload);
                    if (!decoded) {
                        reason = decoded.error.text;
                        return ReadStatus::kBadInput;
                    }
                    out = std::move(*decoded.message);
                    return ReadStatus::kMessage;
                }
                case wire::FrameDecoder::Status::kError:
                    reason = decoder_.error().text;
                    return ReadStatus::kBadInput;
                case wire::FrameDecoder::Status::kNeedMore:
                    break;
            }
            if (shutdown_.Raised()) return ReadStatus::kShutdown;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  deadline - std::chrono::steady_clock::now())
                                  .count();
            if (timeoutMs > 0 && left <= 0) return ReadStatus::kTimeout;
            pollfd fds[2] = {{fd_, POLLIN, 0}, {shutdown_.wakeFd(), POLLIN, 0}};
            const int rc = ::poll(fds, 2, timeoutMs > 0 ? static_cast<int>(left) : -1);
            if (rc < 0) {
                if (errno == EINTR) continue;
                reason = std::strerror(errno);
                return ReadStatus::kClosed;
            }
            if (fds[1].revents) return ReadStatus::kShutdown;
            if (rc == 0) continue;
            char buffer[64 * 1024];
            const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
            if (n == 0) return ReadStatus::kClosed;
            if (n < 0) {
                if (errno == EINTR || errno == EAGAIN) continue;
                reason = std::strerror(errno);
                return ReadStatus::kClosed;
            }
            decoder_.Feed(std::string_view(buffer, static_cast<std::size_t>(n)));
        }
    }

    bool Send(const wire::Message& message) {
        std::string frame;
        try {
            frame = wire::EncodeMessageFrame(message, cipher_);
        } catch (const std::exception& e) {
            Log("session", std::string("cannot encode an answer: ") + e.what());
            return false;
        }
        std::size_t sent = 0;
        while (sent < frame.size()) {
            const ssize_t n = ::send(fd_, frame.data() + sent, frame.size() - sent, MSG_NOSIGNAL);
            if (n < 0) {
                if (errno == EINTR) continue;
                return false;
            }
            sent += static_cast<std::size_t>(n);
        }
        return true;
    }

private:
    int fd_;
    const wire::TrafficCipher* cipher_;
    wire::FrameDecoder decoder_;
    const ShutdownSignal& shutdown_;
};

bool Contains(const std::vector<std::string>& list, const std::string& value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

std::string RoleOfCategory(int category) {
    switch (category) {
        case 0: return "velmora_staff";
        case 1: return "velmora_student";
        case 8: return "velmora_misc";
        default: return {};
    }
}

std::string TrimUpper(std::string s) {
    const auto first = s.find_first_not_of(" \t");
    const auto last = s.find_last_not_of(" \t");
    s = first == std::string::npos ? std::string() : s.substr(first, last - first + 1);
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}

class Session {
public:
    Session(int fd, std::string peer, ServerContext& context)
        : context_(context),
          peer_(std::move(peer)),
          connection_(fd, context.config.maxFrameBytes, context.cipher, context.shutdown) {}

    void Run() {
        if (!Login()) return;
        Serve();
        if (db_ && db_->InTransaction()) {
            db_->Rollback();
            Log(Who(), "open transaction rolled back at session end");
        }
        Log(Who(), "session ended");
    }

private:
    std::string Who() const { return (login_.empty() ? std::string("-") : login_) + "@" + peer_; }

    bool Login() {
        wire::Message message;
        std::string reason;
        const ReadStatus status = connection_.Read(message, kLoginWaitMs, reason);
        if (status != ReadStatus::kMessage) {
            if (status == ReadStatus::kBadInput) Log(Who(), "connection closed: " + reason);
            return false;
        }
        auto* request = std::get_if<wire::LoginRequest>(&message);
        if (!request) {
            Log(Who(), "connection closed: the first message was not a login");
            return false;
        }
        const wire::RequestId id = request->request_id;
        const std::string user = TrimUpper(request->user);
        if (!Contains(context_.config.applicationNames, request->application) ||
            !Contains(context_.config.applicationVersions, request->version)) {
            Log(Who(), "login of " + user + " refused: application " + request->application + " version " +
                           request->version + " not accepted");
            return Refuse(id);
        }
        std::string error;
        db_ = DbSession::Connect(context_.config.database, context_.databasePassword,
                                 context_.config.statementTimeoutMs, error);
        if (!db_) {
            Log(Who(), "database unavailable: " + error);
            connection_.Send(wire::ErrorAnswer{id, "the records database is not available"});
            return false;
        }
        account_ = LookUpAccount(*db_, user, request->password, error);
        if (!account_) {
            Log(Who(), "login of " + user + " refused" + (error.empty() ? "" : ": " + error));
            return Refuse(id);
        }
        const std::string role = RoleOfCategory(account_->category);
        if (role.empty() || !db_->BecomeUser({role, user, peer_}, error)) {
            Log(Who(), "login of " + user + " refused: cannot take the session role: " + error);
            return Refuse(id);
        }
        login_ = user;
        folders_ = std::make_unique<UserFolders>(context_.config.foldersRoot, account_->Folders());
        Log(Who(), "logged in as " + role);
        return connection_.Send(wire::LoginAnswer{id, true, "verified"});
    }

    bool Refuse(wire::RequestId id) {
        connection_.Send(wire::LoginAnswer{id, false, std::string(wire::kLoginRefusedText)});
        return false;
    }

    void Serve() {
        const auto& cfg = context_.config;
        for (;;) {
            const bool inTransaction = db_->InTransaction();
            const int seconds = inTransaction ? cfg.idleTransactionSeconds : cfg.idleSessionSeconds;
            wire::Message message;
            std::string reason;
            const ReadStatus status = connection_.Read(message, seconds * 1000, reason);
            switch (status) {
                case ReadStatus::kMessage:
                    break;
                case ReadStatus::kTimeout:
                    if (inTransaction) {
                        db_->Rollback();
                        Log(Who(), "idle transaction rolled back after " + std::to_string(seconds) + " s");
                        continue;
                    }
                    Log(Who(), "idle session closed");
                    connection_.Send(wire::Close{"idle session closed"});
                    return;
                case ReadStatus::kShutdown:
                    connection_.Send(wire::Close{"server shutting down"});
                    return;
                case ReadStatus::kBadInput:
                    Log(Who(), "connection closed: " + reason);
                    return;
                case ReadStatus::kClosed:
                    return;
            }
            if (!Handle(message)) return;
            if (!db_->Healthy()) {
                Log(Who(), "database connection lost; session closed");
                connection_.Send(wire::Close{"the records database connection was lost"});
                return;
            }
        }
    }

    // Answers one request; false ends the session.
    bool Handle(wire::Message& message) {
        if (auto* open = std::get_if<wire::OpenRequest>(&message)) {
            StatementAnswer answer = RunOpen(*db_, context_.translations, open->sql, open->params);
            if (!answer.ok) {
                Log(Who(), "statement refused: " + answer.error);
                return connection_.Send(wire::ErrorAnswer{open->request_id, answer.error});
            }
            return connection_.Send(wire::OpenAnswer{open->request_id, std::move(answer.result)});
        }
        if (auto* exec = std::get_if<wire::ExecRequest>(&message)) {
            StatementAnswer answer = RunExec(*db_, context_.translations, login_, exec->sql, exec->params);
            if (!answer.ok) {
                Log(Who(), "statement refused: " + answer.error);
                return connection_.Send(wire::ErrorAnswer{exec->request_id, answer.error});
            }
            return connection_.Send(wire::ExecAnswer{exec->request_id, answer.text});
        }
        if (auto* coded = std::get_if<wire::CodedMessage>(&message)) {
            CodedContext codedContext{*db_, *account_, login_, *folders_, context_.config};
            if (auto reply = AnswerCodedMessage(codedContext, *coded)) return connection_.Send(*reply);
            return true;
        }
        if (auto* list = std::get_if<wire::ParamListRequest>(&message)) {
            CodedContext codedContext{*db_, *account_, login_, *folders_, context_.config};
            return connection_.Send(AnswerParamList(codedContext, *list));
        }
        if (auto* put = std::get_if<wire::PutFileRequest>(&message)) {
            const FolderResult result = folders_->Put(put->remote_name, put->content);
            if (!result.ok) {
                Log(Who(), "file not stored: " + result.error);
                return connection_.Send(wire::ErrorAnswer{put->request_id, result.error});
            }
            Log(Who(), "file stored: " + put->remote_name);
            return connection_.Send(wire::PutFileAnswer{put->request_id});
        }
        if (auto* get = std::get_if<wire::GetFileRequest>(&message)) {
            std::string content;
            const FolderResult result = folders_->Get(get->remote_name, context_.config.maxFrameBytes / 2, content);
            if (!result.ok) {
                Log(Who(), "file not delivered: " + result.error);
                return connection_.Send(wire::ErrorAnswer{get->request_id, result.error});
            }
            return connection_.Send(wire::GetFileAnswer{get->request_id, std::move(content)});
        }
        if (std::holds_alternative<wire::KeepAlive>(message)) return true;
        if (std::holds_alternative<wire::Close>(message)) return false;
        Log(Who(), "connection closed: unexpected " +
                       std::string(wire::MessageTypeName(wire::MessageTypeOf(message))) + " message");
        return false;
    }

    ServerContext& context_;
    std::string peer_;
    Connection connection_;
    std::unique_ptr<DbSession> db_;
    std::optional<AccountInfo> account_;
    std::unique_ptr<UserFolders> folders_;
    std::string login_;
};

}  // namespace

void RunSession(int fd, const std::string& peerAddress, ServerContext& context) {
    try {
        Session session(fd, peerAddress, context);
        session.Run();
    } catch (const std::exception& e) {
        // One session's failure never takes the server down.
        Log("session@" + peerAddress, std::string("session ended by an internal error: ") + e.what());
    }
}

}  // namespace velmora::server
