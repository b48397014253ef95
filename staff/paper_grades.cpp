/*
 * Enters exam paper grades for a class through two windows. TQV3InDEG2F lists the CLASSD_INDEG
 * rows of one grade kind for the chosen groups. It lets the teacher edit the grade in place
 * through a cached dataset and finalises the rows not yet at status 2 in one stamped batch.
 * TQV3InDEG3F, opened from that list, takes one paper at a time: the teacher finds a student by
 * registration number or by name, sees the stored grade and status, and records a new grade
 * through a database procedure, after which the owning list is reread at that student. Both
 * windows load on their first show.
 */
#include "staff/paper_grades.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "data/data_hooks.h"
#include "data/db_error.h"
#include "data/field_access.h"
#include "data/query_dataset.h"
#include "data/session.h"
#include "data/sql_helpers.h"
#include "data/statements.h"
#include "dialogs/message_window.h"
#include "domain/class_record.h"
#include "domain/periods.h"
#include "domain/staff_rules.h"
#include "staff/grade_entry.h"
#include "staff/staff_windows.h"
#include "util/strings.h"

namespace velmora {

// Maps a stored status code to the list column's text. Codes 0, 1 and 2 get captions; any other
// value is returned trimmed as it is.
QString PaperStatusText(const QString& status) {
    const QString s = status.trimmed();
    if (s == QLatin1String("0")) return QStringLiteral("Όχι-1η Εγγραφή");
    if (s == QLatin1String("1")) return QStringLiteral("Όχι-Μεταβολή");
    if (s == QLatin1String("2")) return QStringLiteral("Ναί");
    return s;
}

// Takes the same codes as PaperStatusText but returns the longer captions of the single-paper
// dialog.
QString PaperDialogStatusText(const QString& status) {
    const QString s = status.trimmed();
    if (s == QLatin1String("0")) return QStringLiteral("Καμμία Αλλαγή-Μη ενημερωμένος");
    if (s == QLatin1String("1")) return QStringLiteral("Αλλαγή-Μη ενημερωμένος");
    if (s == QLatin1String("2")) return QStringLiteral("Ενημερωμένος");
    return s;
}

namespace {

// True only when the course of the class (its DEPTPRG row) has ISERGAST "1". A database error
// shows its message and counts as not a lab course.
bool LabCourse(Session& session, const QString& classCode) {
    try {
        return SelectStr(session, QStringLiteral("select ISERGAST from DEPTPRG where ID=") +
                                      SQLQuote(CourseOfClass(classCode))) == QLatin1String("1");
    } catch (const DbError& e) {
        DataShowMess(e.message());
        return false;
    }
}

}  // namespace

// ---- The list of paper grades

TQV3InDEG2F::TQV3InDEG2F(Session& session, const QString& classCode, const QString& groups, QWidget* parent)
    : TF102Form(parent), session_(session), classCode_(classCode), groups_(groups) {
    setObjectName(QStringLiteral("TQV3InDEG2F"));
    setWindowTitle(QStringLiteral("Εισαγωγή βαθμολογίας από γραπτά"));
    q1_ = new TETASTA(this);
    q1_->setObjectName(QStringLiteral("Q1"));
    q1_->SetSocket(session_.Socket());
    // Edits are cached and written to DT.CLASSD_INDEG, each row identified by student, class and
    // grade kind together.
    q1_->SetEditMode(QStringLiteral("Cached"));
    q1_->SetUpdateTableName(QStringLiteral("DT.CLASSD_INDEG"));
    q1_->SetPrimeFields({QStringLiteral("STID"), QStringLiteral("CLID"), QStringLiteral("DEGKIND")});
    lblCaption_ = new QLabel(this);
    StyleCaptionLine(lblCaption_);
    edGroups_ = new QLineEdit(this);
    edGroups_->setObjectName(QStringLiteral("edGroups"));
    edGroups_->setEnabled(false);
    cbKind_ = new QComboBox(this);
    cbKind_->setObjectName(QStringLiteral("cbKind"));
    cbKind_->addItems({QStringLiteral("Πρόοδος"), QStringLiteral("Α' Εξεταστική (Εργαστήρια)"),
                       QStringLiteral("Β' Εξεταστική")});
    // Index 1 is the default, so Kind() starts at 2.
    cbKind_->setCurrentIndex(1);
    lblCount_ = new QLabel(this);
    StyleCountBox(lblCount_);
    auto* btnShow = new QPushButton(QStringLiteral("Εμφάνιση Βαθμών"), this);
    btnShow->setObjectName(QStringLiteral("btnShow"));
    btnShow->setToolTip(QStringLiteral("Εμφάνιση των βαθμών"));
    auto* btnEnter = new QPushButton(QStringLiteral("Εισαγωγή Βαθμών"), this);
    btnEnter->setObjectName(QStringLiteral("btnEnter"));
    auto* btnFinalize = new QPushButton(QStringLiteral("Οριστικοποίηση Βαθμολογίας"), this);
    btnFinalize->setObjectName(QStringLiteral("btnFinalize"));
    auto* btnPrint = new QPushButton(QStringLiteral("Εκτύπωση λίστας βαθμών"), this);
    btnPrint->setObjectName(QStringLiteral("btnPrint"));
    connect(btnShow, &QPushButton::clicked, this, [this] { LoadList(); });
    connect(btnEnter, &QPushButton::clicked, this, [this] { EnterGradesClick(); });
    connect(btnFinalize, &QPushButton::clicked, this, [this] { FinalizeClick(); });
    connect(btnPrint, &QPushButton::clicked, this, [this] { PrintClick(); });
    // Choosing a kind reloads the list at once. Qt's activated signal fires only on a user choice,
    // so the setCurrentIndex call above does not trigger a load.
    connect(cbKind_, &QComboBox::activated, this, [this](int) { LoadList(); });

    grid_ = new StaffGrid(this);
    grid_->setObjectName(QStringLiteral("DBG1"));
    grid_->SetDataset(q1_);
    grid_->SetzRPTTitle(QStringLiteral("Λίστα βαθμών "));
    grid_->setEditTriggers(kTypingEditTriggers);
    // Only the grade column DEG0 accepts typing.
    grid_->SetEditableFields({QStringLiteral("DEG0")});
    grid_->Model()->displayTextHook = [this](int, int field, const QString& text) {
        const QString name = FieldNameAt(*q1_, field);
        if (name == QLatin1String("STATUS")) return PaperStatusText(text);
        // The TELIKO text is blanked because cellStyleHook shows that column as a check box
        // instead.
        if (name == QLatin1String("TELIKO")) return QString();
        return text;
    };
    // A paper grade changed in the list is no longer the one transferred: the
    // database marks it changed ("1"), and the list is read again so that its
    // status column says so, on whatever row the teacher has gone to.
    q1_->afterPost = [this](Dataset&) {
        // Deferred to the event loop so the list is not reopened from inside its own post. By then
        // the teacher may be editing another row, and in that case the reload is skipped.
        QTimer::singleShot(0, this, [this] {
            if (q1_->Active() && !q1_->IsEditing()) LoadList(CurrentText(*q1_, QStringLiteral("STID")).trimmed());
        });
    };
    grid_->Model()->cellStyleHook = [this](int row, int field, int role) -> QVariant {
        // Checked when the row's trimmed TELIKO is "1", unchecked otherwise.
        if (role == Qt::CheckStateRole && FieldNameAt(*q1_, field) == QLatin1String("TELIKO"))
            return RowText(*q1_, row, QStringLiteral("TELIKO")).trimmed() == QLatin1String("1") ? Qt::Checked
                                                                                                 : Qt::Unchecked;
        return {};
    };

    auto* row1 = new QHBoxLayout;
    row1->addWidget(new QLabel(QStringLiteral("Εμφάνιση Γκρουπ :"), this));
    row1->addWidget(edGroups_);
    row1->addWidget(new QLabel(QStringLiteral("Είδος Βαθμολογίας :"), this));
    row1->addWidget(cbKind_);
    row1->addWidget(lblCount_);
    row1->addWidget(btnShow);
    row1->addStretch();
    auto* row2 = new QHBoxLayout;
    row2->addWidget(btnEnter);
    row2->addWidget(btnFinalize);
    row2->addWidget(btnPrint);
    row2->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblCaption_);
    layout->addLayout(row1);
    layout->addLayout(row2);
    layout->addWidget(grid_, 1);
    resize(900, 560);
}

TQV3InDEG2F::~TQV3InDEG2F() = default;

// Combo index 0 to 2 becomes kind 1 to 3, the DEGKIND value used in the queries.
int TQV3InDEG2F::Kind() const { return cbKind_->currentIndex() + 1; }

// Selects the rows of one class and grade kind, joined with the class declaration (CLASSD) and the
// student name and ordered by AA. GroupCondition on c2.GRP limits the groups; when it returns an
// empty condition, no AND is added and every group stays in.
QString TQV3InDEG2F::ListSQL(const QString& classCode, const QString& groups, int kind) {
    QString sql = QStringLiteral(
                      "select c1.*, c3.DSC , c2.*  from CLASSD_INDEG c1, CLASSD c2, STUD c3  where c1.CLID=c2.CLID "
                      "and c1.STID=c2.STID and c1.STID=c3.ID   and c1.CLID=") +
                  SQLQuote(classCode) + QStringLiteral(" and c1.DEGKIND=") + QString::number(kind);
    const QString condition = GroupCondition(groups, QStringLiteral("c2.GRP"));
    if (!condition.isEmpty()) sql += QStringLiteral(" AND ") + condition;
    return sql + QStringLiteral(" order by c1.AA ");
}

void TQV3InDEG2F::LoadList(const QString& student) {
    try {
        // A pending in-grid edit is posted before the dataset is reopened. A post error stops the
        // reload the same way a query error does.
        if (q1_->Active() && q1_->IsEditing()) q1_->Post();
        OpenSQL(*q1_, ListSQL(classCode_, groups_, Kind()));
    } catch (const DbError& e) {
        DataShowMess(e.message());
        return;
    }
    lblCount_->setText(QString::number(q1_->RecordCount()));
    SetStaffColumns(*grid_, {{QStringLiteral("AA"), QStringLiteral("AA"), 3, {}},
                             {QStringLiteral("STID"), QStringLiteral("Κωδ.Σπουδ"), 9, {}},
                             {QStringLiteral("DSC"), QStringLiteral("Ονοματεπώνυμο"), 25, {}},
                             {QStringLiteral("GRP"), QStringLiteral("Γκρ"), 2, {}},
                             {QStringLiteral("TELIKO"), QStringLiteral("Τελ"), 3, {}},
                             {QStringLiteral("DEG0"), QStringLiteral("Βαθμός"), 10, QStringLiteral("#,#0.0")},
                             {QStringLiteral("STATUS"), QStringLiteral("Ενημερώθηκε?"), 16, {}}});
    // With a student code, the current row moves back to that student after the reload; with an
    // empty code no Locate is made.
    if (!student.isEmpty()) q1_->Locate(QStringLiteral("STID"), student);
}

void TQV3InDEG2F::EnterGradesClick() {
    // Opens the one-paper dialog modally and rereads the list after it closes.
    EnterPaperGrade(session_, this, classCode_, groups_, Kind());
    LoadList();
}

// Builds one CLASSD_INDEG_FINALIZE call for each row that has a positive grade and a status other
// than "2". For example, rows (7.5, status 1), (0, status 0) and (8, status 2) give a single call,
// for the first row. An empty result means there is nothing to finalise.
QString TQV3InDEG2F::FinalizeStatements() const {
    QString text;
    for (int row = 0; row < q1_->RecordCount(); ++row) {
        const double grade = RowFloat(*q1_, row, QStringLiteral("DEG0"));
        if (grade <= 0 || RowText(*q1_, row, QStringLiteral("STATUS")).trimmed() == QLatin1String("2")) continue;
        text += QStringLiteral(" CLASSD_INDEG_FINALIZE(") + SQLQuote(classCode_) + u',' +
                SQLQuote(RowText(*q1_, row, QStringLiteral("STID")).trimmed()) + u',' + PaperGradeLiteral(grade) +
                u',' + QString::number(Kind()) + QStringLiteral("); ");
    }
    return text;
}

void TQV3InDEG2F::FinalizeClick() {
    // Stops without going further when ClassGradeChangeAllowed refuses this kind, or when the
    // teacher does not confirm.
    if (!ClassGradeChangeAllowed(session_, classCode_, session_.LoginUser(), Kind())) return;
    if (!AskConfirm(FinalizeQuestionText())) return;
    // Reread first so the statements are built from the stored rows, with any pending edit posted
    // by LoadList. The list is read again at the end to show the new statuses.
    LoadList();
    const QString text = FinalizeStatements();
    if (!text.isEmpty()) {
        try {
            // All the calls run in one stamped execution. A failure shows its message, and the
            // list is still reread after it.
            ExecStamped(session_, text, 0);
        } catch (const DbError& e) {
            DataShowMess(e.message());
        }
    }
    LoadList();
}

void TQV3InDEG2F::PrintClick() { grid_->PrintGrid(); }

void TQV3InDEG2F::showEvent(QShowEvent* event) {
    TF102Form::showEvent(event);
    if (shown_) return;
    shown_ = true;
    // Only lab courses load at once, with the kind combo locked at its default kind 2. For other
    // courses the teacher picks a kind, and the list loads through the combo or the Εμφάνιση
    // Βαθμών button.
    isLab_ = LabCourse(session_, classCode_);
    lblCaption_->setText(ClassCaption(session_, classCode_));
    edGroups_->setText(groups_);
    if (isLab_) {
        cbKind_->setEnabled(false);
        LoadList();
    }
}

// ---- One paper at a time

TQV3InDEG3F::TQV3InDEG3F(Session& session, TQV3InDEG2F* owner, const QString& classCode, const QString& groups,
                         int kind, QWidget* parent)
    : QDialog(parent), session_(session), owner_(owner), classCode_(classCode), groups_(groups), kind_(kind) {
    setObjectName(QStringLiteral("TQV3InDEG3F"));
    setWindowTitle(QStringLiteral("Εισαγωγή Βαθμού Γραπτού"));
    students_ = new TETASTA(this);
    students_->SetSocket(session_.Socket());
    students_->SetEditMode(QStringLiteral("Read Only"));
    // copy_ is filled from the students query. The grid and every lookup use the copy, which
    // FindStudent narrows to one student.
    copy_ = new TETASTADS(this);

    search_ = new QWidget(this);
    search_->setObjectName(QStringLiteral("pnlSearch"));
    edNumber_ = new QLineEdit(search_);
    edNumber_->setObjectName(QStringLiteral("edNumber"));
    cbName_ = new QComboBox(search_);
    cbName_->setObjectName(QStringLiteral("cbName"));
    cbName_->setMinimumContentsLength(30);
    rbByNumber_ = new QRadioButton(QStringLiteral("Αριθμό Μητρώου"), search_);
    rbByNumber_->setObjectName(QStringLiteral("rbByNumber"));
    rbByName_ = new QRadioButton(QStringLiteral("Ονοματεπώνυμο"), search_);
    rbByName_->setObjectName(QStringLiteral("rbByName"));
    // Search by name is the default mode.
    rbByName_->setChecked(true);
    auto* byGroup = new QButtonGroup(search_);
    byGroup->addButton(rbByNumber_);
    byGroup->addButton(rbByName_);
    connect(rbByNumber_, &QRadioButton::clicked, this, [this] { ReadyForPaper(); });
    connect(rbByName_, &QRadioButton::clicked, this, [this] { ReadyForPaper(); });
    auto* btnEnd = new QPushButton(QStringLiteral("Τέλος"), search_);
    btnEnd->setObjectName(QStringLiteral("btnEnd"));
    connect(btnEnd, &QPushButton::clicked, this, &QDialog::accept);
    auto* edGroups = new QLineEdit(groups_, search_);
    edGroups->setEnabled(false);
    lblStudents_ = new QLabel(search_);
    StyleCountBox(lblStudents_);
    lblStudents_->setObjectName(QStringLiteral("lblStudents"));
    lblStudents_->setToolTip(QStringLiteral("Πλήθος σπουδαστών"));
    auto* caption = new QLabel(ClassCaption(session_, classCode_), search_);
    StyleCaptionLine(caption);
    auto* searchLayout = new QGridLayout(search_);
    searchLayout->addWidget(caption, 0, 0, 1, 4);
    searchLayout->addWidget(new QLabel(QStringLiteral("Αρ.Μητρώου :"), search_), 1, 0);
    searchLayout->addWidget(edNumber_, 1, 1);
    searchLayout->addWidget(new QLabel(QStringLiteral("Αναζήτηση με"), search_), 1, 2);
    searchLayout->addWidget(rbByNumber_, 1, 3);
    searchLayout->addWidget(new QLabel(QStringLiteral("Ονοματεπώνυμο :"), search_), 2, 0);
    searchLayout->addWidget(cbName_, 2, 1);
    searchLayout->addWidget(rbByName_, 2, 3);
    searchLayout->addWidget(edGroups, 3, 0);
    searchLayout->addWidget(lblStudents_, 3, 1);
    searchLayout->addWidget(btnEnd, 3, 3);

    gradePanel_ = new QWidget(this);
    gradePanel_->setObjectName(QStringLiteral("pnlGrade"));
    edOldGrade_ = new QLineEdit(gradePanel_);
    edOldGrade_->setObjectName(QStringLiteral("edOldGrade"));
    edOldGrade_->setReadOnly(true);
    edOrder_ = new QLineEdit(gradePanel_);
    edOrder_->setObjectName(QStringLiteral("edOrder"));
    edOrder_->setReadOnly(true);
    edStatus_ = new QLineEdit(gradePanel_);
    edStatus_->setObjectName(QStringLiteral("edStatus"));
    edStatus_->setReadOnly(true);
    edNewGrade_ = new QLineEdit(gradePanel_);
    edNewGrade_->setObjectName(QStringLiteral("edNewGrade"));
    edNewGrade_->setToolTip(
        QStringLiteral("Πληκτρολογήστε τον βαθμό και πατήστε ENTER για καταχώρηση. Χρησιμοποιήστε το <,> για "
                       "δεκαδικά ψηφία"));
    auto* btnRecord = new QPushButton(QStringLiteral("Καταχώρηση (F2)"), gradePanel_);
    btnRecord->setObjectName(QStringLiteral("btnRecord"));
    auto* btnSkip = new QPushButton(QStringLiteral("Συνέχεια (F3)"), gradePanel_);
    btnSkip->setObjectName(QStringLiteral("btnSkip"));
    connect(btnRecord, &QPushButton::clicked, this, [this] { RecordGrade(); });
    connect(btnSkip, &QPushButton::clicked, this, [this] { SkipPaper(); });
    auto* gradeLayout = new QGridLayout(gradePanel_);
    gradeLayout->addWidget(new QLabel(QStringLiteral("Παλαιός Βαθμός Γραπτού :"), gradePanel_), 0, 0);
    gradeLayout->addWidget(edOldGrade_, 0, 1);
    gradeLayout->addWidget(new QLabel(QStringLiteral("Σειρά :"), gradePanel_), 0, 2);
    gradeLayout->addWidget(edOrder_, 0, 3);
    gradeLayout->addWidget(new QLabel(QStringLiteral("Κατάσταση :"), gradePanel_), 0, 4);
    gradeLayout->addWidget(edStatus_, 0, 5);
    gradeLayout->addWidget(new QLabel(QStringLiteral("Νέος Βαθμός Γραπτού :"), gradePanel_), 1, 0);
    gradeLayout->addWidget(edNewGrade_, 1, 1);
    gradeLayout->addWidget(btnRecord, 1, 2, 1, 2);
    gradeLayout->addWidget(btnSkip, 1, 4, 1, 2);

    grid_ = new StaffGrid(this);
    grid_->setObjectName(QStringLiteral("DBG1"));
    grid_->SetDataset(copy_);
    // The grid only displays the found student's class grades; nothing is edited in it.
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setFixedHeight(70);

    // Enter, F2 and F3 in these three fields are handled by eventFilter.
    edNumber_->installEventFilter(this);
    cbName_->installEventFilter(this);
    edNewGrade_->installEventFilter(this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(search_);
    layout->addWidget(gradePanel_);
    layout->addWidget(grid_);
    resize(820, 360);
}

TQV3InDEG3F::~TQV3InDEG3F() = default;

// Selects the class's students in the chosen groups, with names upper-cased and cKEYF built as
// class code, ';', student code. FindStudent locates and filters on that key.
QString TQV3InDEG3F::StudentsSQL(const QString& classCode, const QString& groups) {
    QString sql = QStringLiteral(
                      "select c1.*, UPPER(c2.DSC) as DSC, c1.CLID||';'||c1.STID as cKEYF  from CLASSD c1, STUD c2  "
                      "where c1.STID=c2.ID  and c1.CLID=") +
                  SQLQuote(classCode);
    const QString condition = GroupCondition(groups, QStringLiteral("c1.GRP"));
    if (!condition.isEmpty()) sql += QStringLiteral(" AND ") + condition;
    return sql;
}

void TQV3InDEG3F::LoadStudents() {
    try {
        OpenSQL(*students_, StudentsSQL(classCode_, groups_));
        // The copy is made inside the try, so a failed query skips it along with the rest of the
        // load.
        copy_->CopyFrom(*students_);
    } catch (const DbError& e) {
        DataShowMess(e.message());
        return;
    }
    // Name and code pairs sort by name, and by code for equal names. Each combo item carries the
    // student code as its data, which FindByName reads.
    QList<QPair<QString, QString>> names;
    for (int row = 0; row < copy_->RecordCount(); ++row)
        names.append({RowText(*copy_, row, QStringLiteral("DSC")).trimmed(),
                      RowText(*copy_, row, QStringLiteral("STID")).trimmed()});
    std::sort(names.begin(), names.end());
    cbName_->clear();
    for (const auto& [name, code] : names) cbName_->addItem(name, code);
    lblStudents_->setText(QString::number(copy_->RecordCount()));
    SetStaffColumns(*grid_, {{QStringLiteral("STID"), QStringLiteral("Κωδ.Σπουδ"), 8, {}},
                             {QStringLiteral("DSC"), QStringLiteral("Ονοματεπώνυμο"), 26, {}},
                             {QStringLiteral("DEG1"), QStringLiteral("Θεωρ"), 10, {}},
                             {QStringLiteral("DEG2"), QStringLiteral("Α'Εξετ"), 10, {}},
                             {QStringLiteral("DEG3"), QStringLiteral("Β'Εξετ"), 10, {}},
                             {QStringLiteral("DEG"), QStringLiteral("Τελικός"), 10, {}},
                             {QStringLiteral("GRP"), QStringLiteral("Γκρούπ"), 1, {}},
                             {QStringLiteral("TELIKO"), QStringLiteral("Τελ"), 3, {}}});
}

// Returns the dialog to the search step. It forgets the student, clears every grade field and
// removes the one-student filter so the grid shows all students again. It then enables and focuses
// the field of the checked search mode; index -1 leaves no name preselected.
void TQV3InDEG3F::ReadyForPaper() {
    student_.clear();
    search_->setEnabled(true);
    gradePanel_->setEnabled(false);
    edNumber_->clear();
    cbName_->setCurrentIndex(-1);
    edOldGrade_->clear();
    edOrder_->clear();
    edStatus_->clear();
    edNewGrade_->clear();
    if (copy_->Active()) {
        copy_->SetFiltered(false);
    }
    const bool byNumber = rbByNumber_->isChecked();
    edNumber_->setEnabled(byNumber);
    cbName_->setEnabled(!byNumber);
    if (byNumber)
        edNumber_->setFocus();
    else
        cbName_->setFocus();
}

// Builds the student code from the first two characters of the class code plus IntStrZ of the
// typed number with width 5. Text that is not a number, and any negative number, become 0, so both
// "abc" and "-3" search for number 0.
bool TQV3InDEG3F::FindByNumber(const QString& typed) {
    bool ok = false;
    const int number = typed.trimmed().toInt(&ok);
    return FindStudent(classCode_.left(2) + IntStrZ(ok ? std::max(number, 0) : 0, 5));
}

bool TQV3InDEG3F::FindByName() { return FindStudent(cbName_->currentData().toString()); }

// The key is class code, ';', student code. When the copy is closed or has no such row, a message
// is shown, the search step restarts and false is returned.
bool TQV3InDEG3F::FindStudent(const QString& student) {
    if (!copy_->Active() ||
        !copy_->Locate(QStringLiteral("CKEYF"), QString(classCode_ + u';' + student))) {
        DataShowMess(StudentNotInClassText(student, classCode_));
        ReadyForPaper();
        return false;
    }
    student_ = student;
    // Filtering the copy leaves only this student's row in the grid.
    copy_->SetFilter(QStringLiteral("CKEYF = ") + SQLQuote(classCode_ + u';' + student));
    copy_->SetFiltered(true);
    search_->setEnabled(false);
    gradePanel_->setEnabled(true);
    // Reads the stored paper grade, its order and its status for this kind, to show beside the new
    // grade. A read error shows a message, but the grade panel stays open.
    try {
        auto q = NewQuery(session_);
        OpenSQL(*q, QStringLiteral("select * from CLASSD_INDEG  where CLID=") + SQLQuote(classCode_) +
                        QStringLiteral(" and STID=") + SQLQuote(student) + QStringLiteral(" and DEGKIND=") +
                        SQLQuote(QString::number(kind_)));
        edOldGrade_->setText(CurrentText(*q, QStringLiteral("DEG0")));
        edOrder_->setText(CurrentText(*q, QStringLiteral("AA")));
        edStatus_->setText(PaperDialogStatusText(CurrentText(*q, QStringLiteral("STATUS"))));
    } catch (const DbError& e) {
        DataShowMess(e.message());
    }
    edNewGrade_->setFocus();
    return true;
}

bool TQV3InDEG3F::RecordGrade() {
    // A student must have been found. The typed grade is read with ReadPaperGrade and checked with
    // PaperGradeAllowed; a refused value keeps the focus in the grade field.
    if (student_.isEmpty()) return false;
    const double grade = ReadPaperGrade(edNewGrade_->text());
    if (!PaperGradeAllowed(grade)) {
        DataShowMess(InvalidGradeText());
        edNewGrade_->setFocus();
        return false;
    }
    try {
        // Runs one anonymous block that calls CLASSD_INDEG_InVals with class, student, kind and
        // grade.
        ExecStatement(session_,
                      QStringLiteral("begin ") + QStringLiteral("CLASSD_INDEG_InVals(") + SQLQuote(classCode_) + u',' +
                          SQLQuote(student_) + u',' + SQLQuote(QString::number(kind_)) + u',' +
                          PaperGradeLiteral(grade) + QStringLiteral(");") + QStringLiteral(" end;"),
                      true);
    } catch (const DbError& e) {
        // On error the student stays selected and the focus returns to the grade, so the teacher
        // can correct it and try again.
        DataShowMess(e.message());
        edNewGrade_->setFocus();
        return false;
    }
    // The owning list, when there is one, is reread positioned on this student before the dialog
    // goes back to the search step.
    if (owner_ != nullptr) owner_->LoadList(student_);
    ReadyForPaper();
    return true;
}

void TQV3InDEG3F::SkipPaper() { ReadyForPaper(); }

// Keys handled here are consumed, so they never also reach the dialog. Enter in the number field
// searches by number, Enter in the name combo searches by name, Enter or F2 in the grade field
// records the grade, and F3 there skips the paper.
bool TQV3InDEG3F::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (watched == edNumber_ && enter) {
            FindByNumber(edNumber_->text());
            return true;
        }
        if (watched == cbName_ && enter) {
            FindByName();
            return true;
        }
        if (watched == edNewGrade_ && (enter || key->key() == Qt::Key_F2)) {
            RecordGrade();
            return true;
        }
        if (watched == edNewGrade_ && key->key() == Qt::Key_F3) {
            SkipPaper();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TQV3InDEG3F::keyPressEvent(QKeyEvent* event) {
    // F2 and F3 work anywhere in the dialog, but only while the grade panel is enabled, that is,
    // after a student has been found.
    if (event->key() == Qt::Key_F2 && gradePanel_->isEnabled()) {
        RecordGrade();
        return;
    }
    if (event->key() == Qt::Key_F3 && gradePanel_->isEnabled()) {
        SkipPaper();
        return;
    }
    // Return and Enter are dropped here so they never reach QDialog's handling, which could press
    // an auto-default button such as Τέλος and close the dialog.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return;
    QDialog::keyPressEvent(event);
}

void TQV3InDEG3F::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (shown_) return;
    shown_ = true;
    // Students are loaded before ReadyForPaper, so the name combo is already filled when the
    // search step starts.
    LoadStudents();
    ReadyForPaper();
}

void ShowPaperGrades(Session& session, const QString& classCode, const QString& groups) {
    TQV3InDEG2F window(session, classCode, groups);
    window.exec();
}

int EnterPaperGrade(Session& session, TQV3InDEG2F* owner, const QString& classCode, const QString& groups, int kind) {
    // owner is both the list to refresh and the dialog's parent; the function returns the exec()
    // result.
    TQV3InDEG3F dialog(session, owner, classCode, groups, kind, owner);
    return dialog.exec();
}

}  // namespace velmora
