/*
 * Parses a PROXY protocol v2 header from whatever prefix of the stream has arrived. A wrong
 * signature, version, command, family or transport is refused as soon as the byte that carries it
 * is present. Once the 16-byte fixed part is in, its length field gives the full size, which is
 * checked against the caller's limit before the rest is awaited. A complete PROXY header yields
 * the source address as text and its port; LOCAL, UNSPEC and UNIX headers yield only the size.
 */
#include "wire/proxy_header.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <cstring>

namespace velmora::wire {

namespace {

// Byte 12 holds the version in its high nibble and the command in its low one; byte 13 holds the
// address family and the transport in the same way.
constexpr std::uint8_t kVersion2 = 0x2;
constexpr std::uint8_t kCommandLocal = 0x0;
constexpr std::uint8_t kCommandProxy = 0x1;
constexpr std::uint8_t kFamilyUnspec = 0x0;
constexpr std::uint8_t kFamilyInet = 0x1;
constexpr std::uint8_t kFamilyInet6 = 0x2;
constexpr std::uint8_t kFamilyUnix = 0x3;
constexpr std::uint8_t kTransportDgram = 0x2;
// Source and destination addresses, then source and destination ports.
constexpr std::size_t kInetBlock = 4 + 4 + 2 + 2;
// Two 16-byte addresses and two ports. A shorter block is refused; a longer one carries TLVs that
// are skipped.
constexpr std::size_t kInet6Block = 16 + 16 + 2 + 2;

std::uint8_t Byte(std::string_view bytes, std::size_t at) { return static_cast<std::uint8_t>(bytes[at]); }

std::uint16_t BigEndian16(std::string_view bytes, std::size_t at) {
    return static_cast<std::uint16_t>((Byte(bytes, at) << 8) | Byte(bytes, at + 1));
}

// Builds a kInvalid result; needed keeps its default and header stays empty.
ProxyHeaderParse Invalid(std::string error) {
    ProxyHeaderParse parse;
    parse.status = ProxyHeaderParse::Status::kInvalid;
    parse.error = std::move(error);
    return parse;
}

// Two lowercase hex digits, e.g. 0x2f gives "0x2f", so a refused byte can be shown in the error
// text.
std::string Hex(std::uint8_t value) {
    static constexpr char kDigits[] = "0123456789abcdef";
    return std::string("0x") + kDigits[value >> 4] + kDigits[value & 0xf];
}

std::string InetText(const unsigned char* address) {
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, address, text, sizeof text);
    return text;
}

std::string Inet6Text(const unsigned char* address) {
    // An IPv4 client of a dual-stack balancer is named as IPv4, so that it is
    // one client whichever way the balancer reached it.
    static constexpr unsigned char kMappedPrefix[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
    // A matching 12-byte prefix marks an IPv4-mapped address; its last four bytes are formatted as
    // IPv4.
    if (std::memcmp(address, kMappedPrefix, sizeof kMappedPrefix) == 0) return InetText(address + 12);
    char text[INET6_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET6, address, text, sizeof text);
    return text;
}

}  // namespace

ProxyHeaderParse ParseProxyHeader(std::string_view bytes, std::size_t maxBytes) {
    // What has come of the signature must match it, so a stream that is not
    // a header is refused at its first wrong byte.
    const std::size_t signatureSeen = std::min(bytes.size(), kProxySignature.size());
    if (bytes.substr(0, signatureSeen) != kProxySignature.substr(0, signatureSeen))
        return Invalid("not a PROXY protocol v2 header (wrong signature)");
    // The version/command byte is judged only once it has arrived, so a short prefix that is right
    // so far stays kNeedMore.
    if (bytes.size() > 12) {
        const std::uint8_t versionCommand = Byte(bytes, 12);
        if ((versionCommand >> 4) != kVersion2)
            return Invalid("unsupported PROXY protocol version " + std::to_string(versionCommand >> 4));
        const std::uint8_t command = versionCommand & 0xf;
        if (command != kCommandLocal && command != kCommandProxy)
            return Invalid("unknown PROXY protocol command " + Hex(versionCommand));
    }
    if (bytes.size() > 13) {
        const std::uint8_t familyTransport = Byte(bytes, 13);
        // Refusing families above UNIX here leaves the switch below only the four known families.
        if ((familyTransport >> 4) > kFamilyUnix || (familyTransport & 0xf) > kTransportDgram)
            return Invalid("unknown PROXY protocol address family or transport " + Hex(familyTransport));
    }
    // Fewer than 16 bytes gives kNeedMore, with needed at its default of 16.
    if (bytes.size() < kProxyHeaderFixedSize) return ProxyHeaderParse{};

    // E.g. a length field of 12 gives 28 bytes, the size of an IPv4 header without TLVs.
    const std::size_t size = kProxyHeaderFixedSize + BigEndian16(bytes, 14);
    // Checked before waiting for the rest, so an oversized header is refused from its first 16
    // bytes.
    if (size > maxBytes) {
        ProxyHeaderParse parse;
        parse.status = ProxyHeaderParse::Status::kTooLong;
        parse.error = "a PROXY protocol header of " + std::to_string(size) + " bytes, above the limit of " +
                      std::to_string(maxBytes);
        return parse;
    }
    if (bytes.size() < size) {
        ProxyHeaderParse parse;
        parse.needed = size;
        return parse;
    }

    ProxyHeaderParse parse;
    parse.status = ProxyHeaderParse::Status::kComplete;
    parse.header.size = size;
    if ((Byte(bytes, 12) & 0xf) == kCommandLocal) {
        // The family and addresses of a LOCAL header mean nothing.
        parse.header.local = true;
        return parse;
    }
    // Addresses and TLVs after the fixed part; only the leading address bytes are read.
    const std::size_t block = size - kProxyHeaderFixedSize;
    const auto* address = reinterpret_cast<const unsigned char*>(bytes.data()) + kProxyHeaderFixedSize;
    switch (Byte(bytes, 13) >> 4) {
        case kFamilyInet:
            if (block < kInetBlock)
                return Invalid("PROXY protocol IPv4 addresses take " + std::to_string(kInetBlock) + " bytes, not " +
                               std::to_string(block));
            parse.header.sourceAddress = InetText(address);
            // The source port follows both 4-byte addresses, at offset 8 of the block.
            parse.header.sourcePort = BigEndian16(bytes, kProxyHeaderFixedSize + 8);
            break;
        case kFamilyInet6:
            if (block < kInet6Block)
                return Invalid("PROXY protocol IPv6 addresses take " + std::to_string(kInet6Block) + " bytes, not " +
                               std::to_string(block));
            parse.header.sourceAddress = Inet6Text(address);
            parse.header.sourcePort = BigEndian16(bytes, kProxyHeaderFixedSize + 32);
            break;
        case kFamilyUnspec:
        case kFamilyUnix:
            // No internet address to use: the socket's stands.
            break;
    }
    return parse;
}

}  // namespace velmora::wire
