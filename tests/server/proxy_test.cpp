// Clients behind a load balancer: a trusted balancer's PROXY protocol v2
// header names the client, whose address then stands in the session identity
// and the failed-login counts; nobody else's header is read, and a bad header
// ends only its own connection.

#include "server_fixture.h"

#include "server/trusted_peers.h"
#include "wire/frame.h"

#include <sys/socket.h>

#include <array>
#include <chrono>
#include <thread>

namespace velmora::server::test {
namespace {

using namespace std::string_literals;
using tools::WireClient;

// The fixed twelve-byte signature that opens every PROXY protocol v2 header.
const std::string kSignature = "\x0d\x0a\x0d\x0a\x00\x0d\x0a\x51\x55\x49\x54\x0a"s;

// A PROXY header for a TCP client at a.b.c.d:40000 reaching 127.0.0.1:7774.
std::string ProxyV4(std::array<unsigned char, 4> client, std::string tlvs = {}) {
    // The address block starts with the client's four address bytes, so the client address is what
    // each test varies.
    std::string block(client.begin(), client.end());
    // Eight more bytes: the destination address, then the source and destination ports. This gives
    // a twelve-byte block before any TLVs.
    block += "\x7f\x00\x00\x01\x9c\x40\x1e\x5e"s + tlvs;
    // After the signature come two header bytes and the block length as two big-endian bytes. With
    // no TLVs the block is 12 bytes, so the length bytes are 0 and 12 and the whole header is 28
    // bytes.
    return kSignature + "\x21\x11"s + char(block.size() >> 8) + char(block.size() & 0xff) + block;
}

// 2001:db8::42 port 40000 reaching ::1 port 7774.
std::string ProxyV6() {
    // Sixteen-byte source address: four leading bytes, eleven zeros and a final byte.
    std::string block = "\x20\x01\x0d\xb8"s + std::string(11, '\0') + "\x42"s;
    // Sixteen-byte destination address, then the same two ports. The block is 16 + 16 + 4 = 36
    // bytes, matching the length 0x24 written below.
    block += std::string(15, '\0') + "\x01"s + "\x9c\x40\x1e\x5e"s;
    return kSignature + "\x21\x21\x00\x24"s + block;
}

// A NOOP TLV (type 0x04) that makes the header `total` bytes long.
std::string NoopTlvTo(std::size_t total) {
    // The header is 16 fixed bytes, the 12-byte IPv4 block and the TLV's 3-byte type-and-length,
    // so the value fills the rest. For total 300 the value is 269 bytes. A total under 31 would
    // wrap the unsigned subtraction.
    const std::size_t value = total - 16 - 12 - 3;
    return "\x04"s + char(value >> 8) + char(value & 0xff) + std::string(value, '\0');
}

class BalancerTest : public ServerTest {
protected:

    // Connects, sends the header as the balancer would and logs in.
    std::unique_ptr<WireClient> LoginBehind(const std::string& header, const DemoLogin& who,
                                            std::string* refusal = nullptr) {
        auto client = Connect();
        EXPECT_TRUE(client->SendRaw(header));
        auto answer = client->Login("QV3STUD", "1,400", who.login, who.password);
        // The refusal gets the server's answer text when a reply came back, else the client's
        // transport error.
        if (refusal) *refusal = answer ? answer.value->text : answer.error;
        if (!answer || !answer.value->accepted) return nullptr;
        return client;
    }

    // The client address the database records for the session (the audit
    // rows take it from the same place).
    static std::string SessionAddress(WireClient& client) {
        auto rows = client.Open("select dt.session_address() from DUAL");
        EXPECT_TRUE(rows) << rows.error;
        // Any failed query, row count other than one, or NULL yields "?", so the caller's
        // EXPECT_EQ fails visibly instead of the test crashing.
        if (!rows || rows.value->rows.size() != 1 || !rows.value->rows[0][0]) return "?";
        return std::get<std::string>(*rows.value->rows[0][0]);
    }

    // Proves the server still accepts a trusted header and records the named client after the bad
    // connections that came before.
    void ExpectServerGoesOn() {
        auto client = LoginBehind(ProxyV4({10, 9, 9, 9}), Demo("teacher"));
        ASSERT_TRUE(client) << "a good connection after the bad one";
        EXPECT_EQ(SessionAddress(*client), "10.9.9.9");
    }
};

TEST(TrustedPeers, AddressesAndBlocks) {
    struct Case {
        const char* address;
        bool trusted;
    };
    std::string error;
    const auto set = PeerSet::Parse({"10.0.0.10", "192.168.4.0/22", "fd00::/8", "::1"}, error);
    ASSERT_TRUE(set) << error;
    // An IPv4-mapped IPv6 address matches the plain IPv4 entry; empty and non-address strings are
    // never trusted.
    const Case cases[] = {
        {"10.0.0.10", true},        {"10.0.0.11", false},        {"192.168.4.0", true},
        {"192.168.7.255", true},    {"192.168.8.0", false},      {"192.168.3.255", false},
        {"fd12:3456::1", true},     {"fe80::1", false},          {"::1", true},
        {"::2", false},             {"::ffff:10.0.0.10", true},  {"::ffff:10.0.0.9", false},
        {"not an address", false},  {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(set->Contains(c.address), c.trusted) << c.address;
    EXPECT_FALSE(PeerSet::Parse({}, error)->Contains("127.0.0.1")) << "empty trusts nobody";
    EXPECT_TRUE(PeerSet::Parse({"0.0.0.0/0"}, error)->Contains("203.0.113.9"));

    // Each malformed entry fails to parse, the error names the entry, and config validation names
    // the trusted_proxies setting.
    for (const char* bad : {"10.0.0", "10.0.0.1/33", "::1/129", "10.0.0.0/", "10.0.0.0/x", "host.example"}) {
        EXPECT_FALSE(PeerSet::Parse({bad}, error)) << bad;
        EXPECT_NE(error.find(bad), std::string::npos) << error;
        ServerConfig cfg;
        cfg.trustedProxies = {bad};
        const auto invalid = cfg.Validate();
        ASSERT_TRUE(invalid) << bad;
        EXPECT_NE(invalid->find("trusted_proxies"), std::string::npos) << *invalid;
    }
}

TEST_F(BalancerTest, TheTrustedBalancersHeaderNamesTheClient) {
    // Trusting the loopback address makes the test client the balancer whose header is read.
    config().trustedProxies = {"127.0.0.1"};
    StartServer();
    struct Case {
        const char* what;
        std::string header;
        const char* address;
    };
    const Case cases[] = {
        {"IPv4 client", ProxyV4({10, 1, 2, 3}), "10.1.2.3"},
        {"IPv6 client", ProxyV6(), "2001:db8::42"},
        {"LOCAL keeps the balancer's own address", kSignature + "\x20\x00\x00\x00"s, "127.0.0.1"},
        {"UNSPEC family keeps it too", kSignature + "\x21\x00\x00\x00"s, "127.0.0.1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string refusal;
        auto client = LoginBehind(c.header, Demo("student"), &refusal);
        ASSERT_TRUE(client) << refusal;
        EXPECT_EQ(SessionAddress(*client), c.address);
    }
}

TEST_F(BalancerTest, NobodyElsesHeaderIsRead) {
    // Empty (the default) and a list without this peer.
    for (const std::vector<std::string>& trusted : {std::vector<std::string>{}, {"10.0.0.0/8", "::2"}}) {
        config().trustedProxies = trusted;
        StartServer();
        auto client = Connect();
        client->SendRaw(ProxyV4({10, 1, 2, 3}));
        // Read as a frame, the signature is a length far over the pre-login limit.
        const std::string reason = CloseReason(*client, 3000);
        EXPECT_NE(reason.find("prelogin_max_frame_bytes"), std::string::npos) << reason;
        // A plain client of that peer is served with its socket's address.
        auto plain = LoginAs("student");
        EXPECT_EQ(SessionAddress(*plain), "127.0.0.1");
        // Stopped inside the loop because the next pass starts the server again with another list.
        StopServer();
    }
}

TEST_F(BalancerTest, ABadHeaderFromTheBalancerEndsOnlyItsConnection) {
    config().trustedProxies = {"127.0.0.0/8"};
    StartServer();
    struct Case {
        const char* what;
        std::string bytes;
        const char* closeHas;
    };
    const std::string header = ProxyV4({10, 1, 2, 3});
    std::string wrongSignature = header;
    // Changes a byte inside the twelve-byte signature.
    wrongSignature[10] = 'X';
    std::string version1 = header;
    // Replaces the first byte after the signature; the server's close reason then mentions version
    // 1.
    version1[12] = '\x11';
    const Case cases[] = {
        {"a login frame without a header",
         wire::EncodeMessageFrame(wire::LoginRequest{1, "QV3STUD", "1,400", "DE00002", "x", {}}), "wrong signature"},
        {"wrong signature", wrongSignature, "wrong signature"},
        {"version 1", version1, "version 1"},
        {"the text form", "PROXY TCP4 10.1.2.3 127.0.0.1 40000 7774\r\n", "wrong signature"},
        {"address block too short", kSignature + "\x21\x11\x00\x04\x0a\x01\x02\x03"s, "IPv4 addresses take 12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto client = Connect();
        client->SendRaw(c.bytes);
        const std::string reason = CloseReason(*client, 3000);
        EXPECT_NE(reason.find("PROXY protocol v2 header was expected"), std::string::npos) << reason;
        EXPECT_NE(reason.find(c.closeHas), std::string::npos) << reason;
    }
    // Cut short: part of the header, then the balancer goes away.
    for (const std::size_t cut : {std::size_t{5}, std::size_t{16}, header.size() - 1}) {
        auto client = Connect();
        client->SendRaw(header.substr(0, cut));
        client->Disconnect();
    }
    ASSERT_NO_FATAL_FAILURE(ExpectServerGoesOn());
}

TEST_F(BalancerTest, HeaderSizeLimit) {
    config().trustedProxies = {"127.0.0.1"};
    config().proxyHeaderMaxBytes = 300;
    StartServer();
    // The limit is inclusive: a header of exactly 300 bytes is accepted, while 301 closes the
    // connection.
    for (const std::size_t size : {std::size_t{300}, std::size_t{301}}) {
        const std::string header = ProxyV4({10, 7, 7, 7}, NoopTlvTo(size));
        ASSERT_EQ(header.size(), size);
        if (size == 300) {
            std::string refusal;
            auto client = LoginBehind(header, Demo("student"), &refusal);
            ASSERT_TRUE(client) << refusal;
            EXPECT_EQ(SessionAddress(*client), "10.7.7.7");
        } else {
            auto client = Connect();
            client->SendRaw(header);
            const std::string reason = CloseReason(*client, 3000);
            EXPECT_NE(reason.find("proxy_header_max_bytes"), std::string::npos) << reason;
        }
    }
    ASSERT_NO_FATAL_FAILURE(ExpectServerGoesOn());
}

TEST_F(BalancerTest, TheHeaderCountsAgainstTheLoginDeadline) {
    config().trustedProxies = {"127.0.0.1"};
    config().loginTimeoutMs = 600;
    StartServer();
    // The deadline runs from connect, not from the end of the header: 300 ms of silence still
    // leaves time to log in, while 1000 ms passes the 600 ms deadline.
    for (const int waitMs : {300, 1000}) {
        auto client = Connect();
        std::this_thread::sleep_for(std::chrono::milliseconds(waitMs));
        if (waitMs < 600) {
            client->SendRaw(ProxyV4({10, 1, 2, 3}));
            auto answer = client->Login("QV3STUD", "1,400", Demo("student").login, Demo("student").password);
            ASSERT_TRUE(answer) << answer.error;
            EXPECT_TRUE(answer.value->accepted);
        } else {
            EXPECT_NE(CloseReason(*client, 1000).find("login_timeout_ms"), std::string::npos);
        }
    }
    // Half a header and then nothing is held no longer than the deadline.
    auto client = Connect();
    // Sends 20 of the header's 28 bytes, so the server is left waiting for the rest.
    client->SendRaw(ProxyV4({10, 1, 2, 3}).substr(0, 20));
    EXPECT_NE(CloseReason(*client, 2000).find("login_timeout_ms"), std::string::npos);
}

TEST_F(BalancerTest, FailedLoginsCountPerClientNotPerBalancer) {
    config().trustedProxies = {"127.0.0.1"};
    // Zero delays keep the test fast and leave the lockout count as the only limit.
    config().failedLoginDelayMs = 0;
    config().failedLoginMaxDelayMs = 0;
    config().failedLoginLockoutAfter = 3;
    StartServer();
    const std::string guesser = ProxyV4({10, 6, 6, 6});
    // Three unknown logins from one client lock that client's address out.
    for (const char* login : {"NOSUCH1", "NOSUCH2", "NOSUCH3"}) {
        std::string refusal;
        EXPECT_FALSE(LoginBehind(guesser, DemoLogin{login, "wrong"}, &refusal));
        EXPECT_EQ(refusal, "not verified") << login;
    }
    std::string refusal;
    // The fourth attempt has a correct password but is still refused, so the lock is on the client
    // address, not on the login name.
    EXPECT_FALSE(LoginBehind(guesser, Demo("student"), &refusal));
    EXPECT_NE(refusal.find("too many failed logins"), std::string::npos) << refusal;
    // Another client of the same balancer is not locked out.
    auto other = LoginBehind(ProxyV4({10, 6, 6, 7}), Demo("student"), &refusal);
    ASSERT_TRUE(other) << refusal;
    EXPECT_EQ(SessionAddress(*other), "10.6.6.7");
}

}  // namespace
}  // namespace velmora::server::test
