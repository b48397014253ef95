#pragma once
// What the teaching staff's windows share: the grid layout (columns, and the
// only fields a teacher may type into), cell colours, row values, and the
// hooks through which they open windows of other libraries.

#include <QColor>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariant>

#include <functional>

#include "controls/data_grid.h"

class QWidget;

namespace velmora {

class Dataset;
class Session;

// How an editable grid starts editing: typing, F2, double-click; never by
// merely moving, whose closing editor would write back into the row left.
inline constexpr QAbstractItemView::EditTriggers kTypingEditTriggers =
    QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed;

// A data grid in which only the named fields can be typed into (none by
// default); the dataset's own read-only flag still applies.
class StaffGrid : public TETwwDBGrid {
    Q_OBJECT
public:
    explicit StaffGrid(QWidget* parent = nullptr);
    void SetEditableFields(const QSet<QString>& fields) { editable_ = fields; }
    bool IsEditableField(const QString& field) const;
    // Rows whose editable fields the user may not type into: the edit is
    // refused with the refusal's message (none when it is empty).
    void SetRowEditable(std::function<bool(int row)> editable, std::function<QString(int row)> refusal) {
        rowEditable_ = std::move(editable);
        rowRefusal_ = std::move(refusal);
    }
    bool IsEditableRow(int row) const { return !rowEditable_ || rowEditable_(row); }
    // Enter (also the one that ends a cell's edit) goes to the same column
    // of the next row, so grades can be typed down a column.
    void SetEnterMovesDown(bool on) { enterMovesDown_ = on; }

protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    // Leaving an edited row posts it (written at once by its dataset); a
    // refused write is shown and its values are taken back.
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void MoveDown();

    QSet<QString> editable_;
    std::function<bool(int row)> rowEditable_;
    std::function<QString(int row)> rowRefusal_;
    bool enterMovesDown_ = false;
};

// Shows exactly these fields, in this order (every other one hidden), and
// widens the window to show them all, up to the screen. Run it after each
// open, since an open rebuilds the fields.
void SetStaffColumns(DataGridBase& grid, const QList<GridColumn>& columns);

// The current row's text of a field; empty when closed, empty or NULL.
QString CurrentText(const Dataset& dataset, const QString& field);

namespace staffcell {
inline const QColor kYellow{255, 255, 0};
inline const QColor kLime{0, 255, 0};
inline const QColor kFuchsia{255, 0, 255};
inline const QColor kNavy{0, 0, 128};
}  // namespace staffcell
QVariant BackgroundOf(const QColor& colour);

}  // namespace velmora
