#include "server/log.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace velmora::server {

namespace {
std::mutex logMutex;
std::FILE* logFile = stderr;
}  // namespace

void OpenLog(const std::string& path) {
    std::lock_guard lock(logMutex);
    if (path.empty()) return;
    if (std::FILE* f = std::fopen(path.c_str(), "a")) logFile = f;
}

void Log(const std::string& where, const std::string& what) {
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm tm{};
    ::localtime_r(&t, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &tm);
    std::lock_guard lock(logMutex);
    std::fprintf(logFile, "%s [%s] %s\n", stamp, where.c_str(), what.c_str());
    std::fflush(logFile);
}

}  // namespace velmora::server
