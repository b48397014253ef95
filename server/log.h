#pragma once
// One line per event: time, where it happened, what. Never passwords or
// statements that carry one: callers pass only what may be shown. Texts that
// came from a client are escaped, so a line can never be split or forged.

#include <string>
#include <string_view>

namespace velmora::server {

// Empty path: standard error. False (with error set) when the file cannot be
// opened for appending.
bool OpenLog(const std::string& path, std::string& error);
void Log(const std::string& where, const std::string& what);
// A limit fired: the line names the setting so an operator knows what to tune.
void LogLimit(const std::string& where, std::string_view setting, const std::string& what);

// Control characters (newline, tab, NUL, ESC, DEL ...) and backslashes as
// \n, \t or \xNN escapes; other bytes as they are.
std::string EscapeLogText(std::string_view text);

}  // namespace velmora::server
