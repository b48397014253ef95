/*
 * Checks the code page conversions between Unicode and the Greek Windows page 1253 and the DOS
 * page 737. Every Win1253 byte is decoded and encoded again. Single bytes and short words are
 * compared with fixed expected values. Text is converted to DOS bytes with AnsiToOemStr.
 * Win1253ToOem737 and DecodeOem737 are checked together as one chain.
 */
#include "util/codepage.h"
#include "util/strings.h"

#include "qt_printers.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace velmora {
namespace {

// Bytes that DecodeWin1253 must turn into kReplacementChar and EncodeWin1253 must write back as
// '?'. Every other byte must map to a character of its own.
const std::set<int> kUndefined1253 = {0x81, 0x88, 0x8A, 0x8C, 0x8D, 0x8E, 0x8F, 0x90, 0x98,
                                      0x9A, 0x9C, 0x9D, 0x9E, 0x9F, 0xAA, 0xD2, 0xFF};

TEST(Win1253, EveryDefinedByteRoundTrips) {
    QByteArray all;
    for (int b = 0; b < 256; ++b) all.append(static_cast<char>(b));
    const QString text = DecodeWin1253(all);
    ASSERT_EQ(text.size(), 256);
    const QByteArray back = EncodeWin1253(text);
    ASSERT_EQ(back.size(), 256);
    std::set<char16_t> seen;
    for (int b = 0; b < 256; ++b) {
        if (kUndefined1253.count(b)) {
            EXPECT_EQ(text[b].unicode(), kReplacementChar) << b;
            EXPECT_EQ(back[b], '?') << b;
        } else {
            EXPECT_NE(text[b].unicode(), kReplacementChar) << b;
            EXPECT_EQ(static_cast<unsigned char>(back[b]), b) << b;
            // The set catches two defined bytes decoding to the same character, which would make
            // the encoding direction ambiguous.
            EXPECT_TRUE(seen.insert(text[b].unicode()).second)
                << "two bytes decode to U+" << std::hex << int(text[b].unicode());
        }
    }
}

TEST(Win1253, KnownCharacters) {
    struct Case {
        unsigned char byte;
        char16_t unicode;
    };
    const std::vector<Case> cases = {
        {0x41, u'A'},   {0x80, 0x20AC}, {0xA2, 0x0386}, {0xB8, 0x0388}, {0xC0, 0x0390}, {0xC1, 0x0391},
        {0xD1, 0x03A1}, {0xD3, 0x03A3}, {0xD9, 0x03A9}, {0xDC, 0x03AC}, {0xE1, 0x03B1}, {0xF2, 0x03C2},
        {0xF3, 0x03C3}, {0xF9, 0x03C9}, {0xFE, 0x03CE}, {0xB5, 0x00B5}, {0xA0, 0x00A0}, {0xAF, 0x2015},
    };
    for (const Case& c : cases) EXPECT_EQ(Win1253ToUnicode(c.byte), c.unicode) << int(c.byte);
    EXPECT_EQ(EncodeWin1253(QString::fromUtf8("Ωμέγα ς")), QByteArray("\xD9\xEC\xDD\xE3\xE1\x20\xF2"));
    // A character with no byte in the page is written as a single '?', and the ASCII letter after
    // it is kept.
    EXPECT_EQ(EncodeWin1253(QString::fromUtf8("日x")), QByteArray("?x"));
    EXPECT_EQ(DecodeWin1253(QByteArray("\xC5\xEB\xEB\xDC\xE4\xE1")), QString::fromUtf8("Ελλάδα"));
}

TEST(Oem737, SpotChecksAndAnsiToOem) {
    struct Case {
        const char* text;
        unsigned char oem;
    };
    const std::vector<Case> cases = {
        {"Α", 0x80}, {"Ω", 0x97}, {"α", 0x98},      {"σ", 0xA9}, {"ς", 0xAA}, {"ψ", 0xAF}, {"ω", 0xE0},
        {"ά", 0xE1}, {"ώ", 0xE9}, {"Ά", 0xEA},      {"Ώ", 0xF0}, {"Ϊ", 0xF4}, {"±", 0xF1}, {"°", 0xF8},
        {"²", 0xFD}, {"·", 0xFA}, {"\u00A0", 0xFF}, {"ΐ", 0xE4}, {"’", '\''}, {"–", '-'},  {"€", '?'},
    };
    for (const Case& c : cases) {
        // Each single character must become exactly one DOS byte. The curly quote and en dash fall
        // back to their ASCII forms, and the euro sign, which the DOS page lacks, becomes '?'.
        const QByteArray oem = AnsiToOemStr(QString::fromUtf8(c.text));
        ASSERT_EQ(oem.size(), 1) << c.text;
        EXPECT_EQ(static_cast<unsigned char>(oem[0]), c.oem) << c.text;
    }
    EXPECT_EQ(AnsiToOemStr(QStringLiteral("Abc 12;")), QByteArray("Abc 12;"));
    EXPECT_EQ(Oem737ToUnicode(0xC4), u'\u2500');
    EXPECT_EQ(DecodeOem737(AnsiToOemStr(QString::fromUtf8("ΑΒΓ άέή ωΩ"))), QString::fromUtf8("ΑΒΓ άέή ωΩ"));
}

TEST(Oem737, EveryGreekLetterOfTheDosPageSurvives) {
    // Every character that both pages hold comes back unchanged through the
    // DOS page.
    for (int b = 0; b < 256; ++b) {
        const char16_t u = Win1253ToUnicode(static_cast<unsigned char>(b));
        bool inOem = false;
        // Searches the whole DOS page for the character. Characters it lacks are skipped, since
        // they cannot pass through the DOS page.
        for (int o = 0; o < 256 && !inOem; ++o) inOem = Oem737ToUnicode(static_cast<unsigned char>(o)) == u;
        if (!inOem) continue;
        const QByteArray oem = Win1253ToOem737(QByteArray(1, static_cast<char>(b)));
        EXPECT_EQ(DecodeOem737(oem), QString(QChar(u))) << b;
    }
}

}  // namespace
}  // namespace velmora
