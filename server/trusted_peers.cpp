/*
 * Parses trusted peer entries into address blocks and tests addresses against them, keeping every
 * address in one 16-byte IPv6 space so that IPv4 and IPv6 entries share a single prefix
 * comparison. Parse reads each entry with ReadAddress and turns its prefix, counted in the entry's
 * own family, into a prefix over the 128-bit space. Contains reads the address the same way and
 * checks each block with SamePrefix.
 */
#include "server/trusted_peers.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <charconv>
#include <cstring>

namespace velmora::server {

namespace {

// The address as 16 bytes, IPv4 mapped; the prefix length of its family.
std::optional<std::pair<std::array<unsigned char, 16>, int>> ReadAddress(const std::string& text) {
    // IPv4 is placed as ::ffff:a.b.c.d, with bytes 0 to 9 zero, bytes 10 and 11 set to 0xff and
    // the address in bytes 12 to 15. An IPv6 text already written in that mapped form gives the
    // same bytes, so both spellings compare equal.
    std::array<unsigned char, 16> bytes{};
    in_addr v4{};
    if (::inet_pton(AF_INET, text.c_str(), &v4) == 1) {
        bytes[10] = bytes[11] = 0xff;
        std::memcpy(bytes.data() + 12, &v4, 4);
        return std::make_pair(bytes, 32);
    }
    in6_addr v6{};
    if (::inet_pton(AF_INET6, text.c_str(), &v6) == 1) {
        std::memcpy(bytes.data(), &v6, 16);
        return std::make_pair(bytes, 128);
    }
    return std::nullopt;
}

// Compares whole bytes first, then only the top rest bits of the next byte. For example, bits 120
// gives whole 15 and rest 0, while bits 121 gives whole 15, rest 1 and mask 0x80. Bits 0 compares
// nothing and returns true.
bool SamePrefix(const std::array<unsigned char, 16>& a, const std::array<unsigned char, 16>& b, int bits) {
    const int whole = bits / 8;
    if (std::memcmp(a.data(), b.data(), static_cast<std::size_t>(whole)) != 0) return false;
    const int rest = bits % 8;
    if (rest == 0) return true;
    const auto mask = static_cast<unsigned char>(0xff << (8 - rest));
    return (a[static_cast<std::size_t>(whole)] & mask) == (b[static_cast<std::size_t>(whole)] & mask);
}

}  // namespace

std::optional<PeerSet> PeerSet::Parse(const std::vector<std::string>& entries, std::string& error) {
    PeerSet set;
    for (const std::string& entry : entries) {
        const auto slash = entry.find('/');
        // When there is no slash, substr(0, npos) takes the whole entry as the address.
        const auto address = ReadAddress(entry.substr(0, slash));
        if (!address) {
            error = "'" + entry + "' is not an IPv4 or IPv6 address or CIDR block";
            return std::nullopt;
        }
        Block block{address->first, 128};
        const int familyBits = address->second;
        int prefix = familyBits;
        if (slash != std::string::npos) {
            const char* first = entry.data() + slash + 1;
            const char* last = entry.data() + entry.size();
            const auto [end, ec] = std::from_chars(first, last, prefix);
            if (first == last || ec != std::errc() || end != last || prefix < 0 || prefix > familyBits) {
                error = "'" + entry + "': the prefix length must be 0 to " + std::to_string(familyBits);
                return std::nullopt;
            }
        }
        block.prefixBits = prefix + (128 - familyBits);
        set.blocks_.push_back(block);
    }
    return set;
}

// An unreadable address matches nothing, and an empty set also answers false.
bool PeerSet::Contains(const std::string& address) const {
    const auto read = ReadAddress(address);
    if (!read) return false;
    for (const Block& block : blocks_)
        if (SamePrefix(read->first, block.address, block.prefixBits)) return true;
    return false;
}

}  // namespace velmora::server
