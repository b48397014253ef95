/*
 * Supplies default prompts that go to the message window, and prepares a communication window's
 * grid: whole rows selected, no editing, its dataset read-only, then the given columns shown.
 */
#include "comms/comms_grid.h"

#include "controls/data_grid.h"
#include "data/dataset.h"
#include "dialogs/message_window.h"

namespace velmora {

UserPrompts::UserPrompts()
    : tell([](const QString& text) { ShowMess(text); }), ask([](const QString& text) { return AskConfirm(text); }) {}

void ShowCommsColumns(DataGridBase& grid, const QList<GridColumn>& columns) {
    grid.setSelectionBehavior(QAbstractItemView::SelectRows);
    grid.setEditTriggers(QAbstractItemView::NoEditTriggers);
    Dataset* dataset = grid.GetDataset();
    // With no dataset the grid still gets its selection and edit settings, but no columns are
    // applied.
    if (dataset == nullptr) return;
    dataset->ReadOnly = true;
    ShowGridColumns(grid, columns);
}

}  // namespace velmora
