// Delivery notices in the real program: a teacher delivers a kind through
// the records server; the student logs in, sees "Νέοι βαθμοί: ..." in his
// main window until he opens his grades; another student sees nothing of it.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <memory>

#include "app/window_libraries.h"
#include "data/client_socket.h"
#include "data/session.h"
#include "data/sql_helpers.h"
#include "data/statements.h"
#include "server_fixture.h"
#include "shell/connection.h"
#include "shell/first_window.h"
#include "shell/main_window.h"
#include "shell_test_support.h"
#include "student/grades_window.h"
#include "tests/data/test_login.h"

namespace velmora {
namespace {

using testing::ModalDriver;
using testing::ShellEnvironment;
using testing::WaitFor;

class NoticesTest : public server::test::ServerTest {
protected:
    void SetUp() override {
        testing::TestApp();
        ServerTest::SetUp();
        StartServer();
        env.WriteNamedParams({QStringLiteral("QV3EP_ASTA_Host=127.0.0.1"),
                              QStringLiteral("QV3EP_ASTA_Port=%1").arg(port()),
                              QStringLiteral("QV3EP_ASTA_CipherKey=") + QString::fromLatin1(kScrambledKey)});
        first = std::make_unique<TFirstF>(session);
        first->show();
    }
    void TearDown() override {
        window.reset();
        first.reset();
        teacherSocket.reset();
        ServerTest::TearDown();
    }

    QString Admin(const QString& sql) { return QString::fromStdString(AdminScalar(sql.toStdString())); }

    // The real main window with the program's windows installed, logged in
    // as the demo user of the role.
    bool LogIn(const std::string& role) {
        const server::test::DemoLogin who = Demo(role);
        driver.AnswerLogin(QString::fromStdString(who.login), QString::fromStdString(who.password));
        RegisterWindowLibraries(session);
        window = std::make_unique<TMainF>(session);
        window->show();
        if (!WaitFor([this] { return window->LoginDone(); }, 30000)) ADD_FAILURE() << "login did not end";
        return session.LoggedIn();
    }
    void CloseMainWindow() {
        window->close();
        window.reset();
    }

    // The responsible teacher delivers the kind as the delivery window does:
    // the update inside the user-stamped block, through the records server.
    void Deliver(const std::string& teacherRole, const QString& classCode, int kind) {
        const server::test::DemoLogin who = Demo(teacherRole);
        teacherSocket = std::make_unique<ClientSocket>();
        test::AimAtTestServer(*teacherSocket, port(), who);
        ASSERT_TRUE(test::ActivateAndWaitForLogin(*teacherSocket, teacher)) << who.login;
        teacher.SetLoginUser(QString::fromStdString(who.login));
        teacher.SetUserCategory(Category::Staff);
        teacher.SetLoggedIn(true);
        ExecStamped(teacher, QStringLiteral("update CLASS set DT%1=SYSDATE where ID='%2'").arg(kind).arg(classCode), 1);
    }

    ShellEnvironment env;
    ModalDriver driver;
    ClientSession session;
    std::unique_ptr<TFirstF> first;
    std::unique_ptr<TMainF> window;
    Session teacher;
    std::unique_ptr<ClientSocket> teacherSocket;
};

TEST_F(NoticesTest, TheStudentSeesHisNewGradesUntilHeOpensThem) {
    const QString student = QString::fromStdString(Demo("student").login);
    const QString other = QString::fromStdString(Demo("finalised-student").login);
    const QString teacherLogin = QString::fromStdString(Demo("teacher").login);
    // A class of the teacher in grading with the student in it and kind 2
    // open; built when the demo has none such.
    QString classCode =
        Admin(QStringLiteral(
                  "select min(c.id) from dt.class c join dt.classd d on d.clid = c.id and d.stid = '%1' "
                  "where c.staffid = '%2' and c.state = 1 and c.isactive = '1' and c.dt2 is null and c.dt0 is null "
                  "and c.dtdeg2 >= dt.today()")
                  .arg(student, teacherLogin));
    if (classCode.isEmpty()) {
        classCode = Admin(QStringLiteral("select min(c.id) from dt.class c join dt.classd d on d.clid = c.id "
                                         "and d.stid = '%1' where c.staffid = '%2'")
                              .arg(student, teacherLogin));
        ASSERT_FALSE(classCode.isEmpty());
        AdminExec(QStringLiteral("update dt.class set state = 1, isactive = '1', dt2 = null, dt0 = null, "
                                 "dtdeg2 = dt.today() + 7 where id = '%1'")
                      .arg(classCode)
                      .toStdString());
    }
    // Another student of the class is the one who must see nothing of it.
    AdminExec(
        QStringLiteral("delete from dt.classd where clid = '%1' and stid = '%2'").arg(classCode, other).toStdString());
    const QString course = Admin(QStringLiteral("select p.name from dt.class c join dt.deptprg p on p.id = c.prgid "
                                                "where c.id = '%1'")
                                     .arg(classCode));

    Deliver("teacher", classCode, 2);
    EXPECT_FALSE(Admin(QStringLiteral("select dt2 from dt.class where id = '%1'").arg(classCode)).isEmpty());
    // Exactly the class's students, once each.
    EXPECT_EQ(
        Admin(QStringLiteral("select string_agg(stid || '/' || kind, ',' order by stid) from dt.delivery_notice "
                             "where clid = '%1'")
                  .arg(classCode)),
        Admin(QStringLiteral("select string_agg(stid || '/2', ',' order by stid) from dt.classd where clid = '%1'")
                  .arg(classCode)));
    EXPECT_EQ(Admin(QStringLiteral("select count(*) from dt.delivery_notice where clid <> '%1'").arg(classCode)),
              QStringLiteral("0"));

    // Another student: no line, and the student's notice is out of his reach.
    ASSERT_TRUE(LogIn("finalised-student"));
    EXPECT_TRUE(window->lblNewGrades()->isHidden());
    EXPECT_EQ(SelectStr(session, QStringLiteral("select count(*) from DELIVERY_NOTICE where STID='") + student +
                                     QLatin1Char('\'')),
              QStringLiteral("0"));
    CloseMainWindow();

    ASSERT_TRUE(LogIn("student"));
    EXPECT_TRUE(window->lblNewGrades()->isVisible());
    EXPECT_EQ(window->lblNewGrades()->text(),
              QStringLiteral("Νέοι βαθμοί: ") + course.trimmed() + QStringLiteral(" (Α' Εξεταστική)"));
    // The line is inside the window, above the bottom panel.
    EXPECT_LE(window->lblNewGrades()->geometry().bottom(), window->pnlBot()->geometry().top());

    bool opened = false;
    driver.On("velmora::TQV3DEGF", [&opened](QWidget* w) {
        auto* grades = static_cast<TQV3DEGF*>(w);
        if (grades->edCode()->text().isEmpty()) return false;
        opened = true;
        grades->reject();
        return true;
    });
    window->btnShowMyDEGS()->click();
    EXPECT_TRUE(opened);
    EXPECT_TRUE(window->lblNewGrades()->isHidden());
    EXPECT_EQ(Admin(QStringLiteral("select count(*) from dt.delivery_notice where stid = '%1' and seen is not null")
                        .arg(student)),
              QStringLiteral("1"));
    CloseMainWindow();

    // The next login shows nothing any more.
    ASSERT_TRUE(LogIn("student"));
    EXPECT_TRUE(window->lblNewGrades()->isHidden());
    CloseMainWindow();
    EXPECT_TRUE(driver.errorBoxes.isEmpty()) << driver.errorBoxes.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
}  // namespace velmora
