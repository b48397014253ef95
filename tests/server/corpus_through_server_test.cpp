// Every statement the client composes, sent through the records server as a
// student and as a teacher: PostgreSQL must understand each translation. The
// demo's rows and rights may refuse a write; that is the database judging
// the statement, not failing to read it.

#include "server_fixture.h"

#include "tests/server/dialect/corpus.h"
#include "tools/text_codec.h"

#include <regex>

namespace velmora::server::test {
namespace {

bool NotUnderstood(const std::string& error) {
    static const std::regex faults("syntax error|does not exist|is not unique|could not choose|no function matches",
                                   std::regex::icase);
    return std::regex_search(error, faults) && error.find("permission denied") == std::string::npos;
}

class CorpusThroughServerTest : public ServerTest {};

TEST_F(CorpusThroughServerTest, EveryStatementIsUnderstood) {
    StartServer();
    const auto corpus = dialect::testing::LoadCorpus(VELMORA_DIALECT_CORPUS);
    ASSERT_GT(corpus.size(), 100u);
    int ran = 0;
    for (const std::string role : {"student", "teacher"}) {
        const DemoLogin who = Demo(role);
        auto client = LoginAs(who);
        // The stamp of a block must name the session's own login.
        static const std::regex stamp("P1\\.USRID\\s*:=\\s*'[^']*'", std::regex::icase);
        for (const auto& entry : corpus) {
            const std::string text =
                tools::Utf8ToWin1253(std::regex_replace(entry.text, stamp, "P1.USRID:='" + who.login + "'"));
            std::vector<wire::Parameter> params;
            for (const auto& [name, value] : entry.binds) params.push_back({name, wire::Value(tools::Utf8ToWin1253(value))});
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
            EXPECT_FALSE(NotUnderstood(error)) << entry.id << " as " << role << ": " << error << "\n" << entry.text;
            ++ran;
        }
        client->Exec("rollback");
    }
    EXPECT_EQ(ran, static_cast<int>(2 * corpus.size()));
}

}  // namespace
}  // namespace velmora::server::test
