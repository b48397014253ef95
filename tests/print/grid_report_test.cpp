// Reports from grids: column positions, the font-size steps, the title
// block, the parameters dialog, the text export, and a real data grid's
// print-out through the controls' hook into a PDF file.

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTemporaryDir>

#include "controls/data_grid.h"
#include "controls/print_hooks.h"
#include "data/data_hooks.h"
#include "data/query_dataset.h"
#include "print/grid_report.h"
#include "print/report_output.h"
#include "print_test_support.h"
#include "qstring_printing.h"
#include "util/codepage.h"
#include "util/startup.h"

namespace velmora::print {
namespace {

// Builds a report with three fields of widths 10, 15 and 5 and an optional row-number column of
// the given width. The third field is type 'N' with its flag set, and the other two are 'C'.
TMyRpt ThreeColumns(int rowNumberWidth) {
    TMyRpt rpt;
    rpt.rowNumberWidth = rowNumberWidth;
    rpt.fields = {{QStringLiteral("Κωδικός"), QStringLiteral("ID"), 'C', 10, false, {}},
                  {QStringLiteral("Περιγραφή"), QStringLiteral("DSC"), 'C', 15, false, {}},
                  {QStringLiteral("Βαθμός"), QStringLiteral("DEG"), 'N', 5, true, {}}};
    return rpt;
}

// Columns count from 1, and each one starts after the previous start, plus its width, plus one
// blank: 2, 2 + 10 + 1 = 13, 13 + 15 + 1 = 29. Column 0 and one past the last both give the total
// width, 33, or 37 with four row-number places, which move column 1 to 6. Column -1 gives 1.
TEST(GridReportTest, ColumnPositions) {
    const struct {
        int rowNumberWidth;
        int column;
        int start;
    } cases[] = {
        // Widths 10, 15, 5: one blank between neighbours.
        {0, -1, 1}, {0, 1, 2}, {0, 2, 13}, {0, 3, 29}, {0, 0, 33}, {0, 4, 33},
        {4, -1, 1}, {4, 1, 6}, {4, 2, 17}, {4, 3, 33}, {4, 0, 37},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ThreeColumns(c.rowNumberWidth).ColumnStart(c.column), c.start)
            << "row numbers " << c.rowNumberWidth << " column " << c.column;
    // A report with no fields gives 0 for both the first column and the total width.
    EXPECT_EQ(TMyRpt().ColumnStart(1), 0);
    EXPECT_EQ(TMyRpt().ColumnStart(0), 0);
}

// FontForWidth picks the largest size whose line of the given width still fits the printable
// width. At size 10 a character is 2.108 mm, so 92 × 2.108 = 193.9 fits in 194 mm, while 93 ×
// 2.108 = 196.0 does not and falls to size 9. Sizes 6 and 5 share a 2.38 mm line, and 185 fits no
// size on A4 portrait.
TEST(GridReportTest, FontSizeSteps) {
    const double a4 = 194;  // A4 portrait: 210 - 16
    const struct {
        int width;
        double printable;
        int size;  // 0: too wide
        double lineHeight;
    } cases[] = {
        {33, a4, 10, 4.5},  {92, a4, 10, 4.5}, {93, a4, 9, 4.23},  {102, a4, 8, 3.97}, {115, a4, 7, 3.44},
        {132, a4, 7, 3.44}, {133, a4, 6, 2.38}, {153, a4, 6, 2.38}, {154, a4, 5, 2.38}, {184, a4, 5, 2.38}, {185, a4, 0, 0},
        {185, 281, 7, 3.44},  // A4 landscape: 281 / 1.687 = 166.6 < 185 <= 281 / 1.469
        {266, 404, 7, 3.44},  // A3 landscape: 404 / 1.687 = 239.5 < 266 <= 404 / 1.469
    };
    for (const auto& c : cases) {
        const auto step = FontForWidth(c.width, c.printable);
        if (c.size == 0) {
            EXPECT_FALSE(step.has_value()) << c.width;
            continue;
        }
        ASSERT_TRUE(step.has_value()) << c.width;
        EXPECT_EQ(step->size, c.size) << c.width << " in " << c.printable;
        // The line height is compared with EXPECT_EQ, so FontForWidth must return exactly these
        // decimal values.
        EXPECT_EQ(step->lineHeight, c.lineHeight) << c.width;
    }
    // Page types 0 to 3 are A4 portrait, A4 landscape, A3 portrait and A3 landscape, all with an 8
    // mm left margin.
    const struct {
        int type;
        QSizeF size;
    } pages[] = {{0, {210, 297}}, {1, {297, 210}}, {2, {297, 420}}, {3, {420, 297}}};
    for (const auto& p : pages) {
        EXPECT_EQ(PageOfType(p.type).SizeMm(), p.size) << p.type;
        EXPECT_EQ(PageOfType(p.type).margins.left, 8);
    }
}

// Widening the middle field to 167 gives a total of 185, which no size fits on A4 portrait.
// GridReport then returns no report and writes the width into the error. On page type 1, 185 fits
// at size 7, as the landscape case above works out.
TEST(GridReportTest, TooWideAReportIsRefusedWithItsWidth) {
    TMyRpt rpt = ThreeColumns(0);
    rpt.fields[1].width = 167;  // 1 + 10 + 167 + 5 + 2 = 185
    QString error;
    EXPECT_FALSE(GridReport(rpt, {}, &error).has_value());
    EXPECT_EQ(error, QStringLiteral("Πλάτος (185 μεγαλύτερο από το μέγιστο επιτρεπόμενο (180)"));
    rpt.pageType = 1;  // landscape: fits
    EXPECT_TRUE(GridReport(rpt, {}, &error).has_value());
}

TEST(GridReportTest, TitleBlockAndColumnPlaces) {
    TMyRpt rpt = ThreeColumns(4);
    // ApplyTitles splits the first argument at ";" and trims each part, so the trailing blank of
    // "Λίστα βαθμών " is dropped. The empty second argument leaves topLeftLines with the three
    // entries checked next.
    rpt.ApplyTitles(QStringLiteral("Λίστα βαθμών ;Τμήμα Α"), QString(), QStringLiteral("Ημ/νία:12/10/2026"));
    EXPECT_EQ(rpt.titleLines, (QStringList{"Λίστα βαθμών", "Τμήμα Α"}));
    EXPECT_EQ(rpt.topLeftLines, (QStringList{"!!509", "!!502", "!!503"}));
    // With recordCount set, the report prints the row count prefixed by "#", here "#2".
    rpt.recordCount = true;
    const QList<Row> rows = {Row{{"ID", "EL1101"}, {"DSC", "Μαθηματικά"}, {"DEG", "7,5"}},
                             Row{{"ID", "EL1102"}, {"DSC", "Φυσική"}, {"DEG", "6"}}};
    const auto report = GridReport(rpt, rows);
    ASSERT_TRUE(report.has_value());
    const PageModel model = report->Layout();
    ASSERT_EQ(model.pages.size(), 1);
    const Page& page = model.pages[0];
    // Width 37 on A4: size 10, line 4.5 mm, character 2.108 mm. The title
    // block has max(3, 2 + 3) = 5 lines; the title lines are its last two.
    const auto titles = page.FindAll(QStringLiteral("title"));
    ASSERT_EQ(titles.size(), 2);
    // The first title line is the fourth line of the block: 8 + 3 × 4.5 = 21.5 mm. The second is
    // at 26 mm, and the third top-left line is at 8 + 2 × 4.5 = 17 mm.
    EXPECT_DOUBLE_EQ(titles[0]->rectMm.top(), 8 + 3 * 4.5);
    EXPECT_DOUBLE_EQ(titles[1]->rectMm.top(), 8 + 4 * 4.5);
    EXPECT_EQ(titles[0]->align, Align::Center);
    EXPECT_TRUE(titles[0]->font.bold);
    const auto left = page.FindAll(QStringLiteral("topLeft"));
    ASSERT_EQ(left.size(), 3);
    EXPECT_DOUBLE_EQ(left[2]->rectMm.top(), 8 + 2 * 4.5);
    EXPECT_EQ(page.Find(QStringLiteral("topRight"))->text, QStringLiteral("Ημ/νία:12/10/2026"));
    EXPECT_EQ(page.Find(QStringLiteral("recordCount"))->text, QStringLiteral("#2"));
    // Columns: left = (start - 1) x 2.108 + 2 from the margin.
    const struct {
        const char* name;
        int start;
        int width;
    } columns[] = {{"#line", 1, 4}, {"ID", 6, 10}, {"DSC", 17, 15}, {"DEG", 33, 5}};
    for (const auto& c : columns) {
        const PageItem* head = page.Find(QStringLiteral("head.") + QString::fromLatin1(c.name));
        ASSERT_NE(head, nullptr) << c.name;
        // For ID, starting at 6: 8 + 5 × 2.108 + 2 = 20.54 mm. Its width is 10 × 2.108 = 21.08 mm.
        EXPECT_NEAR(head->rectMm.left(), 8 + (c.start - 1) * 2.108 + 2, 1e-9) << c.name;
        EXPECT_NEAR(head->rectMm.width(), c.width * 2.108, 1e-9) << c.name;
        EXPECT_EQ(head->font.pointSize, 10);
        const auto values = page.FindAll(QStringLiteral("value.") + QString::fromLatin1(c.name));
        ASSERT_EQ(values.size(), 2) << c.name;
        EXPECT_EQ(values[0]->rectMm.left(), head->rectMm.left()) << c.name;
    }
    // The row-number column is titled "a/a", and its second value is the running number 2.
    EXPECT_EQ(page.Find(QStringLiteral("head.#line"))->text, QStringLiteral("a/a"));
    EXPECT_EQ(page.FindAll(QStringLiteral("value.#line"))[1]->text, QStringLiteral("2"));
    EXPECT_EQ(page.FindAll(QStringLiteral("value.DEG"))[0]->align, Align::Right);
    EXPECT_EQ(page.FindAll(QStringLiteral("value.DSC"))[1]->text, QStringLiteral("Φυσική"));
    EXPECT_EQ(page.Find(QStringLiteral("page"))->text, QStringLiteral("1"));
    // "-" clears a title; an empty property keeps it.
    rpt.ApplyTitles(QStringLiteral("-"), QString(), QString());
    EXPECT_TRUE(rpt.titleLines.isEmpty());
    // The empty third argument leaves the top-right line as it was.
    EXPECT_EQ(rpt.topRightLines, QStringList{QStringLiteral("Ημ/νία:12/10/2026")});
}

// TotalText prints a total as given when there is no format. Otherwise it applies the format with
// a comma for decimals and a dot for thousands, and an empty total under a format shows as 0,00.
TEST(GridReportTest, TotalTexts) {
    const struct {
        const char* total;
        const char* format;
        const char* shown;
    } cases[] = {
        {"13,5", "", "13,5"}, {"12", "", "12"}, {"13,5", "0.00", "13,50"}, {"1.234,5", "#,##0.00", "1.234,50"},
        {"", "0.00", "0,00"}, {"2,345", "0.0", "2,3"}, {"-4,25", "#,##0.00", "-4,25"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TotalText(QString::fromUtf8(c.total), QString::fromUtf8(c.format)), QString::fromUtf8(c.shown))
            << c.total << " with " << c.format;
}

TEST(GridReportTest, SilverFramedColumnHeaderAndTheTotalsUnderTheirColumns) {
    TMyRpt rpt = ThreeColumns(0);
    rpt.fields[2].displayFormat = QStringLiteral("0.00");
    rpt.totalFields = {QStringLiteral("deg")};  // names compare case-insensitively
    // The total of DEG is supplied as text, with a decimal comma, and TotalText reformats it with
    // the column's own 0.00 format.
    rpt.totalValues = {QStringLiteral("13,5")};
    const QList<Row> rows = {Row{{"ID", "EL1101"}, {"DEG", "7,5"}}, Row{{"ID", "EL1102"}, {"DEG", "6"}}};
    const PageModel model = GridReport(rpt, rows)->Layout();
    ASSERT_EQ(model.pages.size(), 1);
    const Page& page = model.pages[0];
    // The header band: silver and framed, across the printable width (194 mm), 4.5 + 0.2 mm high.
    const PageItem* shade = page.Find(QStringLiteral("head.shade"));
    const PageItem* frame = page.Find(QStringLiteral("head.frame"));
    ASSERT_NE(shade, nullptr);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(shade->kind, ItemKind::Fill);
    EXPECT_EQ(shade->color, QStringLiteral("silver"));
    EXPECT_EQ(frame->kind, ItemKind::Frame);
    EXPECT_EQ(shade->rectMm, frame->rectMm);
    EXPECT_NEAR(shade->rectMm.width(), 194, 1e-9);
    EXPECT_NEAR(shade->rectMm.height(), 4.7, 1e-9);
    // The shade is drawn before the captions, so they show on it.
    const auto index = [&page](const QString& name) {
        for (int i = 0; i < page.items.size(); ++i)
            if (page.items[i].name == name) return i;
        return -1;
    };
    EXPECT_LT(index(QStringLiteral("head.shade")), index(QStringLiteral("head.ID")));
    // The total of DEG (column start 29, 5 characters of 2.108 mm) in its own format, on silver.
    const PageItem* total = page.Find(QStringLiteral("total.DEG"));
    const PageItem* totalShade = page.Find(QStringLiteral("total.shade.DEG"));
    ASSERT_NE(total, nullptr);
    ASSERT_NE(totalShade, nullptr);
    EXPECT_EQ(total->text, QStringLiteral("13,50"));
    EXPECT_EQ(total->align, Align::Right);
    // DEG starts at column 29, so 8 + 28 × 2.108 + 2 = 69.024 mm from the page edge.
    EXPECT_NEAR(total->rectMm.left(), 8 + 28 * 2.108 + 2, 1e-9);
    EXPECT_NEAR(total->rectMm.width(), 5 * 2.108, 1e-9);
    EXPECT_EQ(totalShade->color, QStringLiteral("silver"));
    EXPECT_EQ(totalShade->rectMm, total->rectMm);
    // The total is placed below the last detail row of DEG.
    EXPECT_GT(total->rectMm.top(), page.FindAll(QStringLiteral("value.DEG"))[1]->rectMm.top());
    // Only fields listed in totalFields get a total; ID is not one of them.
    EXPECT_EQ(page.Find(QStringLiteral("total.ID")), nullptr);
    // Without totals there is no summary.
    rpt.totalFields.clear();
    EXPECT_EQ(GridReport(rpt, rows)->Layout().pages[0].Find(QStringLiteral("total.DEG")), nullptr);
}

// 120 one-field rows need more than one page. With repeatTitles set, every page carries the three
// top-left lines; without it, page 2 carries none.
TEST(GridReportTest, RepeatedTitlesGoOnEveryPage) {
    TMyRpt rpt = ThreeColumns(0);
    rpt.repeatTitles = true;
    QList<Row> rows;
    for (int i = 0; i < 120; ++i) rows.append(Row{{"ID", QString::number(i)}});
    const PageModel model = GridReport(rpt, rows)->Layout();
    ASSERT_GE(model.pages.size(), 2);
    for (const Page& page : model.pages) EXPECT_EQ(page.FindAll(QStringLiteral("topLeft")).size(), 3);
    rpt.repeatTitles = false;
    const PageModel once = GridReport(rpt, rows)->Layout();
    EXPECT_EQ(once.pages[1].FindAll(QStringLiteral("topLeft")).size(), 0);
}

// The fixture makes the temporary directory the start directory, so the export lands in
// ExpImp/ascii.txt under it. It fills a dataset of five fields with two rows: one holds a quote,
// an integer, a real and a date-time, and the other a Greek name and a null date.
class GridExportTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::PrintTestApp();
        ASSERT_TRUE(dir.isValid());
        SetStartDir(dir.path());
        rows.AddField(FieldDef(QStringLiteral("DSC"), FieldType::kText, 20));
        rows.AddField(FieldDef(QStringLiteral("N"), FieldType::kInteger));
        rows.AddField(FieldDef(QStringLiteral("X"), FieldType::kReal));
        rows.AddField(FieldDef(QStringLiteral("DT"), FieldType::kDateTime));
        rows.AddField(FieldDef(QStringLiteral("HIDDEN"), FieldType::kText, 5));
        // HIDDEN is made invisible, so its value "secret" must never reach the export or the
        // print-out.
        rows.FieldSettings(4).visible = false;
        rows.CreateDataSet();
        Add(QStringLiteral("a'b"), 12, 1234.5, QDateTime(QDate(2026, 10, 12), QTime(9, 0)));
        Add(QStringLiteral("Γιώργος"), 3, 7.0, QVariant());
    }
    void Add(const QVariant& dsc, const QVariant& n, const QVariant& x, const QVariant& dt) {
        rows.Append();
        rows.SetValue(0, dsc);
        rows.SetValue(1, n);
        rows.SetValue(2, x);
        rows.SetValue(3, dt);
        rows.SetValue(4, QStringLiteral("secret"));
        rows.Post();
    }
    // Reads back the file that the last ExportDatasetText call wrote.
    QByteArray Exported() {
        QFile file(QDir(dir.path()).filePath(QStringLiteral("ExpImp/ascii.txt")));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }
    QTemporaryDir dir;
    TETASTADS rows;
};

// Exporting returns the row count, 2. In the output a quote is doubled, 1234.5 prints as 1.234,5,
// the date-time shows only its date, and the null date prints empty. The hidden field is skipped,
// and each field, the last one too, is followed by the separator before CR LF.
TEST_F(GridExportTest, LinesEndWithTheSeparatorAndCrLf) {
    EXPECT_EQ(ExportDatasetText(QStringLiteral("ascii.txt"), rows, QStringLiteral(";"), false), 2);
    EXPECT_EQ(DecodeWin1253(Exported()), QStringLiteral("a''b;12;1.234,5;12/10/2026;\r\nΓιώργος;3;7;;\r\n"));
    // With the last argument true the same text is written in the OEM 737 page instead of
    // Windows-1253.
    ExportDatasetText(QStringLiteral("ascii.txt"), rows, QStringLiteral("\t"), true);
    EXPECT_EQ(Exported(), Win1253ToOem737(EncodeWin1253(QStringLiteral("a''b\t12\t1.234,5\t12/10/2026\t\r\n"
                                                                     "Γιώργος\t3\t7\t\t\r\n"))));
    // The DOS page holds the Greek letters at its own places: Γ 0x82, ρ 0xA8.
    EXPECT_EQ(static_cast<unsigned char>(Exported().at(29)), 0x82);
    EXPECT_EQ(static_cast<unsigned char>(Exported().at(32)), 0xA8);
}

// "Tab" in any case, or an empty separator, is stored as a tab; anything else is stored as typed.
// Checking chASCII hides Pnl2 and shows the ASCII panel, and Store writes the separator, the
// text-export flag, the page type and the title lines split at newlines.
TEST_F(GridExportTest, TheParametersDialogStoresTheSeparatorAndPanels) {
    const struct {
        const char* typed;
        const char* stored;
    } cases[] = {{"Tab", "\t"}, {"", "\t"}, {"TAB", "\t"}, {";", ";"}, {"||", "||"}};
    for (const auto& c : cases) {
        TMyRpt rpt;
        TEdRptParamsF dialog(rpt);
        dialog.chASCII()->setChecked(true);
        EXPECT_TRUE(dialog.Pnl2()->isHidden());
        EXPECT_FALSE(dialog.pnlASCII()->isHidden());
        dialog.edSEP()->setText(QString::fromUtf8(c.typed));
        dialog.PageTypeButton(3)->setChecked(true);
        dialog.TitM()->setPlainText(QStringLiteral("Α\nΒ"));
        dialog.Store();
        EXPECT_EQ(rpt.separator, QString::fromUtf8(c.stored)) << c.typed;
        EXPECT_TRUE(rpt.textExport);
        EXPECT_EQ(rpt.pageType, 3);
        EXPECT_EQ(rpt.titleLines, (QStringList{"Α", "Β"}));
    }
}

TEST_F(GridExportTest, ARealGridPrintsThroughTheHookAndCancelKeepsTheOptions) {
    TETwwDBGrid grid;
    grid.SetDataset(&rows);
    grid.resize(800, 300);
    grid.show();
    grid.SetzRPTTitle(QStringLiteral("Λίστα βαθμών ;Τμήμα Α"));
    // The hooks route the grid's print request, the parameters dialog and the output into the
    // test, and they are cleared afterwards so that later tests see none of them.
    SetGridPrintHook(PrintGrid);
    QList<PageModel> shown;
    SetReportOutputHook([&shown](const PageModel& model, Destination) { shown.append(model); });
    int dialogs = 0;
    // The first dialog turns on row numbers and landscape and stores them. The second picks
    // portrait and cancels, yet both runs still reach the output in landscape, so the stored
    // options outlive the cancelled dialog.
    SetReportParamsHook([&dialogs](TEdRptParamsF& dialog) {
        ++dialogs;
        if (dialogs == 1) {
            dialog.chPrintAAs()->setChecked(true);
            dialog.PageTypeButton(1)->setChecked(true);
            dialog.Store();  // OK
            return true;
        }
        dialog.PageTypeButton(0)->setChecked(true);
        return false;  // Cancel: the earlier options stay
    });
    grid.PrintGrid();
    grid.PrintGrid();
    SetGridPrintHook(nullptr);
    SetReportOutputHook(nullptr);
    SetReportParamsHook(nullptr);
    ASSERT_EQ(shown.size(), 2);
    for (const PageModel& model : shown) {
        EXPECT_EQ(model.setup.orientation, Orientation::Landscape);
        EXPECT_TRUE(model.HasText(QStringLiteral("Λίστα βαθμών")));
        EXPECT_TRUE(model.HasText(QStringLiteral("Γιώργος")));
        // "a/a" shows on both runs because the row-number option stored by the first dialog is
        // still in force in the second.
        EXPECT_TRUE(model.HasText(QStringLiteral("a/a")));
        EXPECT_FALSE(model.HasText(QStringLiteral("secret")));
    }
    // Only the first model is written as a PDF; it fits on one page and its Greek text can be read
    // back from the file.
    const QStringList pages = testing::WritePdfAndPages(shown[0], QStringLiteral("grid-report.pdf"));
    ASSERT_EQ(pages.size(), 1);
    const QString text = testing::PdfText(testing::ArtifactPath(QStringLiteral("grid-report.pdf")));
    EXPECT_TRUE(text.contains(QStringLiteral("Γιώργος"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Τμήμα Α"))) << text.toStdString();
}

TEST_F(GridExportTest, AnEmptyDatasetPrintsNothingAndOnlyTheDataGridSaysSo) {
    TETASTADS empty;
    empty.AddField(FieldDef(QStringLiteral("A"), FieldType::kText, 5));
    empty.CreateDataSet();
    QStringList told;
    SetShowMessHook([&told](const QString& text) { told.append(text); });
    int dialogs = 0;
    // The hook would accept any dialog it is given, so a count of 0 shows that an empty dataset is
    // turned away before the dialog opens.
    SetReportParamsHook([&dialogs](TEdRptParamsF&) { return ++dialogs > 0; });
    QList<PageModel> shown;
    SetReportOutputHook([&shown](const PageModel& model, Destination) { shown.append(model); });
    GridPrintRequest request;
    request.dataset = &empty;
    request.columns = {ReportColumn{QStringLiteral("Α"), QStringLiteral("A"), 'C', 5, false}};
    PrintGrid(request);
    request.plainGrid = true;  // the older grid says nothing
    // With plainGrid set, the same empty request shows no message, which leaves just one message
    // in told.
    PrintGrid(request);
    SetReportParamsHook(nullptr);
    SetReportOutputHook(nullptr);
    SetShowMessHook(nullptr);
    EXPECT_EQ(dialogs, 0);
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_EQ(told, QStringList{QStringLiteral("Δεν υπάρχουν στοιχεία για εκτύπωση!")});
}

}  // namespace
}  // namespace velmora::print
