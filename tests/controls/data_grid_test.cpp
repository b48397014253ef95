/*
 * Exercises the data grid, its model and the data-bound edits against in-memory datasets. Most
 * grid tests share a fixture that loads four rows into a TETASTADS, binds it to a shown
 * TETwwDBGrid and turns on four-digit years. Its TearDown resets the print and field-editor hooks,
 * so no test's lambdas are left installed. The width tests build their own datasets and compare
 * column widths with font metrics, while the print and field-editor tests go through the hooks or
 * answer the modal window as it appears. The edit tests bind a date edit and a mapped combo to a
 * dataset and check that typing, Esc, F2 and arrow keys reach the field.
 */
#include "controls/data_grid.h"
#include "controls/db_edits.h"
#include "controls/mapped_combo.h"
#include "controls/print_hooks.h"
#include "controls/visible_fields.h"
#include "data/dataset.h"
#include "data/query_dataset.h"
#include "dialogs/date_edit.h"
#include "util/dates.h"
#include "../dialogs/widget_test_support.h"

#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace velmora {
namespace {

using testing::WhenModalShows;

// Loads the test rows: department, course title, grade, date.
void Load(Dataset& ds, bool withRows = true) {
    FieldDef dept(QStringLiteral("DEPT"), FieldType::kText, 10);
    dept.displayLabel = QStringLiteral("Τμήμα");
    FieldDef course(QStringLiteral("COURSE"), FieldType::kText, 40);
    course.displayLabel = QStringLiteral("Μάθημα");
    FieldDef grade(QStringLiteral("GRADE"), FieldType::kReal);
    grade.displayLabel = QStringLiteral("Βαθμός");
    FieldDef date(QStringLiteral("DDATE"), FieldType::kDateTime);
    FieldDef id(QStringLiteral("ID"), FieldType::kInteger);
    // ID is hidden, so the grid shows four columns for five fields.
    id.visible = false;
    for (const FieldDef& f : {dept, course, grade, date, id}) ds.AddField(f);
    if (withRows) {
        // The rows are deliberately unsorted for the sorting tests. The third row has neither
        // grade nor date, so the tests can check empty cells.
        const QDateTime d(QDate(2003, 3, 5), QTime(0, 0));
        ds.AppendRowValues({QStringLiteral("B"), QStringLiteral("Φυσική"), 7.5, d, 1});
        ds.AppendRowValues({QStringLiteral("A"), QStringLiteral("Χημεία"), 12.5, d, 2});
        ds.AppendRowValues({QStringLiteral("A"), QStringLiteral("Άλγεβρα"), QVariant(), QVariant(), 3});
        ds.AppendRowValues({QStringLiteral("B"), QStringLiteral("Ψηφιακά"), 5.0, d, 4});
    }
    // After Open and First, the first row is the current one.
    ds.Open();
    ds.First();
}

// Reads one field down every row, as text, in the dataset's current row order; the sorting tests
// compare it before and after a title click.
QStringList Column(const Dataset& ds, const char* field) {
    QStringList values;
    const int f = ds.FindField(QString::fromLatin1(field));
    for (int r = 0; r < ds.RecordCount(); ++r) values.append(ds.CellValue(r, f).toString());
    return values;
}

// Finds the column whose header text equals title and clicks 5 pixels inside its header section,
// as a user would; a missing title fails the test but lets it go on.
void ClickTitle(TETwwDBGrid& grid, const QString& title) {
    for (int c = 0; c < grid.Model()->columnCount(); ++c)
        if (grid.Model()->headerData(c, Qt::Horizontal).toString() == title) {
            const int x = grid.horizontalHeader()->sectionViewportPosition(c) + 5;
            QTest::mouseClick(grid.horizontalHeader()->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(x, 5));
            return;
        }
    ADD_FAILURE() << "no title " << title.toStdString();
}

class DataGrid : public ::testing::Test {
protected:
    void SetUp() override {
        // Dates then show with four-digit years, for example 05/03/2003.
        SetFourDigitYears(true);
        Load(ds);
        grid.SetDataset(&ds);
        grid.resize(600, 300);
        testing::ShowActive(&grid);
    }
    void TearDown() override {
        SetFourDigitYears(false);
        SetGridPrintHook(nullptr);
        SetVisibleFieldsHook(nullptr);
    }
    // grid is declared after ds, so it is destroyed first and never outlives the dataset it points
    // to.
    TETASTADS ds;
    TETwwDBGrid grid;
};

TEST_F(DataGrid, ShowsTheVisibleFieldsWithTheirLabels) {
    DatasetModel* model = grid.Model();
    ASSERT_EQ(model->columnCount(), 4);  // ID is hidden
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Μάθημα"));
    // DDATE has no display label, so its field name serves as the title.
    EXPECT_EQ(model->headerData(3, Qt::Horizontal).toString(), QStringLiteral("DDATE"));
    EXPECT_EQ(model->rowCount(), 4);
    // The real 12.5 is shown with a comma as the decimal separator.
    EXPECT_EQ(model->data(model->index(1, 2)).toString(), QStringLiteral("12,5"));
    EXPECT_EQ(model->data(model->index(1, 3)).toString(), QStringLiteral("05/03/2003"));
    EXPECT_EQ(model->data(model->index(2, 2)).toString(), QString());
    EXPECT_EQ(model->FieldColumn(QStringLiteral("id")), -1);
}

// The room a cell leaves its text: the column less the style's text margins.
int TextRoom(const QTableView& view, int column) {
    // One pixel more than the style's focus-frame margin is taken off each side; with a 2-pixel
    // margin, a 100-pixel column leaves 100 - 2*3 = 94.
    const int margin = view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1;
    return view.columnWidth(column) - 2 * margin;
}

// Columns take the width their fields give in characters, in the grid's own
// font: a course title of 30 characters shows whole in a column of 30, a
// code in a column of 6, and a title wider than its column still shows.
TEST(DataGridWidths, ColumnsFitTheirCharacterCountsInTheGridsFont) {
    // Exactly thirty characters, matching NAME's display width of 30.
    const QString title = QStringLiteral("Παιδιατρική Νοσηλευτική Ι Εργ.");
    ASSERT_EQ(title.size(), 30);
    TETASTADS ds;
    FieldDef code(QStringLiteral("IDX"), FieldType::kText, 12);
    code.displayWidth = 6;
    code.displayLabel = QStringLiteral("Κωδικός");
    FieldDef name(QStringLiteral("NAME"), FieldType::kText, 50);
    name.displayWidth = 30;
    name.displayLabel = QStringLiteral("Περιγραφή");
    FieldDef tick(QStringLiteral("C_DHL"), FieldType::kText, 1);
    tick.displayLabel = QStringLiteral("Δηλ");
    FieldDef sized(QStringLiteral("ISBN"), FieldType::kText, 12);  // no display width: its size
    FieldDef stamp(QStringLiteral("DT"), FieldType::kDateTime);    // no width at all: a date and time
    for (const FieldDef& f : {code, name, tick, sized, stamp}) ds.AddField(f);
    ds.AppendRowValues({QStringLiteral("DE1001"), title, QStringLiteral("1"), QStringLiteral("960-1001-11X"),
                        QDateTime(QDate(2026, 12, 13), QTime(23, 58, 59))});
    ds.Open();
    TETwwDBGrid grid;
    grid.resize(1200, 200);
    grid.SetDataset(&ds);
    testing::ShowActive(&grid);
    // A text fits when its width in the grid's font is no more than the column's text room.
    auto fits = [&grid](int column, const QString& text) {
        return grid.fontMetrics().horizontalAdvance(text) <= TextRoom(grid, column);
    };
    EXPECT_TRUE(fits(0, QStringLiteral("DE1001"))) << grid.columnWidth(0);
    EXPECT_TRUE(fits(1, title)) << grid.columnWidth(1);
    EXPECT_TRUE(fits(2, QStringLiteral("Δηλ"))) << grid.columnWidth(2);
    EXPECT_TRUE(fits(3, QStringLiteral("960-1001-11X"))) << grid.columnWidth(3);
    // The date-time column is checked against the very text the model shows for it.
    EXPECT_TRUE(fits(4, grid.Model()->data(grid.Model()->index(0, 4)).toString())) << grid.columnWidth(4);
    // Readable, not sprawling: the title column is far from a screen wide.
    EXPECT_LT(grid.columnWidth(1), 2 * grid.fontMetrics().horizontalAdvance(title));

    // A larger font widens the columns with it; rebuilt columns keep fitting.
    QFont large = grid.font();
    // Column widths follow the grid's font. After setFont the title still fits, and it keeps
    // fitting after RefreshColumns rebuilds the columns.
    large.setPointSizeF(large.pointSizeF() * 1.5);
    grid.setFont(large);
    EXPECT_TRUE(fits(1, title)) << grid.columnWidth(1);
    grid.Model()->RefreshColumns();
    EXPECT_TRUE(fits(1, title)) << grid.columnWidth(1);
    EXPECT_TRUE(fits(0, QStringLiteral("DE1001"))) << grid.columnWidth(0);
}

// A word-wrapped text column gives way on a narrow grid so that the columns
// after it stay in view, but never below its least width; with room again it
// takes its full width back.
TEST(DataGridWidths, AYieldingColumnGivesWayDownToItsLeastAndNoFurther) {
    // Both grids get identical datasets, so any difference in width comes from the yielding
    // setting alone.
    auto load = [](TETASTADS& ds) {
        FieldDef code(QStringLiteral("CODE"), FieldType::kText, 10);
        FieldDef text(QStringLiteral("TEXT"), FieldType::kText, 60);
        FieldDef link(QStringLiteral("LINK"), FieldType::kText, 20);
        for (const FieldDef& f : {code, text, link}) ds.AddField(f);
        ds.AppendRowValues({QStringLiteral("1"), QStringLiteral("κείμενο"), QStringLiteral("https://example.edu")});
        ds.Open();
    };
    TETASTADS plainRows, yieldingRows;
    load(plainRows);
    load(yieldingRows);
    TETwwDBGrid plain, yielding;
    plain.SetDataset(&plainRows);
    yielding.SetDataset(&yieldingRows);
    // TEXT may shrink, but never below the width of 20 characters.
    yielding.SetYieldingColumn(QStringLiteral("TEXT"), 20);
    plain.resize(1600, 200);
    testing::ShowActive(&plain);
    // The plain grid, 1600 pixels wide, gives each column its full width; full and others are the
    // reference widths for the checks below.
    const int full = plain.columnWidth(1);
    const int others = plain.columnWidth(0) + plain.columnWidth(2);
    // Widths below are counted in the width of the digit zero.
    const int digit = yielding.fontMetrics().horizontalAdvance(QLatin1Char('0'));
    auto lastEdge = [&yielding] { return yielding.columnViewportPosition(2) + yielding.columnWidth(2); };

    // Room for all: the full width, as without yielding.
    yielding.resize(plain.WidthForAllColumns() + 40, 200);
    testing::ShowActive(&yielding);
    EXPECT_EQ(yielding.columnWidth(1), full);
    EXPECT_EQ(yielding.WidthForAllColumns(), plain.WidthForAllColumns());

    // Short by 15 characters: the text column gives them up and the last
    // column ends at the grid's edge.
    yielding.resize(yielding.width() - 40 - 15 * digit, 200);
    // Lets the resize be handled before the widths are read.
    QCoreApplication::processEvents();
    EXPECT_EQ(yielding.columnWidth(1), yielding.viewport()->width() - others);
    EXPECT_LT(yielding.columnWidth(1), full);
    EXPECT_EQ(lastEdge(), yielding.viewport()->width());
    // The window still asks for the full width.
    EXPECT_EQ(yielding.WidthForAllColumns(), plain.WidthForAllColumns());

    // Far too narrow: 20 characters stay, and the grid scrolls sideways.
    yielding.resize(others, 200);
    QCoreApplication::processEvents();
    // Twenty zeros fit its text room but twenty-three do not, which pins the column at its
    // 20-character minimum.
    EXPECT_LE(yielding.fontMetrics().horizontalAdvance(QString(20, QLatin1Char('0'))), TextRoom(yielding, 1));
    EXPECT_GT(yielding.fontMetrics().horizontalAdvance(QString(23, QLatin1Char('0'))), TextRoom(yielding, 1));
    // The last column now ends past the viewport, so the grid scrolls sideways.
    EXPECT_GT(lastEdge(), yielding.viewport()->width());

    // Room again: the full width back.
    yielding.resize(plain.WidthForAllColumns() + 40, 200);
    QCoreApplication::processEvents();
    EXPECT_EQ(yielding.columnWidth(1), full);
}

TEST(DataGridCells, ADateFormatWithoutHoursShowsTheDayOnly) {
    SetFourDigitYears(true);
    // The time 14:05:09 is not midnight, so the format alone decides whether it shows.
    const QVariant stamp = QDateTime(QDate(2026, 6, 30), QTime(14, 5, 9));
    const int type = static_cast<int>(FieldType::kDateTime);
    EXPECT_EQ(DatasetModel::ValueText(stamp, type, QStringLiteral("dd/mm/yyyy")), QStringLiteral("30/06/2026"));
    EXPECT_TRUE(DatasetModel::ValueText(stamp, type, QString()).startsWith(QStringLiteral("30/06/2026 ")));
    // With no format, a value at midnight shows only the day.
    EXPECT_EQ(DatasetModel::ValueText(QDateTime(QDate(2026, 6, 30), QTime(0, 0)), type, QString()),
              QStringLiteral("30/06/2026"));
    SetFourDigitYears(false);
}

// A shown window that grows to fit its grid stays on the screen: one placed
// near the right edge moves left, one placed at the left keeps its place, and
// neither grows past the screen's width.
TEST(DataGridWidths, AWidenedWindowStaysOnTheScreen) {
    struct Case {
        int columns;  // of 40 characters each
        int left;     // where the window was placed, from the screen's left edge
        bool moves;
    };
    // Three columns at the left edge need no move. Three columns placed 300 pixels in, and forty
    // columns wider than the screen, both have to move.
    for (const Case& c : {Case{3, 0, false}, Case{3, 300, true}, Case{40, 100, true}}) {
        TETASTADS ds;
        for (int i = 0; i < c.columns; ++i) {
            FieldDef f(QStringLiteral("F%1").arg(i), FieldType::kText, 40);
            ds.AddField(f);
        }
        ds.Open();
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        TETwwDBGrid grid;
        grid.setParent(&window);
        layout->addWidget(&grid);
        grid.SetDataset(&ds);
        const QRect area = window.screen()->availableGeometry();
        window.resize(200, 200);
        window.move(area.left() + c.left, area.top() + 10);
        testing::ShowActive(&window);
        WidenWindowToGrid(window, grid);
        // The expected width is all columns plus the layout's left and right margins, capped at
        // the screen's available width.
        const int wanted = std::min(grid.WidthForAllColumns() + layout->contentsMargins().left() +
                                        layout->contentsMargins().right(),
                                    area.width());
        SCOPED_TRACE(c.columns);
        EXPECT_EQ(window.width(), wanted);
        EXPECT_LE(window.x() + window.width(), area.right() + 1);
        EXPECT_GE(window.x(), area.left());
        // The window's x changed only in the cases marked to move.
        EXPECT_EQ(window.x() != area.left() + c.left, c.moves) << window.x();
        grid.setParent(nullptr);
    }
}

// A window grown taller after it was placed low on the screen moves up so
// its bottom (where its buttons are) stays in reach; never past the top.
TEST(DataGridWidths, AWindowGrownTallerStaysOnTheScreen) {
    struct Case {
        int top;     // where the window was placed, from the screen's top edge
        int height;  // asked for
        bool moves;
    };
    QWidget probe;
    const QRect area = probe.screen()->availableGeometry();
    // The cases are: placed near the top with room to spare; placed 300 pixels above the bottom
    // and asked for 640, so it must rise; asked for more than the screen's height, so it is capped
    // and moved to the top.
    for (const Case& c : {Case{10, 400, false}, Case{area.height() - 300, 640, true},
                          Case{100, area.height() + 200, true}}) {
        SCOPED_TRACE(c.top);
        QWidget window;
        window.resize(300, 200);
        window.move(area.left() + 20, area.top() + c.top);
        testing::ShowActive(&window);
        // The width asked for, 250, is less than the current 300, and the window must keep its
        // 300.
        GrowWindowOnScreen(window, QSize(250, c.height));
        EXPECT_EQ(window.width(), 300);  // never narrowed
        EXPECT_EQ(window.height(), std::min(c.height, area.height()));
        EXPECT_LE(window.y() + window.height(), area.bottom() + 1);
        EXPECT_GE(window.y(), area.top());
        EXPECT_EQ(window.y() != area.top() + c.top, c.moves) << window.y();
    }
}

TEST(DataGridDefaults, TitlesClickAndCellsDoNotWrap) {
    TETwwDBGrid ww;
    EXPECT_TRUE(ww.horizontalHeader()->sectionsClickable());
    EXPECT_FALSE(ww.wordWrap());
    EXPECT_EQ(ww.textElideMode(), Qt::ElideRight);
}

// Each click puts its field first in the sort list as FIELD;0 for ascending or FIELD;1 for
// descending. A second click on the current first key flips its direction, and a click on another
// title goes in front of the earlier keys.
TEST_F(DataGrid, TitleClicksSortInMemoryByTheMostRecentKeysFirst) {
    ClickTitle(grid, QStringLiteral("Μάθημα"));
    EXPECT_EQ(grid.SortList(), QStringList{QStringLiteral("COURSE;0")});
    // The accented Ά sorts with alpha, ahead of Φ, Χ and Ψ.
    EXPECT_EQ(Column(ds, "COURSE"), (QStringList{"Άλγεβρα", "Φυσική", "Χημεία", "Ψηφιακά"}));
    ClickTitle(grid, QStringLiteral("Μάθημα"));
    EXPECT_EQ(grid.SortList(), QStringList{QStringLiteral("COURSE;1")});
    EXPECT_EQ(Column(ds, "COURSE"), (QStringList{"Ψηφιακά", "Χημεία", "Φυσική", "Άλγεβρα"}));
    ClickTitle(grid, QStringLiteral("Τμήμα"));
    EXPECT_EQ(grid.SortList(), (QStringList{"DEPT;0", "COURSE;1"}));
    EXPECT_EQ(Column(ds, "DEPT"), (QStringList{"A", "A", "B", "B"}));
    // Within department A, courses keep the earlier descending key, so Χημεία comes before
    // Άλγεβρα.
    EXPECT_EQ(Column(ds, "COURSE"), (QStringList{"Χημεία", "Άλγεβρα", "Ψηφιακά", "Φυσική"}));
    ClickTitle(grid, QStringLiteral("Μάθημα"));
    // Μάθημα is no longer the first key, so clicking it adds an ascending COURSE in front and
    // keeps the older descending one behind.
    EXPECT_EQ(grid.SortList(), (QStringList{"COURSE;0", "DEPT;0", "COURSE;1"}));
}

// A plain Dataset leaves the sort list empty and the rows in load order. An unknown field on a
// TETASTADS also leaves the list empty.
TEST(DataGridSorting, OnlyMiddlewareDatasetsSort) {
    Dataset plain;
    Load(plain);
    TETwwDBGrid grid;
    grid.SetDataset(&plain);
    grid.SortByTitle(QStringLiteral("COURSE"));
    EXPECT_TRUE(grid.SortList().isEmpty());
    EXPECT_EQ(Column(plain, "COURSE"), (QStringList{"Φυσική", "Χημεία", "Άλγεβρα", "Ψηφιακά"}));

    TETASTADS ds;
    Load(ds);
    grid.SetDataset(&ds);
    grid.SortByTitle(QStringLiteral("NOSUCH"));
    EXPECT_TRUE(grid.SortList().isEmpty());
}

TEST(DataGridPrintWidths, CharactersFromPixels) {
    struct Case {
        int pixels;
        int wwGrid;
        int plainGrid;
    };
    const Case cases[] = {{100, 17, 15},  // 15 * 1.1 = 16.5 -> 16 (half to even), + 1
                          {40, 7, 5},     // 5.5 -> 6, + 1
                          {46, 8, 6},     // 6.6 -> 7, + 1
                          {13, 2, 1},     // 1.1 -> 1, + 1
                          {12, 2, 1},     // 0 characters: 2; the plain grid 1 above 5 pixels
                          {5, 2, 0}};
    TETwwDBGrid ww;
    TETDBG plain;
    for (const Case& c : cases) {
        // Both grid kinds are checked on the same pixel width.
        EXPECT_EQ(ww.PrintChars(c.pixels), c.wwGrid) << c.pixels;
        EXPECT_EQ(plain.PrintChars(c.pixels), c.plainGrid) << c.pixels;
    }
}

TEST_F(DataGrid, CtrlDoubleClickAndAltF12HandTheColumnsToThePrintHook) {
    QList<GridPrintRequest> requests;
    SetGridPrintHook([&](const GridPrintRequest& r) { requests.append(r); });
    grid.SetzRPTTitle(QStringLiteral("Λίστα βαθμών "));
    grid.SetzRPTTitleR(QStringLiteral("Ημ/νία:05/03/2003"));
    // Every column is 100 pixels wide, which prints as 17 characters, except the grade at 46,
    // which prints as 8, as in the print-width table above.
    for (int c = 0; c < 4; ++c) grid.setColumnWidth(c, 100);
    grid.setColumnWidth(2, 46);
    // The Ctrl double-click and Alt+F12 each fire the hook, so two identical requests arrive.
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, Qt::ControlModifier, QPoint(5, 5));
    QTest::keyClick(&grid, Qt::Key_F12, Qt::AltModifier);
    ASSERT_EQ(requests.size(), 2);
    // Columns come in view order, each with its label, field, a type letter (C for text, N for the
    // real, D for the date) and its printed width; only the numeric grade has true in the last
    // slot.
    const QList<ReportColumn> expected = {
        {QStringLiteral("Τμήμα"), QStringLiteral("DEPT"), QLatin1Char('C'), 17, false},
        {QStringLiteral("Μάθημα"), QStringLiteral("COURSE"), QLatin1Char('C'), 17, false},
        {QStringLiteral("Βαθμός"), QStringLiteral("GRADE"), QLatin1Char('N'), 8, true},
        {QStringLiteral("DDATE"), QStringLiteral("DDATE"), QLatin1Char('D'), 17, false}};
    EXPECT_EQ(requests[0].columns, expected);
    EXPECT_EQ(requests[0].title, QStringLiteral("Λίστα βαθμών "));
    EXPECT_EQ(requests[0].titleR, QStringLiteral("Ημ/νία:05/03/2003"));
    EXPECT_EQ(requests[0].dataset, &ds);
    EXPECT_FALSE(requests[0].plainGrid);
    EXPECT_EQ(requests[1].columns, expected);
}

TEST_F(DataGrid, DefaultPrintSaysPrintingIsNotAvailable) {
    QString shown;
    // The modal message is read and closed from inside the callback, so the call that opened it
    // returns instead of waiting.
    WhenModalShows([&](QWidget* m) {
        shown = m->findChild<QPlainTextEdit*>()->toPlainText();
        qobject_cast<QDialog*>(m)->reject();
    });
    // The fixture installs no print hook here, so printing falls back to this notice.
    grid.PrintGrid();
    EXPECT_EQ(shown, PrintingNotAvailableText());
}

TEST(DataGridPrinting, EmptyListsPrintNothing) {
    TETASTADS ds;
    // Fields but no rows.
    Load(ds, false);
    int printed = 0;
    SetGridPrintHook([&](const GridPrintRequest&) { ++printed; });

    TETwwDBGrid ww;
    ww.SetDataset(&ds);
    QString shown;
    WhenModalShows([&](QWidget* m) {
        shown = m->findChild<QPlainTextEdit*>()->toPlainText();
        qobject_cast<QDialog*>(m)->reject();
    });
    // The ww grid tells the user there is nothing to print.
    QTest::mouseDClick(ww.viewport(), Qt::LeftButton, Qt::ControlModifier, QPoint(5, 5));
    EXPECT_EQ(shown, QStringLiteral("Δεν υπάρχουν στοιχεία για εκτύπωση!"));

    TETDBG plain;
    plain.SetDataset(&ds);
    // The plain grid stays silent on both routes: no modal window is left open and the hook never
    // runs.
    QTest::mouseDClick(plain.viewport(), Qt::LeftButton, Qt::ControlModifier, QPoint(5, 5));
    plain.PrintGrid();  // silent
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(printed, 0);
    SetGridPrintHook(nullptr);
}

TEST_F(DataGrid, ShiftDoubleClickOpensTheFieldEditorAndAPlainOneIsTheWindows) {
    QList<QObject*> edited;
    // The hook hides GRADE, as a user would in the field editor.
    SetVisibleFieldsHook([&](QAbstractItemView*, QObject* dataset) {
        edited.append(dataset);
        ds.FieldSettings(ds.FieldIndex(QStringLiteral("GRADE"))).visible = false;
    });
    int printed = 0;
    SetGridPrintHook([&](const GridPrintRequest&) { ++printed; });
    QSignalSpy doubleClicks(&grid, &QAbstractItemView::doubleClicked);
    // With no edit triggers, a plain double-click only emits doubleClicked instead of starting an
    // edit.
    grid.setEditTriggers(QAbstractItemView::NoEditTriggers);

    const QRect cell = grid.visualRect(grid.Model()->index(0, 0));
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, Qt::ShiftModifier, cell.center());
    EXPECT_EQ(edited, QList<QObject*>{&ds});
    // The grid drops from four columns to three once the hook hides GRADE.
    EXPECT_EQ(grid.Model()->columnCount(), 3);  // the grid follows the visibility

    // The press and release before the double-click make up a real click sequence. The plain
    // double-click is emitted once and prints nothing.
    QTest::mousePress(grid.viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    QTest::mouseRelease(grid.viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    EXPECT_EQ(doubleClicks.count(), 1);
    EXPECT_EQ(printed, 0);
}

TEST_F(DataGrid, OwnFieldEditorChangesVisibilityAndCaptions) {
    QString caption;
    QStringList captions;
    WhenModalShows([&](QWidget* m) {
        auto* editor = qobject_cast<TEdVisFldsF*>(m);
        ASSERT_NE(editor, nullptr);
        caption = editor->windowTitle();
        QTableWidget* rows = editor->Grid();
        // Captions are listed in field order with the hidden ID included, so rows 2 and 4 below
        // are GRADE and ID.
        for (int r = 0; r < rows->rowCount(); ++r) captions.append(rows->item(r, TEdVisFldsF::kCaptionColumn)->text());
        rows->item(2, TEdVisFldsF::kVisColumn)->setCheckState(Qt::Unchecked);  // GRADE
        rows->item(4, TEdVisFldsF::kVisColumn)->setCheckState(Qt::Checked);    // ID
        rows->item(1, TEdVisFldsF::kCaptionColumn)->setText(QStringLiteral("Τίτλος"));
        // OK writes the changes into the dataset's field settings.
        testing::ClickButton(m, QStringLiteral("OKBtn2"));
    });
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, Qt::ShiftModifier, QPoint(5, 5));
    EXPECT_EQ(caption, QStringLiteral("Μεταβολή Εμφάνισης"));
    EXPECT_EQ(captions, (QStringList{"Τμήμα", "Μάθημα", "Βαθμός", "DDATE", "ID"}));
    EXPECT_FALSE(ds.Field(ds.FieldIndex(QStringLiteral("GRADE"))).visible);
    EXPECT_TRUE(ds.Field(ds.FieldIndex(QStringLiteral("ID"))).visible);
    EXPECT_EQ(ds.Field(ds.FieldIndex(QStringLiteral("COURSE"))).displayLabel, QStringLiteral("Τίτλος"));
    DatasetModel* model = grid.Model();
    // Back to four columns, with GRADE hidden and ID shown as the last one.
    ASSERT_EQ(model->columnCount(), 4);
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Τίτλος"));
    EXPECT_EQ(model->headerData(3, Qt::Horizontal).toString(), QStringLiteral("ID"));
}

TEST_F(DataGrid, GridAndDatasetShareTheCurrentRow) {
    // Moving the dataset moves the grid's current row, and setting the grid's current index moves
    // the dataset.
    ds.MoveTo(2);
    EXPECT_EQ(grid.currentIndex().row(), 2);
    grid.setCurrentIndex(grid.Model()->index(3, 1));
    EXPECT_EQ(ds.RecNo(), 3);
    // The field name matches regardless of case; only the column changes and the row stays.
    grid.SelectFieldColumn(QStringLiteral("grade"));
    EXPECT_EQ(grid.currentIndex().column(), 2);
    EXPECT_EQ(grid.currentIndex().row(), 3);
    grid.SelectFieldColumn(QStringLiteral("ID"));  // hidden: nothing changes
    EXPECT_EQ(grid.currentIndex().column(), 2);
}

TEST_F(DataGrid, EditingACellPutsTheDatasetInEdit) {
    DatasetModel* model = grid.Model();
    // setData on a browsing row moves the dataset to that row and puts it in edit.
    EXPECT_TRUE(model->setData(model->index(1, 1), QStringLiteral("Βιολογία")));
    EXPECT_TRUE(ds.IsEditing());
    EXPECT_EQ(ds.RecNo(), 1);
    // The short date 1.2.03 is read as day.month.two-digit year, giving 1 February 2003.
    EXPECT_TRUE(model->setData(model->index(1, 3), QStringLiteral("1.2.03")));
    ds.Post();
    EXPECT_EQ(ds.CellValue(1, ds.FieldIndex(QStringLiteral("COURSE"))).toString(), QStringLiteral("Βιολογία"));
    EXPECT_EQ(ds.CellValue(1, ds.FieldIndex(QStringLiteral("DDATE"))).toDateTime().date(), QDate(2003, 2, 1));
    EXPECT_EQ(model->data(model->index(1, 3)).toString(), QStringLiteral("01/02/2003"));
}

// ---- data-bound edits

class DataEdits : public ::testing::Test {
protected:
    // Fixing today at 15 March 2003 makes the calendar's start date known; TearDown restores the
    // real date.
    void SetUp() override {
        SetFourDigitYears(true);
        SetTodayForTesting(QDate(2003, 3, 15));
        Load(ds);
        auto* layout = new QVBoxLayout(&window);
        // The window owns both widgets through the layout, so the raw pointers are never deleted
        // by hand.
        dateEdit = new TDBDTEdit(&window);
        other = new QLineEdit(&window);
        layout->addWidget(dateEdit);
        layout->addWidget(other);
        dateEdit->SetDataField(&ds, QStringLiteral("DDATE"));
        testing::ShowActive(&window);
        // The focus starts in the date edit, so key clicks go to it.
        dateEdit->setFocus();
    }
    void TearDown() override {
        SetFourDigitYears(false);
        RefreshToday();
    }
    // The date part of the current row's DDATE.
    QDate FieldDate() { return ds.Value(QStringLiteral("DDATE")).toDateTime().date(); }

    TETASTADS ds;
    QWidget window;
    TDBDTEdit* dateEdit = nullptr;
    QLineEdit* other = nullptr;
};

TEST_F(DataEdits, DateEditShowsTheFieldAndIsReadOnlyWhileBrowsing) {
    EXPECT_EQ(dateEdit->text(), QStringLiteral("05/03/2003"));
    EXPECT_TRUE(dateEdit->isReadOnly());
    // Blue text marks the read-only browsing state.
    EXPECT_EQ(dateEdit->palette().color(QPalette::Text), QColor(Qt::blue));
    ds.MoveTo(2);
    // The third row has no date, so the edit is empty.
    EXPECT_EQ(dateEdit->text(), QString());
}

TEST_F(DataEdits, DateEditRefusesLettersAndWritesTypedDatesBack) {
    dateEdit->selectAll();
    // A letter is refused and does not put the dataset in edit.
    QTest::keyClick(dateEdit, Qt::Key_X);
    EXPECT_FALSE(ds.IsEditing());
    EXPECT_EQ(dateEdit->text(), QStringLiteral("05/03/2003"));

    QTest::keyClick(dateEdit, Qt::Key_Delete);  // puts the dataset in edit
    EXPECT_TRUE(ds.IsEditing());
    dateEdit->selectAll();
    QTest::keyClicks(dateEdit, QStringLiteral("1.2.03"));
    EXPECT_EQ(dateEdit->text(), QStringLiteral("1.2.03"));
    // Leaving the edit parses the typed text, writes it to the field and shows it again in full
    // form.
    other->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(dateEdit->text(), QStringLiteral("01/02/2003"));
    EXPECT_EQ(FieldDate(), QDate(2003, 2, 1));
}

TEST_F(DataEdits, DateEditEscapeRestoresTheField) {
    dateEdit->selectAll();
    QTest::keyClicks(dateEdit, QStringLiteral("7/7/07"));
    QTest::keyClick(dateEdit, Qt::Key_Escape);
    EXPECT_EQ(dateEdit->text(), QStringLiteral("05/03/2003"));
    EXPECT_EQ(dateEdit->selectedText(), QStringLiteral("05/03/2003"));
}

// Esc puts the field back also when nothing was typed: a text set behind
// the edit's back (not a user's change) goes, and the whole text is selected.
TEST_F(DataEdits, DateEditEscapeRestoresTheFieldWithoutTyping) {
    // setText does not set the modified flag, which is what this case needs.
    dateEdit->setText(QStringLiteral("01/01/1999"));
    ASSERT_FALSE(dateEdit->isModified());
    dateEdit->deselect();
    QTest::keyClick(dateEdit, Qt::Key_Escape);
    EXPECT_EQ(dateEdit->text(), QStringLiteral("05/03/2003"));
    EXPECT_EQ(dateEdit->selectedText(), QStringLiteral("05/03/2003"));
}

TEST_F(DataEdits, DateEditCalendarWritesThePickedDate) {
    // Each calendar that opens is accepted with OK.
    WhenModalShows([](QWidget* m) { testing::ClickButton(m, QStringLiteral("OKBtn")); });
    ds.MoveTo(2);  // no date in the field
    QTest::keyClick(dateEdit, Qt::Key_F2);
    EXPECT_TRUE(ds.IsEditing());
    EXPECT_EQ(FieldDate(), QDate(2003, 3, 15));  // an empty edit starts on today
    ds.Cancel();
    // With a read-only dataset, F2 opens no calendar and editing never starts.
    ds.ReadOnly = true;
    QTest::keyClick(dateEdit, Qt::Key_F2);  // cannot change: beep, no calendar
    EXPECT_FALSE(ds.IsEditing());
}

TEST_F(DataEdits, MappedComboFollowsAndWritesItsField) {
    TETwwDBCBox1 box;
    // Each item is a shown text and a stored value separated by a tab; the box shows the item
    // whose value equals ID.
    box.SetItems({QStringLiteral("Πρώτο\t1"), QStringLiteral("Δεύτερο\t2"), QStringLiteral("Τρίτο\t3"),
                  QStringLiteral("Τέταρτο\t4")});
    BindComboToField(&box, &ds, QStringLiteral("ID"));
    // Row 1 has ID 1 and shows the first item; row 3 has ID 3 and shows the third.
    EXPECT_EQ(box.currentText(), QStringLiteral("Πρώτο"));
    ds.MoveTo(2);
    EXPECT_EQ(box.currentText(), QStringLiteral("Τρίτο"));
    testing::ShowActive(&box);
    // The down arrow picks the next item, Τέταρτο, which writes its value 4 into ID and puts the
    // dataset in edit.
    QTest::keyClick(&box, Qt::Key_Down);
    EXPECT_TRUE(ds.IsEditing());
    EXPECT_EQ(ds.Value(QStringLiteral("ID")).toLongLong(), 4);
}

}  // namespace
}  // namespace velmora
