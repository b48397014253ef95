#pragma once
// File names cross the server's boundary in two encodings: the wire carries
// Windows-1253 bytes (what the client sends and reads), the disk holds UTF-8
// names (what the demo, the shell and every Linux tool write). Each name is
// converted once, where it enters or leaves the folders code.

#include <optional>
#include <string>

namespace velmora::server {

// A Windows-1253 name as UTF-8; nothing when it holds a byte that code page
// leaves undefined (such a name could not come back the same way).
std::optional<std::string> WireNameToDisk(const std::string& wire);
// A UTF-8 name as Windows-1253; nothing when it is not valid UTF-8 or holds a
// character the code page lacks (the client could not name it back).
std::optional<std::string> DiskNameToWire(const std::string& disk);
// For messages: like DiskNameToWire, with '?' for what has no 1253 form.
std::string DiskTextToWire(const std::string& disk);

}  // namespace velmora::server
