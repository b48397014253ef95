/*
 * Builds the printer set-up window and the Excel/Word parameters window on a radio group whose
 * item index is the checked button's id. Each window loads its own copy of the settings in its
 * constructor and fills its controls from it. On OK it reads the controls back and saves, closing
 * only when the save succeeds; a failed save shows the message and leaves the window open. The
 * set-up window keeps two panels in one grid cell and shows one at a time according to the Windows
 * check box. ShowPrintSetUp and ShowVTSSParams build their windows inside a try block because
 * loading can throw.
 */
#include "print/print_setup.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "dialogs/input_dialogs.h"
#include "dialogs/message_window.h"
#include "util/dates.h"
#include "util/errors.h"
#include "util/startup.h"
#include "util/strings.h"

namespace velmora::print {

namespace {

QSpinBox* SpinEdit(const QString& name, int low, int high, QWidget* parent) {
    auto* spin = new QSpinBox(parent);
    spin->setObjectName(name);
    // setValue later clamps into this range, so a stored value outside it is shown, and saved
    // back, as the nearest bound.
    spin->setRange(low, high);
    return spin;
}

QLineEdit* NamedEdit(const QString& name, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    return edit;
}

}  // namespace

RadioGroup::RadioGroup(const QString& objectName, const QString& caption, const QStringList& items, int columns,
                       QWidget* parent)
    : QGroupBox(caption, parent), group_(new QButtonGroup(this)) {
    setObjectName(objectName);
    auto* layout = new QGridLayout(this);
    // Rows needed when filling column by column, rounded up: 3 items in 2 columns give 2 rows,
    // which places items 0 and 1 in the first column and item 2 at the top of the second. columns
    // must be positive.
    const int rows = (static_cast<int>(items.size()) + columns - 1) / columns;
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items[i], this);
        button->setObjectName(objectName + QStringLiteral("_item") + QString::number(i));
        // The id is the item's index, which lets ItemIndex answer checkedId directly.
        group_->addButton(button, i);
        items_.append(button);
        layout->addWidget(button, i % rows, i / rows);  // filled column by column
    }
}

// checkedId gives -1 when no button is checked.
int RadioGroup::ItemIndex() const { return group_->checkedId(); }

void RadioGroup::SetItemIndex(int index) {
    if (index >= 0 && index < items_.size()) {
        items_[index]->setChecked(true);
        return;
    }
    // None checked: the group must let go of its checked button first.
    group_->setExclusive(false);
    for (QRadioButton* button : items_) button->setChecked(false);
    group_->setExclusive(true);
}

// ---- printer set-up

TPrintSetUpF::TPrintSetUpF(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TPrintSetUpF"));
    setWindowTitle(QStringLiteral("Καθορισμός Παραμέτρων Εκτυπωτή :"));
    auto* layout = new QVBoxLayout(this);
    wPrintCheck_ = new QCheckBox(QStringLiteral("Εκτύπωση μέσω Windows"), this);
    wPrintCheck_->setObjectName(QStringLiteral("WPrintCheck"));
    layout->addWidget(wPrintCheck_);

    // The two panels share one place; the check box shows one of them.
    auto* place = new QGridLayout;
    pnl1_ = new QWidget(this);
    pnl1_->setObjectName(QStringLiteral("Pnl1"));
    auto* p1 = new QGridLayout(pnl1_);
    typeRG_ = new RadioGroup(QStringLiteral("TypeRG"), QStringLiteral("Τύπος Εκτυπωτή"),
                             {QStringLiteral("EPSON"), QStringLiteral("IBM"), QStringLiteral("PCL")}, 1, pnl1_);
    paperRG_ = new RadioGroup(QStringLiteral("PaperRG"), QStringLiteral("Χαρτί"),
                              {QStringLiteral("Στενό/Portrait"), QStringLiteral("Φαρδύ/LandScape"), QStringLiteral("XX"),
                               QStringLiteral("XX")},
                              1, pnl1_);
    portRG_ = new RadioGroup(QStringLiteral("PortRG"), QStringLiteral("Port"),
                             {QStringLiteral("LPT1"), QStringLiteral("LPT2"), QStringLiteral("LPT3")}, 2, pnl1_);
    p1->addWidget(typeRG_, 0, 0);
    p1->addWidget(paperRG_, 0, 1);
    p1->addWidget(portRG_, 1, 0, 1, 2);
    auto* sizes = new QFormLayout;
    heightSB_ = SpinEdit(QStringLiteral("HeightSB"), 1, 20, pnl1_);
    leftMSB_ = SpinEdit(QStringLiteral("LeftMSB"), 0, 50, pnl1_);
    downMSB_ = SpinEdit(QStringLiteral("DownMSB"), 0, 15, pnl1_);
    sizes->addRow(QStringLiteral("Ύψος Χαρτιού:"), heightSB_);
    sizes->addRow(QStringLiteral("Αριστερό περιθώριο:"), leftMSB_);
    sizes->addRow(QStringLiteral("Κάτω περιθώριο:"), downMSB_);
    p1->addLayout(sizes, 2, 0, 1, 2);

    pnl2_ = new QWidget(this);
    pnl2_->setObjectName(QStringLiteral("pnl2"));
    auto* p2 = new QGridLayout(pnl2_);
    paperRG2_ = new RadioGroup(QStringLiteral("PaperRG2"), QStringLiteral("Τύπος Σελίδας"),
                               {QStringLiteral("A4 Portrait"), QStringLiteral("A4 Landscape"),
                                QStringLiteral("A3 Portrait"), QStringLiteral("A3 Landscape")},
                               1, pnl2_);
    fontRG_ = new RadioGroup(QStringLiteral("FontRG"), QStringLiteral("Font"),
                             {QStringLiteral("Courier New"), QStringLiteral("Lucida Console")}, 1, pnl2_);
    p2->addWidget(paperRG2_, 0, 0);
    p2->addWidget(fontRG_, 0, 1);
    auto* margins = new QFormLayout;
    qrTop_ = SpinEdit(QStringLiteral("seQRTopMarg"), 0, 100, pnl2_);
    qrBot_ = SpinEdit(QStringLiteral("seQRBotMarg"), 0, 100, pnl2_);
    margins->addRow(QStringLiteral("Πάνω περιθώριο (mm):"), qrTop_);
    margins->addRow(QStringLiteral("Κάτω περιθώριο (mm):"), qrBot_);
    p2->addLayout(margins, 1, 0, 1, 2);
    place->addWidget(pnl1_, 0, 0);
    // Both panels sit in cell (0,0); ShowPanels hides one of them, so only one takes space.
    place->addWidget(pnl2_, 0, 0);
    layout->addLayout(place);

    auto* buttons = new QHBoxLayout;
    vtssBut_ = new QPushButton(QStringLiteral("Παράμετροι Excel"), this);
    vtssBut_->setObjectName(QStringLiteral("btVTSSParams"));
    vtssBut_->setToolTip(QStringLiteral("Παράμετροι εκτύπωσης μέσω Excel/Word"));
    vtssBut_->setAutoDefault(false);
    okBut_ = new QPushButton(QStringLiteral("OK"), this);
    okBut_->setObjectName(QStringLiteral("OKBut"));
    okBut_->setDefault(true);
    buttons->addWidget(vtssBut_);
    buttons->addStretch();
    buttons->addWidget(okBut_);
    layout->addLayout(buttons);

    // This may throw ActionError, which ShowPrintSetUp catches, so no window is shown.
    LoadPrinterParams(params_);
    // Stored type, paper and port are 1-based and the radio indices 0-based; a value with no
    // matching item checks none. Both paper groups start from the same PaperType.
    typeRG_->SetItemIndex(params_.PrinterType - 1);
    paperRG_->SetItemIndex(params_.PaperType - 1);
    paperRG2_->SetItemIndex(params_.PaperType - 1);
    // NLQ is used as the font index directly, without the shift.
    fontRG_->SetItemIndex(params_.NLQ);
    portRG_->SetItemIndex(params_.PrinterPort - 1);
    heightSB_->setValue(params_.PaperLengthIn);
    leftMSB_->setValue(params_.MarginLeft_Ch);
    downMSB_->setValue(params_.MarginBotm_Ln);
    qrTop_->setValue(params_.QRTopMargin);
    qrBot_->setValue(params_.QRBotMargin);
    wPrintCheck_->setChecked(params_.WinPrint == 1);
    // Called directly because the toggled signal is connected only afterwards, so setting the
    // check box above fires nothing.
    ShowPanels();

    connect(wPrintCheck_, &QCheckBox::toggled, this, [this] { ShowPanels(); });
    connect(okBut_, &QPushButton::clicked, this, [this] { OKButClick(); });
    // The user is read when the button is clicked, not when the window is built.
    connect(vtssBut_, &QPushButton::clicked, this, [] { ShowVTSSParams(PrinterSettingsUser()); });
}

void TPrintSetUpF::ShowPanels() {
    pnl1_->setVisible(!wPrintCheck_->isChecked());
    pnl2_->setVisible(wPrintCheck_->isChecked());
}

TPrinterParams TPrintSetUpF::Chosen() const {
    // Starts from the loaded copy so that fields the window does not show keep their values.
    TPrinterParams p = params_;
    // A group with nothing checked (a port above 3 set elsewhere) keeps its value.
    auto index = [](const RadioGroup* group, int current) {
        return group->ItemIndex() >= 0 ? group->ItemIndex() : current;
    };
    p.WinPrint = wPrintCheck_->isChecked() ? 1 : 0;
    p.PrinterType = index(typeRG_, p.PrinterType - 1) + 1;
    // Paper type comes from the panel that is showing: the page types when WinPrint is checked,
    // otherwise the character-mode paper.
    p.PaperType = index(p.WinPrint == 1 ? paperRG2_ : paperRG_, p.PaperType - 1) + 1;
    p.NLQ = index(fontRG_, p.NLQ);
    // For example, a stored port 5 has no button, so ItemIndex is -1, index returns 4 and the port
    // stays 5.
    p.PrinterPort = index(portRG_, p.PrinterPort - 1) + 1;
    p.PaperLengthIn = heightSB_->value();
    p.MarginLeft_Ch = leftMSB_->value();
    p.MarginBotm_Ln = downMSB_->value();
    p.QRTopMargin = qrTop_->value();
    p.QRBotMargin = qrBot_->value();
    return p;
}

void TPrintSetUpF::OKButClick() {
    // params_ takes the chosen values before saving, so even after a failed save the window's copy
    // holds them.
    params_ = Chosen();
    try {
        SavePrinterParams(params_);
    } catch (const ActionError& e) {
        // The window stays open: nothing the user chose is lost.
        ShowMess(e.message());
        return;
    }
    accept();
}

void TPrintSetUpF::keyPressEvent(QKeyEvent* event) {
    // Ctrl+Shift+F9 with Alt not held; Meta is not looked at.
    if (event->key() == Qt::Key_F9 &&
        (event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier)) ==
            (Qt::ControlModifier | Qt::ShiftModifier)) {
        // The answer replaces DebugLevel through StrInt, with 1 offered as the default text.
        DebugLevel = StrInt(AskString(0, QStringLiteral("MyDEBUG="), QStringLiteral("1")));
        return;
    }
    QDialog::keyPressEvent(event);  // Esc closes without saving
}

// ---- Excel/Word parameters

TzVtssIniPrm::TzVtssIniPrm(int user, QWidget* parent) : QDialog(parent), user_(user) {
    setObjectName(QStringLiteral("TzVtssIniPrm"));
    setWindowTitle(QStringLiteral("Παράμετροι εκτύπωσης Excel/Word"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QGridLayout;
    // Lays out one labelled edit per grid row; margin rows get a cm label in a third column.
    auto row = [&](int r, const QString& caption, QLineEdit* edit, bool cm) {
        form->addWidget(new QLabel(caption, this), r, 0);
        form->addWidget(edit, r, 1);
        if (cm) form->addWidget(new QLabel(QStringLiteral("cm"), this), r, 2);
    };
    lMarg_ = NamedEdit(QStringLiteral("LMargED"), this);
    rMarg_ = NamedEdit(QStringLiteral("RMargED"), this);
    tMarg_ = NamedEdit(QStringLiteral("TMargED"), this);
    bMarg_ = NamedEdit(QStringLiteral("BMargED"), this);
    oxCf_ = NamedEdit(QStringLiteral("OXCfED"), this);
    oyCf_ = NamedEdit(QStringLiteral("OYCfED"), this);
    xCf_ = NamedEdit(QStringLiteral("XCfED"), this);
    yCf_ = NamedEdit(QStringLiteral("YCfED"), this);
    row(0, QStringLiteral("Αριστερό Περιθώριο :"), lMarg_, true);
    row(1, QStringLiteral("Δεξί Περιθώριο :"), rMarg_, true);
    row(2, QStringLiteral("Πάνω Περιθώριο :"), tMarg_, true);
    row(3, QStringLiteral("Κάτω Περιθώριο :"), bMarg_, true);
    row(4, QStringLiteral("Γεν. Συντελ. Χ :"), oxCf_, false);
    row(5, QStringLiteral("Γεν. Συντελ. Υ :"), oyCf_, false);
    row(6, QStringLiteral("Συντελεστής Χ :"), xCf_, false);
    row(7, QStringLiteral("Συντελεστής Υ :"), yCf_, false);
    layout->addLayout(form);
    useExcel_ = new QCheckBox(QStringLiteral("Χρήση Excel για εκτύπωση"), this);
    useExcel_->setObjectName(QStringLiteral("chUseExcel"));
    useWord_ = new QCheckBox(QStringLiteral("Χρήση Word για εκτύπωση"), this);
    useWord_->setObjectName(QStringLiteral("chUseWord"));
    layout->addWidget(useExcel_);
    layout->addWidget(useWord_);
    auto* buttons = new QHBoxLayout;
    okBtn2_ = new QPushButton(QStringLiteral("ΟΚ"), this);
    okBtn2_->setObjectName(QStringLiteral("OKBtn2"));
    okBtn2_->setDefault(true);
    cancelBtn_ = new QPushButton(QStringLiteral("Άκυρο"), this);
    cancelBtn_->setObjectName(QStringLiteral("CancelBtn"));
    buttons->addStretch();
    buttons->addWidget(okBtn2_);
    buttons->addWidget(cancelBtn_);
    layout->addLayout(buttons);

    LoadVTSSParams(user_, params_);
    // Margins are shown with 2 decimals and the coefficients with 4.
    lMarg_->setText(NumStr(params_.SSMLeft, 2));
    rMarg_->setText(NumStr(params_.SSMRight, 2));
    tMarg_->setText(NumStr(params_.SSMTop, 2));
    bMarg_->setText(NumStr(params_.SSMBot, 2));
    oxCf_->setText(NumStr(params_.OVXCf, 4));
    oyCf_->setText(NumStr(params_.OVYCf, 4));
    xCf_->setText(NumStr(params_.SSMXCf, 4));
    yCf_->setText(NumStr(params_.SSMYCf, 4));
    // Only a stored 1 checks a box; any other value leaves it clear.
    useExcel_->setChecked(params_.SSUseExcel == 1);
    useWord_->setChecked(params_.SSUseWord == 1);

    connect(okBtn2_, &QPushButton::clicked, this, [this] { OKBtn2Click(); });
    connect(cancelBtn_, &QPushButton::clicked, this, &QDialog::reject);
}

void TzVtssIniPrm::OKBtn2Click() {
    // Every edit is parsed back with StrFloat; the window's copy changes even if the save below
    // fails.
    params_.SSMLeft = StrFloat(lMarg_->text());
    params_.SSMRight = StrFloat(rMarg_->text());
    params_.SSMTop = StrFloat(tMarg_->text());
    params_.SSMBot = StrFloat(bMarg_->text());
    params_.OVXCf = StrFloat(oxCf_->text());
    params_.OVYCf = StrFloat(oyCf_->text());
    params_.SSMXCf = StrFloat(xCf_->text());
    params_.SSMYCf = StrFloat(yCf_->text());
    params_.SSUseExcel = useExcel_->isChecked() ? 1 : 0;
    params_.SSUseWord = useWord_->isChecked() ? 1 : 0;
    try {
        SaveVTSSParams(user_, params_);
        // After a successful save the global copy is reloaded so the rest of the program sees the
        // new values. If the save throws, the global copy is not touched; if only the reload
        // throws, the file is already saved but the window stays open.
        LoadVTSSParams(user_, GlobalVtssParams());
    } catch (const ActionError& e) {
        ShowMess(e.message());
        return;
    }
    accept();
}

// Loading may have to write the settings file (a legacy file converted);
// when it cannot, the window does not open.
void ShowPrintSetUp(QWidget* owner) {
    // The window is built inside the try so that an exception from loading in its constructor
    // becomes a message instead of reaching the caller.
    try {
        TPrintSetUpF window(owner);
        window.exec();
    } catch (const ActionError& e) {
        ShowMess(e.message());
    }
}

void ShowVTSSParams(int user) {
    try {
        // Opened without an owner.
        TzVtssIniPrm window(user);
        window.exec();
    } catch (const ActionError& e) {
        ShowMess(e.message());
    }
}

}  // namespace velmora::print
