/*
 * Secretariat window with two tabs. The first tab lists, for a department and period and
 * optionally one teacher, each class's grade deliveries of kinds 1, 2, 3 and 0 from
 * DELIVERY_COMPLETION. The department combo fills the period combo, the period combo fills the
 * teacher combo, and a change in any of them reopens the read-only completion_ dataset. The grid's
 * hooks replace each DTk cell with the delivery day or the deadline and mark overdue ones;
 * printing and CSV export are built from the same rows. The second tab looks a paper code up in
 * PAPER_CHECK and shows what JudgePaper decides.
 */
#include "desk/desk_window.h"

#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "controls/data_grid.h"
#include "controls/print_hooks.h"
#include "data/db_error.h"
#include "data/field_access.h"
#include "data/query_dataset.h"
#include "data/session.h"
#include "data/statements.h"
#include "desk/completion_csv.h"
#include "data/data_hooks.h"
#include "util/strings.h"

namespace velmora {

namespace {

const QString kDateOnly = QStringLiteral("dd/mm/yyyy");
// The background of overdue delivery cells, drawn with white text.
const QColor kOverdue{255, 0, 0};

// One column: the dataset field, its title, its width in characters and its display format.
struct DeskColumn {
    const char* field;
    const char* title;
    // The grid and the printout use the width. ExportCsv reads only field and title, and takes
    // each value's text from the dataset field's own display format.
    int width;
    const char* format;
};

// The grid: one column per kind, showing the delivery day and who delivered,
// or the deadline while the kind is open (see DeliveryCellText).
const DeskColumn kGridColumns[] = {
    {"ID", "Τάξη", 10, ""},           {"NAME", "Μάθημα", 24, ""},           {"STAFFDSC", "Υπεύθυνος", 18, ""},
    {"CNT", "Δηλ.", 4, ""},           {"DT1", "Πρόοδος", 19, ""},           {"DT2", "Α' Εξεταστική", 19, ""},
    {"DT3", "Β' Εξεταστική", 19, ""}, {"DT0", "Τελική Βαθμολογία", 19, ""},
};

// The CSV file: every fact in a column of its own.
const DeskColumn kCsvColumns[] = {
    {"ID", "Τάξη", 10, ""},
    {"NAME", "Μάθημα", 28, ""},
    {"STAFFDSC", "Υπεύθυνος", 22, ""},
    {"CNT", "Δηλ.", 4, ""},
    {"DTDEG1", "Προθ. Προόδου", 10, "dd/mm/yyyy"},
    {"DT1", "Πρόοδος", 0, ""},
    {"BY1", "Από", 8, ""},
    {"DTDEG2", "Προθ. Α' Εξετ.", 10, "dd/mm/yyyy"},
    {"DT2", "Α' Εξεταστική", 0, ""},
    {"BY2", "Από", 8, ""},
    {"DTDEG3", "Προθ. Β' Εξετ.", 10, "dd/mm/yyyy"},
    {"DT3", "Β' Εξεταστική", 0, ""},
    {"BY3", "Από", 8, ""},
    {"DTDEG0", "Προθ. Τελικής", 10, "dd/mm/yyyy"},
    {"DT0", "Τελική Βαθμολογία", 0, ""},
    {"BY0", "Από", 8, ""},
};

// The kind whose delivery a field shows; -1 for other fields.
int KindOfField(const QString& name) {
    // Only exact names match: 'DT1' gives 1, while 'DTDEG1', 'BY1' and 'LATE1' give -1. Callers
    // pass the name upper-cased.
    for (int kind : {1, 2, 3, 0}) {
        if (name == QStringLiteral("DT%1").arg(kind)) return kind;
    }
    return -1;
}

QString RowValue(const Dataset& dataset, int row, const QString& field) {
    const int f = dataset.FindField(field);
    // The trimmed text of the cell, or empty when the dataset has no such field.
    return f < 0 ? QString() : dataset.CellValue(row, f).toString().trimmed();
}

QDateTime RowStamp(const Dataset& dataset, int row, const QString& field) {
    const int f = dataset.FindField(field);
    // An invalid date-time for a missing field, which callers read as no date.
    return f < 0 ? QDateTime() : dataset.CellValue(row, f).toDateTime();
}

QPushButton* Button(QWidget* parent, const char* name, const QString& caption, const QString& hint) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setToolTip(hint);
    return button;
}

}  // namespace

// Builds both tabs and connects the combos and buttons. Nothing is queried until the window is
// first shown.
TxDeskF::TxDeskF(const Session& session, QWidget* parent) : TF102Form(parent), session_(session) {
    setObjectName(QStringLiteral("TxDeskF"));
    setWindowTitle(QStringLiteral("Γραμματεία: Παραδόσεις βαθμολογιών και έλεγχος εντύπων"));
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("PageControl1"));

    // Delivery completion.
    auto* completionPage = new QWidget(tabs_);
    cbDept_ = new QComboBox(completionPage);
    cbDept_->setObjectName(QStringLiteral("cbDept"));
    cbPeriod_ = new QComboBox(completionPage);
    cbPeriod_->setObjectName(QStringLiteral("cbPeriod"));
    cbTeacher_ = new QComboBox(completionPage);
    cbTeacher_->setObjectName(QStringLiteral("cbTeacher"));
    btnShow_ = Button(completionPage, "btnShow", QStringLiteral("Εμφάνιση"),
                      QStringLiteral("Εμφάνιση των τάξεων του τμήματος και της περιόδου"));
    btnPrint_ = Button(completionPage, "btnPrint", QStringLiteral("Εκτύπωση"), QStringLiteral("Εκτύπωση της λίστας"));
    btnCsv_ = Button(completionPage, "btnCsv", QStringLiteral("Εξαγωγή CSV"),
                     QStringLiteral("Αποθήκευση της λίστας σε αρχείο CSV (UTF-8, χωρισμένο με ;)"));
    lblCount_ = new QLabel(completionPage);
    lblCount_->setObjectName(QStringLiteral("lblCount"));
    auto* filters = new QGridLayout;
    filters->addWidget(new QLabel(QStringLiteral("Τμήμα :"), completionPage), 0, 0);
    filters->addWidget(cbDept_, 0, 1);
    filters->addWidget(new QLabel(QStringLiteral("Περίοδος :"), completionPage), 0, 2);
    filters->addWidget(cbPeriod_, 0, 3);
    filters->addWidget(new QLabel(QStringLiteral("Καθηγητής :"), completionPage), 0, 4);
    filters->addWidget(cbTeacher_, 0, 5);
    filters->setColumnStretch(1, 2);
    filters->setColumnStretch(3, 2);
    filters->setColumnStretch(5, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnShow_);
    buttons->addWidget(btnPrint_);
    buttons->addWidget(btnCsv_);
    buttons->addStretch();
    buttons->addWidget(lblCount_);
    // The completion dataset runs on the session's socket and is owned by the window. It is
    // reopened only by ShowCompletion.
    completion_ = new TETASTA(this);
    completion_->SetSocket(session_.Socket());
    completion_->SetEditMode(QStringLiteral("Read Only"));
    grid_ = new TETwwDBGrid(completionPage);
    grid_->setObjectName(QStringLiteral("DBG1"));
    grid_->SetDataset(completion_);
    // The grid's field index maps to the dataset field, so only the DT1, DT2, DT3 and DT0 cells
    // are rewritten; every other cell keeps the model's text.
    grid_->Model()->displayTextHook = [this](int row, int field, const QString& text) {
        const int kind = KindOfField(completion_->Field(field).name.toUpper());
        return kind < 0 ? text : DeliveryCellText(row, kind);
    };
    // Every kind cell gets its tooltip from DeliveryHint. An overdue kind cell also gets a red
    // background and a white foreground. Any other role or cell returns an empty QVariant.
    grid_->Model()->cellStyleHook = [this](int row, int field, int role) -> QVariant {
        const int kind = KindOfField(completion_->Field(field).name.toUpper());
        if (kind < 0) return {};
        if (role == Qt::ToolTipRole) return DeliveryHint(row, kind);
        if ((role != Qt::BackgroundRole && role != Qt::ForegroundRole) || !IsOverdue(row, kind)) return {};
        return role == Qt::BackgroundRole ? QVariant(QBrush(kOverdue)) : QVariant(QBrush(Qt::white));
    };
    auto* completionLayout = new QVBoxLayout(completionPage);
    completionLayout->addLayout(filters);
    completionLayout->addLayout(buttons);
    completionLayout->addWidget(grid_, 1);
    tabs_->addTab(completionPage, QStringLiteral("Παραδόσεις βαθμολογιών"));

    // Verification of papers.
    auto* paperPage = new QWidget(tabs_);
    edPaper_ = new QLineEdit(paperPage);
    edPaper_->setObjectName(QStringLiteral("edPaper"));
    edPaper_->setToolTip(QStringLiteral("Πληκτρολογήστε τον κωδικό του εντύπου ή σαρώστε το QR και πατήστε ENTER"));
    edPaper_->setProperty("tag", kKeepEnterTag);
    btnCheck_ = Button(paperPage, "btnCheck", QStringLiteral("Έλεγχος"), QStringLiteral("Έλεγχος του εντύπου"));
    lblVerdict_ = new QLabel(paperPage);
    lblVerdict_->setObjectName(QStringLiteral("lblVerdict"));
    lblVerdict_->setWordWrap(true);
    mPaper_ = new QPlainTextEdit(paperPage);
    mPaper_->setObjectName(QStringLiteral("mPaper"));
    mPaper_->setReadOnly(true);
    auto* codeRow = new QHBoxLayout;
    codeRow->addWidget(new QLabel(QStringLiteral("Κωδικός ή κείμενο QR :"), paperPage));
    codeRow->addWidget(edPaper_, 1);
    codeRow->addWidget(btnCheck_);
    auto* paperLayout = new QVBoxLayout(paperPage);
    paperLayout->addLayout(codeRow);
    paperLayout->addWidget(lblVerdict_);
    paperLayout->addWidget(mPaper_, 1);
    tabs_->addTab(paperPage, QStringLiteral("Έλεγχος εντύπων"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    resize(1200, 640);

    // A new department reloads the periods, which in turn reload the teachers, before the list is
    // reopened.
    connect(cbDept_, &QComboBox::activated, this, [this] {
        LoadPeriods();
        ShowCompletion();
    });
    // A new period reloads only the teachers.
    connect(cbPeriod_, &QComboBox::activated, this, [this] {
        LoadTeachers();
        ShowCompletion();
    });
    connect(cbTeacher_, &QComboBox::activated, this, [this] { ShowCompletion(); });
    connect(btnShow_, &QPushButton::clicked, this, [this] { ShowCompletion(); });
    connect(btnPrint_, &QPushButton::clicked, this, [this] { PrintCompletion(); });
    connect(btnCsv_, &QPushButton::clicked, this, [this] {
        // Export needs an open list with at least one row.
        if (!completion_->Active() || completion_->RecordCount() == 0) {
            DataShowMess(QStringLiteral("Δεν υπάρχουν εγγραφές για εξαγωγή."));
            return;
        }
        // The suggested file name is built from the department and period ids.
        const QString path = QFileDialog::getSaveFileName(
            this, QStringLiteral("Εξαγωγή CSV"),
            QStringLiteral("paradoseis-%1-%2.csv")
                .arg(cbDept_->currentData().toString(), cbPeriod_->currentData().toString()),
            QStringLiteral("CSV (*.csv)"));
        // A cancelled dialog returns an empty path, and nothing is written.
        if (!path.isEmpty()) ExportCsv(path);
    });
    connect(btnCheck_, &QPushButton::clicked, this, [this] { CheckPaper(); });
    // A typed or scanned code is checked on ENTER as well as by the button.
    connect(edPaper_, &QLineEdit::returnPressed, this, [this] { CheckPaper(); });
}

TxDeskF::~TxDeskF() = default;

// The LATE columns are selected for IsOverdue even though the grid does not show them. Each value
// is quoted with SQLQuote, and an empty teacher drops the STAFFID condition.
QString TxDeskF::CompletionSQL(const QString& dept, const QString& period, const QString& teacher) {
    QString sql = QStringLiteral(
                      "select ID, NAME, STAFFID, STAFFDSC, CNT, DTDEG1, DT1, BY1, DTDEG2, DT2, BY2, DTDEG3, DT3, BY3, "
                      "DTDEG0, DT0, BY0, LATE1, LATE2, LATE3, LATE0 from DELIVERY_COMPLETION where DEPTID=") +
                  SQLQuote(dept) + QStringLiteral(" and PERID=") + SQLQuote(period);
    if (!teacher.isEmpty()) sql += QStringLiteral(" and STAFFID=") + SQLQuote(teacher);
    return sql + QStringLiteral(" order by ID");
}

QString TxDeskF::PaperSQL(const QString& code) {
    // The two period descriptions come from F_PERDSC, called with the first two characters of STID
    // and of CLID as its second argument.
    return QStringLiteral(
               "select p.*, F_PERDSC(p.REGPERID, SUBSTR(p.STID,1,2)) as REGPERDSC, "
               "F_PERDSC(p.CLASSPERID, SUBSTR(p.CLID,1,2)) as CLASSPERDSC from PAPER_CHECK p where p.CODE=") +
           SQLQuote(code);
}

void TxDeskF::showEvent(QShowEvent* event) {
    TF102Form::showEvent(event);
    // The lists load on the first show only; later shows keep the chosen filters and rows.
    if (loaded_) return;
    loaded_ = true;
    LoadDepartments();
    ShowCompletion();
}

void TxDeskF::LoadDepartments() {
    cbDept_->clear();
    QStringList rows;
    try {
        // With '*' each line holds all the columns joined by '|', here ID|NAME.
        SelectList(session_, QStringLiteral("select ID, NAME from DEPT where TYPSXOLH<>9 order by ID"),
                   QStringLiteral("*"), &rows);
    } catch (const DbError& e) {
        // On failure the combo stays empty and the chain below still runs, ending with no periods.
        DataShowMess(e.message());
    }
    for (const QString& row : rows) {
        const QString id = row.section(QLatin1Char('|'), 0, 0).trimmed();
        // section(1) keeps everything after the first '|', so a name that holds '|' stays whole.
        // The id is kept as the item data.
        cbDept_->addItem(id + QStringLiteral(" - ") + row.section(QLatin1Char('|'), 1).trimmed(), id);
    }
    LoadPeriods();
}

void TxDeskF::LoadPeriods() {
    cbPeriod_->clear();
    const QString dept = cbDept_->currentData().toString();
    QStringList rows;
    if (!dept.isEmpty()) {
        try {
            // N is twice the number of classes in state 1 minus the number of all classes. With 5
            // classes, 3 in state 1 give 6 - 5 = 1, and 2 in state 1 give 4 - 5 = -1. Rows come
            // with the largest PERIDSORT first.
            SelectList(session_,
                       QStringLiteral("select PERID, F_PERDSC(PERID, DEPTID) as DSC, "
                                      "sum(DECODE(STATE,1,2,0))-count(*) as N, max(PERIDSORT) as S "
                                      "from CLASS where DEPTID=") +
                           SQLQuote(dept) + QStringLiteral(" group by PERID, DEPTID order by 4 desc"),
                       QStringLiteral("*"), &rows);
        } catch (const DbError& e) {
            DataShowMess(e.message());
        }
    }
    // The period being delivered: the latest whose classes are mostly in
    // grading (state 1).
    int chosen = -1;
    for (const QString& row : rows) {
        const QString id = row.section(QLatin1Char('|'), 0, 0).trimmed();
        cbPeriod_->addItem(row.section(QLatin1Char('|'), 1, 1).trimmed() + QStringLiteral(" (") + id + QLatin1Char(')'),
                           id);
        // The first row with N >= 0, meaning at least half its classes are in state 1, is chosen.
        // When no row qualifies, the combo keeps its first item.
        if (chosen < 0 && row.section(QLatin1Char('|'), 2, 2).trimmed().toInt() >= 0) chosen = cbPeriod_->count() - 1;
    }
    if (chosen >= 0) cbPeriod_->setCurrentIndex(chosen);
    LoadTeachers();
}

void TxDeskF::LoadTeachers() {
    cbTeacher_->clear();
    // The all-teachers entry has empty data, which CompletionSQL reads as no teacher condition.
    cbTeacher_->addItem(QStringLiteral("(Όλοι)"), QString());
    const QString dept = cbDept_->currentData().toString();
    const QString period = cbPeriod_->currentData().toString();
    // Without both a department and a period, only the all-teachers entry remains.
    if (dept.isEmpty() || period.isEmpty()) return;
    QStringList rows;
    try {
        SelectList(session_,
                   QStringLiteral("select distinct c.STAFFID, s.DSC from CLASS c, STAFF s where c.STAFFID=s.ID and "
                                  "c.DEPTID=") +
                       SQLQuote(dept) + QStringLiteral(" and c.PERID=") + SQLQuote(period) +
                       QStringLiteral(" order by s.DSC"),
                   QStringLiteral("*"), &rows);
    } catch (const DbError& e) {
        DataShowMess(e.message());
    }
    for (const QString& row : rows) {
        const QString id = row.section(QLatin1Char('|'), 0, 0).trimmed();
        cbTeacher_->addItem(row.section(QLatin1Char('|'), 1).trimmed() + QStringLiteral(" (") + id + QLatin1Char(')'),
                            id);
    }
}

void TxDeskF::ShowCompletion() {
    const QString dept = cbDept_->currentData().toString();
    const QString period = cbPeriod_->currentData().toString();
    // Without both ids nothing is reopened, and the grid keeps its previous rows.
    if (dept.isEmpty() || period.isEmpty()) return;
    try {
        OpenSQL(*completion_, CompletionSQL(dept, period, cbTeacher_->currentData().toString()));
    } catch (const DbError& e) {
        DataShowMess(e.message());
        return;
    }
    SetColumns();
    int overdue = 0;
    // Each of the four kinds counts on its own, so a class that is late in kinds 1 and 0 adds 2.
    for (int row = 0; row < completion_->RecordCount(); ++row)
        for (int kind : {1, 2, 3, 0}) overdue += IsOverdue(row, kind) ? 1 : 0;
    lblCount_->setText(
        QStringLiteral("Τάξεις: %1   Εκπρόθεσμες παραδόσεις: %2").arg(completion_->RecordCount()).arg(overdue));
}

void TxDeskF::SetColumns() {
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The dataset is marked read-only as well as the grid.
    completion_->ReadOnly = true;
    QList<GridColumn> columns;
    for (const DeskColumn& column : kGridColumns)
        columns.append({QLatin1String(column.field), QString::fromUtf8(column.title), column.width,
                        QLatin1String(column.format)});
    ShowGridColumns(*grid_, columns);
    grid_->FitColumnsToFields();
}

QString TxDeskF::DeliveryCellText(int row, int kind) const {
    // The hooks may ask for any row, so rows outside a closed or shorter dataset give empty text.
    if (!completion_->Active() || row < 0 || row >= completion_->RecordCount()) return {};
    const QDateTime delivered = RowStamp(*completion_, row, QStringLiteral("DT%1").arg(kind));
    if (delivered.isValid()) {
        const QString by = RowValue(*completion_, row, QStringLiteral("BY%1").arg(kind));
        // A delivered kind shows the day, then who delivered it when BYk is not empty.
        return delivered.toString(QStringLiteral("dd/MM/yyyy")) + (by.isEmpty() ? QString() : QLatin1Char(' ') + by);
    }
    const QDateTime deadline = RowStamp(*completion_, row, QStringLiteral("DTDEG%1").arg(kind));
    // A kind not yet delivered shows its deadline after a prefix. With neither a delivery nor a
    // deadline, the cell is empty.
    return deadline.isValid() ? QStringLiteral("έως ") + deadline.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

QString TxDeskF::DeliveryHint(int row, int kind) const {
    if (!completion_->Active() || row < 0 || row >= completion_->RecordCount()) return {};
    const QDateTime delivered = RowStamp(*completion_, row, QStringLiteral("DT%1").arg(kind));
    const QDateTime deadline = RowStamp(*completion_, row, QStringLiteral("DTDEG%1").arg(kind));
    // The hint always starts with the deadline line or the no-deadline line.
    QString hint = deadline.isValid() ? QStringLiteral("Προθεσμία: ") + deadline.toString(QStringLiteral("dd/MM/yyyy"))
                                      : QStringLiteral("Χωρίς προθεσμία");
    if (delivered.isValid()) {
        const QString by = RowValue(*completion_, row, QStringLiteral("BY%1").arg(kind));
        hint += QStringLiteral("\nΠαραδόθηκε: ") + delivered.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) +
                (by.isEmpty() ? QString() : QStringLiteral(" από ") + by);
    } else if (IsOverdue(row, kind)) {
        hint += QStringLiteral("\nΕκπρόθεσμη: δεν έχει παραδοθεί");
    }
    return hint;
}

bool TxDeskF::IsOverdue(int row, int kind) const {
    if (!completion_->Active() || row < 0 || row >= completion_->RecordCount()) return false;
    // A kind is overdue only when LATEk reads exactly '1' after trimming.
    return RowValue(*completion_, row, QStringLiteral("LATE%1").arg(kind)) == QLatin1String("1");
}

bool TxDeskF::ExportCsv(const QString& path) {
    QList<CsvColumn> columns;
    for (const DeskColumn& column : kCsvColumns)
        columns.append({QLatin1String(column.field), QString::fromUtf8(column.title)});
    QFile file(path);
    // If opening, writing or flushing fails, the message with the file's error text is shown and
    // the answer is false. Truncate replaces an existing file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(DatasetCsv(*completion_, columns)) < 0 ||
        !file.flush()) {
        DataShowMess(QStringLiteral("Δεν ήταν δυνατή η αποθήκευση του αρχείου ") + path + QStringLiteral(":\n") +
                     file.errorString());
        return false;
    }
    return true;
}

void TxDeskF::PrintCompletion() {
    grid_->SetzRPTTitle(QStringLiteral("Παραδόσεις βαθμολογιών: ") + cbDept_->currentText() + QStringLiteral(", ") +
                        cbPeriod_->currentText());
    grid_->SetzRPTTitleL(cbTeacher_->currentData().toString().isEmpty() ? QString() : cbTeacher_->currentText());
    if (!completion_->Active() || completion_->IsEmpty()) {
        grid_->PrintGrid();  // which says there is nothing to print
        return;
    }
    // The paper shows what the grid shows (a kind's cell is the delivery day
    // and who, or the deadline), in the grid's widths in characters: the
    // columns' widths on screen would make a row wider than the page.
    TETASTADS paper;
    // The request and the paper dataset live on this stack frame, so RunGridPrintHook must be done
    // with them before it returns.
    GridPrintRequest request;
    for (const DeskColumn& column : kGridColumns) {
        // CNT is the only numeric column (type N, width 0 in its field). All other columns are
        // text as wide as their grid column.
        const bool count = QLatin1String(column.field) == QLatin1String("CNT");
        FieldDef field(QLatin1String(column.field), count ? FieldType::kInteger : FieldType::kText,
                       count ? 0 : column.width);
        field.displayLabel = QString::fromUtf8(column.title);
        field.displayWidth = column.width;
        paper.AddField(field);
        request.columns.append({field.displayLabel, field.name, count ? QLatin1Char('N') : QLatin1Char('C'),
                                column.width, count});
    }
    paper.CreateDataSet();
    for (int row = 0; row < completion_->RecordCount(); ++row) {
        QVariantList values;
        for (const DeskColumn& column : kGridColumns) {
            const QString name = QLatin1String(column.field);
            const int kind = KindOfField(name);
            if (kind >= 0)
                values.append(DeliveryCellText(row, kind));
            else if (name == QLatin1String("CNT"))
                values.append(completion_->CellValue(row, completion_->FieldIndex(name)));
            else
                values.append(RowValue(*completion_, row, name));
        }
        // The values follow kGridColumns order, the same order in which the fields were added.
        paper.AppendRowValues(values);
    }
    request.grid = grid_;
    request.dataset = &paper;
    request.title = grid_->zRPTTitle();
    request.titleL = grid_->zRPTTitleL();
    request.titleR = grid_->zRPTTitleR();
    RunGridPrintHook(request);
}

void TxDeskF::CheckPaper() {
    // The typed text is parsed first. Without a code nothing is queried, and the record stays as
    // it was constructed.
    const PaperCodeInput input = ParsePaperText(edPaper_->text());
    PaperRecord record;
    if (!input.code.isEmpty()) {
        // The query is owned by the unique_ptr and freed when this block ends.
        auto q = NewQuery(session_);
        try {
            record.found = OpenSQL(*q, PaperSQL(input.code));
        } catch (const DbError& e) {
            DataShowMess(e.message());
            // A server error leaves the previous verdict and text on screen.
            return;
        }
        if (record.found) {
            // Every value is read from the first row only.
            record.kind = RowValue(*q, 0, QStringLiteral("KIND"));
            record.login = RowValue(*q, 0, QStringLiteral("LOGIN"));
            record.loginName = RowValue(*q, 0, QStringLiteral("LOGINDSC"));
            record.issued = RowStamp(*q, 0, QStringLiteral("ISSUED"));
            record.student = RowValue(*q, 0, QStringLiteral("STID"));
            record.studentName = RowValue(*q, 0, QStringLiteral("STUDDSC"));
            record.registration = RowValue(*q, 0, QStringLiteral("STREG"));
            record.registrationPeriod = RowValue(*q, 0, QStringLiteral("REGPERDSC"));
            record.classCode = RowValue(*q, 0, QStringLiteral("CLID"));
            record.className = RowValue(*q, 0, QStringLiteral("CLASSNAME"));
            record.classPeriod = RowValue(*q, 0, QStringLiteral("CLASSPERDSC"));
            record.finalDelivery = RowStamp(*q, 0, QStringLiteral("DT0"));
            record.digest = RowValue(*q, 0, QStringLiteral("DIGEST"));
            record.currentDigest = RowValue(*q, 0, QStringLiteral("CURRENT_DIGEST"));
        }
    }
    verdict_ = JudgePaper(input, record);
    lblVerdict_->setText(PaperVerdictText(verdict_));
    // Only a matching paper shows green; every other verdict shows red.
    const bool good = verdict_ == PaperVerdict::Matches;
    lblVerdict_->setStyleSheet(good ? QStringLiteral("color: white; background-color: green; font-weight: bold;")
                                    : QStringLiteral("color: white; background-color: red; font-weight: bold;"));
    QStringList lines;
    if (!input.code.isEmpty()) lines << QStringLiteral("Κωδικός: ") + input.code;
    lines << PaperDescription(record);
    mPaper_->setPlainText(lines.join(QLatin1Char('\n')));
}

void ShowSecretariatDesk(const Session& session) {
    // The window is modal: exec returns when it closes, and the window on this stack frame is
    // destroyed then.
    TxDeskF window(session);
    window.exec();
}

}  // namespace velmora
