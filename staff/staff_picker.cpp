/*
 * A modal dialog that lists staff members from the STAFF table in a read-only grid, filtered by
 * what is typed, and returns the ID of the chosen row. The full list is loaded on the first show
 * and reloaded each time Enter is pressed in the filter box. OK and double-click both accept only
 * when the current row has a non-empty ID, so an empty result keeps the dialog open.
 * PickStaffMember runs it modally and reads the code before the dialog is destroyed.
 */
#include "staff/staff_picker.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "data/data_hooks.h"
#include "data/db_error.h"
#include "data/query_dataset.h"
#include "data/session.h"
#include "data/statements.h"
#include "staff/staff_windows.h"
#include "util/strings.h"

namespace velmora {

TxPickStaffF::TxPickStaffF(Session& session, QWidget* parent) : QDialog(parent), session_(session) {
    setObjectName(QStringLiteral("TxPickStaffF"));
    setWindowTitle(QStringLiteral("Επιλογή Προσωπικού"));
    // The dialog owns this read-only dataset; the grid displays it, and ChosenCode reads its
    // current row.
    q1_ = new TETASTA(this);
    q1_->SetSocket(session_.Socket());
    q1_->SetEditMode(QStringLiteral("Read Only"));
    edFilter_ = new QLineEdit(this);
    edFilter_->setObjectName(QStringLiteral("edFilter"));
    grid_ = new StaffGrid(this);
    grid_->setObjectName(QStringLiteral("DBG1"));
    grid_->SetDataset(q1_);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OKBtn"));
    auto* cancel = new QPushButton(QStringLiteral("Άκυρο"), this);
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    // With no current row, for example after a filter that found nobody, OK does nothing instead
    // of accepting with an empty code.
    connect(ok, &QPushButton::clicked, this, [this] {
        if (!ChosenCode().isEmpty()) accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(edFilter_, &QLineEdit::returnPressed, this, [this] { LoadStaff(edFilter_->text()); });
    connect(grid_, &QAbstractItemView::doubleClicked, this, [this] {
        if (!ChosenCode().isEmpty()) accept();
    });
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Επώνυμο ή κωδικός :"), this));
    top->addWidget(edFilter_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(grid_, 1);
    layout->addLayout(buttons);
    resize(520, 420);
}

TxPickStaffF::~TxPickStaffF() = default;

void TxPickStaffF::LoadStaff(const QString& typed) {
    QString sql = QStringLiteral("select ID, DSC, UCDSC from STAFF");
    const QString text = typed.trimmed();
    // The name is compared in the form UCDSC holds, capitals without accents, while the code is
    // only upper-cased; an empty or blank text adds no condition.
    if (!text.isEmpty()) {
        sql += QStringLiteral(" where UCDSC like ") + SQLLikeQuote(UpStrNoAccent(text)) + QStringLiteral(" or ID like ") +
               SQLLikeQuote(text.toUpper());
    }
    // On a failed query the error is shown and the columns are not set again.
    try {
        OpenSQL(*q1_, sql + QStringLiteral(" order by UCDSC"));
    } catch (const DbError& e) {
        DataShowMess(e.message());
        return;
    }
    // Set after every successful open, since opening rebuilds the dataset's fields.
    SetStaffColumns(*grid_, {{QStringLiteral("ID"), QStringLiteral("Κωδικός"), 8, {}},
                             {QStringLiteral("DSC"), QStringLiteral("Ονοματεπώνυμο"), 35, {}}});
}

// Empty when the list is closed or has no rows; trimmed so padding never reaches the caller.
QString TxPickStaffF::ChosenCode() const { return CurrentText(*q1_, QStringLiteral("ID")).trimmed(); }

void TxPickStaffF::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only the first show loads the list; later shows keep the filtered result already on screen.
    if (shown_) return;
    shown_ = true;
    LoadStaff(QString());
}

QString PickStaffMember(Session& session) {
    TxPickStaffF dialog(session);
    // The code is read while the dialog still exists; a cancel gives an empty string.
    return dialog.exec() == QDialog::Accepted ? dialog.ChosenCode() : QString();
}

}  // namespace velmora
