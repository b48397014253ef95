/*
 * Extends QTableWidget into a text grid whose first rows and columns are fixed titles. Its columns
 * carry numeric, right-align and total flags in fixed-size arrays. Cells are written through
 * SetCell, which gives every cell an item and makes it editable only outside the fixed area. A
 * delegate paints from DisplayText and CellAlignment and hooks every cell editor, so both
 * eventFilter and keyPressEvent refuse characters a numeric column does not take.
 */
#include "controls/string_grid.h"

#include "controls/print_hooks.h"
#include "util/dates.h"
#include "util/strings.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace velmora {

// Paints from the grid rather than the item, so a numeric cell keeps its raw text while showing it
// formatted. Selection colours win over the fixed-cell colours.
class StringGridDelegate : public QStyledItemDelegate {
public:
    explicit StringGridDelegate(TETSG* grid) : QStyledItemDelegate(grid), grid_(grid) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const int column = index.column();
        const int row = index.row();
        const QPalette& pal = option.palette;
        QColor background = pal.color(QPalette::Base);
        QColor foreground = pal.color(QPalette::Text);
        if (option.state & QStyle::State_Selected) {
            background = pal.color(QPalette::Highlight);
            foreground = pal.color(QPalette::HighlightedText);
        } else if (grid_->IsFixedCell(column, row)) {
            background = pal.color(QPalette::Button);
            foreground = pal.color(QPalette::ButtonText);
        }
        painter->save();
        painter->fillRect(option.rect, background);
        painter->setPen(foreground);
        const QRect textRect = option.rect.adjusted(2, 2, -2, -2);
        painter->drawText(textRect, int(grid_->CellAlignment(column) | Qt::AlignVCenter),
                          grid_->DisplayText(column, row));
        painter->restore();
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        // With the grid as the filter, keys typed into an open editor are checked like keys on the
        // grid.
        if (editor) editor->installEventFilter(grid_);
        return editor;
    }

private:
    TETSG* grid_;
};

TETSG::TETSG(QWidget* parent) : QTableWidget(parent) {
    horizontalHeader()->hide();
    verticalHeader()->hide();
    setItemDelegate(new StringGridDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                    QAbstractItemView::EditKeyPressed);
    horizontalHeader()->setMinimumSectionSize(0);
    SetGridSize(5, 5);
    for (int c = 0; c < columnCount(); ++c) setColumnWidth(c, 64);
}

// Existing items are kept. Only missing cells get an empty item, and they get it through SetCell
// so their flags are set.
void TETSG::SetGridSize(int columns, int rows) {
    setColumnCount(columns);
    setRowCount(rows);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            if (!item(r, c)) SetCell(c, r, QString());
}

QString TETSG::Cell(int column, int row) const {
    const QTableWidgetItem* it = item(row, column);
    return it ? it->text() : QString();
}

void TETSG::SetCell(int column, int row, const QString& text) {
    // Addresses outside the grid are ignored. Flags are recomputed on every write, so rewriting a
    // cell updates whether it can be edited after the fixed counts change.
    if (column < 0 || row < 0 || column >= columnCount() || row >= rowCount()) return;
    QTableWidgetItem* it = item(row, column);
    if (!it) {
        it = new QTableWidgetItem;
        setItem(row, column, it);
    }
    it->setText(text);
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (!IsFixedCell(column, row)) flags |= Qt::ItemIsEditable;
    it->setFlags(flags);
}

void TETSG::SetFixedRows(int n) {
    // Negative counts become 0, and rewriting each cell with its own text reapplies the flags.
    fixedRows_ = std::max(0, n);
    SetGridSize(columnCount(), rowCount());
    for (int r = 0; r < rowCount(); ++r)
        for (int c = 0; c < columnCount(); ++c) SetCell(c, r, Cell(c, r));
}

void TETSG::SetFixedCols(int n) {
    fixedCols_ = std::max(0, n);
    for (int r = 0; r < rowCount(); ++r)
        for (int c = 0; c < columnCount(); ++c) SetCell(c, r, Cell(c, r));
}

// Sets all three flags together. So SetRightAlign(3, true) followed by SetNumeric(3, false) leaves
// column 3 left-aligned.
void TETSG::SetNumeric(int column, bool on) {
    if (!InRange(column)) return;
    numeric_[column] = on;
    rightAlign_[column] = on;
    total_[column] = on;
    // The delegate reads the flags at paint time, so a repaint shows the change. SetTotal needs no
    // repaint, since totals only feed the print-out lists.
    viewport()->update();
}

void TETSG::SetRightAlign(int column, bool on) {
    if (!InRange(column)) return;
    rightAlign_[column] = on;
    viewport()->update();
}

void TETSG::SetTotal(int column, bool on) {
    if (InRange(column)) total_[column] = on;
}

bool TETSG::IsNumeric(int column) const { return InRange(column) && numeric_[column]; }
bool TETSG::IsRightAlign(int column) const { return InRange(column) && rightAlign_[column]; }
bool TETSG::IsTotal(int column) const { return InRange(column) && total_[column]; }

QString TETSG::ColumnFormat(int column) const { return column >= 0 ? dispFmt_.value(column) : QString(); }

int TETSG::ColumnChars(int column) const {
    if (column < 0 || column >= columnCount()) return -1;
    // This is integer division: a 64-pixel column gives (64 - 7) / 6 = 9, and a 5-pixel one gives
    // -2 / 6 = 0.
    return (columnWidth(column) - 7) / 6;
}

Qt::Alignment TETSG::CellAlignment(int column) const {
    return (IsNumeric(column) || IsRightAlign(column)) ? Qt::AlignRight : Qt::AlignLeft;
}

QString TETSG::DisplayText(int column, int row) const {
    const QString text = Cell(column, row);
    // Title rows, text columns and empty cells are shown as stored. A numeric cell is parsed with
    // StrFloat and re-formatted only when its column has a format.
    if (row < fixedRows_ || !IsNumeric(column) || text.isEmpty()) return text;
    const QString fmt = ColumnFormat(column);
    if (fmt.isEmpty()) return text;
    return FormatNum(fmt, StrFloat(text));
}

bool TETSG::AcceptsChar(int column, QChar c) const {
    if (!IsNumeric(column)) return true;
    // In a numeric column 'a' is refused while '5' and '-' are taken. Backspace and newline are
    // taken too.
    return c.isDigit() || c == QLatin1Char('+') || c == QLatin1Char(',') || c == QLatin1Char('-') ||
           c == QLatin1Char('@') || c == QLatin1Char('\b') || c == QLatin1Char('\n');
}

bool TETSG::RefuseKey(int column, const QKeyEvent* event) const {
    const QString text = event->text();
    if (text.isEmpty()) return false;
    const QChar c = text.at(0);
    // Control keys (Enter, Esc, Tab) keep their grid meaning; typed characters are checked.
    if (c.unicode() < 32 && c != QLatin1Char('\b') && c != QLatin1Char('\n')) return false;
    return !AcceptsChar(column, c);
}

void TETSG::keyPressEvent(QKeyEvent* event) {
    // The key is refused before the base class sees it, since AnyKeyPressed would otherwise open
    // an editor holding the refused character.
    if (RefuseKey(currentColumn(), event)) {
        QApplication::beep();
        event->accept();
        return;
    }
    QTableWidget::keyPressEvent(event);
}

bool TETSG::eventFilter(QObject* watched, QEvent* event) {
    // Keys typed into a cell's editor.
    if (event->type() == QEvent::KeyPress && watched != this && watched != viewport()) {
        if (RefuseKey(currentColumn(), static_cast<QKeyEvent*>(event))) {
            QApplication::beep();
            return true;
        }
    }
    return QTableWidget::eventFilter(watched, event);
}

// Builds a title row, then one row per column with its index, right-align and numeric as "1" or
// "0", its format and ColumnChars. Columns from 370 on show "0" for both flags.
QList<QStringList> TETSG::SettingsRows() const {
    QList<QStringList> rows;
    rows.append({QStringLiteral("AA"), QStringLiteral("AL"), QStringLiteral("IsNum"), QStringLiteral("DispFmt"),
                 QStringLiteral("CWid")});
    for (int c = 0; c < columnCount(); ++c)
        rows.append({QString::number(c), IsRightAlign(c) ? QStringLiteral("1") : QStringLiteral("0"),
                     IsNumeric(c) ? QStringLiteral("1") : QStringLiteral("0"), ColumnFormat(c),
                     QString::number(ColumnChars(c))});
    return rows;
}

QString TETSG::ColumnList() const {
    QStringList parts;
    for (int c = 0; c < columnCount(); ++c) parts.append(QString::number(c));
    return parts.join(QLatin1Char(';'));
}

// With three columns and totals on columns 1 and 2 this gives "1;2"; with no totalled column it is
// empty.
QString TETSG::TotalColumnList() const {
    QStringList parts;
    for (int c = 0; c < columnCount(); ++c)
        if (IsTotal(c)) parts.append(QString::number(c));
    return parts.join(QLatin1Char(';'));
}

void TETSG::HandleDoubleClick(Qt::KeyboardModifiers modifiers) {
    // Both actions can run: with Shift and Ctrl held, the modal settings window comes first and
    // the print-out follows once it closes.
    if (modifiers & Qt::ShiftModifier) {
        TETSGVF settings(*this, this);
        settings.exec();
    }
    if (modifiers & Qt::ControlModifier) RunStringGridPrintHook(this, ColumnList(), TotalColumnList(), title_);
}

void TETSG::mouseDoubleClickEvent(QMouseEvent* event) {
    const Qt::KeyboardModifiers mods = event->modifiers();
    if (mods & (Qt::ShiftModifier | Qt::ControlModifier)) {
        HandleDoubleClick(mods);
        event->accept();
        return;
    }
    QTableWidget::mouseDoubleClickEvent(event);
}

// Builds a snapshot that cannot be edited: the rows are copied once from SettingsRows. value(c)
// fills a short row with empty text.
TETSGVF::TETSGVF(const TETSG& grid, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ETSGVF"));
    setWindowTitle(QStringLiteral("ETSGVF"));
    const QList<QStringList> rows = grid.SettingsRows();
    grid_ = new QTableWidget(static_cast<int>(rows.size()), 5, this);
    grid_->horizontalHeader()->hide();
    grid_->verticalHeader()->hide();
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < 5; ++c) grid_->setItem(r, c, new QTableWidgetItem(rows[r].value(c)));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(grid_);
    resize(420, 300);
}

}  // namespace velmora
