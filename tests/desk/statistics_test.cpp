// The grade statistics panel on the records server: one statement under the
// teacher's own rights, so a group teacher counts only his groups; a
// student is refused; and a picture of the panel.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QChartView>
#include <QImage>
#include <QLabel>
#include <QTextDocument>

#include <iostream>
#include <memory>

#include "controls/grade_statistics_panel.h"
#include "data/client_socket.h"
#include "data/session.h"
#include "server_fixture.h"
#include "shell_test_support.h"
#include "tests/data/test_login.h"

namespace velmora {
namespace {

class StatisticsTest : public server::test::ServerTest {
protected:
    void SetUp() override {
        testing::TestApp();
        ServerTest::SetUp();
        StartServer();
    }

    // Each login gets its own socket and session, kept in vectors of unique_ptr so that the
    // returned reference stays valid when later logins grow the vectors. EXPECT_TRUE is used
    // instead of ASSERT_TRUE because gtest's ASSERT macros cannot appear in a function that
    // returns a value.
    Session& LogIn(const std::string& role, Category category) {
        const server::test::DemoLogin who = Demo(role);
        sockets.push_back(std::make_unique<ClientSocket>());
        sessions.push_back(std::make_unique<Session>());
        test::AimAtTestServer(*sockets.back(), port(), who);
        EXPECT_TRUE(test::ActivateAndWaitForLogin(*sockets.back(), *sessions.back())) << who.login;
        sessions.back()->SetLoginUser(QString::fromStdString(who.login));
        sessions.back()->SetUserCategory(category);
        sessions.back()->SetLoggedIn(true);
        return *sessions.back();
    }
    void TearDown() override {
        // Sockets are released before the sessions they logged in, and both are released before
        // the base teardown runs.
        sockets.clear();
        sessions.clear();
        ServerTest::TearDown();
    }

    QString Admin(const QString& sql) { return QString::fromStdString(AdminScalar(sql.toStdString())); }
    void AdminDo(const QString& sql) { AdminExec(sql.toStdString()); }

    // A laboratory class of DE in grading whose group 2 TE00001 teaches,
    // half its students moved into group 2; its grades of kind 2 set by
    // hand: 8 in group 2, 4 elsewhere, one of the others missing.
    QString PrepareClass() {
        // Picks the lowest-id DE class in state 1 that has at least four students and a group 2
        // whose staff list holds "TE00001;". Taking the minimum makes the choice repeatable.
        const QString classCode =
            Admin(QStringLiteral("select min(c.id) from dt.class c join dt.clgrp g on g.clid = c.id and g.grp = '2' "
                                 "and position('TE00001;' in coalesce(g.staffids, '')) > 0 "
                                 "where c.deptid = 'DE' and c.state = 1 "
                                 "and (select count(*) from dt.classd d where d.clid = c.id) >= 4"));
        // An empty code means the demo has no such class, and each caller asserts against it.
        if (classCode.isEmpty()) return {};
        // Moves the first half of the rows, by id, into group 2 and the rest into group 1. With 5
        // students, 5/2 = 2 rows go to group 2 and 3 to group 1. Group 1 always keeps at least as
        // many rows as group 2.
        AdminDo(QStringLiteral("update dt.classd set grp = case when id in (select id from dt.classd where clid = '%1' "
                               "order by id limit (select count(*) / 2 from dt.classd where clid = '%1')) "
                               "then '2' else '1' end where clid = '%1'")
                    .arg(classCode));
        AdminDo(QStringLiteral("update dt.classd set deg2 = case when grp = '2' then 8 else 4 end where clid = '%1'")
                    .arg(classCode));
        // Clears the grade of exactly one row outside group 2, so the full class has one missing
        // grade and the group-2 rows have none.
        AdminDo(QStringLiteral("update dt.classd set deg2 = null where id = (select min(id) from dt.classd "
                               "where clid = '%1' and grp is distinct from '2')")
                    .arg(classCode));
        return classCode;
    }

    std::vector<std::unique_ptr<ClientSocket>> sockets;
    std::vector<std::unique_ptr<Session>> sessions;
};

TEST_F(StatisticsTest, TheGroupTeacherCountsOnlyHisGroupsAndTheResponsibleAll) {
    const QString classCode = PrepareClass();
    ASSERT_FALSE(classCode.isEmpty());
    const int inGroup2 =
        Admin(QStringLiteral("select count(*) from dt.classd where clid = '%1' and grp = '2'").arg(classCode)).toInt();
    const int all = Admin(QStringLiteral("select count(*) from dt.classd where clid = '%1'").arg(classCode)).toInt();
    ASSERT_GT(inGroup2, 0);
    // At least two rows lie outside group 2, so one of them is still graded after one grade was
    // cleared.
    ASSERT_GT(all, inGroup2 + 1);
    const QString responsible = Admin(QStringLiteral("select staffid from dt.class where id = '%1'").arg(classCode));
    // The class's responsible staff id is mapped to a demo role. The next line checks the mapping,
    // so a class owned by anyone else fails here.
    const std::string responsibleRole = responsible == QLatin1String("TM00001") ? "teacher" : "teacher-2";
    ASSERT_EQ(QString::fromStdString(Demo(responsibleRole).login), responsible);

    GradeStatisticsPanel groupPanel;
    ASSERT_TRUE(groupPanel.Load(LogIn("group-teacher", Category::Staff), classCode, 2, QStringLiteral("*")))
        << groupPanel.LastError().toStdString();
    // The group teacher sees only group-2 rows, which all hold 8. That gives no missing grades, a
    // mean of exactly 8 and a pass rate of 1.
    EXPECT_EQ(groupPanel.Current().given, inGroup2);
    EXPECT_EQ(groupPanel.Current().missing, 0);
    EXPECT_DOUBLE_EQ(groupPanel.Current().mean, 8.0);
    EXPECT_DOUBLE_EQ(groupPanel.Current().passRate, 1.0);

    GradeStatisticsPanel panel;
    ASSERT_TRUE(panel.Load(LogIn(responsibleRole, Category::Staff), classCode, 2, QStringLiteral("*")))
        << panel.LastError().toStdString();
    EXPECT_EQ(panel.Current().given, all - 1);
    EXPECT_EQ(panel.Current().missing, 1);
    // Example: with 4 students there are 2 rows in group 2, plus 1 graded and 1 ungraded row
    // elsewhere. The mean is (16 + 4) / 3 ≈ 6.67.
    EXPECT_DOUBLE_EQ(panel.Current().mean, (8.0 * inGroup2 + 4.0 * (all - 1 - inGroup2)) / (all - 1));
    // The expected bin indices are twice the grade: 8 falls in bins[16] and 4 in bins[8].
    EXPECT_EQ(panel.Current().bins[16], inGroup2);
    EXPECT_EQ(panel.Current().bins[8], all - 1 - inGroup2);
    // The group text narrows the class to the groups named.
    GradeStatisticsPanel group2;
    // sessions.back() is the responsible teacher's session, because that was the last LogIn. The
    // group text "2" must give the same count as the group teacher's view.
    ASSERT_TRUE(group2.Load(*sessions.back(), classCode, 2, QStringLiteral("2")));
    EXPECT_EQ(group2.Current().given, inGroup2);
    // Earlier periods of the course: the rows of its earlier classes the
    // responsible teacher taught or whose group he teaches, counted by hand.
    const int earlier =
        Admin(QStringLiteral("select count(*) from dt.classd d join dt.class o on o.id = d.clid "
                             "join dt.class c on c.id = '%1' and o.prgid = c.prgid and o.peridsort < c.peridsort "
                             "where o.staffid = '%2' or exists (select 1 from dt.clgrp g where g.clid = o.id "
                             "and g.grp = d.grp and position('%2;' in coalesce(g.staffids, '')) > 0)")
                  .arg(classCode, responsible))
            .toInt();
    // The earlier figure covers every row, graded or not, of earlier classes of the same course
    // (same prgid, lower peridsort). A row counts if the responsible teacher owned its class or
    // teaches its group.
    EXPECT_EQ(panel.Earlier().given + panel.Earlier().missing, earlier);
}

TEST_F(StatisticsTest, AStudentIsRefusedTheStatistics) {
    const QString classCode = PrepareClass();
    ASSERT_FALSE(classCode.isEmpty());
    GradeStatisticsPanel panel;
    // The student's load fails and its counts stay at zero.
    EXPECT_FALSE(panel.Load(LogIn("student", Category::Student), classCode, 2, QStringLiteral("*")));
    EXPECT_TRUE(panel.LastError().contains(QStringLiteral("permission denied"))) << panel.LastError().toStdString();
    EXPECT_EQ(panel.Current().given, 0);
}

TEST_F(StatisticsTest, ScreenshotOfThePanel) {
    const QString classCode = PrepareClass();
    ASSERT_FALSE(classCode.isEmpty());
    const QString responsible = Admin(QStringLiteral("select staffid from dt.class where id = '%1'").arg(classCode));
    GradeStatisticsPanel panel;
    panel.resize(900, 520);
    ASSERT_TRUE(panel.Load(LogIn(responsible == QLatin1String("TM00001") ? "teacher" : "teacher-2", Category::Staff),
                           classCode, 2, QStringLiteral("*")));
    panel.show();
    // Lets pending show and layout events run, so the grab captures the laid-out panel and chart.
    QApplication::processEvents();
    // The directory comes from a build-time macro. The file name can be overridden through
    // VELMORA_STATISTICS_ARTIFACT_NAME.
    const QString dir = QStringLiteral(VELMORA_DESK_ARTIFACT_DIR);
    ASSERT_TRUE(QDir().mkpath(dir));
    const QString path =
        dir + QLatin1Char('/') +
        qEnvironmentVariable("VELMORA_STATISTICS_ARTIFACT_NAME", QStringLiteral("grade-statistics.png"));
    const QImage shot = panel.grab().toImage();
    ASSERT_FALSE(shot.isNull());
    ASSERT_TRUE(shot.save(path, "PNG"));
    std::cout << "screenshot: " << path.toStdString() << '\n';
    // What the teacher reads: the class's graded and ungraded rows as the
    // database holds them (one row was left without a grade).
    const QString given = Admin(
        QStringLiteral("select count(*) from dt.classd where clid = '%1' and deg2 is not null").arg(classCode));
    // The summary label holds HTML, so it is passed through a text document to compare plain text.
    QTextDocument summary;
    summary.setHtml(panel.Summary()->text());
    // Non-breaking spaces in the rendered text become ordinary spaces, so the checks below can
    // match "Βαθμοί: N".
    const QString shown = summary.toPlainText().replace(QChar(0xA0), QLatin1Char(' '));
    EXPECT_TRUE(shown.contains(QStringLiteral("Βαθμοί: ") + given)) << shown.toStdString();
    // Exactly one row was left without a grade by PrepareClass.
    EXPECT_TRUE(shown.contains(QStringLiteral("Χωρίς βαθμό: 1"))) << shown.toStdString();
    EXPECT_TRUE(panel.Summary()->isVisible());
    EXPECT_TRUE(panel.ChartView()->isVisible());
}

}  // namespace
}  // namespace velmora
