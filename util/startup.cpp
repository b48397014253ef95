/*
 * Holds the process-wide start-up state in one struct built on first use: the start directory
 * taken when the library loads, the report date caption, the named parameters read from the
 * parameters file, and the debug log name. InitBasu runs the start-up once, in a fixed order:
 * today's date, then the parameters, then the debug log. The log has to follow the parameters
 * because Trace and DebugLog write only when a parameter switch reads "1", and before loading
 * every switch reads its default "0". The rest are environment lookups, a wait that keeps events
 * flowing, and fixed Greek locale values.
 */
#include "util/startup.h"

#include "util/codepage.h"
#include "util/dates.h"
#include "util/errors.h"
#include "util/strings.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLocale>
#include <QStringDecoder>
#include <QThread>
#include <QTimer>

#include <cmath>
#include <memory>

namespace velmora {

int DebugLevel = 0;

namespace {

// paramNames and paramValues are parallel lists: the value of paramNames[i] is paramValues[i].
// paramsLoaded tells "not read yet" apart from "read, but the file was missing or empty".
struct BasuState {
    QString startDir;
    QString reportDateCaption;
    bool initialised = false;
    bool paramsLoaded = false;
    QStringList paramNames;
    QStringList paramValues;
    QString debugLogName;
};

// A function-local static is built on the first call, so the start directory and the caption come
// from that moment; C++ makes this first construction thread-safe.
BasuState& State() {
    static BasuState state = [] {
        BasuState s;
        s.startDir = StripTrailingBackslash(QDir::currentPath());
        s.reportDateCaption = QStringLiteral("Ημ/νία:") + DateStr(QDate::currentDate());
        return s;
    }();
    return state;
}

// The start directory is the current directory at load time, before any
// window could change it.
[[maybe_unused]] const bool kStartDirCaptured = (State(), true);

// Only the exact text "1" turns a switch on; " 1" cannot occur because values are trimmed at load,
// but "yes" or "2" count as off.
bool SwitchOn(const QString& name) { return NamedParam(name, QStringLiteral("0")) == QStringLiteral("1"); }

// Opens the file for append, and if that fails tries once more to create it empty; when both fail,
// or the write comes up short, it throws ActionError with the path and Qt's error text. Each entry
// is one UTF-8 line: timestamp, "- ", text, "\n".
void AppendLine(const QString& path, const QString& text) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw ActionError(path + QStringLiteral(": ") + file.errorString());
    }
    const QByteArray line = (NowTimeStampMs() + QStringLiteral("- ") + text + u'\n').toUtf8();
    if (file.write(line) != line.size()) throw ActionError(path + QStringLiteral(": ") + file.errorString());
}

// Decodes the whole file as UTF-8 first; only when the decoder reports an invalid sequence is the
// same byte array decoded again as Windows-1253, so one file never mixes the two.
QString DecodeParamsFile(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError()) return text;
    return DecodeWin1253(bytes);
}

}  // namespace

QString StartDir() { return State().startDir; }

QString StartDirSlash() { return StartDir() + u'/'; }

void SetStartDir(const QString& dir) { State().startDir = StripTrailingBackslash(dir); }

QString PageFileName() { return QStringLiteral("Pout.prn"); }

QString ReportDateCaption() { return State().reportDateCaption; }

// The initialised flag is set only at the end, so if registerMessages or StartDebugLog throws, the
// next call runs the whole start-up again. The first Trace comes before the check, so it is
// written on every call once the parameters are loaded.
void InitBasu(bool addFonts, const std::function<void()>& registerMessages) {
    BasuState& state = State();
    Trace(QStringLiteral("In InitBasu"));
    if (state.initialised) return;
    RefreshToday();
    Trace(QStringLiteral("Before ParSLN"));
    Trace(QStringLiteral("Before LoadTheNamedParameters"));
    LoadTheNamedParameters();
    Trace(QStringLiteral("After LoadTheNamedParameters MyDEBUG=") + NamedParam(QStringLiteral("MYDEBUG"), QString()));
    StartDebugLog();
    DebugLog(QStringLiteral("START DEBUG LOGING "));
    DebugLog(QStringLiteral("InitBasu Px01 "));
    if (registerMessages) registerMessages();
    DebugLog(QStringLiteral("InitBasu Px02 "));
    if (addFonts) AddFonts();
    state.initialised = true;
    DebugLog(QStringLiteral("END InitBasu"));
}

bool BasuInitialised() { return State().initialised; }

QString NamedParamsFilePath() { return StartDirSlash() + QStringLiteral("NParams.dat"); }

// Clears both lists before reading, so a reload replaces the parameters rather than adding to
// them. A missing or unreadable file still marks them loaded, and every lookup then returns its
// default.
void LoadTheNamedParameters() {
    BasuState& state = State();
    state.paramNames.clear();
    state.paramValues.clear();
    const QString path = NamedParamsFilePath();
    Trace(QStringLiteral("Load Params from file :") + path);
    QFile file(path);
    if (file.exists() && file.open(QIODevice::ReadOnly)) {
        QStringList lines = DecodeParamsFile(file.readAll()).split(u'\n');
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();  // the final line break ends a line, it opens none
        // Comment lines are dropped before the "\r" is cut, which still works because ";" is the
        // first character. A line without "=" is kept with an empty name and the whole line as its
        // value.
        lines.removeIf([](const QString& line) { return line.startsWith(u';'); });
        Trace(QStringLiteral("Count= :") + IntStr(lines.size()));
        const QString sep = QStringLiteral("=");
        for (QString line : lines) {
            if (line.endsWith(u'\r')) line.chop(1);
            state.paramNames.append(NameOfPair(line, sep));
            state.paramValues.append(TrimStr(ValueOfPair(line, sep)));
        }
    }
    state.paramsLoaded = true;
}

// Linear scan that returns the first matching name. Both sides go through UpStr, so a line
// "MyDebug = 1" answers NamedParam("MYDEBUG", "0") with "1".
QString NamedParam(const QString& name, const QString& defaultValue) {
    const BasuState& state = State();
    if (!state.paramsLoaded) return defaultValue;
    const QString key = UpStr(name);
    for (qsizetype i = 0; i < state.paramNames.size(); ++i) {
        if (UpStr(state.paramNames[i]) == key) return state.paramValues[i];
    }
    return defaultValue;
}

void Trace(const QString& text) {
    if (!SwitchOn(QStringLiteral("OVDEBUG0"))) return;
    AppendLine(StartDirSlash() + QStringLiteral("DEBUG0.txt"), text);
}

// The file name is fixed on the first call and kept until ResetBasuForTesting, while each call
// truncates the file again. It throws ActionError when the file cannot be created.
void StartDebugLog() {
    if (!SwitchOn(QStringLiteral("MYDEBUG"))) return;
    BasuState& state = State();
    if (state.debugLogName.isEmpty())
        state.debugLogName = StartDirSlash() + QStringLiteral("DBG") + DateTimeStamp(QDateTime::currentDateTime()) +
                             QStringLiteral(".txt");
    QFile file(state.debugLogName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw ActionError(state.debugLogName + QStringLiteral(": ") + file.errorString());
}

// Names and creates the log on first use if InitBasu has not done it yet.
void DebugLog(const QString& text) {
    if (!SwitchOn(QStringLiteral("MYDEBUG"))) return;
    if (State().debugLogName.isEmpty()) StartDebugLog();
    AppendLine(State().debugLogName, text);
}

QString DebugLogFileName() { return State().debugLogName; }

// QDir::mkdir makes a single level, so a missing parent of EXPIMPDIR makes the call throw.
QString ExportDir() {
    QString dir = NamedParam(QStringLiteral("EXPIMPDIR"), QString());
    if (dir.isEmpty()) dir = StartDirSlash() + QStringLiteral("ExpImp");
    if (!QDir(dir).exists() && !QDir().mkdir(dir))
        throw ActionError(QStringLiteral("Δεν μπορεσα να δημιουργήσω τον κατάλογο : ") + dir);
    return dir;
}

// Removes at most one character: "dir//" becomes "dir/".
QString StripTrailingBackslash(const QString& s) {
    if (s.endsWith(u'\\') || s.endsWith(u'/')) return s.left(s.size() - 1);
    return s;
}

QString EnvVar(const QString& name) { return qEnvironmentVariable(name.toLocal8Bit().constData()); }

QString TempDir() {
    QString dir = EnvVar(QStringLiteral("TEMP"));
    if (dir.isEmpty()) dir = EnvVar(QStringLiteral("TMP"));
    if (dir.isEmpty()) dir = QDir::tempPath();
    return dir;
}

QString WindowsDir() { return EnvVar(QStringLiteral("windir")); }

QString SearchPath() { return EnvVar(QStringLiteral("PATH")); }

// The negated test also returns at once for NaN. Example: x = 1 gives 864e6 ns, that is 0.864 s.
void Delay(double x) {
    if (!(x > 0.0001)) return;
    // One unit is a hundred-thousandth of a day: 0.864 s.
    const double waitNs = x * 864e6;
    QElapsedTimer elapsed;
    elapsed.start();
    // Rounds the remaining time up and never returns less than 1 ms: with 0.5 ms left it returns
    // 1, so a timer firing early only causes one more short round of the loop.
    auto remainingMs = [&] {
        return static_cast<int>(std::max(1.0, std::ceil((waitNs - double(elapsed.nsecsElapsed())) / 1e6)));
    };
    // With no application object there is no event loop to run, so the thread simply sleeps until
    // the time has passed.
    if (QCoreApplication::instance() == nullptr) {
        while (double(elapsed.nsecsElapsed()) <= waitNs) QThread::msleep(static_cast<unsigned long>(remainingMs()));
        return;
    }
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    // Runs a local event loop until the single-shot timer quits it, then checks the clock again,
    // so the wait never ends before waitNs.
    while (double(elapsed.nsecsElapsed()) <= waitNs) {
        timer.start(remainingMs());
        loop.exec();
    }
}

bool AddFonts() { return false; }

QChar ThousandSeparator() { return u'.'; }

QChar DecimalSeparator() { return u','; }

QString ShortTimeFormat() { return QStringLiteral("hh:mm"); }

QString ShortDateFormat() { return QStringLiteral("dd/mm/yy"); }

QString LongDateFormat() { return QStringLiteral("dddd, MMMM d yyyy"); }

const QStringList& ShortDayNames() {
    static const QStringList names = {QStringLiteral("Κυρ"), QStringLiteral("Δευ"), QStringLiteral("Τρι"),
                                      QStringLiteral("Τετ"), QStringLiteral("Πεμ"), QStringLiteral("Παρ"),
                                      QStringLiteral("Σαβ")};
    return names;
}

const QStringList& LongDayNames() {
    static const QStringList names = {QStringLiteral("Κυριακή"), QStringLiteral("Δευτέρα"), QStringLiteral("Τρίτη"),
                                      QStringLiteral("Τετάρτη"), QStringLiteral("Πέμπτη"),  QStringLiteral("Παρασκευή"),
                                      QStringLiteral("Σάββατο")};
    return names;
}

const QStringList& ShortMonthNames() {
    static const QStringList names = {QStringLiteral("Ιαν"), QStringLiteral("Φεβ"), QStringLiteral("Μαρ"),
                                      QStringLiteral("Απρ"), QStringLiteral("Μαι"), QStringLiteral("Ιον"),
                                      QStringLiteral("Ιολ"), QStringLiteral("Αυγ"), QStringLiteral("Σεπ"),
                                      QStringLiteral("Οκτ"), QStringLiteral("Νοε"), QStringLiteral("Δεκ")};
    return names;
}

const QStringList& LongMonthNames() {
    static const QStringList names = {
        QStringLiteral("Ιανουάριος"), QStringLiteral("Φεβρουάριος"), QStringLiteral("Μάρτιος"),
        QStringLiteral("Απρίλιος"),   QStringLiteral("Μάιος"),       QStringLiteral("Ιούνιος"),
        QStringLiteral("Ιούλιος"),    QStringLiteral("Αύγουστος"),   QStringLiteral("Σεπτέμβριος"),
        QStringLiteral("Οκτώβριος"),  QStringLiteral("Νοέμβριος"),   QStringLiteral("Δεκέμβριος")};
    return names;
}

// Leaves the start directory and the report caption as they are; only the parameters, the log name
// and the two flags are reset.
void ResetBasuForTesting() {
    BasuState& state = State();
    state.initialised = false;
    state.paramsLoaded = false;
    state.paramNames.clear();
    state.paramValues.clear();
    state.debugLogName.clear();
}

void UseGreekLocale() { QLocale::setDefault(QLocale(QLocale::Greek, QLocale::Greece)); }

}  // namespace velmora
