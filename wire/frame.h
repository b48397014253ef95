// Framing of the wire protocol: each frame is a 4-byte big-endian length
// followed by that many payload bytes; on enciphered ports the payload on
// the wire is the enciphered message, and the length counts those bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "wire/messages.h"
#include "wire/traffic_cipher.h"
#include "wire/wire_error.h"

namespace velmora::wire {

inline constexpr std::size_t kFrameHeaderSize = 4;
// Default limit of a frame's declared length; peers configure their own.
inline constexpr std::size_t kDefaultMaxFramePayload = std::size_t{16} << 20;

// Builds one frame; with a cipher the payload is enciphered first.
// Throws std::length_error for a payload that does not fit 32 bits.
std::string EncodeFrame(std::string_view payload, const TrafficCipher* cipher = nullptr);
// EncodeFrame(EncodeMessage(message), cipher).
std::string EncodeMessageFrame(const Message& message, const TrafficCipher* cipher = nullptr);

// Collects bytes as they arrive from a stream and hands out whole payloads,
// deciphered when a cipher is given. A declared length above the maximum,
// a zero length or (with a cipher) one that is not a whole number of blocks
// puts the decoder in a lasting error state before any payload byte is
// stored; the connection should then be closed.
//
// Not thread-safe: one decoder per connection. The cipher, when given, must
// outlive the decoder.
class FrameDecoder {
public:
    enum class Status { kFrame, kNeedMore, kError };

    explicit FrameDecoder(std::size_t max_payload = kDefaultMaxFramePayload, const TrafficCipher* cipher = nullptr);

    // Appends received bytes; ignored once the decoder has failed.
    void Feed(std::string_view bytes);
    // kFrame: `payload` holds the next payload. kNeedMore: feed more bytes.
    // kError: see error(); every later call answers kError too.
    Status Next(std::string& payload);

    const WireError& error() const { return error_; }
    bool failed() const { return static_cast<bool>(error_); }
    // Bytes received and not yet handed out.
    std::size_t buffered() const { return buffer_.size() - start_; }
    std::size_t max_payload() const { return max_payload_; }

private:
    Status Fail(WireErrorCode code, std::string text);

    std::size_t max_payload_;
    const TrafficCipher* cipher_;
    std::string buffer_;
    std::size_t start_ = 0;  // first byte not yet handed out
    WireError error_;
};

}  // namespace velmora::wire
