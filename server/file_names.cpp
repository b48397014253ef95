/*
 * Converts names between the client's single-byte Windows-1253 form and UTF-8 through the kHigh
 * table: bytes 0x80..0xFF index it going one way, and a linear search over it finds the byte going
 * back. UTF-8 input is decoded by NextCodePoint, which rejects broken, overlong, surrogate and
 * out-of-range sequences. The two name conversions fail the whole name on any character without a
 * counterpart, while the text conversion puts '?' in its place so a message can always be sent.
 */
#include "server/file_names.h"

#include <array>
#include <cstdint>

namespace velmora::server {

namespace {

// Unicode of the bytes 0x80..0xFF of Windows-1253; 0 where the code page
// defines no character.
constexpr std::array<std::uint16_t, 128> kHigh = {
    0x20ac, 0,      0x201a, 0x0192, 0x201e, 0x2026, 0x2020, 0x2021, 0,      0x2030, 0,      0x2039, 0,
    0,      0,      0,      0,      0x2018, 0x2019, 0x201c, 0x201d, 0x2022, 0x2013, 0x2014, 0,      0x2122,
    0,      0x203a, 0,      0,      0,      0,      0x00a0, 0x0385, 0x0386, 0x00a3, 0x00a4, 0x00a5, 0x00a6,
    0x00a7, 0x00a8, 0x00a9, 0,      0x00ab, 0x00ac, 0x00ad, 0x00ae, 0x2015, 0x00b0, 0x00b1, 0x00b2, 0x00b3,
    0x0384, 0x00b5, 0x00b6, 0x00b7, 0x0388, 0x0389, 0x038a, 0x00bb, 0x038c, 0x00bd, 0x038e, 0x038f, 0x0390,
    0x0391, 0x0392, 0x0393, 0x0394, 0x0395, 0x0396, 0x0397, 0x0398, 0x0399, 0x039a, 0x039b, 0x039c, 0x039d,
    0x039e, 0x039f, 0x03a0, 0x03a1, 0,      0x03a3, 0x03a4, 0x03a5, 0x03a6, 0x03a7, 0x03a8, 0x03a9, 0x03aa,
    0x03ab, 0x03ac, 0x03ad, 0x03ae, 0x03af, 0x03b0, 0x03b1, 0x03b2, 0x03b3, 0x03b4, 0x03b5, 0x03b6, 0x03b7,
    0x03b8, 0x03b9, 0x03ba, 0x03bb, 0x03bc, 0x03bd, 0x03be, 0x03bf, 0x03c0, 0x03c1, 0x03c2, 0x03c3, 0x03c4,
    0x03c5, 0x03c6, 0x03c7, 0x03c8, 0x03c9, 0x03ca, 0x03cb, 0x03cc, 0x03cd, 0x03ce, 0};

// Writes one to three UTF-8 bytes; every value passed here is below 0x80 or a uint16_t from kHigh,
// so no four-byte form is needed. Example: 0x20ac gives E2 82 AC.
void AppendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The 1253 byte of a code point; nothing when the code page lacks it.
std::optional<char> ByteOf(std::uint32_t cp) {
    if (cp < 0x80) return static_cast<char>(cp);
    // The index of the matching entry gives the byte back, the inverse of the kHigh[byte - 0x80]
    // lookup in WireNameToDisk.
    for (std::size_t i = 0; i < kHigh.size(); ++i)
        if (kHigh[i] != 0 && kHigh[i] == cp) return static_cast<char>(0x80 + i);
    return std::nullopt;
}

// Decodes one UTF-8 sequence at text[i]; advances i. Nothing for a broken or
// overlong sequence.
std::optional<std::uint32_t> NextCodePoint(const std::string& text, std::size_t& i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    int extra = 0;
    std::uint32_t cp = 0;
    if (lead < 0x80) {
        ++i;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        cp = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        cp = lead & 0x07;
    } else {
        // A continuation byte, or a lead of 0xF8 and above, starts no sequence; that one byte is
        // skipped.
        ++i;
        return std::nullopt;
    }
    // The sequence needs bytes i..i+extra, so it is cut short once i + extra reaches the size; the
    // rest of the text is consumed.
    if (i + static_cast<std::size_t>(extra) >= text.size()) {  // cut short
        i = text.size();
        return std::nullopt;
    }
    for (int k = 1; k <= extra; ++k) {
        const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
        if ((next & 0xC0) != 0x80) {
            // i stops on the offending byte, so the caller reads it again as a new lead: for C3 41
            // the C3 fails and the 41 then decodes as 'A'.
            i += static_cast<std::size_t>(k);
            return std::nullopt;
        }
        cp = (cp << 6) | (next & 0x3F);
    }
    i += static_cast<std::size_t>(extra) + 1;
    // An overlong form decodes below the smallest value its length is needed for: C0 80 yields 0,
    // under 0x80, and is rejected.
    static constexpr std::uint32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kSmallest[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
    return cp;
}

}  // namespace

std::optional<std::string> WireNameToDisk(const std::string& wire) {
    std::string out;
    out.reserve(wire.size() * 2);
    for (char c : wire) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            out += c;
            continue;
        }
        const std::uint16_t cp = kHigh[byte - 0x80];
        if (cp == 0) return std::nullopt;
        AppendUtf8(out, cp);
    }
    return out;
}

std::optional<std::string> DiskNameToWire(const std::string& disk) {
    std::string out;
    out.reserve(disk.size());
    for (std::size_t i = 0; i < disk.size();) {
        const auto cp = NextCodePoint(disk, i);
        if (!cp) return std::nullopt;
        const auto byte = ByteOf(*cp);
        if (!byte) return std::nullopt;
        out += *byte;
    }
    return out;
}

std::string DiskTextToWire(const std::string& disk) {
    std::string out;
    out.reserve(disk.size());
    for (std::size_t i = 0; i < disk.size();) {
        const auto cp = NextCodePoint(disk, i);
        const auto byte = cp ? ByteOf(*cp) : std::nullopt;
        out += byte ? *byte : '?';
    }
    return out;
}

}  // namespace velmora::server
