/*
 * Two modal windows over the groups of a class. TxMakeGroupsF lists the class's students from
 * CLASSD joined to STUD, filtered by one group or by kAll, and moves the selected rows to a target
 * group with one update statement per row. Its groups button opens TxEDITGRPSF and then rebuilds
 * both group lists. TxEDITGRPSF edits the class's CLGRP rows in a cached dataset, showing each
 * row's STAFFIDS as "code-name" entries looked up in a STAFF name map. Each window loads its data
 * only on its first showEvent, and the Show functions run it modally on the stack.
 */
#include "staff/groups.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "data/comma_text.h"
#include "data/data_hooks.h"
#include "data/db_error.h"
#include "data/field_access.h"
#include "data/query_dataset.h"
#include "data/session.h"
#include "data/sql_helpers.h"
#include "data/statements.h"
#include "dialogs/message_window.h"
#include "domain/class_record.h"
#include "domain/staff_rules.h"
#include "staff/grade_entry.h"
#include "staff/staff_picker.h"
#include "staff/staff_windows.h"
#include "util/strings.h"

namespace velmora {

namespace {
// First entry of the filter list; StudentsSQL treats it, like an empty text, as no group
// condition.
const QString kAll = QStringLiteral("Όλα");
}

// ---- Moving students between groups

TxMakeGroupsF::TxMakeGroupsF(Session& session, const QString& classCode, QWidget* parent)
    : TF102Form(parent), session_(session), classCode_(classCode) {
    setObjectName(QStringLiteral("TxMakeGroupsF"));
    setWindowTitle(QStringLiteral("Χωρισμός Τάξης Σε Γκρουπ"));
    q1_ = new TETASTA(this);
    q1_->setObjectName(QStringLiteral("Q1"));
    q1_->SetSocket(session_.Socket());
    // Read-only: group changes are sent only as statements by MoveSelected, never through the
    // grid.
    q1_->SetEditMode(QStringLiteral("Read Only"));
    cbFilter_ = new QComboBox(this);
    cbFilter_->setObjectName(QStringLiteral("cbFilter"));
    cbFilter_->setMinimumContentsLength(6);
    cbTarget_ = new QComboBox(this);
    cbTarget_->setObjectName(QStringLiteral("cbTarget"));
    cbTarget_->setMinimumContentsLength(6);
    auto* btnGroups = new QPushButton(QStringLiteral("Διαθέσιμα Γκρουπ"), this);
    btnGroups->setObjectName(QStringLiteral("btnGroups"));
    auto* btnMove = new QPushButton(QStringLiteral("Μετακίνηση επιλεγμένων σε Γκρουπ >>"), this);
    btnMove->setObjectName(QStringLiteral("btnMove"));
    lblCount_ = new QLabel(this);
    StyleCountBox(lblCount_);
    // Each filter change reloads the list; LoadGroupLists blocks this signal while refilling, so
    // the reload runs once at its end.
    connect(cbFilter_, &QComboBox::currentTextChanged, this, [this] { LoadStudents(); });
    connect(btnGroups, &QPushButton::clicked, this, [this] { AvailableGroupsClick(); });
    connect(btnMove, &QPushButton::clicked, this, [this] { MoveSelected(); });
    grid_ = new StaffGrid(this);
    grid_->setObjectName(QStringLiteral("DBG1"));
    grid_->SetDataset(q1_);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Extended selection lets MoveSelected collect several rows in one move.
    grid_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Εμφάνιση Γκρουπ :"), this));
    top->addWidget(cbFilter_);
    top->addWidget(btnGroups);
    top->addWidget(btnMove);
    top->addWidget(cbTarget_);
    top->addWidget(lblCount_);
    top->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(grid_, 1);
    resize(720, 520);
}

TxMakeGroupsF::~TxMakeGroupsF() = default;

// Returns all of the class's students when group is empty or kAll, else adds a GRP condition with
// the quoted group. Rows are ordered by student name.
QString TxMakeGroupsF::StudentsSQL(const QString& classCode, const QString& group) {
    QString sql = QStringLiteral(
                      "select c1.ID, c1.STID, c1.CLID, c1.GRP, c2.DSC  from CLASSD c1, STUD c2  where c1.STID=c2.ID  "
                      "and c1.CLID=") +
                  SQLQuote(classCode);
    if (!group.isEmpty() && group != kAll) sql += QStringLiteral(" AND ") + QStringLiteral(" c1.GRP=") + SQLQuote(group);
    return sql + QStringLiteral(" order by c2.DSC  ");
}

// One update per ID, each ending in ";\n"; e.g. IDs {7, 9} and group B give two statements. The
// GRP<> condition skips rows already in the group. An empty list gives empty text, which
// MoveSelected never sends.
QString TxMakeGroupsF::MoveStatements(const QList<qlonglong>& ids, const QString& group) {
    QString text;
    for (const qlonglong id : ids) {
        text += QStringLiteral("update CLASSD set GRP=") + SQLQuote(group) + QStringLiteral(" where ID=") +
                QString::number(id) + QStringLiteral(" and GRP<>") + SQLQuote(group) + QStringLiteral(";\n");
    }
    return text;
}

void TxMakeGroupsF::LoadGroupLists() {
    QStringList groups;
    try {
        // On a read failure the message is shown and the lists are built from no groups, leaving
        // only kAll in the filter.
        groups = FromCommaText(ClassGroupsText(session_, classCode_));
    } catch (const DbError& e) {
        DataShowMess(e.message());
    }
    // Drops blank entries of the comma text so no empty group is offered.
    groups.removeAll(QString());
    {
        const QSignalBlocker block(cbFilter_);
        cbFilter_->clear();
        cbFilter_->addItem(kAll);
        cbFilter_->addItems(groups);
        cbFilter_->setCurrentIndex(0);
    }
    cbTarget_->clear();
    cbTarget_->addItems(groups);
    // Preselects the second group when there are two or more (groups A, B gives B), the only one
    // when there is one, and nothing (-1, empty text) when there are none.
    cbTarget_->setCurrentIndex(groups.size() >= 2 ? 1 : (groups.isEmpty() ? -1 : 0));
    LoadStudents();
}

void TxMakeGroupsF::LoadStudents() {
    try {
        OpenSQL(*q1_, StudentsSQL(classCode_, cbFilter_->currentText()));
    } catch (const DbError& e) {
        DataShowMess(e.message());
        return;
    }
    // The count is of the rows under the current filter, not of the whole class.
    lblCount_->setText(QString::number(q1_->RecordCount()));
    SetStaffColumns(*grid_, {{QStringLiteral("DSC"), QStringLiteral("Ονοματεπώνυμο"), 35, {}},
                             {QStringLiteral("GRP"), QStringLiteral("Γκρουπ"), 1, {}}});
    // After the reopen the old row indexes point at other records, so the selection is dropped.
    grid_->clearSelection();
}

// Replaces the selection with every row whose trimmed STID appears in students; the list must hold
// trimmed codes, as matching is exact.
void TxMakeGroupsF::SelectStudents(const QStringList& students) {
    grid_->clearSelection();
    QItemSelectionModel* selection = grid_->selectionModel();
    for (int row = 0; row < q1_->RecordCount(); ++row) {
        if (students.contains(RowText(*q1_, row, QStringLiteral("STID")).trimmed()))
            selection->select(grid_->model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

void TxMakeGroupsF::MoveSelected() {
    const QString group = cbTarget_->currentText();
    QList<qlonglong> ids;
    for (const QModelIndex& index : grid_->selectionModel()->selectedRows()) {
        bool ok = false;
        // Rows whose ID does not parse as an integer are left out of the move.
        const qlonglong id = RowText(*q1_, index.row(), QStringLiteral("ID")).toLongLong(&ok);
        if (ok) ids.append(id);
    }
    // Nothing is sent when no usable row is selected.
    if (ids.isEmpty()) return;
    try {
        ExecStamped(session_, MoveStatements(ids, group), 0);
    } catch (const DbError& e) {
        DataShowMess(e.message());
    }
    // Reloads after success or failure, so the grid shows what the database now holds.
    LoadStudents();
}

void TxMakeGroupsF::AvailableGroupsClick() {
    // Runs modally; once it closes, the group lists are rebuilt, picking up created or deleted
    // groups and resetting the filter to kAll.
    ShowEditGroups(session_, classCode_);
    LoadGroupLists();
}

void TxMakeGroupsF::showEvent(QShowEvent* event) {
    TF102Form::showEvent(event);
    // Loads only on the first show; later shows keep the current filter and rows.
    if (shown_) return;
    shown_ = true;
    LoadGroupLists();
}

// ---- The groups of a class

TxEDITGRPSF::TxEDITGRPSF(Session& session, const QString& classCode, QWidget* parent)
    : TF102Form(parent), session_(session), classCode_(classCode) {
    setObjectName(QStringLiteral("TxEDITGRPSF"));
    setWindowTitle(QStringLiteral("Δημιουργία/Διαγραφή Γκρουπ"));
    q1_ = new TETASTA(this);
    q1_->setObjectName(QStringLiteral("Q1"));
    q1_->SetSocket(session_.Socket());
    // Cached rows written back to DT.CLGRP by their ID key.
    q1_->SetEditMode(QStringLiteral("Cached"));
    q1_->SetUpdateTableName(QStringLiteral("DT.CLGRP"));
    q1_->SetPrimeFields({QStringLiteral("ID")});
    // New rows are tied to this window's class.
    q1_->onNewRecord = [this](Dataset& dataset) { dataset.SetValue(QStringLiteral("CLID"), classCode_); };
    // Keeps the teacher list in step with the current row as it moves.
    q1_->afterScroll = [this](Dataset&) { RefreshTeachers(); };
    grid_ = new StaffGrid(this);
    grid_->setObjectName(QStringLiteral("DBG1"));
    grid_->SetDataset(q1_);
    grid_->setEditTriggers(kTypingEditTriggers);
    grid_->SetEditableFields({QStringLiteral("GRP"), QStringLiteral("DSC"), QStringLiteral("COMM"),
                              QStringLiteral("ID"), QStringLiteral("STAFFIDS")});
    teachers_ = new QListWidget(this);
    teachers_->setObjectName(QStringLiteral("lbStaff"));
    auto* add = new QPushButton(QStringLiteral("+"), this);
    add->setObjectName(QStringLiteral("btnAddStaff"));
    auto* remove = new QPushButton(QStringLiteral("-"), this);
    remove->setObjectName(QStringLiteral("btnRemoveStaff"));
    connect(add, &QPushButton::clicked, this, [this] { AddTeacherClick(); });
    connect(remove, &QPushButton::clicked, this, [this] { RemoveTeacherClick(); });
    // Table binding each navigator button to its member function.
    struct Nav {
        const char* name;
        QString caption;
        void (TxEDITGRPSF::*click)();
    };
    auto* navigator = new QHBoxLayout;
    for (const Nav& nav : {Nav{"btnInsert", QStringLiteral("Νέο"), &TxEDITGRPSF::InsertGroup},
                           Nav{"btnDelete", QStringLiteral("Διαγραφή"), &TxEDITGRPSF::DeleteGroup},
                           Nav{"btnPost", QStringLiteral("Αποθήκευση"), &TxEDITGRPSF::PostGroup},
                           Nav{"btnCancel", QStringLiteral("Ακύρωση"), &TxEDITGRPSF::CancelGroup}}) {
        auto* button = new QPushButton(nav.caption, this);
        button->setObjectName(QString::fromLatin1(nav.name));
        const auto click = nav.click;
        // click is copied so each lambda holds its own member pointer.
        connect(button, &QPushButton::clicked, this, [this, click] { (this->*click)(); });
        navigator->addWidget(button);
    }
    navigator->addStretch();
    auto* staffButtons = new QVBoxLayout;
    staffButtons->addWidget(add);
    staffButtons->addWidget(remove);
    staffButtons->addStretch();
    auto* staffRow = new QHBoxLayout;
    staffRow->addWidget(teachers_, 1);
    staffRow->addLayout(staffButtons);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(navigator);
    layout->addWidget(grid_, 3);
    layout->addWidget(new QLabel(QStringLiteral("Άλλοι υπεύθυνοι για το Γκρουπ"), this));
    layout->addLayout(staffRow, 1);
    resize(900, 520);
}

TxEDITGRPSF::~TxEDITGRPSF() = default;

QString TxEDITGRPSF::GroupsSQL(const QString& classCode) {
    // cCNT is the server's count for each group, read through F_CLGRP_CNT.
    return QStringLiteral("select c1.*, F_CLGRP_CNT(c1.CLID,c1.GRP) as cCNT  from CLGRP c1 where CLID=") +
           SQLQuote(classCode) + QStringLiteral(" order by GRP ");
}

// Maps trimmed staff ID to name. On failure the message is shown and the map stays empty or
// partial, so names show blank.
void TxEDITGRPSF::LoadStaffNames() {
    staffNames_.clear();
    try {
        auto q = NewQuery(session_);
        OpenSQL(*q, QStringLiteral("select ID, DSC from STAFF"));
        for (int row = 0; row < q->RecordCount(); ++row)
            staffNames_.insert(RowText(*q, row, QStringLiteral("ID")).trimmed(), RowText(*q, row, QStringLiteral("DSC")));
    } catch (const DbError& e) {
        DataShowMess(e.message());
    }
}

void TxEDITGRPSF::LoadGroups() {
    try {
        OpenSQL(*q1_, GroupsSQL(classCode_));
    } catch (const DbError& e) {
        DataShowMess(e.message());
        return;
    }
    SetStaffColumns(*grid_, {{QStringLiteral("GRP"), QStringLiteral("Γκρουπ"), 2, {}},
                             {QStringLiteral("DSC"), QStringLiteral("Περιγραφή"), 25, {}},
                             {QStringLiteral("COMM"), QStringLiteral("Σχόλια"), 40, {}},
                             {QStringLiteral("CCNT"), QStringLiteral("Πλήθος"), 10, {}},
                             {QStringLiteral("CLID"), QStringLiteral("CLID"), 12, {}},
                             {QStringLiteral("ID"), QStringLiteral("ID"), 16, {}},
                             {QStringLiteral("STAFFIDS"), QStringLiteral("STAFFIDS"), 128, {}}});
    // The reopen moves the current row, so the list is redrawn for it here as well.
    RefreshTeachers();
}

// Clears first, so an empty or closed dataset leaves the list empty. Each code shows as
// "code-name"; a code missing from the map shows as "code-".
void TxEDITGRPSF::RefreshTeachers() {
    teachers_->clear();
    if (!q1_->Active() || q1_->IsEmpty()) return;
    // No statement here: this runs while the current row moves.
    for (const QString& code : StaffIdsList(VarStr(q1_->Value(QStringLiteral("STAFFIDS")))))
        teachers_->addItem(code + u'-' + staffNames_.value(code));
}

void TxEDITGRPSF::AddTeacher(const QString& code) {
    // A blank code, or no current row, changes nothing.
    if (code.trimmed().isEmpty() || !q1_->Active() || q1_->IsEmpty()) return;
    // An unknown code reloads the whole map so a newly added staff member gets its name.
    if (!staffNames_.contains(code.trimmed())) LoadStaffNames();
    try {
        // The row stays in edit until PostGroup writes it or CancelGroup drops it.
        if (!q1_->IsEditing()) q1_->Edit();
        q1_->SetValue(QStringLiteral("STAFFIDS"), AddStaffId(VarStr(q1_->Value(QStringLiteral("STAFFIDS"))), code));
    } catch (const DbError& e) {
        DataShowMess(e.message());
    }
    RefreshTeachers();
}

void TxEDITGRPSF::AddTeacherClick() {
    // The program's own staff list when it installs one, else the plain one.
    const auto& pick = session_.Windows().pickStaff;
    AddTeacher(pick ? pick(session_) : PickStaffMember(session_));
}

void TxEDITGRPSF::RemoveTeacherClick() {
    QListWidgetItem* item = teachers_->currentItem();
    if (item == nullptr || !q1_->Active() || q1_->IsEmpty()) return;
    // The code is the text before the first '-', e.g. "12-Name" gives "12".
    const QString code = item->text().section(u'-', 0, 0);
    try {
        if (!q1_->IsEditing()) q1_->Edit();
        q1_->SetValue(QStringLiteral("STAFFIDS"), RemoveStaffId(VarStr(q1_->Value(QStringLiteral("STAFFIDS"))), code));
    } catch (const DbError& e) {
        DataShowMess(e.message());
    }
    RefreshTeachers();
}

void TxEDITGRPSF::InsertGroup() {
    try {
        // A pending edit is posted first; if that throws, Append is skipped with it.
        if (q1_->IsEditing()) q1_->Post();
        q1_->Append();
    } catch (const DbError& e) {
        DataShowMess(e.message());
    }
}

void TxEDITGRPSF::DeleteGroup() {
    if (!q1_->Active() || q1_->IsEmpty()) return;
    if (!AskConfirm(QStringLiteral("Διαγραφή της εγγραφής;"))) return;
    try {
        // An unsaved new row is just dropped; a saved row first loses any pending edit, then is
        // deleted.
        if (q1_->state() == Dataset::State::kInsert) {
            q1_->Cancel();
        } else {
            if (q1_->IsEditing()) q1_->Cancel();
            q1_->Delete();
        }
    } catch (const DbError& e) {
        DataShowMess(e.message());
    }
    // Reloads even after a failure, so the grid matches the server.
    LoadGroups();
}

void TxEDITGRPSF::PostGroup() {
    if (!q1_->Active() || !q1_->IsEditing()) return;
    // Read before Post, which ends the insert state.
    const bool inserting = q1_->state() == Dataset::State::kInsert;
    try {
        q1_->Post();
    } catch (const DbError& e) {
        DataShowMess(e.message());
        return;
    }
    // The database gives a new group its ID and count; read them back so the
    // row can be changed or deleted by its key.
    if (inserting) {
        // Kept before LoadGroups reopens the dataset, so Locate can return to the new row by its
        // group name.
        const QString group = VarStr(q1_->Value(QStringLiteral("GRP")));
        LoadGroups();
        q1_->Locate(QStringLiteral("GRP"), group);
    }
}

void TxEDITGRPSF::CancelGroup() {
    if (q1_->Active() && q1_->IsEditing()) q1_->Cancel();
    // Cancel restores the old STAFFIDS, so the list is redrawn from them.
    RefreshTeachers();
}

void TxEDITGRPSF::showEvent(QShowEvent* event) {
    TF102Form::showEvent(event);
    if (shown_) return;
    shown_ = true;
    // Names first, so the first RefreshTeachers inside LoadGroups can show them.
    LoadStaffNames();
    LoadGroups();
}

void ShowMakeGroups(Session& session, const QString& classCode) {
    // A blank class code opens no window.
    if (classCode.trimmed().isEmpty()) return;
    // Lives on the stack: exec blocks until it closes, then it is destroyed.
    TxMakeGroupsF window(session, classCode);
    window.exec();
}

void ShowEditGroups(Session& session, const QString& classCode) {
    TxEDITGRPSF window(session, classCode);
    window.exec();
}

}  // namespace velmora
