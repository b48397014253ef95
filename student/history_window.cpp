/*
 * Shows a student's registrations, newest first, in the upper grid and the classes of the current
 * registration in the lower grid, with passing final grades tinted. The constructor builds two
 * read-only datasets on the session socket and ties the registrations' afterScroll to LoadClasses,
 * so moving through registrations reloads the lower grid. No query runs until the first showEvent,
 * which fills the code and name boxes and calls LoadRegistrations. ShowDeclHistory runs the window
 * modally, and only for the logged-in student's own code.
 */
#include "student/history_window.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

#include "controls/data_grid.h"
#include "controls/print_hooks.h"
#include "data/data_hooks.h"
#include "data/db_error.h"
#include "data/field_access.h"
#include "data/query_dataset.h"
#include "data/statements.h"
#include "domain/grades.h"
#include "data/session.h"
#include "student/student_windows.h"
#include "util/strings.h"

namespace velmora {

TShowDhlOneF::TShowDhlOneF(const Session& session, const QString& studentCode, QWidget* parent)
    : QDialog(parent), session_(session), studentCode_(studentCode) {
    setObjectName(QStringLiteral("TShowDhlOneF"));
    setWindowTitle(QStringLiteral("Εμφάνιση Δηλώσεων"));
    registrations_ = new TETASTA(this);
    registrations_->SetSocket(session_.Socket());
    registrations_->SetEditMode(QStringLiteral("Read Only"));
    registrations_->SetSQL(RegistrationsSQL());
    classes_ = new TETASTA(this);
    classes_->SetSocket(session_.Socket());
    classes_->SetEditMode(QStringLiteral("Read Only"));
    classes_->SetSQL(ClassesSQL());
    // This fires on each change of the current registration row. LoadClasses skips the query when
    // the registration id is unchanged and the classes dataset is still open.
    registrations_->afterScroll = [this](Dataset&) { LoadClasses(); };

    regGrid_ = new TETwwDBGrid(this);
    regGrid_->setObjectName(QStringLiteral("DBGReg"));
    regGrid_->SetDataset(registrations_);
    classGrid_ = new TETwwDBGrid(this);
    classGrid_->setObjectName(QStringLiteral("DBGClasses"));
    classGrid_->SetDataset(classes_);
    // The hook answers only the background role of the DEG column. The empty QVariant leaves the
    // grid's default look, so only grades that IsPassGrade accepts turn lime.
    classGrid_->Model()->cellStyleHook = [this](int row, int field, int role) -> QVariant {
        if (role != Qt::BackgroundRole || FieldNameAt(*classes_, field) != QLatin1String("DEG")) return {};
        return IsPassGrade(RowFloat(*classes_, row, QStringLiteral("DEG"))) ? Background(cell::kLime) : QVariant();
    };
    splitter_ = new QSplitter(Qt::Vertical, this);
    splitter_->addWidget(regGrid_);
    splitter_->addWidget(classGrid_);

    edCode_ = new QLineEdit(this);
    edCode_->setObjectName(QStringLiteral("edCode"));
    edCode_->setReadOnly(true);
    edName_ = new QLineEdit(this);
    edName_->setObjectName(QStringLiteral("edName"));
    edName_->setReadOnly(true);
    btnPrint_ = new QPushButton(QStringLiteral("Εκτύπωση"), this);
    btnPrint_->setObjectName(QStringLiteral("btnPrint"));
    btnPrint_->setToolTip(QStringLiteral("Εκτύπωση Δήλωσης"));
    connect(btnPrint_, &QPushButton::clicked, this, [this] { PrintClick(); });

    auto* boxes = new QFormLayout;
    boxes->addRow(QStringLiteral("Κωδικός :"), edCode_);
    boxes->addRow(QStringLiteral("Ονοματεπώνυμο :"), edName_);
    auto* top = new QHBoxLayout;
    top->addLayout(boxes);
    top->addWidget(btnPrint_, 0, Qt::AlignTop);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(splitter_);
    resize(860, 620);
}

TShowDhlOneF::~TShowDhlOneF() {
    // The datasets go with the window; no class list is loaded on the way.
    registrations_->afterScroll = nullptr;
}

// The student code is bound as :stid rather than spliced into the text. Ordering by DT descending
// puts the newest registration at the head of the grid.
QString TShowDhlOneF::RegistrationsSQL() {
    return QStringList{QStringLiteral("select c1.* "), QStringLiteral("from STUDREG c1"),
                       QStringLiteral("where stid = :stid"), QStringLiteral("order by c1.DT DESC")}
        .join(QLatin1Char('\n'));
}

// Returns one row per CLASSD entry of registration :streg, joined through CLASS to DEPTPRG to get
// its DIMO. XCLASSNAME keeps the first 60 characters of what F_CLASSD_DEPTPRGNAME returns for the
// row's ID.
QString TShowDhlOneF::ClassesSQL() {
    return QStringList{QStringLiteral("select c1.ROWID,c1.*, c3.DIMO,"),
                       QStringLiteral("SUBSTR(F_CLASSD_DEPTPRGNAME(c1.ID),1,60) as XCLASSNAME"),
                       QStringLiteral(" from CLASSD c1, CLASS c2, DEPTPRG c3"),
                       QStringLiteral("where streg = :streg"),
                       QStringLiteral("and c1.CLID=c2.ID and c2.PRGID=c3.ID"),
                       QStringLiteral("order by CLID")}
        .join(QLatin1Char('\n'));
}

void TShowDhlOneF::LoadRegistrations() {
    registrations_->SetParam(QStringLiteral("stid"), studentCode_);
    // On a query error the message is shown and the method returns before the columns are set and
    // before LoadClasses runs.
    try {
        OpenQuery(*registrations_);
    } catch (const DbError& e) {
        DataShowMess(e.message());
        return;
    }
    SetGridColumns(*regGrid_, {{QStringLiteral("DT"), QStringLiteral("Ημνία"), 0, {}},
                               {QStringLiteral("PERID"), QStringLiteral("Περ"), 0, {}},
                               {QStringLiteral("FINALIZED"), QStringLiteral("Ορ"), 0, {}},
                               {QStringLiteral("SEM"), QStringLiteral("Εξ"), 2, {}},
                               {QStringLiteral("PLMATH"), QStringLiteral("Συν.Μαθ"), 2, {}},
                               {QStringLiteral("PLTH"), QStringLiteral("Θ"), 3, {}},
                               {QStringLiteral("PLER"), QStringLiteral("Ερ"), 3, {}},
                               {QStringLiteral("DMSYN"), QStringLiteral("Συν.ΔΜ"), 2, {}},
                               {QStringLiteral("DMTH"), QStringLiteral("Θ"), 3, {}},
                               {QStringLiteral("DMER"), QStringLiteral("Ερ"), 3, {}}});
    // Forgetting the shown id makes the next LoadClasses query again even when the new current row
    // has the same id as before, as happens when the same list is reloaded.
    shownRegistration_ = -1;
    LoadClasses();
}

void TShowDhlOneF::LoadClasses() {
    // Both an empty list and a NULL ID give NoInt, which closes the classes dataset and so empties
    // the lower grid.
    const int registration = IsEmptyDS(*registrations_) ? NoInt : FieldIntNull(*registrations_, QStringLiteral("ID"));
    // Both conditions are needed. If the last open failed, Active() is false and the same
    // registration is queried again rather than left blank.
    if (registration == shownRegistration_ && classes_->Active()) return;
    shownRegistration_ = registration;
    if (registration == NoInt) {
        classes_->Close();
        return;
    }
    classes_->SetParam(QStringLiteral("streg"), registration);
    try {
        OpenQuery(*classes_);
    } catch (const DbError& e) {
        DataShowMess(e.message());
        return;
    }
    // Both the three partial grade columns and the final grade use this two-decimal pattern. DIMO
    // gets its own one-decimal pattern.
    const QString grade = QStringLiteral("#.#0");
    SetGridColumns(*classGrid_, {{QStringLiteral("CLID"), QStringLiteral("Κωδ.Τάξης"), 0, {}},
                                 {QStringLiteral("XCLASSNAME"), QStringLiteral("Περιγραφή Μαθήματος"), 30, {}},
                                 {QStringLiteral("DEG1"), QStringLiteral("Βαθ. 1"), 6, grade},
                                 {QStringLiteral("DEG2"), QStringLiteral("Βαθ. 2"), 6, grade},
                                 {QStringLiteral("DEG3"), QStringLiteral("Βαθ. 3"), 6, grade},
                                 {QStringLiteral("DEG"), QStringLiteral("Τελ.Βαθμός"), 0, grade},
                                 {QStringLiteral("GRP"), QStringLiteral("Γκ"), 0, {}},
                                 {QStringLiteral("TELIKO"), QStringLiteral("Τελ"), 0, {}},
                                 {QStringLiteral("DIMO"), QStringLiteral("ΔΜ"), 4, QStringLiteral("#.0")}});
}

void TShowDhlOneF::PrintClick() {
    // Nothing is printed unless there is a current registration with a non-NULL ID.
    if (IsEmptyDS(*registrations_) || FieldIntNull(*registrations_, QStringLiteral("ID")) == NoInt) return;
    // The print service may be unset. In that case the user gets PrintingNotAvailableText instead
    // of a print.
    const auto& print = session_.Services().showDeclPrint;
    if (!print) {
        DataShowMess(PrintingNotAvailableText());
        return;
    }
    // The plain copy, with the void mark, in preview.
    try {
        print(session_, studentCode_, QString::number(FieldInt(*registrations_, QStringLiteral("ID"))), false);
    } catch (const DbError& e) {
        DataShowMess(e.message());
    }
}

void TShowDhlOneF::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // With loaded_, the boxes are filled and the list is queried only on the first show, so later
    // shows keep the current rows.
    if (loaded_) return;
    loaded_ = true;
    edCode_->setText(studentCode_);
    // The name comes from the session user and not from the rows. This agrees only because
    // ShowDeclHistory accepts the student's own code alone.
    edName_->setText(session_.UserFullName());
    LoadRegistrations();
}

bool ShowDeclHistory(const Session& session, const QString& studentCode) {
    // When IsOwnLoadedStudent rejects the code, no window is created and the function returns
    // false.
    if (!IsOwnLoadedStudent(session, studentCode)) return false;
    TShowDhlOneF window(session, studentCode);
    window.exec();
    return true;
}

}  // namespace velmora
