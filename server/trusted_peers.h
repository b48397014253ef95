#pragma once
// A set of peer addresses given as single addresses or CIDR blocks (IPv4 and
// IPv6): the balancers whose PROXY protocol header the server believes.

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace velmora::server {

class PeerSet {
public:
    PeerSet() = default;
    // "10.0.0.10", "10.0.0.0/24", "::1", "fd00::/8"; nothing, with error
    // naming the entry, when one is unreadable.
    static std::optional<PeerSet> Parse(const std::vector<std::string>& entries, std::string& error);

    // address as the listener writes it (an IPv4-mapped IPv6 address counts
    // as its IPv4 address); false for anything unreadable.
    bool Contains(const std::string& address) const;
    bool empty() const { return blocks_.empty(); }

private:
    // Addresses are kept as IPv6, IPv4 mapped into ::ffff:0:0/96.
    struct Block {
        std::array<unsigned char, 16> address{};
        int prefixBits = 128;
    };
    std::vector<Block> blocks_;
};

}  // namespace velmora::server
