#pragma once
// Process start-up of the client: start directory, named parameters
// ("NParams.dat"), the start-up trace ("DEBUG0.txt"), the debug log, the
// export directory, waits that keep the event loop running, the fixed locale
// values. (The traffic cipher keyed from a named parameter is made by the
// data layer, data/traffic_key.h: this library does not use the wire code.)
//
// Paths use "/" as the separator; the routine names keep the word
// "Backslash" from the routines they mirror.
//
// Not here, because they need the GUI module: the screen metrics and the key
// state (KeyIsDown, CtrlShiftDown) belong to the widget libraries.

#include <QString>
#include <QStringList>

#include <functional>

namespace velmora {

// Program-wide debug level: above 0 shows message numbers and extra
// controls, prints to a file instead of the port; above 5 shows the page
// rendering window.
extern int DebugLevel;

// The current directory when the program started, without a trailing "/".
QString StartDir();
QString StartDirSlash();  // StartDir() + "/"
// Sets the start directory (the program does this only in tests and tools);
// a trailing separator is removed.
void SetStartDir(const QString& dir);

// Page file of the line print-out.
QString PageFileName();  // "Pout.prn"
// Default right title of grid reports: "Ημ/νία:" + DateStr(date of start).
QString ReportDateCaption();

// Start-up of the base library, run when the main window is first shown;
// later calls do nothing. registerMessages fills the message table (it lives
// with the message window, which builds on this library) and may be empty.
void InitBasu(bool addFonts, const std::function<void()>& registerMessages);
bool BasuInitialised();

// The institute's language for what Qt itself names: the calendar's months
// and days, the file types of the file lists. Run once the application
// exists, before any window is made.
void UseGreekLocale();

// Named parameters: NAME=VALUE lines of "NParams.dat" in the start directory.
// Lines starting with ";" are comments; names and values are trimmed; the
// first of duplicate names wins; names compare case-insensitively. The file
// is read as UTF-8, or as Windows-1253 when it is not valid UTF-8.
QString NamedParamsFilePath();
void LoadTheNamedParameters();
QString NamedParam(const QString& name, const QString& defaultValue);

// When OVDEBUG0 is "1": appends NowTimeStampMs + "- " + text to "DEBUG0.txt"
// in the start directory.
void Trace(const QString& text);
// When MYDEBUG is "1": names the debug log "DBG" + DateTimeStamp(now) +
// ".txt" in the start directory (once) and creates it empty.
void StartDebugLog();
// When MYDEBUG is "1": appends NowTimeStampMs + "- " + text to the debug log.
void DebugLog(const QString& text);
QString DebugLogFileName();  // empty until the log is named

// EXPIMPDIR when set, else StartDirSlash() + "ExpImp"; a missing directory
// is created (one level). Throws ActionError
// "Δεν μπορεσα να δημιουργήσω τον κατάλογο : <dir>" when that fails.
QString ExportDir();

// Without one final "\" or "/".
QString StripTrailingBackslash(const QString& s);
// The environment variable, empty when not set.
QString EnvVar(const QString& name);
// Temporary directory: TEMP, else TMP, else the system's temporary directory.
QString TempDir();
QString WindowsDir();  // "windir" (empty on Linux)
QString SearchPath();  // "PATH"

// Waits x units of 0.864 s (a hundred-thousandth of a day) while the event
// loop runs, so socket and window events arrive during the wait.
// x <= 0.0001 returns at once.
void Delay(double x);

// The program does not register fonts; the installation provides them.
bool AddFonts();

// Locale values of the program (fixed, whatever the system locale).
QChar ThousandSeparator();             // '.'
QChar DecimalSeparator();              // ','
QString ShortTimeFormat();             // "hh:mm"
QString ShortDateFormat();             // "dd/mm/yy"
QString LongDateFormat();              // "dddd, MMMM d yyyy"
const QStringList& ShortDayNames();    // "Κυρ".."Σαβ", Sunday first
const QStringList& LongDayNames();     // "Κυριακή".."Σάββατο"
const QStringList& ShortMonthNames();  // "Ιαν".."Δεκ"
const QStringList& LongMonthNames();   // "Ιανουάριος".."Δεκέμβριος"

// Returns the library to its state before InitBasu: no parameters, no log
// name, not initialised. For tests.
void ResetBasuForTesting();

}  // namespace velmora
