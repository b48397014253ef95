/*
 * Binds a QTableView to a Dataset through a DatasetModel, sizes its columns from the fields'
 * widths in characters, and sends printing and field-display editing out through hooks.
 * DataGridBase keeps the grid's current row and the dataset's record in step both ways. Its
 * syncing_ flag is set while the grid moves its own current index, so the currentRowChanged
 * handler does not move the dataset back. TETwwDBGrid adds in-memory sorting on a title click and
 * hints for cut-off cells. TETDBG differs only in its print width. The free functions choose and
 * order the shown fields and grow a window so its grid fits.
 */
#include "controls/data_grid.h"

#include "controls/visible_fields.h"

#include "data/dataset.h"
#include "data/query_dataset.h"
#include "dialogs/message_window.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QResizeEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QToolTip>

#include <algorithm>

namespace velmora {

// For example, 67 pixels gives 60 / 6 = 10 characters; anything under 13 pixels gives 0.
int GridColumnChars(int pixels) { return std::max(0, (pixels - 7) / 6); }

// For example, with a digit 7 pixels wide, 10 characters and a shorter title give 70 + 15 = 85
// pixels. Zero or negative characters give 0, which callers take as keeping the default width.
int GridColumnPixels(const QFontMetrics& metrics, int chars, const QString& title) {
    if (chars <= 0) return 0;
    const int digit = metrics.horizontalAdvance(QLatin1Char('0'));
    // The cell's text margins and its focus frame take about a character.
    const int margin = digit + 8;
    return std::max(chars * digit, metrics.horizontalAdvance(title)) + margin;
}

// ---- common part

DataGridBase::DataGridBase(QWidget* parent) : QTableView(parent) {
    // The model is parented to the grid, so it is deleted with it.
    model_ = new DatasetModel(this);
    setModel(model_);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    // When the dataset's record moves elsewhere, the grid's current cell follows it.
    connect(model_, &DatasetModel::datasetRowChanged, this, &DataGridBase::FollowDatasetRow);
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        // A reset gives every section the default size again.
        FitColumnsToFields();
        // A reset drops the current index, so the dataset's record is selected again.
        if (Dataset* ds = GetDataset()) FollowDatasetRow(ds->RecNo());
    });
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current, const QModelIndex&) {
                Dataset* ds = GetDataset();
                // The check skips changes the grid made itself and rows the dataset is already on,
                // so MoveTo is not called again for them.
                if (syncing_ || !ds || !current.isValid() || current.row() == ds->RecNo()) return;
                if (ds->IsEditing()) {
                    // The edited row stays current until it is posted or cancelled.
                    FollowDatasetRow(ds->RecNo());
                    return;
                }
                // MoveTo is expected to emit currentRowChanged back through the model;
                // FollowDatasetRow then finds the index already in place.
                ds->MoveTo(current.row());
            });
}

void DataGridBase::SetDataset(Dataset* dataset) { model_->SetDataset(dataset); }

void DataGridBase::FollowDatasetRow(int row) {
    // Rows out of range are ignored, such as -1 for an empty dataset or a row not yet in the
    // model.
    if (row < 0 || row >= model_->rowCount()) return;
    syncing_ = true;
    // The current column is kept; with no current index it is -1, so column 0 is used.
    const int column = std::max(0, currentIndex().column());
    if (column < model_->columnCount()) setCurrentIndex(model_->index(row, column));
    syncing_ = false;
}

int DataGridBase::FieldColumnPixels(int field) const {
    const Dataset* ds = GetDataset();
    if (!ds || field < 0 || field >= ds->FieldCount()) return 0;
    const FieldDef& def = ds->Field(field);
    // The display width wins over the size: displayWidth 0 with size 30 gives 30 characters.
    int chars = def.displayWidth > 0 ? def.displayWidth : def.size;
    // A date without a width takes what its text needs: "dd/mm/yyyy", with
    // " hh:mm:ss" unless its format shows the day only.
    if (chars <= 0 && def.type == FieldType::kDateTime)
        chars = !def.displayFormat.isEmpty() && !def.displayFormat.contains(QLatin1Char('h'), Qt::CaseInsensitive) ? 10
                                                                                                                   : 19;
    const QString title = def.displayLabel.isEmpty() ? def.name : def.displayLabel;
    return GridColumnPixels(fontMetrics(), chars, title);
}

int DataGridBase::WidthForAllColumns() const {
    // The yielding column counts at its full width rather than its current narrowed width. Any
    // column whose field gives no width counts at its present width.
    const int yielding = yieldingField_.isEmpty() ? -1 : model_->FieldColumn(yieldingField_);
    int columns = 0;
    for (int column = 0; column < model_->columnCount(); ++column) {
        if (isColumnHidden(column)) continue;
        const int full = column == yielding ? FieldColumnPixels(model_->ColumnField(column)) : 0;
        columns += full > 0 ? full : columnWidth(column);
    }
    return columns + WidthAroundColumns();
}

int DataGridBase::WidthAroundColumns() const {
    const int rowHeader = verticalHeader()->isVisible() ? verticalHeader()->sizeHint().width() : 0;
    // The vertical scroll bar's width is counted whether or not the bar is showing.
    return rowHeader + 2 * frameWidth() + verticalScrollBar()->sizeHint().width();
}

void DataGridBase::FitColumnsToFields() {
    for (int column = 0; column < model_->columnCount(); ++column) {
        const int pixels = FieldColumnPixels(model_->ColumnField(column));
        // Fields that give no width keep the column's current width.
        if (pixels > 0) setColumnWidth(column, pixels);
    }
    // The yielding column goes last because it is sized from the other columns' final widths.
    FitYieldingColumn();
}

void DataGridBase::SetYieldingColumn(const QString& fieldName, int minChars) {
    yieldingField_ = fieldName;
    // Negative values become 0. With 0 characters GridColumnPixels returns 0, so the column may
    // shrink to nothing.
    yieldingMinChars_ = std::max(0, minChars);
    FitColumnsToFields();
}

void DataGridBase::FitYieldingColumn() {
    if (yieldingField_.isEmpty()) return;
    const int column = model_->FieldColumn(yieldingField_);
    if (column < 0 || isColumnHidden(column)) return;
    const int full = FieldColumnPixels(model_->ColumnField(column));
    if (full <= 0) return;
    int others = 0;
    for (int c = 0; c < model_->columnCount(); ++c)
        if (c != column && !isColumnHidden(c)) others += columnWidth(c);
    const QString title = model_->headerData(column, Qt::Horizontal).toString();
    // Taking the minimum keeps least no greater than full, which std::clamp requires. Example:
    // viewport 600, others 450, least 100, full 300 gives 150; with others 560 it gives 100.
    const int least = std::min(full, GridColumnPixels(fontMetrics(), yieldingMinChars_, title));
    setColumnWidth(column, std::clamp(viewport()->width() - others, least, full));
}

void DataGridBase::SelectFieldColumn(const QString& fieldName) {
    const int column = model_->FieldColumn(fieldName);
    if (column < 0) return;
    // The dataset's record is used when there is one; otherwise the grid's current row, or row 0.
    const int row =
        GetDataset() && GetDataset()->RecNo() >= 0 ? GetDataset()->RecNo() : std::max(0, currentIndex().row());
    if (row < model_->rowCount()) {
        // Set so the currentRowChanged handler does not move the dataset.
        syncing_ = true;
        setCurrentIndex(model_->index(row, column));
        syncing_ = false;
    }
}

QList<ReportColumn> DataGridBase::ReportColumns() const {
    QList<ReportColumn> columns;
    Dataset* ds = GetDataset();
    if (!ds) return columns;
    for (int visual = 0; visual < model_->columnCount(); ++visual) {
        // The columns go in visual order, so a column dragged first in the header also prints
        // first.
        const int column = horizontalHeader()->logicalIndex(visual);
        const int field = model_->ColumnField(column);
        if (field < 0 || isColumnHidden(column)) continue;
        const FieldDef& def = ds->Field(field);
        ReportColumn rc;
        rc.title = def.displayLabel.isEmpty() ? def.name : def.displayLabel;
        rc.fieldName = def.name;
        // N marks a numeric field, D a date and C anything else; only N columns are right-aligned.
        rc.kind = IsNumericField(def.type)           ? QLatin1Char('N')
                  : def.type == FieldType::kDateTime ? QLatin1Char('D')
                                                     : QLatin1Char('C');
        // The column's width in characters comes from the subclass's PrintChars.
        rc.width = PrintChars(columnWidth(column));
        rc.rightAligned = rc.kind == QLatin1Char('N');
        columns.append(rc);
    }
    return columns;
}

bool DataGridBase::HasRowsToPrint() const {
    const Dataset* ds = GetDataset();
    // Printing needs at least one column and an open dataset that has rows.
    return model_->columnCount() > 0 && ds && ds->Active() && !ds->IsEmpty();
}

void DataGridBase::PrintGrid() {
    if (!HasRowsToPrint()) return;
    GridPrintRequest request;
    request.grid = this;
    request.dataset = GetDataset();
    request.columns = ReportColumns();
    request.title = title_;
    request.titleL = titleL_;
    request.titleR = titleR_;
    // plainGrid is true only for a TETDBG.
    request.plainGrid = qobject_cast<TETDBG*>(this) != nullptr;
    RunGridPrintHook(request);
}

void DataGridBase::EditVisibleFields() {
    if (HasVisibleFieldsHook())
        RunVisibleFieldsHook(this, GetDataset());
    else
        EditVisibleFieldsOf(GetDataset(), this);
    // The model is rebuilt because the editor may have changed which fields are visible.
    model_->RefreshColumns();
}

void DataGridBase::keyPressEvent(QKeyEvent* event) {
    // Only Shift, Ctrl and Alt are compared, so any other modifier held with Alt+F12 still prints.
    const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (event->key() == Qt::Key_F12 && mods == Qt::AltModifier) {
        PrintGrid();
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void DataGridBase::changeEvent(QEvent* event) {
    QTableView::changeEvent(event);
    // A new font changes each character's pixel width, so every column is refitted.
    if (event->type() == QEvent::FontChange) FitColumnsToFields();
}

void DataGridBase::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    // The yielding column's width depends on the viewport's width.
    FitYieldingColumn();
}

void DataGridBase::mouseDoubleClickEvent(QMouseEvent* event) {
    // When Ctrl and Shift are both held, Ctrl wins and the grid prints.
    if (event->modifiers() & Qt::ControlModifier) {
        PrintGrid();
        event->accept();
        return;
    }
    if (event->modifiers() & Qt::ShiftModifier) {
        EditVisibleFields();
        event->accept();
        return;
    }
    // The window's own handler is connected to doubleClicked.
    QTableView::mouseDoubleClickEvent(event);
}

// ---- TETwwDBGrid

TETwwDBGrid::TETwwDBGrid(QWidget* parent) : DataGridBase(parent) {
    horizontalHeader()->setSectionsClickable(true);
    // The sort order is kept in sortList_, not shown in the header.
    horizontalHeader()->setSortIndicatorShown(false);
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        const int field = Model()->ColumnField(column);
        // A column that maps to no field does not sort.
        if (field >= 0 && GetDataset()) SortByTitle(GetDataset()->Field(field).name);
    });
}

QString TETwwDBGrid::NothingToPrintText() { return QStringLiteral("Δεν υπάρχουν στοιχεία για εκτύπωση!"); }

void TETwwDBGrid::SortByTitle(const QString& fieldName) {
    Dataset* ds = GetDataset();
    // Only the middleware datasets sort in memory.
    if (!qobject_cast<TETASTA*>(ds) && !qobject_cast<TETASTADS*>(ds)) return;
    const int field = ds->FindField(fieldName);
    if (field < 0) return;
    const QString name = ds->Field(field).name;

    // Trace: click A gives ["A;0"], click B gives ["B;0","A;0"], and B again gives ["B;1","A;0"].
    // Clicking A now prepends "A;0", and the older "A;0" entry stays in the list.
    if (sortList_.isEmpty()) {
        sortList_.append(name + QStringLiteral(";0"));
    } else {
        const QString first = sortList_.first();
        const QString firstName = first.section(QLatin1Char(';'), 0, 0);
        const QString direction = first.section(QLatin1Char(';'), 1, 1);
        // Field names are compared without regard to case.
        if (firstName.compare(name, Qt::CaseInsensitive) != 0)
            sortList_.prepend(name + QStringLiteral(";0"));
        else
            sortList_.first() = name + (direction == QLatin1String("0") ? QStringLiteral(";1") : QStringLiteral(";0"));
    }

    // A stable sort by each key from the least significant one gives the
    // order by all keys.
    for (qsizetype i = sortList_.size() - 1; i >= 0; --i) {
        const QString entry = sortList_.at(i);
        const QString key = entry.section(QLatin1Char(';'), 0, 0);
        // Keys whose field is gone are skipped, but they stay in the list.
        if (ds->FindField(key) < 0) continue;
        // The second argument is true for ascending, that is, for "0".
        ds->SortBy(key, entry.section(QLatin1Char(';'), 1, 1) == QLatin1String("0"));
    }
}

int TETwwDBGrid::PrintChars(int pixels) const {
    // chars * 1.1 rounded half to even, exactly (a double would make 16.5 into 16.500000000000004).
    const int tenths = GridColumnChars(pixels) * 11;
    int rounded = tenths / 10;
    const int rest = tenths % 10;
    if (rest > 5 || (rest == 5 && rounded % 2 == 1)) ++rounded;
    // Example: 67 pixels gives 10 characters, 110 tenths, 11, then 12. 15 characters gives 165,
    // which rounds to the even 16, then 17. Zero characters gives 2.
    return rounded == 0 ? 2 : rounded + 1;
}

void TETwwDBGrid::PrintGrid() {
    if (!HasRowsToPrint()) {
        // Unlike the base class, an empty grid shows a message instead of doing nothing.
        ShowMess(NothingToPrintText());
        return;
    }
    DataGridBase::PrintGrid();
}

bool TETwwDBGrid::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = indexAt(help->pos());
        if (index.isValid()) {
            const QString text = index.data(Qt::DisplayRole).toString();
            // The text counts as cut off when it is wider than the cell less 6 pixels.
            const int room = visualRect(index).width() - 6;
            if (fontMetrics().horizontalAdvance(text) > room) {
                QToolTip::showText(help->globalPos(), text, viewport(), visualRect(index));
                return true;
            }
        }
        // The event is taken here even when no hint is shown. This hides any earlier hint and
        // keeps the base view from showing the model's ToolTipRole text for every cell.
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    return DataGridBase::viewportEvent(event);
}

// ---- TETDBG

TETDBG::TETDBG(QWidget* parent) : DataGridBase(parent) {}

int TETDBG::PrintChars(int pixels) const {
    const int chars = GridColumnChars(pixels);
    // A column under 13 pixels gives 0 characters; one of 6 to 12 pixels still prints 1, and 5
    // pixels or fewer prints 0.
    return (chars == 0 && pixels > 5) ? 1 : chars;
}

void ShowGridColumns(DataGridBase& grid, const QList<GridColumn>& columns) {
    Dataset* dataset = grid.GetDataset();
    if (dataset == nullptr) return;
    // Every field is hidden first, so any field not listed stays hidden; listed names the dataset
    // lacks are skipped.
    for (int f = 0; f < dataset->FieldCount(); ++f) dataset->FieldSettings(f).visible = false;
    for (const GridColumn& column : columns) {
        const int f = dataset->FindField(column.field);
        if (f < 0) continue;
        FieldDef& def = dataset->FieldSettings(f);
        def.visible = true;
        def.displayLabel = column.title;
        // A width of 0 and an empty format keep what the field already has.
        if (column.width > 0) def.displayWidth = column.width;
        if (!column.format.isEmpty()) def.displayFormat = column.format;
    }
    // The model rebuilds its columns from the visible flags, in field order.
    grid.Model()->RefreshColumns();
    // The fields come in the statement's order; the grid shows the listed one.
    QHeaderView* header = grid.horizontalHeader();
    int position = 0;
    // position counts only the fields found. Example: model columns A, C with list C, A: C moves
    // from visual 1 to 0, and A is then already at 1.
    for (const GridColumn& column : columns) {
        const int logical = grid.Model()->FieldColumn(column.field);
        if (logical < 0) continue;
        const int visual = header->visualIndex(logical);
        if (visual != position) header->moveSection(visual, position);
        ++position;
    }
}

void GrowWindowOnScreen(QWidget& window, QSize wanted) {
    // The window never gets smaller than its present size.
    wanted = wanted.expandedTo(window.size());
    const QScreen* screen = window.screen() != nullptr ? window.screen() : QGuiApplication::primaryScreen();
    const QRect area = screen != nullptr ? screen->availableGeometry() : QRect();
    // Without a screen, or with no valid area, the size is not bounded.
    if (area.isValid()) wanted = wanted.boundedTo(area.size());
    window.resize(wanted);
    // A window already placed keeps its right and bottom edges on the screen:
    // it was centred for its old size, and what it grew by would be out of reach.
    if (!area.isValid() || !window.isWindow()) return;
    QPoint at = window.pos();
    // Example: the area runs from 0 to 1919, x is 1000 and the width 1200, which would end at
    // 2200, so x becomes 720. std::max keeps the left edge inside the area.
    if (at.x() + wanted.width() > area.right() + 1) at.setX(std::max(area.left(), area.right() + 1 - wanted.width()));
    if (at.y() + wanted.height() > area.bottom() + 1)
        at.setY(std::max(area.top(), area.bottom() + 1 - wanted.height()));
    if (at != window.pos()) window.move(at);
}

namespace {
// The grids of these windows span them, inside the layout's margins.
int LayoutMarginsWidth(const QWidget& window) {
    const QLayout* layout = window.layout();
    return layout != nullptr ? layout->contentsMargins().left() + layout->contentsMargins().right() : 0;
}
}  // namespace

void WidenWindowToGrid(QWidget& window, const DataGridBase& grid) {
    // The height wanted is the current height, so only the width can grow.
    GrowWindowOnScreen(window, QSize(grid.WidthForAllColumns() + LayoutMarginsWidth(window), window.height()));
}

void WidenWindowToColumns(QWidget& window, const DataGridBase& grid, const QList<GridColumn>& columns) {
    // Columns given width 0 add nothing, because GridColumnPixels returns 0 for them.
    int width = grid.WidthAroundColumns() + LayoutMarginsWidth(window);
    for (const GridColumn& column : columns) width += GridColumnPixels(grid.fontMetrics(), column.width, column.title);
    GrowWindowOnScreen(window, QSize(width, window.height()));
}

}  // namespace velmora
