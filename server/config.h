#pragma once
// Settings of the records server: a key = value file, overridden by flags.
// Every setting, limits included, is one row of a single table (Settings())
// that gives its name, unit, range and meaning; the file reader, --set, the
// usage text and docs/server-settings.md are all made from that table.

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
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
    std::string logFile;  // empty: standard error
    std::string runAsUser = "velmora";
    // Balancers whose PROXY protocol header names the client (addresses or
    // CIDR blocks); empty: no header is ever read.
    std::vector<std::string> trustedProxies;

    // Limits; their ranges and meaning are in the settings table.
    std::size_t maxFrameBytes = 16 * 1024 * 1024;
    std::size_t maxAnswerBytes = 15 * 1024 * 1024;
    std::size_t preloginMaxFrameBytes = 16 * 1024;
    std::size_t proxyHeaderMaxBytes = 1024;
    int statementTimeoutMs = 30000;
    int idleTransactionSeconds = 300;
    int idleSessionSeconds = 3600;
    int loginTimeoutMs = 10000;
    int sendTimeoutMs = 30000;
    int maxSessions = 1000;
    int maxPreloginConnections = 256;
    int maxSessionsPerLogin = 4;
    int failedLoginDelayMs = 250;
    int failedLoginMaxDelayMs = 4000;
    int failedLoginLockoutAfter = 10;
    int failedLoginLockoutSeconds = 300;
    int poolSize = 20;
    int poolWaitMs = 5000;
    std::size_t folderQuotaBytes = 200 * 1024 * 1024;

    // Applies one "key = value" setting; returns an error text for an unknown
    // key or a value that is unreadable or out of its range.
    std::optional<std::string> Set(const std::string& key, const std::string& value);
    // Checks what single settings cannot: how settings relate to each other.
    std::optional<std::string> Validate() const;
};

// One row of the settings table.
struct SettingInfo {
    using Field = std::variant<std::string ServerConfig::*, std::vector<std::string> ServerConfig::*,
                               int ServerConfig::*, std::size_t ServerConfig::*>;
    std::string_view name;
    Field field;
    std::string_view unit;  // "ms", "s", "bytes", "count", or empty for texts
    long long min = 0;      // numbers only
    long long max = 0;
    std::string_view doc;
};

const std::vector<SettingInfo>& Settings();
// The value of a setting as the file would write it.
std::string SettingValue(const ServerConfig& cfg, const SettingInfo& setting);
// The settings table as Markdown (name, default, range, unit, meaning).
std::string SettingsMarkdown();

// Reads a configuration file into cfg. Blank lines and lines starting with
// '#' or ';' are skipped. Returns an error text naming the line on failure.
std::optional<std::string> LoadConfigFile(const std::string& path, ServerConfig& cfg);

// Parses the command line: --config FILE first (wherever it stands), then the
// flags (--listen ADDR, --port N, --database CONNINFO, --set key=value), then
// checks the whole. Returns an error text, or nothing when cfg is ready.
// "--help" sets wantHelp, "--settings" sets wantSettings.
std::optional<std::string> ParseCommandLine(int argc, char** argv, ServerConfig& cfg, bool& wantHelp,
                                            bool& wantSettings);

std::string UsageText();

}  // namespace velmora::server
