// The text printer: the pitch table, placing texts into lines, the page
// record's bytes, and the byte stream each printer family gets.

#include <QBuffer>
#include <QtEndian>

#include "data/data_hooks.h"
#include "print/text_printer.h"
#include "print_test_support.h"
#include "qstring_printing.h"

namespace velmora::print {
namespace {

// ChoosePitch either refuses a width (no value) or returns the pitch, the widest line at that
// pitch, and whether condensed print is needed. For family 1 on paper 1: width 96 still fits pitch
// 12; 97 drops to condensed pitch 10 with room for 136; 160 is condensed pitch 12; 161 and 0 are
// refused. An unknown family (4) or paper (3) is not refused. It yields a choice with pitch and
// widest both 0.
TEST(TextPrinterTest, PitchTable) {
    const struct {
        int family, paper, width, pitch, widest;
        bool condensed, refused;
    } cases[] = {
        {1, 1, 80, 10, 80, false, false},   {1, 1, 96, 12, 96, false, false},   {1, 1, 97, 10, 136, true, false},
        {1, 1, 160, 12, 160, true, false},  {1, 1, 161, 0, 0, false, true},     {1, 1, 0, 0, 0, false, true},
        {1, 2, 136, 10, 136, false, false}, {1, 2, 230, 10, 230, true, false},  {1, 2, 250, 12, 255, true, false},
        {1, 2, 251, 0, 0, false, true},     {2, 1, 97, 10, 136, true, false},   {3, 1, 81, 20, 160, false, false},
        {3, 2, 180, 16, 180, false, false}, {3, 2, 181, 20, 220, false, false}, {3, 2, 221, 0, 0, false, true},
        {4, 1, 999, 0, 0, false, false},    {1, 3, 999, 0, 0, false, false},
    };
    for (const auto& c : cases) {
        const auto choice = ChoosePitch(c.family, c.paper, c.width);
        // Refusal is only the empty optional. The zero-valued choices in the last two cases still
        // pass this check.
        ASSERT_EQ(!choice.has_value(), c.refused) << c.family << "/" << c.paper << "/" << c.width;
        if (!choice) continue;
        EXPECT_EQ(choice->pitch, c.pitch) << c.width;
        EXPECT_EQ(choice->widest, c.widest) << c.width;
        EXPECT_EQ(choice->condensed, c.condensed) << c.width;
    }
}

// Columns and lines are 1-based. Text lands at column minus one in the line's bytes, with blanks
// in front.
TEST(TextPrinterTest, PlacingTexts) {
    TTextPrinter p;
    p.PutText(10, 1, QStringLiteral("abc"));
    EXPECT_EQ(p.Page().text[0], QByteArray("         abc"));
    p.PutText(1, 2, QStringLiteral("abcd"));
    // Later text overwrites earlier bytes from its column onward. "abcd" at 1 then "XYZ" at 3
    // gives "abXYZ".
    p.PutText(3, 2, QStringLiteral("XYZ"));
    EXPECT_EQ(p.Page().text[1], QByteArray("abXYZ"));
    EXPECT_EQ(p.Page().lineCount, 2);
    // A line holds at most 250 bytes. Text starting at column 251 is dropped, not wrapped.
    p.PutText(1, 3, QString(250, QLatin1Char('x')));
    p.PutText(251, 3, QStringLiteral("y"));
    EXPECT_EQ(p.Page().text[2].size(), 250);
    EXPECT_FALSE(p.Page().text[2].contains('y'));
    // The Greek letter is stored as the single byte 0xC3. The tag keeps only its first 5
    // characters.
    p.PutText(1, 5, QStringLiteral("Γ"), QStringLiteral("1234567"));
    EXPECT_EQ(p.Page().text[4], QByteArray("\xC3"));
    EXPECT_EQ(p.Page().tag[4], QByteArray("12345"));
    EXPECT_EQ(p.Page().lineCount, 5);
    // A box code and a Greek letter as the printer gets them.
    EXPECT_EQ(static_cast<unsigned char>(ToPrinterChar(char(146))), 196);
    EXPECT_EQ(static_cast<unsigned char>(ToPrinterChar(char(129))), 179);
    EXPECT_EQ(static_cast<unsigned char>(ToPrinterChar(char(0xC3))), 0x82);  // Γ
    EXPECT_EQ(ToPrinterChar('A'), 'A');
}

// The record is fixed-size for 140 lines. It holds a 4-byte line count at 0, then 140 span counts
// (4 + 140 × 4 = 564). Then come 140 texts of 251 bytes each, a length byte plus 250 (564 + 35140
// = 35704). Then 140 span blocks of 80 bytes (35704 + 11200 = 46904), and last 140 tags of 6 bytes
// (46904 + 840 = 47744).
TEST(TextPrinterTest, ThePageRecordByteForByte) {
    TTextPrinter p;
    p.PutTextAttr(5, 2, QStringLiteral("Βαθμ"), true, false, true);
    p.PutText(1, 140, QStringLiteral("end"), QStringLiteral("1ab"));
    const QByteArray record = p.Page().ToRecord();
    ASSERT_EQ(record.size(), 47744);
    const auto byte = [&record](int offset) { return static_cast<unsigned char>(record.at(offset)); };
    EXPECT_EQ(qFromLittleEndian<qint32>(record.constData()), 140);            // line count
    EXPECT_EQ(qFromLittleEndian<qint32>(record.constData() + 4 + 1 * 4), 2);  // spans of line 2
    EXPECT_EQ(qFromLittleEndian<qint32>(record.constData() + 4), 0);
    // Line 2's text at 564 + 251: length 8, four blanks and "Βαθμ" in 1253.
    EXPECT_EQ(byte(564 + 251), 8);
    EXPECT_EQ(record.mid(564 + 251 + 1, 8), QByteArray("    \xC2\xE1\xE8\xEC"));
    // Line 140's text.
    EXPECT_EQ(byte(564 + 139 * 251), 3);
    EXPECT_EQ(record.mid(564 + 139 * 251 + 1, 3), QByteArray("end"));
    // Line 2's span entries at 35704 + 20 x 4: (5, 1, 0, 1) then (9, 0, 0, 0).
    EXPECT_EQ(record.mid(35704 + 80, 8), QByteArray("\x05\x01\x00\x01\x09\x00\x00\x00", 8));
    // Line 140's tag at 46904 + 139 x 6.
    EXPECT_EQ(record.mid(46904 + 139 * 6, 4), QByteArray("\x03" "1ab"));
    // Read back, it gives the same bytes; a broken record is refused.
    const auto page = TPrintPage::FromRecord(record);
    ASSERT_TRUE(page.has_value());
    EXPECT_EQ(page->ToRecord(), record);
    EXPECT_EQ(page->text[1], p.Page().text[1]);
    // One byte short of 47744 is refused.
    EXPECT_FALSE(TPrintPage::FromRecord(record.left(47743)).has_value());
    QByteArray broken = record;
    // A text length byte of 251 exceeds the 250-byte line and is refused.
    broken[564] = char(251);
    EXPECT_FALSE(TPrintPage::FromRecord(broken).has_value());
    broken = record;
    // A line count of 141 exceeds the 140 lines the record has room for.
    qToLittleEndian<qint32>(141, broken.data());
    EXPECT_FALSE(TPrintPage::FromRecord(broken).has_value());
}

// E puts byte 27 in front of the given characters. B builds raw bytes from ints, so zero bytes can
// be written.
QByteArray E(const char* s) { return QByteArray(1, 27) + QByteArray(s); }
QByteArray B(std::initializer_list<int> bytes) {
    QByteArray out;
    for (int b : bytes) out += static_cast<char>(b);
    return out;
}

// Line 1: " B" with "B" bold; line 2: "Γ". Narrow paper, width 80: pitch 10.
QByteArray PrintedBy(int family, bool reset) {
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    TTextPrinter p;
    TPrinterParams params;
    params.WinPrint = 0;  // to the port
    params.PrinterType = family;
    // Width 80 on the default paper gives pitch 10, as in the table above.
    EXPECT_TRUE(p.StartJob(params, 80, &out));
    p.PutTextAttr(2, 1, QStringLiteral("B"), true, false, false);
    p.PutText(1, 2, QStringLiteral("Γ"));
    // PrintPage writes the page to the device and empties it for the next page.
    p.PrintPage();
    EXPECT_EQ(p.Page().lineCount, 0);
    // With reset=true, Epson ends with E("@") and PCL with E("E"), while IBM adds nothing after
    // the form feed.
    p.EndJob(reset);
    return out.data();
}

TEST(TextPrinterTest, TheEpsonByteStream) {
    // Every line starts with the same attribute-off and pitch sequence. "B" at column 2 is
    // preceded by a blank. Its bold is switched on just before it and off right after, before the
    // line ends with CR LF.
    const QByteArray off = E("F") + E("-") + B({0}) + E("5");
    const QByteArray lineStart = off + B({18}) + E("P");
    const QByteArray expected = E("2") + E("x") + B({0}) + lineStart +  // page start
                                lineStart + " " + E("E") + E("-") + B({0}) + E("5") + "B" + off + "\r\n" +
                                lineStart + B({0x82}) + "\r\n" + "\f" + E("@");
    EXPECT_EQ(PrintedBy(1, true), expected);
}

TEST(TextPrinterTest, TheIbmByteStream) {
    const QByteArray off = E("F") + E("-") + B({0});
    const QByteArray lineStart = off + E("F") + B({18});
    const QByteArray expected = E("I") + B({0}) + E("5") + B({0}) + E("2") + lineStart + lineStart + " " + E("E") +
                                E("-") + B({0}) + "B" + off + "\r\n" + lineStart + B({0x82}) + "\r\n" + "\f";
    EXPECT_EQ(PrintedBy(2, true), expected);
}

TEST(TextPrinterTest, ThePclByteStream) {
    auto attrs = [](bool bold) {
        return E("&d@") + E("(s2P") + E("(s10H") + E("(s12V") + E("(s0S") + (bold ? E("(s3B") : E("(s0B")) + E("(s1Q");
    };
    const QByteArray expected = E("E") + E("&k0G") + E("&d@") + E("&s1C") + E("&l26A") + E("&l0O") + attrs(false) +
                                attrs(false) + " " + attrs(true) + "B" + attrs(false) + "\r\n" + attrs(false) +
                                B({0x82}) + "\r\n" + E("E");
    EXPECT_EQ(PrintedBy(3, true), expected);
    // Without the reset the job ends with the last line.
    EXPECT_TRUE(PrintedBy(3, false).endsWith(B({0x82}) + "\r\n"));
}

TEST(TextPrinterTest, CondensedWideAndNlqSequences) {
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    TTextPrinter p;
    TPrinterParams params;
    params.WinPrint = 0;  // to the port
    params.PrinterType = 1;
    params.NLQ = 1;
    params.MarginLeft_Ch = 2;
    params.PaperLengthIn = 12;
    // Width 140 is above 136 and within 160, so the table gives condensed pitch 12.
    ASSERT_TRUE(p.StartJob(params, 140, &out));  // pitch 12 condensed
    EXPECT_EQ(p.PitchSequence(), B({18}) + E("M") + B({15}));
    // The byte after the second sequence follows NLQ: it is 1 here and 0 in the Epson stream
    // above.
    EXPECT_EQ(p.PageStart().left(5), E("2") + E("x") + B({1}));
    p.PutText(1, 1, QStringLiteral("a"));
    p.PrintPage();
    // MarginLeft_Ch = 2 puts two blanks before the text at column 1.
    EXPECT_TRUE(out.data().endsWith(QByteArray("  a\r\n\f")));
    // A 12-inch page gives 12 × 6 − 2 = 70 lines.
    EXPECT_EQ(p.LinesPerPage(), 12 * 6 - 2);
    // 158 is the 160 widest of condensed pitch 12 less the 2 margin characters.
    EXPECT_EQ(p.MaxLineChars(), 158);
}

TEST(TextPrinterTest, AWidthBeyondTheTableIsRefusedAndWindowsPrintingWritesNothing) {
    QStringList told;
    SetShowMessHook([&told](const QString& text) { told.append(text); });
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    TTextPrinter p;
    TPrinterParams params;
    params.WinPrint = 0;  // to the port
    params.PaperType = 2;
    // Paper 2 refuses 251 (see the table). StartJob then reports the failure through the message
    // hook and leaves the printer closed.
    EXPECT_FALSE(p.StartJob(params, 251, &out));
    EXPECT_FALSE(p.IsOpen());
    EXPECT_EQ(told, QStringList{QStringLiteral(
                        "Το πλάτος εκτύπωσης (251) ξεπερνά τα καθορισμένα (στις παραμέτρους εκτυπωτή) όρια!")});
    params.WinPrint = 1;
    // When printing through Windows, the pitch table is not consulted, so even 999 is accepted.
    // Nothing is written to the given device, yet the page is still cleared.
    EXPECT_TRUE(p.StartJob(params, 999, &out));
    p.PutText(1, 1, QStringLiteral("x"));
    p.PrintPage();
    p.EndJob(true);
    EXPECT_TRUE(out.data().isEmpty());
    EXPECT_EQ(p.Page().lineCount, 0);
    SetShowMessHook(nullptr);
}

}  // namespace
}  // namespace velmora::print
