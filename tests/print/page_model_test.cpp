// The report engine: paper sizes, where the bands land on the pages, page
// breaks and page numbers, fields, and the model painted into PDF files
// that are read back.

#include <QFile>

#include "print/page_model.h"
#include "print/qr_code.h"
#include "print/report_output.h"
#include "print_test_support.h"
#include "qstring_printing.h"

namespace velmora::print {
namespace {

using testing::LineAt;

// Each case is a sheet of the given paper and orientation, its size in millimetres, and the page
// size pdfinfo must report for the written PDF.
struct PaperCase {
    PaperSize paper;
    Orientation orientation;
    QSizeF size;
    QString pdfinfoSize;  // what pdfinfo reports (whole points)
};

TEST(PageSetupTest, SheetsAndContentInBothOrientations) {
    const PaperCase cases[] = {
        {PaperSize::A4, Orientation::Portrait, {210, 297}, QStringLiteral("595 x 842 pts (A4)")},
        {PaperSize::A4, Orientation::Landscape, {297, 210}, QStringLiteral("842 x 595 pts (A4)")},
        {PaperSize::A3, Orientation::Portrait, {297, 420}, QStringLiteral("842 x 1191 pts (A3)")},
        {PaperSize::A3, Orientation::Landscape, {420, 297}, QStringLiteral("1191 x 842 pts (A3)")},
    };
    testing::PrintTestApp();
    for (const PaperCase& c : cases) {
        PageSetup setup;
        setup.paper = c.paper;
        setup.orientation = c.orientation;
        setup.margins = Margins{15, 12, 5, 8};
        EXPECT_EQ(setup.SizeMm(), c.size);
        // The content rectangle starts at (15, 12), and the margins take 15 + 5 = 20 mm off the
        // width and 12 + 8 = 20 mm off the height.
        EXPECT_EQ(setup.ContentMm(), QRectF(15, 12, c.size.width() - 20, c.size.height() - 20));

        // The PDF's page is that sheet.
        BandedReport r;
        r.setup = setup;
        r.titleBand.enabled = true;
        r.titleBand.heightMm = 10;
        r.titleBand.Text({0, 0, 100, 10}, QStringLiteral("Σελίδα"));
        const QString name = QStringLiteral("paper-%1-%2.pdf").arg(int(c.paper)).arg(int(c.orientation));
        const QString path = testing::ArtifactPath(name);
        ASSERT_TRUE(WritePdf(r.Layout(), path));
        const QString info = testing::RunTool(QStringLiteral("pdfinfo"), {path});
        // simplified() collapses pdfinfo's runs of blanks, so the expected text can be matched as
        // one string. The file is removed after each case.
        EXPECT_TRUE(info.simplified().contains(QStringLiteral("Page size: ") + c.pdfinfoSize)) << info.toStdString();
        QFile::remove(path);
    }
}

// A report of 50 rows on A4 portrait (content 190 x 277 mm): page header
// 20, column header 10, page footer 10, detail rows 10, title 15 (first page
// only), summary 30.
BandedReport FiftyRows() {
    BandedReport r;
    r.titleBand.enabled = true;
    r.titleBand.heightMm = 15;
    r.titleBand.Text({0, 0, 190, 15}, QStringLiteral("Τίτλος"), {}, Align::Center, QStringLiteral("title"));
    r.pageHeader.enabled = true;
    r.pageHeader.heightMm = 20;
    r.pageHeader.Text({0, 0, 100, 10}, QStringLiteral("Κεφαλίδα"), {}, Align::Left, QStringLiteral("header"));
    // "#page" resolves to the current page number and "#pages" to the total; the fields are named
    // so the test can find them.
    r.pageHeader.Field({150, 0, 40, 10}, QStringLiteral("#page")).name = QStringLiteral("page");
    r.columnHeader.enabled = true;
    r.columnHeader.heightMm = 10;
    r.columnHeader.Text({0, 0, 50, 10}, QStringLiteral("Όνομα"), {}, Align::Left, QStringLiteral("colhead"));
    r.pageFooter.enabled = true;
    r.pageFooter.heightMm = 10;
    r.pageFooter.Field({0, 0, 20, 10}, QStringLiteral("#page")).name = QStringLiteral("footpage");
    r.pageFooter.Field({20, 0, 20, 10}, QStringLiteral("#pages")).name = QStringLiteral("footpages");
    Section s;
    s.detail.heightMm = 10;
    // "#line" numbers the rows across pages. DEPT is in no row, so it takes its value from
    // r.values.
    s.detail.Field({0, 0, 10, 10}, QStringLiteral("#line"));
    s.detail.Field({10, 0, 60, 10}, QStringLiteral("NAME"));
    s.detail.Field({70, 0, 60, 10}, QStringLiteral("DEPT"));
    for (int i = 1; i <= 50; ++i) s.rows.append(Row{{QStringLiteral("NAME"), QStringLiteral("Σπουδαστής %1").arg(i)}});
    r.sections.append(s);
    r.values.insert(QStringLiteral("DEPT"), QStringLiteral("Ηλεκτρονικής"));
    r.summary.enabled = true;
    r.summary.heightMm = 30;
    r.summary.Text({0, 0, 100, 10}, QStringLiteral("Σύνολο"), {}, Align::Left, QStringLiteral("summary"));
    return r;
}

TEST(BandLayoutTest, RowsBreakIntoPagesUnderTheirHeaders) {
    const PageModel model = FiftyRows().Layout();
    // Page 1: 10 + 20 + 10 + 15 = 55 mm before the first row, rows down to
    // 287 - 10 = 277: (277 - 55) / 10 = 22 rows. Later pages start rows at
    // 40: 23 rows. 22 + 23 = 45, 5 rows on page 3 end at 90, the summary
    // follows there.
    ASSERT_EQ(model.pages.size(), 3);
    const int rowsPerPage[] = {22, 23, 5};
    int line = 0;
    for (int p = 0; p < 3; ++p) {
        const Page& page = model.pages[p];
        ASSERT_NE(page.Find(QStringLiteral("header")), nullptr);
        EXPECT_EQ(page.Find(QStringLiteral("header"))->rectMm.top(), 10);
        // On the first page the title comes between the headers.
        EXPECT_EQ(page.Find(QStringLiteral("colhead"))->rectMm.top(), p == 0 ? 45 : 30);
        if (p == 0) {
            EXPECT_EQ(page.Find(QStringLiteral("title"))->rectMm.top(), 30);
        }
        EXPECT_EQ(page.Find(QStringLiteral("page"))->text, QString::number(p + 1));
        EXPECT_EQ(page.Find(QStringLiteral("footpage"))->text, QString::number(p + 1));
        // Every page shows 3 as the total, including page 1, which is laid out before the last
        // page exists.
        EXPECT_EQ(page.Find(QStringLiteral("footpages"))->text, QStringLiteral("3"));
        // The footer's top is 287 − 10 = 277 mm on every page.
        EXPECT_EQ(page.Find(QStringLiteral("footpage"))->rectMm.top(), 277);
        EXPECT_EQ(page.Find(QStringLiteral("title")) != nullptr, p == 0);
        const auto names = page.FindAll(QStringLiteral("NAME"));
        ASSERT_EQ(names.size(), rowsPerPage[p]) << "page " << p + 1;
        const double firstRow = p == 0 ? 55 : 40;
        for (int i = 0; i < names.size(); ++i) {
            ++line;
            EXPECT_EQ(names[i]->rectMm.top(), firstRow + 10 * i);
            EXPECT_EQ(names[i]->text, QStringLiteral("Σπουδαστής %1").arg(line));
            EXPECT_EQ(LineAt(page, firstRow + 10 * i, firstRow + 10 * i + 10),
                      (QStringList{QString::number(line), QStringLiteral("Σπουδαστής %1").arg(line),
                                   QStringLiteral("Ηλεκτρονικής")}));
        }
        EXPECT_EQ(page.Find(QStringLiteral("summary")) != nullptr, p == 2);
    }
    // The 5 rows on page 3 run from 40 to 90 mm, and the summary starts there.
    EXPECT_EQ(model.pages[2].Find(QStringLiteral("summary"))->rectMm.top(), 90);
}

TEST(BandLayoutTest, ASummaryWithoutRoomGoesToANewPageAndTheFirstPageMayGoWithoutHeader) {
    // 22 rows end at 275 on page 1: no room for the 30 mm summary before
    // the footer at 277, so it opens page 2 under the headers (40).
    BandedReport r = FiftyRows();
    r.sections[0].rows = r.sections[0].rows.mid(0, 22);
    PageModel model = r.Layout();
    ASSERT_EQ(model.pages.size(), 2);
    EXPECT_EQ(model.pages[1].FindAll(QStringLiteral("NAME")).size(), 0);
    EXPECT_EQ(model.pages[1].Find(QStringLiteral("summary"))->rectMm.top(), 40);
    // 21 rows end at 265: no room either (265 + 30 > 277).
    r.sections[0].rows = r.sections[0].rows.mid(0, 21);
    EXPECT_EQ(r.Layout().pages.size(), 2);
    // 19 rows end at 245: the summary fits (245 + 30 = 275).
    r.sections[0].rows = r.sections[0].rows.mid(0, 19);
    model = r.Layout();
    ASSERT_EQ(model.pages.size(), 1);
    EXPECT_EQ(model.pages[0].Find(QStringLiteral("summary"))->rectMm.top(), 245);
    // The page header left off the first page: the column header moves up.
    r.headerOnFirstPage = false;
    model = r.Layout();
    EXPECT_EQ(model.pages[0].Find(QStringLiteral("header")), nullptr);
    // Without the page header the title rises to the 10 mm top, the column header follows at 25
    // and the first row at 35.
    EXPECT_EQ(model.pages[0].Find(QStringLiteral("title"))->rectMm.top(), 10);
    EXPECT_EQ(model.pages[0].Find(QStringLiteral("colhead"))->rectMm.top(), 25);
    EXPECT_EQ(model.pages[0].FindAll(QStringLiteral("NAME")).first()->rectMm.top(), 35);
}

TEST(BandLayoutTest, AGroupHeaderRepeatsOnTheNextPageAndDisabledBandsPrintNothing) {
    BandedReport r;
    Section group;
    group.header.enabled = true;
    group.header.heightMm = 17;
    group.header.Text({0, 0, 100, 7}, QStringLiteral("ΕΠΙΛΕΓΜΕΝΑ ΜΑΘΗΜΑΤΑ"), {}, Align::Left, QStringLiteral("group"));
    // A 17 mm group header with 26 mm sub-detail rows: 17 + 10 × 26 = 277 fills page 1 exactly, so
    // rows 11 and 12 go to page 2.
    group.detail.kind = BandKind::SubDetail;
    group.detail.heightMm = 26;
    group.detail.Field({0, 0, 100, 5}, QStringLiteral("NAME"));
    for (int i = 0; i < 12; ++i) group.rows.append(Row{{QStringLiteral("NAME"), QString::number(i)}});
    r.sections.append(group);
    // The page footer is never enabled, so its 40 mm height does not shorten the pages and its
    // text is not printed.
    r.pageFooter.heightMm = 40;  // disabled: takes no room
    r.pageFooter.Text({0, 0, 10, 10}, QStringLiteral("footer"));
    // 277 mm: 17 + 10 * 26 = 277 on page 1, then the header again and 2 rows.
    const PageModel model = r.Layout();
    ASSERT_EQ(model.pages.size(), 2);
    EXPECT_EQ(model.pages[0].FindAll(QStringLiteral("NAME")).size(), 10);
    EXPECT_EQ(model.pages[1].FindAll(QStringLiteral("NAME")).size(), 2);
    EXPECT_EQ(model.pages[1].Find(QStringLiteral("group"))->rectMm.top(), 10);
    // On page 2 the group header repeats at 10 mm and the first row follows at 10 + 17 = 27 mm.
    EXPECT_EQ(model.pages[1].FindAll(QStringLiteral("NAME"))[0]->rectMm.top(), 27);
    EXPECT_FALSE(model.HasText(QStringLiteral("footer")));
}

TEST(BandLayoutTest, ABandTallerThanAPageIsCutAtTheFootInsteadOfLooping) {
    BandedReport r;
    Section s;
    // Each 400 mm row is taller than the page, so each gets its own page. Only its element at 0 mm
    // shows, and the one at 300 mm is dropped.
    s.detail.heightMm = 400;
    s.detail.Text({0, 0, 10, 5}, QStringLiteral("top"));
    s.detail.Text({0, 300, 10, 5}, QStringLiteral("below the sheet"));
    s.rows = {Row{}, Row{}};
    r.sections.append(s);
    const PageModel model = r.Layout();
    ASSERT_EQ(model.pages.size(), 2);
    EXPECT_EQ(model.pages[0].Texts(), QStringList{QStringLiteral("top")});
    EXPECT_EQ(model.pages[1].Texts(), QStringList{QStringLiteral("top")});
}

TEST(ReportPdfTest, GreekTextFramesAndAQrCodeSurviveThePdf) {
    testing::PrintTestApp();
    BandedReport r;
    r.title = QStringLiteral("Δοκιμή");
    r.titleBand.enabled = true;
    r.titleBand.heightMm = 60;
    // The first line is 12 pt with the FontSpec flag set, centred in the band.
    r.titleBand.Text({0, 0, 190, 8}, QStringLiteral("ΕΛΛΗΝΙΚΗ ΔΗΜΟΚΡΑΤΙΑ"), FontSpec{12, true, false, {}},
                     Align::Center);
    r.titleBand.Text({0, 10, 190, 8}, QStringLiteral("Περιγραφή Μαθήματος ώρες"), FontSpec{10, false, true, {}});
    r.titleBand.Frame({0, 0, 190, 60});
    BandElement qr;
    qr.kind = ItemKind::QrCode;
    qr.rectMm = QRectF(10, 20, 30, 30);
    // QrTextOfCode turns the code into the text the symbol holds, which decoding the page gives
    // back as "ID=ACDE3479KL".
    qr.text = QrTextOfCode(QStringLiteral("ACDE3479KL"));
    r.titleBand.Add(qr);
    const QStringList pages = testing::WritePdfAndPages(r.Layout(), QStringLiteral("engine-greek-qr.pdf"));
    ASSERT_EQ(pages.size(), 1);
    const QString text = testing::PdfText(testing::ArtifactPath(QStringLiteral("engine-greek-qr.pdf")));
    EXPECT_TRUE(text.contains(QStringLiteral("ΕΛΛΗΝΙΚΗ ΔΗΜΟΚΡΑΤΙΑ"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Περιγραφή Μαθήματος ώρες"))) << text.toStdString();
    EXPECT_EQ(testing::DecodeQr(pages[0]), QStringList{QStringLiteral("ID=ACDE3479KL")});
}

TEST(QrCodeTest, SymbolsOfTheCodesAndAnUnencodableText) {
    const QrSymbol symbol = EncodeQr(QStringLiteral("ID=ACDE3479KL"));
    // Version 1 (21 modules) holds 14 bytes at level M: this text has 13.
    EXPECT_EQ(symbol.size, 21);
    // dark holds one flag per module, 21 × 21 of them.
    EXPECT_EQ(symbol.dark.size(), 21u * 21u);
    // The finder patterns' corners are dark.
    EXPECT_TRUE(symbol.Dark(0, 0));
    EXPECT_TRUE(symbol.Dark(20, 0));
    EXPECT_TRUE(symbol.Dark(0, 20));
    // 8000 characters are more than a symbol can hold, and EncodeQr signals that with a size of 0.
    EXPECT_EQ(EncodeQr(QString(8000, QLatin1Char('x'))).size, 0);
}

}  // namespace
}  // namespace velmora::print
