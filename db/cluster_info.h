#pragma once

#include <optional>
#include <string>

namespace velmora::db {

// Where a local installation made by velmoractl can be reached. Read from a
// key=value file: velmoractl writes D/velmora.conf, and the test fixture
// writes the same keys (plus dir) into its well-known file.
struct ClusterInfo {
    std::string dir;        // the installation folder D
    std::string socketDir;  // unix socket folder (admin access)
    int port = 0;           // TCP port on 127.0.0.1
    std::string database = "velmora";
    std::string admin = "postgres";
    std::string templateDatabase;  // fixture only: the database tests clone
};

std::optional<ClusterInfo> readClusterInfo(const std::string& path);

// libpq connection string for the admin role through the unix socket.
std::string adminConninfo(const ClusterInfo& info, const std::string& database = {});

// libpq connection string for a password login over TCP on the loopback.
std::string tcpConninfo(const ClusterInfo& info, const std::string& user, const std::string& password,
                        const std::string& database = {});

// Quotes a value for a libpq key=value connection string.
std::string conninfoValue(const std::string& value);

}  // namespace velmora::db
