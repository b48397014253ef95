// Why a frame or message was refused. Bad input from the peer is reported
// through these values, never by an exception or undefined behaviour.
#pragma once

#include <string>
#include <string_view>

namespace velmora::wire {

enum class WireErrorCode {
    kNone,
    kTruncated,        // a field runs past the end of the payload
    kTrailingBytes,    // bytes left over after the last field
    kUnknownType,      // unknown message type byte
    kBadValue,         // a field holds a value outside its range
    kBadCount,         // a count that the remaining bytes cannot hold
    kEmptyFrame,       // a frame of declared length 0
    kFrameTooLarge,    // declared length above the configured maximum
    kBadCipherLength,  // enciphered payload not a whole number of blocks
};

std::string_view WireErrorCodeName(WireErrorCode code);

struct WireError {
    WireErrorCode code = WireErrorCode::kNone;
    std::string text;
    explicit operator bool() const { return code != WireErrorCode::kNone; }
};

}  // namespace velmora::wire
