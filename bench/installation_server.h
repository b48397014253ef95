#pragma once
// What the server benchmarks share: a velmoractl installation read from its
// folder, a records server running in this process against it, and the
// declaration window's course-list statement.

#include "cluster_info.h"
#include "server/config.h"
#include "server/dialect/translation_cache.h"
#include "server/listener.h"
#include "server/session.h"

#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace velmora::bench {

// A running installation made by `velmoractl init --dir DIR ... --demo`.
struct Installation {
    db::ClusterInfo cluster;
    std::string gatewayPassword;
    // The gateway's libpq connection string.
    std::string Conninfo() const {
        return db::tcpConninfo(cluster, "velmora_gateway", gatewayPassword, cluster.database);
    }
};

inline std::optional<Installation> ReadInstallation(const std::string& dir, std::string& error) {
    auto cluster = db::readClusterInfo(dir + "/velmora.conf");
    if (!cluster) {
        error = "cannot read " + dir + "/velmora.conf";
        return std::nullopt;
    }
    cluster->dir = dir;
    Installation installation{*cluster, {}};
    std::ifstream pass(dir + "/gateway.pass");
    std::getline(pass, installation.gatewayPassword);
    return installation;
}

// A records server on a free loopback port, serving until destroyed.
class InProcessServer {
public:
    InProcessServer(const Installation& installation, int maxSessions) {
        config_.listenAddress = "127.0.0.1";
        config_.database = installation.Conninfo();
        config_.maxSessions = maxSessions;
        context_ = std::make_unique<server::ServerContext>(
            server::ServerContext{config_, "", nullptr, shutdown_, translations_});
        listener_ = std::make_unique<server::Listener>("127.0.0.1", 0, maxSessions + config_.maxPreloginConnections,
                                                       shutdown_);
    }
    ~InProcessServer() {
        shutdown_.Raise();
        if (thread_.joinable()) thread_.join();
    }
    InProcessServer(const InProcessServer&) = delete;
    InProcessServer& operator=(const InProcessServer&) = delete;

    bool Start(std::string& error) {
        if (!listener_->Open(error)) return false;
        thread_ = std::thread([this] {
            listener_->Serve([this](int fd, const std::string& peer) { server::RunSession(fd, peer, *context_); });
        });
        return true;
    }
    int Port() const { return listener_->BoundPort(); }
    dialect::TranslationCache& Translations() { return translations_; }

private:
    server::ServerConfig config_;
    server::ShutdownSignal shutdown_;
    dialect::TranslationCache translations_;
    std::unique_ptr<server::ServerContext> context_;
    std::unique_ptr<server::Listener> listener_;
    std::thread thread_;
};

// The course list of the declaration window for a student of a department
// in a registration period, as the client composes it.
inline std::string CourseListSql(const std::string& login, const std::string& dept, const std::string& period) {
    const std::string q = "'" + login + "'";
    return "select   c1.NAME, c2.DIMO  , SUBSTR(c2.ID,3,12) as IDX  , F_STUD_CLASS_CANDHL(" + q +
           ",c1.PRGID) as CANDHL   , F_STUD_CLASSDEG    (" + q + ",c1.ID) as DEG ,c2.SEM  , F_CLASSD_DHL (c1.ID, " + q +
           ") as HASTEL  , F_CLASSD_INF1(c1.ID, " + q +
           ") as CLASSDINF1  , c2.HOURS,c2.FORTOSERG, c2.XARAKTHR, c2.ALYSID, c2.HR_ASKHS  , c2.MASTID, c2.ISYPOXR  , "
           "c1.ID as ID_CLASSID, c1.CNT_MED , c1.NEED_MED   from CLASS c1, DEPTPRG c2  where c1.ID like '" +
           dept + period + "%' and c1.PRGID=c2.ID and c1.ISACTIVE='1'  order by c2.ORD1,c1.ID ";
}

}  // namespace velmora::bench
