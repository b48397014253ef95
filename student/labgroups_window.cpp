/*
 * Two dialogs let a student move declared classes between class groups within one period.
 * TxDHLGRPF lists the student's declared classes for that period with their current group. Its
 * Change button checks the current row and opens TxPickGroupF through PickClassGroup, and the list
 * is reloaded only when the picker is accepted. TxPickGroupF lists the class's groups with their
 * counts, capacities and active flags. It refuses the current group, an inactive group or a full
 * one, and otherwise runs CLASSD_SET_GRP plus a commit for the declaration id before accepting.
 * Both dialogs query only on their first showEvent, and both help buttons show a server text
 * chosen by number.
 */
#include "student/labgroups_window.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "controls/data_grid.h"
#include "data/data_hooks.h"
#include "data/db_error.h"
#include "data/field_access.h"
#include "data/query_dataset.h"
#include "data/sql_helpers.h"
#include "data/statements.h"
#include "dialogs/message_window.h"
#include "data/session.h"
#include "student/student_windows.h"
#include "util/strings.h"

namespace velmora {

namespace {
// Both help buttons share this tooltip.
const QString kHelpHint = QStringLiteral("Γενικές οδηγίες για την δήλωση");
}

// ---- The student's grouped classes

TxDHLGRPF::TxDHLGRPF(const Session& session, const QString& login, const QString& period, QWidget* parent)
    : QDialog(parent), session_(session), login_(login), period_(period) {
    setObjectName(QStringLiteral("TxDHLGRPF"));
    setWindowTitle(QStringLiteral("Επιλογή Γκρουπ Τάξεων της Δήλωσης"));
    list_ = new TETASTA(this);
    list_->SetSocket(session_.Socket());
    list_->SetEditMode(QStringLiteral("Read Only"));
    grid_ = new TETwwDBGrid(this);
    grid_->setObjectName(QStringLiteral("DBG1"));
    grid_->SetDataset(list_);
    // The class name cell is yellow when GRPCNT is below 2 and lime otherwise. Lime therefore
    // marks the classes that ChangeClick lets through to the picker.
    grid_->Model()->cellStyleHook = [this](int row, int field, int role) -> QVariant {
        if (role != Qt::BackgroundRole || FieldNameAt(*list_, field) != QLatin1String("CL_NAME")) return {};
        return Background(RowFloat(*list_, row, QStringLiteral("GRPCNT")) < 2 ? cell::kYellow : cell::kLime);
    };
    btnChange_ = new QPushButton(QStringLiteral("Αλλαγή"), this);
    btnChange_->setObjectName(QStringLiteral("btnChange"));
    btnHelp_ = new QPushButton(QStringLiteral("Βοήθεια"), this);
    btnHelp_->setObjectName(QStringLiteral("btnHelp"));
    btnHelp_->setToolTip(kHelpHint);
    connect(btnChange_, &QPushButton::clicked, this, [this] { ChangeClick(); });
    connect(btnHelp_, &QPushButton::clicked, this, [this] { ShowMess(session_.ServerText(4)); });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnChange_);
    buttons->addStretch();
    buttons->addWidget(btnHelp_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid_);
    layout->addLayout(buttons);
    resize(760, 320);
}

TxDHLGRPF::~TxDHLGRPF() = default;

// Login and period are spliced in through SQLQuote. The plain join on c1.GRPID=c3.ID drops any
// declared class that has no matching CLGRP row.
QString TxDHLGRPF::ListSQL(const QString& login, const QString& period) {
    return QStringLiteral(
               "select c1.*,c2.NAME as CL_NAME, c3.DSC as GRP_DSC, c2.GRPCNT "
               " from CLASSD c1, CLASS c2, CLGRP c3 "
               " where c1.CLID=c2.ID and c1.GRPID=c3.ID   and c1.STID=") +
           SQLQuote(login) + QStringLiteral(" and c2.PERID=") + SQLQuote(period);
}

void TxDHLGRPF::LoadList() {
    try {
        // On error only the message is shown, and the grid keeps its previous columns.
        OpenSQL(*list_, ListSQL(login_, period_));
    } catch (const DbError& e) {
        DataShowMess(e.message());
        return;
    }
    SetGridColumns(*grid_, {{QStringLiteral("CLID"), QStringLiteral("Τάξη"), 10, {}},
                            {QStringLiteral("TELIKO"), QStringLiteral("Τελ"), 1, {}},
                            {QStringLiteral("CL_NAME"), QStringLiteral("Περιγραφή Μαθήματος"), 30, {}},
                            {QStringLiteral("GRP"), QStringLiteral("Γκρουπ"), 1, {}},
                            {QStringLiteral("GRP_DSC"), QStringLiteral("Περιγραφή Γκρουπ"), 40, {}}});
}

void TxDHLGRPF::ChangeClick() {
    if (IsEmptyDS(*list_)) return;
    // A missing or non-positive declaration id stops the change, because CLASSD_SET_GRP needs a
    // real id.
    const int id = FieldIntNull(*list_, QStringLiteral("ID"));
    if (id <= 0) {
        DataShowMess(QStringLiteral("Σοβαρό Σφάλμα! Υπάρχει η δήλωση της τάξης!"));
        return;
    }
    const QString classCode = FieldStr(*list_, QStringLiteral("CLID")).trimmed();
    if (classCode.isEmpty()) {
        DataShowMess(QStringLiteral("Σφάλμα! Δεν διαλέξατε τάξη!"));
        return;
    }
    // NULL reads as the invalid-integer value, which is below 1 as well.
    const int groupCount = FieldIntNull(*list_, QStringLiteral("GRPCNT"));
    // For example, GRPCNT 1 is refused, while GRPCNT 3 opens the picker with groupCount 3.
    if (groupCount <= 1) {
        DataShowMess(QStringLiteral("Σφάλμα! Δεν υπάρχουν διαθέσιμα γκρουπ στην τάξη αυτή!"));
        return;
    }
    // Only an Accepted result, which the picker returns after a successful change, reloads the
    // list so the new GRP shows. Cancel leaves the list untouched.
    if (PickClassGroup(session_, login_, period_, classCode, groupCount, id,
                       FieldStr(*list_, QStringLiteral("CL_NAME")),
                       FieldStr(*list_, QStringLiteral("GRP"))) == QDialog::Accepted)
        LoadList();
}

void TxDHLGRPF::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (loaded_) return;
    // Setting the flag before loading keeps later shows from querying again.
    loaded_ = true;
    LoadList();
}

// ---- The group picker of one class

TxPickGroupF::TxPickGroupF(const Session& session, const QString& login, const QString& period,
                           const QString& classCode, int groupCount, int declarationId, const QString& className,
                           const QString& currentGroup, QWidget* parent)
    : QDialog(parent),
      session_(session),
      login_(login),
      period_(period),
      classCode_(classCode),
      groupCount_(groupCount),
      declarationId_(declarationId),
      className_(className),
      currentGroup_(currentGroup.trimmed()) {
    setObjectName(QStringLiteral("TxPickGroupF"));
    setWindowTitle(QStringLiteral("Επιλογή Γκρουπ Τάξης"));
    groups_ = new TETASTA(this);
    groups_->SetSocket(session_.Socket());
    groups_->SetEditMode(QStringLiteral("Read Only"));
    grid_ = new TETwwDBGrid(this);
    grid_->setObjectName(QStringLiteral("DBG1"));
    grid_->SetDataset(groups_);
    // The ACTV1 column shows no text. The style hook below draws it as a check box instead, ticked
    // only when the text is exactly "1".
    grid_->Model()->displayTextHook = [this](int, int field, const QString& text) {
        return FieldNameAt(*groups_, field) == QLatin1String("ACTV1") ? QString() : text;
    };
    // An inactive group is fuchsia in every cell. In an active group, CAP1 is lime while CNT1 is
    // below CAP1 and fuchsia once it is not, and GRP is aqua for the student's current group. The
    // GRP value is trimmed before the comparison, to match currentGroup_, which the constructor
    // already trimmed.
    grid_->Model()->cellStyleHook = [this](int row, int field, int role) -> QVariant {
        const QString name = FieldNameAt(*groups_, field);
        const bool open = RowText(*groups_, row, QStringLiteral("ACTV1")) == QLatin1String("1");
        if (role == Qt::CheckStateRole && name == QLatin1String("ACTV1")) return open ? Qt::Checked : Qt::Unchecked;
        if (role != Qt::BackgroundRole) return {};
        if (!open) return Background(cell::kFuchsia);
        if (name == QLatin1String("CAP1")) {
            return Background(RowFloat(*groups_, row, QStringLiteral("CNT1")) <
                                      RowFloat(*groups_, row, QStringLiteral("CAP1"))
                                  ? cell::kLime
                                  : cell::kFuchsia);
        }
        if (name == QLatin1String("GRP") && RowText(*groups_, row, QStringLiteral("GRP")).trimmed() == currentGroup_)
            return Background(cell::kAqua);
        return {};
    };
    edClass_ = new QLineEdit(this);
    edClass_->setObjectName(QStringLiteral("edClass"));
    edClass_->setReadOnly(true);
    okBtn_ = new QPushButton(QStringLiteral("OK"), this);
    okBtn_->setObjectName(QStringLiteral("OKBtn"));
    cancelBtn_ = new QPushButton(QStringLiteral("Άκυρο"), this);
    cancelBtn_->setObjectName(QStringLiteral("CancelBtn"));
    btnHelp_ = new QPushButton(QStringLiteral("Βοήθεια"), this);
    btnHelp_->setObjectName(QStringLiteral("btnHelp"));
    btnHelp_->setToolTip(kHelpHint);
    connect(okBtn_, &QPushButton::clicked, this, [this] { ChangeGroup(); });
    // Reject makes PickClassGroup return Rejected, so the list window does not reload.
    connect(cancelBtn_, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnHelp_, &QPushButton::clicked, this, [this] { ShowMess(session_.ServerText(5)); });
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Τάξη :"), this));
    top->addWidget(edClass_);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(okBtn_);
    buttons->addWidget(cancelBtn_);
    buttons->addStretch();
    buttons->addWidget(btnHelp_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(grid_);
    layout->addLayout(buttons);
    resize(560, 300);
}

TxPickGroupF::~TxPickGroupF() = default;

// Lists every CLGRP row of the class, ordered by GRP code, with the class code spliced in through
// SQLQuote.
QString TxPickGroupF::GroupsSQL(const QString& classCode) {
    return QStringLiteral("select c1.* from CLGRP c1 where CLID=") + SQLQuote(classCode) +
           QStringLiteral(" order by GRP");
}

void TxPickGroupF::LoadGroups() {
    try {
        OpenSQL(*groups_, GroupsSQL(classCode_));
    } catch (const DbError& e) {
        DataShowMess(e.message());
        return;
    }
    SetGridColumns(*grid_, {{QStringLiteral("GRP"), QStringLiteral("Κωδ"), 2, {}},
                            {QStringLiteral("DSC"), QStringLiteral("Περιγραφή Γκρουπ"), 30, {}},
                            {QStringLiteral("CNT1"), QStringLiteral("Δηλ"), 4, {}},
                            {QStringLiteral("CAP1"), QStringLiteral("Χωρητ"), 6, {}},
                            {QStringLiteral("ACTV1"), QStringLiteral("Εν"), 1, {}}});
}

void TxPickGroupF::ChangeGroup() {
    // An empty dataset or a blank GRP gives an empty group. That skips every check and only
    // reloads the list.
    const QString group = IsEmptyDS(*groups_) ? QString() : FieldStr(*groups_, QStringLiteral("GRP")).trimmed();
    QString refusal;
    if (group.isEmpty()) {
        // nothing to check: only the list is read again
    } else if (group == currentGroup_) {
        refusal = QStringLiteral("Είστε ήδη γραμμένος στο επιλεγμένο γκρουπ!");
    } else if (FieldStr(*groups_, QStringLiteral("ACTV1")) != QLatin1String("1")) {
        refusal = QStringLiteral("Το επιλεγμένο γκρουπ δεν είναι ενεργό!");
    } else if (FieldFloat(*groups_, QStringLiteral("CAP1")) > 0 &&
               FieldFloat(*groups_, QStringLiteral("CNT1")) >= FieldFloat(*groups_, QStringLiteral("CAP1"))) {
        refusal = QStringLiteral("Το επιλεγμένο γκρούπ είναι πλήρες!");
    } else {
        try {
            // The group is set for declarationId_ and committed in one statement. On error the
            // message is shown and the dialog stays open without reloading.
            ExecStamped(session_, QStringLiteral("CLASSD_SET_GRP(") + QString::number(declarationId_) + QLatin1Char(',') +
                            SQLQuote(group) + QStringLiteral("); commit; "),
                        0);
        } catch (const DbError& e) {
            DataShowMess(e.message());
            return;
        }
        // Accepting makes exec return Accepted, which TxDHLGRPF::ChangeClick takes as the signal
        // to reload its list.
        accept();
        return;
    }
    if (!refusal.isEmpty()) DataShowMess(refusal);
    // Counts changed by other students show after a refusal.
    const QString keep = group;
    LoadGroups();
    if (!keep.isEmpty()) groups_->Locate(QStringLiteral("GRP"), keep);
}

void TxPickGroupF::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (loaded_) return;
    loaded_ = true;
    // The class name comes from the caller, taken from the list row's CL_NAME, and is not queried
    // here.
    edClass_->setText(className_);
    LoadGroups();
}

void ShowGroupedClasses(const Session& session, const QString& login, const QString& period) {
    // The login and period go into the list query exactly as given.
    TxDHLGRPF window(session, login, period);
    window.exec();
}

int PickClassGroup(const Session& session, const QString& login, const QString& period, const QString& classCode,
                   int groupCount, int declarationId, const QString& className, const QString& currentGroup) {
    TxPickGroupF window(session, login, period, classCode, groupCount, declarationId, className, currentGroup);
    // Returns the QDialog result code, which is Accepted only after CLASSD_SET_GRP succeeded.
    return window.exec();
}

}  // namespace velmora
