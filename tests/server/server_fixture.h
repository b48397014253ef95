#pragma once
// A records server running in-process against its own clone of the demo
// database (the "pgcluster" test fixture), with its own folders root.

#include "server/config.h"
#include "server/dialect/translation_cache.h"
#include "server/listener.h"
#include "server/session.h"
#include "tools/wire_client.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>

namespace velmora::server::test {

struct DemoLogin {
    std::string login;
    std::string password;
};

class ServerTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the server; with a cipher every payload is enciphered. port 0
    // binds a free port; a fixed port (an enciphered 7771..7779, say) may be
    // taken by another run, which fails the test.
    void StartServer(bool enciphered = false, int port = 0);
    void StopServer();

    // The first demo login of a role (student, teacher, group-teacher, ...).
    DemoLogin Demo(const std::string& role) const;
    // A connected client; logged in when the login is accepted.
    std::unique_ptr<tools::WireClient> Connect();
    std::unique_ptr<tools::WireClient> LoginAs(const DemoLogin& who);
    std::unique_ptr<tools::WireClient> LoginAs(const std::string& role) { return LoginAs(Demo(role)); }
    // "close: " and the reason of the close message that ends a connection,
    // "other message" for any other message, or empty when none comes in time.
    static std::string CloseReason(tools::WireClient& client, int timeoutMs);

    // An insert of a web announcement by the demo publisher; an empty title
    // makes it fail (the title is required).
    std::string PostSql(const std::string& title) const;

    // Direct admin access to this test's database (bypasses the server).
    std::string AdminScalar(const std::string& sql);
    void AdminExec(const std::string& sql);

    int port() const { return port_; }
    const std::filesystem::path& foldersRoot() const { return folders_; }
    const std::filesystem::path& publishFolder() const { return publish_; }
    ServerConfig& config() { return config_; }

    static constexpr const char* kScrambledKey = "9FtoKnAlgRx";

private:
    std::string dbName_;
    std::filesystem::path work_;
    std::filesystem::path folders_;
    std::filesystem::path publish_;
    ServerConfig config_;
    std::unique_ptr<ShutdownSignal> shutdown_;
    std::unique_ptr<Listener> listener_;
    std::unique_ptr<dialect::TranslationCache> translations_;
    std::unique_ptr<wire::TrafficCipher> cipher_;
    std::unique_ptr<ServerContext> context_;
    std::thread thread_;
    std::string gatewayPassword_;
    int port_ = 0;
    bool enciphered_ = false;
};

}  // namespace velmora::server::test
