// The client's Windows-1253 conversions on arbitrary bytes (what the wire
// and the legacy files hand it) and arbitrary UTF-16 text (what it sends):
// one character per byte and back, undefined bytes and characters outside
// the page marked, never a byte or character lost or added.

#include "fuzz_check.h"
#include "util/codepage.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

using namespace velmora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    const QString text = DecodeWin1253(bytes);
    FUZZ_CHECK(text.size() == bytes.size());
    const QByteArray back = EncodeWin1253(text);
    FUZZ_CHECK(back.size() == bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        FUZZ_CHECK(text[i].unicode() == Win1253ToUnicode(b));
        if (text[i].unicode() == kReplacementChar)
            FUZZ_CHECK(back[i] == '?');
        else
            FUZZ_CHECK(back[i] == bytes[i]);
    }

    const QByteArray oem = Win1253ToOem737(bytes);
    FUZZ_CHECK(oem.size() == bytes.size());
    FUZZ_CHECK(DecodeOem737(oem).size() == bytes.size());

    // The same bytes read as UTF-16 text the client may hold.
    QString utf16(static_cast<qsizetype>(size / 2), Qt::Uninitialized);
    std::memcpy(utf16.data(), data, (size / 2) * 2);
    const QByteArray sent = EncodeWin1253(utf16);
    FUZZ_CHECK(sent.size() == utf16.size());
    const QString read = DecodeWin1253(sent);
    for (qsizetype i = 0; i < utf16.size(); ++i) {
        if (sent[i] != '?') FUZZ_CHECK(read[i] == utf16[i]);
    }
    return 0;
}
