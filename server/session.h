#pragma once
// One client connection: login, then requests until the client closes, the
// connection drops, the session idles out or the server shuts down.

#include "server/admission.h"
#include "server/config.h"
#include "server/db_session.h"
#include "server/listener.h"
#include "server/trusted_peers.h"
#include "wire/traffic_cipher.h"

#include <memory>
#include <string>

namespace velmora::dialect {
class TranslationCache;
}

namespace velmora::server {

// What every session of one server shares.
struct SharedState {
    SharedState(const ServerConfig& config, const std::string& databasePassword)
        : admission(config),
          pool(config.database, databasePassword, config.statementTimeoutMs, config.poolSize, config.poolWaitMs),
          trustedProxies(TrustedProxiesOf(config)) {}
    Admission admission;
    DbPool pool;
    // Peers whose PROXY protocol header is read (config.Validate() has
    // checked the list; one that does not read trusts nobody).
    PeerSet trustedProxies;

private:
    static PeerSet TrustedProxiesOf(const ServerConfig& config) {
        std::string error;
        return PeerSet::Parse(config.trustedProxies, error).value_or(PeerSet{});
    }
};

struct ServerContext {
    const ServerConfig& config;
    std::string databasePassword;
    // The traffic cipher; used when the listening port is an enciphered one.
    const wire::TrafficCipher* cipher = nullptr;
    ShutdownSignal& shutdown;
    dialect::TranslationCache& translations;
    std::shared_ptr<SharedState> shared = std::make_shared<SharedState>(config, databasePassword);
};

// Where a session stands; the limit that applies follows from it.
enum class SessionState { kAwaitingLogin, kIdle, kInTransaction, kRunning };
const char* SessionStateName(SessionState state);

// Runs the session on the calling thread and closes fd at the end. Never
// throws: whatever goes wrong ends this session only.
void RunSession(int fd, const std::string& peerAddress, ServerContext& context) noexcept;

}  // namespace velmora::server
