// Bad input never harms the server: malformed frames end only their own
// connection, and other sessions go on being served.

#include "server_fixture.h"

#include "wire/frame.h"

#include <random>

namespace velmora::server::test {
namespace {

class RobustnessTest : public ServerTest {};

std::string BigEndian(std::uint32_t n) {
    return {static_cast<char>(n >> 24), static_cast<char>(n >> 16), static_cast<char>(n >> 8), static_cast<char>(n)};
}

TEST_F(RobustnessTest, MalformedFramesEndOnlyTheirConnection) {
    config().maxFrameBytes = 1 << 20;
    config().maxAnswerBytes = 1 << 19;
    StartServer();
    auto bystander = LoginAs("student");

    std::mt19937 random(20261213);
    std::vector<std::string> garbage = {
        BigEndian(0),                                                // empty frame
        BigEndian(0xFFFFFFFFu),                                      // far over the limit
        BigEndian(2u << 20) + "xx",                                  // over the configured limit
        BigEndian(10) + "abc",                                       // truncated, then the peer goes away
        BigEndian(3) + std::string("\x7f\x00\x01", 3),               // unknown message type
        BigEndian(5) + std::string("\x06\x00\x00\x00", 4) + "\xff",  // open request cut short
    };
    for (int i = 0; i < 40; ++i) {
        std::string bytes(1 + random() % 300, '\0');
        for (auto& c : bytes) c = static_cast<char>(random());
        garbage.push_back(bytes);
    }
    for (const auto& bytes : garbage) {
        auto client = Connect();
        client->SendRaw(bytes);
        std::string error;
        client->ReadMessage(200, error);
    }
    // Garbage after a proper login ends that session only.
    for (int i = 0; i < 10; ++i) {
        auto client = LoginAs("student");
        std::string bytes(64, '\0');
        for (auto& c : bytes) c = static_cast<char>(random());
        client->SendRaw(BigEndian(static_cast<std::uint32_t>(bytes.size())) + bytes);
        std::string error;
        client->ReadMessage(500, error);
    }
    auto rows = bystander->Open("select 'still here' from DUAL");
    ASSERT_TRUE(rows) << rows.error;
    auto fresh = LoginAs("student");
    EXPECT_TRUE(fresh->Open("select 1 from DUAL"));
}

TEST_F(RobustnessTest, ShutdownEndsSessionsWithRollback) {
    StartServer();
    auto client = LoginAs("publisher");
    ASSERT_TRUE(client->Exec(PostSql("at shutdown")));
    StopServer();
    EXPECT_EQ(AdminScalar("select count(*) from dt.www_anak where tit = 'at shutdown'"), "0");
    std::string error;
    auto message = client->ReadMessage(1000, error);
    if (message) {
        EXPECT_TRUE(std::holds_alternative<wire::Close>(*message));
    }
}

}  // namespace
}  // namespace velmora::server::test
