#include "comms/comms_grid.h"

#include <QHeaderView>

#include "controls/data_grid.h"
#include "controls/dataset_model.h"
#include "data/dataset.h"
#include "dialogs/message_window.h"

namespace velmora {

UserPrompts::UserPrompts()
    : tell([](const QString& text) { ShowMess(text); }), ask([](const QString& text) { return AskConfirm(text); }) {}

void ShowCommsColumns(DataGridBase& grid, const QList<CommsColumn>& columns) {
    grid.setSelectionBehavior(QAbstractItemView::SelectRows);
    grid.setEditTriggers(QAbstractItemView::NoEditTriggers);
    Dataset* dataset = grid.GetDataset();
    if (dataset == nullptr) return;
    dataset->ReadOnly = true;
    for (int f = 0; f < dataset->FieldCount(); ++f) dataset->FieldSettings(f).visible = false;
    for (const CommsColumn& column : columns) {
        const int f = dataset->FindField(column.field);
        if (f < 0) continue;
        FieldDef& def = dataset->FieldSettings(f);
        def.visible = true;
        def.displayLabel = column.title;
        if (column.width > 0) def.displayWidth = column.width;
    }
    grid.Model()->RefreshColumns();
    QHeaderView* header = grid.horizontalHeader();
    int position = 0;
    for (const CommsColumn& column : columns) {
        const int logical = grid.Model()->FieldColumn(column.field);
        if (logical < 0) continue;
        const int visual = header->visualIndex(logical);
        if (visual != position) header->moveSection(visual, position);
        ++position;
    }
}

}  // namespace velmora
