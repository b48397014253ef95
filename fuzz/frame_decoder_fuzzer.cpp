// The frame decoder on arbitrary bytes from a peer, fed in arbitrary pieces,
// with and without the traffic cipher, against a small frame limit; and the
// PROXY protocol header parser, which reads a trusted balancer's first bytes,
// on the same stream against the same limit.
//
// Input: byte 0 chooses the cipher (bit 0) and the piece size (bits 1..7);
// byte 1 the frame limit (16 * (1 + byte)); the rest is the stream.

#include "fuzz_check.h"
#include "wire/frame.h"
#include "wire/proxy_header.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

using velmora::wire::FrameDecoder;
using velmora::wire::ParseProxyHeader;
using velmora::wire::ProxyHeaderParse;

namespace {

// A verdict never names more than the stream holds or the limit allows, and
// every shorter prefix of a complete header asks for more.
void CheckProxyHeader(std::string_view stream, std::size_t limit) {
    const ProxyHeaderParse parse = ParseProxyHeader(stream, limit);
    switch (parse.status) {
        case ProxyHeaderParse::Status::kComplete:
            FUZZ_CHECK(parse.header.size >= velmora::wire::kProxyHeaderFixedSize);
            FUZZ_CHECK(parse.header.size <= stream.size());
            FUZZ_CHECK(parse.header.size <= limit);
            FUZZ_CHECK(!parse.header.local || parse.header.sourceAddress.empty());
            for (std::size_t n = 0; n < parse.header.size; n += 7)
                FUZZ_CHECK(ParseProxyHeader(stream.substr(0, n), limit).status == ProxyHeaderParse::Status::kNeedMore);
            break;
        case ProxyHeaderParse::Status::kNeedMore:
            FUZZ_CHECK(parse.needed > stream.size());
            FUZZ_CHECK(parse.needed == velmora::wire::kProxyHeaderFixedSize || parse.needed <= limit);
            break;
        case ProxyHeaderParse::Status::kInvalid:
        case ProxyHeaderParse::Status::kTooLong: FUZZ_CHECK(!parse.error.empty()); break;
    }
}

const velmora::wire::TrafficCipher& Cipher() {
    static const velmora::wire::TrafficCipher cipher("fuzzing-key");
    return cipher;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const bool enciphered = (data[0] & 1) != 0;
    const std::size_t piece = 1 + (data[0] >> 1);
    const std::size_t limit = 16 * (1 + static_cast<std::size_t>(data[1]));
    const std::string_view stream(reinterpret_cast<const char*>(data) + 2, size - 2);
    CheckProxyHeader(stream, limit);

    FrameDecoder decoder(limit, enciphered ? &Cipher() : nullptr);
    std::string rebuilt;  // plain mode: the frames handed out, framed again
    std::size_t fed = 0;
    bool failed = false;
    while (fed < stream.size() && !failed) {
        const std::size_t n = std::min(piece, stream.size() - fed);
        decoder.Feed(stream.substr(fed, n));
        fed += n;
        std::string payload;
        for (;;) {
            const FrameDecoder::Status status = decoder.Next(payload);
            if (status == FrameDecoder::Status::kNeedMore) break;
            if (status == FrameDecoder::Status::kError) {
                failed = true;
                break;
            }
            FUZZ_CHECK(payload.size() <= limit);
            if (!enciphered) {
                FUZZ_CHECK(!payload.empty());
                rebuilt += velmora::wire::EncodeFrame(payload);
            }
        }
        FUZZ_CHECK(decoder.buffered() <= fed);
    }

    if (failed) {
        // A failed decoder keeps nothing and stays failed.
        FUZZ_CHECK(decoder.failed());
        FUZZ_CHECK(decoder.buffered() == 0);
        FUZZ_CHECK(!decoder.error().text.empty());
        decoder.Feed(stream);
        std::string payload;
        FUZZ_CHECK(decoder.Next(payload) == FrameDecoder::Status::kError);
        FUZZ_CHECK(decoder.buffered() == 0);
        return 0;
    }
    // Whatever was handed out is exactly the stream's leading frames; the
    // rest is still buffered.
    if (!enciphered) {
        FUZZ_CHECK(rebuilt.size() + decoder.buffered() == stream.size());
        FUZZ_CHECK(stream.substr(0, rebuilt.size()) == rebuilt);
    }
    return 0;
}
