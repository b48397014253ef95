/*
 * Lets the user pick one textbook among those distributed for a class, with the current one
 * highlighted. The list loads on the first show and moves to the current code. Every way of
 * choosing goes through Choose, which stores the current row's trimmed ID and accepts: a double
 * click, the button, or an Enter that the base form leaves unhandled. ChooseTextbookFor runs the
 * window modally and returns that ID only when the window is accepted.
 */
#include "student/textbook_choice.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "controls/data_grid.h"
#include "data/data_hooks.h"
#include "data/db_error.h"
#include "data/field_access.h"
#include "data/query_dataset.h"
#include "data/session.h"
#include "data/statements.h"
#include "student/student_windows.h"
#include "util/strings.h"

namespace velmora {

TxPickMedF::TxPickMedF(const Session& session, const QString& classCode, const QString& currentCode,
                       QWidget* parent)
    : TF102Form(parent), classCode_(classCode), currentCode_(currentCode.trimmed()) {
    setObjectName(QStringLiteral("TxPickMedF"));
    setWindowTitle(QStringLiteral("Επιλογή Συγγράμματος"));
    list_ = new TETASTA(this);
    list_->SetSocket(session.Socket());
    list_->SetEditMode(QStringLiteral("Read Only"));
    list_->SetFastFields({QStringLiteral("ID,1,8"), QStringLiteral("ISBN,1,12"), QStringLiteral("DEPTID,1,2"),
                          QStringLiteral("DSC,1,64"), QStringLiteral("TYP,1,2"), QStringLiteral("AUTHOR,1,64"),
                          QStringLiteral("OIKOS,1,32"), QStringLiteral("TOPOSPUB,1,24"), QStringLiteral("YRPUB,1,8"),
                          QStringLiteral("DISTR_EPISTR,1,1")});
    grid_ = new TETwwDBGrid(this);
    grid_->setObjectName(QStringLiteral("DBG1"));
    grid_->SetDataset(list_);
    grid_->Model()->cellStyleHook = [this](int row, int field, int role) -> QVariant {
        // Only the title cell of the current textbook's row turns aqua. With no current code,
        // nothing is coloured.
        if (role != Qt::BackgroundRole || currentCode_.isEmpty()) return {};
        if (FieldNameAt(*list_, field) != QLatin1String("DSC")) return {};
        return RowText(*list_, row, QStringLiteral("ID")).trimmed() == currentCode_ ? Background(cell::kAqua)
                                                                                    : QVariant();
    };
    // The clicked cell's index is ignored; Choose reads the dataset's current row.
    connect(grid_, &QAbstractItemView::doubleClicked, this, [this] { Choose(); });
    btnChoose_ = new QPushButton(QStringLiteral("Επιλογή Συγγράμματος"), this);
    btnChoose_->setObjectName(QStringLiteral("btnChoose"));
    connect(btnChoose_, &QPushButton::clicked, this, [this] { Choose(); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid_);
    layout->addWidget(btnChoose_);
    resize(900, 360);
}

TxPickMedF::~TxPickMedF() {
    // The base window forgets a dataset when it is destroyed, so it goes
    // while the base window is still whole.
    grid_->SetDataset(nullptr);
    delete list_;
}

QString TxPickMedF::ListSQL(const QString& classCode) {
    // Joins the class's distribution rows (MED_DISTR by CLID) to MEDIA. EPISTR is renamed
    // DISTR_EPISTR to match the fast field of that name, though LoadList does not show it.
    return QStringLiteral(
               "select  m.ID,m.ISBN,m.DEPTID,m.DSC,m.TYP,  m.AUTHOR,m.OIKOS,m.TOPOSPUB,m.YRPUB,  d.EPISTR as "
               "DISTR_EPISTR "
               "  from MED_DISTR d , MEDIA m   where d.MEDID=m.ID and d.CLID=") +
           SQLQuote(classCode);
}

void TxPickMedF::LoadList() {
    try {
        OpenSQL(*list_, ListSQL(classCode_));
    } catch (const DbError& e) {
        DataShowMess(e.message());
        return;
    }
    SetGridColumns(*grid_, {{QStringLiteral("ID"), QStringLiteral("Κωδ"), 8, {}},
                            {QStringLiteral("DSC"), QStringLiteral("Τίτλος"), 40, {}},
                            {QStringLiteral("AUTHOR"), QStringLiteral("Συγγραφέας"), 30, {}},
                            {QStringLiteral("OIKOS"), QStringLiteral("Εκδοτ_Οίκος"), 12, {}},
                            {QStringLiteral("TOPOSPUB"), QStringLiteral("Έκδοση"), 14, {}},
                            {QStringLiteral("YRPUB"), QStringLiteral("Έτος"), 5, {}},
                            {QStringLiteral("ISBN"), QStringLiteral("ISBN"), 12, {}}});
    // Moving to the current textbook's row means a Choose with no other movement picks the same
    // textbook again.
    if (!currentCode_.isEmpty()) list_->Locate(QStringLiteral("ID"), currentCode_);
    grid_->setFocus();
}

void TxPickMedF::Choose() {
    // With an inactive or empty list the answer is empty, yet the window still accepts.
    // ChooseTextbookFor then returns empty, just as it does for a cancel.
    answer_ = list_->Active() && !list_->IsEmpty() ? VarStr(list_->Value(QStringLiteral("ID"))).trimmed() : QString();
    accept();
}

void TxPickMedF::showEvent(QShowEvent* event) {
    TF102Form::showEvent(event);
    if (loaded_) return;
    loaded_ = true;
    LoadList();
}

bool TxPickMedF::PreviewKey(QWidget* focused, QKeyEvent* event) {
    // The base window's keys first; an Enter it leaves alone (the grid's)
    // makes the choice.
    if (TF102Form::PreviewKey(focused, event)) return true;
    const int key = event->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        Choose();
        return true;
    }
    return false;
}

QString ChooseTextbookFor(const Session& session, const QString& classCode, const QString& currentCode) {
    TxPickMedF window(session, classCode, currentCode);
    // Escape or closing the window yields empty. Only an accepted window has an answer set by
    // Choose.
    if (window.exec() != QDialog::Accepted) return {};
    return window.Answer();
}

}  // namespace velmora
