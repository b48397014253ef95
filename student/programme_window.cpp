/*
 * Shows one department's study programme in a read-only, colour-coded grid and, on request, a text
 * listing of its choice groups. The constructor builds the dataset, grid, check box and buttons
 * but runs no query. The first showEvent runs LoadProgramme once, and each user click on the check
 * box runs it again with the filter the box now shows. LoadProgramme opens ProgrammeSQL and then
 * applies the column set again through SetGridColumns, because every open rebuilds the fields.
 * ShowStudyProgramme refuses an empty department code before any window exists, and
 * ChoiceGroupsText builds its text from two queries matched by group ID.
 */
#include "student/programme_window.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "controls/data_grid.h"
#include "data/data_hooks.h"
#include "data/db_error.h"
#include "data/dataset_utils.h"
#include "data/field_access.h"
#include "data/query_dataset.h"
#include "data/statements.h"
#include "data/session.h"
#include "dialogs/message_window.h"
#include "student/student_windows.h"
#include "util/strings.h"

namespace velmora {

TxSHOWDEPTPRGF::TxSHOWDEPTPRGF(const Session& session, const QString& deptCode, QWidget* parent)
    : QDialog(parent), session_(session), deptCode_(deptCode) {
    setObjectName(QStringLiteral("TxSHOWDEPTPRGF"));
    setWindowTitle(QStringLiteral("Πρόγραμμα Σπουδών Τμήματος :"));
    programme_ = new TETASTA(this);
    programme_->SetSocket(session_.Socket());
    programme_->SetEditMode(QStringLiteral("Read Only"));
    grid_ = new TETwwDBGrid(this);
    grid_->setObjectName(QStringLiteral("DBG1"));
    grid_->setWordWrap(true);
    grid_->SetDataset(programme_);
    // Colours only the background role, chosen by field name. ID is silver when ISACTIVE is not
    // "1", otherwise yellow for an even semester. NAME is fuchsia when ISERGAST is "1", XARAKTHR
    // is lime when ISYPOXR is "0", and SEM is aqua when EPIL is "1". The flag fields tested here
    // are selected by ProgrammeSQL but left out of LoadProgramme's column list, so they stay
    // hidden yet can still be read per row.
    grid_->Model()->cellStyleHook = [this](int row, int field, int role) -> QVariant {
        if (role != Qt::BackgroundRole) return {};
        const QString name = FieldNameAt(*programme_, field);
        if (name == QLatin1String("ID")) {
            if (RowText(*programme_, row, QStringLiteral("ISACTIVE")) != QLatin1String("1"))
                return Background(cell::kSilver);
            // Worked example: SEM " 4" trims to 4 and 4 % 2 is 0, so the cell is yellow; SEM 3
            // gets no colour. An inactive row returns silver before this line, so silver takes
            // precedence over yellow.
            const int semester = StrIntNull(RowText(*programme_, row, QStringLiteral("SEM")).trimmed());
            return semester % 2 == 0 ? Background(cell::kYellow) : QVariant();
        }
        if (name == QLatin1String("NAME") &&
            RowText(*programme_, row, QStringLiteral("ISERGAST")) == QLatin1String("1"))
            return Background(cell::kFuchsia);
        if (name == QLatin1String("XARAKTHR") &&
            RowText(*programme_, row, QStringLiteral("ISYPOXR")) == QLatin1String("0"))
            return Background(cell::kLime);
        if (name == QLatin1String("SEM") && RowText(*programme_, row, QStringLiteral("EPIL")) == QLatin1String("1"))
            return Background(cell::kAqua);
        return {};
    };
    cbActiveOnly_ = new QCheckBox(QStringLiteral("Μόνο τα ενεργά"), this);
    cbActiveOnly_->setObjectName(QStringLiteral("cbActiveOnly"));
    cbActiveOnly_->setChecked(true);
    // QCheckBox::clicked is emitted only on user interaction, not by setChecked. The initial check
    // above therefore starts no load before the window is shown.
    connect(cbActiveOnly_, &QCheckBox::clicked, this, [this] { LoadProgramme(); });
    btnChoiceGroups_ = new QPushButton(QStringLiteral("Ομάδες Επιλογής"), this);
    btnChoiceGroups_->setObjectName(QStringLiteral("btnChoiceGroups"));
    connect(btnChoiceGroups_, &QPushButton::clicked, this, [this] { DataShowMess(ChoiceGroupsText(session_, deptCode_)); });
    btnExplainCols_ = new QPushButton(QStringLiteral("Επεξήγηση στηλών"), this);
    btnExplainCols_->setObjectName(QStringLiteral("btnExplainCols"));
    btnExplainCols_->setToolTip(QStringLiteral("Επεξήγηση των τίτλων των στηλών"));
    // The explanation text is read from the session at click time, not when the window is built.
    connect(btnExplainCols_, &QPushButton::clicked, this, [this] { ShowMess(session_.ServerText(3)); });
    auto* top = new QHBoxLayout;
    top->addWidget(cbActiveOnly_);
    top->addStretch();
    top->addWidget(btnChoiceGroups_);
    top->addWidget(btnExplainCols_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(grid_);
    resize(1000, 620);
}

TxSHOWDEPTPRGF::~TxSHOWDEPTPRGF() = default;

// The department code plus '%' forms a LIKE prefix, so "DN" matches every course ID beginning with
// DN. Master rows are always excluded (IsMAST='0'), and inactive rows are excluded only when
// activeOnly is set. Ordering by SEM, then ORD1, keeps each semester's courses together. DECODE
// turns the lab flag "1" into a star for display in C_ISERGAST.
QString TxSHOWDEPTPRGF::ProgrammeSQL(const QString& deptCode, bool activeOnly) {
    return QStringLiteral(
               "select c1.ID, c1.SEM,c1.NAME, c1.PKAT1DSC, c1.XARAKTHR,   c1.ALYSID, c1.HOURS, c1.HR_ASKHS, "
               "c1.DIMO, c1.FORTOSERG,   DECODE(c1.IsERGAST,'1','*','') as C_ISERGAST, c1.COMMPRG   , "
               "c1.ISERGAST, c1.ISYPOXR, c1.EPIL, c1.KATEY,c1.ISACTIVE,c1.ISTEACHED  from DEPTPRG c1  where "
               "c1.ID like ") +
           SQLQuote(deptCode + QLatin1Char('%')) + QStringLiteral(" and IsMAST='0' ") +
           (activeOnly ? QStringLiteral(" and IsActive='1' ") : QString()) +
           QStringLiteral(" order by c1.SEM, c1.ORD1 ");
}

void TxSHOWDEPTPRGF::LoadProgramme() {
    // A failed open shows the database message and returns before SetGridColumns, so this call
    // leaves the columns as they were.
    try {
        OpenSQL(*programme_, ProgrammeSQL(deptCode_, cbActiveOnly_->isChecked()));
    } catch (const DbError& e) {
        DataShowMess(e.message());
        return;
    }
    // Only these thirteen fields are shown, in this order. ISACTIVE, ISERGAST, ISYPOXR and EPIL
    // stay hidden for the colour hook's use.
    SetGridColumns(*grid_, {{QStringLiteral("ID"), QStringLiteral("Κωδικός"), 6, {}},
                            {QStringLiteral("SEM"), QStringLiteral("Εξ"), 2, {}},
                            {QStringLiteral("NAME"), QStringLiteral("Μάθημα"), 40, {}},
                            {QStringLiteral("PKAT1DSC"), QStringLiteral("ΚΑΤ"), 5, {}},
                            {QStringLiteral("XARAKTHR"), QStringLiteral("ΕΜ"), 5, {}},
                            {QStringLiteral("ALYSID"), QStringLiteral("ΑΛ"), 16, {}},
                            {QStringLiteral("HOURS"), QStringLiteral("Ω"), 2, {}},
                            {QStringLiteral("HR_ASKHS"), QStringLiteral("ΩΦ"), 2, {}},
                            {QStringLiteral("DIMO"), QStringLiteral("ΔΜ"), 2, {}},
                            {QStringLiteral("FORTOSERG"), QStringLiteral("ΦΕ"), 2, {}},
                            {QStringLiteral("C_ISERGAST"), QStringLiteral("Ερ"), 1, {}},
                            {QStringLiteral("KATEY"), QStringLiteral("Κατευθ"), 7, {}},
                            {QStringLiteral("COMMPRG"), QStringLiteral("Σχόλια"), 10, {}}});
}

void TxSHOWDEPTPRGF::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // loaded_ limits the query to the first show event, so later show events neither reload nor
    // move the user's position in the grid.
    if (loaded_) return;
    loaded_ = true;
    LoadProgramme();
}

// Returns false without building a window when the code is empty. Otherwise it blocks in exec
// until the window closes, then returns true whatever the dialog's result.
bool ShowStudyProgramme(const Session& session, const QString& deptCode) {
    if (deptCode.isEmpty()) {
        DataShowMess(QStringLiteral("No DEPTID"));
        return false;
    }
    TxSHOWDEPTPRGF window(session, deptCode);
    window.exec();
    return true;
}

QString ChoiceGroupsText(const Session& session, const QString& deptCode) {
    // Both queries share the same LIKE prefix. Members come from DEPTPRG_EPILD, joined to DEPTPRG
    // for the course NAME, and are filtered on EPILID. Groups come from DEPTPRG_EPIL, filtered on
    // ID, active ones only.
    const QString like = SQLQuote(deptCode + QLatin1Char('%'));
    TETASTADS members;
    auto groups = NewQuery(session);
    try {
        LoadClientDataSet(session, members, QStringLiteral("select c1.*,c2.NAME from DEPTPRG_EPILD c1, DEPTPRG c2  where "
                                                  "c1.PRGID0=c2.ID and c1.EPILID like ") +
                                       like);
        OpenSQL(*groups, QStringLiteral("select c1.* from DEPTPRG_EPIL c1 where c1.ID like ") + like +
                             QStringLiteral(" and c1.ACTV='1' "));
    } catch (const DbError&) {
        // Any database error yields an empty string, which the button then shows as it is.
        return {};
    }
    QString text;
    // Each group prints a 55-character rule, then "DSC. MAX1 από τα παρακάτω :", then every member
    // whose trimmed EPILID equals the trimmed group ID, then the FL1 and FL2 notes when each is
    // "1". Members are scanned again for every group, costing groups × members. A member of an
    // inactive group is never printed.
    for (int g = 0; g < groups->RecordCount(); ++g) {
        const QString id = RowText(*groups, g, QStringLiteral("ID"));
        text += QString(55, QLatin1Char('=')) + QLatin1Char('\n');
        text += RowText(*groups, g, QStringLiteral("DSC")) + QStringLiteral(". ") +
                RowText(*groups, g, QStringLiteral("MAX1")) + QStringLiteral(" από τα παρακάτω :\n");
        for (int m = 0; m < members.RecordCount(); ++m) {
            if (RowText(members, m, QStringLiteral("EPILID")).trimmed() != id.trimmed()) continue;
            text += QStringLiteral("  *") + RowText(members, m, QStringLiteral("PRGID0")) + QLatin1Char('-') +
                    RowText(members, m, QStringLiteral("NAME")) + QLatin1Char('\n');
        }
        if (RowText(*groups, g, QStringLiteral("FL1")) == QLatin1String("1"))
            text += QStringLiteral("  Επίλογη μαθήματος σε δήλωση δεσμέυει το μάθημα\n");
        if (RowText(*groups, g, QStringLiteral("FL2")) == QLatin1String("1"))
            text += QStringLiteral("  Εισαγωγή βαθμού σε μάθημα δεσμέυει το μάθημα\n");
    }
    return text;
}

}  // namespace velmora
