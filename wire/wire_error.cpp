/*
 * Maps each WireErrorCode to a short lowercase name; a value outside the enumerators gives
 * "unknown".
 */
#include "wire/wire_error.h"

namespace velmora::wire {

std::string_view WireErrorCodeName(WireErrorCode code) {
    switch (code) {
        case WireErrorCode::kNone: return "none";
        case WireErrorCode::kTruncated: return "truncated";
        case WireErrorCode::kTrailingBytes: return "trailing bytes";
        case WireErrorCode::kUnknownType: return "unknown message type";
        case WireErrorCode::kBadValue: return "bad value";
        case WireErrorCode::kBadCount: return "bad count";
        case WireErrorCode::kEmptyFrame: return "empty frame";
        case WireErrorCode::kFrameTooLarge: return "frame too large";
        case WireErrorCode::kBadCipherLength: return "bad enciphered length";
    }
    // Reached only for a value cast from outside the enumeration.
    return "unknown";
}

}  // namespace velmora::wire
