/*
 * Implements StaffGrid's editing gate and cursor movement, plus small helpers for column layout,
 * reading the current row and cell colours. edit() admits only fields in the editable set and rows
 * passing the row test. currentChanged posts the dataset when the cursor leaves an edited row.
 * Enter, whether pressed outside an editor or submitted by one through closeEditor, moves down the
 * same column, and on the last row it posts instead.
 */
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
#include "data/field_access.h"
#include "util/strings.h"

namespace velmora {

StaffGrid::StaffGrid(QWidget* parent) : TETwwDBGrid(parent) {}

// Names are compared in capitals, so the set given to SetEditableFields must hold upper-case names
// to match.
bool StaffGrid::IsEditableField(const QString& field) const { return editable_.contains(field.toUpper()); }

bool StaffGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    if (index.isValid() && GetDataset() != nullptr) {
        // The view column is mapped through the model to a dataset field, since visible columns
        // need not match the dataset's field order.
        const int field = Model()->ColumnField(index.column());
        if (!IsEditableField(FieldNameAt(*GetDataset(), field))) return false;
        if (!IsEditableRow(index.row())) {
            const QString why = rowRefusal_ ? rowRefusal_(index.row()) : QString();
            // Only for the user's own attempts, not for a mere move.
            const bool asked = trigger == AllEditTriggers || (editTriggers() & trigger);
            if (asked && !why.isEmpty()) DataShowMess(why);
            return false;
        }
    }
    return TETwwDBGrid::edit(index, trigger, event);
}

void StaffGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    Dataset* dataset = GetDataset();
    // Only a move to a different record than the dataset's current one posts; moving between
    // columns of the same row keeps the edit open.
    if (dataset != nullptr && current.isValid() && dataset->IsEditing() && current.row() != dataset->RecNo()) {
        const int row = current.row();
        try {
            // Post comes before MoveTo so the row written is the one being left; if Post throws,
            // MoveTo is skipped and the message is shown, while the base call below still runs.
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
    // Only a submitting close moves down; Escape or losing focus leave the cursor where it is.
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
    // Keeps the column: at row 3, column 2 of a 10-row grid the cursor goes to row 4, column 2,
    // and currentChanged then posts row 3 if it was edited.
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

void SetStaffColumns(DataGridBase& grid, const QList<GridColumn>& columns) {
    if (grid.GetDataset() == nullptr) return;
    ShowGridColumns(grid, columns);
    grid.FitColumnsToFields();
    // The window is widened only when the grid sits inside another window, not when the grid is
    // its own window.
    if (QWidget* window = grid.window(); window != nullptr && window != &grid) WidenWindowToGrid(*window, grid);
}

QString CurrentText(const Dataset& dataset, const QString& field) {
    // An unknown field name gives empty text rather than a failed lookup.
    if (!dataset.Active() || dataset.IsEmpty() || dataset.FindField(field) < 0) return {};
    return VarStr(dataset.Value(field));
}

QVariant BackgroundOf(const QColor& colour) {
    // An invalid colour gives a null variant, so the cell keeps its default background.
    if (!colour.isValid()) return {};
    return QBrush(colour);
}

}  // namespace velmora
