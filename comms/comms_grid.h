#pragma once
// What the communication windows share: the read-only grids (which fields
// show, in which order, with which titles and widths) and the prompts.

#include <QList>
#include <QString>

#include <functional>

#include "controls/data_grid.h"

namespace velmora {


// How a window tells the user something and asks him yes or no: the message
// window by default; tests answer in its place.
struct UserPrompts {
    UserPrompts();
    std::function<void(const QString&)> tell;
    std::function<bool(const QString&)> ask;  // true on yes
};


// Shows exactly these fields in this order, read-only, whole rows selected.
// Run after each open: an open rebuilds the fields.
void ShowCommsColumns(DataGridBase& grid, const QList<GridColumn>& columns);

}  // namespace velmora
