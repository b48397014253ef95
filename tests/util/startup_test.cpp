/*
 * Checks the start-up layer. This covers the start directory, the named-parameter file read from
 * it, and the trace and debug logs that parameters switch on. It also covers the one-time InitBasu
 * sequence, the export directory, the environment and delay helpers, and the fixed Greek locale
 * values. The fixture points the start directory at a fresh temporary directory and resets the
 * start-up state, so files written there drive LoadTheNamedParameters and the logs. Values change
 * only when LoadTheNamedParameters runs, so each test loads again after writing the file.
 */
#include "util/startup.h"

#include "util/codepage.h"
#include "util/dates.h"
#include "util/errors.h"

#include "qt_printers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <vector>

namespace velmora {
namespace {

QString S(const char* utf8) { return QString::fromUtf8(utf8); }

// Every test works in its own temporary start directory, so nothing depends
// on the directory the tests run in.
class StartupTest : public ::testing::Test {
protected:
    // The state is reset before the start directory moves, so nothing from an earlier test carries
    // over, such as loaded parameters or a log name. The previous directory is kept for TearDown
    // to restore.
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        savedStartDir_ = StartDir();
        ResetBasuForTesting();
        SetStartDir(dir_.path());
    }

    void TearDown() override {
        ResetBasuForTesting();
        SetStartDir(savedStartDir_);
    }

    // Opening with Truncate makes each call replace the whole file, which the reload tests depend
    // on.
    void WriteParams(const QByteArray& content) {
        QFile file(dir_.filePath(QStringLiteral("NParams.dat")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }

    QStringList ReadLines(const QString& path) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) return {};
        QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
        // A final newline leaves an empty last piece after the split. Dropping it keeps the count
        // equal to the number of lines written.
        if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
        return lines;
    }

    // The text after the "hh:mm:ss.zzz- " stamp of every line; a line without
    // the stamp is kept whole so that the comparison fails.
    QStringList LogTexts(const QString& path) {
        static const QRegularExpression stamp(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d- (.*)$"));
        QStringList texts;
        for (const QString& line : ReadLines(path)) {
            const auto match = stamp.match(line);
            texts.append(match.hasMatch() ? match.captured(1) : QStringLiteral("<no stamp> ") + line);
        }
        return texts;
    }

    QString TracePath() const { return dir_.filePath(QStringLiteral("DEBUG0.txt")); }

    QTemporaryDir dir_;
    QString savedStartDir_;
};

TEST_F(StartupTest, StartDirectory) {
    EXPECT_EQ(StartDir(), dir_.path());
    EXPECT_EQ(StartDirSlash(), dir_.path() + u'/');
    // SetStartDir strips a trailing slash, and StartDirSlash adds exactly one back.
    SetStartDir(dir_.path() + u'/');
    EXPECT_EQ(StartDir(), dir_.path());
    EXPECT_EQ(NamedParamsFilePath(), dir_.path() + QStringLiteral("/NParams.dat"));
}

TEST_F(StartupTest, NamedParameterLines) {
    WriteParams(
        "; comment line\n"
        "NAME1 = 5 \n"
        ";MYDEBUG=1\n"
        "mixed=Case Value\r\n"
        "NAME1=second\n"
        " spaced name  =  v w  \n"
        "novalue\n"
        "EMPTY=\n"
        "a=b=c\n"
        "\tTABBED\t=\tx\t\n"
        "  ;NOTCOMMENT=1\n");
    EXPECT_EQ(NamedParam(S("NAME1"), S("d")), S("d")) << "nothing is known before the file is read";

    LoadTheNamedParameters();
    struct Case {
        const char* name;
        const char* expected;
    };
    // Names and values lose their surrounding spaces and tabs. A value may contain '=', since only
    // the first '=' splits the line. A name with nothing after '=' reads as empty rather than
    // taking the default.
    const std::vector<Case> cases = {
        {"NAME1", "5"},       // trimmed, and the first of two wins
        {"name1", "5"},       // names compare case-insensitively
        {"MYDEBUG", "dflt"},  // a commented-out line is not read
        {"MIXED", "Case Value"}, {"Spaced Name", "v w"}, {"EMPTY", ""}, {"A", "b=c"},
        {"tabbed", "x"},         {";NOTCOMMENT", "1"},  // only a ";" in the first column starts a comment
        {"missing", "dflt"},
    };
    for (const Case& c : cases) EXPECT_EQ(NamedParam(S(c.name), S("dflt")), S(c.expected)) << c.name;
}

TEST_F(StartupTest, NamedParametersReloadAndMissingFile) {
    LoadTheNamedParameters();  // no file: defaults only
    EXPECT_EQ(NamedParam(S("QV3EP_ASTA_Port"), S("7774")), S("7774"));

    WriteParams("QV3EP_ASTA_Port=7771\n");
    LoadTheNamedParameters();
    EXPECT_EQ(NamedParam(S("qv3ep_asta_port"), S("7774")), S("7771"));

    WriteParams("OTHER=1");  // no final line break
    LoadTheNamedParameters();
    // Each load replaces the old values, so a port missing from the new file falls back to its
    // default again.
    EXPECT_EQ(NamedParam(S("QV3EP_ASTA_Port"), S("7774")), S("7774"));
    EXPECT_EQ(NamedParam(S("OTHER"), S("0")), S("1"));
}

TEST_F(StartupTest, NamedParametersInEitherEncoding) {
    WriteParams(QByteArray("EXPIMPDIR=/srv/") + QString::fromUtf8("Εξαγωγή").toUtf8() + "\n");
    LoadTheNamedParameters();
    EXPECT_EQ(NamedParam(S("EXPIMPDIR"), QString()), S("/srv/Εξαγωγή"));

    // The same path written as Win1253 bytes with CRLF endings must read back identically, so the
    // loader accepts either encoding.
    WriteParams(QByteArray("EXPIMPDIR=/srv/") + EncodeWin1253(S("Εξαγωγή")) + "\r\n");
    LoadTheNamedParameters();
    EXPECT_EQ(NamedParam(S("EXPIMPDIR"), QString()), S("/srv/Εξαγωγή"));
}

TEST_F(StartupTest, TraceWritesOnlyWhenSwitchedOn) {
    WriteParams("OVDEBUG0=0\n");
    LoadTheNamedParameters();
    // With OVDEBUG0 off, Trace must not even create the file.
    Trace(S("not written"));
    EXPECT_FALSE(QFile::exists(TracePath()));

    WriteParams("ovdebug0 = 1\n");
    LoadTheNamedParameters();
    Trace(S("first"));
    Trace(S("δεύτερη"));
    // The switch name matches without regard to case, with blanks around '='. The Greek line shows
    // that the file is written as UTF-8, since ReadLines decodes it that way.
    EXPECT_EQ(LogTexts(TracePath()), (QStringList{"first", S("δεύτερη")}));
}

TEST_F(StartupTest, DebugLogOnlyWhenSwitchedOn) {
    WriteParams("MYDEBUG=0\n");
    LoadTheNamedParameters();
    StartDebugLog();
    DebugLog(S("not written"));
    // With the switch off, StartDebugLog leaves no file name and makes no DBG file.
    EXPECT_TRUE(DebugLogFileName().isEmpty());
    EXPECT_TRUE(QDir(dir_.path()).entryList({QStringLiteral("DBG*")}, QDir::Files).isEmpty());

    WriteParams("mydebug=1\n");
    LoadTheNamedParameters();
    StartDebugLog();
    const QString name = DebugLogFileName();
    // The log is named DBG followed by 17 digits in the start directory, and it already exists,
    // empty, once started.
    EXPECT_TRUE(QRegularExpression(QRegularExpression::escape(dir_.path()) + QStringLiteral("/DBG\\d{17}\\.txt$"))
                    .match(name)
                    .hasMatch())
        << name.toStdString();
    ASSERT_TRUE(QFile::exists(name));
    EXPECT_EQ(QFileInfo(name).size(), 0);
    DebugLog(S("one"));
    DebugLog(S("two"));
    EXPECT_EQ(LogTexts(name), (QStringList{"one", "two"}));
}

TEST_F(StartupTest, DebugLogNamesItselfWhenNotStarted) {
    WriteParams("MYDEBUG=1\n");
    LoadTheNamedParameters();
    // With the switch on, DebugLog names and creates the log by itself when StartDebugLog was
    // never called.
    DebugLog(S("early"));
    ASSERT_FALSE(DebugLogFileName().isEmpty());
    EXPECT_EQ(LogTexts(DebugLogFileName()), QStringList{"early"});
}

TEST_F(StartupTest, InitBasuRunsOnceWithTheParametersRead) {
    WriteParams("OVDEBUG0=1\nMYDEBUG=1\nQV3EP_ASTA_Port=7771\n");
    int registrations = 0;
    QString portSeenByRegistration;
    auto registerMessages = [&] {
        ++registrations;
        portSeenByRegistration = NamedParam(S("QV3EP_ASTA_Port"), QString());
        DebugLog(S("messages registered"));
    };

    // The callback reads the port and writes to the debug log from inside InitBasu. It thus shows
    // that the parameters are loaded and the log is open before registration runs.
    InitBasu(false, registerMessages);
    EXPECT_TRUE(BasuInitialised());
    EXPECT_EQ(registrations, 1);
    // The parameters are read before anything that depends on them.
    EXPECT_EQ(portSeenByRegistration, S("7771"));
    // Both logs were switched on by the parameters and are written.
    const QString logName = DebugLogFileName();
    ASSERT_FALSE(logName.isEmpty());
    EXPECT_TRUE(LogTexts(logName).contains(S("messages registered")));
    EXPECT_FALSE(LogTexts(TracePath()).isEmpty());

    // Later calls do nothing of the start-up again.
    const qsizetype logLines = LogTexts(logName).size();
    // A second call must not run the callback, add log lines or start another log file.
    InitBasu(false, registerMessages);
    EXPECT_EQ(registrations, 1);
    EXPECT_EQ(LogTexts(logName).size(), logLines);
    EXPECT_EQ(DebugLogFileName(), logName);
}

TEST_F(StartupTest, ShippedParameterFile) {
    // VELMORA_SOURCE_DIR is a macro pasted into the string literal, so it gives the source tree
    // path at compile time. The shipped file is copied in so that the check runs on the real
    // configuration. A null callback is accepted.
    ASSERT_TRUE(QFile::copy(QStringLiteral(VELMORA_SOURCE_DIR "/config/NParams.dat"), NamedParamsFilePath()));
    InitBasu(false, nullptr);
    EXPECT_EQ(NamedParam(S("QV3EP_ASTA_Host"), QString()), S("127.0.0.1"));
    EXPECT_EQ(NamedParam(S("QV3EP_ASTA_Port"), QString()), S("7774"));
    EXPECT_EQ(NamedParam(S("OVDEBUG0"), S("x")), S("0"));
}

TEST_F(StartupTest, ExportDirectory) {
    LoadTheNamedParameters();
    // Without EXPIMPDIR, the export directory is ExpImp under the start directory, and the first
    // call creates it.
    const QString byDefault = dir_.path() + QStringLiteral("/ExpImp");
    EXPECT_EQ(ExportDir(), byDefault);
    EXPECT_TRUE(QDir(byDefault).exists());
    EXPECT_EQ(ExportDir(), byDefault);  // existing: used as it is

    const QString missing = dir_.path() + QStringLiteral("/exp");
    WriteParams(("EXPIMPDIR=" + missing + "\n").toUtf8());
    LoadTheNamedParameters();
    EXPECT_EQ(ExportDir(), missing);
    EXPECT_TRUE(QDir(missing).exists());

    const QString noParent = dir_.path() + QStringLiteral("/nope/exp");
    WriteParams(("EXPIMPDIR=" + noParent + "\n").toUtf8());
    LoadTheNamedParameters();
    // Only one directory level is created. When the parent is missing, ExportDir throws an
    // ActionError naming the path and creates nothing.
    try {
        ExportDir();
        FAIL() << "a directory whose parent is missing was reported as made";
    } catch (const ActionError& e) {
        EXPECT_EQ(e.message(), S("Δεν μπορεσα να δημιουργήσω τον κατάλογο : ") + noParent);
    }
    EXPECT_FALSE(QDir(noParent).exists());
}

TEST(StartupHelpers, StripTrailingBackslash) {
    // Exactly one trailing backslash or slash is removed, so doubled separators keep one and a
    // lone '/' becomes empty.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"", ""}, {"a\\", "a"}, {"a/", "a"}, {"a\\\\", "a\\"}, {"a//", "a/"}, {"/", ""}, {"a/b", "a/b"}};
    for (auto [in, out] : cases) EXPECT_EQ(StripTrailingBackslash(S(in)), S(out)) << in;
}

TEST(StartupHelpers, EnvironmentValues) {
    // The values and whether each was set are saved first. The test unsets both variables, so a
    // variable that was unset before stays unset afterwards.
    const QByteArray savedTemp = qgetenv("TEMP");
    const QByteArray savedTmp = qgetenv("TMP");
    const bool hadTemp = qEnvironmentVariableIsSet("TEMP");
    const bool hadTmp = qEnvironmentVariableIsSet("TMP");

    qputenv("VELMORA_UTIL_TEST_VALUE", "x y");
    EXPECT_EQ(EnvVar(S("VELMORA_UTIL_TEST_VALUE")), S("x y"));
    qunsetenv("VELMORA_UTIL_TEST_VALUE");
    EXPECT_EQ(EnvVar(S("VELMORA_UTIL_TEST_VALUE")), QString());

    // TempDir prefers TEMP, then TMP, and falls back to Qt's temporary path when neither is set.
    qputenv("TEMP", "/t/one");
    qputenv("TMP", "/t/two");
    EXPECT_EQ(TempDir(), S("/t/one"));
    qunsetenv("TEMP");
    EXPECT_EQ(TempDir(), S("/t/two"));
    qunsetenv("TMP");
    EXPECT_EQ(TempDir(), QDir::tempPath());

    if (hadTemp) qputenv("TEMP", savedTemp);
    if (hadTmp) qputenv("TMP", savedTmp);
}

// argc and argv are static because QCoreApplication keeps using them for its whole life. The
// static application is built once and shared by any test that calls App().
QCoreApplication& App() {
    static int argc = 1;
    static char name[] = "util_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

TEST(StartupDelay, TinyWaitsReturnWithoutRunningEvents) {
    App();
    bool fired = false;
    // A zero-time timer fires only when events are processed, so it shows whether Delay ran the
    // event loop.
    QTimer::singleShot(0, [&fired] { fired = true; });
    Delay(0.00005);
    Delay(0.0001);
    Delay(0);
    Delay(-1);
    // Waits this small, zero and negative return at once without processing events, so the timer
    // has not fired yet.
    EXPECT_FALSE(fired);
    Delay(0.0002);  // about 0.17 ms: the event loop runs meanwhile
    EXPECT_TRUE(fired);
}

// The program's fixed locale values are Greek ones: they agree with Qt's
// own Greek locale data (short day and month names follow the old program's
// unaccented forms, so only their first letters are compared).
TEST(StartupValues, LocaleValuesAgreeWithTheGreekLocale) {
    const QLocale greek(QLocale::Greek, QLocale::Greece);
    // Qt returns the separators as strings, so only their first character is compared.
    EXPECT_EQ(ThousandSeparator(), greek.groupSeparator().at(0));
    EXPECT_EQ(DecimalSeparator(), greek.decimalPoint().at(0));
    ASSERT_EQ(LongDayNames().size(), 7);
    ASSERT_EQ(ShortDayNames().size(), 7);
    for (int i = 0; i < 7; ++i) {
        const int day = i == 0 ? 7 : i;  // the lists start on Sunday
        EXPECT_EQ(LongDayNames()[i].toLower(), greek.standaloneDayName(day, QLocale::LongFormat).toLower()) << i;
        EXPECT_EQ(ShortDayNames()[i].left(1), greek.standaloneDayName(day, QLocale::LongFormat).left(1)) << i;
    }
    ASSERT_EQ(LongMonthNames().size(), 12);
    ASSERT_EQ(ShortMonthNames().size(), 12);
    for (int m = 1; m <= 12; ++m) {
        EXPECT_EQ(LongMonthNames()[m - 1].toLower(), greek.standaloneMonthName(m, QLocale::LongFormat).toLower()) << m;
        EXPECT_EQ(ShortMonthNames()[m - 1].left(1), greek.standaloneMonthName(m, QLocale::LongFormat).left(1)) << m;
    }
    // The report caption carries the day the program started.
    EXPECT_EQ(ReportDateCaption(), S("Ημ/νία:") + QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
}

}  // namespace
}  // namespace velmora
