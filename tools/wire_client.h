#pragma once
// A blocking client of the records server's protocol, for the console
// client, scripts and tests: one request at a time, answers matched by
// request id, coded messages that arrive meanwhile kept for WaitCoded.

#include "wire/messages.h"
#include "wire/traffic_cipher.h"

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velmora::tools {

// The outcome of one request: the answer, or the server's refusal text (or
// the reason the connection failed).
template <typename T>
struct Answer {
    std::optional<T> value;
    std::string error;
    explicit operator bool() const { return value.has_value(); }
};

class WireClient {
public:
    WireClient();
    ~WireClient();
    WireClient(const WireClient&) = delete;
    WireClient& operator=(const WireClient&) = delete;

    // Connects; on ports 7771..7779 the traffic is enciphered with the key
    // text unscrambled from scrambledKey (encipher overrides the port rule).
    bool Connect(const std::string& host, int port, const std::string& scrambledKey, std::string& error,
                 std::optional<bool> encipher = std::nullopt);
    bool Connected() const { return fd_ >= 0; }
    void Disconnect();

    Answer<wire::LoginAnswer> Login(const std::string& application, const std::string& version, const std::string& user,
                                    const std::string& password, const std::vector<wire::NamedValue>& params = {});
    Answer<wire::ResultSet> Open(const std::string& sql, const std::vector<wire::Parameter>& params = {});
    Answer<std::string> Exec(const std::string& sql, const std::vector<wire::Parameter>& params = {});
    Answer<wire::ParamListAnswer> ParamList(int id, const std::vector<std::string>& values);
    Answer<bool> PutFile(const std::string& remoteName, const std::string& content);
    Answer<std::string> GetFile(const std::string& remoteName);

    bool SendCoded(int id, const std::string& text);
    // The next coded message with this id (any id when id is 0), waiting up
    // to timeoutMs; coded messages of other ids stay queued.
    std::optional<wire::CodedMessage> WaitCoded(int id, int timeoutMs);

    // Sends raw bytes as they are (tests of malformed input).
    bool SendRaw(const std::string& bytes);
    // Reads the next message; nothing when the connection closed or timed out.
    std::optional<wire::Message> ReadMessage(int timeoutMs, std::string& error);

private:
    template <typename T>
    Answer<T> Request(const wire::Message& request, wire::RequestId id);
    bool Send(const wire::Message& message);

    int fd_ = -1;
    std::unique_ptr<wire::TrafficCipher> cipher_;
    std::unique_ptr<class FrameReader> reader_;
    wire::RequestId nextId_ = 1;
    std::deque<wire::CodedMessage> coded_;
    int answerTimeoutMs_ = 120000;
};

}  // namespace velmora::tools
