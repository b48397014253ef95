// The console client as a user runs it: against a real server, printing
// rows aligned or as CSV, and failing with a message and a non-zero exit.

#include "tests/server/server_fixture.h"

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace velmora::server::test {
namespace {

struct SqlRun {
    int status = -1;
    std::string out;
    std::string err;
};

class VelmoraSqlTest : public ServerTest {
protected:
    // Runs the console client through the shell, giving it the password in a pid-named temporary
    // file and sending stderr to a second file. stdout is read through the pipe, then both files
    // are removed. `args` is pasted into the command line unquoted, so callers quote their SQL
    // themselves.
    SqlRun Sql(const DemoLogin& who, const std::string& args) {
        const auto dir = std::filesystem::temp_directory_path();
        const auto passwordFile = dir / ("velmora-sql-pass-" + std::to_string(::getpid()));
        const auto errFile = dir / ("velmora-sql-err-" + std::to_string(::getpid()));
        std::ofstream(passwordFile) << who.password << "\n";
        const std::string command = std::string(VELMORA_SQL) + " --port " + std::to_string(port()) + " --user " +
                                    who.login + " --password-file " + passwordFile.string() + " " + args + " 2>" +
                                    errFile.string();
        SqlRun run;
        FILE* pipe = ::popen(command.c_str(), "r");
        std::array<char, 4096> buffer{};
        while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe)) run.out.append(buffer.data(), n);
        // The client's exit code comes from pclose. A client killed by a signal would not give a
        // meaningful value here.
        run.status = WEXITSTATUS(::pclose(pipe));
        std::ifstream err(errFile);
        run.err.assign(std::istreambuf_iterator<char>(err), std::istreambuf_iterator<char>());
        std::filesystem::remove(passwordFile);
        std::filesystem::remove(errFile);
        return run;
    }
};

TEST_F(VelmoraSqlTest, PrintsRowsAlignedOrAsCsv) {
    StartServer();
    const DemoLogin student = Demo("student");
    SqlRun aligned = Sql(student, "-c \"select ID, EPI from STUD\"");
    EXPECT_EQ(aligned.status, 0) << aligned.err;
    EXPECT_NE(aligned.out.find("ID      | EPI"), std::string::npos) << aligned.out;
    EXPECT_NE(aligned.out.find(student.login + " | "), std::string::npos) << aligned.out;
    EXPECT_NE(aligned.out.find("(1 row)"), std::string::npos);

    SqlRun csv = Sql(student, "--csv -c \"select ID, 'a,b' as X from STUD\"");
    EXPECT_EQ(csv.status, 0) << csv.err;
    // The field holding a comma is expected in double quotes, and no row-count footer is expected
    // in CSV mode.
    EXPECT_EQ(csv.out, "ID,X\n" + student.login + ",\"a,b\"\n");

    SqlRun coded = Sql(student, "--coded 3001 x");
    EXPECT_EQ(coded.status, 0) << coded.err;
    // rfind with position 0 checks only that the output starts with this prefix.
    EXPECT_EQ(coded.out.rfind("13001: 1;", 0), 0u) << coded.out;
}

TEST_F(VelmoraSqlTest, ScriptsRunStatementsAndBlocks) {
    StartServer();
    const DemoLogin publisher = Demo("publisher");
    const auto script = std::filesystem::temp_directory_path() / ("velmora-sql-script-" + std::to_string(::getpid()));
    // One script mixes a comment line, a plain statement ended by ';', and a BEGIN…END block
    // closed by a lone '/' line. Both posts have titles starting "from ", so the final count is 2.
    std::ofstream(script) << "-- a comment\n"
                          << PostSql("from script") << ";\n"
                          << "BEGIN\n  P1.USRID:='" << publisher.login << "';\n  " << PostSql("from block")
                          << ";\n  COMMIT;\nEND;\n/\n"
                          << "select count(*) as N from WWW_ANAK where TIT like 'from %';\n";
    SqlRun run = Sql(publisher, "-f " + script.string());
    std::filesystem::remove(script);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("2"), std::string::npos) << run.out;
    // Reading the table directly, outside the server, confirms that both inserts were committed
    // and not just seen in the client's session.
    EXPECT_EQ(AdminScalar("select count(*) from dt.www_anak where tit like 'from %'"), "2");
}

TEST_F(VelmoraSqlTest, FailuresGoToStandardErrorWithNonZeroExit) {
    StartServer();
    const DemoLogin student = Demo("student");
    SqlRun bad = Sql(student, "-c \"select NOSUCHCOLUMN from STUD\"");
    // A failed statement exits with 1, its database message goes to stderr, and nothing at all
    // goes to stdout.
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.err.find("nosuchcolumn"), std::string::npos) << bad.err;
    EXPECT_TRUE(bad.out.empty());

    SqlRun refused = Sql(DemoLogin{student.login, "wrong-password"}, "-c \"select 1 from DUAL\"");
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("not verified"), std::string::npos) << refused.err;

    SqlRun usage = Sql(student, "--no-such-flag");
    // A bad command line exits with 2, which tells it apart from a failed statement or a refused
    // login (1).
    EXPECT_EQ(usage.status, 2);
    EXPECT_NE(usage.err.find("usage:"), std::string::npos);
}

}  // namespace
}  // namespace velmora::server::test
