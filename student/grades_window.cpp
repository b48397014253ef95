/*
 * Two read-only grade dialogs for one student. TQV3DEGF lists the department's study-programme
 * courses with the student's grades outer-joined in, colours the cells, and fills boxes with the
 * thesis grade, the practical-training date and the credit total of passed courses. TQV3DEG2F
 * lists every exam-period grade the student has. Each window reads its data on its first show, not
 * in its constructor. The first window opens the second from a button, and printing sets the
 * grid's report title before printing. ShowProgrammeGrades and ShowAllExamGrades open either
 * window modally, but only after IsOwnLoadedStudent accepts the student code.
 */
#include "student/grades_window.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

#include "controls/data_grid.h"
#include "data/data_hooks.h"
#include "data/db_error.h"
#include "data/field_access.h"
#include "data/query_dataset.h"
#include "data/statements.h"
#include "domain/grades.h"
#include "data/session.h"
#include "student/student_windows.h"
#include "util/dates.h"
#include "util/strings.h"

namespace velmora {

namespace {

// The day of a grade; its time of day would not fit the column of 10.
const QString kDateOnly = QStringLiteral("dd/mm/yyyy");

// Tooltip shared by the print buttons of both windows.
const QString kPrintHint = QStringLiteral("Εκτύπωση");

// The box is created with parent as its Qt parent, which frees it with the window; the name
// becomes its object name.
QLineEdit* ReadOnlyBox(QWidget* parent, const char* name) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(QLatin1String(name));
    box->setReadOnly(true);
    return box;
}

// Zero counts as even, so a SEM that parses to 0 is shaded silver like 2, 4 and so on.
bool IsEven(int n) { return n % 2 == 0; }

}  // namespace

// ---- Grades in the courses of the study programme

TQV3DEGF::TQV3DEGF(const Session& session, const QString& studentCode, QWidget* parent)
    : QDialog(parent), session_(session), studentCode_(studentCode) {
    setObjectName(QStringLiteral("TQV3DEGF"));
    setWindowTitle(QStringLiteral("Βαθμοί Σπουδαστή στα Μαθήματα του Προγράμματος Σπουδών"));
    grades_ = new TETASTA(this);
    grades_->SetSocket(session_.Socket());
    grades_->SetEditMode(QStringLiteral("Read Only"));
    grades_->SetSQL(GradesSQL());
    degree_ = new TETASTA(this);
    degree_->SetSocket(session_.Socket());
    degree_->SetEditMode(QStringLiteral("Read Only"));
    grid_ = new TETwwDBGrid(this);
    grid_->setObjectName(QStringLiteral("DBG1"));
    grid_->SetDataset(grades_);
    // Only the background role is answered; other roles get an empty value and keep the grid's
    // default look. The DEG column turns lime when the final grade passes, or aqua when only the
    // theory or lab grade passes. Other columns are shaded by semester. The two checks after that
    // override the colour for their own column.
    grid_->Model()->cellStyleHook = [this](int row, int field, int role) -> QVariant {
        if (role != Qt::BackgroundRole) return {};
        const QString name = FieldNameAt(*grades_, field);
        QColor colour;
        if (name == QLatin1String("DEG")) {
            if (IsPassGrade(RowFloat(*grades_, row, QStringLiteral("DEG"))))
                colour = cell::kLime;
            else if (IsPassGrade(RowFloat(*grades_, row, QStringLiteral("DEG1"))) ||
                     IsPassGrade(RowFloat(*grades_, row, QStringLiteral("DEG2"))))
                colour = cell::kAqua;
        } else {
            // The semester is checked against 12 before parity, so 12 and 14 are yellow, 4 is
            // silver and 3 gets no colour.
            const int semester = StrIntNull(RowText(*grades_, row, QStringLiteral("SEM")).trimmed());
            if (semester >= 12)
                colour = cell::kYellow;
            else if (IsEven(semester))
                colour = cell::kSilver;
        }
        // XARAKTHR turns lime when ISYPOXR reads "0", replacing the semester shading of that cell.
        if (name == QLatin1String("XARAKTHR") &&
            RowText(*grades_, row, QStringLiteral("ISYPOXR")) == QLatin1String("0"))
            colour = cell::kLime;
        // SEM turns aqua when EPIL reads "1". For example, a row with SEM "4" and EPIL "1" has a
        // silver NAME cell and an aqua SEM cell.
        if (name == QLatin1String("SEM") && RowText(*grades_, row, QStringLiteral("EPIL")) == QLatin1String("1"))
            colour = cell::kAqua;
        return Background(colour);
    };

    // Checked by default, so qMinDEG is 0 and only courses whose grade sum is above 0 appear. Each
    // click rereads the list.
    cbOnlyGraded_ = new QCheckBox(QStringLiteral("Μόνο όσα έχουν βαθμό"), this);
    cbOnlyGraded_->setObjectName(QStringLiteral("cbOnlyGraded"));
    cbOnlyGraded_->setChecked(true);
    connect(cbOnlyGraded_, &QCheckBox::clicked, this, [this] { LoadGrades(); });
    btnAllGrades_ = new QPushButton(QStringLiteral("Όλοι οι βαθμοί"), this);
    btnAllGrades_->setObjectName(QStringLiteral("btnAllGrades"));
    btnAllGrades_->setToolTip(QStringLiteral("Οι βαθμοί σε όλες τις εετάσεις που έχει λάβει μέρος"));
    // The exam-period window lives on the stack and is destroyed as soon as its modal run ends.
    connect(btnAllGrades_, &QPushButton::clicked, this, [this] {
        TQV3DEG2F window(session_, studentCode_, this);
        window.exec();
    });
    btnPrint_ = new QPushButton(QStringLiteral("Εκτύπωση"), this);
    btnPrint_->setObjectName(QStringLiteral("btnPrint"));
    btnPrint_->setToolTip(kPrintHint);
    connect(btnPrint_, &QPushButton::clicked, this, [this] { PrintClick(); });

    edCode_ = ReadOnlyBox(this, "edCode");
    edName_ = ReadOnlyBox(this, "edName");
    edThesis_ = ReadOnlyBox(this, "edThesis");
    edPraktDate_ = ReadOnlyBox(this, "edPraktDate");
    edECTS_ = ReadOnlyBox(this, "edECTS");
    // The palette is copied, changed and set back, so only the ECTS box gets black with white
    // text.
    QPalette blackBox = edECTS_->palette();
    blackBox.setColor(QPalette::Base, Qt::black);
    blackBox.setColor(QPalette::Text, Qt::white);
    edECTS_->setPalette(blackBox);

    // Two compact rows above the grid, so the list starts high in the window.
    auto* top = new QGridLayout;
    auto label = [this](const QString& text, QLineEdit* buddy) {
        auto* l = new QLabel(text, this);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setBuddy(buddy);
        return l;
    };
    top->addWidget(label(QStringLiteral("Κωδικός :"), edCode_), 0, 0);
    top->addWidget(edCode_, 0, 1);
    top->addWidget(label(QStringLiteral("Ονοματεπώνυμο :"), edName_), 0, 2);
    top->addWidget(edName_, 0, 3, 1, 3);
    top->addWidget(cbOnlyGraded_, 0, 6);
    top->addWidget(label(QStringLiteral("Βαθ. Πτυχιακής :"), edThesis_), 1, 0);
    top->addWidget(edThesis_, 1, 1);
    top->addWidget(label(QStringLiteral("Ημ/νία Ολοκλ.Πρακτ.:"), edPraktDate_), 1, 2);
    top->addWidget(edPraktDate_, 1, 3);
    top->addWidget(label(QStringLiteral("ECTS :"), edECTS_), 1, 4);
    top->addWidget(edECTS_, 1, 5);
    // The buttons keep their captions whole, accents included, when the row
    // is tight (the size hint measures the text without the accents' overhang).
    for (QPushButton* button : {btnAllGrades_, btnPrint_}) {
        // The needed width is the caption's advance plus, on each side, the style's button margin
        // and frame width. The larger of this and the size hint becomes the minimum width.
        const int needed = button->fontMetrics().horizontalAdvance(button->text()) +
                           2 * (button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button) +
                                button->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button));
        button->setMinimumWidth(std::max(needed, button->sizeHint().width()));
    }
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnAllGrades_);
    buttons->addWidget(btnPrint_);
    top->addLayout(buttons, 1, 6);
    // Only column 3, holding the name and date boxes, takes the spare width.
    top->setColumnStretch(3, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(grid_, 1);
    resize(900, 600);
}

TQV3DEGF::~TQV3DEGF() = default;

// The (+) joins keep every IsMast course of the department even when the student has no STGRAD
// row; NVL then makes its grade sum 0. Such a course passes the active-or-graded test only when
// ISACTIVE is '1', and passes the qMinDEG test only when qMinDEG is -1. Rows come in ORD1 order.
QString TQV3DEGF::GradesSQL() {
    return QStringList{
        QStringLiteral("select"),
        QStringLiteral("t2.ID as PRG_ID,"),
        QStringLiteral("t2.Name , t2.SEM, t2.KATEY"),
        QStringLiteral(",t1.*, t2.XARAKTHR, t2.PKAT1DSC, t2.ISYPOXR, t2.EPIL, t2.DIMO"),
        QStringLiteral("from DT.STGRAD t1, DT.DEPTPRG t2"),
        QStringLiteral("where (t2.ID=t1.PRGID(+)) and (t2.IsMast='1') "),
        QStringLiteral("and t1.stid(+) = :stid  and  (t2.DEPTID=:DEPTID)"),
        QStringLiteral("and ( (t2.ISACTIVE='1') or (NVL(t1.DEG1,0)+NVL(t1.DEG2,0)+NVL(t1.DEG,0)>0) )"),
        QStringLiteral("and (NVL(t1.DEG1,0)+NVL(t1.DEG2,0)+NVL(t1.DEG,0)>:qMinDEG) "),
        QStringLiteral("order by t2.ORD1"),
    }
        .join(QLatin1Char('\n'));
}

QString TQV3DEGF::DegreeSQL(const QString& studentCode) {
    // The student code is quoted by SQLQuote before it is appended to the statement.
    return QStringLiteral("select c1.ID,c1.DEG,c1.DTPRAKT from STUD_PTYX c1 where ID=") + SQLQuote(studentCode);
}

void TQV3DEGF::LoadGrades() {
    // The current record is remembered before reopening, so toggling the checkbox keeps the user
    // near the same row. On the first load this is 0.
    const int keepRow = grades_->Active() ? grades_->RecNo() : 0;
    grades_->SetParam(QStringLiteral("stid"), studentCode_);
    // The department key is the first two characters of the student code.
    grades_->SetParam(QStringLiteral("DEPTID"), studentCode_.left(2));
    grades_->SetParam(QStringLiteral("qMinDEG"), cbOnlyGraded_->isChecked() ? 0 : -1);
    // When either query fails, the message is shown and the method returns before the columns and
    // boxes are refreshed, so they keep their earlier contents.
    try {
        OpenQuery(*grades_);
        OpenSQL(*degree_, DegreeSQL(studentCode_));
    } catch (const DbError& e) {
        DataShowMess(e.message());
        return;
    }
    const QString format = QLatin1String(kGradeGridFormat);
    SetGridColumns(*grid_, {{QStringLiteral("PRG_ID"), QStringLiteral("Κωδ.Μαθ"), 0, {}},
                            {QStringLiteral("NAME"), QStringLiteral("ΜΑΘΗΜΑ"), 26, {}},
                            {QStringLiteral("SEM"), QStringLiteral("ΕΞ"), 0, {}},
                            {QStringLiteral("DEG1"), QStringLiteral("Θεωρία"), 6, format},
                            {QStringLiteral("DEG2"), QStringLiteral("Εργαστ"), 6, format},
                            {QStringLiteral("DEG"), QStringLiteral("Τελικός"), 0, format},
                            {QStringLiteral("DT"), QStringLiteral("Ημ/νία"), 10, kDateOnly},
                            {QStringLiteral("KATEY"), QStringLiteral("Κατευθ"), 7, {}},
                            {QStringLiteral("XARAKTHR"), QStringLiteral("ΕΜ"), 5, {}},
                            {QStringLiteral("PKAT1DSC"), QStringLiteral("ΚΑΤ"), 5, {}},
                            {QStringLiteral("DIMO"), QStringLiteral("ECTS"), 5, format}});
    // The remembered row is clamped to the last record. For example, with record 7 remembered and
    // 5 rows now, the cursor moves to record 4.
    grades_->MoveTo(qMin(keepRow, grades_->RecordCount() - 1));
    // The thesis grade reads 0 when the degree query returned no row. The box stays empty in that
    // case, and also when DEG is null.
    const double thesis = IsEmptyDS(*degree_) ? 0 : FieldFloat(*degree_, QStringLiteral("DEG"));
    edThesis_->setText(IsEmptyDS(*degree_) || FieldIsNull(*degree_, QStringLiteral("DEG")) ? QString()
                                                                                           : ThesisGradeText(thesis));
    // The practical-training date shows only when DTPRAKT gives a valid date-time; otherwise the
    // box is cleared.
    const QDateTime prakt = IsEmptyDS(*degree_) ? QDateTime() : FieldDate(*degree_, QStringLiteral("DTPRAKT"));
    edPraktDate_->setText(prakt.isValid() ? DateStr(prakt.date()) : QString());
    edECTS_->setText(CreditTotalText(CreditTotal()));
}

// Only rows whose final DEG passes count, and their DIMO values are summed. For example, passing
// rows with DIMO 5 and 6 plus a failing row with 7 give 11. Unchecking the checkbox adds ungraded
// rows, which do not pass, so they do not change the total.
double TQV3DEGF::CreditTotal() const {
    double total = 0;
    for (int row = 0; row < grades_->RecordCount(); ++row) {
        if (IsPassGrade(RowFloat(*grades_, row, QStringLiteral("DEG"))))
            total += RowFloat(*grades_, row, QStringLiteral("DIMO"));
    }
    return total;
}

// Unlike the thesis box, which shows any non-null grade, the title adds the thesis line only when
// the grade is above 0. The date line is added only for a valid date.
QString TQV3DEGF::PrintTitle() const {
    QString title =
        QStringLiteral("Βαθμολογία Σπουδαστή : ") + studentCode_ + QLatin1Char('-') + session_.UserFullName();
    const double thesis = IsEmptyDS(*degree_) ? 0 : FieldFloat(*degree_, QStringLiteral("DEG"));
    if (thesis > 0) title += QLatin1Char('\n') + QStringLiteral("Βαθμός Πτυχιακής=") + ThesisGradeText(thesis);
    const QDateTime prakt = IsEmptyDS(*degree_) ? QDateTime() : FieldDate(*degree_, QStringLiteral("DTPRAKT"));
    if (prakt.isValid())
        title += QLatin1Char('\n') + QStringLiteral("Ημ/νία ολοκλήρωσης Πρακτικής Άσκησης : ") + DateStr(prakt.date());
    return title;
}

void TQV3DEGF::PrintClick() {
    grid_->SetzRPTTitle(PrintTitle());
    grid_->PrintGrid();
}

// showEvent runs every time the window is shown; loaded_ makes the queries, the header boxes and
// the notice update happen once.
void TQV3DEGF::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (loaded_) return;
    loaded_ = true;
    LoadGrades();
    edCode_->setText(studentCode_);
    edName_->setText(session_.UserFullName());
    MarkNoticesSeen();
}

// Runs only when the logged-in user is a student viewing their own code. It stamps SEEN on that
// student's notices that are still unseen, and a database error is shown to the user, not thrown.
void TQV3DEGF::MarkNoticesSeen() {
    // The student has seen his delivered grades: the main window's line goes.
    if (!session_.IsStudent() || session_.LoginUser() != studentCode_) return;
    try {
        ExecStatement(session_,
                      QStringLiteral("update DELIVERY_NOTICE set SEEN=SYSDATE where SEEN is null and STID=") +
                          SQLQuote(studentCode_),
                      true);
    } catch (const DbError& e) {
        DataShowMess(e.message());
    }
}

// ---- Grades of every exam period

TQV3DEG2F::TQV3DEG2F(const Session& session, const QString& studentCode, QWidget* parent)
    : QDialog(parent), session_(session), studentCode_(studentCode) {
    setObjectName(QStringLiteral("TQV3DEG2F"));
    setWindowTitle(QStringLiteral("Βαθμοί σε όλες τις εξεταστικές περιόδους"));
    grades_ = new TETASTA(this);
    grades_->SetSocket(session_.Socket());
    grades_->SetEditMode(QStringLiteral("Read Only"));
    grid_ = new TETwwDBGrid(this);
    grid_->setObjectName(QStringLiteral("DBG1"));
    grid_->SetDataset(grades_);
    btnPrint_ = new QPushButton(QStringLiteral("Εκτύπωση"), this);
    btnPrint_->setObjectName(QStringLiteral("btnPrint"));
    btnPrint_->setToolTip(kPrintHint);
    connect(btnPrint_, &QPushButton::clicked, this, [this] { PrintClick(); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(btnPrint_, 0, Qt::AlignLeft);
    layout->addWidget(grid_);
    resize(820, 560);
}

TQV3DEG2F::~TQV3DEG2F() = default;

QString TQV3DEG2F::GradesSQL(const QString& studentCode) {
    // One row per CLASSD grade record of the student, joined to its class for the name, period and
    // course code. Rows are ordered by the period sort key, then by course.
    return QStringLiteral(
               "select c1.DEG1, c1.DEG2, c1.DEG3, c1.DEG, c1.DT,   c2.NAME,c2.PERID, c2.PRGID  from CLASSD c1, "
               "CLASS c2  where c1.CLID=c2.ID and c1.STID=") +
           SQLQuote(studentCode) + QStringLiteral(" order by c2.PERIDSORT, c2.PRGID ");
}

// No row position is kept here. A failed query shows the message and leaves the grid's columns
// untouched.
void TQV3DEG2F::LoadGrades() {
    try {
        OpenSQL(*grades_, GradesSQL(studentCode_));
    } catch (const DbError& e) {
        DataShowMess(e.message());
        return;
    }
    const QString format = QLatin1String(kGradeGridFormat);
    SetGridColumns(*grid_, {{QStringLiteral("PERID"), QStringLiteral("Περ"), 4, {}},
                            {QStringLiteral("PRGID"), QStringLiteral("Κωδ.Μαθ"), 8, {}},
                            {QStringLiteral("NAME"), QStringLiteral("Μάθημα"), 35, {}},
                            {QStringLiteral("DEG1"), QStringLiteral("Προοδ"), 6, format},
                            {QStringLiteral("DEG2"), QStringLiteral("Α'Εξετ"), 6, format},
                            {QStringLiteral("DEG3"), QStringLiteral("Β'Εξετ"), 6, format},
                            {QStringLiteral("DEG"), QStringLiteral("Τελικός"), 7, format},
                            {QStringLiteral("DT"), QStringLiteral("Ημ/νία"), 10, kDateOnly}});
}

QString TQV3DEG2F::PrintTitle() const {
    return QStringLiteral("Βαθμολογία σε όλες τις εξεταστικές Σπουδαστή : ") + studentCode_ + QLatin1Char('-') +
           session_.UserFullName();
}

void TQV3DEG2F::PrintClick() {
    grid_->SetzRPTTitle(PrintTitle());
    grid_->PrintGrid();
}

// The list is read once, on the first show, like in the programme-grades window.
void TQV3DEG2F::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (loaded_) return;
    loaded_ = true;
    LoadGrades();
}

// Returns false without opening a window when IsOwnLoadedStudent refuses the code. Otherwise it
// returns true after the modal window closes, whatever its result.
bool ShowProgrammeGrades(const Session& session, const QString& studentCode) {
    if (!IsOwnLoadedStudent(session, studentCode)) return false;
    TQV3DEGF window(session, studentCode);
    window.exec();
    return true;
}

// Same guard and return values as ShowProgrammeGrades, for the exam-period window.
bool ShowAllExamGrades(const Session& session, const QString& studentCode) {
    if (!IsOwnLoadedStudent(session, studentCode)) return false;
    TQV3DEG2F window(session, studentCode);
    window.exec();
    return true;
}

}  // namespace velmora
