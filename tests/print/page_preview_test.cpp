// The character-mode road of the string grid print-out: the destination
// dialog, the page preview walked with its arrows and keys, and the pages
// printed to the port (the named parameter LPT1 names a temporary file
// standing in for the device).

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include "controls/string_grid.h"
#include "print/page_preview.h"
#include "print/print_destination.h"
#include "print/print_setup.h"
#include "print/string_grid_print.h"
#include "print_test_support.h"
#include "qstring_printing.h"
#include "settings_fixture.h"

namespace velmora::print {
namespace {

QByteArray E(const char* text) { return QByteArray(1, 27) + text; }
QByteArray B(std::initializer_list<int> bytes) {
    QByteArray out;
    for (int b : bytes) out += static_cast<char>(b);
    return out;
}

class PagePreviewTest : public testing::SettingsDirTest {
protected:
    void SetUp() override {
        testing::PrintTestApp();
        SettingsDirTest::SetUp();
        // Epson, narrow paper, 11 inches (64 lines, 58 detail lines a page), to the port.
        WriteFile(QStringLiteral("UPRM_000.ini"),
                  "[ETPRNDRV]\r\nPrinterType=1\r\nPaperType=1\r\nNLQ=0\r\nPrinterPort=1\r\nPaperLengthIn=11\r\n"
                  "MarginLeft_Ch=0\r\nMarginBotm_Ln=0\r\nWinPrint=0\r\nQRBotMargin=10\r\nQRTopMargin=10\r\n");
        WriteFile(QStringLiteral("NParams.dat"), ("LPT1=" + Path(QStringLiteral("port.bin")) + "\n").toUtf8());
        WriteFile(QStringLiteral("port.bin"), {});
        LoadTheNamedParameters();
    }
    void TearDown() override {
        SetPagePreviewHook(nullptr);
        SetPrintDestinationHook(nullptr);
        SettingsDirTest::TearDown();
        LoadTheNamedParameters();
    }
    QByteArray Port() const { return ReadFile(QStringLiteral("port.bin")); }

    // One column of 10 characters (67 pixels), titled "Name", the rows given.
    void PrintGrid(const QStringList& rows) {
        TETSG grid;
        grid.SetGridSize(1, static_cast<int>(rows.size()) + 1);
        grid.setColumnWidth(0, 67);
        grid.SetCell(0, 0, QStringLiteral("Name"));
        for (int r = 0; r < rows.size(); ++r) grid.SetCell(0, r + 1, rows[r]);
        PrintStringGrid(&grid, QStringLiteral("0"), QString(), QStringLiteral("List"));
    }
    // The user answers the destination dialog with the screen or the printer.
    void Answer(int destination) {
        SetPrintDestinationHook([destination](TpWhereF& dialog) {
            dialog.pWhereRG()->Item(destination - 1)->click();
            dialog.OKBtn2()->click();
        });
    }
};

// The page of a two-row grid as an Epson printer gets it, written out by hand:
// "Σελίδα :1" (737: 91 9C A2 E5 9B 98), the bold title, the separators of
// box code 146 (printed as 196), the column header and the two rows.
QByteArray TwoRowPageBytes() {
    const QByteArray off = E("F") + E("-") + B({0}) + E("5");
    const QByteArray bold = E("E") + E("-") + B({0}) + E("5");
    const QByteArray lineStart = off + B({18}) + E("P");
    const QByteArray rule(11, char(196));
    return E("2") + E("x") + B({0}) + lineStart +                                          // page start
           lineStart + B({0x91, 0x9C, 0xA2, 0xE5, 0x9B, 0x98}) + " :1" + "\r\n" +         // line 1
           lineStart + bold + "   List    " + off + "\r\n" +                              // line 2
           lineStart + rule + "\r\n" + lineStart + "Name      |\r\n" + lineStart + rule + "\r\n" +
           lineStart + "Alpha     |\r\n" + lineStart + "Beta      |\r\n" + "\f";
}

TEST_F(PagePreviewTest, OnePageKeepsBothArrowsDisabledAndCtrlPPrintsThePage) {
    Answer(1);
    bool previewed = false;
    SetPagePreviewHook([&](TPPreview1F& preview) {
        previewed = true;
        preview.show();
        EXPECT_EQ(preview.PageCount(), 1);
        EXPECT_FALSE(preview.PriorBut()->isEnabled());
        EXPECT_FALSE(preview.NextBut()->isEnabled());
        EXPECT_EQ(preview.windowTitle(), QStringLiteral("Σελίδα : 1 από : 1"));
        EXPECT_EQ(preview.PagesED()->text(), QStringLiteral("1"));
        EXPECT_EQ(preview.NPageED()->text(), QStringLiteral("1"));
        const QStringList memo = preview.aED()->toPlainText().split(QLatin1Char('\n'));
        ASSERT_EQ(memo.size(), 7);
        EXPECT_EQ(memo[0], QStringLiteral("Σελίδα :1"));
        EXPECT_EQ(memo[2], QString(11, QChar(0x2500)));  // the box code shown as the box character it prints
        EXPECT_EQ(memo[5], QStringLiteral("Alpha     |"));
        // The page's widest line fits the memo without scrolling sideways.
        const int widest = preview.aED()->fontMetrics().horizontalAdvance(memo[2]);
        EXPECT_LE(widest, preview.aED()->viewport()->width());
        EXPECT_TRUE(preview.grab().save(testing::ArtifactPath(QStringLiteral("page-preview.png"))));
        // The arrows' keys change nothing on one page.
        QTest::keyClick(preview.aED(), Qt::Key_PageDown, Qt::ControlModifier);
        EXPECT_FALSE(preview.NextBut()->isEnabled());
        EXPECT_EQ(preview.CurrentPage(), 1);
        // Ctrl+Shift+P does nothing; Ctrl+P prints the page shown.
        QTest::keyClick(preview.aED(), Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_TRUE(Port().isEmpty());
        QTest::keyClick(preview.aED(), Qt::Key_P, Qt::ControlModifier);
        EXPECT_EQ(Port(), TwoRowPageBytes());
        // Esc in the memo closes the preview.
        QTest::keyClick(preview.aED(), Qt::Key_Escape);
        EXPECT_FALSE(preview.isVisible());
    });
    PrintGrid({QStringLiteral("Alpha"), QStringLiteral("Beta")});
    EXPECT_TRUE(previewed);
    // The job ended without the reset (the screen was the destination).
    EXPECT_EQ(Port(), TwoRowPageBytes());
    EXPECT_TRUE(told_.isEmpty()) << told_.join('\n').toStdString();
}

TEST_F(PagePreviewTest, ThreePagesAreWalkedWithTheArrowsAndCtrlPageKeys) {
    Answer(1);
    QStringList rows;
    for (int i = 1; i <= 120; ++i) rows.append(QStringLiteral("R%1").arg(i, 3, 10, QLatin1Char('0')));  // 58 + 58 + 4
    QStringList seen;
    SetPagePreviewHook([&](TPPreview1F& preview) {
        preview.show();
        auto state = [&preview] {
            const QStringList memo = preview.aED()->toPlainText().split(QLatin1Char('\n'));
            return QStringLiteral("%1 %2%3 %4").arg(preview.NPageED()->text(),
                                                  preview.PriorBut()->isEnabled() ? "<" : "-",
                                                  preview.NextBut()->isEnabled() ? ">" : "-", memo.value(5).trimmed());
        };
        EXPECT_EQ(preview.PagesED()->text(), QStringLiteral("3"));
        seen << state();
        QTest::keyClick(preview.aED(), Qt::Key_PageDown, Qt::ControlModifier);
        seen << state();
        EXPECT_EQ(preview.windowTitle(), QStringLiteral("Σελίδα : 2 από : 3"));
        preview.NextBut()->click();
        seen << state();
        QTest::keyClick(&preview, Qt::Key_PageDown, Qt::ControlModifier);  // past the last: stays
        seen << state();
        QTest::keyClick(preview.aED(), Qt::Key_PageUp, Qt::ControlModifier);
        seen << state();
        preview.PriorBut()->click();
        seen << state();
        QTest::keyClick(preview.aED(), Qt::Key_PageDown, Qt::ControlModifier | Qt::ShiftModifier);  // not Ctrl alone
        seen << state();
        preview.CancelBtn()->click();
    });
    PrintGrid(rows);
    EXPECT_EQ(seen, (QStringList{"1 -> R001      |", "2 <> R059      |", "3 <- R117      |", "3 <- R117      |",
                                 "2 <> R059      |", "1 -> R001      |", "1 -> R001      |"}));
    EXPECT_TRUE(Port().isEmpty());
}

TEST_F(PagePreviewTest, ThePrinterGetsEveryPageUnseenAndTheReset) {
    Answer(2);
    bool previewed = false;
    SetPagePreviewHook([&previewed](TPPreview1F&) { previewed = true; });
    PrintGrid({QStringLiteral("Alpha"), QStringLiteral("Beta")});
    EXPECT_FALSE(previewed);
    EXPECT_EQ(Port(), TwoRowPageBytes() + E("@"));
    // Three pages: three page starts and form feeds, one reset at the end.
    QFile::resize(Path(QStringLiteral("port.bin")), 0);
    QStringList rows;
    for (int i = 1; i <= 120; ++i) rows.append(QStringLiteral("R%1").arg(i));
    PrintGrid(rows);
    const QByteArray port = Port();
    EXPECT_EQ(port.count(E("2") + E("x") + B({0})), 3);
    EXPECT_EQ(port.count('\f'), 3);
    EXPECT_TRUE(port.endsWith(QByteArray("\f") + E("@")));
    EXPECT_FALSE(previewed);
}

TEST_F(PagePreviewTest, AGridWithoutRowsStillShowsItsEmptyPreview) {
    bool asked = false;
    SetPrintDestinationHook([&asked](TpWhereF& dialog) {
        asked = true;
        dialog.OKBtn2()->click();
    });
    int pages = -1;
    bool arrows = true;
    SetPagePreviewHook([&](TPPreview1F& preview) {
        preview.show();
        pages = preview.PageCount();
        arrows = preview.PriorBut()->isEnabled() || preview.NextBut()->isEnabled();
        QTest::keyClick(preview.aED(), Qt::Key_A, Qt::ControlModifier);  // prints nothing
        preview.CancelBtn()->click();
    });
    PrintGrid({});
    EXPECT_FALSE(asked);  // nothing to print: no question
    EXPECT_EQ(pages, 0);
    EXPECT_FALSE(arrows);
    EXPECT_TRUE(Port().isEmpty());
    EXPECT_EQ(QFile(Path(QStringLiteral("Pout.prn"))).size(), 0);
}

TEST_F(PagePreviewTest, TheDestinationDialogAndItsCancel) {
    const struct {
        bool winPrint;
        bool cancel;
        int where;  // item clicked
        int expectedDestination;
        QString expectedTitle;
        int expectedPageType;
    } cases[] = {
        {true, false, 1, 2, QStringLiteral("Νέος"), 3},
        {false, false, 0, 1, QStringLiteral("Νέος"), 1},  // the page types are hidden but keep their preset
        {true, true, 1, 1, QStringLiteral("Παλιός"), 1},  // Ctrl+Break: nothing taken
    };
    for (const auto& c : cases) {
        GlobalPrinterParams().WinPrint = c.winPrint ? 1 : 0;
        bool hidden = false;
        SetPrintDestinationHook([&](TpWhereF& dialog) {
            dialog.show();
            EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Παράμετροι Εκτύπωσης ..."));
            EXPECT_EQ(dialog.TitleED()->text(), QStringLiteral("Παλιός"));
            EXPECT_EQ(dialog.TitleED()->maxLength(), 40);
            EXPECT_EQ(dialog.pWhereRG()->ItemIndex(), 0);
            EXPECT_EQ(dialog.pWhereRG()->Item(1)->text(), QStringLiteral("Εκτυπωτή"));
            EXPECT_EQ(dialog.rgPageType()->ItemIndex(), 1);
            hidden = !dialog.rgPageType()->isVisible();
            dialog.TitleED()->setText(QStringLiteral("Νέος"));
            dialog.pWhereRG()->Item(c.where)->click();
            if (c.winPrint) dialog.rgPageType()->Item(3)->click();
            if (c.cancel)
                QTest::keyClick(dialog.TitleED(), Qt::Key_Pause, Qt::ControlModifier);
            else
                dialog.OKBtn2()->click();
            EXPECT_FALSE(dialog.isVisible());
        });
        QString title = QStringLiteral("Παλιός");
        int pageType = 1;
        EXPECT_EQ(AskPrintDestination(40, title, pageType), c.expectedDestination);
        EXPECT_EQ(title, c.expectedTitle);
        EXPECT_EQ(pageType, c.expectedPageType);
        EXPECT_EQ(hidden, !c.winPrint);
    }
    GlobalPrinterParams() = TPrinterParams{};
}

TEST_F(PagePreviewTest, TheParametersButtonOpensThePrinterSetUp) {
    TpWhereF dialog(40, QStringLiteral("x"), 0, false);
    dialog.show();
    QString opened;
    QTimer::singleShot(0, [&opened] {
        if (auto* setUp = qobject_cast<TPrintSetUpF*>(QApplication::activeModalWidget())) {
            opened = setUp->windowTitle();
            setUp->reject();
        }
    });
    EXPECT_EQ(dialog.ParamsBut()->text(), QStringLiteral("Παράμετροι..."));
    dialog.ParamsBut()->click();
    EXPECT_EQ(opened, QStringLiteral("Καθορισμός Παραμέτρων Εκτυπωτή :"));
}

}  // namespace
}  // namespace velmora::print
