#pragma once
// Settings of the records server: a key = value file, overridden by flags.

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace velmora::server {

struct ServerConfig {
    std::string listenAddress = "127.0.0.1";
    int listenPort = 7774;
    // libpq connection string of the gateway role; the password, when one is
    // needed, comes from databasePasswordFile so it never sits in this file.
    std::string database = "host=127.0.0.1 port=5432 dbname=velmora user=velmora_gateway";
    std::string databasePasswordFile;
    // Scrambled key text of the traffic cipher (shared with the client).
    std::string cipherKey;
    std::vector<std::string> applicationNames = {"QV3STUD"};
    std::vector<std::string> applicationVersions = {"1,400"};
    std::string foldersRoot = "/var/lib/velmora/folders";
    std::string publishFolder = "/var/lib/velmora/publish";
    std::size_t maxFrameBytes = 16 * 1024 * 1024;
    int statementTimeoutMs = 30000;
    int idleTransactionSeconds = 300;
    int idleSessionSeconds = 3600;
    int maxSessions = 200;
    std::string logFile;  // empty: standard error

    // Applies one "key = value" setting; returns an error text for an unknown
    // key or an unreadable value.
    std::optional<std::string> Set(const std::string& key, const std::string& value);
};

// Reads a configuration file into cfg. Blank lines and lines starting with
// '#' or ';' are skipped. Returns an error text naming the line on failure.
std::optional<std::string> LoadConfigFile(const std::string& path, ServerConfig& cfg);

// Parses the command line: --config FILE first (wherever it stands), then the
// flags (--listen ADDR, --port N, --database CONNINFO, --set key=value).
// Returns an error text, or nothing when cfg is ready. "--help" sets wantHelp.
std::optional<std::string> ParseCommandLine(int argc, char** argv, ServerConfig& cfg, bool& wantHelp);

std::string UsageText();

}  // namespace velmora::server
