// The records, class queries and the declaration entry against a real
// records server on its own clone of the demo institute.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <fstream>
#include <memory>
#include <sstream>

#include "cluster_info.h"
#include "data/client_socket.h"
#include "tests/data/test_login.h"
#include "data/data_hooks.h"
#include "data/lookup_tables.h"
#include "data/query_dataset.h"
#include "data/sql_helpers.h"
#include "data/statements.h"
#include "domain/class_record.h"
#include "domain/course_grades.h"
#include "domain/eligibility.h"
#include "domain/periods.h"
#include "domain/records.h"
#include "domain/registration.h"
#include "domain_test_support.h"
#include "server_fixture.h"
#include "util/dates.h"
#include "util/startup.h"
#include "util/strings.h"

namespace velmora {
namespace {

// Built once, on the first call, and kept for the whole run. QCoreApplication keeps referring to
// argc and argv, so they are static too.
QCoreApplication& TestApp() {
    static int argc = 1;
    static char name[] = "domain_server_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// Every demo login with its password, from the test cluster's list.
server::test::DemoLogin DemoLoginOf(const std::string& login) {
    // Each line is role,login,password. A trailing carriage return is cut off the password so the
    // file can have Windows line endings. An unknown login or a missing cluster throws, and the
    // case fails.
    const auto cluster = db::readClusterInfo(VELMORA_PGCLUSTER_FILE);
    if (!cluster) throw std::runtime_error("no test cluster");
    std::ifstream in(cluster->dir + "/demo-logins.csv");
    std::string line;
    while (std::getline(in, line)) {
        std::stringstream fields(line);
        std::string role, who, password;
        std::getline(fields, role, ',');
        std::getline(fields, who, ',');
        std::getline(fields, password, ',');
        while (!password.empty() && password.back() == '\r') password.pop_back();
        if (who == login) return {who, password};
    }
    throw std::runtime_error("no demo login " + login);
}

// Each case starts its own server. The two hooks collect what the client would show in its SQL
// window and its message box, and the opener records "student/registration" instead of opening a
// window.
class DomainServerTest : public server::test::ServerTest {
protected:
    void SetUp() override {
        TestApp();
        ServerTest::SetUp();
        StartServer();
        SetShowSQLTextHook([this](const QString& text) { sqlWindow.append(text); });
        SetShowMessHook([this](const QString& text) { messages.append(text); });
        Init_DMALL(session);
        opener = [this](const QString& student, const QString& registration) {
            opened.append(student + QLatin1Char('/') + registration);
        };
    }

    // The hooks capture this fixture, so they are cleared before it goes away.
    void TearDown() override {
        socket.reset();
        SetShowSQLTextHook(nullptr);
        SetShowMessHook(nullptr);
        DebugLevel = 0;  // some cases show every statement
        ServerTest::TearDown();
    }

    bool LogIn(const std::string& role) { return LogInAs(Demo(role)); }

    // A new socket replaces the last one, so a case may log in more than once. The session is
    // filled only when the login is confirmed.
    bool LogInAs(const server::test::DemoLogin& who) {
        me = QString::fromStdString(who.login);
        socket = std::make_unique<ClientSocket>();
        test::AimAtTestServer(*socket, port(), who);
        return test::ActivateAndWaitForLogin(*socket, session);
    }

    // What the login step keeps of a student: his department row and the
    // STATE of his own record.
    QString LogInStudent(const server::test::DemoLogin& who) {
        EXPECT_TRUE(LogInAs(who));
        // The department key is the first two characters of the login.
        DeptOb(session).LoadByKey(session, me.left(2), true);
        return SelectStr(session, QStringLiteral("select STATE from STUD where ID=") + SQLQuote(me));
    }

    // These go through the admin connection to the dt schema and bypass the client's session and
    // rights.
    QString Admin(const QString& sql) { return QString::fromStdString(AdminScalar(sql.toStdString())); }
    void AdminDo(const QString& sql) { AdminExec(sql.toStdString()); }

    QString CurrentPeriodOf(const QString& dept) {
        return Admin(QStringLiteral("select reg_period from dt.dept where id = '%1'").arg(dept));
    }
    int RegistrationsOf(const QString& student, const QString& period) {
        return Admin(QStringLiteral("select count(*) from dt.studreg where stid = '%1' and perid = '%2'")
                         .arg(student, period))
            .toInt();
    }

    // Only the latest login's socket is kept.
    std::unique_ptr<ClientSocket> socket;
    QString me;
    QStringList sqlWindow;
    QStringList messages;
    QStringList opened;
    DeclarationWindowOpener opener;
    // Records are loaded through it, one session per case.
    Session session;  // the test's own session
};

// ---- Periods: the client's texts and keys agree with the server's

TEST_F(DomainServerTest, PeriodTextsAndSortKeysAgreeWithTheServer) {
    ASSERT_TRUE(LogIn("teacher"));
    QStringList rows;
    // Each row comes back as fields joined by "|", hence the split below.
    ASSERT_GT(SelectList(session, QStringLiteral("select distinct PERID, DEPTID, PERIDSORT, F_PERDSC(PERID, DEPTID) from CLASS"),
                         QStringLiteral("*"), &rows),
              10);
    QStringList departments;
    for (const QString& row : rows) {
        const QStringList v = row.split(QLatin1Char('|'));
        ASSERT_EQ(v.size(), 4) << row.toStdString();
        // The client's year text, a blank and the period name must equal the server's F_PERDSC
        // text, and the sort key must equal PERIDSORT.
        EXPECT_EQ(PerYearText(v[1], v[0]) + QLatin1Char(' ') + PerName(v[1], v[0]), v[3]) << row.toStdString();
        EXPECT_EQ(QString::number(PerSortKey(v[0])), v[2]) << row.toStdString();
        if (!departments.contains(v[1])) departments.append(v[1]);
    }
    departments.sort();
    // The distinct departments come out as exactly DE, DN and DT.
    EXPECT_EQ(departments, (QStringList{QStringLiteral("DE"), QStringLiteral("DN"), QStringLiteral("DT")}));
}

// ---- Grades: the client's part grade agrees with the server's

TEST_F(DomainServerTest, GradeOfCourseAgreesWithTheServersGradeOfEveryClass) {
    ASSERT_TRUE(LogIn("student"));
    auto grades = NewQuery(session);
    ASSERT_TRUE(OpenSQL(*grades, QStringLiteral("select * from STGRAD where STID=") + SQLQuote(me)));
    QStringList rows;
    // F_STUD_CLASSDEG is the server's grade for this student in each DE class.
    ASSERT_GT(SelectList(session, QStringLiteral("select c1.PRGID, F_STUD_CLASSDEG(") + SQLQuote(me) +
                             QStringLiteral(", c1.ID) from CLASS c1 where c1.DEPTID='DE'"),
                         QStringLiteral("*"), &rows),
              10);
    int passedParts = 0;
    for (const QString& row : rows) {
        const QString course = row.section(QLatin1Char('|'), 0, 0);
        const double server = StrFloat(row.section(QLatin1Char('|'), 1, 1));
        const double client = GradeOfCourse(course, *grades);
        // The server answers 0 where the client finds no row (-1).
        EXPECT_DOUBLE_EQ(client < 0 ? 0 : client, server) << row.toStdString();
        if (CoursePassed(course, *grades)) ++passedParts;
    }
    // At least one part must pass, or the comparison above could pass with every grade 0.
    EXPECT_GT(passedParts, 0);  // the demo student has passed courses
}

// ---- Class caption and groups

TEST_F(DomainServerTest, ClassCaptionOfARealClassAndOfAnUnknownCode) {
    ASSERT_TRUE(LogIn("teacher"));
    const QString id = Admin(QStringLiteral("select id from dt.class where deptid = 'DE' order by id limit 1"));
    ASSERT_FALSE(id.isEmpty());
    const QString name = Admin(QStringLiteral("select name from dt.class where id = '%1'").arg(id));
    const QString period =
        Admin(QStringLiteral("select dt.f_perdsc(perid, deptid) from dt.class where id = '%1'").arg(id));
    ASSERT_FALSE(name.isEmpty());
    ASSERT_FALSE(period.isEmpty());
    // The caption is code, name and period joined by " # ". An unknown code keeps the code with an
    // empty name and period.
    EXPECT_EQ(ClassCaption(session, id), id + QStringLiteral(" # ") + name + QStringLiteral(" # ") + period);
    EXPECT_EQ(ClassCaption(session, QStringLiteral("DE9990000")), QStringLiteral("DE9990000 #  # "));
    // A code that would end the statement early is only a literal.
    EXPECT_EQ(ClassCaption(session, QStringLiteral("X' or '1'='1")), QStringLiteral("X' or '1'='1 #  # "));
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(DomainServerTest, ClassCaptionOfAFailingStatementIsQuestionMarks) {
    ASSERT_TRUE(LogIn("teacher"));
    // Renaming the function the caption query calls makes that query fail.
    AdminDo(QStringLiteral("ALTER FUNCTION dt.f_perdsc(text, text) RENAME TO f_perdsc_gone"));
    const QString id = Admin(QStringLiteral("select id from dt.class order by id limit 1"));
    // Twelve question marks stand for a failed query, which the query layer shows once in the SQL
    // window.
    EXPECT_EQ(ClassCaption(session, id), QStringLiteral("????????????"));
    ASSERT_EQ(sqlWindow.size(), 1);  // the query layer showed the statement
    EXPECT_TRUE(sqlWindow.at(0).contains(
        QStringLiteral("F_PERDSC(c1.PERID, c1.DEPTID) as FPERDSC from CLASS c1 where ID='") + id + QLatin1Char('\'')));
}

TEST_F(DomainServerTest, ClassGroupsTextListsTheGroupsInOrder) {
    ASSERT_TRUE(LogIn("teacher"));
    const QString id =
        Admin(QStringLiteral("select clid from dt.clgrp group by clid having count(*) = 3 order by clid limit 1"));
    ASSERT_FALSE(id.isEmpty());
    EXPECT_EQ(
        ClassGroupsText(session, id),
        Admin(QStringLiteral("select string_agg(grp, ',' order by grp) from dt.clgrp where clid = '%1'").arg(id)));
    EXPECT_EQ(ClassGroupsText(session, id), QStringLiteral("1,2,3"));
    // A group name with a blank is quoted.
    AdminDo(QStringLiteral("update dt.clgrp set grp = 'Α 2' where clid = '%1' and grp = '2'").arg(id));
    // "Α 2" now sorts after the digits, and its blank makes it quoted.
    EXPECT_EQ(ClassGroupsText(session, id), QStringLiteral("1,3,\"Α 2\""));
    EXPECT_EQ(ClassGroupsText(session, QStringLiteral("DE9990000")), QString());
}

// ---- Grade-change check on real class rows

class GradeChangeServerTest : public DomainServerTest {
protected:
    // Takes one of the teacher's state-1 classes and opens it fully: active, nothing delivered,
    // deadline 1 today, deadline 2 in ten days and no deadline 3.
    void SetUp() override {
        DomainServerTest::SetUp();
        ASSERT_TRUE(LogIn("teacher"));
        classId = Admin(
            QStringLiteral("select id from dt.class where staffid = '%1' and state = 1 order by id limit 1").arg(me));
        ASSERT_FALSE(classId.isEmpty());
        // An open class: active, in grading, nothing delivered, deadlines ahead.
        AdminDo(QStringLiteral(
                    "update dt.class set isactive = '1', state = 1, dt0 = null, dt1 = null, dt2 = null, dt3 = null, "
                    "dtdeg1 = current_date, dtdeg2 = current_date + 10, dtdeg3 = null where id = '%1'")
                    .arg(classId));
        today = ServerDay(session, true);
        ASSERT_TRUE(today.isValid());
    }

    void SetClass(const QString& assignments) {
        // The text goes straight into the update, so each call changes only the columns it names.
        AdminDo(QStringLiteral("update dt.class set %1 where id = '%2'").arg(assignments, classId));
    }

    // The answer and the messages of one check.
    std::pair<bool, QStringList> Check(int kind) {
        // Cleared, so the pair holds only this check's messages.
        messages.clear();
        const bool allowed = ClassGradeChangeAllowed(session, classId, me, kind);
        return {allowed, messages};
    }

    QString classId;
    QDate today;
};

TEST_F(GradeChangeServerTest, AnOpenClassAllowsEveryKindUntilItsDeadline) {
    // Kind 3 has no deadline and is still allowed, while kind 4 is refused without a message. A
    // deadline of yesterday refuses kind 1 with that date, and kind 2 is unaffected.
    for (int kind = 1; kind <= 3; ++kind) EXPECT_EQ(Check(kind), std::make_pair(true, QStringList())) << kind;
    EXPECT_EQ(Check(4), std::make_pair(false, QStringList()));
    SetClass(QStringLiteral("dtdeg1 = current_date - 1"));
    EXPECT_EQ(Check(1), std::make_pair(false, QStringList{DeadlinePassedText(DateStr(today.addDays(-1)))}));
    EXPECT_TRUE(Check(2).first);
}

// The changes pile up through the case, and each later refusal wins over the ones before it. With
// the final grade and kind 2 both delivered, kind 2 shows only its own delivery, date and time.
// State 2 then outranks the deliveries, and the inactive flag outranks the state.
TEST_F(GradeChangeServerTest, DeliveriesStateAndActiveFlagRefuseWithTheirMessages) {
    SetClass(QStringLiteral("dt2 = current_date - 1 + time '10:15:00'"));
    const QString delivered = DateStr(today.addDays(-1)) + QStringLiteral(" 10:15:00");
    EXPECT_EQ(Check(2), std::make_pair(false, QStringList{KindDeliveredText(delivered)}));
    EXPECT_TRUE(Check(1).first);

    SetClass(QStringLiteral("dt0 = current_date"));
    EXPECT_EQ(Check(1), std::make_pair(false, QStringList{FinalDeliveredText(DateStr(today))}));
    EXPECT_EQ(Check(2).second, QStringList{KindDeliveredText(delivered)});

    SetClass(QStringLiteral("state = 2"));
    EXPECT_EQ(Check(1), std::make_pair(false, QStringList{ClassStateText(QStringLiteral("2"))}));
    SetClass(QStringLiteral("isactive = '0'"));
    EXPECT_EQ(Check(1), std::make_pair(false, QStringList{InactiveClassText()}));
}

TEST_F(GradeChangeServerTest, AnUnknownOrUnreadableClassReadsAsInactive) {
    messages.clear();
    EXPECT_FALSE(ClassGradeChangeAllowed(session, QStringLiteral("DE9990000"), me, 1));
    EXPECT_EQ(messages, QStringList{InactiveClassText()});
    // With the class table unreadable, the same inactive text is shown, and the failed statement
    // also reaches the SQL window.
    AdminDo(QStringLiteral("REVOKE SELECT ON dt.class FROM velmora_staff"));
    AdminDo(QStringLiteral("REVOKE SELECT ON dt.class FROM PUBLIC"));
    messages.clear();
    EXPECT_FALSE(ClassGradeChangeAllowed(session, classId, me, 1));
    EXPECT_EQ(messages, QStringList{InactiveClassText()});
    EXPECT_FALSE(sqlWindow.isEmpty());
}

TEST_F(GradeChangeServerTest, TheRecordKeepsTheDateFromWhichEachKindCloses) {
    // Kind 3 was delivered two days ago and is due in five, and the record keeps the delivery
    // date. The other kinds keep their deadlines.
    SetClass(QStringLiteral("dt3 = current_date - 2, dtdeg3 = current_date + 5"));
    TCLASSOb record;
    record.LoadByKey(session, classId, true);
    EXPECT_EQ(record.GetValue(QStringLiteral("ID")), classId);
    EXPECT_EQ(record.GetValue(QStringLiteral("_ALLOWDT1")), DateStr(today));
    EXPECT_EQ(record.GetValue(QStringLiteral("_ALLOWDT2")), DateStr(today.addDays(10)));
    EXPECT_EQ(record.GetValue(QStringLiteral("_ALLOWDT3")), DateStr(today.addDays(-2)));
    messages.clear();
    EXPECT_TRUE(record.KindChangeAllowed(session, 1));
    EXPECT_FALSE(record.KindChangeAllowed(session, 3));
    // The refusal for kind 3 carries the delivery date alone, since dt3 has no time.
    EXPECT_EQ(messages, QStringList{KindDeliveredText(DateStr(today.addDays(-2)))});
}

// ---- Records and start-up

TEST_F(DomainServerTest, RecordsLoadTheirRowsAndSkipAnUnforcedReload) {
    ASSERT_TRUE(LogIn("student"));
    // At level 1 every opened statement is shown, so counting the SQL window counts the queries.
    DebugLevel = 1;  // every opened statement goes to the SQL window
    StudOb(session).LoadByKey(session, me, false);
    // The second unforced load of the same key sends no query. The first DEPT load still queries
    // because nothing was loaded yet, and the forced one queries again, which makes two.
    StudOb(session).LoadByKey(session, me, false);
    EXPECT_EQ(sqlWindow.filter(QStringLiteral("from STUD")).size(), 1);
    EXPECT_EQ(StudOb(session).GetValue(QStringLiteral("PEREISAG")),
              Admin(QStringLiteral("select pereisag from dt.stud where id = '%1'").arg(me)));
    DeptOb(session).LoadByKey(session, QStringLiteral("DE"), false);
    DeptOb(session).LoadByKey(session, QStringLiteral("DE"), true);
    EXPECT_EQ(sqlWindow.filter(QStringLiteral("from DEPT")).size(), 2);
    EXPECT_EQ(DeptOb(session).GetValue(QStringLiteral("REG_PERIOD")), CurrentPeriodOf(QStringLiteral("DE")));
    EXPECT_EQ(DeptOb(session).GetValue(QStringLiteral("IDRYMA")),
              Admin(QStringLiteral("select idryma from dt.dept where id = 'DE'")));

    // The common table registered at connection reads the staff names.
    TAMemCol tables;
    Load_Common_IMCs(tables);
    // Loading twice still leaves one table.
    Load_Common_IMCs(tables);
    EXPECT_EQ(tables.Count(), 1);
    EXPECT_EQ(IMCLookupText(session, tables, QStringLiteral("STAFF"), QStringLiteral("TM00001"), QStringLiteral("DSC")),
              Admin(QStringLiteral("select dsc from dt.staff where id = 'TM00001'")));
}

// ---- Declaration entry

TEST_F(DomainServerTest, OpenDeclarationFindsTheDemoStudentsRegistration) {
    const QString state = LogInStudent(Demo("student"));
    // The demo student is active ("1") and already has a registration for the current period, so
    // opening uses it and adds no row.
    EXPECT_EQ(state, QStringLiteral("1"));
    const QString period = CurrentPeriodOf(QStringLiteral("DE"));
    const QString registration =
        Admin(QStringLiteral("select id from dt.studreg where stid = '%1' and perid = '%2'").arg(me, period));
    ASSERT_FALSE(registration.isEmpty());
    EXPECT_TRUE(OpenDeclaration(session, me, Category::Student, state, opener));
    EXPECT_EQ(opened, QStringList{me + QLatin1Char('/') + registration});
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(RegistrationsOf(me, period), 1);
}

TEST_F(DomainServerTest, OpenDeclarationCreatesTheRegistrationOnceWithTheNextNumber) {
    // This student has earlier registrations but none in the current period.
    const QString state = LogInStudent(DemoLoginOf("DE00003"));
    const QString period = CurrentPeriodOf(QStringLiteral("DE"));
    ASSERT_EQ(RegistrationsOf(me, period), 0);
    const int highest =
        Admin(QStringLiteral("select coalesce(max(sem), 0) from dt.studreg where stid = '%1'").arg(me)).toInt();
    ASSERT_GT(highest, 0);

    EXPECT_TRUE(OpenDeclaration(session, me, Category::Student, state, opener));
    // The second open finds the row the first one made, so both open the same registration and
    // only one row exists.
    EXPECT_TRUE(OpenDeclaration(session, me, Category::Student, state, opener));
    EXPECT_TRUE(messages.isEmpty());
    ASSERT_EQ(RegistrationsOf(me, period), 1);
    const QString row =
        Admin(QStringLiteral(
                  "select id || '|' || deptid || '|' || finalized || '|' || sem || '|' || (dt::date = current_date) "
                  "from dt.studreg where stid = '%1' and perid = '%2'")
                  .arg(me, period));
    const QString id = row.section(QLatin1Char('|'), 0, 0);
    // The new row is in DE, not finalized, numbered one above the student's highest and dated the
    // server's today.
    EXPECT_EQ(row, id + QStringLiteral("|DE|0|") + QString::number(highest + 1) + QStringLiteral("|true"));
    EXPECT_EQ(opened, (QStringList{me + QLatin1Char('/') + id, me + QLatin1Char('/') + id}));
}

TEST_F(DomainServerTest, OpenDeclarationRefusesTeachersInactiveStudentsAndClosedDeclarations) {
    // A teacher: refused before any statement.
    ASSERT_TRUE(LogIn("teacher"));
    // Level 1 would show any statement, so the empty SQL window proves the refusal comes before
    // any query.
    DebugLevel = 1;
    EXPECT_FALSE(OpenDeclaration(session, me, Category::Staff, QString(), opener));
    EXPECT_FALSE(OpenDeclaration(session, me, Category::Other, QString(), opener));
    EXPECT_EQ(messages, (QStringList{OnlyStudentsDeclareText(), OnlyStudentsDeclareText()}));
    EXPECT_TRUE(sqlWindow.isEmpty());
    DebugLevel = 0;

    // The inactive student, by his own record.
    messages.clear();
    const QString state = LogInStudent(Demo("inactive-student"));
    EXPECT_NE(state, QStringLiteral("1"));
    const QString period = CurrentPeriodOf(QStringLiteral("DE"));
    EXPECT_FALSE(OpenDeclaration(session, me, Category::Student, state, opener));
    EXPECT_EQ(messages, QStringList{OnlyActiveStudentsDeclareText()});
    // A client record that says active is not enough: the server's STATE
    // stops the registration, silently.
    messages.clear();
    // Passing "1" gets past the client's check, but the server's STATE stops the registration:
    // nothing is written or opened, and no message is shown.
    EXPECT_FALSE(OpenDeclaration(session, me, Category::Student, QStringLiteral("1"), opener));
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(RegistrationsOf(me, period), 0);
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(DomainServerTest, ClosedDeclarationsShowTheirDatesExceptForTheTestLogin) {
    // The declaration window runs from 5 to 20 days ahead, so today is outside it.
    AdminDo(
        QStringLiteral("update dt.dept set hmerdhl = current_date + 5, hmerdhl2 = current_date + 20 where id = 'DE'"));
    const QString state = LogInStudent(Demo("student"));
    const QDate today = ServerDay(session, true);
    EXPECT_FALSE(OpenDeclaration(session, me, Category::Student, state, opener));
    EXPECT_EQ(messages,
              QStringList{QStringLiteral("Οι δηλώσεις γίνονται μόνο το χρονικό διάστημα ") + DateStr(today.addDays(5)) +
                          QLatin1Char('-') + DateStr(today.addDays(20)) + QLatin1Char('.')});
    EXPECT_TRUE(opened.isEmpty());

    // The named test login passes the date check (and only that one).
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile params(dir.filePath(QStringLiteral("NParams.dat")));
    ASSERT_TRUE(params.open(QIODevice::WriteOnly));
    // The parameter names this login in lower case.
    params.write(QStringLiteral("%1=%2\n").arg(QString::fromLatin1(kDeclarationTestLoginParam), me.toLower()).toUtf8());
    params.close();
    // The start directory and its parameters are put back when the case ends.
    struct StartDirBack {
        QString dir = StartDir();
        ~StartDirBack() {
            SetStartDir(dir);
            LoadTheNamedParameters();
        }
    } back;
    SetStartDir(dir.path());
    LoadTheNamedParameters();
    messages.clear();
    EXPECT_TRUE(OpenDeclaration(session, me, Category::Student, state, opener));
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(opened.size(), 1);
    // The test login only skips the date check; a student state of "0" is still refused.
    EXPECT_FALSE(OpenDeclaration(session, me, Category::Student, QStringLiteral("0"), opener));
    EXPECT_EQ(messages, QStringList{OnlyActiveStudentsDeclareText()});
}

TEST_F(DomainServerTest, WithoutTheDeclarationWindowTheStudentIsToldItIsNotAvailable) {
    const QString state = LogInStudent(Demo("student"));
    // With no opener, the student is told the window is missing.
    EXPECT_FALSE(OpenDeclaration(session, me, Category::Student, state, nullptr));
    EXPECT_EQ(messages, QStringList{DeclarationWindowMissingText()});
}

// ---- New registration

TEST_F(DomainServerTest, NewRegistrationNumbersTheFirstRegistrationOne) {
    LogInStudent(DemoLoginOf("DE00001"));
    const QString period = CurrentPeriodOf(QStringLiteral("DE"));
    ASSERT_EQ(Admin(QStringLiteral("select count(*) from dt.studreg where stid = '%1'").arg(me)), QStringLiteral("0"));
    // The registration is dated as given (yesterday), not the server's today.
    const QDate day = ServerDay(session, true).addDays(-1);
    EXPECT_TRUE(NewRegistration(session, me, period, day));
    EXPECT_EQ(
        Admin(QStringLiteral(
                  "select deptid || '|' || perid || '|' || finalized || '|' || sem || '|' || to_char(dt, 'DD/MM/YYYY') "
                  "from dt.studreg where stid = '%1'")
                  .arg(me)),
        QStringLiteral("DE|") + period + QStringLiteral("|0|1|") + DateStr(day));
}

TEST_F(DomainServerTest, NewRegistrationOfAnInactiveStudentWritesNothing) {
    LogInStudent(Demo("inactive-student"));
    const QString before = Admin(QStringLiteral("select count(*) from dt.studreg where stid = '%1'").arg(me));
    // Without a day argument, for an inactive student this returns false, writes no row and shows
    // no message.
    EXPECT_FALSE(NewRegistration(session, me, CurrentPeriodOf(QStringLiteral("DE"))));
    EXPECT_EQ(Admin(QStringLiteral("select count(*) from dt.studreg where stid = '%1'").arg(me)), before);
    EXPECT_TRUE(messages.isEmpty());
}

}  // namespace
}  // namespace velmora
