#pragma once
// The string grid TETSG: cells of text with a fixed title row and column,
// and per-column number handling (right alignment, display format, number
// keys only, totals in the print-out).
//
// Cells are addressed (column, row) from 0, the fixed row and column
// included, as the windows write them.

#include <QDialog>
#include <QString>
#include <QStringList>
#include <QTableWidget>

#include <array>

namespace velmora {

class TETSG : public QTableWidget {
    Q_OBJECT
public:
    // Columns 0..369 keep settings; any other reads as all flags off.
    static constexpr int kSettingColumns = 370;

    explicit TETSG(QWidget* parent = nullptr);

    // ---- cells
    void SetGridSize(int columns, int rows);
    QString Cell(int column, int row) const;
    void SetCell(int column, int row, const QString& text);
    int FixedRows() const { return fixedRows_; }
    int FixedCols() const { return fixedCols_; }
    void SetFixedRows(int n);
    void SetFixedCols(int n);
    bool IsFixedCell(int column, int row) const { return row < fixedRows_ || column < fixedCols_; }

    // ---- column settings
    void SetNumeric(int column, bool on);  // numeric, right-align and total together
    void SetRightAlign(int column, bool on);
    void SetTotal(int column, bool on);
    bool IsNumeric(int column) const;
    bool IsRightAlign(int column) const;
    bool IsTotal(int column) const;
    // Display formats by column ("#,##0.00"); a column without one has "".
    QStringList& DispFmt() { return dispFmt_; }
    QString ColumnFormat(int column) const;
    // (pixel width - 7) / 6; -1 for a column beyond the column count.
    int ColumnChars(int column) const;

    QString zRPTTitle() const { return title_; }
    void SetzRPTTitle(const QString& title) { title_ = title; }

    // How the cell is drawn: right-aligned or not, and its text (numeric
    // cells of a formatted column re-formatted).
    Qt::Alignment CellAlignment(int column) const;
    QString DisplayText(int column, int row) const;

    // Whether a typed character is taken in the column.
    bool AcceptsChar(int column, QChar c) const;

    // The rows of the column settings window: titles, then one row per column.
    QList<QStringList> SettingsRows() const;
    // "0;1;..;n-1" and the same list of the totalled columns.
    QString ColumnList() const;
    QString TotalColumnList() const;

    // Shift: the settings window; then Ctrl: the print-out.
    void HandleDoubleClick(Qt::KeyboardModifiers modifiers);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class StringGridDelegate;
    bool RefuseKey(int column, const QKeyEvent* event) const;
    static bool InRange(int column) { return column >= 0 && column < kSettingColumns; }

    std::array<bool, kSettingColumns> rightAlign_{};
    std::array<bool, kSettingColumns> numeric_{};
    std::array<bool, kSettingColumns> total_{};
    QStringList dispFmt_;
    QString title_;
    int fixedRows_ = 1;
    int fixedCols_ = 1;
};

// The column settings window of a string grid.
class TETSGVF : public QDialog {
    Q_OBJECT
public:
    explicit TETSGVF(const TETSG& grid, QWidget* parent = nullptr);
    QTableWidget* Grid() const { return grid_; }

private:
    QTableWidget* grid_ = nullptr;
};

}  // namespace velmora
