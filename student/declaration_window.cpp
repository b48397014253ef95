/*
 * Shows one student's course declaration for one registration in a modal window and lets the
 * student tick, save and finalise it. The class list is read once into Q00, then copied with the
 * grid's columns and the tick and textbook fields into Q01, which holds the state last saved. Q01
 * is copied to Q11, the working state of every class, and to Q12, the rows the list filter shows
 * and the grid edits. Each post on Q12 runs the tick rules, writes the row's ticks and textbook
 * into the Q11 row with the same IDX, then recomputes the totals. Saving sends the differences
 * between Q11 and Q01 as one block and only then brings Q01 up to date; finalising saves first,
 * then runs the server check and the declaration checker, and sets FINALIZED.
 */
#include "student/declaration_window.h"

#include <algorithm>

#include <QApplication>
#include <QBrush>
#include <QColor>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSet>
#include <QToolButton>
#include <QVBoxLayout>

#include "controls/data_grid.h"
#include "controls/print_hooks.h"
#include "controls/string_grid.h"
#include "data/client_socket.h"
#include "data/db_error.h"
#include "data/field_access.h"
#include "data/query_dataset.h"
#include "data/sql_helpers.h"
#include "data/statements.h"
#include "dialogs/message_window.h"
#include "domain/eligibility.h"
#include "domain/records.h"
#include "domain/registration.h"
#include "student/checker_declaration.h"
#include "student/grades_window.h"
#include "student/history_window.h"
#include "student/programme_window.h"
#include "student/textbook_choice.h"
#include "util/dates.h"
#include "util/startup.h"
#include "util/strings.h"

namespace velmora {

namespace {

// IDX is the key that matches a row across Q01, Q11 and Q12; C_DHL and C_TELIKO hold the two ticks
// as "1" or "0"; C_MEDID holds the chosen textbook.
const QString kIdx = QStringLiteral("IDX");
const QString kDhl = QStringLiteral("C_DHL");
const QString kTeliko = QStringLiteral("C_TELIKO");
const QString kMedId = QStringLiteral("C_MEDID");
const QString kAitiol = QStringLiteral("CAITIOL");  // cAITIOL; field names are upper case

QString Text(const Dataset& ds, const QString& field) { return FieldStr(ds, field); }

// The field is resolved by name on every call, so this suits single lookups rather than tight
// loops over many rows.
QString CellStr(const Dataset& ds, int row, const QString& field) { return CellText(ds, row, ResolveField(ds, field)); }

// The tick fields are one-character text fields (see FillCopies), so a tick is stored as the text
// "1" or "0", not as a boolean.
QString TickText(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }

// The ticks of a row as the grid holds them ("1" or "0").
Ticks RowTicks(const Dataset& ds, int row) {
    // Only the text "1" counts as ticked; "0", an empty cell and a null cell all read as unticked.
    return {CellStr(ds, row, kDhl) == QLatin1String("1"), CellStr(ds, row, kTeliko) == QLatin1String("1")};
}

QString TotalText(double x) { return FormatNumDefault(QStringLiteral("#,##0.0"), x); }

// Values come in field order, so they fit only a dataset with the same fields in the same order,
// as Q11 and Q12 are, both being copies of Q01.
QVariantList RowValues(const Dataset& ds, int row) {
    QVariantList values;
    for (int f = 0; f < ds.FieldCount(); ++f) values.append(ds.CellValue(row, f));
    return values;
}

// Sets a field of the row keyed by IDX; false when there is no such row.
bool SetKeyedValues(Dataset& ds, const QString& idx, const QStringList& fields, const QVariantList& values) {
    // Locate also moves the dataset's current row to the match; fields and values are paired by
    // position, so values needs at least as many entries as fields.
    if (!ds.Locate(kIdx, idx)) return false;
    ds.Edit();
    for (int i = 0; i < fields.size(); ++i) ds.SetValue(fields[i], values[i]);
    ds.Post();
    return true;
}

}  // namespace

// Builds one DeclCourse per row and lets SumCourses split the sums. With flaggedOnly, only rows
// whose flag field reads as 1 count; otherwise every row does. An inactive dataset gives empty
// sums.
DeclSums DeclTotals(const Dataset& dataset, const QString& flagField, bool flaggedOnly) {
    if (!dataset.Active()) return DeclSums{};
    // The flag column is resolved only when it is used; -1 is never read because the row test
    // checks flaggedOnly first.
    const int flag = flaggedOnly ? ResolveField(dataset, flagField) : -1;
    const int dimo = ResolveField(dataset, QStringLiteral("DIMO"));
    const int work = ResolveField(dataset, QStringLiteral("FORTOSERG"));
    const int hours = ResolveField(dataset, QStringLiteral("HOURS"));
    const int compulsory = ResolveField(dataset, QStringLiteral("ISYPOXR"));
    const int master = ResolveField(dataset, QStringLiteral("MASTID"));
    std::vector<DeclCourse> courses;
    for (int row = 0; row < dataset.RecordCount(); ++row) {
        if (flaggedOnly && VarInt(dataset.CellValue(row, flag)) != 1) continue;
        courses.push_back({dataset.CellValue(row, dimo).toDouble(), dataset.CellValue(row, work).toDouble(),
                           dataset.CellValue(row, hours).toDouble(),
                           CellText(dataset, row, compulsory) == QLatin1String("1"), CellText(dataset, row, master)});
    }
    // A course counts as compulsory only when ISYPOXR is the text "1"; MASTID goes along unchanged
    // for SumCourses to use.
    return SumCourses(courses);
}

// Reads the ticks of the dataset's current row, not of any given row.
QString DeclState(const Dataset& dataset) {
    return StateOfTicks({Text(dataset, kDhl) == QLatin1String("1"), Text(dataset, kTeliko) == QLatin1String("1")});
}

// The index of each choice is the DeclFilter value given to FilterAdmits; choice 0 also shows the
// reason and grade columns (see ApplyFilter).
QStringList DeclarationFilterChoices() {
    return {QStringLiteral("Όλα τα μαθήματα"), QStringLiteral("Μόνο τα επιτρεπόμενα"),
            QStringLiteral("Μόνο τα δηλωμένα")};
}

// Every message, confirmation and textbook choice goes through these three members rather than
// direct calls. dept_ is the first two characters of the student code; a registration text that is
// not a whole number gives registrationNumber_ 0.
TxDHLODH2F::TxDHLODH2F(Session& session, const QString& student, const QString& registration, QWidget* parent)
    : TF102Form(parent), session_(session), student_(student), registration_(registration), dept_(student.left(2)) {
    tellUser = [](const QString& text) { ShowMess(text); };
    askUser = [](const QString& text) { return AskConfirm(text); };
    chooseTextbook = [this](const QString& classCode, const QString& current) {
        return ChooseTextbookFor(session_, classCode, current);
    };
    bool ok = false;
    registrationNumber_ = registration.trimmed().toLongLong(&ok);
    if (!ok) registrationNumber_ = 0;
    // Only Q00 has the socket and reads from the server; Q01, Q11 and Q12 are local datasets
    // filled by FillCopies.
    Q00_ = new TETASTA(this);
    Q00_->SetSocket(session_.Socket());
    Q01_ = new TETASTADS(this);
    Q11_ = new TETASTADS(this);
    Q12_ = new TETASTADS(this);
    Q00_->setObjectName(QStringLiteral("Q00"));
    Q01_->setObjectName(QStringLiteral("Q01"));
    Q11_->setObjectName(QStringLiteral("Q11"));
    Q12_->setObjectName(QStringLiteral("Q12"));
    // These two hooks are what keep Q11, the totals and the unsaved-changes flag in step with
    // edits made in the grid.
    Q12_->beforePost = [this](Dataset& ds) { BeforePostQ12(ds); };
    Q12_->afterPost = [this](Dataset& ds) { AfterPostQ12(ds); };
    BuildControls();
}

TxDHLODH2F::~TxDHLODH2F() {
    // The base window unregisters a dataset when it is destroyed; free them
    // while the base window is still whole.
    DBG1_->SetDataset(nullptr);
    // The grid no longer points at Q12 when it is freed.
    delete Q12_;
    delete Q11_;
    delete Q01_;
    delete Q00_;
}

// Builds the filter bar, the class grid, the totals grid, the buttons and the debug panel, then
// connects them.
void TxDHLODH2F::BuildControls() {
    setWindowTitle(QStringLiteral("Καταχώρηση δήλωσης του φοιτητή :") + student_ + QStringLiteral(" (") +
                   registration_ + QStringLiteral(")"));
    auto* top = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    CB1_ = new QComboBox(this);
    CB1_->setObjectName(QStringLiteral("CB1"));
    CB1_->addItems(DeclarationFilterChoices());
    // The list starts filtered to the allowed classes; the signal is connected only later, so this
    // setting reloads nothing.
    CB1_->setCurrentIndex(1);
    edFIN_ = new QLineEdit(this);
    edFIN_->setObjectName(QStringLiteral("edFIN"));
    // Shows the finalisation state; only ReadFinalisation writes it.
    edFIN_->setReadOnly(true);
    lPEREISAG_ = new QLabel(this);
    lPEREISAG_->setObjectName(QStringLiteral("lPEREISAG"));
    bar->addWidget(CB1_);
    bar->addWidget(edFIN_);
    bar->addWidget(lPEREISAG_);
    top->addLayout(bar);

    DBG1_ = new TETwwDBGrid(this);
    DBG1_->setObjectName(QStringLiteral("DBG1"));
    // Cells are never edited in place; the ticks change through GridClicked and the Space key, the
    // textbook through ChooseTextbook.
    DBG1_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBG1_->SetDataset(Q12_);
    // The two state fields show as tick boxes only.
    DBG1_->Model()->displayTextHook = [this](int, int field, const QString& text) {
        // Hiding the "1"/"0" text leaves only the check state that CellStyle supplies.
        const QString name = DBG1_->GetDataset()->Field(field).name;
        return name == kDhl || name == kTeliko ? QString() : text;
    };
    DBG1_->Model()->cellStyleHook = [this](int row, int field, int role) { return CellStyle(row, field, role); };
    connect(DBG1_, &QAbstractItemView::clicked, this,
            [this](const QModelIndex& index) { GridClicked(index.row(), index.column()); });
    // Only the two tick boxes take the cursor. The cell is moved on the row
    // just made current (a click), not on the dataset's row, which follows
    // it only after this signal.
    connect(DBG1_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
        const int field = DBG1_->Model()->ColumnField(current.column());
        Dataset* shown = DBG1_->GetDataset();
        if (field < 0 || shown != Q12_) return;
        const QString name = shown->Field(field).name;
        if (name == kDhl || name == kTeliko) return;
        // Any other column sends the cursor to the C_DHL column of the same row; nothing moves
        // while a debug dataset is shown.
        const int dhl = DBG1_->Model()->FieldColumn(kDhl);
        if (dhl >= 0) DBG1_->setCurrentIndex(DBG1_->Model()->index(current.row(), dhl));
    });
    top->addWidget(DBG1_, 1);

    auto* lower = new QHBoxLayout;
    SG1_ = new TETSG(this);
    SG1_->setObjectName(QStringLiteral("SG1"));
    // Four columns (titles, compulsory, optional, sum) by five rows (header, then units, hours,
    // workload and course count); SetCell takes the column first.
    SG1_->SetGridSize(4, 5);
    const QStringList rowTitles{QStringLiteral("Διδ.Μονάδες"), QStringLiteral("Ώρες"), QStringLiteral("Φόρτος Εργ."),
                                QStringLiteral("Αριθ.Μαθημ.")};
    const QStringList colTitles{QStringLiteral("Υποχρ"), QStringLiteral("Προαιρ"), QStringLiteral("Σύν")};
    for (int r = 0; r < 4; ++r) SG1_->SetCell(0, r + 1, rowTitles[r]);
    // The title column fits its longest title.
    int titleWidth = 0;
    for (const QString& title : rowTitles)
        titleWidth = std::max(titleWidth, SG1_->fontMetrics().horizontalAdvance(title));
    // The 12 pixels leave room beyond the longest title's text.
    SG1_->setColumnWidth(0, titleWidth + 12);
    for (int c = 0; c < 3; ++c) {
        SG1_->SetCell(c + 1, 0, colTitles[c]);
        SG1_->SetNumeric(c + 1, true);
    }
    // The totals are computed, never typed.
    SG1_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lower->addWidget(SG1_, 1);

    auto* buttons = new QVBoxLayout;
    auto addButton = [&](const QString& name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        // No button takes Enter just by having the focus; Enter goes to the default button only.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    OKBtn_ = addButton(QStringLiteral("OKBtn"), QStringLiteral("Καταχώρηση Αλλαγών"));
    // Enter anywhere in the window saves and closes, through the OK handler.
    OKBtn_->setDefault(true);
    btnFinalize_ = addButton(QStringLiteral("btnFinalize"), QStringLiteral("Οριστικοποίηση Δήλωσης"));
    PrintBtn_ = addButton(QStringLiteral("PrintBtn"), QStringLiteral("Εκτύπωση Δήλωσης"));
    CancelBtn2_ = addButton(QStringLiteral("CancelBtn2"), QStringLiteral("Έξοδος"));
    auto* prg = addButton(QStringLiteral("btnShowDeptPrg"), QStringLiteral("Πρόγραμμα Σπουδών"));
    auto* old = addButton(QStringLiteral("btnOldDhloseis"), QStringLiteral("Παλαιότερες Δηλώσεις"));
    auto* degs = addButton(QStringLiteral("btnMyDegs"), QStringLiteral("Οι Βαθμοί μου"));
    auto* cols = addButton(QStringLiteral("btnExplainCols"), QStringLiteral("Επεξήγηση στηλών"));
    auto* help = addButton(QStringLiteral("btnHelp1"), QStringLiteral("Βοήθεια"));
    auto* instr = addButton(QStringLiteral("Button1"), QStringLiteral("Οδηγίες"));
    btnMed_ = addButton(QStringLiteral("btnMed"), QStringLiteral("Σύγγραμμα"));
    // The button stays hidden; the textbook choice is reached with the B key (see PreviewKey).
    btnMed_->hide();
    CalcSB_ = new QToolButton(this);
    CalcSB_->setObjectName(QStringLiteral("CalcSB"));
    CalcSB_->setText(QStringLiteral("Σ"));
    CalcSB_->setToolTip(QStringLiteral("Υπολογισμός συνόλων δήλωσης"));
    buttons->addWidget(CalcSB_);
    lower->addLayout(buttons);
    top->addLayout(lower);

    // One button per dataset, each showing that dataset in the main grid; FormShow shows the panel
    // only when DebugLevel is above 0.
    debugPanel_ = new QWidget(this);
    auto* debugRow = new QHBoxLayout(debugPanel_);
    for (Dataset* ds : {static_cast<Dataset*>(Q00_), static_cast<Dataset*>(Q01_), static_cast<Dataset*>(Q11_),
                        static_cast<Dataset*>(Q12_)}) {
        auto* b = new QPushButton(ds->objectName(), debugPanel_);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, ds] { ShowDataset(ds); });
        debugRow->addWidget(b);
    }
    top->addWidget(debugPanel_);

    connect(CB1_, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Before a list has been loaded a change of filter does nothing, since there is no Q11 to
        // filter.
        if (listLoaded_) ApplyFilter(index);
    });
    connect(OKBtn_, &QPushButton::clicked, this, [this] {
        // The window closes only after a successful save; changed_ is then false, so done asks
        // nothing.
        if (SaveDeclaration()) done(QDialog::Accepted);
    });
    connect(btnFinalize_, &QPushButton::clicked, this, [this] { Finalize(); });
    connect(PrintBtn_, &QPushButton::clicked, this, [this] { PrintDeclaration(); });
    // Exit also goes through done, which asks before dropping unsaved changes.
    connect(CancelBtn2_, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    connect(CalcSB_, &QToolButton::clicked, this, [this] { CalcTotals(); });
    connect(prg, &QPushButton::clicked, this, [this] { ShowStudyProgramme(session_, dept_); });
    connect(old, &QPushButton::clicked, this, [this] { ShowDeclHistory(session_, student_); });
    connect(degs, &QPushButton::clicked, this, [this] { ShowProgrammeGrades(session_, student_); });
    connect(cols, &QPushButton::clicked, this, [this] { ShowHelpText(1); });
    connect(help, &QPushButton::clicked, this, [this] { ShowHelpText(2); });
    connect(instr, &QPushButton::clicked, this,
            [this] { tellUser(SelectStr(session_, QStringLiteral("select DHL_SYMB from DEPT2 where ID=") + SQLQuote(dept_))); });
    connect(btnMed_, &QPushButton::clicked, this, [this] { ChooseTextbook(); });
    SetNavigationDataset(Q12_);
}

// ReadFinalisation runs before LoadList so finalized_ is known before any row can be edited.
// ApplyFilter is called directly because setting the combo box before loading sends no reload.
void TxDHLODH2F::FormShow() {
    debugPanel_->setVisible(DebugLevel > 0);
    changed_ = false;
    if (DomainRecordsCreated(session_)) {
        DeptOb(session_).LoadByKey(session_, dept_, false);
        StudOb(session_).LoadByKey(session_, student_, false);
    }
    // The height is the screen's available height less 52 pixels; showEvent then moves the window
    // to the top.
    if (QScreen* screen = QGuiApplication::primaryScreen()) resize(width(), screen->availableGeometry().height() - 52);
    ReadFinalisation();
    LoadList();
    ApplyFilter(CB1_->currentIndex());
    FitWidthToGrid();
    ShowHelpText(2);
}

// Counts the reason and grade columns even while hidden, so the width does not change when the
// filter shows them. The window only grows here, up to the screen width.
void TxDHLODH2F::FitWidthToGrid() {
    // Wide enough for every column the list filter may show, up to the screen.
    int columns = 0;
    for (int f = 0; f < Q12_->FieldCount(); ++f) {
        const QString name = Q12_->Field(f).name;
        if (Q12_->Field(f).visible || name == kAitiol || name == QLatin1String("DEG"))
            columns += DBG1_->FieldColumnPixels(f);
    }
    // With no columns, as when the list failed to load, the width is left as it is.
    if (columns == 0) return;
    const QMargins margins = layout()->contentsMargins();
    const int wanted = columns + DBG1_->verticalHeader()->sizeHint().width() + 2 * DBG1_->frameWidth() +
                       DBG1_->verticalScrollBar()->sizeHint().width() + margins.left() + margins.right();
    int width = std::max(this->width(), wanted);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        width = std::min(width, screen->availableGeometry().width());
    resize(width, height());
}

QString TxDHLODH2F::FinalisationText() const { return edFIN_->text(); }

void TxDHLODH2F::ReadFinalisation() {
    // Only FINALIZED = 1 counts; any other value, or no such registration, reads as not finalised.
    finalized_ = SelectInt(session_, QStringLiteral("select FINALIZED from STUDREG where ID=") +
                           QString::number(registrationNumber_)) == 1;
    QPalette pal = edFIN_->palette();
    if (finalized_) {
        edFIN_->setText(QStringLiteral("ΟΡΙΣΤΙΚΟΠΟΙΗΜΕΝΗ!"));
        pal.setColor(QPalette::Base, Qt::red);
    } else {
        edFIN_->setText(QStringLiteral("ΕΠΙΤΡΕΠΕΤΑΙ Η ΜΕΤΑΒΟΛΗ"));
        pal.setColor(QPalette::Base, Qt::green);
    }
    edFIN_->setPalette(pal);
    // Finalising is offered only before, printing only after.
    btnFinalize_->setEnabled(!finalized_);
    PrintBtn_->setEnabled(finalized_);
}

void TxDHLODH2F::LoadList() {
    // The grid and OK stay disabled until the class list has been read.
    listLoaded_ = false;
    DBG1_->setEnabled(false);
    OKBtn_->setEnabled(false);
    QString period;
    if (DomainRecordsCreated(session_)) {
        StudOb(session_).LoadByKey(session_, student_, false);
        lPEREISAG_->setText(StudOb(session_).GetValue(QStringLiteral("PEREISAG")));
        DeptOb(session_).LoadByKey(session_, dept_, false);
        // Without the domain records the period stays empty and the pattern matches every class of
        // the department.
        period = DeptOb(session_).GetValue(QStringLiteral("REG_PERIOD"));
    }
    const QString s = SQLQuote(student_);
    // The pattern is the department code, the registration period and "%", so only class IDs
    // starting with both match.
    const QString p = SQLQuote(dept_ + period + QStringLiteral("%"));
    // IDX drops the first two characters of the programme ID. CANDHL, DEG, HASTEL and CLASSDINF1
    // are computed on the server for this student; rows come in programme order (ORD1), then class
    // ID.
    Q00_->SetSQL(QStringLiteral("select   c1.NAME, c2.DIMO  , SUBSTR(c2.ID,3,12) as IDX  , F_STUD_CLASS_CANDHL(") + s +
                 QStringLiteral(",c1.PRGID) as CANDHL  ") + QStringLiteral(" , F_STUD_CLASSDEG    (") + s +
                 QStringLiteral(",c1.ID) as DEG ,c2.SEM ") + QStringLiteral(" , F_CLASSD_DHL (c1.ID, ") + s +
                 QStringLiteral(") as HASTEL ") + QStringLiteral(" , F_CLASSD_INF1(c1.ID, ") + s +
                 QStringLiteral(") as CLASSDINF1 ") +
                 QStringLiteral(" , c2.HOURS,c2.FORTOSERG, c2.XARAKTHR, c2.ALYSID, c2.HR_ASKHS ") +
                 QStringLiteral(" , c2.MASTID, c2.ISYPOXR ") +
                 QStringLiteral(" , c1.ID as ID_CLASSID, c1.CNT_MED , c1.NEED_MED ") +
                 QStringLiteral("  from CLASS c1, DEPTPRG c2 ") + QStringLiteral(" where c1.ID like ") + p +
                 QStringLiteral(" and c1.PRGID=c2.ID and c1.ISACTIVE='1' ") +
                 QStringLiteral(" order by c2.ORD1,c1.ID "));
    try {
        OpenQuery(*Q00_);
        FillCopies();
        listLoaded_ = Q00_->Active();
    } catch (const DbError& e) {
        // On a database error the list stays unloaded and the grid and OK stay disabled.
        tellUser(e.message());
    }
    DBG1_->setEnabled(listLoaded_);
    OKBtn_->setEnabled(listLoaded_);
    if (listLoaded_) DBG1_->setFocus();
    // The totals show zeros here; CalcTotals computes them after each post and on the Σ button.
    totals_ = DeclSums{};
    ShowTotals();
}

// Q01 gets the 13 shown fields in display order, then C_MEDID hidden, then every other Q00 field
// hidden. CAITIOL, C_MEDID and the two tick fields are defined here; every other field copies
// Q00's definition.
void TxDHLODH2F::FillCopies() {
    // The grid's columns, in the order shown, then the rest hidden.
    struct Shown {
        QString field;
        QString title;
        int width;
        QString format;
    };
    const QList<Shown> shown{{kIdx, QStringLiteral("Κωδικός"), 4, {}},
                             {QStringLiteral("SEM"), QStringLiteral("Εξ"), 2, {}},
                             {QStringLiteral("XARAKTHR"), QStringLiteral("ΕΜ"), 3, {}},
                             {QStringLiteral("NAME"), QStringLiteral("Περιγραφή"), 30, {}},
                             {kDhl, QStringLiteral("Δηλ"), 1, {}},
                             {kTeliko, QStringLiteral("Τελ"), 1, {}},
                             {QStringLiteral("DEG"), QStringLiteral("Βαθμός"), 6, QStringLiteral("#0.00")},
                             {kAitiol, QStringLiteral("Αιτιολoγία"), 18, {}},
                             {QStringLiteral("DIMO"), QStringLiteral("ECTS"), 4, QStringLiteral("#.0")},
                             {QStringLiteral("FORTOSERG"), QStringLiteral("ΦΕ"), 3, {}},
                             {QStringLiteral("HOURS"), QStringLiteral("Ω"), 2, {}},
                             {QStringLiteral("HR_ASKHS"), QStringLiteral("ΩΦ"), 2, {}},
                             {QStringLiteral("ALYSID"), QStringLiteral("ΑΛ"), 12, {}}};
    Q01_->Close();
    Q01_->ClearFields();
    auto fieldLike = [this](const QString& name) -> FieldDef {
        if (name == kAitiol) return FieldDef(kAitiol, FieldType::kText, 60);
        if (name == kMedId) return FieldDef(kMedId, FieldType::kText, 10);
        if (name == kDhl || name == kTeliko) return FieldDef(name, FieldType::kText, 1);
        FieldDef def = Q00_->Field(Q00_->FieldIndex(name));
        return def;
    };
    QStringList order;
    for (const Shown& s : shown) {
        FieldDef def = fieldLike(s.field);
        def.displayLabel = s.title;
        def.displayWidth = s.width;
        def.displayFormat = s.format;
        def.visible = true;
        Q01_->AddField(def);
        order.append(def.name);
    }
    FieldDef med = fieldLike(kMedId);
    med.displayLabel = QStringLiteral("Σύγγραμμα");
    med.visible = false;
    Q01_->AddField(med);
    order.append(med.name);
    for (int f = 0; f < Q00_->FieldCount(); ++f) {
        FieldDef def = Q00_->Field(f);
        // The match ignores case, so a Q00 field that differs from an added one only by case is
        // not added twice.
        if (order.contains(def.name, Qt::CaseInsensitive)) continue;
        def.visible = false;
        Q01_->AddField(def);
        order.append(def.name);
    }
    Q01_->CreateDataSet();
    const int hastelField = Q00_->FieldIndex(QStringLiteral("HASTEL"));
    const int candhlField = Q00_->FieldIndex(QStringLiteral("CANDHL"));
    const int infField = Q00_->FieldIndex(QStringLiteral("CLASSDINF1"));
    for (int row = 0; row < Q00_->RecordCount(); ++row) {
        QVariantList values;
        // HASTEL is turned into the two ticks once per row, as the declaration stood when read.
        const Ticks ticks = TicksOfState(VarStr(Q00_->CellValue(row, hastelField)));
        for (const QString& name : order) {
            if (name == kAitiol) {
                values.append(EligibilityReason(Q00_->CellValue(row, candhlField)));
            } else if (name == kMedId) {
                // The textbook is the part of CLASSDINF1 before the first ";"; for "A;B" it is
                // "A", and an empty part becomes null.
                const QString medid = CellText(*Q00_, row, infField).section(QLatin1Char(';'), 0, 0);
                values.append(medid.isEmpty() ? QVariant() : QVariant(medid));
            } else if (name == kDhl) {
                values.append(TickText(ticks.attend));
            } else if (name == kTeliko) {
                values.append(TickText(ticks.finalOnly));
            } else {
                values.append(Q00_->CellValue(row, Q00_->FieldIndex(name)));
            }
        }
        Q01_->AppendRowValues(values);
    }
    Q01_->First();
    // Q11 and Q12 start as identical copies of Q01; ApplyFilter then empties and refills Q12.
    Q11_->CopyFrom(*Q01_);
    Q12_->CopyFrom(*Q01_);
}

void TxDHLODH2F::ApplyFilter(int choice) {
    // Nothing happens when the list failed to load.
    if (!Q12_->Active() || !Q11_->Active()) return;
    // A pending edit is posted first, so BeforePostQ12 carries it into Q11 before Q12 is emptied.
    if (Q12_->IsEditing()) Q12_->Post();
    Q12_->EmptyDataSet();
    const int candhl = Q11_->FieldIndex(QStringLiteral("CANDHL"));
    const int dhl = Q11_->FieldIndex(kDhl);
    for (int row = 0; row < Q11_->RecordCount(); ++row) {
        // Each Q11 row is kept or dropped by FilterAdmits, from the chosen filter, its CANDHL and
        // whether it is declared.
        if (FilterAdmits(static_cast<DeclFilter>(choice), VarInt(Q11_->CellValue(row, candhl)),
                         Q11_->CellValue(row, dhl).toString() == QLatin1String("1")))
            Q12_->AppendRowValues(RowValues(*Q11_, row));
    }
    Q11_->First();
    Q12_->First();
    const bool all = choice == 0;
    Q12_->FieldSettings(Q12_->FieldIndex(kAitiol)).visible = all;
    Q12_->FieldSettings(Q12_->FieldIndex(QStringLiteral("DEG"))).visible = all;
    DBG1_->Model()->RefreshColumns();
    // The signal is blocked so that syncing the combo box does not rebuild Q12 a second time.
    if (CB1_->currentIndex() != choice) {
        const QSignalBlocker block(CB1_);
        CB1_->setCurrentIndex(choice);
    }
}

// The IDX of each shown row in Q12's order; empty when Q12 is not open.
QStringList TxDHLODH2F::ShownKeys() const {
    QStringList keys;
    if (!Q12_->Active()) return keys;
    for (int row = 0; row < Q12_->RecordCount(); ++row) keys.append(CellStr(*Q12_, row, kIdx));
    return keys;
}

// A linear scan of Q11 by IDX; an unknown key or field gives an empty string.
QString TxDHLODH2F::WorkingValue(const QString& idx, const QString& field) const {
    if (!Q11_->Active()) return QString();
    const int key = Q11_->FieldIndex(kIdx);
    for (int row = 0; row < Q11_->RecordCount(); ++row)
        if (CellText(*Q11_, row, key) == idx) return CellStr(*Q11_, row, field);
    return QString();
}

bool TxDHLODH2F::BeginRowEdit() {
    // An edit already under way keeps the tick values saved when it began.
    if (Q12_->IsEditing()) return true;
    if (Q12_->RecNo() < 0) return false;
    // MayChangeRow decides from the finalisation, the row's CANDHL and whether it is declared; a
    // refusal leaves the row untouched.
    if (!MayChangeRow(finalized_, VarInt(Q12_->Value(QStringLiteral("CANDHL"))),
                      Text(*Q12_, kDhl) == QLatin1String("1")))
        return false;
    // The ticks from before the edit; BeforePostQ12 passes whether C_TELIKO was off then to the
    // tick rules.
    editDhl_ = StrIntNull(Text(*Q12_, kDhl));
    editTeliko_ = StrIntNull(Text(*Q12_, kTeliko));
    Q12_->Edit();
    return true;
}

bool TxDHLODH2F::EditShownRow(const QString& idx, const QString& field, const QString& value) {
    if (!Q12_->Active()) return false;
    // An edit pending on another row is posted before moving, so it is not lost.
    if (Q12_->IsEditing() && Text(*Q12_, kIdx) != idx) Q12_->Post();
    if (!Q12_->IsEditing() && !Q12_->Locate(kIdx, idx)) return false;
    if (!BeginRowEdit()) return false;
    // An empty value is stored as null. The post runs BeforePostQ12 and AfterPostQ12.
    Q12_->SetValue(field, value.isEmpty() ? QVariant() : QVariant(value));
    Q12_->Post();
    return true;
}

void TxDHLODH2F::BeforePostQ12(Dataset& ds) {
    // Rows appended while filling or filtering post as inserts and skip the tick rules; the flag
    // also tells AfterPostQ12 to skip.
    lastPostInsert_ = ds.state() == Dataset::State::kInsert;
    if (lastPostInsert_) return;
    // The tick rules may change the new ticks, given whether C_TELIKO was off when the edit began.
    const Ticks ticks = ApplyTickRules({Text(ds, kDhl) == QLatin1String("1"), Text(ds, kTeliko) == QLatin1String("1")},
                                       editTeliko_ == 0);
    ds.SetValue(kDhl, TickText(ticks.attend));
    ds.SetValue(kTeliko, TickText(ticks.finalOnly));
    // This is the only path by which a grid edit reaches the working state in Q11.
    SetKeyedValues(*Q11_, Text(ds, kIdx), {kDhl, kTeliko, kMedId},
                   {ds.Value(kDhl), ds.Value(kTeliko), ds.Value(kMedId)});
}

void TxDHLODH2F::AfterPostQ12(Dataset&) {
    if (lastPostInsert_) return;
    CalcTotals();
    // Marks unsaved changes only for edits, not for rows added by filling or filtering.
    changed_ = true;
}

void TxDHLODH2F::CalcTotals() {
    // A pending edit is posted first so it is counted.
    if (Q12_->IsEditing()) Q12_->Post();
    totals_ = DeclSums{};
    // Sums over every Q11 row with C_DHL ticked, so declared classes the filter hides still count.
    if (Q11_->Active() && !Q11_->IsEmpty()) totals_ = DeclTotals(*Q11_, kDhl, true);
    ShowTotals();
}

void TxDHLODH2F::ShowTotals() {
    const double rows[4][2] = {
        {totals_.unitsCompulsory, totals_.unitsOther},
        {totals_.hoursCompulsory, totals_.hoursOther},
        {totals_.workloadCompulsory, totals_.workloadOther},
        {static_cast<double>(totals_.coursesCompulsory), static_cast<double>(totals_.coursesOther)}};
    // Column 3 is the sum of the other two: 20.0 compulsory and 10.0 other units show 30.0.
    for (int r = 0; r < 4; ++r) {
        SG1_->SetCell(1, r + 1, TotalText(rows[r][0]));
        SG1_->SetCell(2, r + 1, TotalText(rows[r][1]));
        SG1_->SetCell(3, r + 1, TotalText(rows[r][0] + rows[r][1]));
    }
}

// Pairs each Q11 row with the Q01 row of the same IDX (the last match if there are several): class
// ID, saved HASTEL and saved textbook against working ticks and textbook. DeclarationChangeBlock
// turns the pairs into one block; an empty string means nothing is sent.
QString TxDHLODH2F::ComposeChanges() const {
    if (!Q11_->Active() || !Q01_->Active()) return QString();
    const int key11 = Q11_->FieldIndex(kIdx);
    const int key01 = Q01_->FieldIndex(kIdx);
    std::vector<DeclRowChange> rows;
    for (int row = 0; row < Q11_->RecordCount(); ++row) {
        const QString idx = CellText(*Q11_, row, key11);
        int saved = -1;
        for (int r = 0; r < Q01_->RecordCount(); ++r)
            if (CellText(*Q01_, r, key01) == idx) saved = r;
        if (saved < 0) continue;
        rows.push_back({CellStr(*Q01_, saved, QStringLiteral("ID_CLASSID")),
                        CellStr(*Q01_, saved, QStringLiteral("HASTEL")), CellStr(*Q01_, saved, kMedId),
                        RowTicks(*Q11_, row), CellStr(*Q11_, row, kMedId)});
    }
    return DeclarationChangeBlock(QString::number(registrationNumber_), student_, rows);
}

bool TxDHLODH2F::SaveDeclaration() {
    if (!Q11_->Active() || !Q01_->Active()) return false;
    // A pending edit is posted first so it is saved.
    if (Q12_->IsEditing()) Q12_->Post();
    // A declared class that needs a textbook must have one.
    std::vector<TextbookRow> textbooks;
    for (int row = 0; row < Q11_->RecordCount(); ++row) {
        const QString idx = CellStr(*Q11_, row, kIdx);
        if (!Q01_->Locate(kIdx, idx)) continue;
        textbooks.push_back({idx, RowTicks(*Q11_, row),
                             CellStr(*Q11_, row, QStringLiteral("NEED_MED")) == QLatin1String("1"),
                             CellStr(*Q11_, row, kMedId)});
    }
    // FirstMissingTextbook decides, from the ticks, NEED_MED and the chosen textbook, which class
    // fails first; empty means none does.
    const QString missing = FirstMissingTextbook(textbooks);
    if (!missing.isEmpty()) {
        tellUser(QStringLiteral("Δεν έχουν επιλεγεί σύγγραμμα για το μάθημα [") + missing + QStringLiteral("]! ") +
                 QStringLiteral("Δεν μπορούν να αποθηκευθούν οι αλλαγές! "));
        // The cursor goes to that class only if the current filter shows it.
        Q12_->Locate(kIdx, missing);
        return false;
    }
    const QString block = ComposeChanges();
    if (!block.isEmpty()) {
        try {
            ExecStamped(session_, block, 0);
        } catch (const DbError& e) {
            // The saved-state copy stays as it was, so the next save sends
            // the same changes again.
            DebugLog(QStringLiteral("Declaration save refused: ") + e.message());
            tellUser(RefusalText(e));
            return false;
        }
        // Only now does the saved state follow the working state.
        for (int row = 0; row < Q11_->RecordCount(); ++row) {
            const QString idx = CellStr(*Q11_, row, kIdx);
            if (!Q01_->Locate(kIdx, idx)) continue;
            const QString state = StateOfTicks(RowTicks(*Q11_, row));
            const QString medid = CellStr(*Q11_, row, kMedId);
            if (state == Text(*Q01_, QStringLiteral("HASTEL")) && medid == Text(*Q01_, kMedId)) continue;
            const Ticks ticks = TicksOfState(state);
            Q01_->Edit();
            Q01_->SetValue(QStringLiteral("HASTEL"), state.isEmpty() ? QVariant() : QVariant(state));
            Q01_->SetValue(kDhl, TickText(ticks.attend));
            Q01_->SetValue(kTeliko, TickText(ticks.finalOnly));
            Q01_->SetValue(kMedId, medid.isEmpty() ? QVariant() : QVariant(medid));
            Q01_->Post();
        }
    }
    // With nothing to send the save still succeeds and clears the unsaved-changes flag.
    changed_ = false;
    return true;
}

// IDX of each Q11 row whose state or textbook differs from Q01. The state is built inline:
// C_TELIKO "1" gives "1", else C_DHL "1" gives "0", else empty; so ticks (1,0) give "0" and (0,1)
// give "1".
QStringList TxDHLODH2F::ChangedKeys() const {
    QStringList keys;
    if (!Q11_->Active() || !Q01_->Active()) return keys;
    for (int row = 0; row < Q11_->RecordCount(); ++row) {
        const QString idx = CellStr(*Q11_, row, kIdx);
        int saved = -1;
        for (int r = 0; r < Q01_->RecordCount(); ++r)
            if (CellStr(*Q01_, r, kIdx) == idx) saved = r;
        if (saved < 0) continue;
        const QString teliko = CellStr(*Q11_, row, kTeliko);
        const QString dhl = CellStr(*Q11_, row, kDhl);
        const QString state = teliko == QLatin1String("1") ? QStringLiteral("1")
                              : dhl == QLatin1String("1")  ? QStringLiteral("0")
                                                           : QString();
        if (state != CellStr(*Q01_, saved, QStringLiteral("HASTEL")) ||
            CellStr(*Q11_, row, kMedId) != CellStr(*Q01_, saved, kMedId))
            keys.append(idx);
    }
    return keys;
}

QString TxDHLODH2F::RefusedKey() const {
    const QStringList changed = ChangedKeys();
    const ClientSocket* socket = session_.Socket();
    // Nothing changed or no login gives an empty key, and RefusalText then shows the raw message.
    if (changed.isEmpty() || socket == nullptr || !socket->IsLoggedIn()) return QString();
    // The block stops at the first statement refused. While the registration
    // may change, only a newly declared class the student may no longer take
    // is refused; ask the server which one that is now.
    try {
        // A finalised registration refuses every change, so the first changed class is named.
        if (SelectInt(session_, QStringLiteral("select count(*) from STUDREG where ID=") + QString::number(registrationNumber_) +
                      QStringLiteral(" and FINALIZED=1")) > 0)
            return changed.first();
        for (const QString& idx : changed) {
            // An update or delete of a saved class is not refused row by row.
            if (!Q01_->Locate(kIdx, idx) || !Text(*Q01_, QStringLiteral("HASTEL")).isEmpty()) continue;
            const QString cls = WorkingValue(idx, QStringLiteral("ID_CLASSID"));
            // A class whose CANDHL is now below 1 is named as the refused one.
            const int candhl = SelectInt(session_, QStringLiteral("select F_STUD_CLASS_CANDHL(") + SQLQuote(student_) +
                                         QStringLiteral(",c1.PRGID) from CLASS c1 where c1.ID=") + SQLQuote(cls));
            if (candhl < 1) return idx;
        }
    } catch (const DbError&) {}
    return changed.first();
}

// Names the refused class with its IDX and name; without a key or a login it returns the
// database's own message.
QString TxDHLODH2F::RefusalText(const DbError& error) const {
    const QString idx = RefusedKey();
    // Without a connection nothing was refused: the connection's own words.
    const ClientSocket* socket = session_.Socket();
    if (idx.isEmpty() || socket == nullptr || !socket->IsLoggedIn()) return error.message();
    return QStringLiteral("Η βάση δεδομένων δεν δέχτηκε τη δήλωση του μαθήματος [") + idx + QStringLiteral("] ") +
           WorkingValue(idx, QStringLiteral("NAME")) + QStringLiteral(". Δεν αποθηκεύτηκε καμία αλλαγή της δήλωσης.");
}

// Each step may stop the finalisation with a message: save, the server check F_DHLOSH_CHECK_FIN,
// the declaration checker, a confirmation when no class is declared, then the final confirmation.
bool TxDHLODH2F::Finalize() {
    if (finalized_) {
        tellUser(QStringLiteral("Η δήλωση είναι ήδη οριστικοποιημένη"));
        return false;
    }
    // Saving first lets both checks see the declaration as the grid shows it.
    if (!SaveDeclaration()) return false;
    try {
        const QString reg = QString::number(registrationNumber_);
        // Any non-empty text from the server check is a refusal and is shown as it is.
        const QString refusal =
            SelectStr(session_, QStringLiteral("select F_DHLOSH_CHECK_FIN(") + reg + QStringLiteral(") from DUAL"));
        if (!refusal.isEmpty()) {
            tellUser(refusal);
            return false;
        }
        const QString report = CheckDeclaration(session_, static_cast<int>(registrationNumber_));
        if (!report.isEmpty()) {
            tellUser(report);
            return false;
        }
        if (SelectInt(session_, QStringLiteral("select count(*) from CLASSD where STREG=") + reg) == 0 &&
            !askUser(QStringLiteral("Δεν δηλώσατε κανένα μάθημα! Είστε σίγουροι ότι αυτό θέλετε?")))
            return false;
        if (!askUser(QStringLiteral("Μετά την Οριστικοποίηση δεν θα μπορείτε να κάνετε καμία μεταβολή στην δήλωση! "
                                    "Να οριστικοποιηθεί?")))
            return false;
        ExecStatement(session_, QStringLiteral("update STUDREG set FINALIZED=1 where ID=") + reg, true);
        // Re-read from the database, so the return value is the stored state.
        ReadFinalisation();
    } catch (const DbError& e) {
        tellUser(e.message());
        return false;
    }
    // Printing is offered only after the update succeeded.
    if (askUser(QStringLiteral("Η δήλωση οριστικοποιήθηκε. Θέλετε να εκτυπωθεί?"))) PrintDeclaration();
    return finalized_;
}

void TxDHLODH2F::PrintDeclaration() {
    if (finalized_) {
        // The print service is optional in the session; without it a message is shown instead.
        const auto& print = session_.Services().showDeclPrint;
        if (!print) {
            tellUser(PrintingNotAvailableText());
            return;
        }
        try {
            print(session_, student_, registration_, true);
        } catch (const DbError& e) {
            tellUser(e.message());
        }
        return;
    }
    tellUser(
        QStringLiteral("Μόνο οριστικοποιημένες δηλώσεις μπορούν να εκτυπωθούν\n"
                       "Αν έχετε τελειώσει με την καταχώρηση επιλέξτε το κουμπί :\n"
                       " <Οριστικοποίηση της δήλωσης> και ξαναδοκιμάστε! "));
}

void TxDHLODH2F::ChooseTextbook() {
    // Beeps unless the current shown row is declared and needs a textbook.
    if (!Q12_->Active() || Q12_->RecNo() < 0 || Text(*Q12_, kDhl) != QLatin1String("1") ||
        Text(*Q12_, QStringLiteral("NEED_MED")) != QLatin1String("1")) {
        QApplication::beep();
        return;
    }
    const QString idx = Text(*Q12_, kIdx);
    const QString chosen = chooseTextbook(Text(*Q12_, QStringLiteral("ID_CLASSID")), Text(*Q12_, kMedId));
    // An empty choice (cancelled) changes nothing.
    if (chosen.isEmpty()) return;
    // During a pending edit the textbook goes into that edit and reaches Q11 when it is posted;
    // otherwise EditShownRow edits and posts the row, subject to MayChangeRow.
    if (Q12_->IsEditing()) {
        Q12_->SetValue(kMedId, chosen);
        return;
    }
    EditShownRow(idx, kMedId, chosen);
}

void TxDHLODH2F::ShowHelpText(int number) { tellUser(session_.ServerText(number)); }

void TxDHLODH2F::GridClicked(int row, int column) {
    const int field = DBG1_->Model()->ColumnField(column);
    // Only the tick columns of Q12 respond; debug datasets ignore clicks.
    if (field < 0 || row < 0 || DBG1_->GetDataset() != Q12_) return;
    const QString name = Q12_->Field(field).name;
    if (name != kDhl && name != kTeliko) return;
    // While an edit is pending the row is not moved here; EditShownRow posts it first when the IDX
    // differs.
    if (!Q12_->IsEditing()) Q12_->MoveTo(row);
    const QString idx = CellStr(*Q12_, row, kIdx);
    const bool on = CellStr(*Q12_, row, name) == QLatin1String("1");
    // Toggles: a ticked box is set to "0", any other to "1"; the tick rules may then change both
    // ticks.
    EditShownRow(idx, name, on ? QStringLiteral("0") : QStringLiteral("1"));
}

// Gives the tick boxes their check state and colours three columns: IDX red when CANDHL is below 0
// and green when declared, SEM cyan for even semesters, and C_MEDID for classes needing a
// textbook.
QVariant TxDHLODH2F::CellStyle(int row, int field, int role) const {
    const Dataset* shown = DBG1_->GetDataset();
    if (!shown || row < 0 || row >= shown->RecordCount()) return {};
    const Dataset& ds = *shown;
    if (ds.FindField(kDhl) < 0) return {};  // Q00 in the debug view
    const QString name = ds.Field(field).name;
    if (role == Qt::CheckStateRole && (name == kDhl || name == kTeliko))
        return CellStr(ds, row, name) == QLatin1String("1") ? Qt::Checked : Qt::Unchecked;
    if (role != Qt::BackgroundRole) return {};
    if (name == kIdx) {
        const int candhl = VarInt(ds.CellValue(row, ds.FieldIndex(QStringLiteral("CANDHL"))));
        if (candhl < 0) return QBrush(Qt::red);
        if (CellStr(ds, row, kDhl) == QLatin1String("1")) return QBrush(Qt::green);
    } else if (name == QLatin1String("SEM")) {
        const int sem = StrInt(CellStr(ds, row, name));
        // "4" is cyan, "3" is not; text that is not a number gives NoInt and no colour.
        if (sem != NoInt && sem % 2 == 0) return QBrush(Qt::cyan);
    } else if (name == kMedId && CellStr(ds, row, QStringLiteral("NEED_MED")) == QLatin1String("1")) {
        // Cyan when the class is not declared; when declared, magenta without a textbook and green
        // with one.
        if (CellStr(ds, row, kDhl) != QLatin1String("1")) return QBrush(Qt::cyan);
        return QBrush(CellStr(ds, row, kMedId).isEmpty() ? Qt::magenta : Qt::green);
    }
    return {};
}

void TxDHLODH2F::ShowDataset(Dataset* dataset) { DBG1_->SetDataset(dataset); }

void TxDHLODH2F::showEvent(QShowEvent* event) {
    TF102Form::showEvent(event);
    // The base window centres itself; this one stands at the top of the screen.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) move(x(), screen->availableGeometry().top());
}

bool TxDHLODH2F::PreviewKey(QWidget* focused, QKeyEvent* event) {
    // B with no modifier but the keypad's opens the textbook choice from anywhere in the window
    // and is consumed.
    if (event->type() == QEvent::KeyPress && event->key() == Qt::Key_B &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        ChooseTextbook();
        return true;
    }
    // Space on a tick box of the grid toggles it, as a click does.
    if (event->type() == QEvent::KeyPress && event->key() == Qt::Key_Space &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && focused != nullptr &&
        (focused == DBG1_ || DBG1_->isAncestorOf(focused))) {
        const QModelIndex current = DBG1_->currentIndex();
        // The key is consumed even when there is no current cell.
        if (current.isValid()) GridClicked(current.row(), current.column());
        return true;
    }
    return TF102Form::PreviewKey(focused, event);
}

// Every close through done asks first when there are unsaved changes; answering no keeps the
// window open.
void TxDHLODH2F::done(int result) {
    if (changed_ && !askUser(QStringLiteral("Έχουν γίνει αλλαγές. Θέλετε να κλείσετε τη φόρμα χωρίς να καταχωρηθούν;")))
        return;
    TF102Form::done(result);
}

int ShowCourseDeclaration(Session& session, const QString& student, const QString& registration) {
    bool ok = false;
    registration.trimmed().toLongLong(&ok);
    // An empty student or a registration that is not a whole number returns Rejected without
    // opening the window.
    if (student.trimmed().isEmpty() || !ok) return QDialog::Rejected;
    TxDHLODH2F window(session, student, registration);
    // The data are loaded before the window is shown.
    window.FormShow();
    return window.exec();
}

}  // namespace velmora
