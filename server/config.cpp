/*
 * Turns a key = value file and command-line flags into a ServerConfig through one table of rows,
 * each naming a setting, the member it writes through a pointer-to-member, its unit, its range and
 * its help text. Set finds a row by name and parses the text by the member's type. LoadConfigFile
 * and ParseCommandLine both feed it, and ParseCommandLine reads every --config file before any
 * flag and ends with Validate. SettingValue renders a member back to text, and Validate and the
 * Markdown table both reuse it.
 */
#include "server/config.h"

#include "server/trusted_peers.h"

#include <charconv>
#include <fstream>
#include <sstream>

namespace velmora::server {

namespace {

using S = ServerConfig;
// Kept as long long so that products such as 1024 * 1024 * kMiB (2^40) in the byte ranges below
// are computed without int overflow.
constexpr long long kMiB = 1024 * 1024;

// A row's min and max bound its value whenever the member is a number, including listen_port,
// whose unit is empty. Validate rechecks only the rows that have a unit. Row order is the order of
// the usage text and of the Markdown table.
const std::vector<SettingInfo> kSettings = {
    {"listen_address", &S::listenAddress, "", 0, 0, "Address the server listens on."},
    {"listen_port", &S::listenPort, "", 1, 65535, "TCP port; 7771 to 7779 carry enciphered traffic."},
    {"database", &S::database, "", 0, 0, "libpq connection string of the gateway role."},
    {"database_password_file", &S::databasePasswordFile, "", 0, 0,
     "File whose first line is the gateway role's password (empty: none)."},
    {"cipher_key", &S::cipherKey, "", 0, 0,
     "Scrambled key text of the traffic cipher; must match the clients' QV3EP_ASTA_CipherKey."},
    {"application_names", &S::applicationNames, "", 0, 0, "Accepted application names, separated by blanks."},
    {"application_versions", &S::applicationVersions, "", 0, 0, "Accepted application versions, separated by blanks."},
    {"folders_root", &S::foldersRoot, "", 0, 0, "Root of the users' remote folders."},
    {"publish_folder", &S::publishFolder, "", 0, 0, "Folder the web announcements are published into."},
    {"log_file", &S::logFile, "", 0, 0,
     "Log file, appended to (empty: standard error). Start-up stops when it cannot be opened."},
    {"run_as_user", &S::runAsUser, "", 0, 0,
     "System user the server runs as when started as root (it never serves as root)."},
    {"trusted_proxies", &S::trustedProxies, "", 0, 0,
     "Balancers (addresses or CIDR blocks, separated by blanks) that must open each connection with a PROXY "
     "protocol v2 header naming the client; the client's address then counts for the audit, the log and the "
     "failed-login lock-out. Empty: no header is read from anyone."},
    {"max_frame_bytes", &S::maxFrameBytes, "bytes", 1024, 1024 * kMiB,
     "Largest frame a logged-in client may send; a larger one ends its connection."},
    {"max_answer_bytes", &S::maxAnswerBytes, "bytes", 1024, 1024 * kMiB,
     "Largest answer the server sends (below max_frame_bytes); a larger one is refused with an error answer "
     "and the session goes on."},
    {"prelogin_max_frame_bytes", &S::preloginMaxFrameBytes, "bytes", 256, kMiB,
     "Largest frame accepted before the login is accepted."},
    {"proxy_header_max_bytes", &S::proxyHeaderMaxBytes, "bytes", 52, 65551,
     "Largest PROXY protocol header (addresses and TLVs) a trusted balancer may send; a larger one closes the "
     "connection."},
    {"statement_timeout_ms", &S::statementTimeoutMs, "ms", 0, 86400000,
     "Time limit of one statement in the database (0: none)."},
    {"idle_transaction_seconds", &S::idleTransactionSeconds, "s", 1, 86400,
     "An open transaction with no request for this long (keep-alives do not count) is rolled back; the session "
     "goes on."},
    {"idle_session_seconds", &S::idleSessionSeconds, "s", 0, 7 * 86400,
     "A logged-in session idle this long is closed (0: never)."},
    {"login_timeout_ms", &S::loginTimeoutMs, "ms", 100, 600000,
     "Time a new connection has to send its login and be answered."},
    {"send_timeout_ms", &S::sendTimeoutMs, "ms", 100, 3600000,
     "Time one answer may take to leave; a client that stops reading is disconnected and its transaction "
     "rolled back."},
    {"max_sessions", &S::maxSessions, "count", 1, 100000, "Logged-in sessions at once."},
    {"max_prelogin_connections", &S::maxPreloginConnections, "count", 1, 100000,
     "Connections that have not logged in yet; when full, the oldest of them is closed for a new one."},
    {"max_sessions_per_login", &S::maxSessionsPerLogin, "count", 1, 100000, "Sessions of one login at once."},
    {"failed_login_delay_ms", &S::failedLoginDelayMs, "ms", 0, 60000,
     "Delay after the first failed login of a login or address; it doubles with each further failure."},
    {"failed_login_max_delay_ms", &S::failedLoginMaxDelayMs, "ms", 0, 600000, "Upper bound of the failed-login delay."},
    {"failed_login_lockout_after", &S::failedLoginLockoutAfter, "count", 1, 100000,
     "Failed logins of a login or address after which it is locked out."},
    {"failed_login_lockout_seconds", &S::failedLoginLockoutSeconds, "s", 0, 86400, "How long a lock-out lasts."},
    {"pool_size", &S::poolSize, "count", 1, 10000,
     "Database connections shared by all sessions; velmoractl sizes PostgreSQL's max_connections to fit."},
    {"pool_wait_ms", &S::poolWaitMs, "ms", 0, 600000,
     "How long a statement waits for a free database connection before it is refused."},
    {"folder_quota_bytes", &S::folderQuotaBytes, "bytes", 0, 1024 * 1024 * kMiB,
     "Bytes all files of one remote folder may hold; a file that would pass it is refused when sent (0: no "
     "quota). A file over the transfer limit (max_answer_bytes less 1024) is refused when sent too."},
};

// Strips blanks, tabs and line ends on both sides. An all-blank text gives an empty string, so a
// line "key =" sets a text setting to empty.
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
    // Extraction with >> skips any run of whitespace, so repeated blanks give no empty items and
    // an empty text gives an empty list.
    for (std::string item; in >> item;) out.push_back(item);
    return out;
}

std::string JoinBlanks(const std::vector<std::string>& items) {
    std::string out;
    // Puts a single blank between items, the inverse of SplitBlanks: {"a", "b"} gives "a b", and
    // an empty list gives an empty text.
    for (const auto& item : items) out += (out.empty() ? "" : " ") + item;
    return out;
}

std::string RangeText(const SettingInfo& s) {
    // Gives the range as messages and the Markdown table show it, e.g. "1 to 65535" for
    // listen_port or "0 to 86400000 ms" for statement_timeout_ms.
    return std::to_string(s.min) + " to " + std::to_string(s.max) + (s.unit.empty() ? "" : " " + std::string(s.unit));
}

// The whole text must parse as a decimal long long, so a trailing unit as in "10ms", a leading '+'
// or an empty text fails, as does a value outside min to max. E.g. "70000" for listen_port gives
// "setting listen_port: '70000' is not a number from 1 to 65535". out is left unchanged on
// failure.
template <typename T>
std::optional<std::string> ReadNumber(const SettingInfo& s, const std::string& value, T& out) {
    long long parsed = 0;
    const auto* end = value.data() + value.size();
    const auto [ptr, ec] = std::from_chars(value.data(), end, parsed);
    if (ec != std::errc() || ptr != end || parsed < s.min || parsed > s.max)
        return "setting " + std::string(s.name) + ": '" + value + "' is not a number from " + RangeText(s);
    // The range check above keeps the value within the member's type: every int row's bounds fit
    // int, and every size_t row's minimum is at least 0.
    out = static_cast<T>(parsed);
    return std::nullopt;
}

}  // namespace

const std::vector<SettingInfo>& Settings() { return kSettings; }

// Scans the table for the trimmed key, then dispatches on the member pointer's type. Texts are
// stored as given, even when empty; lists are split at blanks; numbers go through ReadNumber.
// Setting the same key again overwrites the earlier value.
std::optional<std::string> ServerConfig::Set(const std::string& rawKey, const std::string& rawValue) {
    const std::string key = Trim(rawKey);
    const std::string value = Trim(rawValue);
    for (const auto& s : kSettings) {
        if (s.name != key) continue;
        return std::visit(
            [&](auto member) -> std::optional<std::string> {
                // member is a pointer-to-member of this config, so this->*member is the field
                // itself and T is its declared type.
                auto& field = this->*member;
                using T = std::decay_t<decltype(field)>;
                if constexpr (std::is_same_v<T, std::string>) {
                    field = value;
                    return std::nullopt;
                } else if constexpr (std::is_same_v<T, std::vector<std::string>>) {
                    field = SplitBlanks(value);
                    return std::nullopt;
                } else {
                    return ReadNumber(s, value, field);
                }
            },
            s.field);
    }
    // Also reached for an empty key, e.g. from a file line "= 5".
    return "unknown setting '" + key + "'";
}

std::optional<std::string> ServerConfig::Validate() const {
    // Values set in code (tests, benchmarks) pass through the same ranges.
    for (const auto& s : kSettings) {
        // Rows without a unit are skipped. Each other field is written out as text and set into a
        // throwaway config, so a value assigned in code meets the same parse and range check as
        // one from the file: maxSessions = 0 fails with the "1 to 100000" message.
        if (s.unit.empty()) continue;
        const std::string value = SettingValue(*this, s);
        ServerConfig copy;
        if (auto error = copy.Set(std::string(s.name), value)) return error;
    }
    // Strict comparison: equal values fail too. The defaults, 15 MiB against 16 MiB, pass.
    if (maxAnswerBytes >= maxFrameBytes)
        return "setting max_answer_bytes (" + std::to_string(maxAnswerBytes) + ") must be below max_frame_bytes (" +
               std::to_string(maxFrameBytes) + ")";
    if (preloginMaxFrameBytes > maxFrameBytes)
        return "setting prelogin_max_frame_bytes (" + std::to_string(preloginMaxFrameBytes) +
               ") must not exceed max_frame_bytes (" + std::to_string(maxFrameBytes) + ")";
    std::string error;
    // Only whether the blank-separated proxy list parses is tested here. The parser's error text
    // is prefixed with the setting name.
    if (!PeerSet::Parse(trustedProxies, error)) return "setting trusted_proxies: " + error;
    if (failedLoginDelayMs > failedLoginMaxDelayMs)
        return "setting failed_login_delay_ms must not exceed failed_login_max_delay_ms";
    return std::nullopt;
}

// Renders a field the way Set reads it: texts as they are, lists joined by single blanks, numbers
// in decimal. Feeding the result back through Set reproduces any in-range number, which is what
// Validate relies on.
std::string SettingValue(const ServerConfig& cfg, const SettingInfo& setting) {
    return std::visit(
        [&](auto member) -> std::string {
            const auto& field = cfg.*member;
            using T = std::decay_t<decltype(field)>;
            if constexpr (std::is_same_v<T, std::string>)
                return field;
            else if constexpr (std::is_same_v<T, std::vector<std::string>>)
                return JoinBlanks(field);
            else
                return std::to_string(field);
        },
        setting.field);
}

std::string SettingsMarkdown() {
    // A default-constructed config supplies the Default column. An empty default shows as (empty),
    // and a row without a unit shows "text" as its range.
    const ServerConfig defaults;
    std::string out = "| Setting | Default | Range | Meaning |\n|---|---|---|---|\n";
    for (const auto& s : kSettings) {
        const std::string value = SettingValue(defaults, s);
        out += "| `" + std::string(s.name) + "` | " + (value.empty() ? "(empty)" : "`" + value + "`") + " | " +
               (s.unit.empty() ? "text" : RangeText(s)) + " | " + std::string(s.doc) + " |\n";
    }
    return out;
}

// Lines are numbered from 1, and blank and comment lines count too, so an error names the file's
// own line. Reading stops at the first bad line, and the settings before it stay applied to cfg.
std::optional<std::string> LoadConfigFile(const std::string& path, ServerConfig& cfg) {
    std::ifstream in(path);
    if (!in) return "cannot read configuration file " + path;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        const std::string trimmed = Trim(line);
        if (trimmed.empty() || trimmed[0] == '#' || trimmed[0] == ';') continue;
        // Only the first '=' splits, so a value may itself hold '=' as a connection string does:
        // "database = host=db dbname=records" stores all of "host=db dbname=records".
        const auto eq = trimmed.find('=');
        if (eq == std::string::npos) return path + ":" + std::to_string(number) + ": expected key = value";
        if (auto error = cfg.Set(trimmed.substr(0, eq), trimmed.substr(eq + 1)))
            return path + ":" + std::to_string(number) + ": " + *error;
    }
    return std::nullopt;
}

// Runs two passes over the arguments, so "--port 7775 --config f" still lets the flag win over a
// port set in f.
std::optional<std::string> ParseCommandLine(int argc, char** argv, ServerConfig& cfg, bool& wantHelp,
                                            bool& wantSettings) {
    wantHelp = false;
    wantSettings = false;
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
        // Takes the argument after the flag and moves i past it, so the loop never reads a value
        // as a flag. Returns false when the flag is the last argument.
        auto next = [&](std::string& out) -> bool {
            if (i + 1 >= args.size()) return false;
            out = args[++i];
            return true;
        };
        std::string value;
        if (arg == "--help" || arg == "-h") {
            wantHelp = true;
        } else if (arg == "--settings") {
            wantSettings = true;
        } else if (arg == "--config") {
            // The file was loaded in the first pass, which already failed if the name was missing,
            // so only its name is skipped here.
            ++i;
        } else if (arg == "--listen") {
            if (!next(value)) return "--listen needs an address";
            // Stored as given, untrimmed and unchecked. --port, by contrast, goes through Set, so
            // its number and range are checked.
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
            // Takes any table setting, trimmed and checked exactly as a file line would be.
            if (auto error = cfg.Set(value.substr(0, eq), value.substr(eq + 1))) return error;
        } else {
            return "unknown argument '" + arg + "'";
        }
    }
    // Runs even when --help or --settings was given, so a bad combination of settings still
    // returns an error.
    return cfg.Validate();
}

std::string UsageText() {
    std::string text =
        "usage: velmora-server [--config FILE] [--listen ADDRESS] [--port N] [--database CONNINFO]\n"
        "                      [--set key=value]... [--settings]\n"
        "--settings prints the table of settings with defaults and ranges. Settings (file or --set):\n";
    std::string line;
    for (const auto& s : Settings()) {
        const std::string item = std::string(s.name) + ",";
        // Wraps the comma-terminated names so that no line passes 78 characters: a name moves to a
        // new line when it and its separating blank would not fit.
        if (line.size() + item.size() + 1 > 78) {
            text += line + "\n";
            line.clear();
        }
        line += (line.empty() ? "" : " ") + item;
    }
    // Drops the comma after the last name.
    if (!line.empty()) line.pop_back();
    return text + line + "\n";
}

}  // namespace velmora::server
