/*
 * The grade entry window for one class and a set of groups. Q1 holds the declared students (CLASSD
 * joined with STUD) in cached edit mode and writes to DT.CLASSD by ID. Q2 is read-only and holds
 * the current student's declarations in other classes of the same course. LoadGradeList is the
 * central step: it posts pending edits, reopens Q1 for the chosen kind and sort, decides whether
 * the kind may still change and which rows the login may grade, and refreshes the columns,
 * statistics and older declarations. RowGradable is the one row rule, used by the grid's edit
 * guard, by beforePost and by the statistics count.
 */
#include "staff/grade_entry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

#include "controls/grade_statistics_panel.h"
#include "data/data_hooks.h"
#include "data/db_error.h"
#include "data/field_access.h"
#include "data/query_dataset.h"
#include "data/session.h"
#include "data/statements.h"
#include "dialogs/input_dialogs.h"
#include "domain/class_record.h"
#include "domain/periods.h"
#include "domain/staff_rules.h"
#include "staff/staff_windows.h"
#include "util/strings.h"

namespace velmora {

namespace {
// The display format of every grade column in both grids.
const QString kGradeFormat = QStringLiteral("#,#0.00");
}

// Also used by the delivery window, so both captions look alike.
void StyleCaptionLine(QLabel* label) {
    label->setObjectName(QStringLiteral("lblCaption"));
    label->setAutoFillBackground(true);
    label->setStyleSheet(QStringLiteral("background-color: yellow; color: navy; padding: 2px;"));
}

// The black record-count box beside the kind combo; LoadGradeList writes Q1's row count into it.
void StyleCountBox(QLabel* label) {
    label->setObjectName(QStringLiteral("lblCount"));
    label->setToolTip(QStringLiteral("Πλήθος εγγραφών"));
    label->setMinimumWidth(50);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("background-color: black; color: white; padding: 2px;"));
}

TQV3InDEG1F::TQV3InDEG1F(Session& session, const QString& classCode, const QString& groups, QWidget* parent)
    : TF102Form(parent), session_(session), classCode_(classCode), groups_(groups) {
    setObjectName(QStringLiteral("TQV3InDEG1F"));
    setWindowTitle(QStringLiteral("Εισαγωγή Βαθμολογίας"));
    // Q1 works in cached edit mode. Rows are written back to DT.CLASSD and identified by the ID
    // field.
    q1_ = new TETASTA(this);
    q1_->setObjectName(QStringLiteral("Q1"));
    q1_->SetSocket(session_.Socket());
    q1_->SetEditMode(QStringLiteral("Cached"));
    q1_->SetUpdateTableName(QStringLiteral("DT.CLASSD"));
    q1_->SetPrimeFields({QStringLiteral("ID")});
    q1_->SetAutoCommit(true);
    // A grade the database's row rules kept from the row must not pass as saved.
    q1_->SetCheckWrites(true);
    // This repeats the grid's row rule at post time, so a row the login may not grade is refused
    // even if it was changed by some other route. The DbError reaches whoever called Post,
    // normally through PostPending.
    q1_->beforePost = [this](Dataset& dataset) {
        if (!RowGradable(dataset.RecNo())) throw DbError(NotHisStudentText(classCode_));
    };
    q2_ = new TETASTA(this);
    q2_->setObjectName(QStringLiteral("Q2"));
    q2_->SetSocket(session_.Socket());
    q2_->SetEditMode(QStringLiteral("Read Only"));

    lblCaption_ = new QLabel(this);
    StyleCaptionLine(lblCaption_);
    edGroups_ = new QLineEdit(this);
    edGroups_->setObjectName(QStringLiteral("edGroups"));
    edGroups_->setEnabled(false);
    cbKind_ = new QComboBox(this);
    cbKind_->setObjectName(QStringLiteral("cbKind"));
    cbKind_->addItems({QStringLiteral("Πρόοδος"), QStringLiteral("Α' Εξεταστική"), QStringLiteral("Β' Εξεταστική")});
    // The default kind is index 1, 'Α' Εξεταστική', which Kind() turns into 2.
    cbKind_->setCurrentIndex(1);
    cbSort_ = new QComboBox(this);
    cbSort_->setObjectName(QStringLiteral("cbSort"));
    cbSort_->addItems({QStringLiteral("Ονοματεπώνυμο"), QStringLiteral("Αριθμό Μητρώου")});
    lblCount_ = new QLabel(this);
    StyleCountBox(lblCount_);
    btnShow_ = new QPushButton(QStringLiteral("Εμφάνιση Δηλωθέντων Σπουδαστών"), this);
    btnShow_->setObjectName(QStringLiteral("btnShow"));
    btnShow_->setToolTip(QStringLiteral("Εμφάνιση των σπουδαστών για καταχώρηση βαθμολογίας"));
    btnFind_ = new QPushButton(QStringLiteral("Εύρεση με Αριθμό Μητρώου (F2)"), this);
    btnFind_->setObjectName(QStringLiteral("btnFind"));
    edSurname_ = new QLineEdit(this);
    edSurname_->setObjectName(QStringLiteral("edSurname"));
    edSurname_->setToolTip(QStringLiteral("Πληκτρολογήστε τα αρχικά του επιθέτου και πατήστε ENTER"));
    cbOld_ = new QCheckBox(QStringLiteral("Εμφάνιση παλαιοτέρων δηλώσεων του σπουδαστή στο μάθημα"), this);
    cbOld_->setObjectName(QStringLiteral("cbOld"));

    grid_ = new StaffGrid(this);
    grid_->setObjectName(QStringLiteral("DBG1"));
    grid_->SetDataset(q1_);
    grid_->setEditTriggers(kTypingEditTriggers);
    grid_->SetEnterMovesDown(true);
    // Editing a row the login may not grade is refused, and NotHisStudentText gives the reason.
    grid_->SetRowEditable([this](int row) { return RowGradable(row); },
                          [this](int) { return NotHisStudentText(classCode_); });
    // For CCNT1 the cell shows RepeatMark of the row's CNT1, not the 0 the select returns for
    // cCNT1. TELIKO's text is blanked because that cell shows a check box from cellStyleHook
    // instead.
    grid_->Model()->displayTextHook = [this](int row, int field, const QString& text) {
        if (FieldNameAt(*q1_, field) == QLatin1String("CCNT1")) return RepeatMark(RowFloat(*q1_, row, QStringLiteral("CNT1")));
        if (FieldNameAt(*q1_, field) == QLatin1String("TELIKO")) return QString();
        return text;
    };
    // TELIKO is checked when its trimmed text is "1". The current kind's grade column is painted
    // yellow on every row except the current one, so the row being typed stands out.
    grid_->Model()->cellStyleHook = [this](int row, int field, int role) -> QVariant {
        const QString name = FieldNameAt(*q1_, field);
        if (role == Qt::CheckStateRole && name == QLatin1String("TELIKO"))
            return RowText(*q1_, row, QStringLiteral("TELIKO")).trimmed() == QLatin1String("1") ? Qt::Checked
                                                                                                 : Qt::Unchecked;
        if (role == Qt::BackgroundRole && name == GradeField() && row != q1_->RecNo())
            return BackgroundOf(staffcell::kYellow);
        return {};
    };
    grid2_ = new StaffGrid(this);
    grid2_->setObjectName(QStringLiteral("DBG2"));
    grid2_->SetDataset(q2_);
    grid2_->setToolTip(QStringLiteral("Παλαιότερες δηλώσεις του σπουδαστή στο ίδιο μάθημα"));
    grid2_->setEditTriggers(QAbstractItemView::NoEditTriggers);

    connect(btnShow_, &QPushButton::clicked, this, [this] { LoadGradeList(); });
    connect(btnFind_, &QPushButton::clicked, this, [this] { FindByRegistrationNumber(); });
    // Changing the kind or the sort reloads the whole list, posting any pending edit first.
    connect(cbKind_, &QComboBox::activated, this, [this](int) { LoadGradeList(); });
    connect(cbSort_, &QComboBox::activated, this, [this](int) { LoadGradeList(); });
    // Searches on every keystroke, not only on Enter.
    connect(edSurname_, &QLineEdit::textChanged, this, [this](const QString& text) { SearchSurname(text); });
    connect(cbOld_, &QCheckBox::clicked, this, [this] { LoadOldDeclarations(); });
    // Q1 is the dataset being moved, so reloading Q2 here directly would run its statement during
    // that move. The zero-delay timer defers the reload until the move has finished.
    q1_->afterScroll = [this](Dataset&) {
        // After the move has settled: the statement waits in an event loop,
        // which must not run inside the dataset's move.
        QTimer::singleShot(0, this, [this] { LoadOldDeclarations(); });
        // Keeps the cursor on the current kind's grade column after each move.
        grid_->SelectFieldColumn(GradeField());
    };

    auto* row1 = new QHBoxLayout;
    row1->addWidget(new QLabel(QStringLiteral("Εμφάνιση Γκρουπ :"), this));
    row1->addWidget(edGroups_);
    row1->addWidget(new QLabel(QStringLiteral("Είδος Βαθμολογίας :"), this));
    row1->addWidget(cbKind_);
    row1->addWidget(lblCount_);
    row1->addWidget(new QLabel(QStringLiteral("Ταξινόμηση :"), this));
    row1->addWidget(cbSort_);
    row1->addWidget(btnShow_);
    row1->addStretch();
    auto* row2 = new QHBoxLayout;
    row2->addWidget(btnFind_);
    row2->addWidget(new QLabel(QStringLiteral("Αναζήτηση με Επίθετο (F3) :"), this));
    row2->addWidget(edSurname_);
    row2->addStretch();
    // The statistics go below the lists, not beside them: the grid keeps the
    // window's whole width, so every column stays readable.
    stats_ = new GradeStatisticsPanel(this);
    stats_->setObjectName(QStringLiteral("pnlStatistics"));
    stats_->hide();
    // Any row change or reset of Q1 recounts the typed grades, so the figures follow the typing.
    connect(q1_, &Dataset::rowChanged, this, [this](int) { RefreshStatistics(); });
    connect(q1_, &Dataset::reset, this, [this] { RefreshStatistics(); });
    auto* older = new QWidget(this);
    auto* olderLayout = new QVBoxLayout(older);
    olderLayout->setContentsMargins(0, 0, 0, 0);
    olderLayout->addWidget(cbOld_);
    olderLayout->addWidget(grid2_, 1);
    splitter_ = new QSplitter(Qt::Vertical, this);
    splitter_->setObjectName(QStringLiteral("splitter"));
    // None of the three parts can be dragged shut.
    splitter_->setChildrenCollapsible(false);
    splitter_->addWidget(grid_);
    splitter_->addWidget(older);
    splitter_->addWidget(stats_);
    // Stretch factors 3:1:2 split any extra height: the grid takes half, the older declarations a
    // sixth, the statistics a third.
    splitter_->setStretchFactor(0, 3);
    splitter_->setStretchFactor(1, 1);
    splitter_->setStretchFactor(2, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblCaption_);
    layout->addLayout(row1);
    layout->addLayout(row2);
    layout->addWidget(splitter_, 1);
    resize(1100, 820);
}

TQV3InDEG1F::~TQV3InDEG1F() = default;

// Combo index 0..2 gives kind 1..3, the same numbering as the delivery window's period kinds.
int TQV3InDEG1F::Kind() const { return cbKind_->currentIndex() + 1; }

// The CLASSD column the current kind writes; it is the only grade column left editable.
QString TQV3InDEG1F::GradeField() const { return GradeColumn(Kind()); }

// sortIndex 0 orders by name and then student code, 1 by student code; any other value adds no
// order. When GroupCondition returns an empty condition, rows of all groups are listed. UCDSC
// feeds SearchSurname; CNT1 and cCNT1 feed the CCNT1 display hook.
QString TQV3InDEG1F::ListSQL(const QString& classCode, const QString& groups, int sortIndex) {
    QString sql = QStringLiteral(
                      "select c1.*, c2.DSC, UPPER(c2.DSC) as UCDSC, F_CLASSD_CNT1(c1.PRGID, c1.STID) as CNT1, 0 as "
                      "cCNT1  from CLASSD c1, STUD c2  where c1.STID=c2.ID    and c1.CLID=") +
                  SQLQuote(classCode);
    const QString condition = GroupCondition(groups, QStringLiteral("c1.GRP"));
    if (!condition.isEmpty()) sql += QStringLiteral(" AND ") + condition;
    if (sortIndex == 0) sql += QStringLiteral(" order by c2.DSC,c1.STID  ");
    if (sortIndex == 1) sql += QStringLiteral(" order by c1.STID");
    return sql;
}

// Lists one student's rows in other classes of the same course (c2.PRGID), with the teacher's name
// from STAFF, in ID order. The current class is excluded by c1.CLID<>classCode.
QString TQV3InDEG1F::OldDeclarationsSQL(const QString& course, const QString& student, const QString& classCode) {
    return QStringLiteral(
               "select c1.*, c3.DSC  from CLASSD c1, CLASS c2, STAFF c3  where c1.CLID=c2.ID and c2.STAFFID=c3.ID   "
               "and c2.PRGID=") +
           SQLQuote(course) + QStringLiteral("and c1.STID =") + SQLQuote(student) + QStringLiteral(" and c1.CLID<>") +
           SQLQuote(classCode) + QStringLiteral(" order by c1.ID");
}

// Writes the row being edited before any reload, move or search, so a typed grade is not dropped.
// A refusal from beforePost or the server comes back to the caller as DbError.
void TQV3InDEG1F::PostPending() {
    if (q1_->Active() && q1_->IsEditing()) q1_->Post();
}

void TQV3InDEG1F::LoadGradeList() {
    try {
        PostPending();
    } catch (const DbError& e) {
        DataShowMess(e.message());
        return;
    }
    // Q1 is closed only after the pending edit is posted. A failed post returned above with the
    // list untouched.
    q1_->Close();
    // Read before the list opens. It sets both the dataset's ReadOnly and the editable columns
    // below.
    allowed_ = ClassGradeChangeAllowed(session_, classCode_, session_.LoginUser(), Kind());
    try {
        OpenSQL(*q1_, ListSQL(classCode_, groups_, cbSort_->currentIndex()));
    } catch (const DbError& e) {
        DataShowMess(e.message());
        return;
    }
    lblCount_->setText(QString::number(q1_->RecordCount()));
    // When the rights cannot be read, no statistics are shown.
    const bool rightsKnown = LoadGradingRights();
    q1_->ReadOnly = !allowed_;
    // Only the kind's grade column and COMM are editable, and only when the kind may still change;
    // otherwise no field is editable.
    grid_->SetEditableFields(allowed_ ? QSet<QString>{GradeField(), QStringLiteral("COMM")} : QSet<QString>{});
    // Each entry gives field, caption, width and display format. Both grids are built through
    // SetStaffColumns.
    SetStaffColumns(*grid_, {{QStringLiteral("STID"), QStringLiteral("Κωδ.Σπουδ"), 8, {}},
                             {QStringLiteral("DSC"), QStringLiteral("Ονοματεπώνυμο Σπουδαστή"), 30, {}},
                             {QStringLiteral("DEG1"), QStringLiteral("Προοδ"), 7, kGradeFormat},
                             {QStringLiteral("DEG2"), QStringLiteral("Α'Εξετ"), 7, kGradeFormat},
                             {QStringLiteral("DEG3"), QStringLiteral("Β'Εξετ"), 7, kGradeFormat},
                             {QStringLiteral("DEG"), QStringLiteral("Τελικός"), 7, kGradeFormat},
                             {QStringLiteral("GRP"), QStringLiteral("Γκρουπ"), 1, {}},
                             {QStringLiteral("TELIKO"), QStringLiteral("Τελ"), 3, {}},
                             {QStringLiteral("COMM"), QStringLiteral("Παρατηρήσεις"), 16, {}},
                             {QStringLiteral("CNT1"), QStringLiteral("CNT1"), 10, {}},
                             {QStringLiteral("CCNT1"), QStringLiteral("cCNT1"), 1, {}}});
    grid_->SelectFieldColumn(GradeField());
    LoadStatistics(rightsKnown);
    LoadOldDeclarations();
}

// The rule combines responsible_, myGroups_ and the row's GRP through MayGradeRow. Both fields are
// set by LoadGradingRights.
bool TQV3InDEG1F::RowGradable(int row) const {
    return MayGradeRow(responsible_, myGroups_, RowText(*q1_, row, QStringLiteral("GRP")));
}

// Clears both rights first, so a failed read grants nothing. The login and STAFFID are compared
// trimmed and upper-cased. The responsible teacher returns at once without reading groups.
// Otherwise each CLGRP row whose STAFFIDS list names the login adds its trimmed GRP; for example,
// if the login appears in the lists of groups A and C, myGroups_ becomes {A, C}.
bool TQV3InDEG1F::LoadGradingRights() {
    responsible_ = false;
    myGroups_.clear();
    const QString me = session_.LoginUser().trimmed().toUpper();
    try {
        responsible_ = SelectStr(session_, QStringLiteral("select STAFFID from CLASS where ID=") + SQLQuote(classCode_))
                           .trimmed()
                           .toUpper() == me;
        if (responsible_) return true;
        auto q = NewQuery(session_);
        OpenSQL(*q, QStringLiteral("select GRP, STAFFIDS from CLGRP where CLID=") + SQLQuote(classCode_));
        for (int row = 0; row < q->RecordCount(); ++row) {
            const QStringList teachers = StaffIdsList(VarStr(q->CellValue(row, 1)));
            for (const QString& code : teachers) {
                if (code.trimmed().toUpper() == me) myGroups_.insert(VarStr(q->CellValue(row, 0)).trimmed());
            }
        }
    } catch (const DbError& e) {
        // Without knowing his rights nothing is offered for writing.
        DataShowMess(e.message());
        return false;
    }
    return true;
}

// statsLoaded_ gates RefreshStatistics; it is false when the rights are unknown or the panel fails
// to load.
void TQV3InDEG1F::LoadStatistics(bool rightsKnown) {
    // The figures count the rows the teacher grades (the database's rule for
    // them is the rule of RowGradable), so the typed grades are counted the
    // same way; without his rights known, no figures.
    statsLoaded_ = rightsKnown && stats_->Load(session_, classCode_, Kind(), groups_);
    // The figures are a help, not the task: when the server refuses them the
    // panel stays away and the grades can still be typed.
    stats_->setVisible(statsLoaded_);
    RefreshStatistics();
}

// Counts only gradable rows. A null or invalid grade enters as an empty Grade, so 20 gradable rows
// with 17 grades typed pass 20 entries, 3 of them empty. Returns early when the statistics are not
// loaded, Q1 is closed, or the grade column is absent.
void TQV3InDEG1F::RefreshStatistics() {
    if (!statsLoaded_ || !q1_->Active()) return;
    const int grade = q1_->FindField(GradeField());
    if (grade < 0) return;
    QList<Grade> grades;
    for (int row = 0; row < q1_->RecordCount(); ++row) {
        if (!RowGradable(row)) continue;
        const QVariant value = q1_->CellValue(row, grade);
        grades.append(value.isValid() && !value.isNull() ? Grade(value.toDouble()) : Grade());
    }
    stats_->SetCurrentGrades(grades);
}

// Does nothing on an empty or closed list. An empty answer, or a number StudentCodeOfNumber gives
// no code for, ends quietly.
void TQV3InDEG1F::FindByRegistrationNumber() {
    if (!q1_->Active() || q1_->IsEmpty()) return;
    const QString typed = AskString(5, QStringLiteral("Αριθμός Μητρώου Σπουδαστή. πχ 1234 (αριθμός)"), QString());
    if (typed.isEmpty()) return;
    const QString student = StudentCodeOfNumber(classCode_, typed);
    if (student.isEmpty()) return;
    if (GoToStudent(student)) {
        grid_->setFocus();
        grid_->SelectFieldColumn(GradeField());
    }
}

// Posts any pending edit before moving. A student code not in the list shows a message and leaves
// the cursor where it was.
bool TQV3InDEG1F::GoToStudent(const QString& student) {
    try {
        PostPending();
    } catch (const DbError& e) {
        DataShowMess(e.message());
        return false;
    }
    if (q1_->Locate(QStringLiteral("STID"), student)) return true;
    DataShowMess(NoDeclaredStudentText(student));
    return false;
}

// Matches the typed text, upper-cased, as a case-insensitive prefix of UCDSC. A failed pending
// post stops the search and shows the error.
void TQV3InDEG1F::SearchSurname(const QString& typed) {
    if (!q1_->Active() || q1_->IsEmpty()) return;
    try {
        PostPending();
    } catch (const DbError& e) {
        DataShowMess(e.message());
        return;
    }
    DatasetLocateOptions options;
    options.partialKey = true;
    options.caseInsensitive = true;
    q1_->Locate(QStringLiteral("UCDSC"), UpStr(typed), options);
}

// Q2 is closed first, so the lower grid is empty when the box is unchecked or there is no current
// student.
void TQV3InDEG1F::LoadOldDeclarations() {
    q2_->Close();
    const QString student = CurrentText(*q1_, QStringLiteral("STID")).trimmed();
    if (!cbOld_->isChecked() || student.isEmpty()) return;
    try {
        OpenSQL(*q2_, OldDeclarationsSQL(CourseOfClass(classCode_), student, classCode_));
    } catch (const DbError& e) {
        DataShowMess(e.message());
        return;
    }
    SetStaffColumns(*grid2_, {{QStringLiteral("CLID"), QStringLiteral("Τάξη"), 10, {}},
                              {QStringLiteral("DEG1"), QStringLiteral("Πρόοδος"), 10, kGradeFormat},
                              {QStringLiteral("DEG2"), QStringLiteral("Α' Εξετ"), 10, kGradeFormat},
                              {QStringLiteral("DEG3"), QStringLiteral("Β' Εξετ."), 10, kGradeFormat},
                              {QStringLiteral("DEG"), QStringLiteral("Τελικός"), 10, kGradeFormat},
                              {QStringLiteral("GRP"), QStringLiteral("Γκρ"), 1, {}},
                              {QStringLiteral("TELIKO"), QStringLiteral("Τελ"), 3, {}},
                              {QStringLiteral("DT"), QStringLiteral("Ημ/νία"), 10, QStringLiteral("dd/mm/yyyy")},
                              {QStringLiteral("COMM"), QStringLiteral("Σχόλια"), 20, {}},
                              {QStringLiteral("DSC"), QStringLiteral("Καθηγητής"), 20, {}}});
}

// Plain F2 and F3 are taken before the focused widget sees them; all other keys go to the base
// form.
bool TQV3InDEG1F::PreviewKey(QWidget* focused, QKeyEvent* event) {
    if (event->modifiers() == Qt::NoModifier && event->key() == Qt::Key_F2) {
        FindByRegistrationNumber();
        return true;
    }
    if (event->modifiers() == Qt::NoModifier && event->key() == Qt::Key_F3) {
        // The search edit is cleared so the surname search starts fresh.
        edSurname_->clear();
        edSurname_->setFocus();
        return true;
    }
    return TF102Form::PreviewKey(focused, event);
}

// Runs once. On a read error isLab_ keeps its value, and the list waits for the show button.
void TQV3InDEG1F::showEvent(QShowEvent* event) {
    TF102Form::showEvent(event);
    if (shown_) return;
    shown_ = true;
    lblCaption_->setText(ClassCaption(session_, classCode_));
    edGroups_->setText(groups_);
    try {
        isLab_ = SelectStr(session_, QStringLiteral("select ISERGAST from DEPTPRG where ID=") +
                                         SQLQuote(CourseOfClass(classCode_))) == QLatin1String("1");
    } catch (const DbError& e) {
        DataShowMess(e.message());
    }
    // A lab class is fixed to kind 2, 'Α' Εξεταστική', with the combo locked, and its list loads
    // at once. Other classes wait for the button or a combo choice.
    cbKind_->setCurrentIndex(1);
    if (isLab_) {
        cbKind_->setEnabled(false);
        LoadGradeList();
    }
}

// The window is local, so it is destroyed when the modal run ends.
void ShowGradeEntry(Session& session, const QString& classCode, const QString& groups) {
    TQV3InDEG1F window(session, classCode, groups);
    window.exec();
}

}  // namespace velmora
