#pragma once
// One client connection: login, then requests until the client closes, the
// connection drops, the session idles out or the server shuts down.

#include "server/config.h"
#include "server/listener.h"
#include "wire/traffic_cipher.h"

#include <string>

namespace velmora::dialect {
class TranslationCache;
}

namespace velmora::server {

struct ServerContext {
    const ServerConfig& config;
    std::string databasePassword;
    // The traffic cipher; used when the listening port is an enciphered one.
    const wire::TrafficCipher* cipher = nullptr;
    ShutdownSignal& shutdown;
    dialect::TranslationCache& translations;
};

// Runs the session on the calling thread and closes fd at the end.
void RunSession(int fd, const std::string& peerAddress, ServerContext& context);

}  // namespace velmora::server
