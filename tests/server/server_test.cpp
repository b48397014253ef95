// The records server against a real database: login, ports, transactions,
// blocks, the statement gate, row-level rights, coded messages and files.

#include "server_fixture.h"

#include "server/coded_messages.h"
#include "wire/frame.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

namespace velmora::server::test {
namespace {

using tools::WireClient;

// Renders one answer cell as text for comparisons. A null cell becomes "<null>" and strings pass
// unchanged. Integers and reals go through std::to_string, so 2.5 reads "2.500000". Any other
// alternative of the cell's variant is reported as "<date>", so a date column can be checked for
// presence but not for its value.
std::string Text(const wire::Cell& cell) {
    if (!cell) return "<null>";
    if (auto* s = std::get_if<std::string>(&*cell)) return *s;
    if (auto* i = std::get_if<std::int64_t>(&*cell)) return std::to_string(*i);
    if (auto* d = std::get_if<double>(&*cell)) return std::to_string(*d);
    return "<date>";
}

// Runs a query as the given client and returns the first column of the first row. An error comes
// back as "<error: ...>" and an empty answer as "<no row>". A failing query therefore shows its
// reason in the assertion message instead of indexing into an empty row list.
std::string Scalar(WireClient& client, const std::string& sql) {
    auto rows = client.Open(sql);
    if (!rows) return "<error: " + rows.error + ">";
    if (rows.value->rows.empty()) return "<no row>";
    return Text(rows.value->rows[0][0]);
}

class LoginTest : public ServerTest {};

TEST_F(LoginTest, AcceptsOnlyKnownUsersWithTheirPasswordAndAcceptedVersion) {
    StartServer();
    const DemoLogin student = Demo("student");
    struct Case {
        std::string name, application, version, user, password;
        bool accepted;
    };
    // One row per attempt. Only the exact application name "QV3STUD" with version "1,400" and the
    // right password passes. The login padded with a blank on each side is still accepted. A
    // version one step lower ("1,399") is refused like a wrong password.
    const Case cases[] = {
        {"right", "QV3STUD", "1,400", student.login, student.password, true},
        {"lower-case login", "QV3STUD", "1,400", " " + student.login + " ", student.password, true},
        {"wrong password", "QV3STUD", "1,400", student.login, student.password + "x", false},
        {"empty password", "QV3STUD", "1,400", student.login, "", false},
        {"unknown user", "QV3STUD", "1,400", "NOSUCHUSER", student.password, false},
        {"other version", "QV3STUD", "1,399", student.login, student.password, false},
        {"other application", "QV3OTHER", "1,400", student.login, student.password, false},
    };
    // Each case opens a fresh connection, so the outcome of one attempt cannot carry over to the
    // next.
    for (const auto& c : cases) {
        auto client = Connect();
        auto answer = client->Login(c.application, c.version, c.user, c.password);
        // The login call itself must complete. A refusal arrives as an answer with accepted false,
        // not as a transport error.
        ASSERT_TRUE(answer) << c.name << ": " << answer.error;
        EXPECT_EQ(answer.value->accepted, c.accepted) << c.name;
        if (!c.accepted) {
            // Every refusal carries the same text, whatever was wrong: login, password, version or
            // application. The reply does not tell which part failed.
            EXPECT_EQ(answer.value->text, "not verified") << c.name;
        }
    }
}

TEST_F(LoginTest, StatementsBeforeLoginEndTheConnection) {
    StartServer();
    auto client = Connect();
    // A statement sent before any login gets no rows, and the server drops the connection rather
    // than answering with an error that would leave it open.
    auto rows = client->Open("select 1 from DUAL");
    EXPECT_FALSE(rows);
    EXPECT_FALSE(client->Connected());
}

TEST_F(LoginTest, EncipheredTrafficNeedsTheSameCipher) {
    StartServer(/*enciphered=*/true);
    auto client = LoginAs("student");
    // Texts travel as Windows-1253 bytes.
    EXPECT_EQ(Scalar(*client, "select '\xC1\xC2\xC3' from DUAL"), "\xC1\xC2\xC3");

    // A plain client cannot talk to an enciphered port.
    WireClient plain;
    std::string error;
    // The socket itself opens on the enciphered port; only the exchange that follows fails.
    ASSERT_TRUE(plain.Connect("127.0.0.1", port(), kScrambledKey, error, false)) << error;
    const DemoLogin student = Demo("student");
    // The plain client's login cannot be read by a server that expects enciphered frames, so the
    // login call fails.
    EXPECT_FALSE(plain.Login("QV3STUD", "1,400", student.login, student.password));
}

class TransactionTest : public ServerTest {};

TEST_F(TransactionTest, FailingStatementIsUndoneAloneAndCommitKeepsTheRest) {
    StartServer();
    auto client = LoginAs("publisher");
    // Exec does not commit on its own. Each insert stays in the session's open transaction until
    // the explicit commit below.
    ASSERT_TRUE(client->Exec(PostSql("first")));
    // An empty title breaks the required title, so this insert fails with a non-empty error text.
    // The test then shows that only this statement is undone, and "first" survives in the same
    // transaction.
    auto bad = client->Exec(PostSql(""));
    EXPECT_FALSE(bad);
    EXPECT_FALSE(bad.error.empty());
    ASSERT_TRUE(client->Exec(PostSql("second")));
    ASSERT_TRUE(client->Exec("commit"));
    // The admin connection sees only committed rows. Finding both titles proves that one commit
    // covered the inserts made before and after the failed one.
    EXPECT_EQ(AdminScalar("select string_agg(tit, ',' order by tit) from dt.www_anak where tit in ('first','second')"),
              "first,second");
}

TEST_F(TransactionTest, DisconnectRollsBack) {
    StartServer();
    {
        auto client = LoginAs("publisher");
        ASSERT_TRUE(client->Exec(PostSql("lost")));
        // Inside its own open transaction the session already sees its uncommitted row.
        EXPECT_EQ(Scalar(*client, "select count(*) from WWW_ANAK where TIT='lost'"), "1");
    }
    // The session ends asynchronously; the row must never become visible.
    for (int i = 0; i < 50 && AdminScalar("select count(*) from pg_stat_activity where datname = current_database() "
                                          "and application_name = 'velmora-server'") != "0";
         ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The wait above allows at most 50 × 20 ms = 1 s for the server's connections (application
    // name velmora-server) to leave pg_stat_activity. The row is checked even if they have not
    // left, because it was never committed and so must not be visible.
    EXPECT_EQ(AdminScalar("select count(*) from dt.www_anak where tit = 'lost'"), "0");
}

TEST_F(TransactionTest, ErrorInsideStampedBlockUndoesTheWholeBlock) {
    StartServer();
    const DemoLogin publisher = Demo("publisher");
    auto client = LoginAs(publisher);
    // The stamp opens a block by setting P1.USRID to the session's own login and P1.USRIP to an
    // address. The end clears both, commits and closes the block. The server compares the stamped
    // login with the logged-in one.
    const std::string begin = "BEGIN P1.USRID:='" + publisher.login + "';P1.USRIP:='10.0.0.1';   ";
    const std::string end = "  P1.USRID:=NULL; P1.USRIP:=NULL; COMMIT; END;";
    // The second insert in the block has an empty title and fails. The whole block is undone, so
    // blockA is gone too, unlike the single failed statement outside a block.
    auto failed = client->Exec(begin + PostSql("blockA") + ";" + PostSql("") + ";" + end);
    EXPECT_FALSE(failed);
    EXPECT_EQ(AdminScalar("select count(*) from dt.www_anak where tit = 'blockA'"), "0");

    ASSERT_TRUE(client->Exec(begin + PostSql("blockB") + ";" + end));
    // Without a failing statement the block commits by itself, and the admin connection sees
    // blockB at once.
    EXPECT_EQ(AdminScalar("select count(*) from dt.www_anak where tit = 'blockB'"), "1");

    // A block stamped with someone else's login is refused before it runs.
    auto forged =
        client->Exec(std::string("BEGIN P1.USRID:='SOMEONE';P1.USRIP:='1.1.1.1';   ") + PostSql("blockC") + ";" + end);
    // The stamp names SOMEONE rather than the publisher, so the block is refused before it runs,
    // and blockC never reaches the table.
    EXPECT_FALSE(forged);
    EXPECT_EQ(AdminScalar("select count(*) from dt.www_anak where tit = 'blockC'"), "0");
}

TEST_F(TransactionTest, IdleTransactionIsRolledBackAfterTheLimit) {
    // A one-second idle limit; the 1.6 s sleep below passes it with a margin of 0.6 s.
    config().idleTransactionSeconds = 1;
    StartServer();
    auto client = LoginAs("publisher");
    ASSERT_TRUE(client->Exec(PostSql("idle")));
    std::this_thread::sleep_for(std::chrono::milliseconds(1600));
    // The session lives on; the open transaction is gone.
    ASSERT_TRUE(client->Exec("commit"));
    EXPECT_EQ(AdminScalar("select count(*) from dt.www_anak where tit = 'idle'"), "0");
    // The session's own view lacks the row as well. The row is not just uncommitted: it was rolled
    // back inside the server's transaction.
    EXPECT_EQ(Scalar(*client, "select count(*) from WWW_ANAK where TIT='idle'"), "0");
}

TEST_F(TransactionTest, StatementTimeLimitEndsALongStatement) {
    // A 300 ms statement limit set against a 2 s pg_sleep, so the query below must be cut off long
    // before it ends.
    config().statementTimeoutMs = 300;
    StartServer();
    auto client = LoginAs("student");
    // pg_sleep runs inside the condition, once for the single row of DUAL, which makes the query
    // take about 2 s unless the limit ends it.
    auto slow = client->Open("select count(*) from DUAL where pg_sleep(2) is not null");
    EXPECT_FALSE(slow);
    // The error passes on the database's own "statement timeout" wording.
    EXPECT_NE(slow.error.find("statement timeout"), std::string::npos) << slow.error;
    // The session stays usable after its statement was cancelled.
    EXPECT_TRUE(client->Open("select 1 from DUAL"));
}

class AnswerTest : public ServerTest {};

TEST_F(AnswerTest, ColumnsCarryUpperCaseNamesTypesAndSizes) {
    StartServer();
    const DemoLogin student = Demo("student");
    auto client = LoginAs(student);
    // The query mixes the dialect's forms that the server translates: ROWID, SYSDATE, NVL, || with
    // a NULL, and TRUNC. It filters STUDREG by the student's login, quoted into the text.
    auto rows = client->Open(
        "select c1.ROWID,c1.*, SYSDATE as NOW, 2.5 as HALF, NVL('','x') as EMPTYNVL, "
        "'a' || NULL || 'b' as JOINED, TRUNC(SYSDATE) as TODAY from STUDREG c1 where c1.STID=" +
        std::string("'") + student.login + "'");
    ASSERT_TRUE(rows) << rows.error;
    const auto& columns = rows.value->columns;
    auto column = [&](const std::string& name) -> const wire::Column* {
        for (const auto& c : columns)
            if (c.name == name) return &c;
        return nullptr;
    };
    // Column names come back upper-case, whether they came from the table (ID, STID) or from
    // aliases (NOW, HALF, TODAY).
    for (const char* name : {"ROWID", "ID", "STID", "PERID", "FINALIZED", "NOW", "HALF", "TODAY"})
        ASSERT_NE(column(name), nullptr) << name;
    // Integer, text, date-time and real columns each get their own wire type. TRUNC(SYSDATE) stays
    // a date-time, not a date.
    EXPECT_EQ(column("ID")->type, wire::ColumnType::kInteger);
    EXPECT_EQ(column("STID")->type, wire::ColumnType::kText);
    EXPECT_EQ(column("NOW")->type, wire::ColumnType::kDateTime);
    EXPECT_EQ(column("TODAY")->type, wire::ColumnType::kDateTime);
    EXPECT_EQ(column("HALF")->type, wire::ColumnType::kReal);
    ASSERT_FALSE(rows.value->rows.empty());
    const auto& row = rows.value->rows[0];
    for (std::size_t i = 0; i < columns.size(); ++i) {
        // A NULL in a concatenation is skipped here, so 'a' || NULL || 'b' gives "ab" rather than
        // a null.
        if (columns[i].name == "JOINED") {
            EXPECT_EQ(Text(row[i]), "ab");
        }
        // NVL treats the empty string as null and returns its second argument, "x".
        if (columns[i].name == "EMPTYNVL") {
            EXPECT_EQ(Text(row[i]), "x");
        }
        if (columns[i].name == "TODAY") {
            const auto& d = std::get<wire::DateTime>(*row[i]);
            // TRUNC keeps only the day, so hour, minute and second are all zero and their sum is
            // 0.
            EXPECT_EQ(d.hour + d.minute + d.second, 0);
        }
    }

    // Both tables' columns come back, repeated names included, in order.
    auto both = client->Open("select c1.*, c2.* from CLASSD c1, DEPTPRG c2 where c1.PRGID=c2.ID and c1.STID='" +
                             student.login + "'");
    ASSERT_TRUE(both) << both.error;
    int ids = 0;
    for (const auto& c : both.value->columns) ids += c.name == "ID";
    // c1.* and c2.* both hold an ID column. Counting exactly two shows that repeated names are
    // kept, not merged.
    EXPECT_EQ(ids, 2);
    EXPECT_FALSE(both.value->rows.empty());

    // A quoted dd/mm/yyyy date reads as day/month.
    EXPECT_EQ(Scalar(*client, "select TO_CHAR(TO_DATE('03/04/2026','DD/MM/YYYY'),'MM') from DUAL"), "04");
    // A quoted dd/mm/yyyy text compared with SYSDATE + 100000 is read as a date. The condition
    // holds for every row, so the count equals the whole table's count.
    EXPECT_EQ(Scalar(*client, "select count(*) from DT.DEPT where '03/04/2026' < SYSDATE + 100000"),
              Scalar(*client, "select count(*) from DEPT"));
}

// SYSDATE is the records' day (an installation may pin it) at the
// statement's time: in a row, in a condition over rows, in a stored row and
// as a procedure's argument.
TEST_F(AnswerTest, SysdateIsTheRecordsDay) {
    StartServer();
    // Pins the records' clock to 2031-05-17 through the admin connection before the student logs
    // in.
    AdminExec("UPDATE dt.records_clock SET pinned = DATE '2031-05-17'");
    // The procedure raises unless its argument falls on 2031-05-17, so a successful call proves
    // that SYSDATE reached it as the pinned day. The grant to PUBLIC lets the session call it.
    AdminExec(
        "CREATE PROCEDURE dt.test_day_check(p timestamp) LANGUAGE plpgsql AS $$ BEGIN "
        "IF p::date IS DISTINCT FROM DATE '2031-05-17' THEN RAISE EXCEPTION 'not the records day: %', p; END IF; "
        "END $$; GRANT EXECUTE ON PROCEDURE dt.test_day_check(timestamp) TO PUBLIC");
    auto client = LoginAs("student");
    EXPECT_EQ(Scalar(*client, "select TO_CHAR(SYSDATE,'DD/MM/YYYY') from DUAL"), "17/05/2031");
    // CURRENT_DATE follows the same pinned day as SYSDATE.
    EXPECT_EQ(Scalar(*client, "select TO_CHAR(CURRENT_DATE,'DD/MM/YYYY') from DUAL"), "17/05/2031");
    // TRUNC(SYSDATE) equals the pinned date in a condition over rows, so the count matches the
    // whole of DEPT.
    EXPECT_EQ(Scalar(*client, "select count(*) from DEPT where TRUNC(SYSDATE) = TO_DATE('17/05/2031','DD/MM/YYYY')"),
              Scalar(*client, "select count(*) from DEPT"));
    // The time of day is the statement's own (whole seconds): the database's
    // clock agrees within a few seconds.
    const std::string time = Scalar(*client, "select TO_CHAR(SYSDATE,'HH24:MI:SS') from DUAL");
    // Compares only the time of day. The admin connection's local time and the time in the
    // server's SYSDATE must lie within 5 seconds of each other; the query yields "t" or "f".
    const std::string apart = AdminScalar("select abs(extract(epoch from (localtimestamp::time - time '" + time +
                                          "'))) < 5");
    EXPECT_EQ(apart, "t") << time;
    // A full SYSDATE and its truncated day both pass as procedure arguments inside one block.
    auto call = client->Exec("begin TEST_DAY_CHECK(SYSDATE); TEST_DAY_CHECK(TRUNC(SYSDATE)); end;");
    EXPECT_TRUE(call) << call.error;
}

TEST_F(AnswerTest, BindVariablesMatchByNameWithoutCase) {
    StartServer();
    auto client = LoginAs("student");
    auto param = [](std::string name, std::string value) {
        return wire::Parameter{std::move(name), wire::Cell(wire::Value(std::move(value)))};
    };
    // Thousands of parameters the statement does not use, the used ones last.
    std::vector<wire::Parameter> many;
    // 20000 parameters the statement never names come first; they must be ignored, not rejected or
    // matched.
    for (int i = 0; i < 20000; ++i) many.push_back(param("P" + std::to_string(i), "unused"));
    many.push_back(param("a", "x"));
    many.push_back(param("B", "y"));
    // Names match without regard to case, so :A and :a both find "a". The later "A" is a second
    // parameter of the same name. The expected count of 1 needs :A to equal 'x', which shows the
    // first parameter of a name is the one used.
    many.push_back(param("A", "second of the name"));
    auto rows = client->Open("select count(*) as T from DUAL where :A = 'x' and :b = 'y' and :a = 'x'", many);
    ASSERT_TRUE(rows) << rows.error;
    EXPECT_EQ(Text(rows.value->rows[0][0]), "1");
    // A name the statement uses but no parameter supplies makes it fail, and the error text names
    // it as ":C".
    auto missing = client->Open("select count(*) as T from DUAL where :A = 'x' and :C = 'y'", {param("A", "x")});
    EXPECT_FALSE(missing);
    EXPECT_NE(missing.error.find(":C"), std::string::npos) << missing.error;
}

class GateTest : public ServerTest {};

TEST_F(GateTest, RefusesEverythingButQueriesDmlAndBlocks) {
    StartServer();
    auto client = LoginAs("student");
    // Each text is more than a plain query, a DML statement or a block. Some switch role, run DO
    // or COPY, create or grant, or change the session's login through set_config or SET. Others
    // run dynamic SQL or call a package inside a block. Two statements joined by ";" are refused
    // as well.
    const char* refused[] = {
        "SET ROLE velmora_gateway",
        "RESET ROLE",
        "select 1 from DUAL; delete from STUDREG",
        "DO $$ BEGIN PERFORM 1; END $$",
        "COPY dt.stud TO STDOUT",
        "CREATE TABLE x (a int)",
        "GRANT ALL ON dt.stud TO PUBLIC",
        "select set_config('velmora.login', 'OTHER', false) from DUAL",
        "BEGIN SET ROLE velmora_gateway; END;",
        "BEGIN SET velmora.login = 'OTHER'; END;",
        "BEGIN EXECUTE IMMEDIATE 'SET ROLE velmora_gateway'; END;",
        "BEGIN dbms_output.put_line('x'); END;",
    };
    // Both Exec and Open must refuse each text, and the connection must stay up after each
    // refusal, unlike a statement sent before login.
    for (const char* sql : refused) {
        EXPECT_FALSE(client->Exec(sql)) << sql;
        EXPECT_FALSE(client->Open(sql)) << sql;
        ASSERT_TRUE(client->Connected()) << sql;
    }
    // The identity is still the student's own.
    EXPECT_EQ(Scalar(*client, "select dt.session_login() from DUAL"), Demo("student").login);
}

class RightsTest : public ServerTest {};

TEST_F(RightsTest, StudentSeesAndChangesOnlyHisOwnRows) {
    StartServer();
    const DemoLogin student = Demo("student");
    auto client = LoginAs(student);
    // Row-level rights filter what the student sees: CLASSD and STUD show no row that belongs to
    // another login.
    EXPECT_EQ(Scalar(*client, "select count(*) from CLASSD where STID<>'" + student.login + "'"), "0");
    EXPECT_EQ(Scalar(*client, "select count(*) from STUD where ID<>'" + student.login + "'"), "0");
    // Counted through the admin connection first, so the unfiltered update below can be shown to
    // change nothing.
    const std::string before = AdminScalar("select count(*) from dt.classd where deg2 = 10");
    auto update = client->Exec("update CLASSD set DEG2=10");
    // The update is either refused or runs over the rows the student may change, where none has
    // DEG2 turned into 10 visibly. Both outcomes pass, but one that runs must report "UPDATE 0".
    if (update) {
        EXPECT_EQ(*update.value, "UPDATE 0");
    }
    // Commits whatever happened, so any change would be on disk before the admin recount.
    client->Exec("commit");
    EXPECT_EQ(AdminScalar("select count(*) from dt.classd where deg2 = 10"), before);
}

class CodedTest : public ServerTest {};

TEST_F(CodedTest, UserInfoIsAlwaysTheSessionsOwn) {
    StartServer();
    const DemoLogin student = Demo("student");
    auto client = LoginAs(student);
    // Request 3001 names another user and password; the answer must still describe the session's
    // own login.
    ASSERT_TRUE(client->SendCoded(3001, "OTHERUSER;secret;QV3STUD;1,400"));
    // The answer code is the request's code plus 10000: 3001 gives 13001. The wait lasts at most
    // 5000 ms.
    auto answer = client->WaitCoded(13001, 5000);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->text.substr(0, 2), "1;");
    // Rebuilds the expected answer from the account row: "1;0;;;", then the folder flag and the
    // folder name, each followed by ";". A missing folder name gives an empty field, so the text
    // ends in ";;".
    const std::string expected = AdminScalar(
        "select '1;0;;;' || remdir_flag || ';' || coalesce(remdir, '') || ';' from dt.eaccount where login = '" +
        student.login + "'");
    EXPECT_EQ(answer->text, expected);
}

TEST_F(CodedTest, FolderFlagAndNameOfATeacher) {
    StartServer();
    const DemoLogin teacher = Demo("teacher");
    auto client = LoginAs(teacher);
    ASSERT_TRUE(client->SendCoded(3001, teacher.login + ";x;QV3STUD;1,400"));
    auto answer = client->WaitCoded(13001, 5000);
    ASSERT_TRUE(answer);
    // For a teacher the same request answers with "0;" where a student's answer starts with "1;".
    EXPECT_EQ(answer->text.substr(0, 2), "0;");
}

TEST_F(CodedTest, DocumentCodesOnlyForTheRequestersOwnPapers) {
    StartServer();
    const DemoLogin student = Demo("finalised-student");
    // A finalised registration of this student; the test stops here if there is none.
    const std::string registration =
        AdminScalar("select min(id) from dt.studreg where stid = '" + student.login + "' and finalized = 1");
    ASSERT_FALSE(registration.empty());
    // A finalised registration of another student, used in the refused cases.
    const std::string other =
        AdminScalar("select min(id) from dt.studreg where stid <> '" + student.login + "' and finalized = 1");
    auto client = LoginAs(student);

    // Sends request 3003 as "3||document|G3P2" and returns the text of the 13003 answer, or "<no
    // answer>" when none comes within 5 s.
    auto ask = [&](const std::string& document) {
        client->SendCoded(3003, "3||" + document + "|G3P2");
        auto answer = client->WaitCoded(13003, 5000);
        return answer ? answer->text : std::string("<no answer>");
    };
    const std::string first = ask("DHL," + student.login + "," + registration);
    const std::string second = ask("DHL," + student.login + "," + registration);
    // A code is ten characters long, and asking twice for the same paper gives two different
    // codes.
    ASSERT_EQ(first.size(), 10u) << first;
    EXPECT_NE(first, second);
    // The secretariat's check finds who asked for what, and that the paper
    // still matches the declaration.
    EXPECT_EQ(AdminScalar("select login || '|' || document || '|' || (digest = current_digest)::text "
                          "from dt.verify_paper_code('" +
                          first + "')"),
              student.login + "|DHL," + student.login + "," + registration + "|true");

    const std::string refused[] = {
        "DHL,SOMEONE," + registration,         // another login
        "DHL," + student.login + "," + other,  // another student's registration
        "DHL," + student.login + ",1 or 1=1",  // not a number
        student.login + ",NOSUCHCLASS",        // no grade sheet of his
        "garbage",
    };
    // Each refused document gets an answer with empty text rather than no answer at all.
    for (const auto& document : refused) EXPECT_EQ(ask(document), "") << document;
    // Only the two accepted requests stored a code; none of the refusals left a row.
    EXPECT_EQ(AdminScalar("select count(*) from dt.paper_code"), "2");
}

TEST_F(CodedTest, ARefusedCodeLeavesNoTransactionOpen) {
    // One pooled connection: a transaction left open by the refusal would
    // hold it, and the other session's statement would wait in vain.
    config().poolSize = 1;
    // The pool has a single connection, and a wait of one second bounds how long the teacher's
    // query waits for it.
    config().poolWaitMs = 1000;
    StartServer();
    auto student = LoginAs("student");
    auto other = LoginAs("teacher");
    // Three malformed or foreign documents, each refused in turn.
    for (const std::string document : {"garbage", "DHL,SOMEONE,1", "NOSUCHLOGIN,NOSUCHCLASS"}) {
        ASSERT_TRUE(student->SendCoded(3003, "3||" + document + "|G3P2"));
        auto answer = student->WaitCoded(13003, 5000);
        ASSERT_TRUE(answer) << document;
        EXPECT_EQ(answer->text, "") << document;
        // With one pooled connection, this query from the other session can run only if the
        // refused request has released it.
        auto rows = other->Open("select 1 from DUAL");
        EXPECT_TRUE(rows) << document << ": " << rows.error;
    }
    // No connection of this test's database may be left idle inside a transaction.
    EXPECT_EQ(AdminScalar("select count(*) from pg_stat_activity where datname = current_database() and "
                          "state like 'idle in transaction%'"),
              "0");
}

TEST_F(CodedTest, GradeSheetCodeForTheDeliveringTeacher) {
    // Picks a class with dt0 set. Its staff member's application password is reset to a known
    // value, hashed with bcrypt at cost 4, so the test can log in as that teacher before the
    // server starts.
    const std::string cls = AdminScalar("select min(id) from dt.class where dt0 is not null");
    ASSERT_FALSE(cls.empty());
    const std::string teacher = AdminScalar("select staffid from dt.class where id = '" + cls + "'");
    AdminExec(
        "update dt.eaccount set app_passw = public.crypt('abc1234def', public.gen_salt('bf', 4)) "
        "where login = '" +
        teacher + "'");
    StartServer();
    auto client = LoginAs(DemoLogin{teacher, "abc1234def"});
    // The document "teacher,class" names the delivering teacher, so a ten-character code comes
    // back.
    client->SendCoded(3003, "3||" + teacher + "," + cls + "|G3P2");
    auto answer = client->WaitCoded(13003, 5000);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->text.size(), 10u);
    // The same class, with a student's login in the document, gets an empty answer.
    client->SendCoded(3003, "3||" + Demo("student").login + "," + cls + "|G3P2");
    answer = client->WaitCoded(13003, 5000);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->text, "");
}

TEST(PublishedLinks, OnlyFileNamesAndHttpHttpsMailto) {
    const struct {
        const char* value;
        bool kept;
    } cases[] = {
        {"news.htm", true},
        {"https://www.example.org/a?b=1", true},
        {"HTTP://example.org", true},
        {"mailto:office@example.org", true},
        {"", false},
        {"..", false},
        {"javascript:alert(1)", false},
        {"JaVaScRiPt:alert(1)", false},
        {" javascript:alert(1)", false},
        {"data:text/html,x", false},
        {"//evil.example", false},
        {"sub/news.htm", false},
        {"..\\news.htm", false},
        {"https://x\" onmouseover=\"y", false},
        {"https://x\tjavascript:", false},
    };
    // Kept: bare file names, and http, https and mailto links in any letter case. Refused: empty
    // text and "..", other schemes, a leading blank, protocol-relative links, paths with / or \,
    // and links that carry a quote or a tab.
    for (const auto& c : cases) EXPECT_EQ(server::IsPublishableLink(c.value), c.kept) << c.value;
}

TEST_F(CodedTest, PublishingWritesTheAnnouncementsPage) {
    const DemoLogin publisher = Demo("publisher");
    // Makes the demo publisher a publisher in the account table before the server starts.
    AdminExec("update dt.eaccount set publisher = true where login = '" + publisher.login + "'");
    // NETPOST is created under the folders root, where the backslashed PutFile paths below land.
    std::filesystem::create_directories(foldersRoot() / "NETPOST");
    StartServer();
    auto client = LoginAs(publisher);
    ASSERT_TRUE(client->PutFile("NETPOST\\news.htm", "<p>news</p>"));
    ASSERT_TRUE(client->PutFile("NETPOST\\pic.jpg", "JPEG"));
    ASSERT_TRUE(
        client->Exec("insert into WWW_ANAK (USR,TIT,HomePage,Img,fils,DTEND) values ('" + publisher.login +
                     "','Exams <moved>','news.htm','pic.jpg','news.htm;pic.jpg;../../etc/passwd','01/01/2099')"));
    ASSERT_TRUE(client->Exec("commit"));
    // Request 27901 asks for the announcements page to be published; its text is empty.
    ASSERT_TRUE(client->SendCoded(27901, ""));
    // Publishing has no answer; a later request is served after it.
    ASSERT_TRUE(client->Open("select 1 from DUAL"));
    std::ifstream in(publishFolder() / "index.html");
    std::stringstream page;
    page << in.rdbuf();
    // The title appears escaped as "Exams &lt;moved&gt;".
    EXPECT_NE(page.str().find("Exams &lt;moved&gt;"), std::string::npos) << page.str();
    EXPECT_TRUE(std::filesystem::exists(publishFolder() / "news.htm"));
    EXPECT_TRUE(std::filesystem::exists(publishFolder() / "pic.jpg"));
    // The climbing path in fils is not copied, so no passwd file appears in the publish folder.
    EXPECT_FALSE(std::filesystem::exists(publishFolder() / "passwd"));

    // A link that slipped past the table's own check is shown as text only.
    AdminExec("alter table dt.www_anak drop constraint www_anak_safe_links");
    AdminExec("insert into dt.www_anak (usr, tit, homepage, img, dtend) values ('" + publisher.login +
              "', 'Trap', 'JavaScript:alert(1)', 'data:image/png,x', date '2099-01-01')");
    ASSERT_TRUE(client->SendCoded(27901, ""));
    ASSERT_TRUE(client->Open("select 1 from DUAL"));
    std::ifstream again(publishFolder() / "index.html");
    std::stringstream republished;
    republished << again.rdbuf();
    EXPECT_NE(republished.str().find("<li>Trap"), std::string::npos) << republished.str();
    // Neither the javascript link nor the data link appears anywhere in the page, while the
    // earlier file link news.htm still does.
    EXPECT_EQ(republished.str().find("alert"), std::string::npos) << republished.str();
    EXPECT_EQ(republished.str().find("data:"), std::string::npos) << republished.str();
    EXPECT_NE(republished.str().find("href=\"news.htm\""), std::string::npos) << republished.str();

    // Someone who is not a publisher cannot publish.
    std::filesystem::remove(publishFolder() / "index.html");
    auto student = LoginAs("student");
    ASSERT_TRUE(student->SendCoded(27901, ""));
    ASSERT_TRUE(student->Open("select 1 from DUAL"));
    EXPECT_FALSE(std::filesystem::exists(publishFolder() / "index.html"));
}

}  // namespace
}  // namespace velmora::server::test
