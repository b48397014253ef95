#include "server/config.h"

#include <charconv>
#include <fstream>
#include <sstream>

namespace velmora::server {

namespace {

std::string Trim(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    const auto last = s.find_last_not_of(" \t\r\n");
    return s.substr(first, last - first + 1);
}

// Lists are separated by blanks: a version such as "1,400" holds a comma.
std::vector<std::string> SplitBlanks(const std::string& s) {
    std::vector<std::string> out;
    std::istringstream in(s);
    for (std::string item; in >> item;) out.push_back(item);
    return out;
}

template <typename T>
std::optional<std::string> ReadNumber(const std::string& key, const std::string& value, T& out, T min, T max) {
    T parsed{};
    const auto* end = value.data() + value.size();
    const auto [ptr, ec] = std::from_chars(value.data(), end, parsed);
    if (ec != std::errc() || ptr != end || parsed < min || parsed > max)
        return "setting " + key + ": '" + value + "' is not a number from " + std::to_string(min) + " to " +
               std::to_string(max);
    out = parsed;
    return std::nullopt;
}

}  // namespace

std::optional<std::string> ServerConfig::Set(const std::string& rawKey, const std::string& rawValue) {
    const std::string key = Trim(rawKey);
    const std::string value = Trim(rawValue);
    if (key == "listen_address") listenAddress = value;
    else if (key == "listen_port") return ReadNumber(key, value, listenPort, 1, 65535);
    else if (key == "database") database = value;
    else if (key == "database_password_file") databasePasswordFile = value;
    else if (key == "cipher_key") cipherKey = value;
    else if (key == "application_names") applicationNames = SplitBlanks(value);
    else if (key == "application_versions") applicationVersions = SplitBlanks(value);
    else if (key == "folders_root") foldersRoot = value;
    else if (key == "publish_folder") publishFolder = value;
    else if (key == "max_frame_bytes")
        return ReadNumber<std::size_t>(key, value, maxFrameBytes, 1024, std::size_t{1} << 30);
    else if (key == "statement_timeout_ms") return ReadNumber(key, value, statementTimeoutMs, 0, 86400000);
    else if (key == "idle_transaction_seconds") return ReadNumber(key, value, idleTransactionSeconds, 0, 86400);
    else if (key == "idle_session_seconds") return ReadNumber(key, value, idleSessionSeconds, 0, 7 * 86400);
    else if (key == "max_sessions") return ReadNumber(key, value, maxSessions, 1, 100000);
    else if (key == "log_file") logFile = value;
    else return "unknown setting '" + key + "'";
    return std::nullopt;
}

std::optional<std::string> LoadConfigFile(const std::string& path, ServerConfig& cfg) {
    std::ifstream in(path);
    if (!in) return "cannot read configuration file " + path;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        const std::string trimmed = Trim(line);
        if (trimmed.empty() || trimmed[0] == '#' || trimmed[0] == ';') continue;
        const auto eq = trimmed.find('=');
        if (eq == std::string::npos) return path + ":" + std::to_string(number) + ": expected key = value";
        if (auto error = cfg.Set(trimmed.substr(0, eq), trimmed.substr(eq + 1)))
            return path + ":" + std::to_string(number) + ": " + *error;
    }
    return std::nullopt;
}

std::optional<std::string> ParseCommandLine(int argc, char** argv, ServerConfig& cfg, bool& wantHelp) {
    wantHelp = false;
    std::vector<std::string> args(argv + 1, argv + argc);
    // The file is read first so that flags override it whatever their order.
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--config") {
            if (i + 1 >= args.size()) return "--config needs a file name";
            if (auto error = LoadConfigFile(args[i + 1], cfg)) return error;
        }
    }
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        auto next = [&](std::string& out) -> bool {
            if (i + 1 >= args.size()) return false;
            out = args[++i];
            return true;
        };
        std::string value;
        if (arg == "--help" || arg == "-h") {
            wantHelp = true;
        } else if (arg == "--config") {
            ++i;
        } else if (arg == "--listen") {
            if (!next(value)) return "--listen needs an address";
            cfg.listenAddress = value;
        } else if (arg == "--port") {
            if (!next(value)) return "--port needs a number";
            if (auto error = cfg.Set("listen_port", value)) return error;
        } else if (arg == "--database") {
            if (!next(value)) return "--database needs a connection string";
            cfg.database = value;
        } else if (arg == "--set") {
            if (!next(value)) return "--set needs key=value";
            const auto eq = value.find('=');
            if (eq == std::string::npos) return "--set needs key=value";
            if (auto error = cfg.Set(value.substr(0, eq), value.substr(eq + 1))) return error;
        } else {
            return "unknown argument '" + arg + "'";
        }
    }
    return std::nullopt;
}

std::string UsageText() {
    return "usage: velmora-server [--config FILE] [--listen ADDRESS] [--port N] [--database CONNINFO]\n"
           "                      [--set key=value]...\n"
           "Settings (file or --set): listen_address, listen_port, database, database_password_file,\n"
           "cipher_key, application_names, application_versions, folders_root, publish_folder,\n"
           "max_frame_bytes, statement_timeout_ms, idle_transaction_seconds, idle_session_seconds,\n"
           "max_sessions, log_file.\n";
}

}  // namespace velmora::server
