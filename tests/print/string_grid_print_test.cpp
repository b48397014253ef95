// The string grid's print-out: the table's lines from the grid's columns,
// the totals block, and the page file drawn through the report engine.

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "controls/print_hooks.h"
#include "controls/string_grid.h"
#include "print/print_destination.h"
#include "print/print_setup.h"
#include "print/report_output.h"
#include "print/string_grid_print.h"
#include "print_test_support.h"
#include "qstring_printing.h"
#include "settings_fixture.h"

namespace velmora::print {
namespace {

using StringGridPrintThroughWindowsTest = testing::SettingsDirTest;

// The grid is printed the way a user would do it: a Ctrl double-click reaches PrintStringGrid
// through the grid's print hook. The destination dialog and the report output are replaced by
// hooks, so the test both answers the dialog and captures the page model instead of printing it.
TEST_F(StringGridPrintThroughWindowsTest, LinesTotalsAndThePagesDrawnOnThePageTypeChosen) {
    testing::PrintTestApp();
    // Printing through Windows, A4 portrait.
    WriteFile(QStringLiteral("UPRM_000.ini"),
              "[ETPRNDRV]\r\nPrinterType=1\r\nPaperType=1\r\nNLQ=0\r\nPrinterPort=1\r\nPaperLengthIn=11\r\n"
              "WinPrint=1\r\n");
    TETSG grid;
    // Judging by the SetCell(column, row) calls below, this gives three columns and four rows. Row
    // 0 is the header and rows 1 to 3 hold data.
    grid.SetGridSize(3, 4);
    grid.setColumnWidth(0, 67);  // (67 - 7) / 6 = 10 characters
    grid.setColumnWidth(1, 6);   // 0 characters: only its "|"
    grid.setColumnWidth(2, 43);  // 6 characters
    // Marking column 2 as numeric right-aligns its cells and gives it the total in the totals
    // block. Columns 0 and 1 are left-aligned and get no total.
    grid.SetNumeric(2, true);
    grid.SetCell(0, 0, QStringLiteral("Όνομα"));
    grid.SetCell(2, 0, QStringLiteral("Ποσό"));
    const QStringList names = {QStringLiteral("Άλφα"), QStringLiteral("Βήτα"), QStringLiteral("Γάμμα")};
    const QStringList amounts = {QStringLiteral("1,5"), QStringLiteral("2"), QStringLiteral("10")};
    for (int r = 0; r < 3; ++r) {
        grid.SetCell(0, r + 1, names[r]);
        grid.SetCell(1, r + 1, QStringLiteral("x"));
        grid.SetCell(2, r + 1, amounts[r]);
    }
    const GridLines lines = StringGridLines(grid);
    // The width is each column's characters plus one "|" for every column. Here that is 10 + 1 + 0
    // + 1 + 6 + 1 = 19.
    EXPECT_EQ(lines.width, 10 + 1 + 0 + 1 + 6 + 1);
    // "Όνομα" is padded to 10 characters. The empty column 1 adds only its "|". "Ποσό" is
    // right-aligned in 6 characters, so two blanks come before it.
    EXPECT_EQ(lines.header, QStringLiteral("Όνομα     ||  Ποσό|"));
    EXPECT_EQ(lines.lines.mid(0, 3), (QStringList{"Άλφα      ||   1,5|", "Βήτα      ||     2|", "Γάμμα     ||    10|"}));
    // Three data rows, a rule, a totals line and one more line make six. Only the first five are
    // checked.
    ASSERT_EQ(lines.lines.size(), 6);
    EXPECT_EQ(lines.lines[3], QString(19, QLatin1Char('-')));
    // The total is 1,5 + 2 + 10 = 13,5, shown with two decimals and a comma. Column 2 covers
    // characters 12 to 17. "13,50" is right-aligned there, leaving a blank at 12, so 13 blanks
    // come first. The separator's place at 18 stays blank.
    EXPECT_EQ(lines.lines[4], QString(13, QLatin1Char(' ')) + QStringLiteral("13,50 "));
    QList<PageModel> shown;
    QList<Destination> went;
    // Every report that would be output is recorded with its destination instead, so the asserts
    // can check the page model.
    SetReportOutputHook([&](const PageModel& model, Destination destination) {
        shown.append(model);
        went.append(destination);
    });
    // The user sees the page types (printing through Windows), picks the
    // printer and A4 landscape, and renames the title.
    bool pageTypesShown = false;
    // The page-type group must be visible because WinPrint=1 was written above. Item 1 of each
    // radio group is clicked before the title is changed and OK is pressed.
    SetPrintDestinationHook([&pageTypesShown](TpWhereF& dialog) {
        pageTypesShown = !dialog.rgPageType()->isHidden();
        dialog.pWhereRG()->Item(1)->click();
        dialog.rgPageType()->Item(1)->click();
        dialog.TitleED()->setText(QStringLiteral("Ποσά όλα"));
        dialog.OKBtn2()->click();
    });
    SetStringGridPrintHook(PrintStringGrid);
    grid.SetzRPTTitle(QStringLiteral("Ποσά"));
    grid.HandleDoubleClick(Qt::ControlModifier);
    // All hooks are cleared before any ASSERT. A failing assert returns early and would otherwise
    // leave them set for later tests.
    SetStringGridPrintHook(nullptr);
    SetPrintDestinationHook(nullptr);
    SetReportOutputHook(nullptr);
    EXPECT_TRUE(pageTypesShown);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(went, QList<Destination>{Destination::Printer});
    EXPECT_EQ(shown[0].setup.orientation, Orientation::Landscape);
    EXPECT_EQ(shown[0].setup.paper, PaperSize::A4);
    EXPECT_EQ(shown[0].title, QStringLiteral("Ποσά όλα"));
    // The title line: centred in the 19 characters.
    EXPECT_TRUE(shown[0].HasText(QStringLiteral("     Ποσά όλα      "))) << shown[0].AllTexts().join('\n').toStdString();
    // The fixture's told_ list must stay empty through the whole print.
    EXPECT_TRUE(told_.isEmpty()) << told_.join('\n').toStdString();
    const QStringList texts = shown[0].AllTexts();
    EXPECT_TRUE(texts.contains(QStringLiteral("Άλφα      ||   1,5|"))) << texts.join('\n').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("Όνομα     ||  Ποσό|")));
    // The horizontal box code is drawn as a dash.
    EXPECT_TRUE(texts.contains(QString(19, QChar(0x2014)))) << texts.join('\n').toStdString();
}

// Each case maps a page type and line width to the font size PageFileReport picks. A 0 in the font
// field means the width is refused. For page type 0, widths 80 and 160 get 11 and 5 points and 161
// is refused. Page type 1 still takes 161, and page type 3 refuses 256.
TEST(StringGridPrintTest, PageFileFontSizesAndTheTooWideRefusal) {
    const struct {
        int pageType, width, font;  // 0: refused
    } cases[] = {{0, 80, 11}, {0, 160, 5}, {0, 161, 0}, {1, 161, 7}, {2, 152, 8}, {3, 152, 12}, {3, 256, 0}};
    TPrintPage page;
    page.lineCount = 1;
    page.text[0] = "abc";
    for (const auto& c : cases) {
        QString error;
        const auto report = PageFileReport({page}, c.pageType, c.width, 64, &error);
        // The report exists exactly when a font size is expected, so a refusal and a layout can
        // never both be checked for one case.
        ASSERT_EQ(report.has_value(), c.font != 0) << c.pageType << "/" << c.width;
        if (!report) {
            // On refusal the error message ends with the refused width, written as a decimal
            // number.
            EXPECT_EQ(error, QStringLiteral("Υπερβολικό πλάτος εκτύπωσης : ") + QString::number(c.width));
            continue;
        }
        const PageModel model = report->Layout();
        EXPECT_EQ(model.pages[0].Find(QStringLiteral("line"))->font.pointSize, c.font) << c.pageType << "/" << c.width;
    }
    // Two page records give two pages.
    const auto two = PageFileReport({page, page}, 0, 40, 64);
    EXPECT_EQ(two->Layout().pages.size(), 2);
    // The font field of the settings: 0 bold, 1 plain.
    EXPECT_TRUE(two->Layout().pages[0].Find(QStringLiteral("line"))->font.bold);
    // Passing 1 as the settings' font field gives a plain font. The default used just above gives
    // bold.
    EXPECT_FALSE(PageFileReport({page}, 0, 40, 64, nullptr, 1)->Layout().pages[0].Find(QStringLiteral("line"))->font.bold);
}

}  // namespace
}  // namespace velmora::print
