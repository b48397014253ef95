// Every statement the client composes, sent through the records server as a
// student and as a teacher: PostgreSQL must understand each translation. The
// demo's rows and rights may refuse a write; that is the database judging
// the statement, not failing to read it.
//
// Which one it is, is told by SQLSTATE, not by words of the message: a
// statement the server refused is prepared again on the database directly
// (parse and analysis only, nothing runs), and a class 42 state other than
// insufficient privilege (42501) means PostgreSQL could not read it.

#include "server_fixture.h"

#include "server/dialect/dialect.h"
#include "tests/server/dialect/corpus.h"
#include "tools/text_codec.h"

#include <ostream>
#include <regex>

namespace velmora::server::test {
namespace {

class CorpusThroughServerTest : public ServerTest {
public:
    std::string AdminScalarFor(const std::string& sql) { return AdminScalar(sql); }
};

// The SQLSTATE of preparing the text on the database ("00000" when it
// prepares): a plpgsql probe in the admin session's own temporary schema.
std::string PrepareState(CorpusThroughServerTest& test, const std::string& sql) {
    std::string quoted = sql;
    for (std::size_t at = quoted.find('\''); at != std::string::npos; at = quoted.find('\'', at + 2))
        quoted.insert(at, 1, '\'');
    return test.AdminScalarFor(
        "SET search_path = dt, public; "
        "CREATE FUNCTION pg_temp.prepare_state(q text) RETURNS text LANGUAGE plpgsql AS $probe$ "
        "BEGIN EXECUTE 'PREPARE velmora_probe AS ' || q; EXECUTE 'DEALLOCATE velmora_probe'; RETURN '00000'; "
        "EXCEPTION WHEN OTHERS THEN RETURN SQLSTATE; END $probe$; "
        "SELECT pg_temp.prepare_state('" +
        quoted + "')");
}

bool NotUnderstoodState(const std::string& state) { return state.rfind("42", 0) == 0 && state != "42501"; }

// What PostgreSQL says of each part of the translation: the first state
// that means "not understood", else "00000".
std::string UnderstandingState(CorpusThroughServerTest& test, const std::string& oracleSql) {
    const dialect::TranslateResult translated = dialect::Translate(oracleSql);
    if (!translated.ok) return "translator refused: " + translated.error;
    std::vector<std::string> parts;
    if (!translated.sql.empty()) parts.push_back(translated.sql);
    for (const dialect::BlockItem& item : translated.items) {
        if (item.kind == dialect::BlockItemKind::Statement) parts.push_back(item.sql);
        if (item.kind == dialect::BlockItemKind::Assignment && !item.valueIsNull)
            parts.push_back("SELECT " + item.valueSql);
        if (item.kind == dialect::BlockItemKind::Call && !item.arguments.empty()) {
            std::string args;
            for (const std::string& a : item.arguments) args += (args.empty() ? "" : ", ") + a;
            parts.push_back("SELECT " + args);
        }
    }
    for (const std::string& part : parts) {
        const std::string state = PrepareState(test, part);
        if (NotUnderstoodState(state)) return state + " preparing " + part;
    }
    return "00000";
}

TEST(CorpusSqlState, TheClassOfAStateDecides) {
    struct Case {
        const char* state;
        bool notUnderstood;
    };
    const Case cases[] = {{"42601", true},  {"42P01", true},  {"42703", true},  {"42883", true},  {"42725", true},
                          {"42501", false}, {"23505", false}, {"22008", false}, {"P0001", false}, {"00000", false}};
    for (const Case& c : cases) EXPECT_EQ(NotUnderstoodState(c.state), c.notUnderstood) << c.state;
}

TEST_F(CorpusThroughServerTest, TheProbeReadsTheStatesOfTheDatabase) {
    EXPECT_EQ(PrepareState(*this, "select ID from STUD where ID = $1"), "00000");
    EXPECT_EQ(PrepareState(*this, "select ID frm STUD"), "42601");
    EXPECT_EQ(PrepareState(*this, "select NO_SUCH_COLUMN from STUD"), "42703");
    EXPECT_EQ(PrepareState(*this, "select ID from NO_SUCH_TABLE"), "42P01");
    EXPECT_EQ(PrepareState(*this, "select no_such_function(1)"), "42883");
}

TEST_F(CorpusThroughServerTest, EveryStatementIsUnderstood) {
    StartServer();
    const auto corpus = dialect::testing::LoadCorpus(VELMORA_DIALECT_CORPUS);
    ASSERT_GT(corpus.size(), 100u);
    int ran = 0;
    int refused = 0;
    for (const std::string role : {"student", "teacher"}) {
        const DemoLogin who = Demo(role);
        auto client = LoginAs(who);
        // The stamp of a block must name the session's own login.
        static const std::regex stamp("P1\\.USRID\\s*:=\\s*'[^']*'", std::regex::icase);
        for (const auto& entry : corpus) {
            const std::string utf8 = std::regex_replace(entry.text, stamp, "P1.USRID:='" + who.login + "'");
            const std::string text = tools::Utf8ToWin1253(utf8);
            std::vector<wire::Parameter> params;
            for (const auto& [name, value] : entry.binds)
                params.push_back({name, wire::Value(tools::Utf8ToWin1253(value))});
            const auto kind = dialect::Classify(text);
            std::string error;
            if (kind == dialect::StatementKind::Select) {
                auto rows = client->Open(text, params);
                if (!rows) error = rows.error;
            } else {
                auto answer = client->Exec(text, params);
                if (!answer) error = answer.error;
            }
            ASSERT_TRUE(client->Connected()) << entry.id;
            ++ran;
            if (error.empty()) continue;
            ++refused;
            const std::string state = UnderstandingState(*this, utf8);
            EXPECT_EQ(state, "00000") << entry.id << " as " << role << ": " << error << "\n" << entry.text;
        }
        client->Exec("rollback");
    }
    EXPECT_EQ(ran, static_cast<int>(2 * corpus.size()));
    std::cout << refused << " of " << ran << " refused by the demo's rows or rights, all understood\n";
}

}  // namespace
}  // namespace velmora::server::test
