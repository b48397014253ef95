// The line print-out: where titles, separators, column headers, detail
// lines and footers land, the page breaks of a 64-line page, and the page
// file read back record by record.

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include "print/line_printout.h"
#include "print_test_support.h"
#include "qstring_printing.h"
#include "util/codepage.h"

namespace velmora::print {
namespace {

// The page file is a run of fixed-size records of kPageRecordSize bytes each, and each one is
// parsed by TPrintPage::FromRecord. A trailing partial record is not read, and the size check
// reports it.
QList<TPrintPage> ReadPageFile(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray all = file.readAll();
    EXPECT_EQ(all.size() % kPageRecordSize, 0);
    QList<TPrintPage> pages;
    for (qsizetype at = 0; at + kPageRecordSize <= all.size(); at += kPageRecordSize) {
        const auto page = TPrintPage::FromRecord(all.mid(at, kPageRecordSize));
        EXPECT_TRUE(page.has_value());
        if (page) pages.append(*page);
    }
    return pages;
}

// Line numbers here count from 1, as on the printed page, and the bytes are decoded from
// Windows-1253.
QString Line(const TPrintPage& page, int line) { return DecodeWin1253(page.text[line - 1]); }

TEST(LinePrintOutTest, SixtyFourLinePagesBreakAfterFiftyEightDetailLines) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Pout.prn"));
    TPrinterParams params;
    params.WinPrint = 0;  // to the port
    // The page length gives 64 lines in all.
    params.PaperLengthIn = 11;  // 11 x 6 - 2 = 64 lines
    QBuffer port;
    port.open(QIODevice::WriteOnly);
    // Separator lines are 40 copies of the byte 146, as wide as the print-out.
    const QByteArray separator(40, char(146));
    {
        TLINEPrintOut out(params, path);
        out.SetTitle(1, QStringLiteral("  Κατάσταση  "));
        out.SetColHeader(1, QStringLiteral("Κωδ.|Όνομα"));
        ASSERT_TRUE(out.BeginPrintOut(40, 0, 1, 1, 0, true, false, true, true, &port));
        EXPECT_EQ(out.LinesPerPage(), 64);
        EXPECT_EQ(out.FirstDetailOffset(), 5);
        EXPECT_EQ(out.DetailLinesPerPage(), 58);
        // Detail 59 no longer fits on page 1 and opens page 2.
        for (int i = 1; i <= 59; ++i) out.AddLine(QStringLiteral("Γραμμή %1").arg(i));
        out.WritePage();  // the last page: no closing separator, no footers
        EXPECT_EQ(out.PagesWritten(), 2);
    }
    const QList<TPrintPage> pages = ReadPageFile(path);
    ASSERT_EQ(pages.size(), 2);
    const TPrintPage& first = pages[0];
    EXPECT_EQ(first.lineCount, 64);
    // "Σελίδα :1" (9 characters) at column 40 - 9 - 1 = 30.
    EXPECT_EQ(Line(first, 1), QString(29, QLatin1Char(' ')) + QStringLiteral("Σελίδα :1"));
    // The title centred in 40: 9 letters, 15 blanks left and 16 right; bold.
    EXPECT_EQ(Line(first, 2), QString(15, QLatin1Char(' ')) + QStringLiteral("Κατάσταση") + QString(16, QLatin1Char(' ')));
    // The title line carries two spans, the first of them bold.
    EXPECT_EQ(first.spanCount[1], 2);
    EXPECT_EQ(first.spans[1][0].bold, 1);
    EXPECT_EQ(first.text[2], separator);
    EXPECT_EQ(Line(first, 4), QStringLiteral("Κωδ.|Όνομα"));
    EXPECT_EQ(first.text[4], separator);
    EXPECT_EQ(Line(first, 6), QStringLiteral("Γραμμή 1"));
    EXPECT_EQ(Line(first, 63), QStringLiteral("Γραμμή 58"));
    EXPECT_EQ(first.text[63], separator);  // the closing separator on line 64
    const TPrintPage& second = pages[1];
    EXPECT_EQ(Line(second, 1), QString(29, QLatin1Char(' ')) + QStringLiteral("Σελίδα :2"));
    EXPECT_EQ(Line(second, 6), QStringLiteral("Γραμμή 59"));
    // Page 2 holds its five header lines plus the one detail line.
    EXPECT_EQ(second.lineCount, 6);
    // Nothing went to the port yet: pages go there from the preview.
    EXPECT_TRUE(port.data().isEmpty());
}

TEST(LinePrintOutTest, NoLinesNoPageAndCondensedTitlesAreNotBold) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Pout.prn"));
    TPrinterParams params;
    params.WinPrint = 0;  // to the port
    QBuffer port;
    port.open(QIODevice::WriteOnly);
    {
        TLINEPrintOut out(params, path);
        out.SetTitle(1, QStringLiteral("Τίτλος"));
        ASSERT_TRUE(out.BeginPrintOut(120, 0, 1, 0, 0, true, false, false, false, &port));
    }
    // A print-out that was begun but got no line writes no page, so the file stays empty.
    EXPECT_EQ(QFile(path).size(), 0);
    // Each case is a printer type, a width and the number of span pairs expected on the title
    // line. Only type 1 at width 120 leaves the title without bold spans; type 3 at 120 and type 1
    // at 80 keep them.
    for (const auto& c : {std::tuple{1, 120, 0}, std::tuple{3, 120, 1}, std::tuple{1, 80, 1}}) {
        params.PrinterType = std::get<0>(c);
        TLINEPrintOut out(params, path);
        out.SetTitle(1, QStringLiteral("Τίτλος"));
        ASSERT_TRUE(out.BeginPrintOut(std::get<1>(c), 0, 1, 0, 0, true, false, false, false, &port));
        out.AddLine(QStringLiteral("x"));
        EXPECT_EQ(out.Printer().Page().spanCount[1], std::get<2>(c) * 2) << std::get<0>(c) << "/" << std::get<1>(c);
    }
    // Centred cuts a text longer than the width to its first characters. Shorter text is padded
    // with the extra blanks split, and the odd one goes right: " ab " in 5 gets 0 on the left and
    // 1 on the right, just as a 9-letter title in 40 gets 15 and 16.
    EXPECT_EQ(TLINEPrintOut::Centred(QStringLiteral("abcdef"), 4), QStringLiteral("abcd"));
    EXPECT_EQ(TLINEPrintOut::Centred(QStringLiteral(" ab "), 5), QStringLiteral(" ab  "));
}

}  // namespace
}  // namespace velmora::print
