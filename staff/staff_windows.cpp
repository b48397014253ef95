#include "staff/staff_windows.h"

#include <QBrush>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLayout>
#include <QScreen>

#include <algorithm>

#include "data/data_hooks.h"
#include "data/dataset.h"
#include "data/db_error.h"
#include "util/strings.h"

namespace velmora {

StaffGrid::StaffGrid(QWidget* parent) : TETwwDBGrid(parent) {}

bool StaffGrid::IsEditableField(const QString& field) const { return editable_.contains(field.toUpper()); }

bool StaffGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    if (index.isValid() && GetDataset() != nullptr) {
        const int field = Model()->ColumnField(index.column());
        if (!IsEditableField(FieldNameAt(*GetDataset(), field))) return false;
    }
    return TETwwDBGrid::edit(index, trigger, event);
}

void StaffGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    Dataset* dataset = GetDataset();
    if (dataset != nullptr && current.isValid() && dataset->IsEditing() && current.row() != dataset->RecNo()) {
        const int row = current.row();
        try {
            dataset->Post();
            dataset->MoveTo(row);
        } catch (const DbError& e) {
            DataShowMess(e.message());
        }
    }
    TETwwDBGrid::currentChanged(current, previous);
}

void StaffGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    TETwwDBGrid::closeEditor(editor, hint);
    if (enterMovesDown_ && hint == QAbstractItemDelegate::SubmitModelCache) MoveDown();
}

void StaffGrid::keyPressEvent(QKeyEvent* event) {
    if (enterMovesDown_ && event->modifiers() == Qt::NoModifier &&
        (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && state() != EditingState) {
        MoveDown();
        return;
    }
    TETwwDBGrid::keyPressEvent(event);
}

void StaffGrid::MoveDown() {
    const QModelIndex index = currentIndex();
    if (!index.isValid()) return;
    if (index.row() + 1 < model()->rowCount()) {
        setCurrentIndex(model()->index(index.row() + 1, index.column()));
        return;
    }
    // The last row has no next one: its edit is written here.
    Dataset* dataset = GetDataset();
    if (dataset == nullptr || !dataset->IsEditing()) return;
    try {
        dataset->Post();
    } catch (const DbError& e) {
        DataShowMess(e.message());
    }
}

void SetStaffColumns(DataGridBase& grid, const QList<StaffColumn>& columns) {
    Dataset* dataset = grid.GetDataset();
    if (dataset == nullptr) return;
    for (int f = 0; f < dataset->FieldCount(); ++f) dataset->FieldSettings(f).visible = false;
    for (const StaffColumn& column : columns) {
        const int f = dataset->FindField(column.field);
        if (f < 0) continue;
        FieldDef& def = dataset->FieldSettings(f);
        def.visible = true;
        def.displayLabel = column.title;
        if (column.width > 0) def.displayWidth = column.width;
        if (!column.format.isEmpty()) def.displayFormat = column.format;
    }
    grid.Model()->RefreshColumns();
    // The fields come in the statement's order; the grid shows the listed one.
    QHeaderView* header = grid.horizontalHeader();
    int position = 0;
    for (const StaffColumn& column : columns) {
        const int logical = grid.Model()->FieldColumn(column.field);
        if (logical < 0) continue;
        const int visual = header->visualIndex(logical);
        if (visual != position) header->moveSection(visual, position);
        ++position;
    }
    grid.FitColumnsToFields();
    if (QWidget* window = grid.window(); window != nullptr && window != &grid) WidenWindowToGrid(*window, grid);
}

void WidenWindowToGrid(QWidget& window, const DataGridBase& grid) {
    int around = 0;
    if (const QLayout* layout = window.layout())
        around = layout->contentsMargins().left() + layout->contentsMargins().right();
    int wanted = std::max(window.width(), grid.WidthForAllColumns() + around);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        wanted = std::min(wanted, screen->availableGeometry().width());
    window.resize(wanted, window.height());
}

QString RowValue(const Dataset& dataset, int row, const QString& field) {
    const int f = dataset.FindField(field);
    if (f < 0 || row < 0 || row >= dataset.RecordCount()) return {};
    return VarStr(dataset.CellValue(row, f));
}

double RowNumber(const Dataset& dataset, int row, const QString& field) {
    const int f = dataset.FindField(field);
    if (f < 0 || row < 0 || row >= dataset.RecordCount()) return 0;
    const QVariant v = dataset.CellValue(row, f);
    if (!v.isValid() || v.isNull()) return 0;
    bool ok = false;
    const double x = v.toDouble(&ok);
    return ok ? x : StrFloat(v.toString());
}

QString FieldNameAt(const Dataset& dataset, int field) {
    return field >= 0 && field < dataset.FieldCount() ? dataset.Field(field).name : QString();
}

QString CurrentText(const Dataset& dataset, const QString& field) {
    if (!dataset.Active() || dataset.IsEmpty() || dataset.FindField(field) < 0) return {};
    return VarStr(dataset.Value(field));
}

QVariant BackgroundOf(const QColor& colour) {
    if (!colour.isValid()) return {};
    return QBrush(colour);
}

StaffHooks& StaffWindowHooks() {
    static StaffHooks hooks;
    return hooks;
}

QString WindowNotAvailableText(const QString& caption) {
    return QStringLiteral("Το παράθυρο «") + caption + QStringLiteral("» δεν είναι ακόμη διαθέσιμο σε αυτή την έκδοση.");
}

}  // namespace velmora
