/*
 * Turns payloads into length-prefixed frames and back. EncodeFrame enciphers first when it has a
 * cipher, then writes the byte count as a 32-bit big-endian header. FrameDecoder keeps received
 * bytes in one buffer, with a start offset marking bytes already handed out. Next checks the
 * header and returns a payload only once all of its bytes have arrived, then advances the offset.
 * Fail drops the buffer and records an error, and from then on Feed does nothing and Next answers
 * kError.
 */
#include "wire/frame.h"

#include <limits>
#include <stdexcept>

namespace velmora::wire {

std::string EncodeFrame(std::string_view payload, const TrafficCipher* cipher) {
    std::string enciphered;
    if (cipher != nullptr) {
        enciphered = cipher->Encrypt(payload);
        // The header counts the enciphered bytes, so the view is pointed at the local copy, which
        // lives until the append below.
        payload = enciphered;
    }
    if (payload.size() > std::numeric_limits<std::uint32_t>::max()) {
        throw std::length_error("wire: frame payload does not fit 32 bits");
    }
    const auto length = static_cast<std::uint32_t>(payload.size());
    std::string frame;
    frame.reserve(kFrameHeaderSize + payload.size());
    // Writes the most significant byte first, so a length of 300 becomes bytes 00 00 01 2C.
    for (int shift = 24; shift >= 0; shift -= 8) frame.push_back(static_cast<char>(length >> shift));
    frame.append(payload);
    return frame;
}

std::string EncodeMessageFrame(const Message& message, const TrafficCipher* cipher) {
    return EncodeFrame(EncodeMessage(message), cipher);
}

FrameDecoder::FrameDecoder(std::size_t max_payload, const TrafficCipher* cipher)
    : max_payload_(max_payload), cipher_(cipher) {}

void FrameDecoder::Feed(std::string_view bytes) {
    if (failed()) return;
    // Drop handed-out bytes once they make up half the buffer, so a stream of
    // small frames neither grows the buffer nor copies it on every frame.
    if (start_ > 0 && start_ >= buffer_.size() / 2) {
        buffer_.erase(0, start_);
        start_ = 0;
    }
    buffer_.append(bytes);
}

FrameDecoder::Status FrameDecoder::Next(std::string& payload) {
    if (failed()) return Status::kError;
    if (buffered() < kFrameHeaderSize) return Status::kNeedMore;

    std::size_t length = 0;
    for (std::size_t i = 0; i < kFrameHeaderSize; ++i) {
        length = (length << 8) | static_cast<unsigned char>(buffer_[start_ + i]);
    }
    // These checks need only the header, so a bad declared length fails at once instead of after
    // buffering up to that many bytes.
    if (length == 0) return Fail(WireErrorCode::kEmptyFrame, "frame of length 0");
    if (length > max_payload_) {
        return Fail(WireErrorCode::kFrameTooLarge, "frame of " + std::to_string(length) +
                                                       " bytes exceeds the limit of " + std::to_string(max_payload_));
    }
    if (cipher_ != nullptr && length % kCipherBlockSize != 0) {
        return Fail(WireErrorCode::kBadCipherLength,
                    "enciphered frame of " + std::to_string(length) + " bytes is not a whole number of blocks");
    }
    if (buffered() - kFrameHeaderSize < length) return Status::kNeedMore;

    const std::string_view body(buffer_.data() + start_ + kFrameHeaderSize, length);
    if (cipher_ != nullptr) {
        payload = cipher_->Decrypt(body);
    } else {
        payload.assign(body);
    }
    start_ += kFrameHeaderSize + length;
    // Once every byte has been handed out, the buffer is emptied, so the next Feed starts at
    // offset 0 without an erase.
    if (start_ == buffer_.size()) {
        buffer_.clear();
        start_ = 0;
    }
    return Status::kFrame;
}

FrameDecoder::Status FrameDecoder::Fail(WireErrorCode code, std::string text) {
    error_ = WireError{code, std::move(text)};
    buffer_.clear();
    buffer_.shrink_to_fit();
    start_ = 0;
    return Status::kError;
}

}  // namespace velmora::wire
