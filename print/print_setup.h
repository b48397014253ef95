#pragma once
// The windows that edit the printer settings: the printer set-up window
// TPrintSetUpF (character mode or printing through Windows, one panel each)
// and the Excel/Word parameters window TzVtssIniPrm; and the radio group
// both these and the print dialogs use.

#include <QDialog>
#include <QGroupBox>
#include <QList>
#include <QString>
#include <QStringList>

#include "print/printer_settings.h"

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace velmora::print {

// A captioned group of radio buttons, answered as an item index.
class RadioGroup : public QGroupBox {
    Q_OBJECT
public:
    RadioGroup(const QString& objectName, const QString& caption, const QStringList& items, int columns,
               QWidget* parent);
    // -1 when no item is checked.
    int ItemIndex() const;
    // An index outside the items checks none.
    void SetItemIndex(int index);
    QRadioButton* Item(int index) const { return items_.value(index); }
    int Count() const { return static_cast<int>(items_.size()); }

private:
    QButtonGroup* group_;
    QList<QRadioButton*> items_;
};

class TPrintSetUpF : public QDialog {
    Q_OBJECT
public:
    // Loads the window's own copy of the settings (LoadPrinterParams).
    explicit TPrintSetUpF(QWidget* parent = nullptr);

    QCheckBox* WPrintCheck() const { return wPrintCheck_; }
    QWidget* Pnl1() const { return pnl1_; }
    QWidget* pnl2() const { return pnl2_; }
    RadioGroup* TypeRG() const { return typeRG_; }
    RadioGroup* PaperRG() const { return paperRG_; }
    RadioGroup* PortRG() const { return portRG_; }
    QSpinBox* HeightSB() const { return heightSB_; }
    QSpinBox* LeftMSB() const { return leftMSB_; }
    QSpinBox* DownMSB() const { return downMSB_; }
    RadioGroup* PaperRG2() const { return paperRG2_; }
    RadioGroup* FontRG() const { return fontRG_; }
    QSpinBox* seQRTopMarg() const { return qrTop_; }
    QSpinBox* seQRBotMarg() const { return qrBot_; }
    QPushButton* OKBut() const { return okBut_; }
    QPushButton* btVTSSParams() const { return vtssBut_; }

    // The window's copy as the controls show it now.
    TPrinterParams Chosen() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ShowPanels();
    void OKButClick();

    TPrinterParams params_;
    QCheckBox* wPrintCheck_;
    QWidget* pnl1_;
    QWidget* pnl2_;
    RadioGroup* typeRG_;
    RadioGroup* paperRG_;
    RadioGroup* portRG_;
    QSpinBox* heightSB_;
    QSpinBox* leftMSB_;
    QSpinBox* downMSB_;
    RadioGroup* paperRG2_;
    RadioGroup* fontRG_;
    QSpinBox* qrTop_;
    QSpinBox* qrBot_;
    QPushButton* okBut_;
    QPushButton* vtssBut_;
};

class TzVtssIniPrm : public QDialog {
    Q_OBJECT
public:
    // Loads the window's copy (LoadVTSSParams) of the user's parameters.
    explicit TzVtssIniPrm(int user, QWidget* parent = nullptr);

    QLineEdit* LMargED() const { return lMarg_; }
    QLineEdit* RMargED() const { return rMarg_; }
    QLineEdit* TMargED() const { return tMarg_; }
    QLineEdit* BMargED() const { return bMarg_; }
    QLineEdit* OXCfED() const { return oxCf_; }
    QLineEdit* OYCfED() const { return oyCf_; }
    QLineEdit* XCfED() const { return xCf_; }
    QLineEdit* YCfED() const { return yCf_; }
    QCheckBox* chUseExcel() const { return useExcel_; }
    QCheckBox* chUseWord() const { return useWord_; }
    QPushButton* OKBtn2() const { return okBtn2_; }
    QPushButton* CancelBtn() const { return cancelBtn_; }

private:
    void OKBtn2Click();

    int user_;
    TVtssParams params_;
    QLineEdit *lMarg_, *rMarg_, *tMarg_, *bMarg_, *oxCf_, *oyCf_, *xCf_, *yCf_;
    QCheckBox *useExcel_, *useWord_;
    QPushButton *okBtn2_, *cancelBtn_;
};

// The entry operations: each window shown modally.
void ShowPrintSetUp(QWidget* owner);
void ShowVTSSParams(int user);

}  // namespace velmora::print
