// Students saving at the same time: nobody waits for another student's
// transaction, group capacities hold exactly, counts stay right.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "db_test_support.h"
#include "xa_fixture.h"

namespace velmora::db::test {
namespace {

class ConcurrencyTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        db().script(kXaFixture);
        // XA00003 registers for the current period too. The laboratory class
        // of the period has a group 1 of two places, one taken by XA00004,
        // and an unlimited group 2 holding XA00001 and XA00003.
        db().script(R"SQL(
INSERT INTO dt.studreg (id, deptid, stid, perid, finalized, sem) VALUES (900003, 'XA', 'XA00003', '251', 0, 1);
INSERT INTO dt.clgrp (id, clid, grp, cap1, actv1) VALUES
  ('YG1', 'XA2511012', '1', 2, '1'), ('YG2', 'XA2511012', '2', 0, '1');
INSERT INTO dt.classd (id, streg, stid, clid, grp) VALUES
  (800201, NULL, 'XA00004', 'XA2511012', '1'),
  (800202, 900001, 'XA00001', 'XA2511012', '2'),
  (800203, 900003, 'XA00003', 'XA2511012', '2');
)SQL");
    }

    // A second session of the same database, as the records server opens
    // it for a student. It gives up on any lock after two seconds, so a
    // wait for another student's transaction shows as an error.
    std::unique_ptr<Connection> studentSession(const std::string& login) {
        auto c = std::make_unique<Connection>(adminConninfo(fixtureCluster(), databaseName()));
        c->exec("SET search_path = dt, public");
        c->exec("SET lock_timeout = '2s'");
        c->exec("SET ROLE velmora_gateway");
        c->exec("SELECT set_config('velmora.login', $1, false), set_config('velmora.address', '10.0.0.9', false)",
                {login});
        c->exec("SET ROLE velmora_student");
        return c;
    }

    // True once the session with that backend is waiting for a lock.
    bool waitsForALock(const std::string& pid) {
        for (int i = 0; i < 200; ++i) {
            if (db().scalar("SELECT wait_event_type FROM pg_stat_activity WHERE pid = $1::int", {pid}) == "Lock")
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        return false;
    }

    Value counts() {
        return db().scalar(
            "SELECT string_agg(g.id || ':' || g.cnt1 || '/' || (SELECT count(*) FROM dt.classd d WHERE d.grpid = g.id) "
            "|| "
            "'/' || (SELECT count(*) FROM dt.clgrp_place p WHERE p.grpid = g.id AND p.classd_id IS NOT NULL), ',' "
            "ORDER BY g.id) FROM dt.clgrp g WHERE g.clid = 'XA2511012'");
    }
};

TEST_F(ConcurrencyTest, TwoStudentsRaceForTheLastPlaceOfAGroup) {
    EXPECT_EQ(counts(), "YG1:1/1/1,YG2:2/2/0");
    auto a = studentSession("XA00001");
    auto b = studentSession("XA00003");
    a->exec("BEGIN");
    b->exec("BEGIN");
    EXPECT_EQ(a->errorOf("CALL CLASSD_SET_GRP(800202,'1')"), "");
    // The last place is a's while a's transaction runs: b is told at once.
    const auto lost = b->errorOf("CALL CLASSD_SET_GRP(800203,'1')");
    EXPECT_NE(lost.find("Το επιλεγμένο γκρούπ είναι πλήρες!"), std::string::npos) << lost;
    b->exec("ROLLBACK");
    a->exec("COMMIT");
    EXPECT_EQ(counts(), "YG1:2/2/2,YG2:1/1/0");

    // A place given back by a rollback is free again; one left by a move is too.
    b->exec("BEGIN");
    a->exec("BEGIN");
    EXPECT_EQ(a->errorOf("CALL CLASSD_SET_GRP(800202,'2')"), "");
    EXPECT_NE(b->errorOf("CALL CLASSD_SET_GRP(800203,'1')").find("πλήρες"), std::string::npos);
    b->exec("ROLLBACK");
    a->exec("ROLLBACK");
    EXPECT_EQ(counts(), "YG1:2/2/2,YG2:1/1/0");
    a->exec("CALL CLASSD_SET_GRP(800202,'2')");
    EXPECT_EQ(b->errorOf("CALL CLASSD_SET_GRP(800203,'1')"), "");
    EXPECT_EQ(counts(), "YG1:2/2/2,YG2:1/1/0");
    EXPECT_EQ(db().scalar("SELECT grp FROM dt.classd WHERE id = 800203"), "1");
}

TEST_F(ConcurrencyTest, ConcurrentSavesNeitherWaitNorLoseCounts) {
    // New declarations into the same classes, from two open transactions.
    db().exec("DELETE FROM dt.classd WHERE id IN (800202, 800203)");
    db().exec("UPDATE dt.clgrp SET cap1 = 2 WHERE id = 'YG2'");
    EXPECT_EQ(counts(), "YG1:1/1/1,YG2:0/0/0");
    auto a = studentSession("XA00001");
    auto b = studentSession("XA00003");
    a->exec("BEGIN");
    b->exec("BEGIN");
    const std::string insert = "insert into CLASSD(STREG,STID,CLID,TELIKO, MEDID) values (";
    ASSERT_EQ(a->errorOf(insert + "900001,'XA00001','XA2511041','0',NULL)"), "");
    ASSERT_EQ(b->errorOf(insert + "900003,'XA00003','XA2511041','0',NULL)"), "");
    EXPECT_EQ(b->errorOf(insert + "900003,'XA00003','XA2511011','1',NULL)"), "");
    // Both go to the group with most room; each takes its own place.
    EXPECT_EQ(a->errorOf(insert + "900001,'XA00001','XA2511012','0',NULL)"), "");
    EXPECT_EQ(b->errorOf(insert + "900003,'XA00003','XA2511012','0',NULL)"), "");
    b->exec("COMMIT");
    a->exec("COMMIT");
    EXPECT_EQ(db().scalar("SELECT string_agg(k.id || ':' || k.cnt || '/' || (SELECT count(*) FROM dt.classd d "
                          "WHERE d.clid = k.id), ',' ORDER BY k.id) FROM dt.class k WHERE k.id LIKE 'XA251%'"),
              "XA2511011:1/1,XA2511012:3/3,XA2511031:0/0,XA2511041:2/2,XA2513011:0/0,XA2513021:0/0,XA2515011:0/0");
    EXPECT_EQ(counts(), "YG1:1/1/1,YG2:2/2/2");

    // A student whose every group is full is saved without a group.
    db().exec("UPDATE dt.stud SET state = 1 WHERE id = 'XA00002'");
    db().exec("UPDATE dt.clgrp SET cap1 = 1 WHERE id = 'YG1'");
    auto d = studentSession("XA00002");
    EXPECT_EQ(d->errorOf(insert + "900002,'XA00002','XA2511012','0',NULL)"), "");
    EXPECT_EQ(db().scalar("SELECT coalesce(grp, '-') FROM dt.classd WHERE stid = 'XA00002' AND clid = 'XA2511012'"),
              "-");
    EXPECT_EQ(counts(), "YG1:1/1/1,YG2:2/2/2");
    // Deleting gives the place back.
    EXPECT_EQ(a->errorOf("delete from CLASSD where STREG=900001 and CLID='XA2511012'"), "");
    EXPECT_EQ(counts(), "YG1:1/1/1,YG2:1/1/1");
    EXPECT_EQ(db().scalar("SELECT cnt::text FROM dt.class WHERE id = 'XA2511012'"), "3");
}

TEST_F(ConcurrencyTest, SavesInOppositeOrdersCommitTogetherWithoutADeadlock) {
    // a declares class 1012 then 1041, b the same two the other way round.
    // Their counts are adjusted at commit; a third session holds class 1012
    // so that both commits are under way at once: a waits for 1012, and b,
    // had it taken 1041 first, would wait for 1012 while a went on to 1041.
    db().exec("DELETE FROM dt.classd WHERE id IN (800202, 800203)");
    const std::string insert = "insert into CLASSD(STREG,STID,CLID,TELIKO, MEDID) values (";
    auto a = studentSession("XA00001");
    auto b = studentSession("XA00003");
    // Long enough for the commits below; a stuck test still ends.
    a->exec("SET lock_timeout = '20s'");
    b->exec("SET lock_timeout = '20s'");
    const auto pidA = a->scalar("SELECT pg_backend_pid()::text").value();
    const auto pidB = b->scalar("SELECT pg_backend_pid()::text").value();
    a->exec("BEGIN");
    b->exec("BEGIN");
    ASSERT_EQ(a->errorOf(insert + "900001,'XA00001','XA2511012','0',NULL)"), "");
    ASSERT_EQ(a->errorOf(insert + "900001,'XA00001','XA2511041','0',NULL)"), "");
    ASSERT_EQ(b->errorOf(insert + "900003,'XA00003','XA2511041','0',NULL)"), "");
    ASSERT_EQ(b->errorOf(insert + "900003,'XA00003','XA2511012','0',NULL)"), "");

    Connection holder(adminConninfo(fixtureCluster(), databaseName()));
    holder.exec("BEGIN");
    holder.exec("SELECT 1 FROM dt.class WHERE id = 'XA2511012' FOR NO KEY UPDATE");
    auto commitA = std::async(std::launch::async, [&] { return a->errorOf("COMMIT"); });
    ASSERT_TRUE(waitsForALock(pidA));
    auto commitB = std::async(std::launch::async, [&] { return b->errorOf("COMMIT"); });
    ASSERT_TRUE(waitsForALock(pidB));
    holder.exec("COMMIT");
    EXPECT_EQ(commitA.get(), "");
    EXPECT_EQ(commitB.get(), "");

    EXPECT_EQ(db().scalar("SELECT string_agg(k.id || ':' || k.cnt || '/' || (SELECT count(*) FROM dt.classd d "
                          "WHERE d.clid = k.id), ',' ORDER BY k.id) FROM dt.class k "
                          "WHERE k.id IN ('XA2511012', 'XA2511041')"),
              "XA2511012:3/3,XA2511041:2/2");
    EXPECT_EQ(counts(), "YG1:1/1/1,YG2:2/2/0");
    // What each commit noted to do was done and cleared.
    EXPECT_EQ(db().scalar("SELECT count(*)::text FROM dt.classd_tally_note"), "0");
}

TEST_F(ConcurrencyTest, CountsFollowOnlyWhatCommits) {
    // One transaction: a declaration undone with its savepoint, one kept, one
    // added and deleted again; the counts move by what is left at commit.
    db().exec("DELETE FROM dt.classd WHERE id IN (800202, 800203)");
    const auto before = db().scalar(
        "SELECT string_agg(k.id || ':' || k.cnt, ',' ORDER BY k.id) FROM dt.class k "
        "WHERE k.id IN ('XA2511012', 'XA2511041')");
    EXPECT_EQ(before, "XA2511012:1,XA2511041:0");
    const std::string insert = "insert into CLASSD(STREG,STID,CLID,TELIKO, MEDID) values (";
    auto a = studentSession("XA00001");
    a->exec("BEGIN");
    a->exec("SAVEPOINT s");
    ASSERT_EQ(a->errorOf(insert + "900001,'XA00001','XA2511012','0',NULL)"), "");
    a->exec("ROLLBACK TO SAVEPOINT s");
    ASSERT_EQ(a->errorOf(insert + "900001,'XA00001','XA2511041','0',NULL)"), "");
    ASSERT_EQ(a->errorOf(insert + "900001,'XA00001','XA2511012','0',NULL)"), "");
    ASSERT_EQ(a->errorOf("delete from CLASSD where STREG=900001 and CLID='XA2511012'"), "");
    // Nothing is counted before the commit.
    EXPECT_EQ(db().scalar("SELECT string_agg(k.id || ':' || k.cnt, ',' ORDER BY k.id) FROM dt.class k "
                          "WHERE k.id IN ('XA2511012', 'XA2511041')"),
              before);
    a->exec("COMMIT");
    EXPECT_EQ(db().scalar("SELECT string_agg(k.id || ':' || k.cnt || '/' || (SELECT count(*) FROM dt.classd d "
                          "WHERE d.clid = k.id), ',' ORDER BY k.id) FROM dt.class k "
                          "WHERE k.id IN ('XA2511012', 'XA2511041')"),
              "XA2511012:1/1,XA2511041:1/1");
    EXPECT_EQ(counts(), "YG1:1/1/1,YG2:0/0/0");
    EXPECT_EQ(db().scalar("SELECT count(*)::text FROM dt.classd_tally_note"), "0");
}

TEST_F(ConcurrencyTest, AGroupLeftOverItsCapacityTakesNobodyUntilBelowIt) {
    // Three in group 1, then its capacity lowered to two.
    db().exec("UPDATE dt.clgrp SET cap1 = 3 WHERE id = 'YG1'");
    db().exec("UPDATE dt.classd SET grp = '1' WHERE id IN (800202, 800203)");
    db().exec("UPDATE dt.clgrp SET cap1 = 2 WHERE id = 'YG1'");
    EXPECT_EQ(counts(), "YG1:3/3/3,YG2:0/0/0");
    // One leaves: two remain, which is the capacity, so the group is full.
    db().exec("DELETE FROM dt.classd WHERE id = 800201");
    EXPECT_EQ(counts(), "YG1:2/2/2,YG2:0/0/0");
    EXPECT_EQ(db().scalar("SELECT max(n)::text FROM dt.clgrp_place WHERE grpid = 'YG1'"), "2");
    auto a = studentSession("XA00002");
    db().exec("UPDATE dt.stud SET state = 1 WHERE id = 'XA00002'");
    EXPECT_EQ(
        a->errorOf("insert into CLASSD(STREG,STID,CLID,TELIKO, MEDID) values (900002,'XA00002','XA2511012','0',NULL)"),
        "");
    EXPECT_EQ(db().scalar("SELECT grp FROM dt.classd WHERE stid = 'XA00002' AND clid = 'XA2511012'"), "2");
    actAsStaff("TX00001");
    EXPECT_NE(db().errorOf("UPDATE CLASSD SET GRP='1' WHERE STID='XA00002' AND CLID='XA2511012'").find("πλήρες"),
              std::string::npos);
    actAsAdmin();
    // Another leaves: now there is room for one.
    db().exec("DELETE FROM dt.classd WHERE id = 800202");
    actAsStaff("TX00001");
    EXPECT_EQ(db().errorOf("UPDATE CLASSD SET GRP='1' WHERE STID='XA00002' AND CLID='XA2511012'"), "");
    actAsAdmin();
    EXPECT_EQ(counts(), "YG1:2/2/2,YG2:0/0/0");
}

}  // namespace
}  // namespace velmora::db::test
