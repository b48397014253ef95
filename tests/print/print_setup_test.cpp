// The printer set-up window and the Excel/Word parameters window on a
// temporary start directory: the panel shown, what OK writes, that Esc and
// Cancel write nothing, and the debug-level input.

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include "dialogs/input_dialogs.h"
#include "print/print_setup.h"
#include "print_test_support.h"
#include "qstring_printing.h"
#include "settings_fixture.h"

namespace velmora::print {
namespace {

class PrintSetUpTest : public testing::SettingsDirTest {
protected:
    void SetUp() override {
        // The application object is made before the base set-up and before any widget, because Qt
        // widgets need one to exist.
        testing::PrintTestApp();
        SettingsDirTest::SetUp();
    }
    // Every section written here goes under the [ETPRNDRV] header with CRLF line ends, the same
    // form the window writes back.
    void WriteSettings(const QByteArray& section) {
        WriteFile(QStringLiteral("UPRM_000.ini"), "[ETPRNDRV]\r\n" + section);
    }
    QByteArray Settings() const { return ReadFile(QStringLiteral("UPRM_000.ini")); }
};

// A character-mode section whose values all lie inside the ranges a load accepts. The Esc test
// compares the file against these exact bytes.
const QByteArray kCharacterMode =
    "PrinterType=1\r\nPaperType=1\r\nNLQ=0\r\nPrinterPort=1\r\nPaperLengthIn=11\r\nMarginLeft_Ch=0\r\n"
    "MarginBotm_Ln=0\r\nWinPrint=0\r\nQRBotMargin=10\r\nQRTopMargin=10\r\n";

TEST_F(PrintSetUpTest, TheWindowOpensOnThePanelOfTheSettingsAndTheCheckBoxSwitchesIt) {
    for (const int winPrint : {1, 0}) {
        QByteArray section = kCharacterMode;
        // The file values count from 1 and the groups count from 0, so PaperType=3 shows as
        // ItemIndex 2 and PrinterType=2 as ItemIndex 1.
        section.replace("WinPrint=0", "WinPrint=" + QByteArray::number(winPrint));
        section.replace("PaperType=1", "PaperType=3");
        section.replace("PrinterType=1", "PrinterType=2");
        WriteSettings(section);
        // The window is built after the file is written, so it opens on these values.
        TPrintSetUpF window;
        // isVisible is true only for a shown window, so the panel checks need show() first.
        window.show();
        EXPECT_EQ(window.windowTitle(), QStringLiteral("Καθορισμός Παραμέτρων Εκτυπωτή :"));
        EXPECT_EQ(window.WPrintCheck()->isChecked(), winPrint == 1);
        EXPECT_EQ(window.pnl2()->isVisible(), winPrint == 1);
        EXPECT_EQ(window.Pnl1()->isVisible(), winPrint == 0);
        EXPECT_EQ(window.PaperRG2()->ItemIndex(), 2);
        // Both paper groups show index 2, so one PaperType value feeds the group on each panel.
        EXPECT_EQ(window.PaperRG()->ItemIndex(), 2);
        EXPECT_EQ(window.TypeRG()->ItemIndex(), 1);
        // Every caption of the panel shown fits its control.
        for (QAbstractButton* b : window.findChildren<QAbstractButton*>()) {
            // Buttons on the hidden panel are skipped, because only the shown panel is laid out
            // for display.
            if (!b->isVisible()) continue;
            EXPECT_GE(b->width(), b->sizeHint().width()) << b->objectName().toStdString();
        }
        EXPECT_TRUE(window.grab().save(
            testing::ArtifactPath(winPrint == 1 ? QStringLiteral("print-setup-windows.png")
                                                : QStringLiteral("print-setup-character.png"))));
        // Clicking the check box reverses the state it loaded, so the two panels swap visibility.
        window.WPrintCheck()->click();
        EXPECT_EQ(window.pnl2()->isVisible(), winPrint == 0);
        EXPECT_EQ(window.Pnl1()->isVisible(), winPrint == 1);
    }
    // Every control under its name, with its caption.
    TPrintSetUpF window;
    const struct {
        const char* name;
        QString caption;
    } controls[] = {
        {"WPrintCheck", QStringLiteral("Εκτύπωση μέσω Windows")}, {"TypeRG", QStringLiteral("Τύπος Εκτυπωτή")},
        {"PaperRG", QStringLiteral("Χαρτί")},                      {"PortRG", QStringLiteral("Port")},
        {"PaperRG2", QStringLiteral("Τύπος Σελίδας")},             {"FontRG", QStringLiteral("Font")},
        {"btVTSSParams", QStringLiteral("Παράμετροι Excel")},      {"OKBut", QStringLiteral("OK")},
    };
    for (const auto& c : controls) {
        auto* w = window.findChild<QWidget*>(QLatin1String(c.name));
        ASSERT_NE(w, nullptr) << c.name;
        // Group boxes keep their caption in "title" and buttons keep theirs in "text". An absent
        // property is invalid, so the code falls back to the other one.
        const QVariant caption = w->property("title").isValid() ? w->property("title") : w->property("text");
        EXPECT_EQ(caption.toString(), c.caption) << c.name;
    }
    for (const char* name : {"HeightSB", "LeftMSB", "DownMSB", "seQRTopMarg", "seQRBotMarg", "Pnl1", "pnl2"})
        EXPECT_NE(window.findChild<QWidget*>(QLatin1String(name)), nullptr) << name;
    EXPECT_EQ(window.PortRG()->Item(2)->text(), QStringLiteral("LPT3"));
    EXPECT_EQ(window.PaperRG()->Item(1)->text(), QStringLiteral("Φαρδύ/LandScape"));
    EXPECT_EQ(window.FontRG()->Item(1)->text(), QStringLiteral("Lucida Console"));
    EXPECT_EQ(window.HeightSB()->maximum(), 20);
    EXPECT_EQ(window.LeftMSB()->maximum(), 50);
    EXPECT_EQ(window.DownMSB()->maximum(), 15);
}

TEST_F(PrintSetUpTest, OkWritesWhatTheUserSet) {
    WriteSettings(kCharacterMode);
    {
        TPrintSetUpF window;
        window.show();
        // Item(2) is the third choice, so it saves as PrinterType=3. PaperRG Item(1) saves as
        // PaperType=2, and PortRG Item(2) saves as PrinterPort=3.
        window.TypeRG()->Item(2)->click();   // PCL
        window.PaperRG()->Item(1)->click();  // wide
        // With WinPrint=0 the page type comes from PaperRG, so this click leaves PaperType=2 in
        // the file.
        window.PaperRG2()->Item(3)->click(); // not used in character mode
        window.PortRG()->Item(2)->click();   // LPT3
        window.HeightSB()->setValue(20);
        window.LeftMSB()->setValue(40);
        window.DownMSB()->setValue(5);
        window.OKBut()->click();
        EXPECT_EQ(window.result(), QDialog::Accepted);
    }
    // The chosen values are written as they are, 20 and 40 included, even though a later load
    // replaces them.
    EXPECT_EQ(Settings(), "[ETPRNDRV]\r\nPrinterType=3\r\nPaperType=2\r\nNLQ=0\r\nPrinterPort=3\r\nPaperLengthIn=20\r\n"
                          "MarginLeft_Ch=40\r\nMarginBotm_Ln=5\r\nWinPrint=0\r\nQRBotMargin=10\r\nQRTopMargin=10\r\n");
    {
        // Through Windows the page type comes from the Windows panel.
        TPrintSetUpF window;
        window.show();
        // This window loads the validated 11 and 0 from the file, so the spin boxes left untouched
        // write those values back.
        window.WPrintCheck()->click();
        window.PaperRG2()->Item(3)->click();
        // FontRG Item(1) is the second font and saves as NLQ=1. PaperRG2 Item(3) saves as
        // PaperType=4.
        window.FontRG()->Item(1)->click();
        window.seQRTopMarg()->setValue(3);
        window.seQRBotMarg()->setValue(25);
        window.OKBut()->click();
    }
    EXPECT_EQ(Settings(), "[ETPRNDRV]\r\nPrinterType=3\r\nPaperType=4\r\nNLQ=1\r\nPrinterPort=3\r\nPaperLengthIn=11\r\n"
                          "MarginLeft_Ch=0\r\nMarginBotm_Ln=5\r\nWinPrint=1\r\nQRBotMargin=25\r\nQRTopMargin=3\r\n");
    // The values saved as chosen were loaded validated: 20 inches as 11, a
    // left margin of 40 as 0, and the top margin of 3 mm now loads as 10.
    TPrinterParams loaded;
    LoadPrinterParams(loaded);
    // A load accepts QRTopMargin only within 5..100, so 3 falls back to 10 while 25 is kept.
    EXPECT_EQ(loaded.QRTopMargin, 10);
    EXPECT_EQ(loaded.QRBotMargin, 25);
}

TEST_F(PrintSetUpTest, EscClosesWithoutSaving) {
    WriteSettings(kCharacterMode);
    TPrintSetUpF window;
    window.show();
    window.TypeRG()->Item(2)->click();
    window.HeightSB()->setValue(14);
    window.WPrintCheck()->click();
    // Three controls were changed before Esc, and the file must still match the original bytes.
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_EQ(window.result(), QDialog::Rejected);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(Settings(), "[ETPRNDRV]\r\n" + kCharacterMode);
}

TEST_F(PrintSetUpTest, CtrlShiftF9AsksForTheDebugLevel) {
    WriteSettings(kCharacterMode);
    // DebugLevel is global, so its value is kept here and put back to keep other tests unaffected.
    const int before = DebugLevel;
    TPrintSetUpF window;
    window.show();
    QString asked;
    // The dialog runs its own event loop while it is open, and that loop fires this zero-delay
    // timer. That is why the timer is queued before the key press that opens the dialog.
    QTimer::singleShot(0, [&asked] {
        auto* dialog = qobject_cast<TGetInpStrF*>(QApplication::activeModalWidget());
        // The null check keeps the lambda from using a dialog that did not open.
        if (dialog == nullptr) return;
        asked = dialog->windowTitle() + QLatin1Char('|') + dialog->ED1()->text();
        dialog->ED1()->setText(QStringLiteral("3"));
        dialog->OKBtn2()->click();
    });
    QTest::keyClick(&window, Qt::Key_F9, Qt::ControlModifier | Qt::ShiftModifier);
    // The dialog is titled "MyDEBUG=" and its field starts at 1.
    EXPECT_EQ(asked, QStringLiteral("MyDEBUG=|1"));
    EXPECT_EQ(DebugLevel, 3);
    // DebugLevel is restored before the Ctrl+F9 check, so that check compares against the original
    // value.
    DebugLevel = before;
    // Ctrl+F9 alone asks nothing.
    QTest::keyClick(&window, Qt::Key_F9, Qt::ControlModifier);
    EXPECT_EQ(DebugLevel, before);
    // The key press must neither change the level nor close the window.
    EXPECT_TRUE(window.isVisible());
}

TEST_F(PrintSetUpTest, TheExcelWordWindowSavesAndReloadsOnOkAndCancelWritesNothing) {
    WriteFile(QStringLiteral("UPRM_000.ini"),
              "[VTSSINI]\r\nSSMLeft=0,6000\r\nSSMRight=0,6000\r\nSSMTop=0,6000\r\nSSMBot=0,6000\r\nSSMXCf=1,0000\r\n"
              "SSMYCf=0,9000\r\nOVXCf=1,0000\r\nOVYCf=1,0000\r\nSSUseExcel=0\r\nSSUseWord=0\r\n");
    // The exact bytes are kept so that a later comparison catches any write, even one with the
    // same values.
    const QByteArray before = Settings();
    {
        TzVtssIniPrm window(0);
        EXPECT_EQ(window.windowTitle(), QStringLiteral("Παράμετροι εκτύπωσης Excel/Word"));
        // The margin field shows two decimals ("0,60") and the coefficient field shows four
        // ("0,9000"), both with the comma the file uses.
        EXPECT_EQ(window.LMargED()->text(), QStringLiteral("0,60"));
        EXPECT_EQ(window.YCfED()->text(), QStringLiteral("0,9000"));
        window.LMargED()->setText(QStringLiteral("1,25"));
        window.CancelBtn()->click();
    }
    EXPECT_EQ(Settings(), before);
    // The global parameters are reset so that the values checked after OK can only have come from
    // this OK.
    GlobalVtssParams() = TVtssParams{};
    {
        TzVtssIniPrm window(0);
        window.LMargED()->setText(QStringLiteral("1,25"));
        window.XCfED()->setText(QStringLiteral("12"));  // outside 0.1..10: saved as 1
        window.OYCfED()->setText(QStringLiteral("0,5"));
        window.chUseWord()->click();
        window.OKBtn2()->click();
        EXPECT_EQ(window.result(), QDialog::Accepted);
    }
    EXPECT_EQ(ReadIniSection(kVtssSection),
              QStringLiteral("SSMLeft=1,2500\nSSMRight=0,6000\nSSMTop=0,6000\nSSMBot=0,6000\nSSMXCf=1,0000\n"
                             "SSMYCf=0,9000\nOVXCf=1,0000\nOVYCf=0,5000\nSSUseExcel=0\nSSUseWord=1"));
    // The fields are in the same order as the section keys, from SSMLeft to SSUseWord. XCf shows
    // 1, not 12.
    EXPECT_EQ(GlobalVtssParams(), (TVtssParams{1.25, 0.6, 0.6, 0.6, 1, 0.9, 1, 0.5, 0, 1}));
    // Neither window showed a message.
    EXPECT_TRUE(told_.isEmpty());
}

}  // namespace
}  // namespace velmora::print
