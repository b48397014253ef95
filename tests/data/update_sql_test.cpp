/*
 * Checks the statement composers that turn a row into UPDATE, INSERT and DELETE texts for a table
 * with prime fields CLID and STID, writing values through ACS1CustomSQLSyntax.
 * ComposeUpdateStatement lists only changed fields and keys the WHERE by the old prime values.
 * ComposeInsertStatement lists only fields that have a value. Each composer throws DbError when
 * the key or table is missing, and ComposeTransactionBlock joins statements between begin and end
 * texts.
 */
#include <ostream>
#include <gtest/gtest.h>

#include "data/db_error.h"
#include "data/update_sql.h"
#include "data_test_support.h"

namespace velmora {
namespace {

// Five fields in a fixed order, which is also the order of every value list below. A test may pass
// other prime fields to make the key missing or unknown.
UpdateTarget ClassTarget(QStringList primeFields = {QStringLiteral("CLID"), QStringLiteral("STID")}) {
    UpdateTarget target;
    target.table = QStringLiteral("CLASSD");
    target.primeFields = primeFields;
    target.fields = {FieldDef("CLID", FieldType::kText, 12), FieldDef("STID", FieldType::kInteger),
                     FieldDef("DEG1", FieldType::kReal), FieldDef("DEG2", FieldType::kReal),
                     FieldDef("DT", FieldType::kDateTime)};
    return target;
}

struct UpdateCase {
    const char* name;
    QVariantList oldValues;
    QVariantList newValues;
    const char* expected;
};
// Failures name the case, not its bytes.
void PrintTo(const UpdateCase& c, std::ostream* os) { *os << c.name; }

class ComposeUpdateTest : public ::testing::TestWithParam<UpdateCase> {};

TEST_P(ComposeUpdateTest, ListsOnlyChangedFieldsKeyedByOldPrimeValues) {
    const auto& c = GetParam();
    EXPECT_EQ(ComposeUpdateStatement(ClassTarget(), c.oldValues, c.newValues, ACS1CustomSQLSyntax),
              QString::fromUtf8(c.expected));
}

// The same day at midnight and at 15:00. The hook writes the first as a bare quoted day and the
// second through TO_DATE.
const QDateTime kMidnight(QDate(2024, 6, 1), QTime(0, 0));
const QDateTime kAfternoon(QDate(2024, 6, 1), QTime(15, 0));

// cleared_and_whole shows 8.0 written as 8 and a cleared grade as NULL. key_change keys by the old
// CLID so the row is found before its key moves. null_key uses IS NULL because = NULL matches
// nothing in SQL. unchanged gives an empty text.
INSTANTIATE_TEST_SUITE_P(
    Rows, ComposeUpdateTest,
    ::testing::Values(UpdateCase{"one_grade",
                                 {"EE23A1101", Int(7), 5.0, Null(), Null()},
                                 {"EE23A1101", Int(7), 6.5, Null(), Null()},
                                 "UPDATE CLASSD SET DEG1=6.5 WHERE CLID='EE23A1101' AND STID=7"},
                      UpdateCase{"cleared_and_whole",
                                 {"EE23A1101", Int(7), 5.0, 4.5, Null()},
                                 {"EE23A1101", Int(7), Null(), 8.0, Null()},
                                 "UPDATE CLASSD SET DEG1=NULL,DEG2=8 WHERE CLID='EE23A1101' AND STID=7"},
                      UpdateCase{"dates",
                                 {"EE23A1101", Int(7), Null(), Null(), Null()},
                                 {"EE23A1101", Int(7), Null(), Null(), kAfternoon},
                                 "UPDATE CLASSD SET DT=TO_DATE('01/06/2024 15:00:00','DD/MM/YYYY HH24:MI:SS') WHERE "
                                 "CLID='EE23A1101' AND STID=7"},
                      UpdateCase{"key_change",
                                 {"EE23A1101", Int(7), Null(), Null(), kMidnight},
                                 {"EE23A1102", Int(7), Null(), Null(), kMidnight},
                                 "UPDATE CLASSD SET CLID='EE23A1102' WHERE CLID='EE23A1101' AND STID=7"},
                      UpdateCase{"null_key",
                                 {Null(), Int(7), Null(), Null(), Null()},
                                 {Null(), Int(7), 1.25, Null(), Null()},
                                 "UPDATE CLASSD SET DEG1=1.25 WHERE CLID IS NULL AND STID=7"},
                      UpdateCase{"quote_in_key",
                                 {"A'B", Int(1), Null(), Null(), Null()},
                                 {"A'B", Int(1), 2.5, Null(), Null()},
                                 "UPDATE CLASSD SET DEG1=2.5 WHERE CLID='A''B' AND STID=1"},
                      UpdateCase{"unchanged",
                                 {"EE23A1101", Int(7), 5.0, Null(), Null()},
                                 {"EE23A1101", Int(7), 5.0, Null(), Null()},
                                 ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Null fields are left out of the column list, so DEG1 is absent. A row with no value at all gives
// an empty text instead of an INSERT with no columns.
TEST(ComposeInsert, ListsTheFieldsGivenAValue) {
    EXPECT_EQ(
        ComposeInsertStatement(ClassTarget(), {"EE23A1101", Int(9), Null(), 7.25, kMidnight}, ACS1CustomSQLSyntax),
        QStringLiteral("INSERT INTO CLASSD (CLID,STID,DEG2,DT) VALUES ('EE23A1101',9,7.25,'01/06/2024')"));
    EXPECT_EQ(ComposeInsertStatement(ClassTarget(), {Null(), Null(), Null(), Null(), Null()}, ACS1CustomSQLSyntax),
              QString());
}

TEST(ComposeDelete, KeysByThePrimeFields) {
    EXPECT_EQ(ComposeDeleteStatement(ClassTarget(), {"EE23A1101", Int(9), 3.0, Null(), Null()}, ACS1CustomSQLSyntax),
              QStringLiteral("DELETE FROM CLASSD WHERE CLID='EE23A1101' AND STID=9"));
}

// An empty prime list, a prime field not among the fields and an empty table name are each refused
// with DbError instead of a text.
TEST(ComposeStatements, RefuseAMissingKey) {
    const QVariantList row{"X", Int(1), Null(), Null(), Null()};
    EXPECT_THROW(ComposeDeleteStatement(ClassTarget({}), row, ACS1CustomSQLSyntax), DbError);
    EXPECT_THROW(ComposeUpdateStatement(ClassTarget({QStringLiteral("NOPE")}), row, row, ACS1CustomSQLSyntax), DbError);
    UpdateTarget noTable = ClassTarget();
    noTable.table.clear();
    EXPECT_THROW(ComposeInsertStatement(noTable, row, ACS1CustomSQLSyntax), DbError);
}

// Statements are joined by ' ; ' and placed straight after the begin text. The end text's leading
// ' ;' then closes the last statement.
TEST(TransactionBlock, WrapsTheStatements) {
    EXPECT_EQ(
        ComposeTransactionBlock(
            QStringLiteral("BEGIN P1.USRID:='U';"),
            {QStringLiteral("UPDATE A SET X=1 WHERE ID=1"), QStringLiteral("DELETE FROM A WHERE ID=2")},
            QStringLiteral(" ;  COMMIT; END;")),
        QStringLiteral("BEGIN P1.USRID:='U';UPDATE A SET X=1 WHERE ID=1 ; DELETE FROM A WHERE ID=2 ;  COMMIT; END;"));
}

}  // namespace
}  // namespace velmora
