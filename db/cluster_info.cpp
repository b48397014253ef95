/*
 * Reads where a local installation can be reached from a key=value file and writes libpq
 * connection strings for it. readClusterInfo fills a ClusterInfo and keeps the struct's defaults
 * for keys the file lacks. adminConninfo and tcpConninfo quote every value with conninfoValue.
 */
#include "cluster_info.h"

#include <fstream>

namespace velmora::db {

namespace {

std::string trim(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    // A string of blanks only gives an empty string.
    if (first == std::string::npos) {
        return {};
    }
    const auto last = s.find_last_not_of(" \t\r\n");
    return s.substr(first, last - first + 1);
}

}  // namespace

std::optional<ClusterInfo> readClusterInfo(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        return std::nullopt;
    }
    ClusterInfo info;
    std::string line;
    while (std::getline(in, line)) {
        const auto eq = line.find('=');
        // Lines without '=' and lines whose first character is '#' are skipped. Unknown keys are
        // ignored, and a repeated key keeps its last value.
        if (eq == std::string::npos || line.starts_with('#')) {
            continue;
        }
        const std::string key = trim(line.substr(0, eq));
        const std::string value = trim(line.substr(eq + 1));
        if (key == "dir") {
            info.dir = value;
        } else if (key == "socket") {
            info.socketDir = value;
        } else if (key == "port") {
            try {
                // A port that std::stoi cannot read fails the whole file. A leading number is
                // still taken, so '5432x' gives 5432.
                info.port = std::stoi(value);
            } catch (const std::exception&) {
                return std::nullopt;
            }
        } else if (key == "database") {
            info.database = value;
        } else if (key == "admin") {
            info.admin = value;
        } else if (key == "template") {
            info.templateDatabase = value;
        }
    }
    // The file is usable only with a positive port and a socket folder.
    if (info.port <= 0 || info.socketDir.empty()) {
        return std::nullopt;
    }
    return info;
}

std::string conninfoValue(const std::string& value) {
    std::string out = "'";
    for (const char c : value) {
        // Quotes and backslashes get a backslash in front, so o'k becomes 'o\'k'.
        if (c == '\'' || c == '\\') {
            out += '\\';
        }
        out += c;
    }
    out += '\'';
    return out;
}

std::string adminConninfo(const ClusterInfo& info, const std::string& database) {
    // host takes the socket folder. An empty database argument falls back on the database named in
    // the file.
    return "host=" + conninfoValue(info.socketDir) + " port=" + std::to_string(info.port) +
           " user=" + conninfoValue(info.admin) +
           " dbname=" + conninfoValue(database.empty() ? info.database : database);
}

std::string tcpConninfo(const ClusterInfo& info, const std::string& user, const std::string& password,
                        const std::string& database) {
    // Always the IPv4 loopback address, with the port from the file.
    return "host=127.0.0.1 port=" + std::to_string(info.port) + " user=" + conninfoValue(user) +
           " password=" + conninfoValue(password) +
           " dbname=" + conninfoValue(database.empty() ? info.database : database);
}

}  // namespace velmora::db
