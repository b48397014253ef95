/*
 * Drives ParseProxyHeader, a reader of the PROXY protocol version 2 binary header, with a table of
 * byte strings and with one header grown a byte at a time. Each call gets the bytes so far and a
 * size limit. It returns need-more with the total it must see, or complete with size, local flag,
 * source address and port, or invalid or too long with an error text that the table checks by
 * substring.
 */
#include "wire/proxy_header.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora::wire {
namespace {

using namespace std::string_literals;
using Status = ProxyHeaderParse::Status;

// The twelve signature bytes, written out as the format publishes them.
const std::string kSig = "\x0d\x0a\x0d\x0a\x00\x0d\x0a\x51\x55\x49\x54\x0a"s;

// IPv4 10.1.2.3:51000 -> 192.168.0.5:7774 (51000 = 0xc738, 7774 = 0x1e5e).
const std::string kInetBlock = "\x0a\x01\x02\x03\xc0\xa8\x00\x05\xc7\x38\x1e\x5e"s;
// Bytes 13 to 16 hold version and command, family and transport, and a big-endian length of the
// rest: 0x000c is 12, so the whole header is 16 + 12 = 28 bytes.
const std::string kInetHeader = kSig + "\x21\x11\x00\x0c"s + kInetBlock;

// IPv6 2001:db8::7:443 -> ::1:7774.
const std::string kInet6Block = "\x20\x01\x0d\xb8\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x07"s +
                                "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x01"s +
                                "\x01\xbb\x1e\x5e"s;

// ::ffff:192.0.2.9 (an IPv4 client of a dual-stack balancer) -> ::1.
const std::string kMappedBlock = "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\xff\xff\xc0\x00\x02\x09"s +
                                 "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x01"s +
                                 "\x04\xd2\x1e\x5e"s;

// One row of the table; for each status only the fields its trailing note names are checked, and
// the others stay zero or empty.
struct Case {
    const char* name;
    std::string bytes;
    std::size_t maxBytes;
    Status status;
    std::size_t needed;        // kNeedMore
    std::size_t size;          // kComplete
    bool local;                // kComplete
    const char* source;        // kComplete
    std::uint16_t sourcePort;  // kComplete
    const char* errorHas;      // kInvalid, kTooLong
};

TEST(ProxyHeader, TableOfHeaders) {
    // Bytes past the declared length belong to the next frame and must not change the reported
    // size of 28.
    const std::string trailingLogin = "\x00\x00\x00\x05hello"s;
    // A NOOP TLV (type 0x04) of 240 bytes after the IPv4 block: 16 + 12 + 3 + 240 = 271 bytes.
    const std::string withTlv = kSig + "\x21\x11\x00\xff"s + kInetBlock + "\x04\x00\xf0"s + std::string(240, '\0');
    // The limit rows show the declared total is weighed against maxBytes as soon as the 16 fixed
    // bytes arrive, before the rest. A wrong signature prefix or a version nibble of 3 is refused
    // before 16 bytes are in. A local command reports no address even when one is sent, and an
    // IPv4-mapped IPv6 source comes back in dotted IPv4 form.
    const std::vector<Case> cases = {
        {"ipv4", kInetHeader, 1024, Status::kComplete, 0, 28, false, "10.1.2.3", 51000, ""},
        {"ipv4 followed by a frame", kInetHeader + trailingLogin, 1024, Status::kComplete, 0, 28, false, "10.1.2.3",
         51000, ""},
        {"ipv6", kSig + "\x21\x21\x00\x24"s + kInet6Block, 1024, Status::kComplete, 0, 52, false, "2001:db8::7", 443,
         ""},
        {"ipv4-mapped ipv6", kSig + "\x21\x21\x00\x24"s + kMappedBlock, 1024, Status::kComplete, 0, 52, false,
         "192.0.2.9", 1234, ""},
        {"local, empty", kSig + "\x20\x00\x00\x00"s, 1024, Status::kComplete, 0, 16, true, "", 0, ""},
        {"local with addresses ignored", kSig + "\x20\x11\x00\x0c"s + kInetBlock, 1024, Status::kComplete, 0, 28,
         true, "", 0, ""},
        {"proxy, unspec family", kSig + "\x21\x00\x00\x00"s, 1024, Status::kComplete, 0, 16, false, "", 0, ""},
        {"proxy, unix family", kSig + "\x21\x31\x00\xd8"s + std::string(216, 'u'), 1024, Status::kComplete, 0, 232,
         false, "", 0, ""},
        {"tlv at the limit", withTlv, 271, Status::kComplete, 0, 271, false, "10.1.2.3", 51000, ""},
        {"tlv one over the limit", withTlv, 270, Status::kTooLong, 0, 0, false, "", 0, "271 bytes, above the limit of 270"},
        {"too long known before the rest", withTlv.substr(0, 16), 270, Status::kTooLong, 0, 0, false, "", 0,
         "above the limit"},
        {"empty", "", 1024, Status::kNeedMore, 16, 0, false, "", 0, ""},
        {"truncated in the signature", kSig.substr(0, 7), 1024, Status::kNeedMore, 16, 0, false, "", 0, ""},
        {"truncated in the fixed part", kInetHeader.substr(0, 15), 1024, Status::kNeedMore, 16, 0, false, "", 0, ""},
        {"truncated in the addresses", kInetHeader.substr(0, 20), 1024, Status::kNeedMore, 28, 0, false, "", 0, ""},
        {"wrong signature", "\x0d\x0a\x0d\x0a\x00\x0d\x0a\x51\x55\x49\x58\x0a\x21\x11\x00\x0c"s + kInetBlock, 1024,
         Status::kInvalid, 0, 0, false, "", 0, "wrong signature"},
        {"wrong first byte", "\x00\x00\x00\x10"s, 1024, Status::kInvalid, 0, 0, false, "", 0, "wrong signature"},
        {"text version 1", "PROXY TCP4 10.1.2.3 192.168.0.5 51000 7774\r\n", 1024, Status::kInvalid, 0, 0, false, "", 0,
         "wrong signature"},
        {"version 1 in the binary form", kSig + "\x11\x11\x00\x0c"s + kInetBlock, 1024, Status::kInvalid, 0, 0, false,
         "", 0, "version 1"},
        {"version 3", kSig + "\x31"s, 1024, Status::kInvalid, 0, 0, false, "", 0, "version 3"},
        {"unknown command", kSig + "\x22\x11\x00\x0c"s + kInetBlock, 1024, Status::kInvalid, 0, 0, false, "", 0,
         "command 0x22"},
        {"unknown family", kSig + "\x21\x41\x00\x0c"s + kInetBlock, 1024, Status::kInvalid, 0, 0, false, "", 0,
         "family or transport 0x41"},
        {"unknown transport", kSig + "\x21\x13\x00\x0c"s + kInetBlock, 1024, Status::kInvalid, 0, 0, false, "", 0,
         "0x13"},
        {"ipv4 block too short", kSig + "\x21\x11\x00\x04"s + kInetBlock.substr(0, 4), 1024, Status::kInvalid, 0, 0,
         false, "", 0, "IPv4 addresses take 12 bytes, not 4"},
        {"ipv6 block too short", kSig + "\x21\x21\x00\x0c"s + kInetBlock, 1024, Status::kInvalid, 0, 0, false, "", 0,
         "IPv6 addresses take 36 bytes, not 12"},
    };
    for (const Case& c : cases) {
        // Tags every failure inside this iteration with the row's name, so one bad row stands out
        // among the rest.
        SCOPED_TRACE(c.name);
        const ProxyHeaderParse parse = ParseProxyHeader(c.bytes, c.maxBytes);
        // A status mismatch ends the whole test, not just this row, since the fields checked below
        // mean nothing under the wrong status; the parser's error text is printed to explain it.
        ASSERT_EQ(parse.status, c.status) << parse.error;
        switch (c.status) {
            case Status::kNeedMore: EXPECT_EQ(parse.needed, c.needed); break;
            case Status::kComplete:
                EXPECT_EQ(parse.header.size, c.size);
                EXPECT_EQ(parse.header.local, c.local);
                EXPECT_EQ(parse.header.sourceAddress, c.source);
                EXPECT_EQ(parse.header.sourcePort, c.sourcePort);
                break;
            case Status::kInvalid:
            case Status::kTooLong: EXPECT_NE(parse.error.find(c.errorHas), std::string::npos) << parse.error; break;
        }
    }
}

// Fed a byte at a time, a header asks for exactly what it still lacks and
// completes on its last byte.
TEST(ProxyHeader, GrowsByteByByte) {
    const std::string header = kSig + "\x21\x21\x00\x24"s + kInet6Block;
    // Every proper prefix, the empty one included, must ask for more: 16 while the fixed part is
    // incomplete, then 52 once the length 0x0024 is readable at n = 16.
    for (std::size_t n = 0; n < header.size(); ++n) {
        const ProxyHeaderParse parse = ParseProxyHeader(std::string_view(header).substr(0, n), 1024);
        ASSERT_EQ(parse.status, Status::kNeedMore) << n;
        ASSERT_EQ(parse.needed, n < 16 ? 16u : 52u) << n;
    }
    EXPECT_EQ(ParseProxyHeader(header, 1024).status, Status::kComplete);
}

}  // namespace
}  // namespace velmora::wire
