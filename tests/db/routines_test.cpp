// The stored functions and procedures, on small fixtures of their own built
// inside each test's cloned database.
#include <gtest/gtest.h>

#include <string>

#include "db_test_support.h"
#include "xa_fixture.h"

namespace velmora::db::test {
namespace {

class RoutinesTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // The XA fixture is loaded after the base SetUp, so every test below finds its students,
        // classes and registrations in its own database.
        db().script(kXaFixture);
    }
};

TEST_F(RoutinesTest, PeriodDescriptionAndSemester) {
    const struct {
        const char* period;
        const char* dept;
        const char* text;
    } descriptions[] = {
        {"052", "DE", "2005-2006 ΕΑΡΙΝΟ"},
        {"051", "DE", "2005-2006 ΧΕΙΜΕΡΙΝΟ"},
        {"053", "DE", "2005-2006"},
        {"051", "DT", "2005 ΠΡΩΤΟ"},
        {"053", "bp", "2005 ΤΡΙΤΟ"},
        {"xx1", "DE", ""},
        {"05Χ", "DE", ""},
        {"711", "DE", "1971-1972 ΧΕΙΜΕΡΙΝΟ"},
    };
    // f_perdsc reads a two-digit year and a final kind digit. For DE, 051 and 052 are the two
    // halves of 2005-2006 and 053 the bare year, while DT and bp give single-year terms. A
    // non-digit year or kind gives an empty string, and 71 reads as 1971.
    for (const auto& c : descriptions) {
        EXPECT_EQ(db().scalar("SELECT dt.f_perdsc($1, $2)", {c.period, c.dept}), c.text) << c.period << c.dept;
    }

    const struct {
        const char* entry;
        int exkatat;
        const char* period;
        const char* dept;
        int examanast;
        const char* semester;
    } semesters[] = {
        {"05Α", 0, "051", "DE", 0, "1"}, {"05Α", 0, "052", "DE", 0, "2"}, {"05Α", 0, "061", "DE", 0, "3"},
        {"05Α", 0, "053", "DE", 0, "2"}, {"05Β", 0, "061", "DE", 0, "2"}, {"05Α", 2, "052", "DE", 1, "3"},
        {"05Α", 0, "051", "DE", 3, "1"}, {"05Α", 0, "053", "DT", 0, "3"}, {"05Α", 0, "061", "DT", 0, "4"},
        {"991", 0, "001", "DE", 0, "3"}, {"05a", 1, "062", "DE", 0, "5"}, {"063", 0, "071", "BP", 0, "2"},
        {"05γ", 0, "061", "DE", 0, "2"},
    };
    // For DE with entry 05Α, each half-year adds one (051 gives 1, 052 gives 2, 061 gives 3) and
    // 053 counts as 2. Entry 05Β starts one later, and exkatat 2 with examanast 1 lifts 052 to 3.
    // DT counts three terms a year, so 053 gives 3 and 061 gives 4. The code 991 with period 001
    // spans the century and gives 3.
    for (const auto& c : semesters) {
        EXPECT_EQ(db().scalar("SELECT dt.f_stud_sem($1, $2, $3, $4, $5)",
                              {c.entry, std::to_string(c.exkatat), c.period, c.dept, std::to_string(c.examanast)}),
                  c.semester)
            << c.entry << " " << c.period << " " << c.dept;
    }
    // Unreadable codes: no year (letters, one digit), no kind (too short, a blank in front).
    for (const char* unreadable : {"'xxΑ', 0, '051'", "'5Α', 0, '051'", "'05Α', 0, '05'", "' 05Α', 0, '051'",
                                   "NULL, 0, '051'", "'05Α', 0, NULL"}) {
        // An unreadable code, or NULL in any argument, yields SQL NULL, which scalar returns as
        // nullopt.
        EXPECT_EQ(db().scalar(std::string("SELECT dt.f_stud_sem(") + unreadable + ", 'DE', 0)"), std::nullopt)
            << unreadable;
    }
    // The class's peridsort puts the four-digit year in front of the kind digit of period 251.
    EXPECT_EQ(db().scalar("SELECT peridsort FROM dt.class WHERE id = 'XA2511011'"), "20251");
}

TEST_F(RoutinesTest, DeclarationsOpenExactlyWithinTheDates) {
    const struct {
        const char* setup;
        const char* expected;
    } cases[] = {
        {"", "0"},
        {"UPDATE dt.dept SET hmerdhl = dt.today(), hmerdhl2 = dt.today() WHERE id = 'XA'", "0"},
        {"UPDATE dt.dept SET hmerdhl2 = dt.today() - 1 + time '23:59' WHERE id = 'XA'", "1"},
        {"UPDATE dt.dept SET hmerdhl = dt.today() + 1 WHERE id = 'XA'", "1"},
        {"UPDATE dt.dept SET hmerdhl2 = NULL WHERE id = 'XA'", "2"},
        {"UPDATE dt.dept SET hmerdhl = NULL WHERE id = 'XA'", "2"},
        {"UPDATE dt.dept SET reg_period = NULL WHERE id = 'XA'", "2"},
    };
    // Each case runs in its own transaction that is rolled back, so setups never pile up. The
    // empty setup is the fixture's open window.
    for (const auto& c : cases) {
        db().exec("BEGIN");
        if (*c.setup != '\0') {
            db().exec(c.setup);
        }
        // A window of today to today still gives "0", so hmerdhl2 at midnight includes its whole
        // day. A window ending yesterday at 23:59, or starting tomorrow, gives "1". A NULL
        // hmerdhl, hmerdhl2 or reg_period gives "2".
        EXPECT_EQ(db().scalar("SELECT dt.f_dept_candhl('XA')"), c.expected) << c.setup;
        db().exec("ROLLBACK");
    }
    // A department that does not exist also gives "2".
    EXPECT_EQ(db().scalar("SELECT dt.f_dept_candhl('QQ')"), "2");
}

TEST_F(RoutinesTest, EligibilityCodesFirstRefusalWins) {
    const struct {
        const char* setup;
        const char* student;
        const char* course;
        const char* code;
    } cases[] = {
        {"", "XA00001", "XA1041", "1"},
        {"", "XQ00001", "XA1041", "-11"},
        {"", "XA00001", "XA9991", "-12"},
        {"", "XQ00001", "XA9991", "-11"},
        {"", "XA00002", "XA1041", "-4"},
        {"", "XA00002", "XA9991", "-12"},
        {"UPDATE dt.dept SET hmerdhl = NULL WHERE id = 'XA'", "XA00001", "XA1041", "-21"},
        {"UPDATE dt.dept SET reg_period = NULL WHERE id = 'XA'", "XA00001", "XA1041", "-21"},
        {"UPDATE dt.dept SET hmerdhl2 = NULL WHERE id = 'XA'", "XA00002", "XA1041", "-4"},
        {"UPDATE dt.dept SET hmerdhl = dt.today() + 1, hmerdhl2 = dt.today() + 5 WHERE id = 'XA'", "XA00001", "XA1041",
         "-22"},
        {"UPDATE dt.dept SET reg_period = '253' WHERE id = 'XA'", "XA00001", "XA1041", "-13"},
        {"", "XA00003", "XA1041", "-14"},
        {"", "XA00004", "XA1041", "-15"},
        {"", "XA00001", "XA1011", "-1"},
        {"", "XA00001", "XA1012", "1"},
        {"UPDATE dt.stgrad SET deg2 = 5 WHERE stid = 'XA00001'", "XA00001", "XA1012", "-1"},
        {"", "XA00001", "XA1021", "-2"},
        {"UPDATE dt.class SET isactive = '0' WHERE id = 'XA2511041'", "XA00001", "XA1041", "-2"},
        {"", "XA00001", "XA1031", "-5"},
        {"", "XA00001", "XA3011", "-3"},
        {"INSERT INTO dt.stgrad (stid, prgid, deg1) VALUES ('XA00001', 'XA1040', 6)", "XA00001", "XA3011", "1"},
        {"", "XA00001", "XA5011", "-6"},
        {"UPDATE dt.stud SET exkatat = 2 WHERE id = 'XA00001'", "XA00001", "XA5011", "1"},
        {"", "XA00001", "XA3021", "-23"},
        {"UPDATE dt.stud SET katey = 'Β' WHERE id = 'XA00001'", "XA00001", "XA3021", "1"},
    };
    // XQ00001 gets -11 both for XA1041 and for the XA9991 that gives XA00001 -12, so -11 is
    // checked first. XA00002 keeps -4 even with hmerdhl2 NULL. Several pairs show a setup that
    // lifts a refusal: a grade of 6 in XA1040 turns XA3011 from -3 to 1, exkatat 2 turns XA5011
    // from -6 to 1, and katey 'Β' turns XA3021 from -23 to 1.
    for (const auto& c : cases) {
        db().exec("BEGIN");
        if (*c.setup != '\0') {
            db().exec(c.setup);
        }
        EXPECT_EQ(db().scalar("SELECT dt.f_stud_class_candhl($1, $2)", {c.student, c.course}), c.code)
            << c.student << " " << c.course << " after: " << c.setup;
        db().exec("ROLLBACK");
    }
}

TEST_F(RoutinesTest, EligibilityIsTheSameSeenByTheStudentHimself) {
    // Acting as the student must give the same codes the admin sees for XA1041 and XA1011.
    actAsStudent("XA00001");
    EXPECT_EQ(db().scalar("SELECT dt.f_stud_class_candhl('XA00001', 'XA1041')"), "1");
    EXPECT_EQ(db().scalar("SELECT dt.f_stud_class_candhl('XA00001', 'XA1011')"), "-1");
    // Another student's record is invisible to him, so it reads as unknown.
    EXPECT_EQ(db().scalar("SELECT dt.f_stud_class_candhl('XA00003', 'XA1041')"), "-11");
}

TEST_F(RoutinesTest, DeclarationLookupFunctions) {
    db().exec("INSERT INTO dt.media (id, dsc) VALUES ('M9', 'Βιβλίο')");
    db().exec("INSERT INTO dt.med_distr (medid, clid) VALUES ('M9', 'XA2511041')");
    db().exec(
        "INSERT INTO dt.clgrp (clid, grp, staffids) VALUES ('XA2511012', '1', 'TX00009;'), "
        "('XA2511012', '2', 'TX00008;TX00009;')");
    // Both lines join registration 900001, one on XA2511041 with teliko '1' and a medium, one on
    // XA2511012 with teliko '0'.
    db().exec(
        "INSERT INTO dt.classd (streg, stid, clid, teliko, medid) VALUES "
        "(900001, 'XA00001', 'XA2511041', '1', 'M9'), (900001, 'XA00001', 'XA2511012', '0', NULL)");
    // This line has no streg; it carries a failing deg2 of 3 on the earlier class XA2411011.
    db().exec("INSERT INTO dt.classd (stid, clid, deg2) VALUES ('XA00001', 'XA2411011', 3)");

    EXPECT_EQ(db().scalar("SELECT dt.f_classd_dhl('XA2511041', 'XA00001')"), "1");
    EXPECT_EQ(db().scalar("SELECT dt.f_classd_dhl('XA2511012', 'XA00001')"), "0");
    // XA2511011 has no declaration line for the student, so f_classd_dhl gives NULL, while the two
    // declared classes give their teliko.
    EXPECT_EQ(db().scalar("SELECT dt.f_classd_dhl('XA2511011', 'XA00001')"), std::nullopt);
    // f_classd_inf1 returns three fields joined by ';', with medid first and teliko last.
    EXPECT_EQ(db().scalar("SELECT dt.f_classd_inf1('XA2511041', 'XA00001')"), "M9;;1");
    EXPECT_EQ(db().scalar("SELECT dt.f_classd_inf1('XA2511012', 'XA00001')"), ";1;0");
    EXPECT_EQ(db().scalar("SELECT dt.f_stud_classdeg('XA00001', 'XA2511011')"), "7.00");
    EXPECT_EQ(db().scalar("SELECT dt.f_stud_classdeg('XA00001', 'XA2511012')"), "4.00");
    EXPECT_EQ(db().scalar("SELECT dt.f_stud_classdeg('XA00001', 'XA2511041')"), "0");
    EXPECT_EQ(db().scalar("SELECT dt.f_deptprg_mastid('XA1012')"), "XA1010");
    // ZZ9992 is not in the fixture, yet the result is ZZ9990, so the last character is replaced by
    // 0 from the string alone.
    EXPECT_EQ(db().scalar("SELECT dt.f_deptprg_mastid('ZZ9992')"), "ZZ9990");
    EXPECT_EQ(db().scalar("SELECT dt.f_dept_sname('XA')"), "ΔΟΚ");
    EXPECT_EQ(db().scalar("SELECT dt.f_clgrp_get1('XA2511012')"), "1,2");
    EXPECT_EQ(db().scalar("SELECT dt.f_clgrp_get1('XA2511012', 1, 'TX00001')"), "*");
    // Called with a staff id, f_clgrp_get1 lists the groups whose staffids contain it: TX00009
    // appears in both groups and TX00008 only in group 2. TX00001 gets "*", and the bare prefix
    // TX0000 matches nothing and gives NULL.
    EXPECT_EQ(db().scalar("SELECT dt.f_clgrp_get1('XA2511012', 1, 'TX00009')"), "1,2");
    EXPECT_EQ(db().scalar("SELECT dt.f_clgrp_get1('XA2511012', 1, 'TX00008')"), "2");
    EXPECT_EQ(db().scalar("SELECT dt.f_clgrp_get1('XA2511012', 1, 'TX0000')"), std::nullopt);
    EXPECT_EQ(db().scalar("SELECT dt.f_clgrp_cnt('XA2511012', '1')"), "1");
    EXPECT_EQ(db().scalar("SELECT dt.f_clgrp_cnt('XA2511012', '2')"), "0");
    EXPECT_EQ(db().scalar("SELECT dt.f_classd_cnt1('XA1011', 'XA00001')"), "1");
    EXPECT_EQ(db().scalar("SELECT dt.f_classd_deptprgname(id) FROM dt.classd WHERE clid = 'XA2511012'"),
              "Πρώτο (Εργ.)");
    EXPECT_EQ(db().scalar("SELECT dt.f_staff_symb_ae('TX00009', 0)"), "XA");
    EXPECT_EQ(db().scalar("SELECT dt.f_staff_symb_ae('TM00001', 0)"), "DE");
}

TEST_F(RoutinesTest, HelpTextsComeFromTheirTable) {
    const auto row = db().query(
        "SELECT FX_GetMess(3002) M3002,  FX_GetMess(3003) M3003,  FX_GetMess(3004) M3004,  "
        "FX_GetMess(3005) M3005,  FX_GetMess(3001) M3001 FROM dt.dual");
    // The calls are written in upper case and unqualified, but their column aliases fold to lower
    // case, so the loop reads m3001 to m3005.
    ASSERT_EQ(row.size(), 1u);
    for (const char* column : {"m3001", "m3002", "m3003", "m3004", "m3005"}) {
        ASSERT_TRUE(row.at(0, column)) << column;
        EXPECT_FALSE(row.at(0, column)->empty()) << column;
    }
    db().exec("UPDATE dt.helptext SET txt = 'Νέο κείμενο' WHERE id = 3004");
    // fx_getmess reads the table on every call, so the update shows at once. An unknown id gives
    // an empty string, not NULL.
    EXPECT_EQ(db().scalar("SELECT dt.fx_getmess(3004)"), "Νέο κείμενο");
    EXPECT_EQ(db().scalar("SELECT dt.fx_getmess(9999)"), "");
}

TEST_F(RoutinesTest, FinalisationCheckExplainsEveryRefusal) {
    // A declaration line on XA2511041 in registration 900001 lets the class-level refusals below
    // apply to it.
    db().exec("INSERT INTO dt.classd (streg, stid, clid) VALUES (900001, 'XA00001', 'XA2511041')");
    const struct {
        const char* setup;
        const char* registration;
        const char* fragment;  // empty: may be finalised
    } cases[] = {
        {"", "900001", ""},
        {"", "123456789", "δεν υπάρχει"},
        {"UPDATE dt.studreg SET finalized = 1 WHERE id = 900001", "900001", "ήδη οριστικοποιηθεί"},
        {"", "900004", "ήδη οριστικοποιηθεί"},
        {"UPDATE dt.dept SET reg_period = '252' WHERE id = 'XA'", "900001", "τρέχουσα περίοδο"},
        {"UPDATE dt.dept SET hmerdhl2 = dt.today() - 1 WHERE id = 'XA'", "900001", "δεν είναι ανοικτές"},
        {"UPDATE dt.class SET isactive = '0' WHERE id = 'XA2511041'", "900001", "XA2511041 (Τέταρτο) δεν προσφέρεται"},
        {"UPDATE dt.class SET state = 1 WHERE id = 'XA2511041'", "900001", "δεν προσφέρεται"},
        {"INSERT INTO dt.stgrad (stid, prgid, deg1) VALUES ('XA00001', 'XA1040', 9)", "900001",
         "Το μάθημα XA1041 (Τέταρτο) δεν μπορεί πλέον να δηλωθεί: Περασμένο μάθημα"},
    };
    // Each case is rolled back afterwards. An empty fragment expects NULL, meaning no refusal; any
    // other fragment must appear in the returned message.
    for (const auto& c : cases) {
        db().exec("BEGIN");
        if (*c.setup != '\0') {
            db().exec(c.setup);
        }
        // The registration number is pasted into the SQL text, and the upper-case names resolve to
        // the same routine and table as dt.f_dhlosh_check_fin and dt.dual.
        const auto message = db().scalar("SELECT F_DHLOSH_CHECK_FIN(" + std::string(c.registration) + ") FROM DUAL");
        if (*c.fragment == '\0') {
            EXPECT_EQ(message, std::nullopt) << c.setup;
        } else {
            ASSERT_TRUE(message) << c.setup;
            EXPECT_NE(message->find(c.fragment), std::string::npos) << *message;
        }
        db().exec("ROLLBACK");
    }
}

TEST_F(RoutinesTest, CheckerRowsOnlyForTheSessionsOwnStudent) {
    actAsStudent("XA00001");
    // The student may add checker rows for himself; the same call for XA00003 must return an
    // error.
    db().exec("CALL STUDREGERR_INS('XA00001', '-', 'Ώρες :32 υπερβαίνουν το όριο : 30', 51, '251')");
    EXPECT_NE(db().errorOf("CALL STUDREGERR_INS('XA00003', '-', 'x', 51, '251')"), "");
    // Students may delete their own checker rows, and only those.
    db().exec("DELETE FROM STUDREGERR WHERE POSTCH=1 AND STID='XA00001'");
    actAsAdmin();
    // As admin, add a postch 0 row for XA00001 and a postch 1 row for XA00003. Neither of these
    // may the student delete.
    db().exec(
        "INSERT INTO dt.studregerr (stid, prgid, aitiol, postch) VALUES ('XA00001', '-', 51, 0), "
        "('XA00003', '-', 51, 1)");
    actAsStudent("XA00001");
    db().exec("CALL STUDREGERR_INS('XA00001', 'XA1041', 'Μάθημα XA1041. Προαπαιτούμενο:XA1011', -3, '251')");
    // The delete matches both admin rows but removes neither, since the student may only delete
    // his own postch 1 rows.
    db().exec("DELETE FROM dt.studregerr WHERE postch = 0 OR stid = 'XA00003'");
    actAsAdmin();
    const auto rows = db().query(
        "SELECT stid, prgid, aitiol, postch, dt IS NOT NULL AS stamped FROM dt.studregerr "
        "WHERE stid LIKE 'XA%' ORDER BY stid, postch");
    // Three rows remain: XA00001's postch 0 row, its new XA1041 row, and XA00003's row.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows.at(0, "postch"), "0");  // not the student's to delete
    EXPECT_EQ(rows.at(1, "prgid"), "XA1041");
    EXPECT_EQ(rows.at(1, "aitiol"), "-3");
    EXPECT_EQ(rows.at(1, "postch"), "1");
    // The row the student added through STUDREGERR_INS must have postch 1 and a dt time stamp.
    EXPECT_EQ(rows.at(1, "stamped"), "t");
    EXPECT_EQ(rows.at(2, "stid"), "XA00003");
}

}  // namespace
}  // namespace velmora::db::test
