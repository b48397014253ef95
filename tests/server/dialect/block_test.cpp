// PL/SQL anonymous blocks split into statements the server runs one by one.
#include <ostream>
#include <gtest/gtest.h>

#include "server/dialect/dialect.h"

namespace velmora::dialect {
namespace {

// One line per item: kind, then the item's text.
std::vector<std::string> Summary(const TranslateResult& result) {
    // Assignments print as "variable := value". Other items print their kind and then their SQL,
    // or the kind alone when they have no SQL, as with NULL.
    std::vector<std::string> lines;
    for (const BlockItem& item : result.items) {
        std::string line(BlockItemKindName(item.kind));
        if (item.kind == BlockItemKind::Assignment)
            line += " " + item.variable + " := " + item.valueSql;
        else if (!item.sql.empty())
            line += " " + item.sql;
        lines.push_back(line);
    }
    return lines;
}

struct BlockCase {
    const char* name;
    const char* block;
    std::vector<std::string> items;
};
// Failures name the case, not its bytes.
void PrintTo(const BlockCase& c, std::ostream* os) { *os << c.name << ": " << c.block; }

// Test names come from each case's name.
std::string CaseName(const ::testing::TestParamInfo<BlockCase>& info) { return info.param.name; }

class SplitsInto : public ::testing::TestWithParam<BlockCase> {};

TEST_P(SplitsInto, ItemsInOrder) {
    const TranslateResult result = Translate(GetParam().block);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.kind, StatementKind::Block);
    // A block's text is carried entirely by its items, leaving the top-level SQL empty.
    EXPECT_TRUE(result.sql.empty());
    EXPECT_EQ(Summary(result), GetParam().items);
}

// Every stamped block opens with two assignments. It closes by setting them to NULL and
// committing, which gives the fixed items around the middle ones.
const std::string kStampOpen = "BEGIN P1.USRID:='TM00012';P1.USRIP:='192.168.1.30';";
const std::string kStampClose = " P1.USRID:=NULL; P1.USRIP:=NULL; COMMIT; END;";

const std::vector<std::string> kOpenItems = {"ASSIGNMENT P1.USRID := 'TM00012'",
                                             "ASSIGNMENT P1.USRIP := '192.168.1.30'"};
const std::vector<std::string> kCloseItems = {"ASSIGNMENT P1.USRID := NULL", "ASSIGNMENT P1.USRIP := NULL",
                                              "COMMIT COMMIT"};

std::vector<std::string> Stamped(std::vector<std::string> middle) {
    std::vector<std::string> all = kOpenItems;
    all.insert(all.end(), middle.begin(), middle.end());
    all.insert(all.end(), kCloseItems.begin(), kCloseItems.end());
    return all;
}

// The expected items show the rewriting. SYSDATE inside a statement becomes a subquery on
// dt.sysdate(), '' becomes NULL, and a DT. prefix becomes dt. while bare table names stay bare.
const std::string kStampedOne = kStampOpen + "   update CLASS set DT2=SYSDATE where ID='EL0521101';  " + kStampClose;
const std::string kStampedMany =
    kStampOpen +
    "    delete from CLASSD where STREG=1234 and CLID='EL0521201' ; update CLASSD set COMM=COMM  , TELIKO ='1' , "
    "MEDID ='' where STREG=1234 and CLID='EL0521102' ; insert into CLASSD(STREG,STID,CLID,TELIKO, MEDID) values "
    "(1234,'EL10234','EL0521101','0','MED00017' ) ;  " +
    kStampClose;
const std::string kStampedLines = kStampOpen +
                                  "   update CLASSD set GRP='2' where ID=5012 and GRP<>'2';\n"
                                  "update CLASSD set GRP='2' where ID=5020 and GRP<>'2';\n  " +
                                  kStampClose;
// The block's own commit becomes a COMMIT item of its own, before the stamp's closing items.
const std::string kStampedSetGroup = kStampOpen + "   CLASSD_SET_GRP(5012,'2'); commit;   " + kStampClose;
const std::string kRowPost = kStampOpen + "UPDATE DT.CLASSD SET DEG2=7.5 WHERE ID=5012 ; " + kStampClose;
const std::string kRowInsert = kStampOpen +
                               "INSERT INTO DT.STAFF (ID,ATDT) VALUES ('TE00031',TO_DATE('01/09/2026 09:30:00',"
                               "'DD/MM/YYYY HH24:MI:SS')) ; " +
                               kStampClose;
const std::string kRowDelete = kStampOpen + "DELETE FROM DT.CLGRP WHERE ID='EL05211023' ; " + kStampClose;
const std::string kFinalizeMany = kStampOpen +
                                  "    CLASSD_INDEG_FINALIZE('EL0521101','EL10234',7.5,2);  "
                                  "CLASSD_INDEG_FINALIZE('EL0521101','EL10377',8.0,2);    " +
                                  kStampClose;

// Procedure calls always come out as CALL with a dt. prefix, even when the block named the schema
// in upper case or gave no arguments. An empty statement between semicolons and a label after END
// produce no item.
const BlockCase kBlocks[] = {
    {"StampedOneStatement", kStampedOne.c_str(),
     Stamped({"STATEMENT UPDATE CLASS SET DT2 = (SELECT dt.sysdate()) WHERE ID = 'EL0521101'"})},
    {"StampedManyStatements", kStampedMany.c_str(),
     Stamped({"STATEMENT DELETE FROM CLASSD WHERE STREG = 1234 AND CLID = 'EL0521201'",
              "STATEMENT UPDATE CLASSD SET COMM = COMM, TELIKO = '1', MEDID = NULL WHERE STREG = 1234 AND CLID = "
              "'EL0521102'",
              "STATEMENT INSERT INTO CLASSD (STREG, STID, CLID, TELIKO, MEDID) VALUES (1234, 'EL10234', 'EL0521101', "
              "'0', 'MED00017')"})},
    {"StampedStatementsOnLines", kStampedLines.c_str(),
     Stamped({"STATEMENT UPDATE CLASSD SET GRP = '2' WHERE ID = 5012 AND GRP <> '2'",
              "STATEMENT UPDATE CLASSD SET GRP = '2' WHERE ID = 5020 AND GRP <> '2'"})},
    {"SetGroupWithItsOwnCommit", kStampedSetGroup.c_str(),
     Stamped({"CALL CALL dt.CLASSD_SET_GRP(5012, '2')", "COMMIT COMMIT"})},
    {"RowPostUpdate", kRowPost.c_str(), Stamped({"STATEMENT UPDATE dt.CLASSD SET DEG2 = 7.5 WHERE ID = 5012"})},
    {"RowPostInsert", kRowInsert.c_str(),
     Stamped({"STATEMENT INSERT INTO dt.STAFF (ID, ATDT) VALUES ('TE00031', CAST(to_timestamp('01/09/2026 09:30:00', "
              "'DD/MM/YYYY HH24:MI:SS') AS timestamp(0)))"})},
    {"RowPostDelete", kRowDelete.c_str(), Stamped({"STATEMENT DELETE FROM dt.CLGRP WHERE ID = 'EL05211023'"})},
    {"PaperGradesFinalized", kFinalizeMany.c_str(),
     Stamped({"CALL CALL dt.CLASSD_INDEG_FINALIZE('EL0521101', 'EL10234', 7.5, 2)",
              "CALL CALL dt.CLASSD_INDEG_FINALIZE('EL0521101', 'EL10377', 8.0, 2)"})},
    {"CheckerErrorRow",
     "begin STUDREGERR_INS('EL10234','-','Ώρες :32',51,'052' ); commit; end;",
     {"CALL CALL dt.STUDREGERR_INS('EL10234', '-', 'Ώρες :32', 51, '052')", "COMMIT COMMIT"}},
    {"CheckerErrorRowEmptyComment",
     "begin STUDREGERR_INS('EL10234','EL1101','',-1,'052' ); commit; end;",
     {"CALL CALL dt.STUDREGERR_INS('EL10234', 'EL1101', NULL, -1, '052')", "COMMIT COMMIT"}},
    {"PaperGrade",
     "begin CLASSD_INDEG_InVals('EL0521101','EL10234','2',7.5); end;",
     {"CALL CALL dt.CLASSD_INDEG_InVals('EL0521101', 'EL10234', '2', 7.5)"}},
    // PostgreSQL takes no subquery among a procedure's arguments.
    {"SysdateAsProcedureArgument",
     "begin CLASSD_SET_DT(5012, SYSDATE, TRUNC(SYSDATE)); end;",
     {"CALL CALL dt.CLASSD_SET_DT(5012, dt.sysdate(), date_trunc('day', dt.sysdate()))"}},
    {"EmptyStatementsSkipped",
     "begin CLASSD_SET_GRP(1,'2'); commit; ; end;",
     {"CALL CALL dt.CLASSD_SET_GRP(1, '2')", "COMMIT COMMIT"}},
    {"NullStatementAndRollback", "BEGIN NULL; ROLLBACK; END", {"NULL", "ROLLBACK ROLLBACK"}},
    {"SchemaQualifiedCall", "begin DT.CLASSD_SET_GRP(1,'2'); end;", {"CALL CALL dt.CLASSD_SET_GRP(1, '2')"}},
    {"CallWithoutArguments", "begin REFRESH_TOTALS; end;", {"CALL CALL dt.REFRESH_TOTALS()"}},
    {"NamedArguments", "begin PROC(p_id => 1, p_txt => 'x'); end;", {"CALL CALL dt.PROC(p_id => 1, p_txt => 'x')"}},
    {"CaseInsideStatement",
     "begin update t set a = case when b = 1 then 2 else 3 end where c = 1; end;",
     {"STATEMENT UPDATE t SET a = CASE WHEN b = 1 THEN 2 ELSE 3 END WHERE c = 1"}},
    {"LabelAfterEnd", "begin null; end main;", {"NULL"}},
};
INSTANTIATE_TEST_SUITE_P(Forms, SplitsInto, ::testing::ValuesIn(kBlocks), CaseName);

TEST(BlockItems, AssignmentsExposeVariableAndLiteral) {
    const TranslateResult result = Translate(kStampedOne);
    ASSERT_TRUE(result.ok) << result.error;
    // Six items: two stamp assignments, the update, two clearing assignments and the commit. That
    // puts the update at index 2 and the first clearing at 3.
    ASSERT_EQ(result.items.size(), 6u);
    const BlockItem& user = result.items[0];
    EXPECT_EQ(user.variable, "P1.USRID");
    ASSERT_TRUE(user.valueLiteral.has_value());
    EXPECT_EQ(*user.valueLiteral, "TM00012");
    EXPECT_FALSE(user.valueIsNull);
    const BlockItem& cleared = result.items[3];
    EXPECT_EQ(cleared.variable, "P1.USRID");
    EXPECT_TRUE(cleared.valueIsNull);
    // A NULL value has no literal. Only quoted literals fill valueLiteral.
    EXPECT_FALSE(cleared.valueLiteral.has_value());
    EXPECT_EQ(result.items[2].statementKind, StatementKind::Update);
}

TEST(BlockItems, EmptyStringAssignedIsNull) {
    const TranslateResult result = Translate("begin P1.USRIP:=''; end;");
    ASSERT_TRUE(result.ok) << result.error;
    ASSERT_EQ(result.items.size(), 1u);
    EXPECT_TRUE(result.items[0].valueIsNull);
    // An empty string literal is treated as NULL, both in the flag and in the SQL.
    EXPECT_EQ(result.items[0].valueSql, "NULL");
}

TEST(BlockItems, CallsExposeNameAndArguments) {
    const TranslateResult result = Translate(kStampedSetGroup);
    ASSERT_TRUE(result.ok) << result.error;
    const BlockItem& call = result.items[2];
    EXPECT_EQ(call.kind, BlockItemKind::Call);
    EXPECT_EQ(call.procedure, "CLASSD_SET_GRP");
    // Arguments are kept as SQL text, so a string argument keeps its quotes.
    EXPECT_EQ(call.arguments, (std::vector<std::string>{"5012", "'2'"}));
}

TEST(BlockItems, BindsNumberedPerItem) {
    const TranslateResult result =
        Translate("begin P1.USRID := :usr; update t set a = :a, b = :usr where c = :c; end;");
    ASSERT_TRUE(result.ok) << result.error;
    ASSERT_EQ(result.items.size(), 2u);
    // Binds are numbered from $1 again in every item. :usr is $1 in the assignment and $2 in the
    // update. Names come out in upper case and in order of appearance, so a repeated name appears
    // once per item.
    EXPECT_EQ(result.items[0].valueSql, "$1");
    EXPECT_EQ(result.items[0].bindNames, std::vector<std::string>{"USR"});
    EXPECT_EQ(result.items[1].sql, "UPDATE t SET a = $1, b = $2 WHERE c = $3");
    EXPECT_EQ(result.items[1].bindNames, (std::vector<std::string>{"A", "USR", "C"}));
}

TEST(BlockItems, PasswordProceduresMarkTheTextSecret) {
    for (const char* text : {"begin EACCOUNT_ChangePassw('EL10234','abc1234xyz'); end;",
                             "begin EACCOUNT_ChangeAppPassw('TM00012','qwe789rty'); end;"}) {
        const TranslateResult result = Translate(text);
        ASSERT_TRUE(result.ok) << result.error;
        // Calls to these password procedures flag the whole result as carrying a secret. The text
        // can then be kept out of logs.
        EXPECT_TRUE(result.carriesSecret) << text;
        ASSERT_EQ(result.items.size(), 1u);
        EXPECT_EQ(result.items[0].kind, BlockItemKind::Call);
        EXPECT_EQ(result.items[0].arguments.size(), 2u);
    }
    EXPECT_FALSE(Translate(kStampedSetGroup).carriesSecret);
}

TEST(BlockItems, ErrorsNeverQuoteLiterals) {
    const TranslateResult result = Translate("begin EACCOUNT_ChangePassw('EL10234' 'secret99x'); end;");
    ASSERT_FALSE(result.ok);
    // The error must not echo the literal, even though it is the malformed part. The secret flag
    // is set even when translation fails.
    EXPECT_EQ(result.error.find("secret99x"), std::string::npos) << result.error;
    EXPECT_TRUE(result.carriesSecret);
}

// Each construct is refused with an error naming it, and a refused block yields no items at all,
// so nothing half-translated can run.
TEST(BlockRefusals, ConstructsTheServerCannotRunOneByOne) {
    const struct {
        const char* block;
        const char* errorPart;
    } cases[] = {
        {"declare x number; begin null; end;", "DECLARE"},
        {"begin begin null; end; end;", "BEGIN is not supported"},
        {"begin if 1 = 1 then null; end if; end;", "IF is not supported"},
        {"begin null; exception when others then null; end;", "EXCEPTION is not supported"},
        {"begin select a into b from t; end;", "SELECT is not supported"},
        {"begin execute immediate 'drop table t'; end;", "EXECUTE is not supported"},
        {"begin P1.USRID := ; end;", "block statement 1"},
        {"begin 5; end;", "unsupported statement"},
        {"begin a.b(+) := 1; end;", "block statement 1"},
        {"begin null;", "without its closing END"},
        {"begin null; end; commit", "several statements"},
        {"begin rollback to savepoint x; end;", "only a plain ROLLBACK"},
        // Expressions, not procedures: their arguments would be lost.
        {"begin extract(year from :d); end;", "EXTRACT is not a procedure"},
        {"begin cast(:x as number); end;", "CAST is not a procedure"},
    };
    for (const auto& c : cases) {
        const TranslateResult result = Translate(c.block);
        EXPECT_FALSE(result.ok) << c.block;
        EXPECT_NE(result.error.find(c.errorPart), std::string::npos) << c.block << " -> " << result.error;
        EXPECT_TRUE(result.items.empty());
    }
}

}  // namespace
}  // namespace velmora::dialect
