#pragma once
// One line per event: time, where it happened, what. Never passwords or
// statements that carry one: callers pass only what may be shown.

#include <string>

namespace velmora::server {

void OpenLog(const std::string& path);  // empty: standard error
void Log(const std::string& where, const std::string& what);

}  // namespace velmora::server
