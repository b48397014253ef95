// The printer settings and the Excel/Word parameters in "UPRM_000.ini":
// what is written, what a load gives back after validation, and the legacy
// files read once when a section is missing.

#include "print/printer_settings.h"
#include "qstring_printing.h"
#include "settings_fixture.h"

namespace velmora::print {
namespace {

using PrinterSettingsTest = testing::SettingsDirTest;

// The only message expected when there is neither a printer section nor a legacy printer file.
const QString kNoPrinterFile =
    QStringLiteral("Το αρχείο παραμέτρων εκτυπωτή ETPrn.Drv δεν βρέθηκε! Χρησιμοποιώ Defaults ");

TEST_F(PrinterSettingsTest, TheFileIsNamedAfterTheSettingsUser) {
    EXPECT_EQ(PrinterSettingsPath(), Path(QStringLiteral("UPRM_000.ini")));
    SetPrinterSettingsUser(7);
    // The user number is padded to three digits, so 7 gives UPRM_007.ini.
    EXPECT_EQ(PrinterSettingsPath(), Path(QStringLiteral("UPRM_007.ini")));
    SetPrinterSettingsUser(256);  // outside 1..255: not set
    // An out-of-range user gives UPRM_000.ini, not the UPRM_007.ini set just before it.
    EXPECT_EQ(PrinterSettingsPath(), Path(QStringLiteral("UPRM_000.ini")));
}

TEST_F(PrinterSettingsTest, NoSectionNoLegacyFileGivesTheDefaultsOnceAndWritesThem) {
    TPrinterParams p;
    // A non-default value set first shows that the defaults replace every field.
    p.PrinterType = 3;
    LoadPrinterParams(p);
    EXPECT_EQ(p, TPrinterParams{});
    EXPECT_EQ(p.PaperLengthIn, 11);
    EXPECT_EQ(p.WinPrint, 1);
    // The defaults are written at once, so the second load finds the section and shows nothing.
    EXPECT_EQ(told_, QStringList{kNoPrinterFile});
    EXPECT_EQ(ReadFile(QStringLiteral("UPRM_000.ini")),
              QByteArray("[ETPRNDRV]\r\nPrinterType=1\r\nPaperType=1\r\nNLQ=0\r\nPrinterPort=1\r\nPaperLengthIn=11\r\n"
                         "MarginLeft_Ch=0\r\nMarginBotm_Ln=0\r\nWinPrint=1\r\nQRBotMargin=10\r\nQRTopMargin=10\r\n"));
    told_.clear();
    LoadPrinterParams(p);
    EXPECT_TRUE(told_.isEmpty());
}

TEST_F(PrinterSettingsTest, SavedAsChosenLoadedValidated) {
    const struct {
        const char* key;
        // A pointer to a member lets one table test a different field in each case.
        int TPrinterParams::*field;
        int saved, loaded;
    } cases[] = {
        {"PaperLengthIn", &TPrinterParams::PaperLengthIn, 20, 11}, {"PaperLengthIn", &TPrinterParams::PaperLengthIn, 15, 15},
        {"MarginLeft_Ch", &TPrinterParams::MarginLeft_Ch, 40, 0},  {"MarginLeft_Ch", &TPrinterParams::MarginLeft_Ch, 30, 30},
        {"QRTopMargin", &TPrinterParams::QRTopMargin, 3, 10},      {"QRTopMargin", &TPrinterParams::QRTopMargin, 5, 5},
        {"QRBotMargin", &TPrinterParams::QRBotMargin, 101, 10},    {"MarginBotm_Ln", &TPrinterParams::MarginBotm_Ln, 15, 15},
        {"PrinterType", &TPrinterParams::PrinterType, 4, 1},       {"PrinterPort", &TPrinterParams::PrinterPort, 9, 9},
        {"PrinterPort", &TPrinterParams::PrinterPort, 10, 1},      {"PaperType", &TPrinterParams::PaperType, 4, 4},
        {"NLQ", &TPrinterParams::NLQ, 2, 0},                       {"WinPrint", &TPrinterParams::WinPrint, 0, 0},
    };
    for (const auto& c : cases) {
        TPrinterParams chosen;
        // PrinterType 2 is a non-default marker that shows the other fields survive each round
        // trip. Its own case changes it, so that check is skipped there.
        chosen.PrinterType = 2;
        chosen.*c.field = c.saved;
        SavePrinterParams(chosen);
        // The line is matched together with its CRLF so it cannot match a mere prefix.
        // "PaperLengthIn=1" alone would also match "=15".
        const QString line = QLatin1String(c.key) + QLatin1Char('=') + QString::number(c.saved);
        EXPECT_TRUE(QString::fromUtf8(ReadFile(QStringLiteral("UPRM_000.ini"))).contains(line + QStringLiteral("\r\n")))
            << line.toStdString();
        TPrinterParams loaded;
        LoadPrinterParams(loaded);
        // Accepted values come back unchanged; others fall back. PaperLengthIn 15 stays, 20
        // becomes 11. PrinterPort 9 stays, 10 becomes 1.
        EXPECT_EQ(loaded.*c.field, c.loaded) << c.key << "=" << c.saved;
        if (c.field != &TPrinterParams::PrinterType) {
            EXPECT_EQ(loaded.PrinterType, 2);
        }
    }
    EXPECT_TRUE(told_.isEmpty());
}

TEST_F(PrinterSettingsTest, AMissingKeyReadsAsZero) {
    // NLQ missing loads 0; WinPrint missing loads 0 (not its default 1);
    // PaperType missing reads 0, which is then replaced by 1.
    WriteFile(QStringLiteral("UPRM_000.ini"), "[Other]\r\nA=1\r\n\r\n[etprndrv]\r\nPrinterType=3\r\nNLQ=\r\n"
                                              "PrinterPort=2\r\nPaperLengthIn=12\r\n");
    TPrinterParams p;
    // Set to 1 beforehand, so reading 0 proves the empty "NLQ=" overwrote it.
    p.NLQ = 1;
    LoadPrinterParams(p);
    EXPECT_EQ(p.PrinterType, 3);
    EXPECT_EQ(p.NLQ, 0);
    EXPECT_EQ(p.WinPrint, 0);
    EXPECT_EQ(p.PaperType, 1);
    EXPECT_EQ(p.PrinterPort, 2);
    EXPECT_EQ(p.PaperLengthIn, 12);
    EXPECT_EQ(p.QRTopMargin, 10);  // 0 is outside 5..100
    EXPECT_TRUE(told_.isEmpty());
    // A save keeps the other section and writes into the existing one.
    p.NLQ = 1;
    SavePrinterParams(p);
    const QString text = QString::fromUtf8(ReadFile(QStringLiteral("UPRM_000.ini")));
    // The save keeps the existing lowercase header and key order and rewrites NLQ in place, so it
    // appears exactly once.
    EXPECT_TRUE(text.startsWith(QStringLiteral("[Other]\r\nA=1\r\n\r\n[etprndrv]\r\nPrinterType=3\r\nNLQ=1\r\n")))
        << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("NLQ=")), 1);
    // A section lookup in upper case finds the lowercase "[Other]" section.
    EXPECT_EQ(ReadIniSection(QStringLiteral("OTHER")), QStringLiteral("A=1"));
}

TEST_F(PrinterSettingsTest, TheLegacyFileIsReadWhenTheSectionIsMissingAndAgainAfterItIsDeleted) {
    // The legacy file holds one value per line: PrinterType, PaperType, NLQ, PrinterPort,
    // PaperLengthIn, MarginLeft_Ch, MarginBotm_Ln, WinPrint.
    WriteFile(kLegacyPrinterFile, "3\r\n5\r\n2\r\n2\r\n12\r\n4\r\n3\r\n0\r\n");
    TPrinterParams p;
    LoadPrinterParams(p);
    TPrinterParams expected;
    expected.PrinterType = 3;
    expected.PaperType = 1;  // 5 is not 1..4
    expected.NLQ = 0;        // 2 is above 1
    expected.PrinterPort = 2;
    expected.PaperLengthIn = 12;
    expected.MarginLeft_Ch = 4;
    expected.MarginBotm_Ln = 3;
    expected.WinPrint = 0;
    // The legacy file has no QR margins, so they stay at their defaults.
    EXPECT_EQ(p, expected);
    EXPECT_TRUE(told_.isEmpty());
    // Reading the legacy file also writes the section.
    EXPECT_TRUE(IniSectionExists(kPrinterSection));
    // The section now wins over a changed legacy file...
    WriteFile(kLegacyPrinterFile, "2\n2\n1\n3\n14\n0\n0\n1\n");
    LoadPrinterParams(p);
    EXPECT_EQ(p, expected);
    // ...until it is deleted: the legacy file is read again and the section made anew.
    DeleteIniSection(kPrinterSection);
    EXPECT_FALSE(IniSectionExists(kPrinterSection));
    LoadPrinterParams(p);
    EXPECT_EQ(p.PrinterType, 2);
    EXPECT_EQ(p.PaperType, 2);
    EXPECT_EQ(p.NLQ, 1);
    EXPECT_EQ(p.PrinterPort, 3);
    EXPECT_EQ(p.PaperLengthIn, 14);
    EXPECT_EQ(p.WinPrint, 1);
    EXPECT_TRUE(IniSectionExists(kPrinterSection));
    EXPECT_TRUE(ReadIniSection(kPrinterSection).contains(QStringLiteral("PaperLengthIn=14")));
}

TEST_F(PrinterSettingsTest, TheExcelWordParametersFromTheLegacyFiles) {
    const QString noVtss = QStringLiteral("Δεν βρέθηκε το αρχείο VTSSINI.PRM! Χρησιμοποιώ Default");
    const QString noVtini = QStringLiteral("Δεν βρέθηκε το αρχείο VTINI.PRM! Χρησιμοποιώ Default");
    const struct {
        const char* name;  // the legacy file written, none when empty
        QByteArray bytes;
        TVtssParams expected;
        QString message;
    } cases[] = {
        // No file at all: fresh values.
        {"", {}, TVtssParams{}, noVtss},
        // Every value; SSMXCf 12 and SSMYCf 0.05 are brought into range.
        {"VTINI.PRM", "1.5\r\n2\r\n0.5\r\n0.7\r\n12\r\n0.05\r\n1\r\n0\r\n2.5\r\n0.3\r\n",
         TVtssParams{1.5, 2, 0.5, 0.7, 1, 0.9, 2.5, 0.3, 1, 0}, {}},
        // Only the six reals: the rest stays fresh.
        {"VTSSINI.PRM", "1\n1\n1\n1\n2\n3\n", TVtssParams{1, 1, 1, 1, 2, 3, 1, 1, 0, 0}, {}},
        // Short: the two values read are kept.
        {"VTINI.PRM", "1.5\n2\n", TVtssParams{1.5, 2, 0.6, 0.6, 1, 1, 1, 1, 0, 0}, noVtini},
        // Unreadable.
        {"VTSSINI.PRM", "abc\n", TVtssParams{}, noVtss},
    };
    for (const auto& c : cases) {
        // Both files are removed each round, so only the current case's file exists.
        for (const char* name : {"VTINI.PRM", "VTSSINI.PRM"}) QFile::remove(Path(QLatin1String(name)));
        if (*c.name) WriteFile(QLatin1String(c.name), c.bytes);
        told_.clear();
        TVtssParams p;
        // A non-default SSMLeft shows that even the no-file case replaces it.
        p.SSMLeft = 9;
        ReadLegacyVTSSParams(0, p);
        EXPECT_EQ(p, c.expected) << c.name << " " << c.bytes.toStdString();
        EXPECT_EQ(told_, c.message.isEmpty() ? QStringList{} : QStringList{c.message}) << c.name;
    }
    EXPECT_EQ(LegacyVtssFileName(7), QStringLiteral("VTSSINI.PRM"));
    WriteFile(QStringLiteral("VTINI07.PRM"), "1\n");
    // User 7 falls back to VTSSINI.PRM unless a VTINI07.PRM file exists.
    EXPECT_EQ(LegacyVtssFileName(7), QStringLiteral("VTINI07.PRM"));
}

TEST_F(PrinterSettingsTest, TheExcelWordSectionIsWrittenValidatedInLocaleForm) {
    WriteFile(QStringLiteral("VTSSINI.PRM"), "0.5\n0.6\n0.7\n20\n1.25\n0.8\n1\n1\n");
    TVtssParams p;
    // With no section present, the load reads VTSSINI.PRM and writes the section. SSMBot 20 is out
    // of range and is written as 0,6000.
    LoadVTSSParams(0, p);
    EXPECT_EQ(ReadIniSection(kVtssSection),
              QStringLiteral("SSMLeft=0,5000\nSSMRight=0,6000\nSSMTop=0,7000\nSSMBot=0,6000\nSSMXCf=1,2500\n"
                             "SSMYCf=0,8000\nOVXCf=1,0000\nOVYCf=1,0000\nSSUseExcel=1\nSSUseWord=1"));
    EXPECT_EQ(p, (TVtssParams{0.5, 0.6, 0.7, 0.6, 1.25, 0.8, 1, 1, 1, 1}));
    // A value put out of range in the file is replaced when loaded.
    WriteIniSection(kVtssSection, QStringLiteral("SSMYCf=0,0500\nSSUseWord=3"));
    LoadVTSSParams(0, p);
    EXPECT_DOUBLE_EQ(p.SSMYCf, 0.9);
    EXPECT_EQ(p.SSUseWord, 0);
    EXPECT_DOUBLE_EQ(p.SSMXCf, 1.25);
}

}  // namespace
}  // namespace velmora::print
