/*
 * Runs a blocking request-and-answer exchange with the records server over one TCP socket. Connect
 * may build a TrafficCipher from the unscrambled key, opens the socket and creates a FrameReader
 * whose decoder gets the same cipher pointer. Send encodes a message into a frame and writes it
 * through SendRaw. ReadMessage feeds received bytes to the decoder until it yields a message,
 * fails, or the deadline passes. Request sends one message and reads until the answer with its
 * request id arrives, queuing coded messages in coded_ for WaitCoded; a framing error, a closed
 * socket or a Close message disconnects.
 */
#include "tools/wire_client.h"

#include "wire/frame.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace velmora::tools {

// Wraps the frame decoder in a type the header only names, so the header does not need the frame
// code; the decoder is given the client's cipher pointer.
class FrameReader {
public:
    FrameReader(std::size_t max, const wire::TrafficCipher* cipher) : decoder(max, cipher) {}
    wire::FrameDecoder decoder;
};

WireClient::WireClient() = default;

WireClient::~WireClient() { Disconnect(); }

// Safe to call repeatedly: fd_ of -1 marks "not connected" for every other method, and dropping
// reader_ discards any partly received frame, so a new connection starts with an empty decoder.
void WireClient::Disconnect() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    reader_.reset();
}

bool WireClient::Connect(const std::string& host, int port, const std::string& scrambledKey, std::string& error,
                         std::optional<bool> encipher) {
    // Disconnect runs first so the old reader, built with the old cipher pointer, is gone before
    // cipher_ is reset.
    Disconnect();
    cipher_.reset();
    // With encipher unset, PortIsEnciphered decides from the port; an explicit true or false
    // overrides it. Without a cipher, cipher_ stays null and null is what the encoder and decoder
    // receive.
    if (encipher.value_or(wire::PortIsEnciphered(port))) {
        try {
            // A key text that cannot be unscrambled or accepted throws; its text becomes the error
            // and no socket is opened.
            cipher_ = std::make_unique<wire::TrafficCipher>(wire::UnscrambleKeyText(scrambledKey));
        } catch (const std::exception& e) {
            error = e.what();
            return false;
        }
    }
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    // AF_UNSPEC lets the resolver return both IPv4 and IPv6 addresses, and the port goes in as a
    // service string.
    const int rc = ::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found);
    if (rc != 0) {
        error = "cannot resolve " + host + ": " + ::gai_strerror(rc);
        return false;
    }
    // Addresses are tried in the resolver's order, and the loop stops once one connects.
    // SOCK_CLOEXEC keeps the socket out of child processes.
    for (addrinfo* ai = found; ai && fd_ < 0; ai = ai->ai_next) {
        const int fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC, ai->ai_protocol);
        if (fd < 0) continue;
        if (::connect(fd, ai->ai_addr, ai->ai_addrlen) == 0) {
            fd_ = fd;
        } else {
            // Each failed attempt overwrites error, so after all of them fail it names the errno
            // of the last address tried.
            error = "cannot connect to " + host + ":" + std::to_string(port) + ": " + std::strerror(errno);
            ::close(fd);
        }
    }
    ::freeaddrinfo(found);
    if (fd_ < 0) return false;
    // TCP_NODELAY sends small request frames at once instead of holding them for coalescing; a
    // failure to set it is ignored.
    const int on = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    reader_ = std::make_unique<FrameReader>(wire::kDefaultMaxFramePayload * 4, cipher_.get());
    // Clearing error on success drops any message left by an address that failed before one
    // connected.
    error.clear();
    return true;
}

bool WireClient::SendRaw(const std::string& bytes) {
    if (fd_ < 0) return false;
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // send may write only part of the buffer, so the loop resumes from the offset and retries
        // on EINTR. MSG_NOSIGNAL makes a peer that has closed produce an error return instead of
        // SIGPIPE.
        const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

bool WireClient::Send(const wire::Message& message) {
    return SendRaw(wire::EncodeMessageFrame(message, cipher_.get()));
}

std::optional<wire::Message> WireClient::ReadMessage(int timeoutMs, std::string& error) {
    if (fd_ < 0) {
        error = "not connected";
        return std::nullopt;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        std::string payload;
        // The decoder is asked before any read, so a frame left over from an earlier recv that
        // carried several frames is returned without waiting.
        switch (reader_->decoder.Next(payload)) {
            case wire::FrameDecoder::Status::kFrame: {
                wire::DecodedMessage decoded = wire::DecodeMessage(payload);
                // A payload that frames correctly but does not decode is treated like a framing
                // error: the connection is dropped, and later calls report "not connected".
                if (!decoded) {
                    error = "bad answer from the server: " + decoded.error.text;
                    Disconnect();
                    return std::nullopt;
                }
                return std::move(decoded.message);
            }
            case wire::FrameDecoder::Status::kError:
                error = "bad answer from the server: " + reader_->decoder.error().text;
                Disconnect();
                return std::nullopt;
            case wire::FrameDecoder::Status::kNeedMore: break;
        }
        // The remaining time is recomputed on every pass, so interrupted or empty polls never
        // stretch the total wait past timeoutMs. A timeoutMs of 0 or less returns at once unless a
        // whole frame is already buffered.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) {
            error = "no answer from the server in time";
            return std::nullopt;
        }
        pollfd pfd{fd_, POLLIN, 0};
        const int rc = ::poll(&pfd, 1, static_cast<int>(left));
        if (rc < 0 && errno == EINTR) continue;
        // A poll that timed out, or failed in some other way, goes back to the top, where the
        // deadline check ends the wait.
        if (rc <= 0) continue;
        char buffer[64 * 1024];
        const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
        // recv returning 0 means the peer closed the stream in order; like a hard error, it
        // disconnects.
        if (n <= 0) {
            if (n < 0 && errno == EINTR) continue;
            error = "the server closed the connection";
            Disconnect();
            return std::nullopt;
        }
        reader_->decoder.Feed(std::string_view(buffer, static_cast<std::size_t>(n)));
    }
}

template <typename T>
Answer<T> WireClient::Request(const wire::Message& request, wire::RequestId id) {
    Answer<T> answer;
    if (!Send(request)) {
        // fd_ tells apart "never connected or already dropped" from a write that failed on a live
        // socket.
        answer.error = fd_ < 0 ? "not connected" : "cannot send to the server";
        return answer;
    }
    for (;;) {
        std::string error;
        auto message = ReadMessage(answerTimeoutMs_, error);
        if (!message) {
            answer.error = error;
            return answer;
        }
        // Coded messages can arrive between a request and its answer, so they are queued in
        // arrival order for WaitCoded rather than lost.
        if (auto* coded = std::get_if<wire::CodedMessage>(&*message)) {
            coded_.push_back(*coded);
            continue;
        }
        if (std::holds_alternative<wire::KeepAlive>(*message)) continue;
        if (auto* close = std::get_if<wire::Close>(&*message)) {
            answer.error = "the server closed the session: " + close->reason;
            Disconnect();
            return answer;
        }
        // Messages for other ids, such as a late answer to an earlier request that timed out, are
        // skipped.
        if (wire::RequestIdOf(*message) != id) continue;
        if (auto* refused = std::get_if<wire::ErrorAnswer>(&*message)) {
            answer.error = refused->text;
            return answer;
        }
        // T picks the answer: a ResultSet from OpenAnswer, a string from ExecAnswer text or
        // GetFileAnswer content, true for PutFileAnswer, and any other T taken straight from the
        // variant. A matching id of any other type gives "unexpected answer".
        if constexpr (std::is_same_v<T, wire::ResultSet>) {
            if (auto* open = std::get_if<wire::OpenAnswer>(&*message)) answer.value = std::move(open->result);
        } else if constexpr (std::is_same_v<T, std::string>) {
            if (auto* exec = std::get_if<wire::ExecAnswer>(&*message)) answer.value = std::move(exec->text);
            if (auto* get = std::get_if<wire::GetFileAnswer>(&*message)) answer.value = std::move(get->content);
        } else if constexpr (std::is_same_v<T, bool>) {
            if (std::holds_alternative<wire::PutFileAnswer>(*message)) answer.value = true;
        } else {
            if (auto* typed = std::get_if<T>(&*message)) answer.value = std::move(*typed);
        }
        if (!answer.value) answer.error = "unexpected answer from the server";
        return answer;
    }
}

Answer<wire::LoginAnswer> WireClient::Login(const std::string& application, const std::string& version,
                                            const std::string& user, const std::string& password,
                                            const std::vector<wire::NamedValue>& params) {
    // nextId_ starts at 1 and is never reset by Connect, so every request of one client gets a
    // distinct id, even across reconnects.
    const wire::RequestId id = nextId_++;
    return Request<wire::LoginAnswer>(wire::LoginRequest{id, application, version, user, password, params}, id);
}

Answer<wire::ResultSet> WireClient::Open(const std::string& sql, const std::vector<wire::Parameter>& params) {
    const wire::RequestId id = nextId_++;
    return Request<wire::ResultSet>(wire::OpenRequest{id, sql, params}, id);
}

Answer<std::string> WireClient::Exec(const std::string& sql, const std::vector<wire::Parameter>& params) {
    const wire::RequestId id = nextId_++;
    return Request<std::string>(wire::ExecRequest{id, sql, params}, id);
}

Answer<wire::ParamListAnswer> WireClient::ParamList(int listId, const std::vector<std::string>& values) {
    const wire::RequestId id = nextId_++;
    return Request<wire::ParamListAnswer>(wire::ParamListRequest{id, listId, values}, id);
}

Answer<bool> WireClient::PutFile(const std::string& remoteName, const std::string& content) {
    const wire::RequestId id = nextId_++;
    return Request<bool>(wire::PutFileRequest{id, remoteName, content}, id);
}

Answer<std::string> WireClient::GetFile(const std::string& remoteName) {
    const wire::RequestId id = nextId_++;
    return Request<std::string>(wire::GetFileRequest{id, remoteName}, id);
}

bool WireClient::SendCoded(int id, const std::string& text) { return Send(wire::CodedMessage{id, text}); }

std::optional<wire::CodedMessage> WireClient::WaitCoded(int id, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // The queue is searched first, oldest first. An id of 0 takes the oldest message of any
        // id; the match is copied out before erase invalidates the iterator.
        for (auto it = coded_.begin(); it != coded_.end(); ++it) {
            if (id == 0 || it->id == id) {
                wire::CodedMessage found = *it;
                coded_.erase(it);
                return found;
            }
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        // The wait ends when time is up or the connection has dropped, for instance after
        // ReadMessage met a closed socket.
        if (left <= 0 || fd_ < 0) return std::nullopt;
        std::string error;
        auto message = ReadMessage(static_cast<int>(left), error);
        if (!message) return std::nullopt;
        // Only coded messages are kept. Answers, keep-alives and any other message read while
        // waiting here are discarded.
        if (auto* coded = std::get_if<wire::CodedMessage>(&*message)) coded_.push_back(*coded);
    }
}

}  // namespace velmora::tools
