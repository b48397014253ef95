// Delivery notices: a delivered kind leaves one notice per student of the
// class, each student reads and marks only his own, and nobody writes them
// but the delivery itself.
#include <gtest/gtest.h>

#include <string>

#include "db_test_support.h"
#include "xa_fixture.h"

namespace velmora::db::test {
namespace {

class DeliveryNoticesTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        db().script(kXaFixture);
        db().script(kXaGradingFixture);
        // Another class's student, so "exactly" has someone to leave out.
        db().exec("INSERT INTO dt.classd (id, stid, clid) VALUES (800006, 'XA00002', 'XA2421041')");
    }

    // Every notice as stid/clid/kind, in order (as the admin).
    std::string Notices() {
        actAsAdmin();
        return db()
            .scalar(
                "SELECT coalesce(string_agg(stid || '/' || clid || '/' || kind, ',' ORDER BY clid, kind, stid), '') "
                "FROM dt.delivery_notice")
            .value_or("?");
    }
};

TEST_F(DeliveryNoticesTest, ADeliveredKindNoticesExactlyTheStudentsOfTheClassOnce) {
    EXPECT_EQ(Notices(), "");
    // The laboratory class has groups 1 (XA00001) and 2 (XA00003); delivery
    // stamps the whole class, so both groups are delivered.
    actAsStaff("TX00001");
    db().exec("UPDATE DT.CLASS SET DT2 = localtimestamp WHERE ID = 'XA2421012'");
    EXPECT_EQ(Notices(), "XA00001/XA2421012/2,XA00003/XA2421012/2");
    // Each kind once: a second kind adds its own notices; the first stays.
    actAsStaff("TX00001");
    db().exec("UPDATE DT.CLASS SET DT1 = localtimestamp WHERE ID = 'XA2421012'");
    EXPECT_EQ(Notices(), "XA00001/XA2421012/1,XA00003/XA2421012/1,XA00001/XA2421012/2,XA00003/XA2421012/2");
    // The notice carries the delivery time the class got.
    actAsAdmin();
    EXPECT_EQ(db().scalar("SELECT count(*) FROM dt.delivery_notice n JOIN dt.class c ON c.id = n.clid "
                          "WHERE n.kind = 2 AND n.delivered = c.dt2 AND n.seen IS NULL"),
              "2");
    // A class without groups: every declared student; the final grades are kind 0.
    actAsStaff("TX00002");
    db().exec("UPDATE DT.CLASS SET DT0 = localtimestamp WHERE ID = 'XA2421041'");
    EXPECT_NE(Notices().find("XA00004/XA2421041/0"), std::string::npos);
    EXPECT_NE(Notices().find("XA00002/XA2421041/0"), std::string::npos);
    EXPECT_EQ(db().scalar("SELECT count(*) FROM dt.delivery_notice WHERE clid = 'XA2421041'"), "2");
}

TEST_F(DeliveryNoticesTest, ARefusedDeliveryLeavesNoNotice) {
    // Not the responsible teacher: his update reaches no class row.
    actAsStaff("TX00003");
    EXPECT_EQ(db().query("UPDATE DT.CLASS SET DT2 = localtimestamp WHERE ID = 'XA2421012' RETURNING 1").size(), 0u);
    // A passed deadline likewise.
    actAsAdmin();
    db().exec("UPDATE dt.class SET dtdeg3 = dt.today() - 1 WHERE id = 'XA2421012'");
    actAsStaff("TX00001");
    EXPECT_NE(db().errorOf("UPDATE DT.CLASS SET DT3 = localtimestamp WHERE ID = 'XA2421012'"), "");
    EXPECT_EQ(Notices(), "");
}

TEST_F(DeliveryNoticesTest, EachStudentReadsAndMarksOnlyHisOwn) {
    actAsStaff("TX00001");
    db().exec("UPDATE DT.CLASS SET DT2 = localtimestamp WHERE ID = 'XA2421012'");

    actAsStudent("XA00001");
    EXPECT_EQ(db().scalar("SELECT string_agg(stid || '/' || kind, ',') FROM DELIVERY_NOTICE"), "XA00001/2");
    // Another student's notice is neither read nor marked.
    actAsStudent("XA00003");
    EXPECT_EQ(db().query("UPDATE DELIVERY_NOTICE SET SEEN = localtimestamp WHERE STID = 'XA00001' RETURNING 1").size(),
              0u);
    actAsStudent("XA00004");
    EXPECT_EQ(db().scalar("SELECT count(*) FROM DELIVERY_NOTICE"), "0");

    // His own: marked seen with the server's time, and it stays seen.
    actAsStudent("XA00001");
    EXPECT_EQ(db().query("UPDATE DELIVERY_NOTICE SET SEEN = '2000-01-01' WHERE SEEN IS NULL RETURNING 1").size(), 1u);
    EXPECT_EQ(db().scalar("SELECT count(*) FROM DELIVERY_NOTICE WHERE SEEN > localtimestamp - interval '1 hour'"), "1");
    db().exec("UPDATE DELIVERY_NOTICE SET SEEN = NULL");
    EXPECT_EQ(db().scalar("SELECT count(*) FROM DELIVERY_NOTICE WHERE SEEN IS NULL"), "0");
    actAsAdmin();
    EXPECT_EQ(db().scalar("SELECT count(*) FROM dt.delivery_notice WHERE seen IS NULL"), "1");
}

TEST_F(DeliveryNoticesTest, NobodyButTheDeliveryWritesNotices) {
    const struct {
        const char* role;
        const char* login;
        const char* statement;
    } cases[] = {
        {"velmora_student", "XA00001",
         "INSERT INTO DELIVERY_NOTICE (STID, CLID, KIND, DELIVERED) VALUES ('XA00001', 'XA2421011', 1, "
         "localtimestamp)"},
        {"velmora_student", "XA00001", "UPDATE DELIVERY_NOTICE SET KIND = 3"},
        {"velmora_student", "XA00001", "DELETE FROM DELIVERY_NOTICE"},
        {"velmora_staff", "TX00001",
         "INSERT INTO DELIVERY_NOTICE (STID, CLID, KIND, DELIVERED) VALUES ('XA00001', 'XA2421011', 1, "
         "localtimestamp)"},
        {"velmora_staff", "TX00001", "SELECT * FROM DELIVERY_NOTICE"},
        {"velmora_misc", "MS00001", "SELECT * FROM DELIVERY_NOTICE"},
    };
    for (const auto& c : cases) {
        actAs(c.role, c.login);
        EXPECT_NE(db().errorOf(c.statement).find("permission denied"), std::string::npos)
            << c.role << ": " << c.statement;
    }
    EXPECT_EQ(Notices(), "");
}

}  // namespace
}  // namespace velmora::db::test
