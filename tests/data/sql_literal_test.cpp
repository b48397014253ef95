/*
 * Checks ACS1CustomSQLSyntax, the hook that may write a value's SQL literal itself, and
 * SqlLiteral, which uses the hook's text when the hook answers true and the default rules
 * otherwise. Each case gives the field type, the value, whether the hook takes it, and the literal
 * expected either way. A text field gets length 30 and other types 0. DefaultSqlLiteral is checked
 * on its own for date-times, where it quotes the time too.
 */
#include <ostream>
#include <gtest/gtest.h>

#include "data/sql_literal.h"
#include "data_test_support.h"

namespace velmora {
namespace {

struct LiteralCase {
    FieldType type;
    QVariant value;
    bool handled;
    const char* literal;  // the hook's when handled, else the default rules'
};
// Failures name the case, not its bytes.
void PrintTo(const LiteralCase& c, std::ostream* os) {
    *os << "type " << static_cast<int>(c.type) << ", value \"" << c.value.toString().toStdString() << "\" -> "
        << c.literal;
}

class LiteralHookTest : public ::testing::TestWithParam<LiteralCase> {};

// The hook's output is compared only when it claims the value, while SqlLiteral must give the
// expected literal on both paths.
TEST_P(LiteralHookTest, WritesOrLeavesTheValue) {
    const auto& c = GetParam();
    const FieldDef field(QStringLiteral("F"), c.type, c.type == FieldType::kText ? 30 : 0);
    QString literal;
    EXPECT_EQ(ACS1CustomSQLSyntax(field, c.value, literal), c.handled);
    if (c.handled) {
        EXPECT_EQ(literal, QString::fromUtf8(c.literal));
    }
    EXPECT_EQ(SqlLiteral(field, c.value, ACS1CustomSQLSyntax), QString::fromUtf8(c.literal));
}

// Whole reals such as 12.0, non-empty text and non-null integers are left to the default rules.
// The hook writes fractions to at most eight decimals, so 7.123456789 rounds to 7.12345679. It
// writes a midnight date-time as a quoted day, any other time through TO_DATE, and null or empty
// text as NULL.
INSTANTIATE_TEST_SUITE_P(
    Values, LiteralHookTest,
    ::testing::Values(
        LiteralCase{FieldType::kReal, 12.5, true, "12.5"}, LiteralCase{FieldType::kReal, 12.0, false, "12"},
        LiteralCase{FieldType::kReal, -3.75, true, "-3.75"}, LiteralCase{FieldType::kReal, 0.125, true, "0.125"},
        LiteralCase{FieldType::kReal, 7.123456789, true, "7.12345679"},
        // a fraction below the eighth decimal still counts as one
        LiteralCase{FieldType::kReal, 1e-9, true, "0.0"}, LiteralCase{FieldType::kReal, Null(), true, "NULL"},
        LiteralCase{FieldType::kDateTime, QDateTime(QDate(2024, 3, 5), QTime(0, 0)), true, "'05/03/2024'"},
        LiteralCase{FieldType::kDateTime, QDateTime(QDate(2024, 3, 5), QTime(14, 30, 7)), true,
                    "TO_DATE('05/03/2024 14:30:07','DD/MM/YYYY HH24:MI:SS')"},
        LiteralCase{FieldType::kDateTime, Null(), true, "NULL"},
        LiteralCase{FieldType::kText, QStringLiteral(""), true, "NULL"},
        LiteralCase{FieldType::kText, QStringLiteral("Ο'Νηλ"), false, "'Ο''Νηλ'"},
        LiteralCase{FieldType::kInteger, Int(-42), false, "-42"},
        LiteralCase{FieldType::kInteger, Null(), true, "NULL"}));

TEST(DefaultLiteral, WritesDatesWithTheirTimeQuoted) {
    const FieldDef field(QStringLiteral("D"), FieldType::kDateTime);
    EXPECT_EQ(DefaultSqlLiteral(field, QDateTime(QDate(2024, 3, 5), QTime(1, 2, 3))),
              QStringLiteral("'05/03/2024 01:02:03'"));
    EXPECT_EQ(DefaultSqlLiteral(field, Null()), QStringLiteral("NULL"));
}

}  // namespace
}  // namespace velmora
