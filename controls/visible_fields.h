#pragma once
// The field-display editor TEdVisFldsF ("Μεταβολή Εμφάνισης"): which fields
// of a dataset are visible and their captions. It is what a data grid opens
// on Shift+double-click unless another editor is installed.

#include "data/dataset.h"

#include <QDialog>
#include <QPointer>

class QTableWidget;

namespace velmora {

class TEdVisFldsF : public QDialog {
    Q_OBJECT
public:
    explicit TEdVisFldsF(Dataset* dataset, QWidget* parent = nullptr);

    // Rows: Vis (check), DNm (caption), FNm (field name, hidden).
    QTableWidget* Grid() const { return grid_; }
    // Writes every row's visibility and caption into the dataset's fields.
    void accept() override;

    static constexpr int kVisColumn = 0;
    static constexpr int kCaptionColumn = 1;
    static constexpr int kNameColumn = 2;

private:
    QPointer<Dataset> dataset_;
    QTableWidget* grid_ = nullptr;
};

// Shows the editor modally for the dataset; true when OK changed the fields.
bool EditVisibleFieldsOf(Dataset* dataset, QWidget* parent);

}  // namespace velmora
