#pragma once
// Windows-1253 (the wire's text) to and from UTF-8 (the terminal's), through
// the C library's iconv. Characters without a Windows-1253 form become '?'.

#include <string>

namespace velmora::tools {

std::string Win1253ToUtf8(const std::string& text);
std::string Utf8ToWin1253(const std::string& text);

}  // namespace velmora::tools
