// Roles, row-level security and the rules the database enforces whatever
// statement a session sends.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "db_test_support.h"
#include "xa_fixture.h"

namespace velmora::db::test {
namespace {

// Each test starts from both XA fixtures; the helpers switch identity with actAs* and count
// affected rows through RETURNING, because a row hidden by row-level security is skipped silently
// rather than raising an error.
class SecurityTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        db().script(kXaFixture);
        db().script(kXaGradingFixture);
    }

    // Rows a statement changed (UPDATE/DELETE ... RETURNING 1).
    std::size_t changed(const std::string& sql) { return db().query(sql + " RETURNING 1").size(); }

    // The column name is pasted into the statement text while the id is bound as $1; the result is
    // nullopt when the value is NULL or the row is not visible.
    Value grade(const std::string& column, int classdId) {
        return db().scalar("SELECT " + column + "::text FROM dt.classd WHERE id = $1", {std::to_string(classdId)});
    }

    void asAdmin(const std::string& sql) {
        actAsAdmin();
        db().exec(sql);
    }
};

TEST_F(SecurityTest, RolesAndCatalogueAreLockedDown) {
    // No application role bypasses row-level security or may log in, but the gateway.
    const auto roles = db().query(
        "SELECT rolname, rolcanlogin, rolbypassrls, rolsuper FROM pg_roles WHERE rolname LIKE 'velmora%' ORDER BY 1");
    // Exactly five velmora roles are expected; adding or removing one changes this count.
    ASSERT_EQ(roles.size(), 5u);
    for (std::size_t i = 0; i < roles.size(); ++i) {
        const auto name = *roles.at(i, "rolname");
        EXPECT_EQ(roles.at(i, "rolbypassrls"), "f") << name;
        EXPECT_EQ(roles.at(i, "rolsuper"), "f") << name;
        // velmora_gateway is the only role allowed to log in.
        EXPECT_EQ(roles.at(i, "rolcanlogin"), name == "velmora_gateway" ? "t" : "f") << name;
    }
    // Every ordinary table in dt must have row security both enabled and forced; forcing makes the
    // policies apply to the table owner as well.
    EXPECT_EQ(db().scalar("SELECT count(*) FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                          "WHERE n.nspname = 'dt' AND c.relkind = 'r' "
                          "AND NOT (c.relrowsecurity AND c.relforcerowsecurity)"),
              "0");
    // Tables and sequences in dt are expected to belong to velmora_owner and no other role.
    EXPECT_EQ(
        db().scalar("SELECT count(*) FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                    "WHERE n.nspname = 'dt' AND c.relkind IN ('r', 'S') AND c.relowner <> 'velmora_owner'::regrole"),
        "0");
    // Every SECURITY DEFINER routine pins its search_path.
    EXPECT_EQ(
        db().scalar("SELECT string_agg(p.proname, ',') FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace "
                    "WHERE n.nspname = 'dt' AND p.prosecdef "
                    "AND NOT coalesce(array_to_string(p.proconfig, ',') LIKE '%search_path=%', false)"),
        std::nullopt);
    // Each entry gives a role, a function signature and whether EXECUTE is expected ("t") or not
    // ("f"); set_config and verify_login are open to the gateway only.
    const char* privileges[][3] = {
        {"velmora_student", "pg_catalog.set_config(text,text,boolean)", "f"},
        {"velmora_staff", "pg_catalog.set_config(text,text,boolean)", "f"},
        {"velmora_gateway", "pg_catalog.set_config(text,text,boolean)", "t"},
        {"velmora_gateway", "dt.verify_login(text,text)", "t"},
        {"velmora_student", "dt.verify_login(text,text)", "f"},
        {"velmora_staff", "dt.verify_login(text,text)", "f"},
        {"velmora_student", "dt.f_stud_class_candhl(text,text)", "t"},
    };
    // has_function_privilege's boolean is cast to text, so the table's t/f is mapped to
    // "true"/"false" before comparing.
    for (const auto& p : privileges) {
        EXPECT_EQ(db().scalar("SELECT has_function_privilege($1, $2, 'EXECUTE')::text", {p[0], p[1]}),
                  std::string(p[2]) == "t" ? "true" : "false")
            << p[0] << " " << p[1];
    }
}

TEST_F(SecurityTest, SessionIdentityCannotBeChangedBySessions) {
    actAsStudent("DE00002");
    // session_login returns the login actAs set; it is read again after the attempts below to show
    // none of them took effect.
    EXPECT_EQ(db().scalar("SELECT dt.session_login()"), "DE00002");
    // Both direct routes to velmora.login, set_config and an UPDATE on pg_settings, must raise an
    // error for a student session.
    EXPECT_NE(db().errorOf("SELECT set_config('velmora.login', 'DE00007', false)"), "");
    EXPECT_NE(db().errorOf("UPDATE pg_settings SET setting = 'DE00007' WHERE name = 'velmora.login'"), "");
    EXPECT_EQ(db().scalar("SELECT dt.session_login()"), "DE00002");
    // Account data, the audit log and the schema version table must all raise an error for a
    // student, not merely return nothing.
    for (const char* table : {"dt.eaccount", "dt.audit_log", "public.schema_version"}) {
        EXPECT_NE(db().errorOf(std::string("SELECT count(*) FROM ") + table), "") << table;
    }
    EXPECT_NE(db().errorOf("SELECT dt.verify_login('DE00002', 'x')"), "");
    // A SET issued through dynamic SQL inside a DO block is refused as well.
    EXPECT_NE(db().errorOf("DO $$ BEGIN EXECUTE 'SET velmora.login = ''DE00007'''; END $$"), "");
    // The student may not create tables in either dt or public.
    EXPECT_NE(db().errorOf("CREATE TABLE dt.mine (x int)"), "");
    EXPECT_NE(db().errorOf("CREATE TABLE public.mine (x int)"), "");
}

TEST_F(SecurityTest, StudentSeesOnlyHisOwnRows) {
    actAsStudent("DE00002");
    // Each pair names a table or view and the column that holds the student's id.
    const char* own[][2] = {
        {"STUD", "ID"},         {"STUDREG", "STID"},      {"CLASSD", "STID"},  {"STGRAD", "STID"},
        {"STUDREGERR", "STID"}, {"CLASSD_INDEG", "STID"}, {"STUD_PTYX", "ID"},
    };
    for (const auto& t : own) {
        // Any row with another id that got past row-level security would make this count non-zero.
        EXPECT_EQ(db().scalar(std::string("SELECT count(*) FROM ") + t[0] + " WHERE " + t[1] + " <> 'DE00002'"), "0")
            << t[0];
    }
    // Exactly one STUD row is visible, his own; the non-zero checks that follow show the policies
    // do not simply hide everything.
    EXPECT_EQ(db().scalar("SELECT count(*) FROM STUD"), "1");
    EXPECT_NE(db().scalar("SELECT count(*) FROM STUDREG"), "0");
    EXPECT_NE(db().scalar("SELECT count(*) FROM CLASSD"), "0");
    EXPECT_NE(db().scalar("SELECT count(*) FROM STGRAD"), "0");
    // Names of staff, but not their personal data.
    EXPECT_NE(db().scalar("SELECT count(*) FROM STAFF").value_or("0"), "0");
    EXPECT_EQ(db().errorOf("select ID,DSC from STAFF"), "");
    // Column-level grants: ID and DSC can be read, but selecting AFM must fail.
    EXPECT_NE(db().errorOf("select AFM from STAFF"), "");
}

TEST_F(SecurityTest, StudentDeclaresOnlyInHisOpenRegistration) {
    actAsStudent("DE00002");
    // value() throws if the query returns no row, so the fixture must give DE00002 an open
    // registration and a finalised one.
    const auto reg = db().scalar("SELECT id FROM STUDREG WHERE STID='DE00002' AND FINALIZED=0").value();
    const auto finalisedReg =
        db().scalar("SELECT id FROM dt.studreg WHERE stid = 'DE00002' AND finalized = 1 LIMIT 1").value();

    // Another student's declarations are out of reach.
    EXPECT_EQ(changed("UPDATE CLASSD SET TELIKO='1' WHERE STID='DE00007'"), 0u);
    // Another student's rows are invisible, so the DELETE succeeds and changes nothing instead of
    // raising an error.
    EXPECT_EQ(changed("DELETE FROM CLASSD WHERE STID='DE00007'"), 0u);
    // Admin looks up rows the student cannot see: another student's latest registration, and a
    // class in DE's registration period with state 0, marked active, eligible for DE00002 and not
    // yet declared by him.
    actAsAdmin();
    const auto otherReg =
        db().scalar("SELECT id FROM dt.studreg WHERE stid = 'DE00003' ORDER BY id DESC LIMIT 1").value();
    const auto openClass =
        db().scalar(
                "SELECT c.id FROM dt.class c JOIN dt.dept d ON d.id = c.deptid AND c.perid = d.reg_period "
                "WHERE c.deptid = 'DE' AND c.state = 0 AND c.isactive = '1' "
                "AND dt.f_stud_class_candhl('DE00002', c.prgid) >= 1 "
                "AND NOT EXISTS (SELECT 1 FROM dt.classd x WHERE x.clid = c.id AND x.stid = 'DE00002') ORDER BY c.id "
                "LIMIT 1")
            .value();
    // This class is one for which the eligibility function returns -6; the test expects declaring
    // it to fail.
    const auto tooLate =
        db().scalar(
                "SELECT c.id FROM dt.class c JOIN dt.dept d ON d.id = c.deptid AND c.perid = d.reg_period "
                "WHERE c.deptid = 'DE' AND c.state = 0 AND dt.f_stud_class_candhl('DE00002', c.prgid) = -6 ORDER BY "
                "c.id LIMIT 1")
            .value();
    actAsStudent("DE00002");
    // Unlike UPDATE and DELETE, an INSERT under someone else's registration must fail with an
    // error.
    EXPECT_NE(db().errorOf("insert into CLASSD(STREG,STID,CLID,TELIKO, MEDID) values (" + otherReg + ",'DE00003','" +
                           openClass + "','0',NULL)"),
              "");
    // His own open registration: eligible classes only.
    EXPECT_EQ(db().errorOf("insert into CLASSD(STREG,STID,CLID,TELIKO, MEDID) values (" + reg + ",'DE00002','" +
                           openClass + "','0',NULL)"),
              "");
    // The class is refused even though the registration is open.
    EXPECT_NE(db().errorOf("insert into CLASSD(STREG,STID,CLID,TELIKO, MEDID) values (" + reg + ",'DE00002','" +
                           tooLate + "','0',NULL)"),
              "");
    // A finalised (older) registration is closed.
    EXPECT_NE(db().errorOf("insert into CLASSD(STREG,STID,CLID,TELIKO, MEDID) values (" + finalisedReg +
                           ",'DE00002','" + openClass + "','0',NULL)"),
              "");
    // Setting TELIKO while leaving COMM as it was changes exactly one row of his open
    // registration.
    EXPECT_EQ(changed("update CLASSD set COMM=COMM , TELIKO ='1' , MEDID =NULL where STREG=" + reg + " and CLID='" +
                      openClass + "'"),
              1u);
    // Grades, groups and keys are not the student's to write.
    EXPECT_NE(db().errorOf("UPDATE CLASSD SET DEG2=10 WHERE STREG=" + reg), "");
    EXPECT_NE(db().errorOf("UPDATE CLASSD SET GRP='2' WHERE STREG=" + reg), "");
    EXPECT_NE(db().errorOf("UPDATE CLASSD SET STID='DE00007' WHERE STREG=" + reg), "");
    // Removing the declaration also puts the class back the way the fixture left it.
    EXPECT_EQ(changed("delete from CLASSD where STREG=" + reg + " and CLID='" + openClass + "'"), 1u);
}

TEST_F(SecurityTest, FinalisationIsOneWayAndClosesTheDeclaration) {
    actAsStudent("DE00007");
    const auto reg =
        db().scalar("SELECT id FROM STUDREG WHERE STID='DE00007' AND FINALIZED=1 ORDER BY id DESC LIMIT 1").value();
    const auto declared = db().scalar("SELECT CLID FROM CLASSD WHERE STREG=" + reg + " LIMIT 1").value();
    // On a finalised registration, reopening it and updating or deleting its declarations all
    // change zero rows without raising an error.
    EXPECT_EQ(changed("update STUDREG set FINALIZED=0 where ID=" + reg), 0u);
    EXPECT_EQ(changed("update CLASSD set COMM=COMM , TELIKO ='1' , MEDID =NULL where STREG=" + reg), 0u);
    EXPECT_EQ(changed("delete from CLASSD where STREG=" + reg), 0u);
    // Deleting the registration itself raises an error.
    EXPECT_NE(db().errorOf("DELETE FROM STUDREG WHERE ID=" + reg), "");
    actAsAdmin();
    // Admin then confirms the registration is still finalised and the declaration still there.
    EXPECT_EQ(db().scalar("SELECT finalized::text FROM dt.studreg WHERE id = " + reg), "1");
    EXPECT_EQ(db().scalar("SELECT count(*) FROM dt.classd WHERE streg = " + reg + " AND clid = '" + declared + "'"),
              "1");

    // DE00002 finalises his open declaration, and cannot take it back.
    actAsStudent("DE00002");
    const auto open = db().scalar("SELECT ID FROM STUDREG WHERE STID='DE00002' AND FINALIZED=0").value();
    // The check returns NULL when there is nothing against finalising, and the UPDATE below then
    // succeeds.
    EXPECT_EQ(db().scalar("select F_DHLOSH_CHECK_FIN(" + open + ") from DUAL"), std::nullopt);
    EXPECT_EQ(changed("update STUDREG set FINALIZED=1 where ID=" + open), 1u);
    // Once finalised, the flag cannot be reset and the declarations can no longer be deleted.
    EXPECT_EQ(changed("update STUDREG set FINALIZED=0 where ID=" + open), 0u);
    EXPECT_EQ(changed("delete from CLASSD where STREG=" + open), 0u);
}

TEST_F(SecurityTest, FinalisingRefusesWhatTheCheckRefuses) {
    actAsAdmin();
    // Moving DE's hmerdhl2 date to yesterday should make the finalising UPDATE below fail with the
    // phrase matched here.
    db().exec("UPDATE dt.dept SET hmerdhl2 = dt.today() - 1 WHERE id = 'DE'");
    actAsStudent("DE00002");
    const auto open = db().scalar("SELECT ID FROM STUDREG WHERE STID='DE00002' AND FINALIZED=0").value();
    const auto error = db().errorOf("update STUDREG set FINALIZED=1 where ID=" + open);
    EXPECT_NE(error.find("δεν είναι ανοικτές"), std::string::npos) << error;
}

TEST_F(SecurityTest, StudentRegistersOnlyForTheCurrentPeriod) {
    actAsAdmin();
    // DE's current registration period is read as admin, because the inserts below must use
    // exactly this value.
    const auto current = db().scalar("SELECT reg_period FROM dt.dept WHERE id = 'DE'").value();
    actAsStudent("DE00001");
    // Refused: period '991' instead of the current one.
    EXPECT_NE(db().errorOf("insert into STUDREG(DEPTID,STID,DT,PERID,FINALIZED,SEM) values ('DE','DE00001',"
                           "date_trunc('day', localtimestamp),'991','0',9)"),
              "");
    // Refused: a registration in another student's name.
    EXPECT_NE(db().errorOf("insert into STUDREG(DEPTID,STID,DT,PERID,FINALIZED,SEM) values ('DE','DE00003',"
                           "date_trunc('day', localtimestamp),'" +
                           current + "','0',9)"),
              "");
    // Refused: a registration that is already finalised.
    EXPECT_NE(db().errorOf("insert into STUDREG(DEPTID,STID,DT,PERID,FINALIZED,SEM) values ('DE','DE00001',"
                           "date_trunc('day', localtimestamp),'" +
                           current + "',1,9)"),
              "");
    // Accepted: his own registration, the current period and FINALIZED 0.
    EXPECT_EQ(db().errorOf("insert into STUDREG(DEPTID,STID,DT,PERID,FINALIZED,SEM) values ('DE','DE00001',"
                           "date_trunc('day', localtimestamp),'" +
                           current + "','0',9)"),
              "");
}

TEST_F(SecurityTest, TeacherSeesOnlyStudentsOfHisClasses) {
    actAsStaff("TE00001");
    // Every declaration he sees is of a class he teaches, or an earlier
    // declaration of the same course by one of its students.
    EXPECT_EQ(db().scalar("SELECT count(*) FROM CLASSD c1 WHERE NOT dt.teaches_class(c1.CLID) AND NOT EXISTS ("
                          "SELECT 1 FROM CLASSD c2 WHERE c2.STID = c1.STID AND c2.PRGID = c1.PRGID "
                          "AND dt.teaches_class(c2.CLID))"),
              "0");
    // He must see at least some declarations, so the check above is not met by seeing nothing.
    EXPECT_NE(db().scalar("SELECT count(*) FROM CLASSD"), "0");
    actAsAdmin();
    // Admin counts every student; the teacher must see more than none but fewer than all.
    const auto all = std::stoi(db().scalar("SELECT count(*) FROM dt.stud").value());
    actAsStaff("TE00001");
    const auto seen = std::stoi(db().scalar("SELECT count(*) FROM STUD").value());
    EXPECT_GT(seen, 0);
    EXPECT_LT(seen, all);
    EXPECT_EQ(db().scalar("SELECT count(*) FROM STUD WHERE DEPTID <> 'DE'"), "0");
    // For staff, STGRAD raises an error rather than returning zero rows.
    EXPECT_NE(db().errorOf("SELECT count(*) FROM STGRAD"), "");

    // TX00002 teaches a single declaration, so exactly one CLASSD row and the one student XA00004
    // are visible.
    actAsStaff("TX00002");
    EXPECT_EQ(db().scalar("SELECT count(*) FROM CLASSD"), "1");
    EXPECT_EQ(db().scalar("SELECT string_agg(ID, ',') FROM STUD"), "XA00004");
}

TEST_F(SecurityTest, TeacherGradesOnlyHisClassesAndGroups) {
    actAsStaff("TX00002");
    // TX00002 cannot reach 800001: zero rows change and its deg2 stays NULL, but 800005 in his own
    // class is updated.
    EXPECT_EQ(changed("UPDATE DT.CLASSD SET DEG2=9 WHERE ID=800001"), 0u);
    EXPECT_EQ(grade("deg2", 800001), std::nullopt);
    EXPECT_EQ(changed("UPDATE DT.CLASSD SET DEG2=9 WHERE ID=800005"), 1u);

    // A group teacher grades his group only.
    actAsStaff("TX00003");
    // The group teacher grades 800002 in his group; 800004, outside it, changes zero rows and
    // keeps a NULL grade.
    EXPECT_EQ(changed("UPDATE DT.CLASSD SET DEG2=7, COMM='καλά' WHERE ID=800002"), 1u);
    EXPECT_EQ(changed("UPDATE DT.CLASSD SET DEG2=7 WHERE ID=800004"), 0u);
    EXPECT_EQ(grade("deg2", 800004), std::nullopt);
    // Moving a student to another group or setting TELIKO raises an error for a group teacher.
    EXPECT_NE(db().errorOf("UPDATE CLASSD set GRP='2' where ID=800002 and GRP<>'2'"), "");
    EXPECT_NE(db().errorOf("UPDATE DT.CLASSD SET TELIKO='1' WHERE ID=800002"), "");

    // The responsible teacher grades and moves everyone of his class.
    actAsStaff("TX00001");
    EXPECT_EQ(changed("UPDATE DT.CLASSD SET DEG2=8 WHERE ID=800004"), 1u);
    // The GRP<>'1' guard means a repeat of this move would change zero rows.
    EXPECT_EQ(changed("update CLASSD set GRP='1' where ID=800004 and GRP<>'1'"), 1u);
}

TEST_F(SecurityTest, GradingRuleIsEnforcedWhateverTheStatement) {
    // Worked through: a deadline of today or NULL still accepts deg2, yesterday refuses it; a
    // delivered dt2 blocks deg2 but not deg1; dt0 blocks deg1; and state or isactive refuse
    // whatever the dates.
    const struct {
        const char* setup;  // run as admin on class XA2421011
        const char* column;
        const char* refusal;  // empty: allowed
    } cases[] = {
        {"", "deg2", ""},
        {"dtdeg2 = dt.today()", "deg2", ""},
        {"dtdeg2 = dt.today() - 1", "deg2", "προθεσμία"},
        {"dtdeg2 = NULL", "deg2", ""},
        {"dt2 = now()", "deg2", "έχει παραδοθεί"},
        {"dt2 = now()", "deg1", ""},
        {"dt0 = now()", "deg1", "οριστική βαθμολογία"},
        {"dt3 = now(), dt0 = now()", "deg3", "έχει παραδοθεί"},
        {"state = 2", "deg2", "κατάσταση της τάξης (2)"},
        {"state = 0", "deg2", "κατάσταση της τάξης (0)"},
        {"isactive = '0'", "deg3", "δεν είναι ενεργή"},
    };
    // Each case runs in its own transaction, rolled back at the end, so the setup of one case
    // never carries over to the next.
    for (const auto& c : cases) {
        actAsAdmin();
        db().exec("BEGIN");
        // An empty setup probes the fixture's class as it is.
        if (*c.setup != '\0') {
            db().exec(std::string("UPDATE dt.class SET ") + c.setup + " WHERE id = 'XA2421011'");
        }
        actAsStaff("TX00001");
        // Each probe under its own savepoint: a refusal must not end the transaction.
        db().exec("SAVEPOINT probe");
        const auto error = db().errorOf(std::string("UPDATE DT.CLASSD SET ") + c.column + "=6.5 WHERE ID=800001");
        // Rolling back to the savepoint clears an aborted state after a refusal and undoes an
        // accepted grade before the paper probe runs.
        db().exec("ROLLBACK TO SAVEPOINT probe");
        if (*c.refusal == '\0') {
            EXPECT_EQ(error, "") << c.setup;
        } else {
            EXPECT_NE(error.find(c.refusal), std::string::npos) << c.setup << ": " << error;
        }
        // The same rule holds for paper grades.
        const auto kind = std::string(c.column).substr(3);
        const auto paper = db().errorOf("CALL CLASSD_INDEG_InVals('XA2421011','XA00001','" + kind + "',6.5)");
        db().exec("ROLLBACK TO SAVEPOINT probe");
        // For the paper probe only success or failure is compared with the expected outcome, not
        // the message.
        EXPECT_EQ(paper.empty(), *c.refusal == '\0') << c.setup << ": " << paper;
        actAsAdmin();
        // The outer ROLLBACK also undoes the setup UPDATE on dt.class.
        db().exec("ROLLBACK");
    }
}

TEST_F(SecurityTest, OnlyTheResponsibleTeacherDeliversOnceBeforeTheDeadline) {
    actAsStaff("TX00003");  // teaches a group, is not responsible
    // TX00003 teaches a group but is not responsible for the class, so his delivery changes zero
    // rows.
    EXPECT_EQ(changed("update CLASS set DT2=now() where ID='XA2421012'"), 0u);
    actAsStaff("TX00001");
    EXPECT_EQ(changed("update CLASS set DT2=now() where ID='XA2421012'"), 1u);
    // (The same second again would change nothing; any other value is a second delivery.)
    const auto again = db().errorOf("update CLASS set DT2='01/01/2030' where ID='XA2421012'");
    EXPECT_NE(again.find("ήδη παραδοθεί"), std::string::npos) << again;
    // Withdrawing a delivery or changing the class state raises an error.
    EXPECT_NE(db().errorOf("update CLASS set DT2=NULL where ID='XA2421012'"), "");
    EXPECT_NE(db().errorOf("update CLASS set STATE=2 where ID='XA2421012'"), "");
    actAsAdmin();
    // Deadlines: kind 1 passed yesterday, kind 3 is today, kind 0 has none.
    db().exec("UPDATE dt.class SET dtdeg1 = dt.today() - 1, dtdeg3 = dt.today(), dtdeg0 = NULL WHERE id = 'XA2421012'");
    actAsStaff("TX00001");
    EXPECT_NE(db().errorOf("update CLASS set DT1=now() where ID='XA2421012'").find("προθεσμία"), std::string::npos);
    // DT0 is refused with the deadline text even though dtdeg0 is NULL, unlike grading, where a
    // NULL deadline accepts.
    EXPECT_NE(db().errorOf("update CLASS set DT0=now() where ID='XA2421012'").find("προθεσμία"), std::string::npos);
    // A deadline of today still accepts the kind-3 delivery.
    EXPECT_EQ(changed("update CLASS set DT3=now() where ID='XA2421012'"), 1u);
}

TEST_F(SecurityTest, TeachersManageGroupsOfTheirOwnClassesOnly) {
    actAsStaff("TX00001");
    EXPECT_EQ(
        db().errorOf("insert into DT.CLGRP (CLID, GRP, DSC, CAP1, ACTV1) values ('XA2421012', '3', 'Τρίτο', 10, '1')"),
        "");
    // The responsible teacher can also reassign the staff of group XG2.
    EXPECT_EQ(changed("update DT.CLGRP set STAFFIDS='TX00003;TX00002;' where ID='XG2'"), 1u);
    actAsStaff("TX00003");
    // TX00003 cannot create a group, delete one (zero rows change) or write CNT1.
    EXPECT_NE(db().errorOf("insert into DT.CLGRP (CLID, GRP) values ('XA2421012', '4')"), "");
    EXPECT_EQ(changed("delete from DT.CLGRP where ID='XG1'"), 0u);
    EXPECT_NE(db().errorOf("update DT.CLGRP set CNT1=0 where ID='XG1'"), "");
}

TEST_F(SecurityTest, GroupMovesRespectCapacityAndState) {
    actAsAdmin();
    // XG3 holds at most one student and is active; XG4 has no room and is inactive.
    db().exec(
        "INSERT INTO dt.clgrp (id, clid, grp, cap1, actv1) VALUES ('XG3', 'XA2421012', '3', 1, '1'), "
        "('XG4', 'XA2421012', '4', 0, '0')");
    // This declaration fills XG3's single place, so the first case finds it full.
    db().exec("INSERT INTO dt.classd (id, stid, clid, grp) VALUES (800006, 'XA00004', 'XA2421012', '3')");
    // The class is of the previous period: only its responsible teacher moves students.
    const struct {
        const char* login;
        const char* statement;
        const char* refusal;
    } cases[] = {
        {"TX00001", "CALL CLASSD_SET_GRP(800002,'3')", "πλήρες"},
        {"TX00001", "CALL CLASSD_SET_GRP(800002,'4')", "δεν είναι ενεργό"},
        {"TX00001", "CALL CLASSD_SET_GRP(800002,'9')", "δεν υπάρχει"},
        {"XA00001", "CALL CLASSD_SET_GRP(800004,'2')", "άλλου σπουδαστή"},
        {"XA00001", "CALL CLASSD_SET_GRP(800002,'2')", "τρέχουσας περιόδου"},
        {"TX00001", "CALL CLASSD_SET_GRP(800002,'2')", ""},
        {"TX00001", "CALL CLASSD_SET_GRP(800002,'2')", ""},
    };
    // Logins starting with 'T' run as staff and the rest as students; the last case repeats the
    // one before it and must still succeed.
    for (const auto& c : cases) {
        if (c.login[0] == 'T') {
            actAsStaff(c.login);
        } else {
            actAsStudent(c.login);
        }
        const auto error = db().errorOf(c.statement);
        if (*c.refusal == '\0') {
            EXPECT_EQ(error, "") << c.statement;
        } else {
            EXPECT_NE(error.find(c.refusal), std::string::npos) << c.statement << ": " << error;
        }
    }
    actAsAdmin();
    // After all the cases, each group's cnt1 is checked; XG3 still counts the one row inserted
    // above.
    EXPECT_EQ(
        db().scalar("SELECT string_agg(id || ':' || cnt1, ',' ORDER BY id) FROM dt.clgrp WHERE clid = 'XA2421012'"),
        "XG1:0,XG2:2,XG3:1,XG4:0");
    actAsStaff("TX00001");
    // XG1's count is 0, so moving 800004 into group 1 is accepted.
    EXPECT_EQ(db().errorOf("CALL CLASSD_SET_GRP(800004,'1')"), "");
}

// The header line must match exactly; each later line is split on commas with no quoting, and
// emplace keeps the first line seen for a role that repeats.
std::map<std::string, std::pair<std::string, std::string>> demoLogins() {
    std::map<std::string, std::pair<std::string, std::string>> logins;  // role -> login, password
    std::ifstream in(fixtureCluster().dir + "/demo-logins.csv");
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "role,login,password");
    while (std::getline(in, line)) {
        std::stringstream fields(line);
        std::string role, login, password;
        std::getline(fields, role, ',');
        std::getline(fields, login, ',');
        std::getline(fields, password, ',');
        logins.emplace(role, std::make_pair(login, password));
    }
    return logins;
}

TEST_F(SecurityTest, GatewayVerifiesDemoLoginsOverTcp) {
    const auto logins = demoLogins();
    // All six roles the test relies on must be present in the file.
    for (const char* role : {"student", "teacher", "group-teacher", "publisher", "other", "inactive-student"}) {
        EXPECT_TRUE(logins.count(role)) << role;
    }
    std::string secret;
    // Only the file's first whitespace-separated token is read as the password.
    std::ifstream(fixtureCluster().dir + "/gateway.pass") >> secret;
    ASSERT_FALSE(secret.empty());
    // The gateway connects over TCP with its password, the only login the role checks allow.
    Connection gateway(tcpConninfo(fixtureCluster(), "velmora_gateway", secret, databaseName()));
    EXPECT_EQ(gateway.scalar("SELECT current_user"), "velmora_gateway");
    const struct {
        const char* role;
        const char* category;
    } cases[] = {{"student", "1"}, {"inactive-student", "1"}, {"teacher", "0"}, {"publisher", "0"}, {"other", "8"}};
    // Each role's credentials must return the category listed for it.
    for (const auto& c : cases) {
        const auto& [login, password] = logins.at(c.role);
        EXPECT_EQ(gateway.scalar("SELECT dt.verify_login($1, $2)", {login, password}), c.category) << c.role;
    }
    const auto& [login, password] = logins.at("student");
    // A wrong password, an unknown login or an empty password all give NULL rather than an error.
    EXPECT_EQ(gateway.scalar("SELECT dt.verify_login($1, $2)", {login, password + "x"}), std::nullopt);
    EXPECT_EQ(gateway.scalar("SELECT dt.verify_login('ZZ99999', $1)", {password}), std::nullopt);
    EXPECT_EQ(gateway.scalar("SELECT dt.verify_login($1, '')", {login}), std::nullopt);
    // login_info finds the login in lower case, and remdir comes back in upper case.
    EXPECT_EQ(gateway.scalar("SELECT category FROM dt.login_info('tm00001')"), "0");
    EXPECT_EQ(gateway.scalar("SELECT remdir FROM dt.login_info('TM00001')"), "TM00001");
    // The gateway reads nothing itself; it acts through the session roles.
    EXPECT_NE(gateway.errorOf("SELECT count(*) FROM dt.stud"), "");
    // The gateway sets the session identity first and only then switches role, so the student
    // policies see that login and show a single STUD row.
    gateway.exec("SELECT set_config('velmora.login', $1, false), set_config('velmora.address', '10.9.8.7', false)",
                 {login});
    gateway.exec("SET ROLE velmora_student");
    EXPECT_EQ(gateway.scalar("SELECT count(*) FROM STUD"), "1");

    // A wrong gateway password and the postgres role with an empty password must both fail to
    // connect.
    EXPECT_THROW(Connection(tcpConninfo(fixtureCluster(), "velmora_gateway", secret + "x", databaseName())), DbError);
    EXPECT_THROW(Connection(tcpConninfo(fixtureCluster(), "postgres", "", databaseName())), DbError);
}

TEST_F(SecurityTest, PasswordChangesKeepTheFormRuleAndStoreHashes) {
    // The cases show the form rule by example: abc1234 (7 characters) is accepted, abc123 (6) is
    // refused, ABC1234 is refused, a 12-character mix is accepted, a 13-character one is refused,
    // and Greek letters are refused.
    const struct {
        const char* password;
        bool accepted;
    } cases[] = {
        {"abc1234", true},  {"abcd12!3", true}, {"zz9a8b7c6d5e", true},   {"abc123", false},  {"ABC1234", false},
        {"ab12345", false}, {"abcdef1", false}, {"abcdefg123456", false}, {"αβγ1234", false}, {"", false},
    };
    actAsStudent("DE00002");
    for (const auto& c : cases) {
        // The password is bound as $1, so the empty case reaches the routine as an empty string.
        const auto error = db().errorOf("CALL EACCOUNT_ChangePassw('DE00002', $1)", {c.password});
        EXPECT_EQ(error.empty(), c.accepted) << c.password << ": " << error;
    }
    // Changing another student's password through either routine raises an error.
    EXPECT_NE(db().errorOf("CALL EACCOUNT_ChangePassw('DE00007', 'abc1234')"), "");
    EXPECT_NE(db().errorOf("CALL EACCOUNT_ChangeAppPassw('DE00007', 'abc1234')"), "");
    // The routine behind both is not for sessions.
    EXPECT_NE(db().errorOf("CALL dt.store_own_password('DE00002', 'abc1234', true)").find("permission denied"),
              std::string::npos);
    // The login is accepted in lower case for his own account.
    db().exec("CALL EACCOUNT_ChangePassw('de00002', 'xyz9876')");

    actAsAdmin();
    const auto student = db().query("SELECT app_passw, email_passw FROM dt.eaccount WHERE login = 'DE00002'");
    // The stored value begins with the bcrypt prefix, and for a student both columns hold the same
    // hash.
    EXPECT_EQ(student.at(0, "app_passw")->substr(0, 4), "$2a$");
    EXPECT_EQ(student.at(0, "app_passw"), student.at(0, "email_passw"));
    // The newest password verifies and an earlier accepted one no longer does.
    EXPECT_EQ(db().scalar("SELECT dt.verify_login('DE00002', 'xyz9876')"), "1");
    EXPECT_EQ(db().scalar("SELECT dt.verify_login('DE00002', 'zz9a8b7c6d5e')"), std::nullopt);
    // The new password's text appears in neither column.
    EXPECT_EQ(db().scalar("SELECT count(*) FROM dt.eaccount WHERE app_passw LIKE '%xyz9876%' "
                          "OR email_passw LIKE '%xyz9876%'"),
              "0");

    // Staff have two passwords.
    const auto before = db().query("SELECT app_passw, email_passw FROM dt.eaccount WHERE login = 'TM00001'");
    actAsStaff("TM00001");
    // For staff, ChangePassw changes only email_passw and leaves app_passw as it was.
    db().exec("CALL EACCOUNT_ChangePassw('TM00001', 'mail123x')");
    actAsAdmin();
    auto after = db().query("SELECT app_passw, email_passw FROM dt.eaccount WHERE login = 'TM00001'");
    EXPECT_EQ(after.at(0, "app_passw"), before.at(0, "app_passw"));
    EXPECT_NE(after.at(0, "email_passw"), before.at(0, "email_passw"));
    actAsStaff("TM00001");
    db().exec("CALL EACCOUNT_ChangeAppPassw('TM00001', 'app456yy')");
    actAsAdmin();
    // verify_login checks the app password: the new one returns category "0" and the mail password
    // returns NULL.
    EXPECT_EQ(db().scalar("SELECT dt.verify_login('TM00001', 'app456yy')"), "0");
    EXPECT_EQ(db().scalar("SELECT dt.verify_login('TM00001', 'mail123x')"), std::nullopt);
}

TEST_F(SecurityTest, AuditRecordsLoginAndAddressOfEveryChange) {
    actAsAdmin();
    const auto openClass =
        db().scalar(
                "SELECT c.id FROM dt.class c JOIN dt.dept d ON d.id = c.deptid AND c.perid = d.reg_period "
                "WHERE c.deptid = 'DE' AND c.state = 0 AND dt.f_stud_class_candhl('DE00002', c.prgid) >= 1 "
                "AND NOT EXISTS (SELECT 1 FROM dt.classd x WHERE x.clid = c.id AND x.stid = 'DE00002') ORDER BY c.id "
                "LIMIT 1")
            .value();
    // Emptying the log first means only the four changes below are counted.
    db().exec("TRUNCATE dt.audit_log");  // the fixtures' own rows

    actAs("velmora_student", "DE00002", "192.0.2.15");
    const auto reg = db().scalar("SELECT ID FROM STUDREG WHERE STID='DE00002' AND FINALIZED=0").value();
    db().exec("insert into CLASSD(STREG,STID,CLID,TELIKO, MEDID) values (" + reg + ",'DE00002','" + openClass +
              "','0',NULL)");
    db().exec("update STUDREG set FINALIZED=1 where ID=" + reg);
    actAs("velmora_staff", "TX00001", "198.51.100.7");
    db().exec("UPDATE DT.CLASSD SET DEG2=7 WHERE ID=800001");
    db().exec("CALL CLASSD_INDEG_InVals('XA2421011','XA00003','2',5.5)");

    actAsAdmin();
    const auto rows = db().query(
        "SELECT login, address, dbrole, tbl, op, rowkey, new_row->>'deg2' AS deg2 "
        "FROM dt.audit_log ORDER BY id");
    // Expected in order: the declaration insert, the finalising update, the grade update and the
    // paper grade.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows.at(0, "tbl"), "classd");
    EXPECT_EQ(rows.at(0, "op"), "INSERT");
    EXPECT_EQ(rows.at(0, "login"), "DE00002");
    EXPECT_EQ(rows.at(0, "address"), "192.0.2.15");
    EXPECT_EQ(rows.at(0, "dbrole"), "velmora_student");
    EXPECT_EQ(rows.at(1, "tbl"), "studreg");
    EXPECT_EQ(rows.at(1, "op"), "UPDATE");
    EXPECT_EQ(rows.at(1, "rowkey"), reg);
    EXPECT_EQ(rows.at(2, "tbl"), "classd");
    EXPECT_EQ(rows.at(2, "rowkey"), "800001");
    EXPECT_EQ(rows.at(2, "login"), "TX00001");
    EXPECT_EQ(rows.at(2, "address"), "198.51.100.7");
    // new_row keeps the stored numeric, so the grade 7 reads back as "7.00".
    EXPECT_EQ(rows.at(2, "deg2"), "7.00");
    EXPECT_EQ(rows.at(3, "tbl"), "classd_indeg");
    // The paper row's key joins class, student and kind with slashes.
    EXPECT_EQ(rows.at(3, "rowkey"), "XA2421011/XA00003/2");
    EXPECT_EQ(rows.at(3, "login"), "TX00001");
}

}  // namespace
}  // namespace velmora::db::test
