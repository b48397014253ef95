// The shell without a records server: the 13001 fields, the port rule, the
// password form rule and window, texts of the login, the connection log,
// and logins that never reach a server.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTcpServer>
#include <QTimer>

#include "data/client_socket.h"
#include "data/db_error.h"
#include "util/errors.h"
#include "shell/connection.h"
#include "shell/entry_points.h"
#include "shell/first_window.h"
#include "shell/main_window.h"
#include "shell/password_window.h"
#include "shell/session.h"
#include "shell_test_support.h"
#include "util/startup.h"
#include "util/strings.h"

namespace velmora {
namespace {

using testing::ModalDriver;
using testing::ShellEnvironment;

// Each case parses one 13001 answer against the login name DE00002. The expectations show that the
// category is the first field, the flag is the fifth and a named folder is the sixth. For example,
// "1;0;x;y;2;;z" has category 1, flag 2 and an empty sixth field, so the folder falls back to the
// login name DE00002.
TEST(ShellUserInfoAnswer, FieldsOf13001) {
    struct Case {
        const char* text;
        int category;
        const char* remoteDir;
    };
    // An empty answer gives -1, while an answer whose category field alone is empty gives NoInt,
    // so the two cases stay apart.
    const Case cases[] = {
        {"1;0;x;y;2;;z", 1, "DE00002"},      // flag above 0, no folder: the user's own name
        {"1;0;x;y;0;;z", 1, ""},             // flag 0: no folder
        {"0;0;;;1;TM00001;", 0, "TM00001"},  // the server's own form
        {"8;0;;;1;NETPOST;", 8, "NETPOST"},  // a named folder wins over the user name
        {"1;0;x;y;abc;;z", 1, ""},           // unreadable flag counts as 0
        {"a;0;x;y;2;;z", NoInt, "DE00002"},  // a single letter is no integer
        {";0;;;0;;", NoInt, ""},             // empty category
        {"", -1, ""},                        // empty answer
        {"1", 1, ""},                        // missing fields are empty
    };
    for (const Case& c : cases) {
        // The login name is the second argument, and it is used only when the flag is above 0 and
        // no folder is named.
        const UserInfoAnswer answer = ParseUserInfo(QString::fromUtf8(c.text), QStringLiteral("DE00002"));
        EXPECT_EQ(static_cast<int>(answer.category), c.category) << c.text;
        EXPECT_EQ(answer.remoteDirName, QString::fromUtf8(c.remoteDir)) << c.text;
    }
}

// The session takes the login name from the socket it holds, so the socket is set before any coded
// message is passed.
TEST(ShellUserInfoAnswer, CodedMessageSetsTheSessionValues) {
    ShellEnvironment env;
    ClientSession session;
    ClientSocket socket;
    socket.SetUserName(QStringLiteral("DE00002"));
    session.SetSocket(&socket);
    // Category 1 comes out as Student. An unreadable category comes out as Unreadable, and an
    // empty answer comes out as Lost, which matches the -1 of the parse cases.
    MyACSCodedMessage(session, 13001, QStringLiteral("1;0;x;y;2;;z"));
    EXPECT_EQ(session.UserCategory(), Category::Student);
    EXPECT_EQ(session.RemoteDirName(), QStringLiteral("DE00002"));
    MyACSCodedMessage(session, 13001, QStringLiteral("a;0;x;y;0;;z"));
    EXPECT_EQ(session.UserCategory(), Category::Unreadable);
    EXPECT_TRUE(session.RemoteDirName().isEmpty());
    MyACSCodedMessage(session, 13001, QString());
    EXPECT_EQ(session.UserCategory(), Category::Lost);
    // The socket is declared after the session, so it is destroyed first; clearing it here leaves
    // the session holding no pointer to it.
    session.SetSocket(nullptr);
}

// The expected text has the user name, an empty second field, the application name and the
// version; none of the password set on the socket appears in it.
TEST(ShellUserInfoRequest, CarriesNoPassword) {
    ClientSocket socket;
    socket.SetUserName(QStringLiteral("DE00002"));
    socket.SetPassword(QStringLiteral("secret123abc"));
    socket.SetApplicationName(QStringLiteral("QV3STUD"));
    EXPECT_EQ(UserInfoRequestText(socket), QStringLiteral("DE00002;;QV3STUD;1,400"));
}

// Ports 7771 to 7779 inclusive are enciphered. The pairs 7770/7771 and 7779/7780 test both edges
// of that range.
TEST(ShellPortRule, EncipheredExactlyOn7771To7779) {
    ShellEnvironment env;
    const struct {
        int port;
        TrafficMode encMode;
    } cases[] = {{7768, TrafficMode::Plain},      {7770, TrafficMode::Plain},      {7771, TrafficMode::Enciphered},
                 {7774, TrafficMode::Enciphered}, {7779, TrafficMode::Enciphered}, {7780, TrafficMode::Plain}};
    for (const auto& c : cases) {
        // The named parameters are rewritten before each new session, so InitSessionOnce reads the
        // values of that case. As in every test here, the first window is built before
        // InitSessionOnce.
        env.WriteNamedParams(
            {QStringLiteral("QV3EP_ASTA_Host=db.example"), QStringLiteral("QV3EP_ASTA_Port=%1").arg(c.port)});
        ClientSession session;
        TFirstF first(session);
        InitSessionOnce(session);
        ClientSocket socket;
        // The connect step copies the host, the port, the application name and the MYVERSION
        // parameter onto the socket, and it sets the session's traffic mode from the port.
        MyACSCustomConnect(session, &socket);
        EXPECT_EQ(socket.Port(), c.port);
        EXPECT_EQ(socket.Host(), QStringLiteral("db.example"));
        EXPECT_EQ(socket.ApplicationName(), QStringLiteral("QV3STUD"));
        EXPECT_EQ(socket.ClientParam(QStringLiteral("MYVERSION")), QStringLiteral("1,400"));
        EXPECT_EQ(session.EncMode(), c.encMode) << c.port;
        // The socket dies at the end of each pass, before the session does, so it is detached
        // here.
        session.SetSocket(nullptr);
    }
}

TEST(ShellConnectionSettings, DefaultsAndUnreadablePort) {
    ShellEnvironment env;
    {
        ClientSession session;
        TFirstF first(session);
        InitSessionOnce(session);
        // With no parameters the port is 7774, which lies inside the enciphered range of the port
        // rule.
        EXPECT_EQ(session.ServerPort(), 7774);
        EXPECT_EQ(session.ServerHost(), DefaultServerHost());
    }
    // The key is lower case and has spaces around the equals sign. The port still comes out 0
    // rather than the default 7774, so the key was found and the unreadable value "x1" became 0.
    env.WriteNamedParams({QStringLiteral("qv3ep_asta_port = x1")});
    ClientSession session;
    TFirstF first(session);
    InitSessionOnce(session);
    EXPECT_EQ(session.ServerPort(), 0);
}

TEST(ShellLoginTexts, RefusalAndLogLines) {
    // The version given is placed after the colon, and the lines are broken with CR LF.
    EXPECT_EQ(LoginRefusalMessage(QStringLiteral("1,400")),
              QStringLiteral("Εσφαλμένο UserName/Password ή λάθος έκδοση της εφαρμογής. \r\n"
                             "Τρέχουσα έκδοση :1,400\r\n"
                             "Βεβαιωθείτε ότι αυτή είναι η τελευταία έκδοση της εφαρμογής!"));
    const QString line = ConnLogLine(QStringLiteral("About to connect. User:DE00002"));
    // A log line is a date of two, two and four digits, a time to the second, a hyphen, and then
    // the text unchanged.
    EXPECT_TRUE(QRegularExpression(
                    QStringLiteral("^\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d-About to connect\\. User:DE00002$"))
                    .match(line)
                    .hasMatch())
        << line.toStdString();
}

TEST(ShellWebAnnouncementRight, NetpostLoginsAndTheNamedList) {
    ShellEnvironment env;
    // InitBasu reads the named parameters again, so it is run a second time after they change.
    InitBasu(false, {});
    // A login beginning with NETPOST is allowed with or without a list.
    EXPECT_TRUE(MayPostWebAnnouncements(QStringLiteral("NETPOST1")));
    EXPECT_TRUE(MayPostWebAnnouncements(QStringLiteral("KM52917")));  // the default list
    EXPECT_FALSE(MayPostWebAnnouncements(QStringLiteral("TM00001")));
    // Once WWWANAK_Users is given it replaces the default list, so KM52917 loses the right.
    // Entries split on ';' are trimmed, as TM00002 after its space shows.
    env.WriteNamedParams({QStringLiteral("WWWANAK_Users=TM00001; TM00002")});
    InitBasu(false, {});
    EXPECT_TRUE(MayPostWebAnnouncements(QStringLiteral("TM00002")));
    EXPECT_FALSE(MayPostWebAnnouncements(QStringLiteral("KM52917")));
    EXPECT_TRUE(MayPostWebAnnouncements(QStringLiteral("NETPOST2")));
}

// The cases fix the rule: a length of 7 to 12, at least three lower-case Latin letters and at
// least three digits. Upper-case and Greek letters do not count as letters, and punctuation counts
// toward neither.
TEST(ShellPasswordForm, Rule) {
    const struct {
        const char* password;
        bool valid;
    } cases[] = {
        {"abc1234", true},                                 // seven: three letters, four digits
        {"ab12345", false},                                // two letters
        {"abc123", false},                                 // six characters
        {"ABC1234", false},                                // upper-case letters do not count
        {"abcdef1", false},                                // one digit
        {"abc12!3d", true},                                // punctuation counts for nothing
        {"abc123abc123", true}, {"abc123abc1234", false},  // thirteen
        {"αβγ1234", false},                                // Greek letters are not Latin
    };
    for (const auto& c : cases) EXPECT_EQ(IsValidPassword(QString::fromUtf8(c.password)), c.valid) << c.password;
}

// ModalDriver collects the texts of message boxes instead of showing them, so each click must
// leave exactly one message.
TEST(ShellPasswordWindow, FormMessagesStopBeforeTheServer) {
    ShellEnvironment env;
    ModalDriver driver;
    Session session;
    session.SetLoginUser(QStringLiteral("DE00002"));
    session.SetUserCategory(Category::Student);
    const struct {
        const char* first;
        const char* second;
        const char* message;
    } cases[] = {
        {"", "", "Δεν δώσατε password!"},
        {"", "abc1234", "Δεν πληρκτρολογήσατε το ίδιο password δυο φορές!"},
        {"abc1234", "abc1235", "Δεν πληρκτρολογήσατε το ίδιο password δυο φορές!"},
        {"abc1234", "ABC1234", "Δεν πληρκτρολογήσατε το ίδιο password δυο φορές!"},
        {"ab1234", "ab1234",
         "Μή σωστή μορφή του PASSWORD!!\nΜήκος 7-12.\nΜόνο λατινικά γράμματα a..z και αριθμοί.\n"
         "Τουλάχιστον 3 γράμματα και 3 αριθμοί. "},
    };
    TxChPasswF window(session);
    window.show();
    for (const auto& c : cases) {
        // The list is cleared for each case, so each comparison sees only what that click
        // produced.
        driver.messages.clear();
        // The comparison is case sensitive (abc1234 against ABC1234 is a mismatch). The form check
        // is reached only when both entries are equal, as the ab1234 case shows.
        window.Pass21()->setText(QString::fromUtf8(c.first));
        window.Pass22()->setText(QString::fromUtf8(c.second));
        window.Button3()->click();
        EXPECT_EQ(driver.messages, QStringList{QString::fromUtf8(c.message)}) << c.first << " / " << c.second;
    }
    // Both password fields mask what is typed.
    EXPECT_EQ(window.Pass21()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(window.Pass11()->echoMode(), QLineEdit::Password);
}

TEST(ShellPasswordWindow, PanelsByCategory) {
    ShellEnvironment env;
    Session session;
    session.SetLoginUser(QStringLiteral("X"));
    // Only Staff gets the first panel, for the application password. The second panel is always
    // shown, and its caption changes with the category.
    for (Category category : {Category::Student, Category::Other, Category::Staff}) {
        session.SetUserCategory(category);
        // A new window is built for each category after the category is set.
        TxChPasswF window(session);
        window.show();
        const bool staff = category == Category::Staff;
        EXPECT_EQ(window.pnlPass1()->isVisible(), staff) << static_cast<int>(category);
        EXPECT_TRUE(window.pnlPass2()->isVisible());
        EXPECT_EQ(window.Pass2DSC()->text(), staff ? QStringLiteral("Password για e-mail")
                                                   : QStringLiteral("Password για e-mail και είσοδο στην εφαρμογή"));
        if (staff) {
            EXPECT_EQ(window.Pass1DSC()->text(), QStringLiteral("Password είσοδο στην εφαρμογή"));
        }
    }
    // A single quote in the password is doubled, so it stays inside the SQL string literal. A true
    // first argument selects the application-password procedure instead of the e-mail one.
    EXPECT_EQ(TxChPasswF::ChangeStatement(false, QStringLiteral("DE00002"), QStringLiteral("ab'c1234")),
              QStringLiteral("EACCOUNT_ChangePassw('DE00002','ab''c1234')"));
    EXPECT_EQ(TxChPasswF::ChangeStatement(true, QStringLiteral("TM00001"), QStringLiteral("abc1234")),
              QStringLiteral("EACCOUNT_ChangeAppPassw('TM00001','abc1234')"));
}

TEST(ShellPasswordWindow, NobodyLoggedIn) {
    ShellEnvironment env;
    ModalDriver driver;
    Session session;
    // With no login user set, the action ends: RunEntryPoint returns false, one message names the
    // missing login, and no error box is shown.
    EXPECT_FALSE(RunEntryPoint([&session] { OpenChangePassword(session); }));
    EXPECT_EQ(driver.messages, QStringList{QStringLiteral("No IDConnected")});
    EXPECT_TRUE(driver.errorBoxes.isEmpty());
}

TEST(ShellFirstWindow, CaptionsAndGreekGlyphs) {
    ShellEnvironment env;
    ClientSession session;
    TFirstF first(session);
    first.show();
    EXPECT_EQ(first.windowTitle(), QStringLiteral("Velmora V 1.4.0.0"));
    EXPECT_EQ(first.but1()->text(), QStringLiteral("Είσοδος στην εφαρμογή"));
    // The caption is shown whole, inside the panel, at any window width.
    for (const int width : {480, 900}) {
        first.resize(width, first.height());
        // Events are processed so the layout applies the resize before the geometry is read.
        QCoreApplication::processEvents();
        const QRect button = first.but1()->geometry();
        EXPECT_TRUE(first.pnl1()->rect().contains(button)) << width;
        EXPECT_LE(QFontMetrics(first.but1()->font()).horizontalAdvance(first.but1()->text()), button.width()) << width;
        EXPECT_GT(button.width(), first.pnl1()->width() / 2) << width;
    }
    // The connection log starts with a single heading line ending in a newline.
    EXPECT_EQ(first.InfoMemo()->toPlainText(), QStringLiteral("Μηνύματα Σύνδεσης :\n"));
    // The default font has the Greek letters the captions use.
    const QFontMetrics metrics(first.but1()->font());
    for (const QChar c : QStringLiteral("ΕίσοδοςΣύνδεσηςΑΩαω"))
        EXPECT_TRUE(metrics.inFont(c)) << static_cast<int>(c.unicode());
}

TEST(ShellEntryPoints, ErrorsEndTheActionWithTheirMessage) {
    ShellEnvironment env;
    ModalDriver driver;
    // RunEntryPoint returns true only when the action finishes. SilentAbort ends the action with
    // no box, a DbError is shown as an error box with its text, and an ActionError is shown as a
    // plain message.
    EXPECT_TRUE(RunEntryPoint([] {}));
    EXPECT_FALSE(RunEntryPoint([] { throw SilentAbort(); }));
    EXPECT_FALSE(RunEntryPoint([] { throw DbError(QStringLiteral("ORA-00904: no such column")); }));
    EXPECT_FALSE(RunEntryPoint([] { throw ActionError(QStringLiteral("Δεν μπορεσα")); }));
    EXPECT_EQ(driver.errorBoxes, QStringList{QStringLiteral("ORA-00904: no such column")});
    EXPECT_EQ(driver.messages, QStringList{QStringLiteral("Δεν μπορεσα")});
    // One that a handler lets through reaches the application object, not
    // the end of the program.
    bool ran = false;
    // The exception is thrown from a timer slot outside RunEntryPoint. It is expected to become a
    // second error box instead of ending the program.
    QTimer::singleShot(0, qApp, [&ran] {
        ran = true;
        throw DbError(QStringLiteral("dropped"));
    });
    // WaitFor spins for up to 5000 ms until the slot has run and its box has been recorded.
    ASSERT_TRUE(testing::WaitFor([&] { return ran && driver.errorBoxes.size() == 2; }, 5000));
    EXPECT_EQ(driver.errorBoxes.last(), QStringLiteral("dropped"));
}

// A login that never reaches a server ends in the first window with the log.
TEST(ShellLogin, CancelledDialog) {
    ShellEnvironment env;
    ModalDriver driver;
    // Two empty answers stand for a dialog that was left blank.
    driver.AnswerLogin(QString(), QString());
    ClientSession session;
    TFirstF first(session);
    first.show();
    first.but1()->click();
    EXPECT_EQ(driver.logins, 1);
    // The empty user name stops the login before any connect: the button is enabled again, and no
    // "About to connect" line is written.
    EXPECT_EQ(driver.messages, QStringList{QStringLiteral("Ασυμπλήρωτο UserName")});
    EXPECT_FALSE(session.LoggedIn());
    EXPECT_TRUE(first.but1()->isEnabled());
    EXPECT_FALSE(first.InfoMemo()->toPlainText().contains(QStringLiteral("About to connect")));
}

TEST(ShellLogin, EmptyPasswordAndTheRememberedUserName) {
    ShellEnvironment env;
    ModalDriver driver;
    // The user name is padded and in lower case, and the password is only spaces.
    driver.AnswerLogin(QStringLiteral("  de00002 "), QStringLiteral("   "));
    ClientSession session;
    TFirstF first(session);
    first.show();
    first.but1()->click();
    EXPECT_EQ(driver.messages, QStringList{QStringLiteral("Ασυμπλήρωτο PassWord")});
    // The session keeps the name trimmed and in upper case, and a password of spaces counts as
    // empty.
    EXPECT_EQ(session.DialogUserName(), QStringLiteral("DE00002"));
    // What was typed is kept as typed.
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Kelvox"));
    EXPECT_EQ(settings.value(QStringLiteral("QV3STUDUserName")).toString(), QStringLiteral("  de00002 "));
    EXPECT_EQ(LastUserName(), QStringLiteral("  de00002 "));
}

// Listening on port 0 gets a free port from the system. Closing the server at once leaves that
// port with nothing listening.
TEST(ShellLogin, ServerNotListening) {
    ShellEnvironment env;
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const int port = probe.serverPort();
    probe.close();
    env.WriteNamedParams({QStringLiteral("QV3EP_ASTA_Host=127.0.0.1"), QStringLiteral("QV3EP_ASTA_Port=%1").arg(port)});
    ModalDriver driver;
    driver.AnswerLogin(QStringLiteral("DE00002"), QStringLiteral("abc1234"));
    ClientSession session;
    TFirstF first(session);
    first.show();
    first.but1()->click();
    EXPECT_FALSE(session.LoggedIn());
    ASSERT_EQ(driver.errorBoxes.size(), 1);
    EXPECT_TRUE(
        driver.errorBoxes[0].startsWith(QStringLiteral("Δεν έγινε σύνδεση με τον διακομιστή 127.0.0.1:%1.").arg(port)))
        << driver.errorBoxes[0].toStdString();
    // The failure is reported as one error box with host and port, and with no plain message.
    EXPECT_TRUE(driver.messages.isEmpty());
    const QStringList log = first.InfoMemo()->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_FALSE(log.isEmpty());
    // The "About to connect" line is written before the attempt, so it is the last log line even
    // when the connection fails.
    EXPECT_TRUE(log.last().endsWith(QStringLiteral("-About to connect. User:DE00002"))) << log.last().toStdString();
}

// Port 7771 is enciphered, but no key parameter is given, so the error box must name
// QV3EP_ASTA_CipherKey and the login does not succeed.
TEST(ShellLogin, EncipheredPortWithoutAKey) {
    ShellEnvironment env;
    env.WriteNamedParams({QStringLiteral("QV3EP_ASTA_Host=127.0.0.1"), QStringLiteral("QV3EP_ASTA_Port=7771")});
    ModalDriver driver;
    driver.AnswerLogin(QStringLiteral("DE00002"), QStringLiteral("abc1234"));
    ClientSession session;
    TFirstF first(session);
    first.show();
    first.but1()->click();
    EXPECT_FALSE(session.LoggedIn());
    ASSERT_EQ(driver.errorBoxes.size(), 1);
    EXPECT_TRUE(driver.errorBoxes[0].contains(QStringLiteral("QV3EP_ASTA_CipherKey")))
        << driver.errorBoxes[0].toStdString();
}

}  // namespace
}  // namespace velmora
