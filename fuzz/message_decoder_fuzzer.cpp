// The message decoder on arbitrary payloads (what a peer can send once a
// frame is whole): it never throws, refuses with a reason, and what it
// accepts encodes back to the very same bytes.

#include "fuzz_check.h"
#include "wire/messages.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

using namespace velmora::wire;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view payload(reinterpret_cast<const char*>(data), size);
    const DecodedMessage decoded = DecodeMessage(payload);
    if (!decoded) {
        FUZZ_CHECK(static_cast<bool>(decoded.error));
        FUZZ_CHECK(!decoded.error.text.empty());
        return 0;
    }
    FUZZ_CHECK(!decoded.error);
    const Message& message = *decoded.message;
    const auto peeked = PeekMessageType(payload);
    FUZZ_CHECK(peeked.has_value() && *peeked == MessageTypeOf(message));
    FUZZ_CHECK(!MessageTypeName(*peeked).empty());

    // A decoded result set is well formed, so encoding it cannot throw; the
    // encoding is the one the peer sent (one form per message).
    const std::string encoded = EncodeMessage(message);
    FUZZ_CHECK(encoded == payload);
    return 0;
}
