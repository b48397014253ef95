// (+) outer-join marks rebuilt as LEFT JOIN, and the forms Oracle refuses.
#include <ostream>
#include <gtest/gtest.h>

#include "server/dialect/dialect.h"

namespace velmora::dialect {
namespace {

// `name` doubles as the test's name through CaseName. `oracle` is the input, and `postgres` is the
// exact text Translate must produce.
struct JoinCase {
    const char* name;
    const char* oracle;
    const char* postgres;
};
// Failures name the case, not its bytes.
void PrintTo(const JoinCase& c, std::ostream* os) { *os << c.name << ": " << c.oracle; }

// gtest needs parameter names that are unique and made only of letters, digits and underscores;
// every name in kJoins meets this.
std::string CaseName(const ::testing::TestParamInfo<JoinCase>& info) { return info.param.name; }

class OuterJoin : public ::testing::TestWithParam<JoinCase> {};

// Besides the exact match, checks that no mark survives anywhere in the output.
TEST_P(OuterJoin, RebuiltAsLeftJoin) {
    const TranslateResult result = Translate(GetParam().oracle);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.sql, GetParam().postgres);
    EXPECT_EQ(result.sql.find("(+)"), std::string::npos);
}

// The expected texts show how the joins are rebuilt. The table holding the marked column becomes
// the right side of a LEFT JOIN, placed after the tables it names even when listed before them.
// Marked conditions, including ones against constants and binds, move into ON with the marks
// dropped. Unmarked conditions stay in WHERE, even on the outer table. Other tables join by CROSS
// JOIN. Select items gain AS with the quoted column name, DT. becomes dt., and binds become $1.
// With no marks, the commas stay.
const JoinCase kJoins[] = {
    {"SingleMark", "select a.X, b.Y from A a, B b where a.ID = b.AID(+)",
     R"sql(SELECT a.X AS "X", b.Y AS "Y" FROM A a LEFT JOIN B b ON a.ID = b.AID)sql"},
    {"MarkedTableListedFirst", "select a.X from B b, A a where a.ID = b.AID(+)",
     R"sql(SELECT a.X AS "X" FROM A a LEFT JOIN B b ON a.ID = b.AID)sql"},
    {"MarkOnTheLeftSide", "select a.X from A a, B b where b.AID(+) = a.ID",
     R"sql(SELECT a.X AS "X" FROM A a LEFT JOIN B b ON b.AID = a.ID)sql"},
    {"ConstantConditionGoesIntoOn", "select a.X from A a, B b where a.ID = b.AID(+) and b.KIND(+) = '1'",
     R"sql(SELECT a.X AS "X" FROM A a LEFT JOIN B b ON a.ID = b.AID AND b.KIND = '1')sql"},
    {"UnmarkedConditionOnOuterTableStaysInWhere", "select a.X from A a, B b where a.ID = b.AID(+) and b.KIND = '1'",
     R"sql(SELECT a.X AS "X" FROM A a LEFT JOIN B b ON a.ID = b.AID WHERE b.KIND = '1')sql"},
    {"TwoColumnJoin", "select a.X from A a, B b where (a.K1 = b.K1(+)) and (a.K2 = b.K2(+))",
     R"sql(SELECT a.X AS "X" FROM A a LEFT JOIN B b ON (a.K1 = b.K1) AND (a.K2 = b.K2))sql"},
    {"OuterAndInnerTables", "select a.X from A a, B b, C c where a.ID = b.AID(+) and a.CID = c.ID and c.F = 1",
     R"sql(SELECT a.X AS "X" FROM A a LEFT JOIN B b ON a.ID = b.AID CROSS JOIN C c WHERE a.CID = c.ID AND c.F = 1)sql"},
    {"OuterTableWaitsForTheTableItNames", "select a.X from B b, A a, C c where c.ID = b.CID(+) and a.CID = c.ID",
     R"sql(SELECT a.X AS "X" FROM A a CROSS JOIN C c LEFT JOIN B b ON c.ID = b.CID WHERE a.CID = c.ID)sql"},
    {"ChainedJoins", "select a.X from A a, B b, C c where a.ID = b.AID(+) and b.ID = c.BID(+)",
     R"sql(SELECT a.X AS "X" FROM A a LEFT JOIN B b ON a.ID = b.AID LEFT JOIN C c ON b.ID = c.BID)sql"},
    {"ChainedJoinsListedBackwards", "select a.X from C c, B b, A a where b.ID = c.BID(+) and a.ID = b.AID(+)",
     R"sql(SELECT a.X AS "X" FROM A a LEFT JOIN B b ON a.ID = b.AID LEFT JOIN C c ON b.ID = c.BID)sql"},
    {"TwoTablesOuterJoinedToOne", "select a.X from A a, B b, C c where a.ID = b.AID(+) and a.ID = c.AID(+)",
     R"sql(SELECT a.X AS "X" FROM A a LEFT JOIN B b ON a.ID = b.AID LEFT JOIN C c ON a.ID = c.AID)sql"},
    {"OuterTableJoinedToTwoTables", "select a.X from A a, B b, C c where a.ID = c.AID(+) and b.ID = c.BID(+)",
     R"sql(SELECT a.X AS "X" FROM A a CROSS JOIN B b LEFT JOIN C c ON a.ID = c.AID AND b.ID = c.BID)sql"},
    {"FunctionOfInnerColumn", "select c1.ID from CLASSD c1, STGRAD c2 where F_DEPTPRG_MASTID(c1.PRGID)=c2.PRGID(+)",
     R"sql(SELECT c1.ID AS "ID" FROM CLASSD c1 LEFT JOIN STGRAD c2 ON F_DEPTPRG_MASTID(c1.PRGID) = c2.PRGID)sql"},
    {"BindConditionGoesIntoOn",
     "select t2.ID from DT.STGRAD t1, DT.DEPTPRG t2 where (t2.ID=t1.PRGID(+)) and t1.stid(+) = :stid",
     R"sql(SELECT t2.ID AS "ID" FROM dt.DEPTPRG t2 LEFT JOIN dt.STGRAD t1 ON (t2.ID = t1.PRGID) AND t1.stid = $1)sql"},
    {"OrInUnmarkedTermStaysBracketed", "select a.X from A a, B b where a.ID = b.AID(+) and (b.F = 1 or a.F = 2)",
     R"sql(SELECT a.X AS "X" FROM A a LEFT JOIN B b ON a.ID = b.AID WHERE (b.F = 1 OR a.F = 2))sql"},
    {"NestedAndBracketsOpened", "select a.X from A a, B b where (a.ID = b.AID(+) and b.K(+) = 2) and a.F = 1",
     R"sql(SELECT a.X AS "X" FROM A a LEFT JOIN B b ON a.ID = b.AID AND b.K = 2 WHERE a.F = 1)sql"},
    {"SingleTableMarkAgainstConstantIsAFilter", "select a.X from A a where a.F(+) = 1",
     R"sql(SELECT a.X AS "X" FROM A a WHERE a.F = 1)sql"},
    {"TableNameAsQualifier", "select A.X from A, B where A.ID = B.AID(+)",
     R"sql(SELECT A.X AS "X" FROM A LEFT JOIN B ON A.ID = B.AID)sql"},
    {"MarksInsideSubquery", "select a.X from A a where a.ID in (select b.AID from B b, C c where b.ID = c.BID(+))",
     R"sql(SELECT a.X AS "X" FROM A a WHERE a.ID IN (SELECT b.AID FROM B b LEFT JOIN C c ON b.ID = c.BID))sql"},
    {"NoMarksKeepsCommas", "select a.X from A a, B b where a.ID = b.AID",
     R"sql(SELECT a.X AS "X" FROM A a, B b WHERE a.ID = b.AID)sql"},
};
// Each instance is named after its case, for example Cases/OuterJoin.RebuiltAsLeftJoin/SingleMark.
INSTANTIATE_TEST_SUITE_P(Cases, OuterJoin, ::testing::ValuesIn(kJoins), CaseName);

// Each form must fail with the phrase in its error. The output SQL is printed, so a wrongly
// accepted input shows what it became. The cases are: a condition marking two tables, marks under
// OR, NOT or IN, tables outer-joined in a cycle, a mark without a qualifier or with an unknown
// one, a subquery operand, a mark in the select list, a mark outside a query, and a mix with an
// explicit JOIN.
TEST(OuterJoinRefusals, AsOracleRefusesThem) {
    const struct {
        const char* oracle;
        const char* errorPart;
    } cases[] = {
        {"select a.X from A a, B b, C c where a.ID = b.AID(+) and b.K(+) = c.K(+)", "marks B and C"},
        {"select a.X from A a, B b where a.ID = b.AID(+) or a.F = 1", "operand of OR"},
        {"select a.X from A a, B b where not (a.ID = b.AID(+))", "operand of NOT"},
        {"select a.X from A a, B b where b.AID(+) in (1, 2)", "operand of IN"},
        {"select c.X from A a, B b, C c where a.ID = b.AID(+) and b.ID = a.BID(+)", "outer-joined to each other"},
        {"select a.X from A a, B b where a.ID = b.AID(+) and b.ID = a.BID(+)", "every table is outer-joined"},
        {"select a.X from A a, B b where a.ID = AID(+)", "needs the column's table or alias"},
        {"select a.X from A a, B b where a.ID = z.AID(+)", "no such table in FROM"},
        {"select a.X from A a, B b where b.AID(+) = (select max(c.ID) from C c)", "subquery"},
        {"select b.AID(+) from A a, B b where a.ID = b.AID", "select list"},
        {"update B set X = 1 where AID(+) = 2", "only in queries"},
        {"select a.X from A a join B b on a.ID = b.AID(+)", "cannot rebuild the outer join"},
    };
    for (const auto& c : cases) {
        const TranslateResult result = Translate(c.oracle);
        EXPECT_FALSE(result.ok) << c.oracle << " -> " << result.sql;
        EXPECT_NE(result.error.find(c.errorPart), std::string::npos) << c.oracle << " -> " << result.error;
    }
}

}  // namespace
}  // namespace velmora::dialect
