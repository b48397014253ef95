#pragma once
// What the communication windows share: the read-only grids (which fields
// show, in which order, with which titles and widths) and the prompts.

#include <QList>
#include <QString>

#include <functional>

namespace velmora {

class DataGridBase;

// How a window tells the user something and asks him yes or no: the message
// window by default; tests answer in its place.
struct UserPrompts {
    UserPrompts();
    std::function<void(const QString&)> tell;
    std::function<bool(const QString&)> ask;  // true on yes
};

struct CommsColumn {
    QString field;
    QString title;
    int width = 0;  // characters; 0 keeps the field's size
};

// Shows exactly these fields in this order, read-only, whole rows selected.
// Run after each open: an open rebuilds the fields.
void ShowCommsColumns(DataGridBase& grid, const QList<CommsColumn>& columns);

}  // namespace velmora
