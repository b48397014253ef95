// The course-list functions keep each student's facts for the statement;
// their answers must stay those of the row-by-row definitions they replace.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "db_test_support.h"

namespace velmora::db::test {
namespace {

// The row-by-row definitions as they were (on the records' day).
constexpr const char* kRowByRowFunctions = R"SQL(
CREATE FUNCTION dt.old_candhl(p_stid text, p_prgid text) RETURNS integer
  LANGUAGE plpgsql STABLE
  AS $$
DECLARE
  s   dt.stud%ROWTYPE;
  p   dt.deptprg%ROWTYPE;
  d   dt.dept%ROWTYPE;
  c   dt.class%ROWTYPE;
  cur integer;
BEGIN
  SELECT * INTO s FROM dt.stud WHERE id = p_stid;
  IF NOT FOUND THEN RETURN -11; END IF;
  SELECT * INTO p FROM dt.deptprg WHERE id = p_prgid;
  IF NOT FOUND THEN RETURN -12; END IF;
  IF s.state IS DISTINCT FROM 1 THEN RETURN -4; END IF;
  SELECT * INTO d FROM dt.dept WHERE id = s.deptid;
  IF d.reg_period IS NULL OR d.hmerdhl IS NULL OR d.hmerdhl2 IS NULL THEN RETURN -21; END IF;
  IF dt.today() NOT BETWEEN d.hmerdhl::date AND d.hmerdhl2::date THEN RETURN -22; END IF;
  IF NOT EXISTS (SELECT 1 FROM dt.period pe WHERE pe.id = d.reg_period
                    AND pe.iscal = CASE WHEN dt.is_calendar_dept(d.id) THEN '1' ELSE '0' END) THEN
    RETURN -13;
  END IF;
  IF NOT EXISTS (SELECT 1 FROM dt.studreg r WHERE r.stid = p_stid) THEN RETURN -14; END IF;
  IF NOT EXISTS (SELECT 1 FROM dt.studreg r WHERE r.stid = p_stid AND r.perid = d.reg_period) THEN
    RETURN -15;
  END IF;
  IF coalesce(dt.grade_of_course(p_stid, p_prgid), 0) >= 5 THEN RETURN -1; END IF;
  SELECT * INTO c FROM dt.class k
   WHERE k.prgid = p_prgid AND k.perid = d.reg_period AND k.deptid = s.deptid AND k.isactive = '1'
   ORDER BY k.id LIMIT 1;
  IF NOT FOUND THEN RETURN -2; END IF;
  IF c.state IS DISTINCT FROM 0 THEN RETURN -5; END IF;
  IF EXISTS (SELECT 1 FROM dt.deptprgd r WHERE r.id1 = p_prgid
                AND coalesce(dt.grade_of_course(p_stid, r.id2), 0) < 5) THEN
    RETURN -3;
  END IF;
  cur := dt.f_stud_sem(s.pereisag, s.exkatat, d.reg_period, s.deptid, s.examanast);
  IF p.semint IS NOT NULL AND cur IS NOT NULL AND p.semint > cur THEN RETURN -6; END IF;
  IF nullif(trim(p.katey), '') IS NOT NULL
     AND trim(p.katey) IS DISTINCT FROM nullif(trim(s.katey), '') THEN
    RETURN -23;
  END IF;
  RETURN 1;
END
$$;
CREATE FUNCTION dt.old_classdeg(p_stid text, p_clid text) RETURNS numeric
  LANGUAGE sql STABLE
  AS $$
    SELECT coalesce(dt.grade_of_course(p_stid, (SELECT c.prgid FROM dt.class c WHERE c.id = p_clid)), 0)
  $$;
CREATE FUNCTION dt.old_dhl(p_clid text, p_stid text) RETURNS text
  LANGUAGE sql STABLE
  AS $$ SELECT d.teliko FROM dt.classd d WHERE d.clid = p_clid AND d.stid = p_stid $$;
CREATE FUNCTION dt.old_inf1(p_clid text, p_stid text) RETURNS text
  LANGUAGE sql STABLE
  AS $$
    SELECT coalesce(d.medid, '') || ';' || coalesce(d.grp, '') || ';' || coalesce(d.teliko, '')
      FROM dt.classd d WHERE d.clid = p_clid AND d.stid = p_stid
  $$;
GRANT EXECUTE ON FUNCTION dt.old_candhl(text, text), dt.old_classdeg(text, text), dt.old_dhl(text, text),
                          dt.old_inf1(text, text)
  TO velmora_student;
)SQL";

// The declaration window's course list as the client sends it, with the
// functions named.
std::string courseList(const std::string& login, const std::string& prefix, const std::string& candhl,
                       const std::string& deg, const std::string& dhl, const std::string& inf1) {
    const std::string q = "'" + login + "'";
    return "select   c1.NAME, c2.DIMO  , SUBSTR(c2.ID,3,12) as IDX  , " + candhl + "(" + q +
           ",c1.PRGID) as CANDHL   , " + deg + "    (" + q + ",c1.ID) as DEG ,c2.SEM  , " + dhl + " (c1.ID, " + q +
           ") as HASTEL  , " + inf1 + "(c1.ID, " + q +
           ") as CLASSDINF1  , c2.HOURS,c2.FORTOSERG, c2.XARAKTHR, c2.ALYSID, c2.HR_ASKHS  , c2.MASTID, c2.ISYPOXR  , "
           "c1.ID as ID_CLASSID, c1.CNT_MED , c1.NEED_MED   from CLASS c1, DEPTPRG c2  where c1.ID like '" +
           prefix + "%' and c1.PRGID=c2.ID and c1.ISACTIVE='1'  order by c2.ORD1,c1.ID ";
}

std::string clientList(const std::string& login, const std::string& prefix) {
    return courseList(login, prefix, "F_STUD_CLASS_CANDHL", "F_STUD_CLASSDEG", "F_CLASSD_DHL", "F_CLASSD_INF1");
}

std::string rowByRowList(const std::string& login, const std::string& prefix) {
    return courseList(login, prefix, "old_candhl", "old_classdeg", "old_dhl", "old_inf1");
}

class CourseListTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        db().script(kRowByRowFunctions);
    }
    // A class of the registration period that DE00002 may declare and has not.
    std::string freeClassOfDE00002() {
        return db().scalar("SELECT c.ID FROM CLASS c JOIN DEPT d ON d.ID = 'DE' AND c.PERID = d.REG_PERIOD "
                           "WHERE c.ID LIKE 'DE%' AND F_STUD_CLASS_CANDHL('DE00002', c.PRGID) = 1 "
                           "AND F_CLASSD_DHL(c.ID, 'DE00002') IS NULL ORDER BY c.ID LIMIT 1")
            .value();
    }
};

TEST_F(CourseListTest, EveryDemoStudentGetsTheRowByRowAnswers) {
    const auto students = db().query(
        "SELECT s.id, s.deptid, d.reg_period FROM dt.stud s JOIN dt.dept d ON d.id = s.deptid ORDER BY s.id");
    ASSERT_GE(students.size(), 120u);
    std::set<std::string> codes;
    std::size_t rows = 0;
    std::size_t declared = 0;
    for (std::size_t i = 0; i < students.size(); ++i) {
        const auto id = *students.at(i, "id");
        const auto dept = *students.at(i, "deptid");
        actAsStudent(id);
        // His course list of the current period, and every class of his department.
        for (const std::string& prefix : {dept + *students.at(i, "reg_period"), dept}) {
            const auto now = db().query(clientList(id, prefix));
            const auto before = db().query(rowByRowList(id, prefix));
            ASSERT_EQ(now.values, before.values) << id << " " << prefix;
            rows += now.size();
            for (std::size_t r = 0; r < now.size(); ++r) {
                codes.insert(now.at(r, "candhl").value_or("NULL"));
                declared += now.at(r, "hastel") ? 1 : 0;
            }
        }
    }
    // The comparison covered the interesting answers, not only one kind.
    for (const char* code : {"1", "-1", "-2", "-3", "-4", "-5", "-6", "-15", "-23"}) {
        EXPECT_TRUE(codes.count(code)) << "no row with code " << code;
    }
    EXPECT_GT(rows, 1000u);
    EXPECT_GT(declared, 100u);
}

// The facts work out the current semester themselves; it must stay that of
// F_STUD_SEM for entry periods in either form, credited and suspended
// semesters, an unreadable entry, and a calendar-year department.
TEST_F(CourseListTest, SemesterOfTheFactsIsThatOfTheSemesterRule) {
    struct Case {
        const char* entry;
        const char* credited;
        const char* suspended;
    };
    const Case cases[] = {
        {"25Α", "0", "0"}, {"251", "0", "0"}, {"252", "0", "0"}, {"253", "0", "0"}, {"24Β", "2", "0"},
        {"231", "0", "3"}, {"211", "4", "1"}, {"99Γ", "0", "0"}, {"xx1", "0", "0"}, {"2", "0", "0"},
    };
    std::set<std::string> codes;
    for (const std::string student : {"DE00002", "DT00002"}) {
        actAsAdmin();
        const auto prefix =
            student.substr(0, 2) +
            db().scalar("SELECT reg_period FROM dt.dept WHERE id = $1", {student.substr(0, 2)}).value();
        for (const auto& c : cases) {
            actAsAdmin();
            db().exec("UPDATE dt.stud SET pereisag = $2, exkatat = $3, examanast = $4 WHERE id = $1",
                      {student, c.entry, c.credited, c.suspended});
            actAsStudent(student);
            const auto now = db().query(clientList(student, prefix));
            ASSERT_GT(now.size(), 0u) << student;
            EXPECT_EQ(now.values, db().query(rowByRowList(student, prefix)).values)
                << student << " entry " << c.entry << " +" << c.credited << " -" << c.suspended;
            for (std::size_t r = 0; r < now.size(); ++r) codes.insert(now.at(r, "candhl").value_or("NULL"));
        }
    }
    // The cases reach both sides of the semester limit.
    EXPECT_TRUE(codes.count("-6"));
    EXPECT_TRUE(codes.count("1"));
}

// The facts are kept per student and recomputed when the rows they derive
// from change. After each kind of write, every list of the department must
// still be the row-by-row answer, and the write must have changed some
// answer (so the case tests something).
TEST_F(CourseListTest, KeptFactsFollowEveryKindOfWrite) {
    actAsAdmin();
    const std::string dept = "DE";
    const auto period = db().scalar("SELECT reg_period FROM dt.dept WHERE id = $1", {dept}).value();
    // A registered student who may declare a class of the period without
    // prerequisites, with no grade of its course yet, and that class.
    const auto pick = db().query(
        "SELECT s.id AS stid, c.id AS clid, c.prgid FROM dt.stud s JOIN dt.class c ON c.deptid = s.deptid "
        "AND c.perid = $2 AND c.isactive = '1' AND c.state = 0 "
        "WHERE s.deptid = $1 AND dt.candhl_direct(s.id, c.prgid) = 1 "
        "AND NOT EXISTS (SELECT 1 FROM dt.classd d WHERE d.stid = s.id AND d.clid = c.id) "
        "AND NOT EXISTS (SELECT 1 FROM dt.deptprgd q WHERE q.id1 = c.prgid) "
        "AND NOT EXISTS (SELECT 1 FROM dt.stgrad g WHERE g.stid = s.id AND g.prgid = substr(c.prgid, 1, 5) || '0') "
        "ORDER BY s.id, c.id LIMIT 1",
        {dept, period});
    ASSERT_EQ(pick.size(), 1u);
    const auto stid = *pick.at(0, "stid");
    const auto clid = *pick.at(0, "clid");
    const auto prgid = *pick.at(0, "prgid");
    // Grades are kept on the course's row (...0), one column per part.
    const auto course = prgid.substr(0, 5) + "0";
    const auto other = db().scalar("SELECT id FROM dt.deptprg WHERE deptid = $1 AND id <> $2 ORDER BY id LIMIT 1",
                                   {dept, prgid}).value();
    const auto streg = db().scalar("SELECT id FROM dt.studreg WHERE stid = $1 AND perid = $2", {stid, period}).value();
    // He and a dozen others of the department (a class or period change touches them all).
    const auto students =
        db().query("SELECT id FROM dt.stud WHERE deptid = $1 ORDER BY id = $2 DESC, id LIMIT 12", {dept, stid});
    ASSERT_EQ(students.size(), 12u);
    const auto previous = db().scalar("SELECT max(id) FROM dt.period WHERE iscal = '0' AND id < $1", {period}).value();

    // Every list of the department (its period and all its classes), as each student.
    const auto lists = [&] {
        std::vector<std::vector<std::vector<Value>>> all;
        for (std::size_t i = 0; i < students.size(); ++i) {
            const auto id = *students.at(i, "id");
            actAsStudent(id);
            for (const std::string& prefix : {dept + period, dept}) {
                const auto now = db().query(clientList(id, prefix));
                EXPECT_EQ(now.values, db().query(rowByRowList(id, prefix)).values) << id << " " << prefix;
                all.push_back(now.values);
            }
        }
        actAsAdmin();
        return all;
    };
    struct Write {
        const char* what;
        std::string sql;
    };
    const std::string q = "'" + stid + "'";
    const Write writes[] = {
        {"a declaration saved", "SET ROLE velmora_gateway; SELECT set_config('velmora.login', " + q +
                                    ", false); SET ROLE velmora_student; insert into CLASSD(STREG,STID,CLID,TELIKO, "
                                    "MEDID) values (" + streg + "," + q + ",'" + clid + "','1',NULL); RESET ROLE"},
        {"a grade delivered", "INSERT INTO dt.stgrad (stid, prgid, deg1, deg2) VALUES (" + q + ", '" + course + "', 7, 7)"},
        {"a grade corrected", "UPDATE dt.stgrad SET deg1 = 3, deg2 = 3 WHERE stid = " + q + " AND prgid = '" + course +
                                  "'"},
        {"a class closed", "UPDATE dt.class SET state = 1 WHERE id = '" + clid + "'"},
        {"a class made inactive", "UPDATE dt.class SET state = 0, isactive = '0' WHERE id = '" + clid + "'"},
        {"a class made active again", "UPDATE dt.class SET isactive = '1' WHERE id = '" + clid + "'"},
        {"a prerequisite added", "INSERT INTO dt.deptprgd (id1, id2) VALUES ('" + prgid + "', '" + other + "')"},
        {"a prerequisite removed", "DELETE FROM dt.deptprgd WHERE id1 = '" + prgid + "'"},
        {"a part's semester raised", "UPDATE dt.deptprg SET semint = 12 WHERE id = '" + prgid + "'"},
        {"a part's category set", "UPDATE dt.deptprg SET semint = 1, katey = 'Κ9' WHERE id = '" + prgid + "'"},
        {"a student suspended", "UPDATE dt.stud SET state = 2 WHERE id = " + q},
        {"a student back", "UPDATE dt.stud SET state = 1, exkatat = 3 WHERE id = " + q},
        {"a registration removed", "DELETE FROM dt.classd WHERE stid = " + q + "; DELETE FROM dt.studreg WHERE id = " +
                                       streg},
        {"the declaration dates moved away", "UPDATE dt.dept SET hmerdhl = dt.today() + 10, hmerdhl2 = dt.today() + 20 "
                                             "WHERE id = '" + dept + "'"},
        {"the declaration dates back", "UPDATE dt.dept SET hmerdhl = dt.today() - 10, hmerdhl2 = dt.today() + 20 "
                                       "WHERE id = '" + dept + "'"},
        {"the period moved", "UPDATE dt.dept SET reg_period = '" + previous + "' WHERE id = '" + dept + "'"},
        {"the period moved back", "UPDATE dt.dept SET reg_period = '" + period + "' WHERE id = '" + dept + "'"},
        {"the period's row removed", "DELETE FROM dt.period WHERE id = '" + period + "' AND iscal = '0'"},
    };
    auto before = lists();
    for (const auto& w : writes) {
        SCOPED_TRACE(w.what);
        db().script(w.sql);
        auto after = lists();
        EXPECT_NE(after, before) << "the write changed no answer";
        before = std::move(after);
    }
}

// Nobody reads the kept facts directly: no grant, and the routines that
// work them out belong to the owner.
TEST_F(CourseListTest, KeptFactsAreNotReadableBySessions) {
    for (const auto& [role, login] : {std::pair<std::string, std::string>{"velmora_student", "DE00002"},
                                      {"velmora_staff", "TX00001"}}) {
        actAs(role, login);
        for (const char* sql : {"SELECT * FROM dt.course_facts", "SELECT * FROM dt.course_facts_compute('DE00007')",
                                "SELECT dt.course_facts_refresh(ARRAY['DE00007'])",
                                "UPDATE dt.course_facts SET deg = '' WHERE stid = 'DE00002'"}) {
            EXPECT_NE(db().errorOf(sql).find("permission denied"), std::string::npos) << role << ": " << sql;
        }
    }
}

TEST_F(CourseListTest, AnswersAboutAnotherStudentStayHidden) {
    actAsStudent("DE00002");
    const auto mine = db().query(clientList("DE00002", "DE"));
    const auto other = db().query(clientList("DE00007", "DE"));
    ASSERT_EQ(other.values, db().query(rowByRowList("DE00007", "DE")).values);
    ASSERT_GT(other.size(), 0u);
    for (std::size_t r = 0; r < other.size(); ++r) {
        EXPECT_EQ(other.at(r, "candhl"), "-11");
        EXPECT_EQ(other.at(r, "deg"), "0");
        EXPECT_EQ(other.at(r, "hastel"), std::nullopt);
    }
    // The kept facts follow the statement: a change shows in the next one.
    const auto reg = db().scalar("SELECT ID FROM STUDREG WHERE STID='DE00002' AND FINALIZED=0").value();
    const auto free = freeClassOfDE00002();
    db().exec("insert into CLASSD(STREG,STID,CLID,TELIKO, MEDID) values (" + reg + ",'DE00002','" + free +
              "','1',NULL)");
    EXPECT_EQ(db().scalar("SELECT F_CLASSD_DHL('" + free + "', 'DE00002')"), "1");
    EXPECT_EQ(db().query(clientList("DE00002", "DE")).values, db().query(rowByRowList("DE00002", "DE")).values);
    EXPECT_NE(db().query(clientList("DE00002", "DE")).values, mine.values);
}

// A list, a change of his declarations and a read in one message share the
// statement time: the change must drop the facts the list kept. The last
// statement fails (division by zero) when it reads the kept answer.
TEST_F(CourseListTest, AChangeInTheSameMessageDropsTheKeptFacts) {
    actAsStudent("DE00002");
    const auto reg = db().scalar("SELECT ID FROM STUDREG WHERE STID='DE00002' AND FINALIZED=0").value();
    const auto free = freeClassOfDE00002();
    const std::string list = clientList("DE00002", "DE") + "; ";
    const std::string declared = "SELECT 1 / (F_CLASSD_DHL('" + free + "', 'DE00002') IS NOT NULL)::int";
    EXPECT_NO_THROW(db().script(list + "insert into CLASSD(STREG,STID,CLID,TELIKO, MEDID) values (" + reg +
                                ",'DE00002','" + free + "','1',NULL); " + declared));
    EXPECT_NO_THROW(db().script(list + "delete from CLASSD where STID='DE00002' and CLID='" + free + "'; " +
                                "SELECT 1 / (F_CLASSD_DHL('" + free + "', 'DE00002') IS NULL)::int"));
    // The check itself fails on a stale answer.
    EXPECT_THROW(db().script(list + declared), DbError);
}

TEST_F(CourseListTest, PooledTransactionsOfTwoStudentsKeepNothingForEachOther) {
    // As the records server does on a pooled connection: identity and role
    // per transaction (set_config(..., true), SET LOCAL ROLE).
    const std::string students[] = {"DE00002", "DN00002", "DE00002"};
    std::string previous;
    for (const auto& s : students) {
        actAsAdmin();
        const auto prefix =
            s.substr(0, 2) + db().scalar("SELECT reg_period FROM dt.dept WHERE id = $1", {s.substr(0, 2)}).value();
        db().exec("BEGIN");
        db().exec("SET LOCAL ROLE velmora_gateway");
        db().exec("SELECT set_config('velmora.login', $1, true), set_config('velmora.address', '10.1.2.3', true)", {s});
        db().exec("SET LOCAL ROLE velmora_student");
        const auto now = db().query(clientList(s, prefix));
        EXPECT_EQ(now.values, db().query(rowByRowList(s, prefix)).values) << s;
        EXPECT_GT(now.size(), 0u);
        if (!previous.empty()) {
            // The other student's list in the same session: nothing of his own leaks into it.
            const auto other = db().query(clientList(previous, previous.substr(0, 2)));
            for (std::size_t r = 0; r < other.size(); ++r) EXPECT_EQ(other.at(r, "candhl"), "-11") << previous;
        }
        db().exec("COMMIT");
        EXPECT_EQ(db().scalar("SELECT coalesce(current_setting('velmora.cl_candhl', true), '') || "
                              "coalesce(current_setting('velmora.cl_key', true), '')"),
                  "");
        previous = s;
    }
}

}  // namespace
}  // namespace velmora::db::test
