// velmora-sql: a console client of the records server. Logs in like the
// desktop client, runs SQL text or a script, sends coded messages, and prints
// rows aligned or as CSV. Errors go to standard error with a non-zero exit.

#include "tools/text_codec.h"
#include "tools/wire_client.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <termios.h>
#include <unistd.h>

namespace {

using velmora::tools::Utf8ToWin1253;
using velmora::tools::Win1253ToUtf8;

// Command-line settings with their defaults; application and version go into the login, and
// version is also sent as the MYVERSION pair.
struct Options {
    std::string host = "127.0.0.1";
    int port = 7774;
    std::string user;
    std::string passwordFile;
    std::string command;
    std::string file;
    bool coded = false;
    int codedId = 0;
    std::string codedText;
    bool csv = false;
    std::string cipherKey;
    std::string nparams = "NParams.dat";
    std::string application = "QV3STUD";
    std::string version = "1,400";
};

const char* kUsage =
    "usage: velmora-sql --host H --port P --user U [--password-file F] [-c SQL | -f FILE]\n"
    "                   [--coded ID TEXT] [--csv] [--cipher-key SCRAMBLED] [--nparams FILE]\n"
    "The password comes from --password-file, else $VELMORA_PASSWORD, else a prompt.\n"
    "The cipher key (ports 7771-7779) comes from --cipher-key, else $VELMORA_CIPHER_KEY,\n"
    "else QV3EP_ASTA_CipherKey in the named-parameter file (default ./NParams.dat).\n"
    "In a script, statements end with ';' at the end of a line; a PL/SQL block\n"
    "(BEGIN or DECLARE) ends with a line holding only '/'.\n";

// Flags that take values call need(count) first; if values are missing it sets error and the &&
// fails, so the chain falls to the last branch, which keeps that error, and the check after the
// chain returns false. After the loop, --user is required, a --port that atoi cannot read becomes
// 0 and is refused, and -c excludes -f.
bool ParseOptions(int argc, char** argv, Options& o, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto need = [&](int count) {
            if (i + count >= argc) {
                error = arg + " needs " + std::to_string(count) + " value(s)";
                return false;
            }
            return true;
        };
        if (arg == "--host" && need(1))
            o.host = argv[++i];
        else if (arg == "--port" && need(1))
            o.port = std::atoi(argv[++i]);
        else if (arg == "--user" && need(1))
            o.user = argv[++i];
        else if (arg == "--password-file" && need(1))
            o.passwordFile = argv[++i];
        else if (arg == "-c" && need(1))
            o.command = argv[++i];
        else if (arg == "-f" && need(1))
            o.file = argv[++i];
        else if (arg == "--coded" && need(2)) {
            o.coded = true;
            o.codedId = std::atoi(argv[++i]);
            o.codedText = argv[++i];
        } else if (arg == "--csv")
            o.csv = true;
        else if (arg == "--cipher-key" && need(1))
            o.cipherKey = argv[++i];
        else if (arg == "--nparams" && need(1))
            o.nparams = argv[++i];
        else if (arg == "--application" && need(1))
            o.application = argv[++i];
        else if (arg == "--version" && need(1))
            o.version = argv[++i];
        else if (error.empty())
            error = "unknown argument '" + arg + "'";
        if (!error.empty()) return false;
    }
    if (o.user.empty())
        error = "--user is needed";
    else if (o.port <= 0 || o.port > 65535)
        error = "--port needs a port number";
    else if (!o.command.empty() && !o.file.empty())
        error = "use either -c or -f";
    return error.empty();
}

// Strips spaces, tabs, CR and LF from both ends; an all-blank string gives an empty one.
std::string Trim(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

// Tries the first line of --password-file, then VELMORA_PASSWORD untrimmed, then a prompt, allowed
// only when standard input is a terminal; the prompt goes to standard error so standard output
// holds only results.
std::string ReadPassword(const Options& o, std::string& error) {
    if (!o.passwordFile.empty()) {
        std::ifstream in(o.passwordFile);
        if (!in) {
            error = "cannot read " + o.passwordFile;
            return {};
        }
        std::string line;
        std::getline(in, line);
        return Trim(line);
    }
    if (const char* env = std::getenv("VELMORA_PASSWORD")) return env;
    if (!::isatty(STDIN_FILENO)) {
        error = "no password: use --password-file or VELMORA_PASSWORD";
        return {};
    }
    std::cerr << "Password: " << std::flush;
    termios old{};
    ::tcgetattr(STDIN_FILENO, &old);
    // Echo is off only while the one line is read, then the saved settings come back.
    termios silent = old;
    silent.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    ::tcsetattr(STDIN_FILENO, TCSANOW, &silent);
    std::string line;
    std::getline(std::cin, line);
    ::tcsetattr(STDIN_FILENO, TCSANOW, &old);
    std::cerr << "\n";
    return Trim(line);
}

// Tries --cipher-key, then VELMORA_CIPHER_KEY, then the first line of the named-parameter file
// whose trimmed, uppercased name is QV3EP_ASTA_CIPHERKEY, so any spelling case matches; no file or
// no entry gives an empty key.
std::string CipherKey(const Options& o) {
    if (!o.cipherKey.empty()) return o.cipherKey;
    if (const char* env = std::getenv("VELMORA_CIPHER_KEY")) return env;
    std::ifstream in(o.nparams);
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == ';') continue;
        const auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string name = Trim(line.substr(0, eq));
        for (auto& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (name == "QV3EP_ASTA_CIPHERKEY") return Trim(line.substr(eq + 1));
    }
    return {};
}

// A null cell prints empty, text is converted from Windows-1253, integers print in decimal, and
// doubles get 15 significant digits, so 0.1 prints as 0.1. Any other alternative prints as a
// day-first date, with the time only when it is not exactly midnight.
std::string CellText(const velmora::wire::Cell& cell) {
    if (!cell) return {};
    return std::visit(
        [](const auto& v) -> std::string {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::string>) {
                return Win1253ToUtf8(v);
            } else if constexpr (std::is_same_v<T, std::int64_t>) {
                return std::to_string(v);
            } else if constexpr (std::is_same_v<T, double>) {
                std::ostringstream out;
                out.precision(15);
                out << v;
                return out.str();
            } else {
                char text[32];
                if (v.hour == 0 && v.minute == 0 && v.second == 0)
                    std::snprintf(text, sizeof text, "%02d/%02d/%04d", v.day, v.month, v.year);
                else
                    std::snprintf(text, sizeof text, "%02d/%02d/%04d %02d:%02d:%02d", v.day, v.month, v.year, v.hour,
                                  v.minute, v.second);
                return text;
            }
        },
        *cell);
}

// Counts UTF-8 lead bytes, one per code point, so a six-letter Greek word of 12 bytes has width 6.
std::size_t DisplayWidth(const std::string& utf8) {
    std::size_t width = 0;
    for (unsigned char c : utf8)
        if ((c & 0xC0) != 0x80) ++width;
    return width;
}

// Quotes only when a comma, quote, CR or LF is present, doubling inner quotes: a"b becomes "a""b".
std::string CsvField(const std::string& text) {
    if (text.find_first_of(",\"\n\r") == std::string::npos) return text;
    std::string out = "\"";
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

// Converts every cell first, header as row 0, because aligned output needs each column's widest
// cell before anything prints.
void PrintRows(const velmora::wire::ResultSet& rs, bool csv) {
    std::vector<std::vector<std::string>> table;
    std::vector<std::string> header;
    for (const auto& c : rs.columns) header.push_back(Win1253ToUtf8(c.name));
    table.push_back(header);
    for (const auto& row : rs.rows) {
        std::vector<std::string> line;
        for (const auto& cell : row) line.push_back(CellText(cell));
        table.push_back(line);
    }
    if (csv) {
        for (const auto& line : table) {
            for (std::size_t i = 0; i < line.size(); ++i) std::cout << (i ? "," : "") << CsvField(line[i]);
            std::cout << "\n";
        }
        return;
    }
    // A column "id" holding 7 and 12 gets width 2, so 7 is followed by one padding space before "
    // | ".
    std::vector<std::size_t> widths(header.size(), 0);
    for (const auto& line : table)
        for (std::size_t i = 0; i < line.size(); ++i) widths[i] = std::max(widths[i], DisplayWidth(line[i]));
    auto printLine = [&](const std::vector<std::string>& line) {
        for (std::size_t i = 0; i < line.size(); ++i) {
            std::cout << (i ? " | " : "") << line[i];
            // The last column is never padded, so lines carry no trailing spaces.
            if (i + 1 < line.size()) std::cout << std::string(widths[i] - DisplayWidth(line[i]), ' ');
        }
        std::cout << "\n";
    };
    printLine(table[0]);
    // Each "-+-" sits under a " | " of the same width, so the rule lines up with the column
    // breaks.
    for (std::size_t i = 0; i < widths.size(); ++i) std::cout << (i ? "-+-" : "") << std::string(widths[i], '-');
    std::cout << "\n";
    for (std::size_t r = 1; r < table.size(); ++r) printLine(table[r]);
    std::cout << "(" << rs.rows.size() << (rs.rows.size() == 1 ? " row)\n" : " rows)\n");
}

// Reads only the leading run of letters: "select*" gives SELECT, a query, while "(SELECT" or a
// leading comment gives no word and goes to Exec.
bool IsQuery(const std::string& sql) {
    std::string word;
    for (char c : Trim(sql)) {
        if (!std::isalpha(static_cast<unsigned char>(c))) break;
        word += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return word == "SELECT" || word == "WITH";
}

// Splits a script into statements: ';' at a line's end closes a statement,
// a line with only '/' closes a PL/SQL block.
std::vector<std::string> SplitScript(const std::string& script) {
    std::vector<std::string> statements;
    std::istringstream in(script);
    std::string current;
    bool inBlock = false;
    for (std::string line; std::getline(in, line);) {
        const std::string trimmed = Trim(line);
        if (current.empty()) {
            // Blank and "--" lines are skipped only between statements; inside one they stay in
            // its text.
            if (trimmed.empty() || trimmed.rfind("--", 0) == 0) continue;
            std::string upper = trimmed.substr(0, 7);
            for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            inBlock = upper.rfind("BEGIN", 0) == 0 || upper.rfind("DECLARE", 0) == 0;
        }
        if (inBlock && trimmed == "/") {
            statements.push_back(Trim(current));
            current.clear();
            continue;
        }
        current += line + "\n";
        if (!inBlock && !trimmed.empty() && trimmed.back() == ';') {
            std::string statement = Trim(current);
            // Trimming first makes the ';' the last character, so pop_back drops exactly it.
            statement.pop_back();
            statements.push_back(Trim(statement));
            current.clear();
        }
    }
    // Text left without a closing ';' or '/' is still run as a final statement.
    if (!Trim(current).empty()) statements.push_back(Trim(current));
    return statements;
}

}  // namespace

// Exits 0 on success, 2 for usage, password or script-file problems, and 1 for connection, login,
// coded-message or statement failures.
int main(int argc, char** argv) {
    Options o;
    std::string error;
    // --help and -h count only as the sole argument; anywhere else ParseOptions rejects them as
    // unknown.
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::cout << kUsage;
        return 0;
    }
    if (!ParseOptions(argc, argv, o, error)) {
        std::cerr << "velmora-sql: " << error << "\n" << kUsage;
        return 2;
    }
    // The password is settled before connecting, so a missing one fails without any network
    // traffic.
    const std::string password = ReadPassword(o, error);
    if (!error.empty()) {
        std::cerr << "velmora-sql: " << error << "\n";
        return 2;
    }
    velmora::tools::WireClient client;
    if (!client.Connect(o.host, o.port, CipherKey(o), error)) {
        std::cerr << "velmora-sql: " << error << "\n";
        return 1;
    }
    // User and password travel in Windows-1253; an empty result ends with login.error, while
    // accepted false ends with the server's refusal text.
    auto login = client.Login(o.application, o.version, Utf8ToWin1253(o.user), Utf8ToWin1253(password),
                              {{"MYVERSION", o.version}});
    if (!login) {
        std::cerr << "velmora-sql: " << login.error << "\n";
        return 1;
    }
    if (!login.value->accepted) {
        std::cerr << "velmora-sql: login refused: " << login.value->text << "\n";
        return 1;
    }

    int status = 0;
    if (o.coded) {
        client.SendCoded(o.codedId, Utf8ToWin1253(o.codedText));
        // The reply is awaited under the sent id plus 10000; without it status becomes 1, but the
        // statements still run.
        auto reply = client.WaitCoded(o.codedId + 10000, 10000);
        if (!reply) {
            std::cerr << "velmora-sql: no answer to coded message " << o.codedId << "\n";
            status = 1;
        } else {
            std::cout << reply->id << ": " << Win1253ToUtf8(reply->text) << "\n";
        }
    }

    std::vector<std::string> statements;
    if (!o.command.empty()) {
        statements.push_back(o.command);
    } else if (!o.file.empty()) {
        std::ifstream in(o.file);
        if (!in) {
            std::cerr << "velmora-sql: cannot read " << o.file << "\n";
            return 2;
        }
        std::stringstream text;
        text << in.rdbuf();
        statements = SplitScript(text.str());
    }
    // The UTF-8 text decides query or not while the converted text is sent; the first failure
    // skips the remaining statements, and the client still disconnects.
    for (const auto& statement : statements) {
        const std::string sql = Utf8ToWin1253(statement);
        if (IsQuery(statement)) {
            auto rows = client.Open(sql);
            if (!rows) {
                std::cerr << "velmora-sql: " << Win1253ToUtf8(rows.error) << "\n";
                status = 1;
                break;
            }
            PrintRows(*rows.value, o.csv);
        } else {
            auto answer = client.Exec(sql);
            if (!answer) {
                std::cerr << "velmora-sql: " << Win1253ToUtf8(answer.error) << "\n";
                status = 1;
                break;
            }
            // Exec answers print only in aligned mode, so CSV output holds nothing but rows.
            if (!o.csv) std::cout << *answer.value << "\n";
        }
    }
    client.Disconnect();
    return status;
}
