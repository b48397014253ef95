/*
 * Writes timestamped one-line records to one FILE shared by all threads, standard error until
 * OpenLog names a file. logMutex guards both the switch of file and each write, so lines from
 * concurrent sessions never interleave; Log builds and escapes its line before taking the lock.
 * Both the place and the text go through EscapeLogText.
 */
#include "server/log.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>

namespace velmora::server {

namespace {
std::mutex logMutex;
std::FILE* logFile = stderr;
}  // namespace

bool OpenLog(const std::string& path, std::string& error) {
    std::lock_guard lock(logMutex);
    // An empty path keeps the current stream and succeeds.
    if (path.empty()) return true;
    std::FILE* f = std::fopen(path.c_str(), "a");
    if (!f) {
        error = "cannot open the log file " + path + ": " + std::strerror(errno);
        return false;
    }
    // The previous file is closed unless it is standard error, so a second OpenLog replaces the
    // first file.
    if (logFile != stderr) std::fclose(logFile);
    logFile = f;
    return true;
}

std::string EscapeLogText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        // The backslash itself is doubled, so a real newline (written \n) cannot be confused with
        // a backslash followed by n in the input (written \\n).
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\t')
            out += "\\t";
        else if (c < 0x20 || c == 0x7f) {
            // Other control bytes become two lowercase hex digits: ESC (0x1b) is written \x1b;
            // bytes from 0x80 up pass unchanged.
            static constexpr char kHex[] = "0123456789abcdef";
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += ch;
        }
    }
    return out;
}

void Log(const std::string& where, const std::string& what) {
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm tm{};
    ::localtime_r(&t, &tm);
    char stamp[32];
    // Local time; the 19 characters of the stamp plus its terminator fit in 32 bytes.
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &tm);
    const std::string line = std::string(stamp) + " [" + EscapeLogText(where) + "] " + EscapeLogText(what) + "\n";
    std::lock_guard lock(logMutex);
    std::fputs(line.c_str(), logFile);
    // Flushed per line, so the log is complete up to the last event even if the process ends
    // abruptly.
    std::fflush(logFile);
}

void LogLimit(const std::string& where, std::string_view setting, const std::string& what) {
    Log(where, "limit " + std::string(setting) + ": " + what);
}

}  // namespace velmora::server
