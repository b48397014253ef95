// The shell against a real records server with the demo institute: logins of
// each role, refusals, the enciphered ports, a lost connection, errors of
// statements, the password change and a screenshot of the main window.
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QToolButton>

#include <iostream>
#include <memory>
#include <vector>

#include "controls/mapped_combo.h"
#include "data/client_socket.h"
#include "data/data_hooks.h"
#include "data/statements.h"
#include "dialogs/message_window.h"
#include "server_fixture.h"
#include "shell/connection.h"
#include "shell/entry_points.h"
#include "shell/first_window.h"
#include "shell/login_dialog.h"
#include "shell/main_window.h"
#include "shell/password_window.h"
#include "domain/records.h"
#include "domain/registration.h"
#include "shell/records.h"
#include "shell/session.h"
#include "shell_test_support.h"

namespace velmora {
namespace {

using testing::ModalDriver;
using testing::ShellEnvironment;
using testing::WaitFor;

// Passes bytes both ways between the client and the records server, so the
// client can connect on a port of its choice; DropAll cuts every connection
// as a network failure would.
class PortRelay : public QObject {
public:
    // Listens on localhost at listenPort, where 0 picks a free port. ok() reports whether the bind
    // succeeded; a taken fixed port leaves it false.
    PortRelay(int listenPort, int targetPort) : target_(targetPort) {
        ok_ = server_.listen(QHostAddress::LocalHost, static_cast<quint16>(listenPort));
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* client = server_.nextPendingConnection()) {
                // The upstream socket is a child of the client socket, so the deleteLater below
                // removes both.
                auto* upstream = new QTcpSocket(client);
                upstream->connectToHost(QHostAddress::LocalHost, static_cast<quint16>(target_));
                connect(client, &QTcpSocket::readyRead, upstream,
                        [client, upstream] { upstream->write(client->readAll()); });
                connect(upstream, &QTcpSocket::readyRead, client,
                        [client, upstream] { client->write(upstream->readAll()); });
                // When the server side closes, the client side is closed too, so the application
                // sees the server going away.
                connect(upstream, &QTcpSocket::disconnected, client, [client] { client->disconnectFromHost(); });
                connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
                // Kept as QPointer, so DropAll skips sockets that were deleted after they
                // disconnected.
                clients_.append(client);
            }
        });
    }
    bool ok() const { return ok_; }
    int port() const { return server_.serverPort(); }
    // abort drops each connection at once without flushing, as a network failure would.
    void DropAll() {
        for (const auto& client : clients_) {
            if (client) client->abort();
        }
    }
    // Closes only the listening socket; open connections go on until DropAll.
    void StopListening() { server_.close(); }

private:
    QTcpServer server_;
    int target_;
    bool ok_ = false;
    QList<QPointer<QTcpSocket>> clients_;
};

// A snapshot of what the main window shows. It holds the login state, the caption, whether the
// student and staff panels and the info item are visible, the identity fields, the light's style
// sheet, the version label and the texts of the options menu.
struct MainWindowView {
    bool loggedIn = false;
    QString title;
    bool student = false;
    bool staff = false;
    bool info = false;
    QString id, name, kat, light, version;
    QStringList popup;
};

MainWindowView ViewOf(TMainF& window) {
    MainWindowView view;
    view.loggedIn = window.session().LoggedIn();
    view.title = window.windowTitle();
    view.student = window.pnlStud()->isVisible();
    view.staff = window.pnlStaff()->isVisible();
    view.info = window.mInfo()->isVisible();
    view.id = window.edID()->text();
    view.name = window.edName()->text();
    view.kat = window.edKat()->text();
    view.light = window.edColor()->styleSheet();
    view.version = window.VerLabel()->text();
    // The menu's item texts in their order, compared as a whole list by the tests.
    for (QAction* item : window.PM1()->actions()) view.popup.append(item->text());
    return view;
}

class ShellServerTest : public server::test::ServerTest {
protected:
    // The hook gathers every SQL text the application would show in its SQL window into sqlWindow.
    void SetUp() override {
        testing::TestApp();
        ServerTest::SetUp();
        SetShowSQLTextHook([this](const QString& text) { sqlWindow.append(text); });
    }
    void TearDown() override {
        // The windows go first, the main one before the first window, then the hook, and the
        // server last.
        window.reset();
        first.reset();
        SetShowSQLTextHook(nullptr);
        ServerTest::TearDown();
    }

    // Writes the named parameters for host, port and cipher key, then shows a fresh first window
    // on the test's session. A second call replaces the earlier first window.
    void UsePort(int port) {
        env.WriteNamedParams({QStringLiteral("QV3EP_ASTA_Host=127.0.0.1"),
                              QStringLiteral("QV3EP_ASTA_Port=%1").arg(port),
                              QStringLiteral("QV3EP_ASTA_CipherKey=") + QString::fromLatin1(kScrambledKey)});
        first = std::make_unique<TFirstF>(session);
        first->show();
    }

    // Shows a main window (not modally, so the test can look at it) and logs
    // in as the demo user of the role.
    bool LogIn(const std::string& role, const QString& password = QString()) {
        // The driver answers the next login dialog with the demo login of the role, or with the
        // given password when one is passed.
        const server::test::DemoLogin who = Demo(role);
        driver.AnswerLogin(QString::fromStdString(who.login),
                           password.isEmpty() ? QString::fromStdString(who.password) : password);
        window = std::make_unique<TMainF>(session);
        window->show();
        // Waits up to 30 s for the window's login to finish. A timeout is recorded as a failure,
        // but the result still comes from the session.
        if (!WaitFor([this] { return window->LoginDone(); }, 30000)) ADD_FAILURE() << "login did not end";
        return session.LoggedIn();
    }

    void CloseMainWindow() {
        window->close();
        window.reset();
    }

    // The session's connection log split into non-empty lines; the tests check its last ones.
    QStringList LogLines() const { return session.ConnLog().split(QLatin1Char('\n'), Qt::SkipEmptyParts); }

    QString Admin(const QString& sql) { return QString::fromStdString(AdminScalar(sql.toStdString())); }

    ShellEnvironment env;
    ModalDriver driver;
    ClientSession session;  // the test's own session, given to its windows
    std::unique_ptr<TFirstF> first;
    std::unique_ptr<TMainF> window;
    QStringList sqlWindow;
};

TEST_F(ShellServerTest, EachRoleGetsItsPanelCaptionAndMenu) {
    StartServer();
    UsePort(port());
    struct Case {
        const char* role;
        int category;
        const char* title;
        const char* kat;
        const char* nameSql;  // %1 is the login
        bool student;
        bool webItem;
    };
    // Titles carry the version "1,400". The publisher has category -1 and no texts, so only the
    // shared checks and the web menu item apply to it.
    const Case cases[] = {
        {"student", 1, "Σπουδαστές On-Line  V 1,400", "Σπουδαστής",
         "select epi || ' ' || ono from dt.stud where id = '%1'", true, false},
        {"teacher", 0, "Καθηγητές  On-Line  V 1,400", "Προσωπ.ΤΕΙ",
         "select epi || ' ' || ono from dt.staff where id = '%1'", false, false},
        {"other", 8, "Διάφοροι On-Line  V 1,400", "Διάφοροι",
         "select name || ' ' || ono from dt.st_misc where id = '%1'", false, false},
        {"publisher", -1, nullptr, nullptr, nullptr, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.role);
        const QString login = QString::fromStdString(Demo(c.role).login);
        ASSERT_TRUE(LogIn(c.role));
        const MainWindowView view = ViewOf(*window);
        EXPECT_EQ(session.LoginUser(), login);
        EXPECT_EQ(view.id, login);
        EXPECT_EQ(view.light, QStringLiteral("background-color: lime;"));
        EXPECT_EQ(view.version, QStringLiteral("V 1,400"));
        EXPECT_FALSE(view.info);
        if (c.category >= 0) {
            EXPECT_EQ(static_cast<int>(session.UserCategory()), c.category);
            EXPECT_EQ(view.title, QString::fromUtf8(c.title));
            EXPECT_EQ(view.kat, QString::fromUtf8(c.kat));
            // The expected name is read straight from the role's table, with the login put in for
            // %1.
            EXPECT_EQ(view.name, Admin(QString::fromUtf8(c.nameSql).arg(login)));
            EXPECT_EQ(session.UserFullName(), view.name);
            EXPECT_EQ(view.student, c.student);
            EXPECT_EQ(view.staff, !c.student);
        }
        QStringList popup{QStringLiteral("Αλλαγή Password")};
        if (c.webItem) popup.append(QStringLiteral("Ανακοίνωση για Web Server"));
        // The folder item appears when the account's folder flag is above zero or its folder name
        // is not empty; the test recomputes this from the account row.
        const bool hasFolder = Admin(
                                   "select case when remdir_flag > 0 or coalesce(remdir, '') <> '' then 1 else 0 end "
                                   "from dt.eaccount where login = '" +
                                   login + "'") == QStringLiteral("1");
        if (hasFolder) popup.append(QStringLiteral("Τα απομακρυσμένα αρχεία μου"));
        EXPECT_EQ(view.popup, popup);
        // ServerText(n) holds the server's message 3000 + n: 1 gives 3001, 5 gives 3005.
        EXPECT_EQ(session.ServerText(1), Admin(QStringLiteral("select dt.fx_getmess(3001)")));
        EXPECT_EQ(session.ServerText(5), Admin(QStringLiteral("select dt.fx_getmess(3005)")));
        if (c.student) {
            // The student's department is the first two characters of the login, and it has a
            // registration period.
            EXPECT_EQ(DeptOb(session).GetValue(QStringLiteral("ID")), login.left(2));
            EXPECT_FALSE(DeptOb(session).GetValue(QStringLiteral("REG_PERIOD")).isEmpty());
        }
        CloseMainWindow();
        // Closing the main window releases the data module and the socket.
        EXPECT_EQ(session.DM1X(), nullptr);
        EXPECT_EQ(session.Socket(), nullptr);
        const QStringList log = LogLines();
        ASSERT_GE(log.size(), 3);
        // Each login adds three log lines, in order: "About to connect. User:" with the login,
        // "User Info Aquired" and "Connection Established".
        EXPECT_TRUE(log[log.size() - 3].endsWith(QStringLiteral("-About to connect. User:") + login));
        EXPECT_TRUE(log[log.size() - 2].endsWith(QStringLiteral("-User Info Aquired")));
        EXPECT_TRUE(log.last().endsWith(QStringLiteral("-Connection Established")));
    }
    EXPECT_TRUE(driver.messages.isEmpty()) << driver.messages.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(driver.errorBoxes.isEmpty()) << driver.errorBoxes.join(QLatin1Char('|')).toStdString();
}

// The whole cycle through the entry button: a refused login, then another
// user without restarting.
TEST_F(ShellServerTest, RefusedLoginThenAnotherUser) {
    StartServer();
    UsePort(port());
    const server::test::DemoLogin teacher = Demo("teacher");
    QStringList titles;
    bool buttonDuringLogin = true;
    driver.On("velmora::TValidate_dbOF", [&](QWidget* w) {
        // The main window is up behind the dialog: follow its caption.
        buttonDuringLogin = first->but1()->isEnabled();
        TMainF* main = session.MainWindow();
        QObject::connect(main, &QWidget::windowTitleChanged, main, [&titles](const QString& t) { titles.append(t); });
        auto* dialog = static_cast<TValidate_dbOF*>(w);
        dialog->UserEdit()->setText(QString::fromStdString(teacher.login));
        dialog->PasswordEdit()->setText(QStringLiteral("wrong-password1"));
        // The click goes through a zero-delay timer, so it happens once the dialog is running.
        QTimer::singleShot(0, dialog->Validate(), &QPushButton::click);
        // The handler counts its own login, because it answers the dialog itself instead of using
        // AnswerLogin.
        ++driver.logins;
        return true;
    });
    // The click returns after the whole attempt, refusal message included, so the checks below see
    // its end state.
    first->but1()->click();
    EXPECT_FALSE(session.LoggedIn());
    // The only caption set during the refused attempt is the "not connected" one.
    EXPECT_EQ(titles, QStringList{QStringLiteral("ΔΕΝ ΣΥΝΔΕΘΗΚΑΤΕ ΜΕ ΤΟΝ SERVER")});
    EXPECT_TRUE(first->InfoMemo()->toPlainText().endsWith(QStringLiteral("-About to connect. User:") +
                                                          QString::fromStdString(teacher.login)));
    EXPECT_EQ(driver.messages,
              QStringList{QStringLiteral("Εσφαλμένο UserName/Password ή λάθος έκδοση της εφαρμογής. \n"
                                         "Τρέχουσα έκδοση :1,400\n"
                                         "Βεβαιωθείτε ότι αυτή είναι η τελευταία έκδοση της εφαρμογής!")});
    EXPECT_TRUE(driver.errorBoxes.isEmpty());
    EXPECT_TRUE(
        LogLines().last().endsWith(QStringLiteral("-About to connect. User:") + QString::fromStdString(teacher.login)));
    // The button was disabled during the login and is enabled again after the refusal.
    EXPECT_FALSE(buttonDuringLogin);
    EXPECT_TRUE(first->but1()->isEnabled());

    // Again, as a student.
    const server::test::DemoLogin student = Demo("student");
    driver.AnswerLogin(QString::fromStdString(student.login), QString::fromStdString(student.password));
    MainWindowView seen;
    // The handler ignores the main window until its login has ended, then records the view and
    // closes the window through its close button.
    driver.On("velmora::TMainF", [&seen](QWidget* w) {
        auto* main = static_cast<TMainF*>(w);
        if (!main->LoginDone()) return false;
        seen = ViewOf(*main);
        QTimer::singleShot(0, main->btnClose(), &QPushButton::click);
        return true;
    });
    first->but1()->click();
    // Two logins went through the driver: the wrong teacher, then the student.
    EXPECT_EQ(driver.logins, 2);
    EXPECT_TRUE(seen.loggedIn);
    EXPECT_TRUE(seen.student);
    EXPECT_EQ(seen.id, QString::fromStdString(student.login));
    // Still only the refusal's message; the student's login added none.
    EXPECT_EQ(driver.messages.size(), 1);
    EXPECT_TRUE(LogLines().last().endsWith(QStringLiteral("-Connection Established")));
    EXPECT_EQ(session.DM1X(), nullptr);
}

TEST_F(ShellServerTest, UnknownUserIsRefused) {
    StartServer();
    UsePort(port());
    driver.AnswerLogin(QStringLiteral("zz99999"), QStringLiteral("abc12345"));
    window = std::make_unique<TMainF>(session);
    window->show();
    ASSERT_TRUE(WaitFor([this] { return window->LoginDone(); }, 30000));
    EXPECT_FALSE(session.LoggedIn());
    EXPECT_TRUE(session.LoginUser().isEmpty());
    ASSERT_EQ(driver.messages.size(), 1);
    EXPECT_TRUE(driver.messages[0].startsWith(QStringLiteral("Εσφαλμένο UserName/Password")));
    // After the refusal the main window closes itself within 5 s.
    EXPECT_TRUE(WaitFor([this] { return !window->isVisible(); }, 5000));
}

// The client enciphers by its port: a relay on a port of the range (when
// one is free) carries the traffic to an enciphering server; 7768 is plain.
TEST_F(ShellServerTest, EncipheredPortsLogIn) {
    const struct {
        int port;
        bool enciphered;
    } cases[] = {{7768, false}, {7771, true}, {7774, true}, {7779, true}};
    int tried = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.port);
        StopServer();
        // The server restarts for each case, so its cipher matches the case.
        StartServer(c.enciphered);
        PortRelay relay(c.port, port());
        // A taken port skips only its own case; the test is skipped only when none of the four
        // could be tried.
        if (!relay.ok()) {
            std::cout << "port " << c.port << " is taken; case skipped\n";
            continue;
        }
        ++tried;
        UsePort(c.port);
        ASSERT_TRUE(LogIn("teacher"));
        EXPECT_EQ(session.EncMode(), c.enciphered ? TrafficMode::Enciphered : TrafficMode::Plain);
        // The session and its data module's connection agree on the mode chosen by the port.
        EXPECT_EQ(session.DM1X()->ACS1()->EncMode(), c.enciphered ? TrafficMode::Enciphered : TrafficMode::Plain);
        EXPECT_EQ(session.UserCategory(), Category::Staff);
        EXPECT_FALSE(SelectStr(session, QStringLiteral("select EPI from STAFF where ID=") + QStringLiteral("'") +
                               session.LoginUser() + QStringLiteral("'"))
                         .isEmpty());
        CloseMainWindow();
    }
    if (tried == 0) GTEST_SKIP() << "no port of 7768, 7771, 7774, 7779 is free";
}

TEST_F(ShellServerTest, AFailedStatementShowsTheServersTextAndTheStatement) {
    StartServer();
    UsePort(port());
    ASSERT_TRUE(LogIn("teacher"));
    // RunEntryPoint returns false when the action inside it fails. The failure shows one error
    // box, and the statement goes to the SQL window hook.
    EXPECT_FALSE(RunEntryPoint([this] { SelectStr(session, QStringLiteral("select NO_SUCH_COLUMN from STAFF")); }));
    ASSERT_EQ(driver.errorBoxes.size(), 1);
    // The database reports the column name in lower case, so the search ignores case.
    EXPECT_TRUE(driver.errorBoxes[0].contains(QStringLiteral("no_such_column"), Qt::CaseInsensitive))
        << driver.errorBoxes[0].toStdString();
    EXPECT_EQ(sqlWindow, QStringList{QStringLiteral("select NO_SUCH_COLUMN from STAFF")});
    // The session goes on.
    EXPECT_EQ(SelectStr(session, QStringLiteral("select 'ok' from DUAL")), QStringLiteral("ok"));
    CloseMainWindow();
}

TEST_F(ShellServerTest, LostConnectionIsToldAndTheUserLogsInAgain) {
    StartServer();
    // A relay on a free port sits between the shell and the server, so the connection can be cut.
    PortRelay relay(0, port());
    ASSERT_TRUE(relay.ok());
    UsePort(relay.port());
    ASSERT_TRUE(LogIn("student"));
    // The relay stops listening first, so the shell cannot reconnect through it once the drop is
    // seen.
    relay.StopListening();
    relay.DropAll();
    ASSERT_TRUE(WaitFor([this] { return !driver.messages.isEmpty(); }, 10000));
    EXPECT_EQ(driver.messages.last(),
              QStringLiteral("Η σύνδεση με τον διακομιστή διακόπηκε.\nΚλείστε το παράθυρο και συνδεθείτε ξανά."));
    // The light turns red and the user's category becomes Lost.
    EXPECT_EQ(window->edColor()->styleSheet(), QStringLiteral("background-color: red;"));
    EXPECT_EQ(session.UserCategory(), Category::Lost);
    // A statement now fails with a clear text instead of crashing.
    EXPECT_FALSE(RunEntryPoint([this] { LoadServerTexts(session); }));
    ASSERT_EQ(driver.errorBoxes.size(), 1);
    EXPECT_FALSE(driver.errorBoxes[0].isEmpty());
    CloseMainWindow();
    // Closing the window logs "Connection Lost" as the last line.
    EXPECT_TRUE(LogLines().last().endsWith(QStringLiteral("-Connection Lost")));

    // Straight to the server this time.
    UsePort(port());
    EXPECT_TRUE(LogIn("student"));
    CloseMainWindow();
}

// The server goes away and takes connections again at once (a restart):
// the next action shows one message, not a refused re-login under a second
// lost connection.
TEST_F(ShellServerTest, AfterAServerRestartOneActionShowsOneMessage) {
    StartServer();
    PortRelay relay(0, port());
    ASSERT_TRUE(relay.ok());
    UsePort(relay.port());
    ASSERT_TRUE(LogIn("student"));
    // Here the relay keeps listening, so a reconnect would succeed, as after a server restart.
    relay.DropAll();
    ASSERT_TRUE(WaitFor([this] { return !driver.messages.isEmpty(); }, 10000));
    // Clears the lost-connection message, so only what the next action causes is counted.
    driver.messages.clear();
    driver.errorBoxes.clear();
    EXPECT_FALSE(RunEntryPoint([this] { SelectStr(session, QStringLiteral("select 'ok' from DUAL")); }));
    // Whatever else would come, comes from the event loop.
    WaitFor([this] { return driver.messages.size() + driver.errorBoxes.size() > 1; }, 1500);
    const QStringList shown = driver.errorBoxes + driver.messages;
    ASSERT_EQ(shown.size(), 1) << shown.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(shown[0], QStringLiteral("Δεν υπάρχει σύνδεση με τον διακομιστή."));
    CloseMainWindow();
}

TEST_F(ShellServerTest, PasswordChangeReachesTheAccount) {
    StartServer();
    UsePort(port());
    // Checks a password against the bcrypt hash in the given column, with crypt taking the stored
    // hash as its salt. Quotes are doubled so that new'pw123 stays one literal.
    auto matches = [this](const QString& column, const QString& login, const QString& password) {
        QString quoted = password;
        quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
        return Admin("select (" + column + " = crypt('" + quoted + "', " + column +
                     "))::int from dt.eaccount where login = '" + login + "'") == QStringLiteral("1");
    };

    // A student: one password, for the application and e-mail.
    ASSERT_TRUE(LogIn("student"));
    {
        TxChPasswF change(session);
        change.show();
        // A student sees no application-password panel; the second panel changes the single
        // password.
        EXPECT_FALSE(change.pnlPass1()->isVisible());
        change.Pass21()->setText(QStringLiteral("new'pw123"));
        change.Pass22()->setText(QStringLiteral("new'pw123"));
        change.Button3()->click();
        EXPECT_EQ(driver.messages, QStringList{QStringLiteral("Η αλλαγή Password έγινε!!!")});
        // Both the application and the e-mail hash now match the new password.
        EXPECT_TRUE(matches(QStringLiteral("app_passw"), session.LoginUser(), QStringLiteral("new'pw123")));
        EXPECT_TRUE(matches(QStringLiteral("email_passw"), session.LoginUser(), QStringLiteral("new'pw123")));
    }
    CloseMainWindow();
    // The new password logs in.
    EXPECT_TRUE(LogIn("student", QStringLiteral("new'pw123")));
    CloseMainWindow();

    // Staff: the application password alone.
    driver.messages.clear();
    ASSERT_TRUE(LogIn("teacher"));
    const QString teacherPassword = QString::fromStdString(Demo("teacher").password);
    {
        TxChPasswF change(session);
        change.show();
        // Staff see the first panel. Button1 changes app_passw alone, so email_passw keeps the
        // demo password.
        EXPECT_TRUE(change.pnlPass1()->isVisible());
        change.Pass11()->setText(QStringLiteral("app456xyz"));
        change.Pass12()->setText(QStringLiteral("app456xyz"));
        change.Button1()->click();
        EXPECT_EQ(driver.messages, QStringList{QStringLiteral("Η αλλαγή Password έγινε!!!")});
        EXPECT_TRUE(matches(QStringLiteral("app_passw"), session.LoginUser(), QStringLiteral("app456xyz")));
        EXPECT_TRUE(matches(QStringLiteral("email_passw"), session.LoginUser(), teacherPassword));
    }
    CloseMainWindow();
    EXPECT_TRUE(driver.errorBoxes.isEmpty());
}

TEST_F(ShellServerTest, RoleButtonsOpenTheirWindowsOrSaySoPlainly) {
    StartServer();
    UsePort(port());
    ASSERT_TRUE(LogIn("student"));
    const QString registrations =
        QStringLiteral("select count(*) from dt.studreg where upper(stid) = '") + session.LoginUser() + "'";
    const QString before = Admin(registrations);
    QList<MainActionArgs> opened;
    // The lab-groups action is routed to a handler that records its arguments instead of opening a
    // window.
    session.SetMainActionHandler(MainAction::kLabGroups,
                                 [&opened](const MainActionArgs& args) { opened.append(args); });
    // Of the five buttons, four answer with a message each, and one reaches the lab-groups
    // handler.
    for (QPushButton* button : {window->btnInDhlosh(), window->btnShowMyDEGS(), window->btnViewDhloseis(),
                                window->btnShowDeptPrg(), window->BitBtn3()}) {
        button->click();
    }
    session.SetMainActionHandler(MainAction::kLabGroups, nullptr);
    EXPECT_EQ(driver.messages,
              (QStringList{DeclarationWindowMissingText(), WindowNotAvailableText(QStringLiteral("Οι βαθμοί μου")),
                           WindowNotAvailableText(QStringLiteral("Παλαιότερες Δηλώσεις Μαθημάτων")),
                           WindowNotAvailableText(QStringLiteral("Πρόγραμμα Σπουδών"))}));
    // The declaration button opened no window, so the student's registrations are unchanged.
    EXPECT_EQ(Admin(registrations), before);  // no window, nothing written
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].login, session.LoginUser());
    // The handler receives the login, the department (the login's first two characters) and that
    // department's registration period.
    EXPECT_EQ(opened[0].deptCode, session.LoginUser().left(2));
    EXPECT_EQ(opened[0].regPeriod,
              Admin("select reg_period::text from dt.dept where id = '" + session.LoginUser().left(2) + "'"));

    // The options button pops the menu up where the mouse was released; the
    // password item opens its window.
    QTest::mouseRelease(window->SBDAR2(), Qt::LeftButton, Qt::NoModifier, QPoint(3, 4));
    // Releasing the mouse on the options button pops up the menu.
    EXPECT_TRUE(window->PM1()->isVisible());
    window->PM1()->hide();
    bool passwordWindow = false;
    driver.On("velmora::TxChPasswF", [&passwordWindow](QWidget* w) {
        passwordWindow = true;
        // The password window is rejected through a zero-delay timer, so its modal loop can start
        // and then end.
        QTimer::singleShot(0, w, [w] { static_cast<QDialog*>(w)->reject(); });
        return true;
    });
    // PM1Click(1) opens the password window, as passwordWindow confirms.
    window->PM1Click(1);
    EXPECT_TRUE(passwordWindow);
    CloseMainWindow();

    // The student-only buttons do nothing for staff.
    driver.messages.clear();
    ASSERT_TRUE(LogIn("teacher"));
    window->btnShowMyDEGS()->click();
    window->btnViewDhloseis()->click();
    // The student-only buttons show nothing for staff.
    EXPECT_TRUE(driver.messages.isEmpty());
    window->MyClasses()->click();
    EXPECT_EQ(driver.messages, QStringList{WindowNotAvailableText(QStringLiteral("Οι Τάξεις Μου"))});
    CloseMainWindow();
}

// The shared lists are master combo boxes of the hidden module: the fixed
// list at once, the server's on the first load only; a window's box copies
// its master's items and selection.
TEST_F(ShellServerTest, SharedListsAreMasterComboBoxesOfTheHiddenModule) {
    StartServer();
    UsePort(port());
    // CreateDMALLF returns the same hidden module on every call, even before any login.
    TDMALLF* module = CreateDMALLF(session);
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(CreateDMALLF(session), module);
    EXPECT_FALSE(module->isVisible());
    // The fixed list is filled at creation, with its first value selected and at most 8 visible
    // items.
    TETwwDBCBox1* kinds = module->MasterBox(QStringLiteral("dbc_ANAK_AFORA_TYPE"));
    ASSERT_NE(kinds, nullptr);
    EXPECT_EQ(kinds->currentText(), QStringLiteral("Μάθημα"));
    EXPECT_EQ(kinds->Value(), QStringLiteral("1"));
    EXPECT_EQ(kinds->maxVisibleItems(), 8);
    EXPECT_EQ(module->MasterBox(QStringLiteral("no_such_list")), nullptr);
    TETwwDBCBox1* depts = module->MasterBox(QStringLiteral("dbc_DEPT1"));
    ASSERT_NE(depts, nullptr);
    // The server's list stays empty until it is loaded after a login.
    EXPECT_EQ(depts->count(), 0);

    ASSERT_TRUE(LogIn("teacher"));
    module->LoadLookupLists();
    // Expected items are "id-name", a tab, then the id. They are ordered by typsxolh and id,
    // leaving out typsxolh 9.
    const QStringList expected =
        QString(Admin("select string_agg(id || '-' || name || chr(9) || id, chr(10) order by typsxolh, id) "
                      "from dt.dept where typsxolh <> 9"))
            .split(QLatin1Char('\n'));
    EXPECT_EQ(depts->Items(), expected);
    // No item is selected after the load.
    EXPECT_EQ(depts->currentIndex(), -1);
    // Codes added on the server meanwhile wait for the next run.
    AdminExec("update dt.dept set name = name || ' (νέο)' where typsxolh <> 9");
    // A second load keeps the first load's items, so the renamed departments are not seen.
    module->LoadLookupLists();
    EXPECT_EQ(depts->Items(), expected);

    // A box given a master copies the master's items and selected value when Loaded runs.
    TETwwDBCBox1 copy;
    copy.SetzMastCB(kinds);
    copy.Loaded();
    EXPECT_EQ(copy.Items(), kinds->Items());
    EXPECT_EQ(copy.Value(), QStringLiteral("1"));
    CloseMainWindow();
}

TEST_F(ShellServerTest, ServerCodeOfTheStudentsOwnDeclarationOnly) {
    StartServer();
    UsePort(port());
    const QString own = QString::fromStdString(Demo("finalised-student").login);
    const QString other = QString::fromStdString(Demo("student").login);
    const QString ownReg =
        Admin("select min(id)::text from dt.studreg where upper(stid) = '" + own + "' and finalized = 1");
    ASSERT_FALSE(ownReg.isEmpty());
    ASSERT_TRUE(LogIn("finalised-student"));
    const QString code =
        RequestServerCode(session, QStringLiteral("3"), QString(),
                          QStringLiteral("DHL,") + own + QLatin1Char(',') + ownReg, QStringLiteral("G3P2"));
    EXPECT_FALSE(code.isEmpty());
    // Another student's declaration: the server gives no code, and the late
    // answer of an earlier request does not stand in for it.
    MyACSCodedMessage(session, 13003, QStringLiteral("LATE-ANSWER-OF-AN-EARLIER-PRINT"));
    EXPECT_EQ(RequestServerCode(session, QStringLiteral("3"), QString(),
                                QStringLiteral("DHL,") + other + QLatin1Char(',') + ownReg, QStringLiteral("G3P2")),
              QString());
    CloseMainWindow();
    EXPECT_TRUE(driver.errorBoxes.isEmpty());
}

TEST_F(ShellServerTest, ScreenshotOfTheStudentsMainWindow) {
    StartServer();
    UsePort(port());
    ASSERT_TRUE(LogIn("student"));
    const QImage shot = window->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    const QString dir = QStringLiteral(VELMORA_SHELL_ARTIFACT_DIR);
    ASSERT_TRUE(QDir().mkpath(dir));
    // The run under Xvfb names its own file (see tests/shell/CMakeLists.txt).
    const QString name = qEnvironmentVariable("VELMORA_SHELL_ARTIFACT_NAME", QStringLiteral("main-window-student.png"));
    const QString path = dir + QLatin1Char('/') + name;
    ASSERT_TRUE(shot.save(path, "PNG"));
    std::cout << "screenshot: " << path.toStdString() << '\n';
    RecordProperty("screenshot", path.toStdString());
    const QImage back(path);
    // The saved image has the window's size in device pixels.
    EXPECT_EQ(back.size(), window->size() * window->devicePixelRatio());
    // What the student sees: the caption, who he is, his buttons, and no
    // blank strip between them and the bottom panel.
    const MainWindowView view = ViewOf(*window);
    EXPECT_TRUE(view.title.startsWith(QStringLiteral("Σπουδαστές On-Line "))) << view.title.toStdString();
    EXPECT_EQ(view.id, QString::fromStdString(Demo("student").login));
    EXPECT_FALSE(view.name.isEmpty());
    EXPECT_TRUE(view.student);
    EXPECT_FALSE(view.info);
    EXPECT_EQ(window->btnInDhlosh()->text(), QStringLiteral("Καταχώρηση Νέας Δήλωσης Μαθημάτων"));
    EXPECT_TRUE(window->btnInDhlosh()->isVisible());
    const int studBottom = window->pnlStud()->geometry().bottom();
    // The gap between the student panel's bottom and the bottom panel's top is at most 2 px, and
    // the bottom panel reaches the window's last row.
    EXPECT_LE(window->pnlBot()->geometry().top() - studBottom - 1, 2)
        << "blank strip of " << window->pnlBot()->geometry().top() - studBottom - 1 << " px";
    EXPECT_EQ(window->pnlBot()->geometry().bottom(), window->height() - 1);
    CloseMainWindow();
}

}  // namespace
}  // namespace velmora
