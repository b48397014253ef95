// Who may do what, tried as the wrong user through the session roles:
// group moves, web announcements and their links, textbooks, large objects,
// and what reaches the server log.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "db_test_support.h"
#include "xa_fixture.h"

namespace velmora::db::test {
namespace {

// Each case loads the XA fixture and its grading additions on top of the base schema, then
// switches roles with as. actAsAdmin returns to the admin session to read what was stored.
class AccessRulesTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        db().script(kXaFixture);
        db().script(kXaGradingFixture);
    }

    // Acts as the given role ("student", "staff", "misc") and login.
    void as(const std::string& role, const std::string& login) { actAs("velmora_" + role, login); }
};

TEST_F(AccessRulesTest, GroupMovesOnlyByTheOwnStudentNowOrTheResponsibleTeacher) {
    // A laboratory class of the current period (251) with four groups: 3
    // is full, 4 closed; XA00001 sits in group 1, XA00004 fills group 3.
    db().script(R"SQL(
INSERT INTO dt.clgrp (id, clid, grp, cap1, actv1) VALUES
  ('YG1', 'XA2511012', '1', 0, '1'), ('YG2', 'XA2511012', '2', 0, '1'),
  ('YG3', 'XA2511012', '3', 1, '1'), ('YG4', 'XA2511012', '4', 0, '0');
INSERT INTO dt.classd (id, streg, stid, clid, grp) VALUES
  (800101, 900001, 'XA00001', 'XA2511012', '1'),
  (800102, NULL, 'XA00004', 'XA2511012', '3');
)SQL");
    // Each case runs one statement as one login. refusal is a fragment the error text must
    // contain, and an empty one means the statement must succeed. The allowed moves run after the
    // refusals, and the final query checks their combined effect: 800101 ends in group 2, 800102
    // and 800004 in group 1, and the refused update left 800002 as it was.
    const struct {
        const char* role;
        const char* login;
        const char* statement;
        const char* refusal;  // empty: allowed
    } cases[] = {
        {"student", "XA00001", "CALL CLASSD_SET_GRP(800101,'3')", "πλήρες"},
        {"student", "XA00001", "CALL CLASSD_SET_GRP(800101,'4')", "δεν είναι ενεργό"},
        {"student", "XA00001", "CALL CLASSD_SET_GRP(800101,'9')", "δεν υπάρχει"},
        {"student", "XA00001", "CALL CLASSD_SET_GRP(800102,'2')", "άλλου σπουδαστή"},
        // His own laboratory of the previous period: its group decides the grader.
        {"student", "XA00001", "CALL CLASSD_SET_GRP(800002,'2')", "τρέχουσας περιόδου"},
        // A group-1 teacher may not pull a group-2 student into his group,
        {"staff", "TX00003", "CALL CLASSD_SET_GRP(800004,'1')", "υπεύθυνος"},
        // nor may a teacher of another class.
        {"staff", "TX00002", "CALL CLASSD_SET_GRP(800004,'1')", "υπεύθυνος"},
        {"staff", "TX00003", "UPDATE CLASSD SET GRP='2' WHERE ID=800002", "υπεύθυνος"},
        {"student", "XA00001", "CALL CLASSD_SET_GRP(800101,'2')", ""},
        {"staff", "TX00001", "CALL CLASSD_SET_GRP(800004,'1')", ""},
        {"staff", "TX00001", "CALL CLASSD_SET_GRP(800102,'1')", ""},
    };
    // errorOf returns the error text, or an empty one on success, so a single loop covers both
    // allowed and refused cases.
    for (const auto& c : cases) {
        as(c.role, c.login);
        const auto error = db().errorOf(c.statement);
        if (*c.refusal == '\0') {
            EXPECT_EQ(error, "") << c.login << " " << c.statement;
        } else {
            EXPECT_NE(error.find(c.refusal), std::string::npos) << c.login << " " << c.statement << ": " << error;
        }
    }
    actAsAdmin();
    EXPECT_EQ(db().scalar("SELECT string_agg(id || ':' || grp, ',' ORDER BY id) FROM dt.classd "
                          "WHERE id IN (800002, 800004, 800101, 800102)"),
              "800002:1,800004:1,800101:2,800102:1");
    // The group teacher reaches the moved student only now, through the responsible teacher.
    as("staff", "TX00002");
    // An empty result means the update matched no row visible to TX00002, not that it raised an
    // error.
    EXPECT_EQ(db().query("UPDATE DT.CLASSD SET DEG2=9 WHERE ID=800101 RETURNING 1").size(), 0u);
}

// Staff and misc logins may not post, NETPOST1 may not post in another user's name, and a student
// is refused too. The final query shows that only the two allowed rows were stored.
TEST_F(AccessRulesTest, OnlyPublishersPostWebAnnouncements) {
    const std::string insert = "insert into WWW_ANAK (USR,TIT,HomePage,Img,fils,DTEND) values ";
    const struct {
        const char* role;
        const char* login;
        const char* values;
        bool allowed;
    } cases[] = {
        {"staff", "TX00001", "('TX00001','Α','a.html','','a.html',current_date + 5)", false},
        {"staff", "TM00001", "('TM00001','Β','b.html','','b.html',current_date + 5)", false},
        {"misc", "MS00001", "('MS00001','Γ','c.html','','c.html',current_date + 5)", false},
        {"staff", "NETPOST1", "('TM00001','Δ','d.html','','d.html',current_date + 5)", false},
        {"staff", "NETPOST1", "('NETPOST1','Ε','e.html','','e.html',current_date + 5)", true},
        // The client's web-announcement users, kept in the records.
        {"staff", "KM52917", "('KM52917','Ζ','z.html','','z.html',current_date + 5)", true},
    };
    for (const auto& c : cases) {
        as(c.role, c.login);
        EXPECT_EQ(db().errorOf(insert + c.values).empty(), c.allowed) << c.login << " " << c.values;
    }
    as("student", "DE00002");
    EXPECT_NE(db().errorOf(insert + "('DE00002','Η','h.html','','h.html',current_date + 5)"), "");
    actAsAdmin();
    EXPECT_EQ(db().scalar("SELECT string_agg(usr, ',' ORDER BY usr) FROM dt.www_anak WHERE tit IN ('Ε', 'Ζ')"),
              "KM52917,NETPOST1");
}

// Each link is tried in both HomePage and Img with a distinct title per insert. It is passed as a
// bound parameter, so the check sees the text exactly as written, including control characters and
// quotes. File names, http, https, mailto and empty links pass. Other schemes are refused whatever
// their case, leading blank or embedded tab, as are scheme-relative // links and a URL holding a
// double quote.
TEST_F(AccessRulesTest, PublishedLinksAreFileNamesOrHttpHttpsMailto) {
    const struct {
        const char* link;
        bool allowed;
    } cases[] = {
        {"hmerida.html", true},
        {"https://www.velmora.example/hmerida?x=1&y=2", true},
        {"http://velmora.example", true},
        {"HTTPS://VELMORA.EXAMPLE/", true},
        {"mailto:web@velmora.example", true},
        {"", true},
        {"javascript:alert(1)", false},
        {"JaVaScRiPt:alert(1)", false},
        {" javascript:alert(1)", false},
        {"java\tscript:alert(1)", false},
        {"\x01javascript:alert(1)", false},
        {"data:text/html,<script>alert(1)</script>", false},
        {"vbscript:msgbox", false},
        {"//evil.example/x", false},
        {"https://a.example/\"onmouseover=\"alert(1)", false},
        {"file:///etc/passwd", false},
    };
    as("staff", "NETPOST1");
    int n = 0;
    for (const auto& c : cases) {
        for (const char* column : {"HomePage", "Img"}) {
            const std::string title = "Τίτλος " + std::to_string(++n);
            const auto error = db().errorOf(std::string("insert into WWW_ANAK (USR,TIT,") + column +
                                                ",fils,DTEND) values ('NETPOST1',$1,$2,'',current_date + 5)",
                                            {title, std::string(c.link)});
            EXPECT_EQ(error.empty(), c.allowed) << column << " [" << c.link << "]: " << error;
        }
    }
}

// A student may set only a textbook distributed to that class: XM2 belongs to XA2511041, free text
// is refused, XM1 is accepted, and the same rule holds for an UPDATE. An empty MEDID is accepted
// and stored as NULL, shown as '-' by the check.
TEST_F(AccessRulesTest, TextbookMustBeOneOfTheClass) {
    db().script(R"SQL(
INSERT INTO dt.media (id, dsc) VALUES ('XM1', 'Βιβλίο της τάξης'), ('XM2', 'Άλλο βιβλίο');
INSERT INTO dt.med_distr (medid, clid) VALUES ('XM1', 'XA2511012'), ('XM2', 'XA2511041');
)SQL");
    as("student", "XA00001");
    const std::string insert = "insert into CLASSD(STREG,STID,CLID,TELIKO, MEDID) values (900001,'XA00001',";
    EXPECT_NE(db().errorOf(insert + "'XA2511012','0','XM2')").find("δεν διανέμεται"), std::string::npos);
    EXPECT_NE(db().errorOf(insert + "'XA2511012','0','κάτι άλλο')"), "");
    EXPECT_EQ(db().errorOf(insert + "'XA2511012','0','XM1')"), "");
    EXPECT_NE(db().errorOf("update CLASSD set COMM=COMM , TELIKO ='0' , MEDID ='XM2' where STREG=900001 and "
                           "CLID='XA2511012'"),
              "");
    EXPECT_EQ(db().errorOf(insert + "'XA2511041','0','')"), "");
    actAsAdmin();
    EXPECT_EQ(db().scalar("SELECT string_agg(clid || ':' || coalesce(medid, '-'), ',' ORDER BY clid) FROM dt.classd "
                          "WHERE streg = 900001"),
              "XA2511012:XM1,XA2511041:-");
}

// Every lo_ call is refused with permission denied for all three session roles. The count of zero
// afterwards shows that none of the calls created an object.
TEST_F(AccessRulesTest, LargeObjectsAreNotForSessions) {
    const char* statements[] = {
        "SELECT lo_create(0)",          "SELECT lo_creat(-1)",  "SELECT lo_from_bytea(0, 'x'::bytea)",
        "SELECT lo_unlink(12345)",      "SELECT lo_get(12345)", "SELECT lo_open(12345, 262144)",
        "SELECT lo_put(12345, 0, 'x')",
    };
    for (const char* role : {"student", "staff", "misc"}) {
        as(role, std::string(role) == "student" ? "DE00002" : std::string(role) == "staff" ? "TM00001" : "MS00001");
        for (const char* s : statements) {
            EXPECT_NE(db().errorOf(s).find("permission denied"), std::string::npos) << role << " " << s;
        }
    }
    actAsAdmin();
    EXPECT_EQ(db().scalar("SELECT count(*) FROM pg_largeobject_metadata"), "0");
}

// Reads the whole file, and a file that cannot be opened gives an empty string.
std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Connects as velmora_gateway with the password stored in the cluster directory, sets the login
// and address, then provokes three errors whose statements carry a password text.
TEST_F(AccessRulesTest, NoPasswordReachesTheServerLog) {
    std::string secret;
    std::ifstream(fixtureCluster().dir + "/gateway.pass") >> secret;
    ASSERT_FALSE(secret.empty());
    Connection gateway(tcpConninfo(fixtureCluster(), "velmora_gateway", secret, databaseName()));
    // At log_min_error_statement panic the server logs error messages without the statements
    // behind them. The rest of the test depends on this setting.
    EXPECT_EQ(gateway.scalar("SHOW log_min_error_statement"), "panic");
    gateway.exec(
        "SELECT set_config('velmora.login', 'DE00002', false), set_config('velmora.address', '10.1.1.1', false)");
    gateway.exec("SET ROLE velmora_student");
    // Unique per run, so an older run's lines cannot hide a leak.
    const std::string tag = std::to_string(getpid() % 89 + 10);
    const std::string badForm = "Leaky" + tag + "x";      // two digits: refused by the form rule
    const std::string otherLogin = "leak" + tag + "9qq";  // a good form, for another login
    const auto e1 = gateway.errorOf("CALL EACCOUNT_ChangePassw('DE00002', '" + badForm + "')");
    const auto e2 = gateway.errorOf("CALL EACCOUNT_ChangeAppPassw('DE00007', '" + otherLogin + "')");
    EXPECT_NE(e1.find("PASSWORD"), std::string::npos) << e1;
    EXPECT_NE(e2.find("άλλου χρήστη"), std::string::npos) << e2;
    // A failed login check carries the password too.
    gateway.exec("RESET ROLE");
    // The division by zero makes the statement fail after gateway_login is named with a password
    // argument, so one more erring statement holding a password is in play for the log.
    EXPECT_NE(gateway.errorOf("SELECT dt.gateway_login('DE00002', '" + otherLogin + "')::text, 1/0"), "");

    const std::string log = fixtureCluster().dir + "/log/postgres.log";
    std::string text;
    for (int i = 0; i < 50; ++i) {  // the server writes its log asynchronously to us
        text = readFile(log);
        if (text.find("άλλου χρήστη") != std::string::npos) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Finding the error text shows the log was read after those lines were written. Only then does
    // the absence of badForm and otherLogin carry weight.
    EXPECT_NE(text.find("άλλου χρήστη"), std::string::npos) << "the errors themselves are logged";
    EXPECT_EQ(text.find(badForm), std::string::npos);
    EXPECT_EQ(text.find(otherLogin), std::string::npos);
}

}  // namespace
}  // namespace velmora::db::test
