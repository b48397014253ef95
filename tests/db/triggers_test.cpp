// Server-set and derived values kept by triggers.
#include <gtest/gtest.h>

#include <string>

#include "db_test_support.h"
#include "xa_fixture.h"

namespace velmora::db::test {
namespace {

class TriggersTest : public DbTest {
protected:
    // The grading fixture must run after kXaFixture, because its classes, registrations and
    // declarations refer to the department, courses, staff and students that the first script
    // creates.
    void SetUp() override {
        DbTest::SetUp();
        db().script(kXaFixture);
        db().script(kXaGradingFixture);
    }

    // Reads one column of registration 900001 as text, so a numeric total compares with its scale,
    // for example "8.00" and not 8. The column name is pasted into the SQL, so pass only fixed
    // column names.
    Value registration(const std::string& column) {
        return db().scalar("SELECT " + column + "::text FROM dt.studreg WHERE id = 900001");
    }
};

TEST_F(TriggersTest, RegistrationTotalsAndClassCountsFollowDeclarations) {
    // Three declarations: XA1011 (theory, dimo 4) and XA1012 (lab, dimo 2) share course XA1010,
    // and XA1041 (theory, dimo 4) is course XA1040. That makes two courses, two theory classes and
    // one lab, so dmth = 4 + 4 = 8, dmer = 2 and dmsyn = 10.
    db().exec("INSERT INTO CLASSD(STREG,STID,CLID,TELIKO, MEDID) VALUES (900001,'XA00001','XA2511011','0',NULL)");
    db().exec("INSERT INTO CLASSD(STREG,STID,CLID,TELIKO, MEDID) VALUES (900001,'XA00001','XA2511012','1',NULL)");
    db().exec("INSERT INTO CLASSD(STREG,STID,CLID,TELIKO, MEDID) VALUES (900001,'XA00001','XA2511041','0',NULL)");
    EXPECT_EQ(registration("plmath"), "2");  // theory and lab of one course count once
    EXPECT_EQ(registration("plth"), "2");
    EXPECT_EQ(registration("pler"), "1");
    EXPECT_EQ(registration("dmth"), "8.00");
    EXPECT_EQ(registration("dmer"), "2.00");
    EXPECT_EQ(registration("dmsyn"), "10.00");
    // Each declaration raises its class's cnt, so the lab class now counts its one student.
    EXPECT_EQ(db().scalar("SELECT cnt::text FROM dt.class WHERE id = 'XA2511012'"), "1");

    // Theory XA1011 still carries course XA1010 after the lab is dropped, so plmath stays 2 while
    // the lab totals fall to zero and dmsyn falls to 8.
    db().exec("DELETE FROM CLASSD WHERE STREG=900001 AND CLID='XA2511012'");
    EXPECT_EQ(registration("plmath"), "2");
    EXPECT_EQ(registration("pler"), "0");
    EXPECT_EQ(registration("dmer"), "0.00");
    EXPECT_EQ(registration("dmsyn"), "8.00");
    EXPECT_EQ(db().scalar("SELECT cnt::text FROM dt.class WHERE id = 'XA2511012'"), "0");
    // The grading fixture's declarations 800001 and 800003 both name XA2421011, so its count is 2
    // although this test never touches it.
    EXPECT_EQ(db().scalar("SELECT cnt::text FROM dt.class WHERE id = 'XA2421011'"), "2");
}

TEST_F(TriggersTest, ServerSetsKeysCourseAndDateOfNewRows) {
    // The client leaves ID empty ('' reaches the database as NULL) and may
    // send any PRGID: the class decides it.
    db().exec(
        "INSERT INTO dt.classd (id, streg, stid, clid, prgid) VALUES (NULL, 900001, 'XA00001', 'XA2511041', 'XA5011')");
    // Class XA2511041 teaches XA1041, so the XA5011 that was sent is replaced; the row also gets
    // an id, a date and TELIKO '0'.
    const auto row =
        db().query("SELECT id, prgid, dt IS NOT NULL AS dated, teliko FROM dt.classd WHERE clid = 'XA2511041'");
    ASSERT_EQ(row.size(), 1u);
    EXPECT_TRUE(row.at(0, "id"));
    EXPECT_EQ(row.at(0, "prgid"), "XA1041");
    EXPECT_EQ(row.at(0, "dated"), "t");
    EXPECT_EQ(row.at(0, "teliko"), "0");

    // STUDREG is inserted without an ID, so the lookup by student and period below finds a
    // non-null id only if the server assigned one.
    db().exec(
        "INSERT INTO STUDREG(DEPTID,STID,DT,PERID,FINALIZED,SEM) VALUES ('XA','XA00003',date_trunc('day', "
        "localtimestamp),'251','0',1)");
    EXPECT_TRUE(db().scalar("SELECT id FROM dt.studreg WHERE stid = 'XA00003' AND perid = '251'"));

    // The server replaces both the NULL and the empty-string id with keys starting with G, and
    // each new group raises the class's grpcnt, here from 0 to 2.
    db().exec("INSERT INTO dt.clgrp (id, clid, grp) VALUES (NULL, 'XA2511012', '1'), ('', 'XA2511012', '2')");
    EXPECT_EQ(db().scalar("SELECT count(*) FROM dt.clgrp WHERE clid = 'XA2511012' AND id LIKE 'G%'"), "2");
    EXPECT_EQ(db().scalar("SELECT grpcnt::text FROM dt.class WHERE id = 'XA2511012'"), "2");

    // The server fills in the announcement's id and dtin and sets apost_type to '0'; DTEND arrives
    // as day/month/year text and is stored as a timestamp at midnight.
    db().exec(
        "INSERT INTO ANAKOIN (APOSTID,AFORA_TYPE,AFORAID,DSC,URL,DTEND) VALUES "
        "('TM00001','1','DE1011','Τίτλος',NULL,'31/12/2099')");
    const auto ann = db().query("SELECT id, dtin, apost_type, dtend FROM dt.anakoin WHERE dsc = 'Τίτλος'");
    ASSERT_EQ(ann.size(), 1u);
    EXPECT_TRUE(ann.at(0, "id"));
    EXPECT_TRUE(ann.at(0, "dtin"));
    EXPECT_EQ(ann.at(0, "apost_type"), "0");
    EXPECT_EQ(ann.at(0, "dtend"), "2099-12-31 00:00:00");
}

// Each case sets the class's calctyp and the three partial grades of declaration 800001, then
// reads the derived DEG. Under rule 2, 8/6 gives 0.3*8 + 0.7*6 = 6.60, 10/5 gives 6.50, and in
// 9/4/6 the 6 takes the place of the 4 for 6.90; a second grade below 5 (8/4) gives 4.00, and a
// first grade of 0 (0/7) gives 7.00. In these cases rule 1 takes deg3 over deg2 and ignores deg1,
// and rule 3 takes deg2 only.
TEST_F(TriggersTest, FinalGradeFollowsTheClassCalculationType) {
    const struct {
        const char* calctyp;
        const char* deg1;
        const char* deg2;
        const char* deg3;
        const char* deg;
    } cases[] = {
        {"1", nullptr, "4", "6", "6.00"}, {"1", "8", "3", nullptr, "3.00"},      {"1", "9", nullptr, nullptr, nullptr},
        {"2", "8", "6", nullptr, "6.60"}, {"2", "8", "4", nullptr, "4.00"},      {"2", nullptr, "7", nullptr, "7.00"},
        {"2", "0", "7", nullptr, "7.00"}, {"2", "9", "4", "6", "6.90"},          {"2", "10", "5", nullptr, "6.50"},
        {"3", "9", "7", "8", "7.00"},     {"3", nullptr, nullptr, "8", nullptr},
    };
    for (const auto& c : cases) {
        db().exec("UPDATE dt.class SET calctyp = $1 WHERE id = 'XA2421011'", {c.calctyp});
        // A null pointer in the table becomes a SQL NULL parameter, so an absent grade clears the
        // column instead of keeping the previous case's value.
        db().exec("UPDATE dt.classd SET deg1 = $1, deg2 = $2, deg3 = $3 WHERE id = 800001",
                  {c.deg1 ? Value(c.deg1) : std::nullopt, c.deg2 ? Value(c.deg2) : std::nullopt,
                   c.deg3 ? Value(c.deg3) : std::nullopt});
        EXPECT_EQ(db().scalar("SELECT deg FROM dt.classd WHERE id = 800001"), c.deg ? Value(c.deg) : std::nullopt)
            << "rule " << c.calctyp << " " << (c.deg1 ? c.deg1 : "-") << "/" << (c.deg2 ? c.deg2 : "-") << "/"
            << (c.deg3 ? c.deg3 : "-");
    }
    // A written DEG is recomputed, not taken.
    db().exec("UPDATE dt.classd SET deg = 10 WHERE id = 800001");
    // The last case leaves rule 3 with no deg2, so the recomputed DEG is null and the 10 that was
    // written is gone.
    EXPECT_EQ(db().scalar("SELECT deg FROM dt.classd WHERE id = 800001"), std::nullopt);
    // Grades outside 0 to 10 are refused, while a statement using both ends of the range succeeds.
    EXPECT_NE(db().errorOf("UPDATE dt.classd SET deg2 = 10.5 WHERE id = 800001"), "");
    EXPECT_NE(db().errorOf("UPDATE dt.classd SET deg1 = -1 WHERE id = 800001"), "");
    EXPECT_EQ(db().errorOf("UPDATE dt.classd SET deg2 = 10, deg1 = 0 WHERE id = 800001"), "");
    // The calculation-type lookup must carry a non-empty long description for rule 2.
    EXPECT_EQ(db().scalar("SELECT description FROM (SELECT dscbig AS description FROM dt.qcalctyp WHERE id = '2') d")
                  .value_or("")
                  .empty(),
              false);
}

// In the fixture, 800002 is in group '1' (XG1) and 800004 in group '2' (XG2) of lab class
// XA2421012, so each group counts one and the class has two groups.
TEST_F(TriggersTest, GroupsKeepCodeIdAndCountsInStep) {
    EXPECT_EQ(db().scalar("SELECT grpcnt::text FROM dt.class WHERE id = 'XA2421012'"), "2");
    EXPECT_EQ(
        db().scalar("SELECT string_agg(id || ':' || cnt1, ',' ORDER BY id) FROM dt.clgrp WHERE clid = 'XA2421012'"),
        "XG1:1,XG2:1");
    EXPECT_EQ(db().scalar("SELECT grpid FROM dt.classd WHERE id = 800004"), "XG2");

    // Changing GRP moves the declaration: grpid follows the code, and cnt1 moves from XG2 to XG1,
    // giving 2 and 0.
    db().exec("UPDATE CLASSD set GRP='1' where ID=800004 and GRP<>'1'");
    EXPECT_EQ(db().scalar("SELECT grpid FROM dt.classd WHERE id = 800004"), "XG1");
    EXPECT_EQ(
        db().scalar("SELECT string_agg(id || ':' || cnt1, ',' ORDER BY id) FROM dt.clgrp WHERE clid = 'XA2421012'"),
        "XG1:2,XG2:0");

    // Writing grpid sets the matching code, so either column can be changed and the other follows.
    db().exec("UPDATE dt.classd SET grpid = 'XG2' WHERE id = 800002");
    EXPECT_EQ(db().scalar("SELECT grp FROM dt.classd WHERE id = 800002"), "2");

    // An unknown group is refused; an empty one means no group.
    EXPECT_NE(db().errorOf("UPDATE dt.classd SET grp = '7' WHERE id = 800002"), "");
    db().exec("UPDATE dt.classd SET grp = NULL WHERE id = 800002");
    EXPECT_EQ(db().scalar("SELECT grpid FROM dt.classd WHERE id = 800002"), std::nullopt);

    // Renaming a group renames it in the declarations; deleting frees them.
    db().exec("UPDATE dt.clgrp SET grp = 'Α' WHERE id = 'XG1'");
    EXPECT_EQ(db().scalar("SELECT grp FROM dt.classd WHERE id = 800004"), "Α");
    // Deleting XG1 clears both grp and grpid of its declarations and lowers the class's group
    // count from 2 to 1.
    db().exec("DELETE FROM dt.clgrp WHERE id = 'XG1'");
    EXPECT_EQ(db().scalar("SELECT coalesce(grp, '-') || coalesce(grpid, '-') FROM dt.classd WHERE id = 800004"), "--");
    EXPECT_EQ(db().scalar("SELECT grpcnt::text FROM dt.class WHERE id = 'XA2421012'"), "1");
}

TEST_F(TriggersTest, NewDeclarationGoesToTheOpenGroupWithMostRoom) {
    // XH1 has room 3 and XH2 room 5; XH3 is larger but has actv1 '0', so the new declaration lands
    // in XH2 and raises its cnt1 to 1. The class had no declarations before, so row 0 is the new
    // one.
    db().exec(
        "INSERT INTO dt.clgrp (id, clid, grp, cap1, actv1) VALUES "
        "('XH1', 'XA2511012', '1', 3, '1'), ('XH2', 'XA2511012', '2', 5, '1'), ('XH3', 'XA2511012', '3', 50, '0')");
    db().exec("INSERT INTO dt.classd (streg, stid, clid) VALUES (900001, 'XA00001', 'XA2511012')");
    const auto row = db().query("SELECT grp, grpid FROM dt.classd WHERE clid = 'XA2511012'");
    EXPECT_EQ(row.at(0, "grp"), "2");
    EXPECT_EQ(row.at(0, "grpid"), "XH2");
    EXPECT_EQ(db().scalar("SELECT cnt1::text FROM dt.clgrp WHERE id = 'XH2'"), "1");
}

TEST_F(TriggersTest, FullNamesAndCapitalsOfPeople) {
    db().exec("INSERT INTO STAFF (ID, EPI, ONO, KAT) VALUES ('TE09999', 'Παπαδάκης', 'Άννα-Μαρία', 'TE')");
    // dsc joins surname and first name with one space, and ucdsc is the same in capitals without
    // accents, so Άννα becomes ΑΝΝΑ; ucdsc is recomputed when ono changes.
    EXPECT_EQ(db().scalar("SELECT dsc FROM dt.staff WHERE id = 'TE09999'"), "Παπαδάκης Άννα-Μαρία");
    EXPECT_EQ(db().scalar("SELECT ucdsc FROM dt.staff WHERE id = 'TE09999'"), "ΠΑΠΑΔΑΚΗΣ ΑΝΝΑ-ΜΑΡΙΑ");
    db().exec("UPDATE dt.staff SET ono = 'Ελένη' WHERE id = 'TE09999'");
    EXPECT_EQ(db().scalar("SELECT ucdsc FROM dt.staff WHERE id = 'TE09999'"), "ΠΑΠΑΔΑΚΗΣ ΕΛΕΝΗ");
    EXPECT_EQ(db().scalar("SELECT dsc || '|' || ucdsc FROM dt.stud WHERE id = 'XA00002'"), "Βήτα Βασίλης|ΒΗΤΑ ΒΑΣΙΛΗΣ");
    EXPECT_EQ(db().scalar("SELECT dsc FROM dt.st_misc WHERE id = 'MS00001'"), "Βιβλιοθήκη Κεντρική");
}

// Papers are numbered per class and kind. In kind 2, XA00003 comes first and gets aa 1 and XA00001
// gets aa 2, while XA00001's kind-1 paper starts again at 1. Status is 0 when a paper is entered,
// 1 after it changes and 2 after FINALIZE.
TEST_F(TriggersTest, PaperGradesAreNumberedAndMarkedWhenChanged) {
    actAsStaff("TX00001");
    db().exec("CALL CLASSD_INDEG_InVals('XA2421011','XA00003','2',7.5)");
    db().exec("CALL CLASSD_INDEG_InVals('XA2421011','XA00001','2',6.0)");
    db().exec("CALL CLASSD_INDEG_InVals('XA2421011','XA00001','1',9)");
    auto papers = [&] {
        return db().scalar(
            "SELECT string_agg(stid || '/' || degkind || '/' || aa || '/' || deg0 || '/' || status, ' ' "
            "ORDER BY degkind, aa) FROM CLASSD_INDEG WHERE CLID = 'XA2421011'");
    };
    EXPECT_EQ(papers(), "XA00001/1/1/9.00/0 XA00003/2/1/7.50/0 XA00001/2/2/6.00/0");

    // Entering the same grade again leaves status 0; only a different value such as 6.5 marks the
    // paper changed.
    db().exec("CALL CLASSD_INDEG_InVals('XA2421011','XA00001','2',6.0)");  // same grade: nothing changes
    EXPECT_EQ(papers(), "XA00001/1/1/9.00/0 XA00003/2/1/7.50/0 XA00001/2/2/6.00/0");
    db().exec("CALL CLASSD_INDEG_InVals('XA2421011','XA00001','2',6.5)");
    EXPECT_EQ(papers(), "XA00001/1/1/9.00/0 XA00003/2/1/7.50/0 XA00001/2/2/6.50/1");

    // FINALIZE copies 6.5 into deg2 of the student's declaration 800001 and sets the paper's
    // status to 2.
    db().exec("CALL CLASSD_INDEG_FINALIZE('XA2421011','XA00001',6.5,2)");
    EXPECT_EQ(db().scalar("SELECT deg2 FROM CLASSD WHERE ID = 800001"), "6.50");
    EXPECT_EQ(papers(), "XA00001/1/1/9.00/0 XA00003/2/1/7.50/0 XA00001/2/2/6.50/2");

    // The grid writes DEG0 straight into the table: a changed paper must be
    // transferred again.
    db().exec("UPDATE DT.CLASSD_INDEG SET DEG0=8 WHERE STID='XA00001' AND CLID='XA2421011' AND DEGKIND=2");
    EXPECT_EQ(papers(), "XA00001/1/1/9.00/0 XA00003/2/1/7.50/0 XA00001/2/2/8.00/1");

    // A paper grade of 0 or 10.5 is refused here, although deg1 = 0 is accepted on the declaration
    // itself. XA00004 has no declaration in XA2421011, so the error carries the not-found text.
    EXPECT_NE(db().errorOf("CALL CLASSD_INDEG_InVals('XA2421011','XA00001','2',0)"), "");
    EXPECT_NE(db().errorOf("CALL CLASSD_INDEG_InVals('XA2421011','XA00001','2',10.5)"), "");
    EXPECT_NE(db().errorOf("CALL CLASSD_INDEG_InVals('XA2421011','XA00004','2',7)").find("δεν βρέθηκε"),
              std::string::npos);
}

TEST_F(TriggersTest, FinalDeliveryMovesGradesIntoCourseGrades) {
    actAsStaff("TX00001");
    // Grades as TX00001: theory 800001 gets 8, lab 800002 gets 6, and XA00003's theory 800003 gets
    // 4.
    db().exec("UPDATE DT.CLASSD SET DEG2=8 WHERE ID=800001");
    db().exec("UPDATE DT.CLASSD SET DEG2=6 WHERE ID=800002");
    db().exec("UPDATE DT.CLASSD SET DEG2=4 WHERE ID=800003");
    // Setting DT0 delivers each class's final grades; the three-day-old time that is sent is
    // replaced by the server's own time, as the check below shows.
    db().exec("update CLASS set DT0=now() - interval '3 days' where ID='XA2421011'");
    db().exec("update CLASS set DT0=now() where ID='XA2421012'");
    actAsAdmin();
    // XA00001 had 7 / 4: theory improves to 8, lab to 6, and the course
    // grade is the hours-weighted mean (8*3 + 6*2) / 5.
    EXPECT_EQ(
        db().scalar(
            "SELECT deg1 || '/' || deg2 || '/' || deg FROM dt.stgrad WHERE stid = 'XA00001' AND prgid = 'XA1010'"),
        "8.00/6.00/7.20");
    // XA00003 has a theory grade of 4 and no lab grade, so the course grade stays empty.
    EXPECT_EQ(
        db().scalar(
            "SELECT coalesce(deg1::text, '-') || '/' || coalesce(deg2::text, '-') || '/' || coalesce(deg::text, '-') "
            "FROM dt.stgrad WHERE stid = 'XA00003' AND prgid = 'XA1010'"),
        "4.00/-/-");
    // The delivery time is the server's, not what the statement sent.
    EXPECT_EQ(db().scalar("SELECT (dt0 > now() - interval '1 minute')::text FROM dt.class WHERE id = 'XA2421011'"),
              "true");
    // logid1 records the staff member who was acting when the grades were delivered, not the admin
    // who reads them now.
    EXPECT_EQ(db().scalar("SELECT logid1 FROM dt.stgrad WHERE stid = 'XA00001' AND prgid = 'XA1010'"), "TX00001");
}

}  // namespace
}  // namespace velmora::db::test
