/*
 * Drives the velmoractl tool against the shared fixture cluster and checks the schema it sets up.
 * run starts a shell command with stderr folded into stdout and returns the text along with the
 * pclose status, and each tool test checks both. Running migrate again must leave
 * public.schema_version as it was. status must print the fixture's port, and every bad argument
 * must fail with its message without creating a folder. SchemaTest issues a paper code inside the
 * database and has verify read it back, then checks encoding, collation, date style and table
 * ownership.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>

#include <unistd.h>

#include "db_test_support.h"

namespace velmora::db::test {
namespace {

// fgets reads at most 511 characters a time plus the terminator, and each piece is appended, so
// long lines arrive whole. status is the raw wait status, which callers compare only with 0.
std::string run(const std::string& command, int& status) {
    std::string out;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen((command + " 2>&1").c_str(), "r"), pclose);
    std::array<char, 512> buf{};
    while (fgets(buf.data(), buf.size(), pipe.get()) != nullptr) {
        out += buf.data();
    }
    // release hands the stream to this pclose so that the unique_ptr deleter does not close it a
    // second time.
    status = pclose(pipe.release());
    return out;
}

// applied_at is compared too, so a second run must not even rewrite the timestamps of versions
// already applied.
TEST(Migrations, ApplyingAgainChangesNothing) {
    const auto& cluster = fixtureCluster();
    Connection db(adminConninfo(cluster));
    const auto before = db.query("SELECT version, applied_at FROM public.schema_version ORDER BY 1");
    ASSERT_GE(before.size(), 3u);

    int status = 0;
    const auto out = run(std::string(VELMORACTL) + " migrate --dir " + cluster.dir, status);
    EXPECT_EQ(status, 0) << out;
    // The tool must report that no migration was applied.
    EXPECT_NE(out.find("migrations: 0 applied"), std::string::npos) << out;

    const auto after = db.query("SELECT version, applied_at FROM public.schema_version ORDER BY 1");
    EXPECT_EQ(after.values, before.values);
}

TEST(Migrations, StatusReportsTheListeningPort) {
    const auto& cluster = fixtureCluster();
    int status = 0;
    const auto out = run(std::string(VELMORACTL) + " status --dir " + cluster.dir, status);
    EXPECT_EQ(status, 0) << out;
    // The port the fixture cluster was built on must appear on the loopback address.
    EXPECT_NE(out.find("127.0.0.1:" + std::to_string(cluster.port)), std::string::npos) << out;
}

TEST(Velmoractl, RefusesBadArgumentsWithoutTouchingAnything) {
    const auto& cluster = fixtureCluster();
    const std::string ctl = VELMORACTL;
    // The cases cover:
    const struct {
        std::string args;
        const char* message;
    } cases[] = {
        {"", "init"},
        {"init --port 5999", "--dir is required"},
        {"init --dir /tmp/velmora-never-made", "--port is required"},
        {"init --dir /tmp/velmora-never-made --port 80", "--port must be"},
        {"init --dir /tmp/velmora-never-made --port x", "--port must be"},
        {"init --dir " + cluster.dir + " --port " + std::to_string(cluster.port), "already holds a cluster"},
        {"init --dir \"/tmp/velmora-never-made'x\" --port 5999", "must not contain quotes"},
        {"init --dir /tmp/velmora-never-made --port 5999 --demo --scale 0", "--scale must be 1..100"},
        {"init --dir /tmp/velmora-never-made --port 5999 --demo --scale 101", "--scale must be 1..100"},
        {"init --dir /tmp/velmora-never-made --port 5999 --demo --scale x", "--scale must be 1..100"},
        {"init --dir /tmp/velmora-never-made --port 5999 --scale 2", "go with --demo"},
        {"init --dir /tmp/velmora-never-made --port 5999 --today 2026-10-12", "go with --demo"},
        {"init --dir /tmp/velmora-never-made --port 5999 --demo --today 2026-02-30", "--today must be a day"},
        {"init --dir /tmp/velmora-never-made --port 5999 --demo --today 12/10/2026", "--today must be a day"},
        {"init --dir /tmp/velmora-never-made --port 5999 --demo --today 2018-12-31", "must lie in 2019..2039"},
        {"init --dir /tmp/velmora-never-made --port 5999 --demo --today 2040-01-01", "must lie in 2019..2039"},
        {"status --dir /tmp", "not a Velmora installation"},
        {"frobnicate --dir " + cluster.dir, "init"},
        {"start --dir " + cluster.dir + " --verbose", "unknown argument"},
    };
    for (const auto& c : cases) {
        int status = 0;
        const auto out = run(ctl + " " + c.args, status);
        // Any exit status other than 0 counts as a refusal. The message fragment must also appear
        // in the combined output.
        EXPECT_NE(status, 0) << c.args;
        EXPECT_NE(out.find(c.message), std::string::npos) << c.args << ": " << out;
    }
    // Most cases name /tmp/velmora-never-made, so a refused init that still created its folder
    // would show up here.
    EXPECT_NE(access("/tmp/velmora-never-made", F_OK), 0);
}

class SchemaTest : public DbTest {};

TEST_F(SchemaTest, VerifyTellsWhatAPaperCodeStandsFor) {
    // Takes the newest finalised registration of DE00007; value() throws if the fixture has none.
    const auto reg = db().scalar(
                             "SELECT id FROM dt.studreg WHERE stid = 'DE00007' AND finalized = 1 "
                             "ORDER BY id DESC LIMIT 1")
                         .value();
    // The code is issued while acting as DE00007, so verify reports that login. The session
    // switches back to admin before the update below.
    actAsStudent("DE00007");
    const auto code = db().scalar("SELECT dt.issue_paper_code('3', 'DHL,DE00007,' || $1)", {reg}).value();
    actAsAdmin();
    // Every verify call names the fixture cluster and this test's own database, with the code
    // appended.
    const std::string verify =
        std::string(VELMORACTL) + " verify --dir " + fixtureCluster().dir + " --database " + databaseName() + " ";
    int status = 0;
    auto out = run(verify + code, status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("login:    DE00007"), std::string::npos) << out;
    EXPECT_NE(out.find("document: DHL,DE00007," + reg), std::string::npos) << out;
    EXPECT_NE(out.find("matches:  yes"), std::string::npos) << out;

    // The paper no longer matches once the declaration changes.
    db().exec("UPDATE dt.classd SET teliko = CASE teliko WHEN '1' THEN '0' ELSE '1' END WHERE streg = $1", {reg});
    out = run(verify + code, status);
    EXPECT_NE(out.find("matches:  no"), std::string::npos) << out;

    // A code made of quote marks and an OR comparison must still fail as an unknown code.
    out = run(verify + "'ZZ'' OR ''1''=''1'", status);
    EXPECT_NE(status, 0);
    EXPECT_NE(out.find("no such code"), std::string::npos) << out;
}

TEST_F(SchemaTest, DatabaseIsUtf8WithGreekCollationAndDmyDates) {
    const auto rows = db().query(
        "SELECT pg_encoding_to_char(encoding), datlocprovider, daticulocale "
        "FROM pg_database WHERE datname = 'velmora'");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.values[0][0], "UTF8");
    // In pg_database a datlocprovider of 'i' means the ICU provider, here with the el-GR locale.
    EXPECT_EQ(rows.values[0][1], "i");
    EXPECT_EQ(rows.values[0][2], "el-GR");
    // Greek sorts as a Greek reader expects: accents do not move a word.
    EXPECT_EQ(db().scalar("SELECT string_agg(x, ',' ORDER BY x) FROM unnest("
                          "ARRAY['Ωμέγα','Άλφα','Βήτα','Αγγελος']) x"),
              "Αγγελος,Άλφα,Βήτα,Ωμέγα");
    // With DMY input, 03/04/2025 reads as 3 April.
    EXPECT_EQ(db().scalar("SELECT '03/04/2025'::date::text"), "2025-04-03");
    // The DateStyle setting is stored on the velmora database itself, not on a role.
    EXPECT_EQ(db().scalar("SELECT setting FROM pg_db_role_setting s JOIN pg_database d ON d.oid = s.setdatabase, "
                          "unnest(s.setconfig) setting WHERE d.datname = 'velmora'"),
              "DateStyle=ISO, DMY");
}

TEST_F(SchemaTest, EveryNamedTableExistsOwnedByTheOwnerRole) {
    // These are the dt tables, each of which must exist and belong to velmora_owner. A table owned
    // by another role, or missing, fails with its name.
    const char* tables[] = {"dept",       "dept2",        "stud",          "staff",        "st_misc",   "studreg",
                            "studregerr", "class",        "classd",        "classd_indeg", "clgrp",     "deptprg",
                            "deptprgd",   "deptprg_epil", "deptprg_epild", "stgrad",       "stud_ptyx", "qclass_state",
                            "qcalctyp",   "lu_yphkoot",   "qedug",         "qedut",        "qasfal",    "media",
                            "med_distr",  "anakoin",      "www_anak",      "period",       "eaccount",  "helptext",
                            "dual",       "audit_log"};
    for (const char* t : tables) {
        EXPECT_EQ(db().scalar("SELECT tableowner FROM pg_tables WHERE schemaname = 'dt' AND tablename = $1", {t}),
                  "velmora_owner")
            << t;
    }
    // dt.dual holds exactly one row with dummy 'X'. The routines tests use it in "FROM DUAL"
    // queries.
    EXPECT_EQ(db().scalar("SELECT dummy FROM dt.dual"), "X");
    EXPECT_EQ(db().scalar("SELECT count(*) FROM dt.dual"), "1");
}

}  // namespace
}  // namespace velmora::db::test
