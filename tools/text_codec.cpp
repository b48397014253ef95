/*
 * Converts between Windows-1253 and UTF-8 with iconv, draining output through a 4096-byte buffer
 * that is appended after every call, failed ones included.
 */
#include "tools/text_codec.h"

#include <cerrno>
#include <iconv.h>

namespace velmora::tools {

namespace {

std::string Convert(const std::string& text, const char* to, const char* from) {
    iconv_t cd = ::iconv_open(to, from);
    // If iconv cannot open the pair, the text comes back unconverted.
    if (cd == reinterpret_cast<iconv_t>(-1)) return text;
    std::string out;
    out.reserve(text.size() * 2);
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    char buffer[4096];
    while (inLeft > 0) {
        char* outPtr = buffer;
        std::size_t outLeft = sizeof buffer;
        const std::size_t rc = ::iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
        if (rc == static_cast<std::size_t>(-1)) {
            // E2BIG only means the buffer filled; its part is already kept, so the loop resumes
            // with an empty buffer.
            if (errno == E2BIG) continue;
            // An unmappable or broken sequence: one '?' for it, then go on.
            out += '?';
            ++in;
            --inLeft;
            // From UTF-8, continuation bytes after the skipped lead byte go too, so a three-byte
            // character without a Windows-1253 form gives one '?'.
            while (inLeft > 0 && (static_cast<unsigned char>(*in) & 0xC0) == 0x80 && std::string(from) == "UTF-8") {
                ++in;
                --inLeft;
            }
        }
    }
    ::iconv_close(cd);
    return out;
}

}  // namespace

std::string Win1253ToUtf8(const std::string& text) { return Convert(text, "UTF-8", "WINDOWS-1253"); }
std::string Utf8ToWin1253(const std::string& text) { return Convert(text, "WINDOWS-1253", "UTF-8"); }

}  // namespace velmora::tools
