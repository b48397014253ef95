/*
 * Builds a modal table with one row per dataset field: a visibility check, an editable caption and
 * a hidden field name. accept looks up each row's field by that name and writes the check and the
 * caption back. EditVisibleFieldsOf shows the table only for a dataset that has fields.
 */
#include "controls/visible_fields.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

namespace velmora {

namespace {

// Captions are kept to 128 characters.
class CaptionDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Caps typed captions at 128 characters, which matches the cut applied to the initial caption
    // text.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(editor)) line->setMaxLength(128);
        return editor;
    }
};

}  // namespace

TEdVisFldsF::TEdVisFldsF(Dataset* dataset, QWidget* parent) : QDialog(parent), dataset_(dataset) {
    setObjectName(QStringLiteral("EdVisFldsF"));
    setWindowTitle(QStringLiteral("Μεταβολή Εμφάνισης"));

    // A null dataset gives an empty table, and accept then writes nothing.
    const int fields = dataset ? dataset->FieldCount() : 0;
    grid_ = new QTableWidget(fields, 3, this);
    grid_->setObjectName(QStringLiteral("DBG1"));
    grid_->setHorizontalHeaderLabels(
        {QStringLiteral("Ορατό"), QStringLiteral("Περιγραφή Πεδίου"), QStringLiteral("FNm")});
    grid_->setColumnHidden(kNameColumn, true);
    grid_->verticalHeader()->hide();
    grid_->setItemDelegateForColumn(kCaptionColumn, new CaptionDelegate(grid_));
    for (int f = 0; f < fields; ++f) {
        const FieldDef& def = dataset->Field(f);
        auto* vis = new QTableWidgetItem;
        vis->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        vis->setCheckState(def.visible ? Qt::Checked : Qt::Unchecked);
        grid_->setItem(f, kVisColumn, vis);
        // An empty label shows the field name, so OK stores that name. For example, a field CUST
        // without a label gets the label CUST.
        grid_->setItem(f, kCaptionColumn,
                       new QTableWidgetItem((def.displayLabel.isEmpty() ? def.name : def.displayLabel).left(128)));
        // The name cell can be read but not edited or selected; accept finds the field by this
        // text.
        auto* name = new QTableWidgetItem(def.name.left(32));
        name->setFlags(Qt::ItemIsEnabled);
        grid_->setItem(f, kNameColumn, name);
    }
    grid_->horizontalHeader()->setStretchLastSection(false);
    grid_->horizontalHeader()->setSectionResizeMode(kCaptionColumn, QHeaderView::Stretch);

    auto* ok = new QPushButton(QStringLiteral("ΟΚ"), this);
    ok->setObjectName(QStringLiteral("OKBtn2"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &TEdVisFldsF::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid_);
    layout->addLayout(buttons);
    resize(420, 360);
}

// dataset_ is a QPointer, so if the dataset is destroyed while the dialog is open it reads null
// and nothing is written. Rows whose name is not found are skipped.
void TEdVisFldsF::accept() {
    if (dataset_) {
        for (int r = 0; r < grid_->rowCount(); ++r) {
            const int field = dataset_->FindField(grid_->item(r, kNameColumn)->text());
            if (field < 0) continue;
            FieldDef& def = dataset_->FieldSettings(field);
            def.visible = grid_->item(r, kVisColumn)->checkState() == Qt::Checked;
            def.displayLabel = grid_->item(r, kCaptionColumn)->text();
        }
    }
    QDialog::accept();
}

// Returns true whenever OK closes the dialog, whether or not any value differs.
bool EditVisibleFieldsOf(Dataset* dataset, QWidget* parent) {
    if (!dataset || dataset->FieldCount() == 0) return false;
    TEdVisFldsF editor(dataset, parent);
    return editor.exec() == QDialog::Accepted;
}

}  // namespace velmora
