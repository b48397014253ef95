/*
 * Builds the destination dialog, runs it through the test hook or modally, and turns its state
 * into a return code plus an updated title and page type. Ctrl+Break is caught both on the dialog
 * and, through an event filter, on the title edit. It marks the dialog cancelled before rejecting
 * it, which is the only way AskPrintDestination tells it apart from OK or Esc.
 */
#include "print/print_destination.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "print/print_setup.h"
#include "print/printer_settings.h"

namespace velmora::print {

namespace {

// Empty until SetPrintDestinationHook sets it, and shared by every call.
PrintDestinationHook& DestinationHook() {
    static PrintDestinationHook hook;
    return hook;
}

}  // namespace

TpWhereF::TpWhereF(int maxLength, const QString& title, int pageType, bool winPrint, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("TpWhereF"));
    setWindowTitle(QStringLiteral("Παράμετροι Εκτύπωσης ..."));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Τίτλος Εκτύπωσης :"), this));
    titleED_ = new QLineEdit(this);
    titleED_->setObjectName(QStringLiteral("TitleED"));
    // A non-positive maxLength falls back to 255.
    titleED_->setMaxLength(maxLength > 0 ? maxLength : 255);
    titleED_->setText(title);
    layout->addWidget(titleED_);
    auto* row = new QHBoxLayout;
    whereRG_ = new RadioGroup(QStringLiteral("pWhereRG"), QStringLiteral("Εκτύπωση σε ..."),
                              {QStringLiteral("Οθόνη"), QStringLiteral("Εκτυπωτή")}, 1, this);
    // Screen is checked by default.
    whereRG_->SetItemIndex(0);
    pageTypeRG_ = new RadioGroup(QStringLiteral("rgPageType"), QStringLiteral("Τύπος Σελίδας"),
                                 {QStringLiteral("A4 Portrait"), QStringLiteral("A4 Landscape"),
                                  QStringLiteral("A3 Portrait"), QStringLiteral("A3 Landscape")},
                                 1, this);
    // An index outside 0..3 checks no page type; the group can still be read while hidden, and
    // AskPrintDestination reads it either way.
    pageTypeRG_->SetItemIndex(pageType);
    pageTypeRG_->setVisible(winPrint);
    row->addWidget(whereRG_);
    row->addWidget(pageTypeRG_);
    layout->addLayout(row);
    auto* buttons = new QHBoxLayout;
    paramsBut_ = new QPushButton(QStringLiteral("Παράμετροι..."), this);
    paramsBut_->setObjectName(QStringLiteral("ParamsBut"));
    paramsBut_->setAutoDefault(false);
    okBtn2_ = new QPushButton(QStringLiteral("ΟΚ"), this);
    okBtn2_->setObjectName(QStringLiteral("OKBtn2"));
    okBtn2_->setDefault(true);
    buttons->addWidget(paramsBut_);
    buttons->addStretch();
    buttons->addWidget(okBtn2_);
    layout->addLayout(buttons);
    // The set-up window can change the printer settings while this dialog stays open.
    connect(paramsBut_, &QPushButton::clicked, this, [this] { ShowPrintSetUp(this); });
    connect(okBtn2_, &QPushButton::clicked, this, &QDialog::accept);
    // The title edit would take Ctrl+Break for itself.
    titleED_->installEventFilter(this);
}

bool TpWhereF::CancelKey(QKeyEvent* event) {
    // Ctrl+Break: the X server calls it Break, Qt Pause or Cancel.
    const bool breakKey = event->key() == Qt::Key_Pause || event->key() == Qt::Key_Cancel;
    if (!breakKey || !(event->modifiers() & Qt::ControlModifier)) return false;
    // Set before reject so the caller can tell Ctrl+Break from Esc, which also rejects.
    cancelled_ = true;
    reject();
    return true;
}

void TpWhereF::keyPressEvent(QKeyEvent* event) {
    if (CancelKey(event)) return;
    QDialog::keyPressEvent(event);
}

bool TpWhereF::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && CancelKey(static_cast<QKeyEvent*>(event))) return true;
    return QDialog::eventFilter(watched, event);
}

int AskPrintDestination(int maxLength, QString& title, int& pageType) {
    TpWhereF dialog(maxLength, title, pageType, GlobalPrinterParams().WinPrint == 1, QApplication::activeWindow());
    if (DestinationHook())
        DestinationHook()(dialog);
    else
        dialog.exec();
    if (dialog.Cancelled()) return 1;
    // OK, Esc or the close box: what the dialog shows is taken.
    title = dialog.TitleED()->text().left(255);
    // With no page type checked, the caller's value is kept.
    if (dialog.rgPageType()->ItemIndex() >= 0) pageType = dialog.rgPageType()->ItemIndex();
    // Index 0 gives 1 (screen) and 1 gives 2 (printer); no choice (-1) is raised to 0 and so also
    // gives 1.
    return std::max(0, dialog.pWhereRG()->ItemIndex()) + 1;
}

void SetPrintDestinationHook(PrintDestinationHook hook) { DestinationHook() = std::move(hook); }

}  // namespace velmora::print
