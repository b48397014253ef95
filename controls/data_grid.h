#pragma once
// The data grids: TETwwDBGrid (title click sorts in memory, cut-off cells
// show their whole text as a hint) and its older twin TETDBG. Both print
// their rows on Ctrl+double-click or Alt+F12 and open the field-display
// editor on Shift+double-click; a plain double-click is the window's.

#include "controls/dataset_model.h"
#include "controls/print_hooks.h"

#include <QFontMetrics>
#include <QStringList>
#include <QTableView>

namespace velmora {

class DataGridBase : public QTableView {
    Q_OBJECT
public:
    explicit DataGridBase(QWidget* parent = nullptr);

    void SetDataset(Dataset* dataset);
    Dataset* GetDataset() const { return model_->GetDataset(); }
    DatasetModel* Model() const { return model_; }

    QString zRPTTitle() const { return title_; }
    void SetzRPTTitle(const QString& s) { title_ = s; }
    QString zRPTTitleL() const { return titleL_; }
    void SetzRPTTitleL(const QString& s) { titleL_ = s; }
    QString zRPTTitleR() const { return titleR_; }
    void SetzRPTTitleR(const QString& s) { titleR_ = s; }

    // Makes the column of the field the current column (current row kept).
    void SelectFieldColumn(const QString& fieldName);

    // Sets every column's width from its field's width in characters (the
    // display width, else the text size), measured in the grid's font. Run
    // again whenever the columns are rebuilt.
    void FitColumnsToFields();
    // The pixels a column of the field takes; 0 when the field gives no
    // width (the grid's default stays).
    int FieldColumnPixels(int field) const;
    // The width that shows every column without scrolling sideways: the
    // columns (a yielding one at its full width), the row header, the frame
    // and a vertical scroll bar.
    int WidthForAllColumns() const;
    // The row header, the frame and a vertical scroll bar.
    int WidthAroundColumns() const;
    // A column that gives way: while the columns are wider than the grid,
    // the field's column narrows, down to minChars characters, so that the
    // columns after it stay in view (for a word-wrapped text column). An
    // empty field turns it off.
    void SetYieldingColumn(const QString& fieldName, int minChars);

    // The report columns, one per grid column in column order.
    QList<ReportColumn> ReportColumns() const;
    // Characters printed for a column of that many pixels.
    virtual int PrintChars(int pixels) const = 0;

    // Prints or exports the rows through the print hook.
    virtual void PrintGrid();
    // The field-display editor on the grid's dataset.
    void EditVisibleFields();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool HasRowsToPrint() const;
    void FollowDatasetRow(int row);

private:
    void FitYieldingColumn();

    DatasetModel* model_ = nullptr;
    QString yieldingField_;
    int yieldingMinChars_ = 0;
    QString title_;
    QString titleL_;
    QString titleR_;
    bool syncing_ = false;
};

class TETwwDBGrid : public DataGridBase {
    Q_OBJECT
public:
    explicit TETwwDBGrid(QWidget* parent = nullptr);

    // Entries "FIELD;0" (ascending) or "FIELD;1" (descending), most recent first.
    QStringList SortList() const { return sortList_; }
    // A title click: updates the sort list and sorts the rows in memory.
    void SortByTitle(const QString& fieldName);

    int PrintChars(int pixels) const override;
    void PrintGrid() override;

    static QString NothingToPrintText();

protected:
    bool viewportEvent(QEvent* event) override;

private:
    QStringList sortList_;
};

class TETDBG : public DataGridBase {
    Q_OBJECT
public:
    explicit TETDBG(QWidget* parent = nullptr);
    int PrintChars(int pixels) const override;
};

// (pixels - 7) / 6, never below 0.
int GridColumnChars(int pixels);

// Pixels for a column of that many characters in the font: a digit's width
// per character plus one for the cell's margins, and never narrower than
// its title.
int GridColumnPixels(const QFontMetrics& metrics, int chars, const QString& title);

// A shown field of a grid: field, title, width in characters (0 keeps the
// field's size), display format of a number.
struct GridColumn {
    QString field;
    QString title;
    int width = 0;
    QString format;
};

// Shows exactly these fields of the grid's dataset, in this order, with
// their titles, widths and formats; every other field is hidden. Run it
// after each open, since an open rebuilds the fields.
void ShowGridColumns(DataGridBase& grid, const QList<GridColumn>& columns);

// Grows the window (never shrinks it) towards the size wanted, up to the
// screen's, and moves a placed window up and left as far as needed to keep
// it on the screen.
void GrowWindowOnScreen(QWidget& window, QSize wanted);

// Widens the window (never narrows it) so its grid shows every column
// without scrolling sideways, up to the width of the screen, and moves it
// left as far as needed to keep it on the screen.
void WidenWindowToGrid(QWidget& window, const DataGridBase& grid);
// The same for the columns a grid will show (those given a width in
// characters), before its dataset is open.
void WidenWindowToColumns(QWidget& window, const DataGridBase& grid, const QList<GridColumn>& columns);

}  // namespace velmora
