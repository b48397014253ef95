// The PROXY protocol version 2 header (HAProxy's published binary format): a
// load balancer in TCP mode sends it first on each connection it opens to a
// server, to say whose connection it relays. Twelve signature bytes, a
// version/command byte, an address family/transport byte, a two-byte
// big-endian length and that many bytes of addresses and optional TLVs.
//
// Only a peer the server trusts may send it: the server decides that from the
// socket's address before reading a byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace velmora::wire {

inline constexpr std::size_t kProxyHeaderFixedSize = 16;
inline constexpr std::string_view kProxySignature{"\r\n\r\n\0\r\nQUIT\n", 12};

struct ProxyHeader {
    // LOCAL: the balancer's own connection (a health check); the socket's
    // address stands.
    bool local = false;
    // The relayed client's address as text (IPv4 dotted, IPv6 colons; an
    // IPv4-mapped IPv6 address as IPv4). Empty when the header names no
    // internet address (LOCAL, or the UNSPEC and UNIX families).
    std::string sourceAddress;
    std::uint16_t sourcePort = 0;
    std::size_t size = 0;  // bytes the header takes, TLVs included
};

struct ProxyHeaderParse {
    enum class Status { kComplete, kNeedMore, kInvalid, kTooLong };
    Status status = Status::kNeedMore;
    // kNeedMore: the header takes at least this many bytes (the fixed part
    // first, then the whole header once its length is known).
    std::size_t needed = kProxyHeaderFixedSize;
    ProxyHeader header;  // kComplete
    std::string error;   // kInvalid, kTooLong
};

// Reads a header from the start of `bytes` (bytes after it are not looked
// at). A header longer than maxBytes is kTooLong as soon as its length field
// is read, before the rest is needed. Never reads outside `bytes`.
ProxyHeaderParse ParseProxyHeader(std::string_view bytes, std::size_t maxBytes);

}  // namespace velmora::wire
