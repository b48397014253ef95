// Each Oracle construct on its own: input text, exact PostgreSQL text.
#include <ostream>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <set>

#include "server/dialect/dialect.h"

namespace velmora::dialect {
namespace {

// Each table row holds a test name, the Oracle input and the exact PostgreSQL text expected. Gtest
// needs the name to be unique within its table and made only of letters, digits and underscores.
struct Case {
    const char* name;
    const char* oracle;
    const char* postgres;
};
// Failures name the case, not its bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name << ": " << c.oracle; }

// Each test is named after its row, so a failure reads as, for example,
// Functions/TranslatesTo.ExactText/Nvl rather than a numeric index.
std::string CaseName(const ::testing::TestParamInfo<Case>& info) { return info.param.name; }

// One parameterised fixture serves all four case tables, and each table is registered under its
// own prefix.
class TranslatesTo : public ::testing::TestWithParam<Case> {};

// Every row must translate successfully through the real rewrite, not pass-through. The output
// must match character for character, including spacing and generated column aliases.
TEST_P(TranslatesTo, ExactText) {
    const TranslateResult result = Translate(GetParam().oracle);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_FALSE(result.passedThrough);
    EXPECT_EQ(result.sql, GetParam().postgres);
}

// An unaliased select item gets an upper-cased alias made from its text with spaces removed, so
// NVL(a, 0) becomes "NVL(A,0)". FROM DUAL, with or without a schema, disappears, and SYSDATE
// becomes a scalar subquery on dt.sysdate(). A built-in is used only when the argument's kind is
// plain from the text, such as a literal, TO_DATE or a positive literal start. Otherwise the call
// goes to a dt.* helper: TRUNC of a column, SUBSTR with a zero, negative or computed start, INSTR
// with an occurrence, or TO_CHAR of an unknown value.
const Case kFunctions[] = {
    {"SysdateFromDual", "select SYSDATE from DUAL", R"sql(SELECT (SELECT dt.sysdate()) AS "SYSDATE")sql"},
    {"DualWithSchema", "select 1 x from DT.DUAL", R"sql(SELECT 1 AS "X")sql"},
    {"Nvl", "select NVL(a, 0) from t", R"sql(SELECT coalesce(a, 0) AS "NVL(A,0)" FROM t)sql"},
    {"Nvl2", "select NVL2(a,'y','n') f from t",
     R"sql(SELECT (CASE WHEN a IS NOT NULL THEN 'y' ELSE 'n' END) AS "F" FROM t)sql"},
    {"DecodeWithDefault", "select DECODE(a,'1','x','y') d from t",
     R"sql(SELECT (CASE WHEN a IS NOT DISTINCT FROM '1' THEN 'x' ELSE 'y' END) AS "D" FROM t)sql"},
    {"DecodeNullMatchesNull", "select DECODE(a,NULL,'none','1','one') d from t",
     R"sql(SELECT (CASE WHEN a IS NOT DISTINCT FROM NULL THEN 'none' WHEN a IS NOT DISTINCT FROM '1' THEN 'one' END) AS "D" FROM t)sql"},
    {"DecodeEmptyStringIsNull", "select DECODE(a,'','empty','full') d from t",
     R"sql(SELECT (CASE WHEN a IS NOT DISTINCT FROM NULL THEN 'empty' ELSE 'full' END) AS "D" FROM t)sql"},
    {"DecodeResultEmptyIsNull", "select DECODE(c1.IsERGAST,'1','*','') as C_ISERGAST from DEPTPRG c1",
     R"sql(SELECT (CASE WHEN c1.IsERGAST IS NOT DISTINCT FROM '1' THEN '*' ELSE NULL END) AS "C_ISERGAST" FROM DEPTPRG c1)sql"},
    {"TruncOfSysdate", "select TRUNC(SYSDATE) d from dual",
     R"sql(SELECT date_trunc('day', (SELECT dt.sysdate())) AS "D")sql"},
    {"TruncOfNumber", "select TRUNC(12.7) n from dual", R"sql(SELECT trunc(12.7) AS "N")sql"},
    {"TruncOfNumberExpression", "select TRUNC(a / 2) n from t", R"sql(SELECT trunc(a / 2) AS "N" FROM t)sql"},
    {"TruncOfUnknownUsesHelper", "select TRUNC(c1.DTIN) d from ANAKOIN c1",
     R"sql(SELECT dt.trunc(c1.DTIN) AS "D" FROM ANAKOIN c1)sql"},
    {"TruncToMonth", "select TRUNC(d, 'MM') m from t", R"sql(SELECT date_trunc('month', d) AS "M" FROM t)sql"},
    {"TruncToYear", "select TRUNC(d, 'yyyy') y from t", R"sql(SELECT date_trunc('year', d) AS "Y" FROM t)sql"},
    {"TruncToDecimals", "select TRUNC(a, 2) n from t", R"sql(SELECT trunc(a, 2) AS "N" FROM t)sql"},
    {"TruncOfToDate", "select TRUNC(TO_DATE('13/12/2026','dd/mm/yyyy')) d from dual",
     R"sql(SELECT date_trunc('day', to_date('13/12/2026', 'dd/mm/yyyy')) AS "D")sql"},
    {"ToDateDateOnly", "select TO_DATE('13/12/2026','DD/MM/YYYY') d from dual",
     R"sql(SELECT to_date('13/12/2026', 'DD/MM/YYYY') AS "D")sql"},
    {"ToDateWithTime", "select TO_DATE('13/12/2026 10:15:00','DD/MM/YYYY HH24:MI:SS') d from dual",
     R"sql(SELECT CAST(to_timestamp('13/12/2026 10:15:00', 'DD/MM/YYYY HH24:MI:SS') AS timestamp(0)) AS "D")sql"},
    {"ToDateWithoutFormat", "select TO_DATE(x) d from t", R"sql(SELECT CAST(x AS timestamp(0)) AS "D" FROM t)sql"},
    {"ToDateRoundYear", "select TO_DATE(x, 'DD/MM/RRRR') d from t",
     R"sql(SELECT to_date(x, 'DD/MM/YYYY') AS "D" FROM t)sql"},
    {"ToCharDate", "select TO_CHAR(SYSDATE,'DD/MM/YYYY') as SYSDATE_1 from dual",
     R"sql(SELECT to_char((SELECT dt.sysdate()), 'DD/MM/YYYY') AS "SYSDATE_1")sql"},
    {"ToCharTime", "select TO_CHAR(d,'hh24:mi') t from x", R"sql(SELECT to_char(d, 'hh24:mi') AS "T" FROM x)sql"},
    {"ToCharNumber", "select TO_CHAR(12.50) t from dual", R"sql(SELECT CAST(trim_scale(12.50) AS text) AS "T")sql"},
    {"ToCharUnknown", "select TO_CHAR(x) t from y", R"sql(SELECT dt.to_char(x) AS "T" FROM y)sql"},
    {"ToNumber", "select TO_NUMBER('12') n from dual", R"sql(SELECT CAST('12' AS numeric) AS "N")sql"},
    {"SubstrPositive", "select SUBSTR(c2.ID,3,12) as IDX from DEPTPRG c2",
     R"sql(SELECT substr(c2.ID, 3, 12) AS "IDX" FROM DEPTPRG c2)sql"},
    {"SubstrNegativeStart", "select SUBSTR(s,-3) x from t", R"sql(SELECT dt.substr(s, -3) AS "X" FROM t)sql"},
    {"SubstrZeroStart", "select SUBSTR(s,0,2) x from t", R"sql(SELECT dt.substr(s, 0, 2) AS "X" FROM t)sql"},
    {"SubstrComputedStart", "select SUBSTR(s,p,2) x from t", R"sql(SELECT dt.substr(s, p, 2) AS "X" FROM t)sql"},
    {"InstrTwoArguments", "select INSTR(s,';') x from t", R"sql(SELECT strpos(s, ';') AS "X" FROM t)sql"},
    {"InstrOccurrence", "select INSTR(s,';',1,2) x from t", R"sql(SELECT dt.instr(s, ';', 1, 2) AS "X" FROM t)sql"},
    {"Length", "select LENGTH(s) n from t", R"sql(SELECT length(s) AS "N" FROM t)sql"},
    {"ReplaceTwoArguments", "select REPLACE(s,';') x from t", R"sql(SELECT replace(s, ';', '') AS "X" FROM t)sql"},
    {"PlainFunctionsKeepTheirNames", "select UPPER(a), LPAD(b,5,'0'), GREATEST(c,d), MOD(e,2), ROUND(f,2) from t",
     R"sql(SELECT UPPER(a) AS "UPPER(A)", LPAD(b, 5, '0') AS "LPAD(B,5,'0')", GREATEST(c, d) AS "GREATEST(C,D)", MOD(e, 2) AS "MOD(E,2)", round(f, 2) AS "ROUND(F,2)" FROM t)sql"},
    {"AddMonths", "select ADD_MONTHS(d, 6) x from t", R"sql(SELECT (d + (6) * interval '1 month') AS "X" FROM t)sql"},
    {"SysdateMinusDays", "select SYSDATE - 7 from dual",
     R"sql(SELECT ((SELECT dt.sysdate()) - (7) * interval '1 day') AS "SYSDATE-7")sql"},
    {"DaysPlusDate", "select 1 + TRUNC(SYSDATE) x from dual",
     R"sql(SELECT (date_trunc('day', (SELECT dt.sysdate())) + (1) * interval '1 day') AS "X")sql"},
    {"DateMinusDate", "select SYSDATE - TO_DATE('01/01/2026','DD/MM/YYYY') x from dual",
     R"sql(SELECT (extract(epoch from ((SELECT dt.sysdate()) - to_date('01/01/2026', 'DD/MM/YYYY'))) / 86400) AS "X")sql"},
    {"SequenceNextval", "insert into t (id) values (SEQ_X.NEXTVAL)", "INSERT INTO t (id) VALUES (nextval('SEQ_X'))"},
    {"CountStarAndDistinct", "select count(*), count(distinct a) from t",
     R"sql(SELECT count(*) AS "COUNT(*)", count(DISTINCT a) AS "COUNT(DISTINCTA)" FROM t)sql"},
    {"AnalyticOverPassesThrough", "select row_number() over (order by a) r from t",
     R"sql(SELECT row_number() OVER (order by a) AS "R" FROM t)sql"},
    {"CastTypeNames", "select CAST(a AS NUMBER(5)) n from t", R"sql(SELECT CAST(a AS numeric(5)) AS "N" FROM t)sql"},
};
// Date arithmetic is tested in the table above. A number added to or taken from a date becomes
// that many day intervals, so SYSDATE - 7 subtracts (7) * interval '1 day'. A date minus a date
// gives days, computed as epoch seconds divided by 86400.
INSTANTIATE_TEST_SUITE_P(Functions, TranslatesTo, ::testing::ValuesIn(kFunctions), CaseName);

// A chain of || becomes one concat() over all its operands. A literal '' becomes NULL wherever it
// appears, as Oracle treats an empty string as NULL. || binds like +, so a||b+1 groups as
// concat(a, b) + 1. A - -1 is written as -(-1) so the two minus signs can never meet and start a
// comment.
const Case kOperators[] = {
    {"ConcatBecomesConcatCall", "select a||'-'||b from t", R"sql(SELECT concat(a, '-', b) AS "A||'-'||B" FROM t)sql"},
    {"ConcatSkipsNulls", "select 'x'||NULL||'' c from dual", R"sql(SELECT concat('x', NULL, NULL) AS "C")sql"},
    {"ConcatBindsLikePlus", "select a||b+1 c from t", R"sql(SELECT concat(a, b) + 1 AS "C" FROM t)sql"},
    {"EmptyStringComparedIsNull", "select a from t where x = '' or y <> ''",
     R"sql(SELECT a AS "A" FROM t WHERE x = NULL OR y <> NULL)sql"},
    {"EmptyStringAssignedIsNull", "update CLASSD set MEDID='' where ID=1",
     "UPDATE CLASSD SET MEDID = NULL WHERE ID = 1"},
    {"NotEqualSpellings", "select a from t where a != 1 and b ^= 2 and c <> 3",
     R"sql(SELECT a AS "A" FROM t WHERE a <> 1 AND b <> 2 AND c <> 3)sql"},
    {"DoubleMinusNeverBecomesComment", "select - -1 x from dual", R"sql(SELECT -(-1) AS "X")sql"},
    {"ParenthesesKept", "select a from t where (a = 1 or b = 2) and c = 3",
     R"sql(SELECT a AS "A" FROM t WHERE (a = 1 OR b = 2) AND c = 3)sql"},
    {"InListSubqueryExists",
     "select a from t where a in (1,2) and b not in (select b from u) and exists (select 1 from v where v.a = t.a)",
     R"sql(SELECT a AS "A" FROM t WHERE a IN (1, 2) AND b NOT IN (SELECT b FROM u) AND EXISTS (SELECT 1 FROM v WHERE v.a = t.a))sql"},
    {"BetweenLikeEscapeIsNull",
     "select a from t where a between 1 and 5 and b not like 'x\\_%' escape '\\' and c is not null",
     R"sql(SELECT a AS "A" FROM t WHERE a BETWEEN 1 AND 5 AND b NOT LIKE 'x\_%' ESCAPE '\' AND c IS NOT NULL)sql"},
    {"AnyOverList", "select a from t where a = ANY (1,2)",
     R"sql(SELECT a AS "A" FROM t WHERE a = ANY (ARRAY[1, 2]))sql"},
    {"SearchedCase", "select case when a > 1 then 'big' else 'small' end s from t",
     R"sql(SELECT CASE WHEN a > 1 THEN 'big' ELSE 'small' END AS "S" FROM t)sql"},
    {"TupleIn", "select a from t where (a, b) in (select a, b from u)",
     R"sql(SELECT a AS "A" FROM t WHERE (a, b) IN (SELECT a, b FROM u))sql"},
};
// ANY over a parenthesised list is turned into ANY over an ARRAY, since PostgreSQL's ANY takes an
// array or a subquery.
INSTANTIATE_TEST_SUITE_P(Operators, TranslatesTo, ::testing::ValuesIn(kOperators), CaseName);

// A schema prefix is lowered while the table name keeps its case, and MINUS becomes EXCEPT. An
// ORDER BY naming an output column is rewritten to its quoted alias, but one naming an input
// column (GRP) or a position stays as is. ROWNUM <= n and ROWNUM = 1 leave the WHERE clause and
// become LIMIT. A FROM subquery without a name becomes subquery_1. Generated aliases are cut to 30
// characters: F_CLASSD_DEPTPRGNAME is 20, "(C1.ID," brings it to 27, and "C1." ends it at 30.
const Case kQueries[] = {
    {"SchemaPrefixLowered", "select * from DT.STGRAD t1", "SELECT * FROM dt.STGRAD t1"},
    {"MinusBecomesExcept", "select a from t minus select a from u",
     R"sql(SELECT a AS "A" FROM t EXCEPT SELECT a AS "A" FROM u)sql"},
    {"UnionAllOrderByAlias", "select a x from t union all select b from u order by x",
     R"sql(SELECT a AS "X" FROM t UNION ALL SELECT b AS "B" FROM u ORDER BY "X")sql"},
    {"BracketedSetOperands", "(select a from t) union (select b from u)",
     R"sql((SELECT a AS "A" FROM t) UNION (SELECT b AS "B" FROM u))sql"},
    {"OrderByOutputNameOfColumn", "select c1.ID from A c1, B c2 order by ID",
     R"sql(SELECT c1.ID AS "ID" FROM A c1, B c2 ORDER BY "ID")sql"},
    {"OrderByInputColumnKept", "select c1.* from CLGRP c1 order by GRP desc, 2",
     "SELECT c1.* FROM CLGRP c1 ORDER BY GRP DESC, 2"},
    {"GroupByHavingDistinct", "select distinct SEM, sum(HOURS) as xDM from t group by SEM having sum(HOURS) > 2",
     R"sql(SELECT DISTINCT SEM AS "SEM", sum(HOURS) AS "XDM" FROM t GROUP BY SEM HAVING sum(HOURS) > 2)sql"},
    {"QuotedAliasKeepsCase", R"(select a as "Mixed" from t)", R"(SELECT a AS "Mixed" FROM t)"},
    {"QuotedUpperNameUnquoted", R"(select "ID" from "STAFF")", R"(SELECT ID AS "ID" FROM STAFF)"},
    {"PostgresReservedWordQuoted", "select LIMIT, t.OFFSET from t",
     R"sql(SELECT "limit" AS "LIMIT", t.OFFSET AS "OFFSET" FROM t)sql"},
    {"RowidIsCtid", "select c1.ROWID,c1.* from CLASSD c1",
     R"sql(SELECT c1.ctid::text AS "ROWID", c1.* FROM CLASSD c1)sql"},
    {"RownumBecomesLimit", "select a from t where ROWNUM <= 5 and b = 1",
     R"sql(SELECT a AS "A" FROM t WHERE b = 1 LIMIT 5)sql"},
    {"RownumEqualsOne", "select a from t where ROWNUM = 1", R"sql(SELECT a AS "A" FROM t LIMIT 1)sql"},
    {"SubqueryInFromNamed", "select x.n from (select count(*) n from t)  x, (select 1 from dual)",
     R"sql(SELECT x.n AS "N" FROM (SELECT count(*) AS n FROM t) x, (SELECT 1) subquery_1)sql"},
    {"CommentsDropped", "select a /* note */ from t -- end", R"sql(SELECT a AS "A" FROM t)sql"},
    {"AliasWithoutAs", "select FX_GetMess(3002) M3002 from DUAL", R"sql(SELECT FX_GetMess(3002) AS "M3002")sql"},
    {"LongExpressionNameCut", "select F_CLASSD_DEPTPRGNAME(c1.ID, c1.STID, 1) from CLASSD c1",
     R"sql(SELECT F_CLASSD_DEPTPRGNAME(c1.ID, c1.STID, 1) AS "F_CLASSD_DEPTPRGNAME(C1.ID,C1." FROM CLASSD c1)sql"},
    {"ScalarSubquery", "select (select max(x) from u where u.a = t.a) m from t",
     R"sql(SELECT (SELECT max(x) FROM u WHERE u.a = t.a) AS "M" FROM t)sql"},
};
// Quoting rules in the table above: a quoted mixed-case alias keeps its quotes, and a quoted
// upper-case name loses them. An unqualified PostgreSQL reserved word is quoted in lower case,
// while t.OFFSET stays bare because the qualifier makes it unambiguous. ROWID reads ctid as text.
INSTANTIATE_TEST_SUITE_P(Queries, TranslatesTo, ::testing::ValuesIn(kQueries), CaseName);

// Columns in UPDATE ... SET lose their alias prefix (c.DEG becomes DEG) while the WHERE keeps it.
// DELETE without FROM gets FROM, a trailing semicolon is dropped, and a quoted date in VALUES
// stays a plain string.
const Case kWrites[] = {
    {"InsertValues", "insert into STUDREG(DEPTID,SEM) values ('EL',3)",
     "INSERT INTO STUDREG (DEPTID, SEM) VALUES ('EL', 3)"},
    {"InsertSelect", "insert into t (a) select b from u", "INSERT INTO t (a) SELECT b FROM u"},
    {"InsertQuotedDateStays", "insert into t (d) values ('31/12/2026')", "INSERT INTO t (d) VALUES ('31/12/2026')"},
    {"UpdateAliasQualifiedTarget", "update CLASSD c set c.DEG=5 where c.ID=1",
     "UPDATE CLASSD c SET DEG = 5 WHERE c.ID = 1"},
    {"UpdateSysdate", "update CLASS set DT1=SYSDATE where ID='EL0521101'",
     "UPDATE CLASS SET DT1 = (SELECT dt.sysdate()) WHERE ID = 'EL0521101'"},
    {"DeleteWithoutFrom", "delete CLASSD where ID=1", "DELETE FROM CLASSD WHERE ID = 1"},
    {"TrailingSemicolonDropped", "delete from CLASSD where ID=1 ;", "DELETE FROM CLASSD WHERE ID = 1"},
    {"CommitWork", "commit work", "COMMIT"},
    {"Rollback", "ROLLBACK", "ROLLBACK"},
};
// Even the ROLLBACK row, already valid PostgreSQL, must come back as translated rather than passed
// through, since the fixture checks passedThrough is false.
INSTANTIATE_TEST_SUITE_P(Writes, TranslatesTo, ::testing::ValuesIn(kWrites), CaseName);

// Bind names are upper-cased before numbering, so :A and :a share $1. Numbers follow first
// appearance, and bindNames holds each name once, with index 0 for $1.
TEST(Binds, NumberedInOrderOfFirstUseAndSharedByName) {
    const TranslateResult result = Translate("select a from t where a = :A and b = :b and c = :a");
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.sql, R"sql(SELECT a AS "A" FROM t WHERE a = $1 AND b = $2 AND c = $1)sql");
    EXPECT_EQ(result.bindNames, (std::vector<std::string>{"A", "B"}));
}

// The (+) outer join becomes a LEFT JOIN whose ON holds both (+) conditions. That puts :second
// before :first in the output, yet numbering still follows the input text, so the earlier $2 is
// correct.
TEST(Binds, NumberedByTextOrderEvenWhenTheJoinRewriteMovesThem) {
    const TranslateResult result =
        Translate("select t1.X from T1 t1, T2 t2 where t2.A = :first and t2.ID = t1.ID(+) and t1.K(+) = :second");
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.bindNames, (std::vector<std::string>{"FIRST", "SECOND"}));
    EXPECT_EQ(result.sql,
              R"sql(SELECT t1.X AS "X" FROM T2 t2 LEFT JOIN T1 t1 ON t2.ID = t1.ID AND t1.K = $2 WHERE t2.A = $1)sql");
}

// A star item gets an empty name, and a qualified column gets its bare name upper-cased. An alias
// is upper-cased, count(*) keeps its own text, and a quoted identifier keeps its case.
TEST(ColumnNames, FollowOraclesDefaultsAndAliases) {
    const TranslateResult result = Translate("select c1.*, c2.Name, x as y, count(*), \"q\" from A c1, B c2");
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.columnNames, (std::vector<std::string>{"", "NAME", "Y", "COUNT(*)", "q"}));
}

// Each refusal must give ok false, empty sql, and an error containing the listed phrase. Only that
// phrase is checked, so surrounding wording may differ. ROWNUM is accepted only as an upper bound
// without ORDER BY, and text made only of blanks and semicolons counts as empty.
TEST(Refusals, ExplainWhy) {
    const struct {
        const char* oracle;
        const char* errorPart;
    } cases[] = {
        {"select a from t where ROWNUM <= 5 order by a", "ROWNUM together with ORDER BY"},
        {"select a from t where ROWNUM > 5", "ROWNUM is translated only"},
        {"rollback to savepoint x", "only a plain ROLLBACK"},
        {"select NVL(a) from t", "NVL called with a wrong number of arguments"},
        {"select DECODE(a,1) from t", "DECODE called with a wrong number of arguments"},
        {"select TRUNC(d,'XYZ') from t", "TRUNC with an unknown date format"},
        {"select a from t; select b from u", "several statements"},
        {"", "empty statement"},
        {" ; ", "empty statement"},
    };
    // The loop keeps going after a failing row, and each message prints the input so every bad row
    // shows in one run.
    for (const auto& c : cases) {
        const TranslateResult result = Translate(c.oracle);
        EXPECT_FALSE(result.ok) << c.oracle;
        EXPECT_NE(result.error.find(c.errorPart), std::string::npos) << c.oracle << " -> " << result.error;
        EXPECT_TRUE(result.sql.empty());
    }
}

// Constructs the rewriter does not handle, such as CONNECT BY or an ANSI JOIN, are marked
// passedThrough and keep their keywords and spacing. They still get the token-level fixes: a
// lowered schema prefix, '' turned into NULL, and binds numbered as $n with their names collected.
TEST(PassThrough, UnknownConstructsReachPostgresAsWritten) {
    const TranslateResult hierarchical = Translate("select a from t connect by prior a = b");
    ASSERT_TRUE(hierarchical.ok) << hierarchical.error;
    EXPECT_TRUE(hierarchical.passedThrough);
    EXPECT_EQ(hierarchical.sql, "select a from t connect by prior a = b");

    const TranslateResult ansi =
        Translate("select a from DT.T1 x join t2 y on x.id = y.id where x.d = '' and y.e = :e");
    ASSERT_TRUE(ansi.ok) << ansi.error;
    EXPECT_TRUE(ansi.passedThrough);
    EXPECT_EQ(ansi.sql, "select a from dt.T1 x join t2 y on x.id = y.id where x.d = NULL and y.e = $1");
    EXPECT_EQ(ansi.bindNames, std::vector<std::string>{"E"});

    // A statement with no recognised leading keyword still translates successfully and is
    // classified as Other.
    const TranslateResult other = Translate("lock table t in exclusive mode");
    ASSERT_TRUE(other.ok);
    EXPECT_EQ(other.kind, StatementKind::Other);
}

// Classify skips leading blanks, comments and opening parentheses before reading the first
// keyword. BEGIN and DECLARE both give Block. WITH, SET and COPY give Other, and so do text that
// cannot be tokenised and empty text.
TEST(Classify, ByLeadingKeyword) {
    const struct {
        const char* text;
        StatementKind kind;
    } cases[] = {
        {"select 1 from dual", StatementKind::Select},
        {"  /* hint */ SELECT 1 from dual", StatementKind::Select},
        {"(select 1 from dual) union (select 2 from dual)", StatementKind::Select},
        {"insert into t values (1)", StatementKind::Insert},
        {"Update t set a=1", StatementKind::Update},
        {"delete t", StatementKind::Delete},
        {"commit", StatementKind::Commit},
        {"rollback work", StatementKind::Rollback},
        {"begin null; end;", StatementKind::Block},
        {"declare x number; begin null; end;", StatementKind::Block},
        {"with q as (select 1 from dual) select * from q", StatementKind::Other},
        {"set role all", StatementKind::Other},
        {"copy t from stdin", StatementKind::Other},
        {"select 'unterminated", StatementKind::Other},
        {"", StatementKind::Other},
    };
    for (const auto& c : cases) EXPECT_EQ(Classify(c.text), c.kind) << c.text;
}

// Only semicolons at the top level split statements, so a BEGIN ... END block counts once despite
// inner semicolons, END IF, CASE ... END or a closing label. Empty pieces between semicolons add
// nothing, and semicolons inside quotes or comments never split. Text that cannot be tokenised
// counts as zero.
TEST(CountStatements, BlocksCountOnceAndEmptyStatementsNotAtAll) {
    const struct {
        const char* text;
        std::size_t count;
    } cases[] = {
        {"select 1 from dual", 1},
        {"select 1 from dual;", 1},
        {"select 1 from dual; ;", 1},
        {"select 1 from dual; select 2 from dual", 2},
        {"begin a := 1; b(2); commit; end;", 1},
        {"begin if x then y; end if; end;", 1},
        {"begin x := case when a then 1 else 2 end; end;", 1},
        {"begin null; end; select 1 from dual", 2},
        {"begin null; end label;", 1},
        {"commit; drop table t", 2},
        {"select ';' from dual", 1},
        {"select 1 from dual -- ; select 2", 1},
        {"", 0},
        {"select 'open", 0},
    };
    // HasSeveralStatements must agree with the count on every row, being true only when the count
    // exceeds one.
    for (const auto& c : cases) {
        EXPECT_EQ(CountStatements(c.text), c.count) << c.text;
        EXPECT_EQ(HasSeveralStatements(c.text), c.count > 1) << c.text;
    }
}

}  // namespace
}  // namespace velmora::dialect

namespace velmora::dialect {
namespace {

// Every dt.* helper a translation can call is defined in the helper script
// the database installs.
TEST(Helpers, EveryHelperCalledIsDefined) {
    // If the script cannot be opened, the test stops here, printing the path, instead of reporting
    // every helper as undefined.
    std::ifstream in(VELMORA_DIALECT_HELPERS);
    ASSERT_TRUE(in) << VELMORA_DIALECT_HELPERS;
    // The whole script is read into one string so the pattern can match definitions anywhere in
    // it.
    const std::string script((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::set<std::string> defined;
    // Text such as FUNCTION dt.trunc( yields trunc. The match is case sensitive and needs the
    // parenthesis right after the name.
    const std::regex definition(R"sql(FUNCTION dt\.(\w+)\()sql");
    for (auto it = std::sregex_iterator(script.begin(), script.end(), definition); it != std::sregex_iterator(); ++it)
        defined.insert((*it)[1]);
    // The set must match exactly, so a helper added to the script but not listed here also fails
    // the test.
    EXPECT_EQ(defined, (std::set<std::string>{"trunc", "substr", "instr", "to_char"}));

    // Each input is chosen to reach a helper: TRUNC of a column, SUBSTR with a computed or
    // negative start, INSTR with a start position or an occurrence, and TO_CHAR of an unknown
    // value.
    const char* helperUsers[] = {
        "select TRUNC(x) from t",         "select SUBSTR(s, p) from t",        "select SUBSTR(s, -1, 2) from t",
        "select INSTR(s, 'x', 2) from t", "select INSTR(s, 'x', 1, 3) from t", "select TO_CHAR(x) from t",
    };
    // \b stops a longer name that merely ends in dt, such as xdt.f(, from counting as a helper
    // call.
    const std::regex call(R"sql(\bdt\.(\w+)\()sql");
    std::size_t calls = 0;
    for (const char* text : helperUsers) {
        const TranslateResult result = Translate(text);
        ASSERT_TRUE(result.ok) << result.error;
        for (auto it = std::sregex_iterator(result.sql.begin(), result.sql.end(), call); it != std::sregex_iterator();
             ++it) {
            // A call to a name missing from the script fails, printing the name and the whole
            // translation.
            EXPECT_TRUE(defined.count((*it)[1])) << (*it)[1] << " in " << result.sql;
            ++calls;
        }
    }
    // Six inputs must make exactly six helper calls in total, one each. An input that stops
    // calling a helper, or starts calling two, is therefore caught.
    EXPECT_EQ(calls, std::size(helperUsers));
}

}  // namespace
}  // namespace velmora::dialect
