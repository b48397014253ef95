// The secretariat's views and functions, tried as each session role: only
// a secretariat login reads them; the paper digests and the code check stay
// out of everyone else's reach.
#include <gtest/gtest.h>

#include <string>

#include "db_test_support.h"
#include "xa_fixture.h"

namespace velmora::db::test {
namespace {

// Each test starts from the XA fixtures plus one extra staff login entered in dt.secretariat; that
// login, TX00009, is the one the cases below expect to pass the secretariat gate.
class SecretariatDeskTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // Both fixtures load before the two inserts, and no actAs call comes first, so these
        // writes run under whatever identity DbTest::SetUp leaves on the connection.
        db().script(kXaFixture);
        db().script(kXaGradingFixture);
        db().exec("INSERT INTO dt.staff (id, deptid, epi, ono) VALUES ('TX00009', 'XA', 'Γραμματέας', 'Ελένη')");
        // This row is what makes F_IS_SECRETARIAT report 1 for TX00009 alone in the test below.
        db().exec("INSERT INTO dt.secretariat (login) VALUES ('TX00009')");
    }
};

// Every case runs the same probes; staff and misc logins outside dt.secretariat must get the
// view's own refusal text, while the student role must fail on privileges before any gate is
// reached.
TEST_F(SecretariatDeskTest, OnlyTheSecretariatReadsTheViews) {
    const struct {
        const char* role;
        const char* login;
        const char* refusal;  // empty: allowed
    } cases[] = {
        {"velmora_staff", "TX00009", ""},
        {"velmora_staff", "TX00001", "μόνο στη Γραμματεία"},
        {"velmora_staff", "TX00003", "μόνο στη Γραμματεία"},
        {"velmora_misc", "MS00001", "μόνο στη Γραμματεία"},
        {"velmora_student", "XA00001", "permission denied"},
    };
    for (const auto& c : cases) {
        // The 'NONE' department has no rows, so a refusal there shows the gate fires even when the
        // answer would be empty; the last probe calls the digest function directly.
        for (const char* sql : {"SELECT count(*) FROM DELIVERY_COMPLETION WHERE DEPTID = 'XA'",
                                "SELECT count(*) FROM PAPER_CHECK WHERE CODE = 'ACDEFGHJKL'",
                                "SELECT count(*) FROM DELIVERY_COMPLETION WHERE DEPTID = 'NONE'",
                                "SELECT dt.paper_current_digest('ACDEFGHJKL')"}) {
            // The identity is set again before every statement, so each probe starts from the
            // case's role and login whatever the previous error left behind.
            actAs(c.role, c.login);
            const std::string error = db().errorOf(sql);
            // An empty refusal string, tested by its first character, means the statement must
            // succeed.
            if (*c.refusal == '\0') {
                EXPECT_EQ(error, "") << c.login << ": " << sql;
            } else {
                // Only a substring is matched, so the full message may carry more text around the
                // expected phrase.
                EXPECT_NE(error.find(c.refusal), std::string::npos) << c.login << ": " << sql << ": " << error;
            }
        }
        // A condition the planner knows false reads nothing at all, gate or not.
        actAs(c.role, c.login);
        const std::string contradiction = db().errorOf("SELECT count(*) FROM DELIVERY_COMPLETION WHERE 1 = 0");
        // Either result is accepted: a refusal, or a successful read that must then count zero
        // rows.
        if (contradiction.empty()) {
            actAs(c.role, c.login);
            EXPECT_EQ(db().scalar("SELECT count(*) FROM DELIVERY_COMPLETION WHERE 1 = 0"), "0") << c.login;
        }
        // The code check behind the view is the owner's alone.
        actAs(c.role, c.login);
        // Even TX00009 is refused here, so the function is reachable only through the view.
        EXPECT_NE(db().errorOf("SELECT * FROM dt.verify_paper_code('ACDEFGHJKL')").find("permission denied"),
                  std::string::npos)
            << c.login;
        actAs(c.role, c.login);
        // Only TX00009 gets "1"; every other case, the student role included, must get "0".
        EXPECT_EQ(db().scalar("SELECT F_IS_SECRETARIAT()"), std::string(c.login) == "TX00009" ? "1" : "0") << c.login;
        // Nobody reads or writes the list of the secretariat itself.
        actAs(c.role, c.login);
        EXPECT_NE(db().errorOf("SELECT * FROM dt.secretariat").find("permission denied"), std::string::npos);
        actAs(c.role, c.login);
        // If this insert succeeded, any session could add its own login and pass the gate.
        EXPECT_NE(db().errorOf("INSERT INTO dt.secretariat (login) VALUES ('" + std::string(c.login) + "')")
                      .find("permission denied"),
                  std::string::npos);
    }
}

TEST_F(SecretariatDeskTest, CompletionShowsDeadlinesDeliveriesWhoAndWhatIsOverdue) {
    actAsAdmin();
    // Setting only XA2421041's kind-3 deadline to yesterday, with nothing delivered, should make
    // late3 the single overdue flag below.
    db().exec("UPDATE dt.class SET dtdeg3 = dt.today() - 1 WHERE id = 'XA2421041'");
    actAsStaff("TX00001");
    // TX00001 delivers kind 2 of XA2421012 as a teacher session would, so by2 should name TX00001
    // and dt2 be set.
    db().exec("UPDATE DT.CLASS SET DT2 = localtimestamp WHERE ID = 'XA2421012'");
    actAsStaff("TX00009");
    // Only the secretariat login reads the view; restricting to period '242' yields three classes,
    // ordered by id.
    const Rows rows = db().query(
        "SELECT id, by1, by2, late1, late2, late3, late0, (dt2 IS NOT NULL)::text AS delivered2 "
        "FROM DELIVERY_COMPLETION WHERE DEPTID = 'XA' AND PERID = '242' ORDER BY ID");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows.at(0, "id"), "XA2421011");
    EXPECT_EQ(rows.at(1, "id"), "XA2421012");
    EXPECT_EQ(rows.at(1, "by2"), "TX00001");
    EXPECT_EQ(rows.at(1, "delivered2"), "true");
    // No kind-1 delivery was made, so by1 comes back NULL rather than a login.
    EXPECT_EQ(rows.at(1, "by1"), std::nullopt);
    // XA2421041: its kind-3 deadline passed undelivered; nothing else is late.
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (const char* late : {"late1", "late2", "late0"}) EXPECT_EQ(rows.at(r, late), "0") << r << late;
        // With ORDER BY ID, row 2 is XA2421041, the class whose deadline was moved back.
        EXPECT_EQ(rows.at(r, "late3"), r == 2 ? "1" : "0") << r;
    }
}

}  // namespace
}  // namespace velmora::db::test
