/*
 * The grade delivery window and its entry function. The window leads through three panels in
 * order: top (period or final), middle (which period kind), bottom (deadline, delivery, button).
 * Each choice disables the panel before it. PrepareKind loads the class record and statistics for
 * the chosen kind, shows its dates, and enables the button only while nothing is delivered and the
 * server's day is within the deadline. DeliverClick confirms, runs DeliveryBlockSQL under the
 * user's stamp and closes with OK. DeliverGrades compares the class's STAFFID with the login
 * before opening the window.
 */
#include "staff/delivery.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

#include "controls/data_grid.h"
#include "controls/grade_statistics_panel.h"
#include "data/data_hooks.h"
#include "data/db_error.h"
#include "data/session.h"
#include "data/sql_helpers.h"
#include "data/statements.h"
#include "dialogs/message_window.h"
#include "domain/class_record.h"
#include "domain/staff_rules.h"
#include "staff/grade_entry.h"
#include "util/dates.h"
#include "util/strings.h"

namespace velmora {

TxParadoshBathmF::TxParadoshBathmF(Session& session, const QString& classCode, QWidget* parent)
    : TF102Form(parent), session_(session), classCode_(classCode), record_(new TCLASSOb) {
    setObjectName(QStringLiteral("TxParadoshBathmF"));
    setWindowTitle(QStringLiteral("Παράδοση/Εκτύπωση Βαθμολογίας"));
    lblCaption_ = new QLabel(this);
    StyleCaptionLine(lblCaption_);

    top_ = new QWidget(this);
    top_->setObjectName(QStringLiteral("pnlTop"));
    rbPeriod_ = new QRadioButton(QStringLiteral("Περίοδου"), top_);
    rbPeriod_->setObjectName(QStringLiteral("rbPeriod"));
    rbFinal_ = new QRadioButton(QStringLiteral("Τελικής Βαθμολογίας (Εργαστήρια)"), top_);
    rbFinal_->setObjectName(QStringLiteral("rbFinal"));
    auto* group = new QButtonGroup(top_);
    group->addButton(rbPeriod_);
    group->addButton(rbFinal_);
    connect(rbPeriod_, &QRadioButton::clicked, this, [this] { ChoosePeriod(); });
    connect(rbFinal_, &QRadioButton::clicked, this, [this] { ChooseFinal(); });
    auto* topLayout = new QVBoxLayout(top_);
    topLayout->addWidget(lblCaption_);
    auto* radios = new QHBoxLayout;
    radios->addWidget(rbPeriod_);
    radios->addWidget(rbFinal_);
    radios->addStretch();
    topLayout->addLayout(radios);

    middle_ = new QWidget(this);
    middle_->setObjectName(QStringLiteral("pnlMiddle"));
    cbKind_ = new QComboBox(middle_);
    cbKind_->setObjectName(QStringLiteral("cbKind"));
    cbKind_->addItems({QStringLiteral("Πρόοδος"), QStringLiteral("Α' Εξεταστική"), QStringLiteral("Β' Εξεταστική")});
    // The combo starts with no item selected, so the first activation is a real choice.
    cbKind_->setCurrentIndex(-1);
    connect(cbKind_, &QComboBox::activated, this, [this](int index) { ChooseKindItem(index); });
    auto* middleLayout = new QHBoxLayout(middle_);
    middleLayout->addWidget(cbKind_);
    middleLayout->addStretch();

    bottom_ = new QWidget(this);
    bottom_->setObjectName(QStringLiteral("pnlBottom"));
    edDeadline_ = new QLineEdit(bottom_);
    edDeadline_->setObjectName(QStringLiteral("edDeadline"));
    edDeadline_->setEnabled(false);
    edDelivered_ = new QLineEdit(bottom_);
    edDelivered_->setObjectName(QStringLiteral("edDelivered"));
    edDelivered_->setEnabled(false);
    btnDeliver_ = new QPushButton(QStringLiteral("Παράδοση"), bottom_);
    btnDeliver_->setObjectName(QStringLiteral("btnDeliver"));
    btnDeliver_->setEnabled(false);
    connect(btnDeliver_, &QPushButton::clicked, this, [this] { DeliverClick(); });
    auto* bottomLayout = new QGridLayout(bottom_);
    bottomLayout->addWidget(new QLabel(QStringLiteral("Προθεσμία Παράδοσης :"), bottom_), 0, 0);
    bottomLayout->addWidget(edDeadline_, 0, 1);
    bottomLayout->addWidget(new QLabel(QStringLiteral("Παραδόθηκε στις :"), bottom_), 1, 0);
    bottomLayout->addWidget(edDelivered_, 1, 1);
    bottomLayout->addWidget(btnDeliver_, 0, 2, 2, 1);

    // What the teacher is about to deliver, at a glance: grades given and
    // missing and their distribution beside the earlier periods.
    stats_ = new GradeStatisticsPanel(this);
    stats_->setObjectName(QStringLiteral("pnlStatistics"));
    stats_->hide();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(top_);
    layout->addWidget(middle_);
    layout->addWidget(bottom_);
    layout->addWidget(stats_, 1);
    layout->addStretch();
    // The middle and bottom panels stay disabled until a radio button is chosen.
    middle_->setEnabled(false);
    bottom_->setEnabled(false);
    resize(640, 280);
}

TxParadoshBathmF::~TxParadoshBathmF() { delete record_; }

// Choosing a period unlocks the combo and locks the radio buttons. No kind is prepared until a
// combo item is activated.
void TxParadoshBathmF::ChoosePeriod() {
    rbPeriod_->setChecked(true);
    middle_->setEnabled(true);
    top_->setEnabled(false);
}

// Final grading is kind 0 and skips the combo.
void TxParadoshBathmF::ChooseFinal() {
    rbFinal_->setChecked(true);
    PrepareKind(0);
}

// Items 0..2 map to kinds 1..3; for example, 'Β' Εξεταστική' (index 2) prepares kind 3. Any other
// index is ignored.
void TxParadoshBathmF::ChooseKindItem(int index) {
    if (index < 0 || index > 2) return;
    cbKind_->setCurrentIndex(index);
    PrepareKind(index + 1);
}

// The button is turned off first, so every early return below leaves it disabled.
void TxParadoshBathmF::PrepareKind(int kind) {
    kind_ = kind;
    top_->setEnabled(false);
    middle_->setEnabled(false);
    bottom_->setEnabled(true);
    btnDeliver_->setEnabled(false);
    try {
        record_->LoadByKey(session_, classCode_, true);
    } catch (const DbError& e) {
        DataShowMess(e.message());
        return;
    }
    // Statistics that fail to load only keep the panel hidden. When they do load, the window is
    // grown toward 900x640 to make room for them.
    statsLoaded_ = stats_->Load(session_, classCode_, kind, QString());
    if (statsLoaded_) {
        stats_->show();
        GrowWindowOnScreen(*this, QSize(900, 640));
    }
    const QString deadline = record_->GetValue(DeadlineColumn(kind));
    const QString delivered = record_->GetValue(DeliveryColumn(kind));
    // The deadline keeps its first 10 characters and the delivery stamp its first 19.
    edDeadline_->setText(deadline.left(10));
    edDelivered_->setText(delivered.left(19));
    // If the kind already has a delivery stamp, the method returns here with the button off, so a
    // kind is delivered once.
    if (!delivered.trimmed().isEmpty()) return;
    QDate today;
    try {
        // The day comes from the server, not the local clock, so the deadline check does not
        // depend on the workstation's date.
        today = ServerDay(session_, true);
    } catch (const DbError& e) {
        DataShowMess(e.message());
        return;
    }
    // Past the deadline the window shows the message and closes with Cancel, so DeliverGrades
    // returns false.
    if (DeliveryDeadlinePassed(deadline, today)) {
        DataShowMess(DeliveryDeadlineText(today));
        reject();
        return;
    }
    btnDeliver_->setEnabled(true);
}

void TxParadoshBathmF::DeliverClick() {
    // Ignores a click made before any kind is prepared (kind_ is -1) or while the button is off.
    if (kind_ < 0 || !btnDeliver_->isEnabled()) return;
    // With statistics loaded and grades missing, an extra question is asked first. It gives the
    // missing count out of missing + given; for example, 3 missing and 27 given asks about 3 of
    // 30.
    if (statsLoaded_ && stats_->Current().missing > 0 &&
        !AskConfirm(MissingGradesQuestionText(stats_->Current().missing,
                                              stats_->Current().missing + stats_->Current().given)))
        return;
    if (!AskConfirm(DeliveryQuestionText())) return;
    try {
        // Any DbError, including a refusal by the check in the block, shows the reason and leaves
        // the window open for another try.
        ExecStamped(session_, DeliveryBlockSQL(kind_, classCode_), 1);
    } catch (const DbError& e) {
        DataShowMess(e.message());
        return;
    }
    DataShowMess(DeliveryDoneText());
    accept();
}

// The stamp statement is followed in the same block by the check call. For kind 2 the block ends
// with "; CLASS_DELIVERY_CHECK(" + the quoted class code + ",2)".
QString TxParadoshBathmF::DeliveryBlockSQL(int kind, const QString& classCode) {
    return DeliverySQL(kind, classCode) + QStringLiteral("; CLASS_DELIVERY_CHECK(") + SQLQuote(classCode) +
           QLatin1Char(',') + QString::number(kind) + QLatin1Char(')');
}

// The caption is read only on the first show.
void TxParadoshBathmF::showEvent(QShowEvent* event) {
    TF102Form::showEvent(event);
    if (shown_) return;
    shown_ = true;
    lblCaption_->setText(ClassCaption(session_, classCode_));
}

// Returns false without opening the window for a blank class code, a read error, a STAFFID of "-",
// or a class whose trimmed STAFFID differs from the login exactly as stored. Only the last of
// these names the teacher who must deliver.
bool DeliverGrades(Session& session, const QString& classCode) {
    if (classCode.trimmed().isEmpty()) return false;
    QString staff;
    try {
        staff = SelectStr(session, QStringLiteral("select STAFFID from CLASS where ID=") + SQLQuote(classCode)).trimmed();
    } catch (const DbError& e) {
        DataShowMess(e.message());
        return false;
    }
    if (staff == QLatin1String("-")) return false;
    if (staff != session.LoginUser()) {
        DataShowMess(OnlyDelivererText(staff));
        return false;
    }
    TxParadoshBathmF window(session, classCode);
    return window.exec() == QDialog::Accepted;
}

}  // namespace velmora
