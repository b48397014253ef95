#pragma once
// The printer settings of the character-mode printing path and the
// Excel/Word print parameters kept beside them, stored per workstation in
// the settings file "UPRM_000.ini" of the start directory (sections
// "ETPRNDRV" and "VTSSINI", one key=value entry per field). When a section
// is missing the legacy file ("ETPrn.Drv", "VTINI.PRM" / "VTSSINI.PRM" in
// the current directory) is read once and written as the new section.

#include <QString>
#include <QStringList>

#include "print/text_printer.h"

namespace velmora::print {

// The Excel/Word print parameters (kept and edited; no print-out reads them).
struct TVtssParams {
    double SSMLeft = 0.6, SSMRight = 0.6, SSMTop = 0.6, SSMBot = 0.6;  // cm
    double SSMXCf = 1, SSMYCf = 1;
    double OVXCf = 1, OVYCf = 1;
    int SSUseExcel = 0, SSUseWord = 0;

    friend bool operator==(const TVtssParams&, const TVtssParams&) = default;
};

inline const QString kPrinterSection = QStringLiteral("ETPRNDRV");
inline const QString kVtssSection = QStringLiteral("VTSSINI");
inline const QString kLegacyPrinterFile = QStringLiteral("ETPrn.Drv");

// The user number of the settings owner (0..255; this program never sets it).
int PrinterSettingsUser();
void SetPrinterSettingsUser(int user);
// "UPRM_" + three-digit user number + ".ini" in the start directory.
QString PrinterSettingsPath();

// ---- The settings file (sections in brackets, key=value lines; names of
// sections and keys compare case-insensitively).

// True when the file exists and has the section.
bool IniSectionExists(const QString& section);
// The section's entries as key=value lines ("\n" between them).
QString ReadIniSection(const QString& section);
// Each key=value line of text written into the section (a key already there
// gets the new value, others are added at the section's end), then the file
// is replaced in one step. Nothing for an empty text. Throws ActionError when
// the file cannot be written.
void WriteIniSection(const QString& section, const QString& text);
// Removes the section (settings reset; tests).
void DeleteIniSection(const QString& section);

// ---- Pure rules.

// Every value outside its allowed set replaced by its default.
TPrinterParams ValidPrinterParams(const TPrinterParams& params);
// Reals outside 0.1..10 replaced (margins 0.6, SSMXCf 1, SSMYCf 0.9, OVXCf and
// OVYCf 1), flags outside 0/1 by 0.
TVtssParams ValidVtssParams(const TVtssParams& params);
// The section text of a record, keys in the stored order; reals as NumStr
// with 4 decimals ("0,6000").
QString PrinterParamsText(const TPrinterParams& params);
QString VtssParamsText(const TVtssParams& params);
// A section's text read back (a missing key reads as 0), not validated.
TPrinterParams PrinterParamsFromText(const QString& text);
TVtssParams VtssParamsFromText(const QString& text);
// The legacy printer file's lines (one integer a line): PrinterType,
// PaperType (1 when not 1..4), NLQ (0 when above 1), PrinterPort,
// PaperLengthIn, MarginLeft_Ch, MarginBotm_Ln, WinPrint.
TPrinterParams PrinterParamsFromLegacy(const QStringList& lines);
// The legacy Excel/Word file's lines over fresh values: six reals ("."
// decimals), then, while lines remain, SSUseExcel, SSUseWord, OVXCf, OVYCf.
// False at the first missing or unreadable one of the six or at an
// unreadable later one (values read before it are kept).
bool VtssParamsFromLegacy(const QStringList& lines, TVtssParams& params);

// ---- Loading and saving.

// The program-wide printer settings, loaded by each new line print-out.
TPrinterParams& GlobalPrinterParams();
// The program-wide Excel/Word parameters, reloaded by their window's OK.
TVtssParams& GlobalVtssParams();

// The section read and validated; a missing section is first made from the
// legacy file (or the defaults, with a message).
void LoadPrinterParams(TPrinterParams& params);
// "ETPrn.Drv" when it exists; otherwise the defaults and the message
// "Το αρχείο παραμέτρων εκτυπωτή ETPrn.Drv δεν βρέθηκε! Χρησιμοποιώ Defaults ".
void ReadLegacyPrinterParams(TPrinterParams& params);
void SavePrinterParams(const TPrinterParams& params);

// The legacy Excel/Word file of a user: "VTINI" + two digits + ".PRM" for a
// user above 0, else "VTINI.PRM"; "VTSSINI.PRM" when that does not exist.
QString LegacyVtssFileName(int user);
void LoadVTSSParams(int user, TVtssParams& params);
// Fresh values, then the legacy file; on any failure the message
// "Δεν βρέθηκε το αρχείο <name>! Χρησιμοποιώ Default". The two scale
// factors are kept in range.
void ReadLegacyVTSSParams(int user, TVtssParams& params);
// Writes a validated copy.
void SaveVTSSParams(int user, const TVtssParams& params);

}  // namespace velmora::print
