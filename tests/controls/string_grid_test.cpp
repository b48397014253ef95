/*
 * Tests the TETSG string grid: its per-column numeric, right-align and total flags, its
 * width-to-characters and format lookups, how numeric cells are formatted for display, which
 * characters typing keeps in a numeric column, and the Shift+Ctrl double-click that shows the
 * settings window and then prints. Most tests use a bare grid object; typing uses the
 * StringGridTyping fixture, which shows the grid so that real key events can open a cell editor.
 * Printing goes through a replaceable hook that is installed before the click and removed after
 * it.
 */
#include "controls/print_hooks.h"
#include "controls/string_grid.h"
#include "../dialogs/widget_test_support.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace velmora {
namespace {

using testing::WhenModalShows;

// SetNumeric also turns on right-align and total. The cell alignment stays right while the column
// is numeric, even with right-align turned off. SetRightAlign on its own does not mark a column as
// a total.
TEST(StringGridFlags, NumericSetsAllThreeAndRightAlignFollowsIt) {
    TETSG grid;
    grid.SetNumeric(2, true);
    EXPECT_TRUE(grid.IsNumeric(2));
    EXPECT_TRUE(grid.IsRightAlign(2));
    EXPECT_TRUE(grid.IsTotal(2));
    grid.SetRightAlign(2, false);
    EXPECT_FALSE(grid.IsRightAlign(2));
    EXPECT_EQ(grid.CellAlignment(2), Qt::AlignRight);  // still numeric
    grid.SetNumeric(2, false);
    EXPECT_EQ(grid.CellAlignment(2), Qt::AlignLeft);
    grid.SetRightAlign(1, true);
    EXPECT_EQ(grid.CellAlignment(1), Qt::AlignRight);
    EXPECT_FALSE(grid.IsTotal(1));
}

// Setters ignore columns -1, 370 and 400, and the getters read them as off; 369 is still kept, so
// the settings end between 369 and 370.
TEST(StringGridFlags, ColumnsBeyondTheSettingsReadAsOff) {
    TETSG grid;
    for (int column : {-1, 370, 400}) {
        grid.SetNumeric(column, true);
        grid.SetRightAlign(column, true);
        grid.SetTotal(column, true);
        EXPECT_FALSE(grid.IsNumeric(column)) << column;
        EXPECT_FALSE(grid.IsRightAlign(column)) << column;
        EXPECT_FALSE(grid.IsTotal(column)) << column;
    }
    grid.SetNumeric(369, true);
    EXPECT_TRUE(grid.IsNumeric(369));
}

// ColumnChars turns a pixel width into a character count, for example 100 to 15 and 13 to 1, while
// 12 already gives 0. A column past the grid size (4 of 4) gives -1.
TEST(StringGridFlags, WidthInCharactersAndFormats) {
    TETSG grid;
    grid.SetGridSize(4, 3);
    const std::pair<int, int> widths[] = {{100, 15}, {64, 9}, {13, 1}, {12, 0}};
    for (int c = 0; c < 4; ++c) grid.setColumnWidth(c, widths[c].first);
    for (int c = 0; c < 4; ++c) EXPECT_EQ(grid.ColumnChars(c), widths[c].second) << widths[c].first;
    EXPECT_EQ(grid.ColumnChars(4), -1);
    EXPECT_EQ(grid.ColumnFormat(1), QString());
    // DispFmt holds one format per column by index; columns past its end, such as 3 here, have no
    // format.
    grid.DispFmt() = {QString(), QStringLiteral("#,##0.00")};
    EXPECT_EQ(grid.ColumnFormat(1), QStringLiteral("#,##0.00"));
    EXPECT_EQ(grid.ColumnFormat(3), QString());
}

// Only data rows of a numeric column that has a format are reformatted. With "#,##0.00" the text
// 1234,5 displays as 1.234,50, so the comma is read as the decimal separator. Row 0, empty cells
// and a numeric column without a format show their text as stored.
TEST(StringGridFlags, NumericCellsOfAFormattedColumnAreDrawnFormatted) {
    TETSG grid;
    grid.SetGridSize(3, 3);
    grid.SetNumeric(1, true);
    grid.SetNumeric(2, true);
    grid.DispFmt() = {QString(), QStringLiteral("#,##0.00")};
    grid.SetCell(1, 0, QStringLiteral("1234,5"));  // title row stays as written
    grid.SetCell(1, 1, QStringLiteral("1234,5"));
    grid.SetCell(1, 2, QString());
    grid.SetCell(2, 1, QStringLiteral("1234,5"));  // no format: as typed
    EXPECT_EQ(grid.DisplayText(1, 0), QStringLiteral("1234,5"));
    EXPECT_EQ(grid.DisplayText(1, 1), QStringLiteral("1.234,50"));
    EXPECT_EQ(grid.DisplayText(1, 2), QString());
    EXPECT_EQ(grid.DisplayText(2, 1), QStringLiteral("1234,5"));
}

// SettingsRows gives a header and then one row per column in the order index, AL, IsNum, DispFmt,
// CWid. Every width of 100 pixels reads as 15 characters. Column 2 shows AL 1 but IsNum 0, because
// only right-align was set on it. TotalColumnList starts with just column 1, since SetNumeric also
// set its total flag.
TEST(StringGridFlags, SettingsWindowRowsAndPrintLists) {
    TETSG grid;
    grid.SetGridSize(3, 2);
    for (int c = 0; c < 3; ++c) grid.setColumnWidth(c, 100);
    grid.SetNumeric(1, true);
    grid.SetRightAlign(2, true);
    grid.DispFmt() = {QString(), QStringLiteral("#,##0")};
    const QList<QStringList> expected = {{"AA", "AL", "IsNum", "DispFmt", "CWid"},
                                         {"0", "0", "0", "", "15"},
                                         {"1", "1", "1", "#,##0", "15"},
                                         {"2", "1", "0", "", "15"}};
    EXPECT_EQ(grid.SettingsRows(), expected);
    EXPECT_EQ(grid.ColumnList(), QStringLiteral("0;1;2"));
    EXPECT_EQ(grid.TotalColumnList(), QStringLiteral("1"));
    grid.SetTotal(2, true);
    EXPECT_EQ(grid.TotalColumnList(), QStringLiteral("1;2"));
}

// Shows the grid with column 1 numeric and column 2 left as plain text, so one fixture covers both
// kinds of column.
class StringGridTyping : public ::testing::Test {
protected:
    void SetUp() override {
        grid.SetGridSize(3, 3);
        grid.SetNumeric(1, true);
        testing::ShowActive(&grid);
        grid.setFocus();
    }
    // Types into a cell and commits it with Enter; answers the cell's text.
    QString TypeInto(int column, const QString& text) {
        grid.SetCell(column, 1, QString());
        grid.setCurrentCell(1, column);
        for (QChar ch : text) {
            // The focus widget is looked up again for each character, because the first key can
            // open a cell editor that takes focus and must receive the characters that follow.
            QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &grid;
            QTest::keyClicks(target, QString(ch));
        }
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &grid;
        QTest::keyClick(target, Qt::Key_Return);
        QApplication::processEvents();  // the editor commits through a queued call
        return grid.Cell(column, 1);
    }
    TETSG grid;
};

// In the numeric column, digits, signs, commas and '@' are kept and letters are dropped ("1x2"
// keeps "12", "a" leaves nothing); the plain column keeps everything.
TEST_F(StringGridTyping, NumericColumnsTakeOnlyNumberCharacters) {
    struct Case {
        int column;
        const char* typed;
        const char* kept;
    };
    const Case cases[] = {
        {1, "-12,5", "-12,5"}, {1, "+3@", "+3@"}, {1, "a", ""}, {1, "1x2", "12"}, {2, "a1,x", "a1,x"}};
    for (const Case& c : cases)
        EXPECT_EQ(TypeInto(c.column, QString::fromUtf8(c.typed)), QString::fromUtf8(c.kept))
            << c.column << " " << c.typed;
}

// For a numeric column, digits, '+', ',', '-', '@', backspace and newline are accepted, and
// letters (including 'e' and Greek), '.', space, '/' and '*' are not. A non-numeric column accepts
// letters.
TEST(StringGridChars, CharacterTable) {
    TETSG grid;
    grid.SetNumeric(0, true);
    for (QChar c : QStringLiteral("0123456789+,-@\b\n")) EXPECT_TRUE(grid.AcceptsChar(0, c)) << int(c.unicode());
    for (QChar c : QStringLiteral("a.Ω /*e")) EXPECT_FALSE(grid.AcceptsChar(0, c)) << int(c.unicode());
    EXPECT_TRUE(grid.AcceptsChar(1, QLatin1Char('a')));
}

// One Shift+Ctrl double-click must first show the TETSGVF settings window, with four rows for
// three columns, and after it is rejected must call the print hook. The hook receives the grid,
// the column list "0;1;2", the total list "2" and the report title.
TEST(StringGridClicks, ShiftCtrlDoubleClickShowsSettingsThenPrints) {
    TETSG grid;
    grid.SetGridSize(3, 2);
    grid.SetNumeric(2, true);
    grid.SetzRPTTitle(QStringLiteral("Σύνολα"));
    QStringList events;
    WhenModalShows([&](QWidget* m) {
        auto* settings = qobject_cast<TETSGVF*>(m);
        ASSERT_NE(settings, nullptr);
        events.append(settings->windowTitle() + QStringLiteral(" rows=") +
                      QString::number(settings->Grid()->rowCount()));
        settings->reject();
    });
    SetStringGridPrintHook([&](QTableWidget* printed, const QString& columns, const QString& totals,
                               const QString& title) {
        EXPECT_EQ(printed, &grid);
        events.append(QStringLiteral("print ") + columns + QStringLiteral(" ") + totals + QStringLiteral(" ") + title);
    });
    testing::ShowActive(&grid);
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, Qt::ShiftModifier | Qt::ControlModifier, QPoint(5, 5));
    // The hook is removed so that later tests get the default print behaviour.
    SetStringGridPrintHook(nullptr);
    EXPECT_EQ(events, (QStringList{"ETSGVF rows=4", "print 0;1;2 2 Σύνολα"}));
}

// With no print hook installed, a Ctrl double-click shows a dialog containing a QPlainTextEdit
// instead of printing; the handler records only that such a dialog appeared.
TEST(StringGridClicks, DefaultPrintSaysPrintingIsNotAvailable) {
    TETSG grid;
    QString shown;
    WhenModalShows([&](QWidget* m) {
        shown = m->findChild<QPlainTextEdit*>() ? QStringLiteral("message") : QString();
        qobject_cast<QDialog*>(m)->reject();
    });
    grid.HandleDoubleClick(Qt::ControlModifier);
    EXPECT_EQ(shown, QStringLiteral("message"));
}

}  // namespace
}  // namespace velmora
