// The demo institute tells the story it promises on the day it is loaded.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "db_test_support.h"

namespace velmora::db::test {
namespace {

class DemoTest : public DbTest {};

// The query works out each department's period from dt.today() beside the stored reg_period. For
// DT it is the two-digit year plus 1 for January to April, 2 for May to August and 3 after that.
// For the others it is the same year plus 1 from September, the year before plus 1 in January and
// February, and the year before plus 2 from March to August. On 2027-03-10 this gives DT 271 and
// the others 262.
TEST_F(DemoTest, CurrentPeriodFollowsTodayAndDeclarationsAreOpen) {
    // The expected period, worked out here independently of the demo script.
    const auto rows = db().query(R"SQL(
        SELECT d.id, d.reg_period, dt.f_dept_candhl(d.id) AS open,
               CASE WHEN d.id = 'DT' THEN
                      to_char(dt.today(), 'YY') ||
                      CASE WHEN extract(month FROM dt.today()) <= 4 THEN '1'
                           WHEN extract(month FROM dt.today()) <= 8 THEN '2' ELSE '3' END
                    WHEN extract(month FROM dt.today()) >= 9 THEN to_char(dt.today(), 'YY') || '1'
                    WHEN extract(month FROM dt.today()) <= 2 THEN to_char(dt.today() - interval '1 year', 'YY') || '1'
                    ELSE to_char(dt.today() - interval '1 year', 'YY') || '2'
               END AS expected,
               d.hmerdhl::date = dt.today() - 7 AS from_week_ago,
               d.hmerdhl2::date = dt.today() + 21 AS to_three_weeks
          FROM dt.dept d WHERE d.typsxolh <> 9 ORDER BY d.id)SQL");
    // Only departments whose typsxolh is not 9 are kept, and the demo must have exactly three of
    // them; any other count stops the test before the loop.
    ASSERT_EQ(rows.size(), 3u);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto dept = *rows.at(i, "id");
        EXPECT_EQ(rows.at(i, "reg_period"), rows.at(i, "expected")) << dept;
        // The routines tests get "1" or "2" from f_dept_candhl for windows that are shut or unset,
        // so "0" for every department means declarations are open on the demo day.
        EXPECT_EQ(rows.at(i, "open"), "0") << dept;
        // The window must start seven days before today and end twenty-one days after it. Both are
        // compared as dates, so the time of day in hmerdhl and hmerdhl2 does not matter.
        EXPECT_EQ(rows.at(i, "from_week_ago"), "t") << dept;
        EXPECT_EQ(rows.at(i, "to_three_weeks"), "t") << dept;
    }
}

TEST_F(DemoTest, ClassesAreOpenInGradingOrClosedByPeriod) {
    // Classes are counted per department by state and by whether perid is the department's
    // reg_period. State 0 in the current period is open, state 1 in another period is grading, and
    // state 2 is split by whether dt0 is set.
    const auto rows = db().query(R"SQL(
        SELECT c.deptid,
               count(*) FILTER (WHERE c.perid = d.reg_period AND c.state = 0) AS open_now,
               count(*) FILTER (WHERE c.state = 1 AND c.perid <> d.reg_period) AS grading,
               count(*) FILTER (WHERE c.state = 1 AND c.perid <> d.reg_period
                                  AND least(c.dtdeg1, c.dtdeg2, c.dtdeg3, c.dtdeg0)::date >= dt.today()) AS ahead,
               count(*) FILTER (WHERE c.state = 1 AND c.dt1 IS NOT NULL) AS delivered_kind,
               count(*) FILTER (WHERE c.state = 2 AND c.dt0 IS NOT NULL) AS closed,
               count(*) FILTER (WHERE c.state = 2 AND c.dt0 IS NULL) AS closed_undelivered
          FROM dt.class c JOIN dt.dept d ON d.id = c.deptid GROUP BY c.deptid ORDER BY 1)SQL");
    ASSERT_EQ(rows.size(), 3u);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto dept = *rows.at(i, "deptid");
        EXPECT_GT(std::stoi(*rows.at(i, "open_now")), 0) << dept;
        EXPECT_GT(std::stoi(*rows.at(i, "grading")), 0) << dept;
        // ahead equals grading only if every grading class has its earliest of dtdeg1, dtdeg2,
        // dtdeg3 and dtdeg0 on or after today. PostgreSQL's least skips NULLs, so one set date is
        // enough.
        EXPECT_EQ(rows.at(i, "ahead"), rows.at(i, "grading")) << dept;
        EXPECT_GT(std::stoi(*rows.at(i, "delivered_kind")), 0) << dept;
        EXPECT_GT(std::stoi(*rows.at(i, "closed")), 0) << dept;
        // A closed class without dt0 would fail here, even if the other counts look right.
        EXPECT_EQ(rows.at(i, "closed_undelivered"), "0") << dept;
    }
    // One full group and one closed one among the open classes.
    EXPECT_NE(db().scalar("SELECT count(*) FROM dt.clgrp g JOIN dt.class c ON c.id = g.clid "
                          "WHERE c.state = 0 AND g.actv1 = '1' AND g.cap1 > 0 AND g.cnt1 >= g.cap1"),
              "0");
    // Together with the check above, the open classes must hold both a full group (cnt1 at or
    // above a positive cap1) and a group whose actv1 is '0'.
    EXPECT_NE(db().scalar("SELECT count(*) FROM dt.clgrp g JOIN dt.class c ON c.id = g.clid "
                          "WHERE c.state = 0 AND g.actv1 = '0'"),
              "0");
}

TEST_F(DemoTest, StudentsHaveConsistentHistories) {
    // Forty per department, over several semesters.
    EXPECT_EQ(db().scalar("SELECT string_agg(deptid || ':' || n, ',' ORDER BY deptid) FROM "
                          "(SELECT deptid, count(*) n FROM dt.stud GROUP BY deptid) s"),
              "DE:40,DN:40,DT:40");
    // f_stud_sem is applied to each student for the current period of the student's department.
    // Five or more distinct results means the students span several semesters.
    EXPECT_GE(std::stoi(*db().scalar(
                  "SELECT count(DISTINCT dt.f_stud_sem(s.pereisag, s.exkatat, d.reg_period, d.id, s.examanast)) "
                  "FROM dt.stud s JOIN dt.dept d ON d.id = s.deptid")),
              5);
    // Failures and their retakes, passed and failed course grades.
    EXPECT_NE(
        db().scalar("SELECT count(*) FROM (SELECT stid, prgid FROM dt.classd GROUP BY 1, 2 HAVING count(*) > 1) r"),
        "0");
    EXPECT_NE(db().scalar("SELECT count(*) FROM dt.stgrad WHERE deg >= 5"), "0");
    // A deg1 or deg2 below 5 is a failed attempt, so together with the line above the grades
    // include both passes and failures.
    EXPECT_NE(db().scalar("SELECT count(*) FROM dt.stgrad WHERE deg1 < 5 OR deg2 < 5"), "0");
    // Every past declaration belongs to a finalised registration of its period.
    EXPECT_EQ(db().scalar("SELECT count(*) FROM dt.classd x JOIN dt.class c ON c.id = x.clid "
                          "JOIN dt.studreg r ON r.id = x.streg "
                          "WHERE c.state = 2 AND (r.finalized <> 1 OR r.perid <> c.perid)"),
              "0");
    // The demo student can declare some classes and is refused others.
    EXPECT_EQ(db().scalar("SELECT string_agg(s::text, ',' ORDER BY s) FROM (SELECT DISTINCT "
                          "sign(dt.f_stud_class_candhl('DE00002', c.prgid)) AS s "
                          "FROM dt.class c JOIN dt.dept d ON d.id = c.deptid AND c.perid = d.reg_period "
                          "WHERE c.deptid = 'DE') x"),
              "-1,1");
    // DE00002 must hold exactly one unfinalised registration in the current period with plmath
    // above zero. The finalise test below reads that same registration.
    EXPECT_EQ(db().scalar("SELECT count(*) FROM dt.studreg r JOIN dt.dept d ON d.id = r.deptid "
                          "WHERE r.stid = 'DE00002' AND r.perid = d.reg_period AND r.finalized = 0 AND r.plmath > 0"),
              "1");
    // Loading the demo must leave the audit log empty.
    EXPECT_EQ(db().scalar("SELECT count(*) FROM dt.audit_log"), "0");
    // At least one announcement must still run on or after today.
    EXPECT_NE(db().scalar("SELECT count(*) FROM dt.anakoin WHERE dtend >= dt.today()"), "0");
}

TEST_F(DemoTest, TheDayIsPinnedAndMovesTheRules) {
    // The fixture builds the demo around one day and keeps it as the records' day.
    EXPECT_EQ(db().scalar("SELECT (pinned = dt.today())::text FROM dt.records_clock"), "true");
    // SYSDATE of the records' day: that day at the statement's time.
    EXPECT_EQ(db().scalar("SELECT (dt.sysdate()::date = dt.today() AND dt.sysdate()::time = "
                          "date_trunc('second', statement_timestamp()::time + interval '0.5 second'))::text"),
              "true");
    // On the pinned demo day DE's window is open.
    EXPECT_EQ(db().scalar("SELECT dt.f_dept_candhl('DE')"), "0");
    // Moving the pinned day 22 days ahead passes hmerdhl2, which lies 21 days after the demo day.
    // f_dept_candhl then gives "1", and eligibility gives -22, the code the routines tests get for
    // a window that does not hold today.
    db().exec("UPDATE dt.records_clock SET pinned = pinned + 22");
    EXPECT_EQ(db().scalar("SELECT dt.f_dept_candhl('DE')"), "1");
    EXPECT_EQ(db().scalar("SELECT dt.f_stud_class_candhl('DE00002', 'DE3021')"), "-22");
    // With pinned set to NULL, dt.today() follows current_date again, so the test finishes with
    // the clock unpinned.
    db().exec("UPDATE dt.records_clock SET pinned = NULL");
    EXPECT_EQ(db().scalar("SELECT (dt.today() = current_date)::text"), "true");
}

TEST_F(DemoTest, DemoStudentCanFinaliseAndTheCheckerStudentShowsFindings) {
    // The routines tests read a NULL from f_dhlosh_check_fin as "may be finalised". So exactly one
    // open registration of DE00002 with no refusal is expected.
    EXPECT_EQ(
        db().scalar("SELECT count(*) FROM dt.studreg r JOIN dt.dept d ON d.id = r.deptid AND r.perid = d.reg_period "
                    "WHERE r.stid = 'DE00002' AND r.finalized = 0 AND dt.f_dhlosh_check_fin(r.id) IS NULL"),
        "1");
    // DE00004's open declaration: more compulsory courses than DE allows (6),
    // a course he passed, a laboratory without its theory, two directions.
    const auto facts = db().query(R"SQL(
        SELECT count(DISTINCT p.mastid) FILTER (WHERE p.isypoxr = '1') AS compulsory,
               count(*) FILTER (WHERE coalesce(dt.grade_of_course(r.stid, p.id), 0) >= 5) AS passed,
               count(*) FILTER (WHERE p.isergast = '1' AND NOT EXISTS (
                   SELECT 1 FROM dt.classd t JOIN dt.deptprg q ON q.id = t.prgid
                    WHERE t.streg = r.id AND q.mastid = p.mastid AND q.isergast = '0')) AS labs_alone,
               count(DISTINCT nullif(p.katey, '')) AS directions
          FROM dt.studreg r
          JOIN dt.dept d ON d.id = r.deptid AND r.perid = d.reg_period
          JOIN dt.classd c ON c.streg = r.id
          JOIN dt.deptprg p ON p.id = c.prgid
         WHERE r.stid = 'DE00004' AND r.finalized = 0)SQL");
    // The query aggregates without GROUP BY, so it returns one row even if DE00004 has no open
    // declaration. The counts would then be zero and fail below.
    ASSERT_EQ(facts.size(), 1u);
    EXPECT_GT(std::stoi(*facts.at(0, "compulsory")), 6);
    EXPECT_GT(std::stoi(*facts.at(0, "passed")), 0);
    // A laboratory line (isergast '1') counts when the same registration has no theory line
    // (isergast '0') with the same mastid.
    EXPECT_EQ(facts.at(0, "labs_alone"), "1");
    // nullif turns an empty katey into NULL, which count(DISTINCT) skips, so blank directions do
    // not count.
    EXPECT_EQ(facts.at(0, "directions"), "2");
}

TEST_F(DemoTest, DemoLoginsHaveAccountsAndPrivateFiles) {
    // Every stored password must carry the bcrypt "$2a$" prefix. The next line stops zero accounts
    // from passing this by matching zero with zero.
    EXPECT_EQ(db().scalar("SELECT count(*) FROM dt.eaccount WHERE app_passw LIKE '$2a$%'"),
              db().scalar("SELECT count(*) FROM dt.eaccount WHERE app_passw IS NOT NULL"));
    EXPECT_NE(db().scalar("SELECT count(*) FROM dt.eaccount WHERE app_passw IS NOT NULL"), "0");
    const struct {
        const char* login;
        const char* category;
    } accounts[] = {{"DE00002", "1"}, {"TM00001", "0"}, {"TE00001", "0"}, {"NETPOST1", "0"}, {"MS00001", "8"}};
    for (const auto& a : accounts) {
        EXPECT_EQ(
            db().scalar("SELECT category::text FROM dt.eaccount WHERE login = $1 AND app_passw IS NOT NULL", {a.login}),
            a.category)
            << a.login;
    }
    for (const char* file : {"/demo-logins.csv", "/gateway.pass"}) {
        struct stat st {};
        ASSERT_EQ(stat((fixtureCluster().dir + file).c_str(), &st), 0) << file;
        // Masking with 0777 drops the file-type bits, leaving only the permissions, which must be
        // owner read and write.
        EXPECT_EQ(st.st_mode & 0777, 0600u) << file;
    }
    struct stat st {};
    // The fixture cluster must also hold a per-login file for TM00001.
    EXPECT_EQ(stat((fixtureCluster().dir + "/files/TM00001/yli.txt").c_str(), &st), 0);
}

}  // namespace
}  // namespace velmora::db::test
