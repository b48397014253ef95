/*
 * Lists the logged-in teacher's classes in a read-only grid and runs each class task on the grid's
 * current row: group split, class information, grade delivery, draft and definitive grade sheet
 * printing, announcements and the two grade-entry windows. Each window fills itself on its first
 * show, guarded by loaded_, so building a window runs no query. The class information dialog reads
 * one joined row and copies its fields into disabled edits whose object names carry the field
 * names. Before a grade window opens, the row's CALLGRP and CEDGRP go through ChooseGradeGroups,
 * which opens the TPickGroupF check list only when the choice cannot be made without it.
 */
#include "staff/my_classes.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "controls/print_hooks.h"
#include "data/data_hooks.h"
#include "data/db_error.h"
#include "data/field_access.h"
#include "data/lookup_tables.h"
#include "data/query_dataset.h"
#include "data/session.h"
#include "data/statements.h"
#include "domain/periods.h"
#include "dialogs/message_window.h"
#include "domain/staff_rules.h"
#include "staff/delivery.h"
#include "staff/grade_entry.h"
#include "staff/groups.h"
#include "staff/paper_grades.h"
#include "staff/staff_windows.h"
#include "util/strings.h"

namespace velmora {

namespace {
// Deadlines and deliveries show their day (a delivery also has its time).
const QString kDayFormat = QStringLiteral("dd/mm/yyyy");
}  // namespace

// ---- My classes

TxQV3GroupsF::TxQV3GroupsF(Session& session, QWidget* parent) : TF102Form(parent), session_(session) {
    setObjectName(QStringLiteral("TxQV3GroupsF"));
    setWindowTitle(QStringLiteral("Οι τάξεις μου"));
    q1_ = new TETASTA(this);
    q1_->setObjectName(QStringLiteral("Q1"));
    q1_->SetSocket(session_.Socket());
    q1_->SetEditMode(QStringLiteral("Read Only"));
    grid_ = new StaffGrid(this);
    grid_->setObjectName(QStringLiteral("DBG1"));
    grid_->SetDataset(q1_);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Colours two cells per row and leaves every other role and cell to the grid's defaults. The
    // course name of an inactive class (ISACTIVE "0") turns fuchsia. The department cell turns
    // lime on rows whose trimmed STAFFID is the logged-in user, which is the same test
    // IsResponsible makes on the current row.
    grid_->Model()->cellStyleHook = [this](int row, int field, int role) -> QVariant {
        if (role != Qt::BackgroundRole && role != Qt::ForegroundRole) return {};
        const QString name = FieldNameAt(*q1_, field);
        bool coloured = false;
        QColor colour;
        if (name == QLatin1String("NAME") && RowText(*q1_, row, QStringLiteral("ISACTIVE")) == QLatin1String("0")) {
            coloured = true;
            colour = staffcell::kFuchsia;
        } else if (name == QLatin1String("FDEPTSNAME") &&
                   RowText(*q1_, row, QStringLiteral("STAFFID")).trimmed() == session_.LoginUser()) {
            coloured = true;
            colour = staffcell::kLime;
        }
        if (!coloured) return {};
        return role == Qt::BackgroundRole ? BackgroundOf(colour) : BackgroundOf(Qt::black);
    };

    auto* label = new QLabel(QStringLiteral("Μαθήματα που σας έχουν ανατεθεί"), this);
    cbOnlyActive_ = new QCheckBox(QStringLiteral("Μόνο ενεργές τάξεις"), this);
    cbOnlyActive_->setObjectName(QStringLiteral("cbOnlyActive"));
    // Starts checked, so the first load lists only active classes; each click reloads with the
    // box's new state.
    cbOnlyActive_->setChecked(true);
    connect(cbOnlyActive_, &QCheckBox::clicked, this, [this] { LoadMyClasses(); });
    auto* top = new QHBoxLayout;
    top->addWidget(label);
    top->addSpacing(24);
    top->addWidget(cbOnlyActive_);
    top->addStretch();

    // One entry per button: its object name, caption, member slot and which of the three button
    // strips (0 to 2) it joins. Buttons appear within a strip in the order listed here.
    struct ButtonDef {
        const char* name;
        QString caption;
        void (TxQV3GroupsF::*click)();
        int row;
    };
    const QList<ButtonDef> defs{
        {"btnGroups", QStringLiteral("Χωρισμός τάξης σε Group"), &TxQV3GroupsF::GroupSplitClick, 0},
        {"btnClassInfo", QStringLiteral("Στοιχεία Τάξης"), &TxQV3GroupsF::ClassInfoClick, 0},
        {"btnDeliver", QStringLiteral("Παράδοση Βαθμολογίας"), &TxQV3GroupsF::DeliveryClick, 1},
        {"btnDraftPrint", QStringLiteral("Πρόχειρη Εκτύπωση Βαθμολογίου"), &TxQV3GroupsF::DraftPrintClick, 1},
        {"btnFinalPrint", QStringLiteral("Οριστική Εκτύπωση Βαθμολογίου"), &TxQV3GroupsF::DefinitivePrintClick, 1},
        {"btnAnnouncement", QStringLiteral("Ανακοίνωση"), &TxQV3GroupsF::AnnouncementClick, 0},
        {"btnGradeEntry", QStringLiteral("Εισαγωγή Βαθμολογίας σε κατάσταση"), &TxQV3GroupsF::GradeEntryClick, 2},
        {"btnPaperGrades", QStringLiteral("Εισαγωγή Βαθμολογίας από αταξινόμητα γραπτά"),
         &TxQV3GroupsF::PaperGradesClick, 2},
    };
    QList<QHBoxLayout*> rows{new QHBoxLayout, new QHBoxLayout, new QHBoxLayout};
    for (const ButtonDef& def : defs) {
        auto* button = new QPushButton(def.caption, this);
        button->setObjectName(QString::fromLatin1(def.name));
        // The member pointer is copied out so the lambda captures it by value, because def refers
        // into a list that ends with the constructor.
        const auto click = def.click;
        connect(button, &QPushButton::clicked, this, [this, click] { (this->*click)(); });
        rows[def.row]->addWidget(button);
        // Kept in buttons_ so that Button can find them by object name.
        buttons_.append(button);
    }
    // Button returns nullptr for an unknown name; btnAnnouncement is one of the defs above, so
    // this lookup finds it.
    Button(QStringLiteral("btnAnnouncement"))->setToolTip(QStringLiteral("Εισαγωγή ανακοίνωσης που αφορά το μάθημα"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(grid_, 1);
    // A trailing stretch left-aligns each strip before it joins the main layout.
    for (QHBoxLayout* row : rows) {
        row->addStretch();
        layout->addLayout(row);
    }
    resize(1000, 520);
}

TxQV3GroupsF::~TxQV3GroupsF() = default;

// Linear search by object name over the buttons built in the constructor; returns nullptr when no
// name matches.
QPushButton* TxQV3GroupsF::Button(const QString& objectName) const {
    for (QPushButton* button : buttons_) {
        if (button->objectName() == objectName) return button;
    }
    return nullptr;
}

// Reads the logged-in user's classes, limited to active ones while the box is checked. On a
// database error the message is shown and the column setup is skipped.
void TxQV3GroupsF::LoadMyClasses() {
    try {
        OpenSQL(*q1_, MyClassesSQL(session_.LoginUser(), cbOnlyActive_->isChecked()));
    } catch (const DbError& e) {
        DataShowMess(e.message());
        return;
    }
    // Each entry gives field, caption, width and an optional display format; the deadline (DTDEG*)
    // and delivery (DT*) columns use kDayFormat.
    SetStaffColumns(*grid_, {{QStringLiteral("FDEPTSNAME"), QStringLiteral("Τμήμα"), 12, {}},
                             {QStringLiteral("FPERDSC"), QStringLiteral("Περίοδος"), 20, {}},
                             {QStringLiteral("NAME"), QStringLiteral("Μάθημα"), 30, {}},
                             {QStringLiteral("CNT"), QStringLiteral("Αρ.Δηλ."), 5, {}},
                             {QStringLiteral("DTDEG1"), QStringLiteral("Προθ.Παρ.Πρ"), 10, kDayFormat},
                             {QStringLiteral("DT1"), QStringLiteral("Ημ.Παρ.Πρ"), 10, kDayFormat},
                             {QStringLiteral("DTDEG2"), QStringLiteral("Προθ.Παρ.Α'"), 10, kDayFormat},
                             {QStringLiteral("DT2"), QStringLiteral("Ημ.Παρ.Α'"), 10, kDayFormat},
                             {QStringLiteral("DTDEG3"), QStringLiteral("Προθ.Παρ.Β'"), 10, kDayFormat},
                             {QStringLiteral("DT3"), QStringLiteral("Ημ.Παρ.Β'"), 10, kDayFormat},
                             {QStringLiteral("DT0"), QStringLiteral("Ημ.Παρ.Τελ"), 10, kDayFormat},
                             {QStringLiteral("ID"), QStringLiteral("ID"), 12, {}},
                             {QStringLiteral("CALLGRP"), QStringLiteral("CALLGRP"), 8, {}},
                             {QStringLiteral("CEDGRP"), QStringLiteral("CEDGRP"), 8, {}}});
}

// Trimmed so that the comparisons with the login user and the emptiness tests below are not
// defeated by padding in the field.
QString TxQV3GroupsF::Current(const QString& field) const { return CurrentText(*q1_, field).trimmed(); }

// True only when the current class's STAFFID equals the logged-in user. It gates group splitting
// and definitive printing.
bool TxQV3GroupsF::IsResponsible() const { return Current(QStringLiteral("STAFFID")) == session_.LoginUser(); }

void TxQV3GroupsF::GroupSplitClick() {
    // Any other teacher gets a message naming the responsible staff code instead of the groups
    // window.
    if (!IsResponsible()) {
        DataShowMess(OnlyResponsibleText(Current(QStringLiteral("STAFFID"))));
        return;
    }
    ShowMakeGroups(session_, Current(QStringLiteral("ID")));
}

void TxQV3GroupsF::ClassInfoClick() {
    const QString id = Current(QStringLiteral("ID"));
    // Without a class code, for example on an empty list, no window opens.
    if (!id.isEmpty()) ShowClassInfo(session_, id);
}

void TxQV3GroupsF::DeliveryClick() {
    // The list is read again only when DeliverGrades reports success, so the delivery date columns
    // then show the new delivery.
    if (DeliverGrades(session_, Current(QStringLiteral("ID")))) LoadMyClasses();
}

void TxQV3GroupsF::DraftPrintClick() {
    // The print service is an optional session hook; without it the user gets a message instead of
    // a call. The last argument selects the sheet: 1 here for the draft, 2 in
    // DefinitivePrintClick.
    const auto& print = session_.Services().printGradeSheet;
    if (!print) {
        DataShowMess(PrintingNotAvailableText());
        return;
    }
    print(session_, Current(QStringLiteral("ID")), 1);
}

void TxQV3GroupsF::DefinitivePrintClick() {
    // Checks run in this order: responsibility, final delivery date, class code, print service.
    // The first failure stops the print; an empty class code stops it silently, the others with a
    // message.
    if (!IsResponsible()) {
        DataShowMess(OnlyResponsibleText(Current(QStringLiteral("STAFFID"))));
        return;
    }
    // DT0 is the final delivery column; when it is empty the definitive sheet is refused.
    if (Current(QStringLiteral("DT0")).isEmpty()) {
        DataShowMess(FinalNotDeliveredText());
        return;
    }
    const QString id = Current(QStringLiteral("ID"));
    if (id.isEmpty()) return;
    const auto& print = session_.Services().printGradeSheet;
    if (!print) {
        DataShowMess(PrintingNotAvailableText());
        return;
    }
    print(session_, id, 2);
}

void TxQV3GroupsF::AnnouncementClick() {
    const QString id = Current(QStringLiteral("ID"));
    if (id.isEmpty()) return;
    // The announcement window is also a session hook. It opens for the logged-in user, the course
    // found from the class code, and the class itself.
    const auto& open = session_.Windows().newClassAnnouncement;
    if (!open) {
        DataShowMess(WindowNotAvailableText(QStringLiteral("Ανακοίνωση")));
        return;
    }
    open(session_, session_.LoginUser(), CourseOfClass(id), id);
}

void TxQV3GroupsF::GradeEntryClick() {
    // CALLGRP is passed as the class's groups and CEDGRP as the teacher's own; the group picker
    // may open here before the grade window does.
    const QString groups = ChooseGradeGroups(Current(QStringLiteral("CALLGRP")), Current(QStringLiteral("CEDGRP")));
    ShowGradeEntry(session_, Current(QStringLiteral("ID")), groups);
}

void TxQV3GroupsF::PaperGradesClick() {
    const QString groups = ChooseGradeGroups(Current(QStringLiteral("CALLGRP")), Current(QStringLiteral("CEDGRP")));
    ShowPaperGrades(session_, Current(QStringLiteral("ID")), groups);
}

void TxQV3GroupsF::showEvent(QShowEvent* event) {
    TF102Form::showEvent(event);
    // Loading waits for the first show, so the query runs only when the window is used; later
    // shows keep the list as it is.
    if (loaded_) return;
    loaded_ = true;
    LoadMyClasses();
}

// ---- Class information

TQV3CLInfo1F::TQV3CLInfo1F(Session& session, const QString& classCode, QWidget* parent)
    : TF102Form(parent), session_(session), classCode_(classCode) {
    setObjectName(QStringLiteral("TQV3CLInfo1F"));
    setWindowTitle(QStringLiteral("Στοιχεία Τάξης"));
    q1_ = new TETASTA(this);
    q1_->SetSocket(session_.Socket());
    q1_->SetEditMode(QStringLiteral("Read Only"));
    // Every field goes into a disabled widget, so the dialog only displays the class and never
    // writes to it.
    auto* grid = new QGridLayout;
    int row = 0;
    // Adds a right-aligned caption and one disabled edit per field, named "ed" plus the field so
    // that LoadInfo and Shown can map it back. A single field spans both edit columns; two fields
    // take one column each, such as a code and its name.
    const auto addRow = [&](const QString& caption, const QStringList& fields) {
        auto* label = new QLabel(caption, this);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(label, row, 0);
        int column = 1;
        for (const QString& field : fields) {
            auto* edit = new QLineEdit(this);
            edit->setObjectName(QStringLiteral("ed") + field);
            edit->setEnabled(false);
            grid->addWidget(edit, row, column++, 1, fields.size() == 1 ? 2 : 1);
            edits_.append(edit);
        }
        ++row;
    };
    addRow(QStringLiteral("Κωδικός :"), {QStringLiteral("ID")});
    addRow(QStringLiteral("Περιγραφή :"), {QStringLiteral("NAME")});
    addRow(QStringLiteral("Τμήμα :"), {QStringLiteral("DEPTID"), QStringLiteral("DEPTNAME")});
    lblYear_ = new QLabel(this);
    lblYear_->setObjectName(QStringLiteral("lblYear"));
    lblTerm_ = new QLabel(this);
    lblTerm_->setObjectName(QStringLiteral("lblTerm"));
    // The year and term labels sit under the department row without captions of their own;
    // LoadInfo writes their whole text.
    grid->addWidget(lblYear_, row++, 1, 1, 2);
    grid->addWidget(lblTerm_, row++, 1, 1, 2);
    auto* stateLabel = new QLabel(QStringLiteral("Κατάσταση :"), this);
    stateLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edState_ = new QLineEdit(this);
    edState_->setObjectName(QStringLiteral("cbState"));
    edState_->setEnabled(false);
    grid->addWidget(stateLabel, row, 0);
    grid->addWidget(edState_, row++, 1, 1, 2);
    addRow(QStringLiteral("Υπεύθυνος :"), {QStringLiteral("STAFFID"), QStringLiteral("STAFFNAME")});
    addRow(QStringLiteral("Εγγεγραμένοι Σπουδ. :"), {QStringLiteral("CNT")});
    addRow(QStringLiteral("Ώρες Διδασκ. :"), {QStringLiteral("HOURS")});
    addRow(QStringLiteral("Διδακτικές Μονάδες :"), {QStringLiteral("DIMO")});
    addRow(QStringLiteral("Φόρτος Εργασίας :"), {QStringLiteral("FORTOSERG")});
    cbActive_ = new QCheckBox(QStringLiteral("Ενεργή"), this);
    cbActive_->setObjectName(QStringLiteral("cbActive"));
    cbActive_->setEnabled(false);
    grid->addWidget(cbActive_, row++, 1);
    grid->addWidget(new QLabel(QStringLiteral("Τρόπος Υπολ. Τελικού Βαθμού :"), this), row++, 0, 1, 3);
    mCalc_ = new QPlainTextEdit(this);
    mCalc_->setObjectName(QStringLiteral("mCalc"));
    mCalc_->setEnabled(false);
    mCalc_->setFixedHeight(70);
    grid->addWidget(mCalc_, row++, 0, 1, 3);
    auto* close = new QPushButton(QStringLiteral("Κλείσιμο"), this);
    close->setObjectName(QStringLiteral("btnClose"));
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(close);
    layout->addLayout(bottom);
    close->setFocus();
    resize(620, 520);
}

TQV3CLInfo1F::~TQV3CLInfo1F() = default;

// Joins the class with its department, responsible staff member and course programme, which adds
// DEPTNAME and STAFFNAME to the class columns; the class code goes in through SQLQuote.
QString TQV3CLInfo1F::InfoSQL(const QString& classCode) {
    return QStringLiteral(
               "select c1.*, c2.NAME as DEPTNAME, c3.DSC as STAFFNAME,   c4.SEM, c4.DIMO, c4.HOURS, "
               "c4.ISERGAST,c4.ISYPOXR,   c4.FORTOSERG  from CLASS c1, DEPT c2, STAFF c3, DEPTPRG c4  where "
               "c1.DEPTID=c2.ID and c1.STAFFID=c3.ID and c1.PRGID=c4.ID   and c1.ID=") +
           SQLQuote(classCode);
}

void TQV3CLInfo1F::LoadInfo() {
    // The lookup lists are loaded before the query because the state caption below is taken from
    // them.
    session_.Lists().Load(session_);
    try {
        OpenSQL(*q1_, InfoSQL(classCode_));
    } catch (const DbError& e) {
        DataShowMess(e.message());
        return;
    }
    // The field name is the edit's object name without its two-letter "ed" prefix, so edDEPTNAME
    // reads DEPTNAME.
    for (QLineEdit* edit : edits_) edit->setText(CurrentText(*q1_, edit->objectName().mid(2)).trimmed());
    const QString state = CurrentText(*q1_, QStringLiteral("STATE")).trimmed();
    QString stateText = state;
    // Items have the form "caption<tab>value". The caption of the item whose trimmed value equals
    // STATE is shown, so "Open\t1" with STATE "1" gives "Open". With no match the raw state stays;
    // with several matches the last one wins.
    for (const QString& item : session_.Lists().Items(QStringLiteral("dcb_CLASS_STATE"))) {
        const int tab = item.indexOf(u'\t');
        if (tab >= 0 && item.mid(tab + 1).trimmed() == state) stateText = item.left(tab);
    }
    edState_->setText(stateText);
    // Only the exact text "1" checks the box.
    cbActive_->setChecked(CurrentText(*q1_, QStringLiteral("ISACTIVE")) == QLatin1String("1"));
    const QString dept = CurrentText(*q1_, QStringLiteral("DEPTID")).trimmed();
    const QString period = CurrentText(*q1_, QStringLiteral("PERID")).trimmed();
    lblYear_->setText(YearKindWord(dept) + QStringLiteral(" ΕΤΟΣ:") + PerYearLabel(dept, period));
    lblTerm_->setText(TermWord(dept) + PerName(dept, period));
    // The calculation description is read in a separate query. If it fails, only a message is
    // shown; the fields above are already filled.
    try {
        mCalc_->setPlainText(SelectStr(session_, QStringLiteral("select DSCBIG from QCALCTYP where ID=") +
                                                     SQLQuote(CurrentText(*q1_, QStringLiteral("CALCTYP")).trimmed())));
    } catch (const DbError& e) {
        DataShowMess(e.message());
    }
}

// Returns the text of the edit named "ed" plus the field, or an empty string when no edit has that
// name.
QString TQV3CLInfo1F::Shown(const QString& field) const {
    for (QLineEdit* edit : edits_) {
        if (edit->objectName() == QStringLiteral("ed") + field) return edit->text();
    }
    return {};
}

QString TQV3CLInfo1F::YearLine() const { return lblYear_->text(); }
QString TQV3CLInfo1F::TermLine() const { return lblTerm_->text(); }
QString TQV3CLInfo1F::CalcText() const { return mCalc_->toPlainText(); }
QString TQV3CLInfo1F::StateText() const { return edState_->text(); }
bool TQV3CLInfo1F::ActiveChecked() const { return cbActive_->isChecked(); }

void TQV3CLInfo1F::showEvent(QShowEvent* event) {
    TF102Form::showEvent(event);
    if (loaded_) return;
    loaded_ = true;
    LoadInfo();
}

// ---- Group choice

TPickGroupF::TPickGroupF(const QString& allGroups, const QString& myGroups, QWidget* parent)
    : QDialog(parent), myGroups_(myGroups) {
    setObjectName(QStringLiteral("TPickGroupF"));
    setWindowTitle(QStringLiteral("Επιλογή Γρουπ"));
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("CheckList"));
    const QStringList items = GroupDialogItems(allGroups, myGroups);
    for (int i = 0; i < items.size(); ++i) {
        auto* item = new QListWidgetItem(items[i], list_);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Only the first item starts checked; OkClick treats it apart from the others.
        item->setCheckState(i == 0 ? Qt::Checked : Qt::Unchecked);
    }
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OKBtn"));
    auto* cancel = new QPushButton(QStringLiteral("Άκυρο"), this);
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    connect(ok, &QPushButton::clicked, this, [this] { OkClick(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* strip = new QHBoxLayout;
    strip->addWidget(ok);
    strip->addWidget(cancel);
    strip->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(strip);
    layout->addWidget(list_);
    resize(260, 280);
}

// Collects the text of each checked item from index 1 on. The first item's state goes separately
// as a flag, and GroupDialogAnswer combines the teacher's groups, that flag and the list into
// chosen_ before the dialog is accepted.
void TPickGroupF::OkClick() {
    QStringList checked;
    for (int i = 1; i < list_->count(); ++i) {
        if (list_->item(i)->checkState() == Qt::Checked) checked.append(list_->item(i)->text());
    }
    // Guarded by the count, so an empty list gives false instead of reading a missing item.
    const bool first = list_->count() > 0 && list_->item(0)->checkState() == Qt::Checked;
    chosen_ = GroupDialogAnswer(myGroups_, first, checked);
    accept();
}

void TPickGroupF::keyPressEvent(QKeyEvent* event) {
    // A plain Return or Enter confirms through OkClick, so chosen_ is set before the dialog is
    // accepted; with any modifier the key goes to QDialog's own handling.
    if (event->modifiers() == Qt::NoModifier && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        OkClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

QString ChooseGradeGroups(const QString& allGroups, const QString& myGroups) {
    // When ChooseGroupsWithoutDialog can decide from the two group texts, its answer is returned
    // and no dialog opens. Otherwise the check list asks, and cancelling it gives an empty string.
    const GroupChoice choice = ChooseGroupsWithoutDialog(allGroups, myGroups);
    if (choice.decided) return choice.groups;
    TPickGroupF dialog(allGroups, myGroups);
    return dialog.exec() == QDialog::Accepted ? dialog.ChosenGroups() : QString();
}

void ShowMyClasses(Session& session) {
    // Returns silently unless someone is logged in and in the staff category.
    if (!session.LoggedIn() || session.UserCategory() != Category::Staff) return;
    TxQV3GroupsF window(session);
    window.exec();
}

void ShowClassInfo(Session& session, const QString& classCode) {
    TQV3CLInfo1F window(session, classCode);
    window.exec();
}

}  // namespace velmora
