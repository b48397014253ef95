/*
 * Drives the SQL text helpers through value tables. FilterCond turns one filter token into a
 * condition on a column, and FilterToWhere splits a filter text into tokens and joins their
 * conditions. DateRangeCond and SqlDate write date conditions and literals, AndCond joins
 * conditions, and StampedText wraps a statement in begin and end texts. The last test shows
 * Set_BeginTans_EndTrans deriving those begin and end texts from the socket's user name and
 * address.
 */
#include <gtest/gtest.h>

#include <QDate>

#include "data/client_socket.h"
#include "data/sql_helpers.h"
#include "data_test_support.h"
#include "util/dates.h"

namespace velmora {
namespace {

// One filter text and the exact condition text expected, leading spaces included, since the
// helpers' output is compared character for character.
struct TextCase {
    const char* input;
    const char* expected;
};

// gtest calls PrintTo to name a failing parameter. Printing only the input keeps the message
// short.
void PrintTo(const TextCase& c, std::ostream* os) { *os << '"' << c.input << '"'; }

class FilterCondTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(FilterCondTest, BuildsTheCondition) {
    EXPECT_EQ(FilterCond(QString::fromUtf8(GetParam().input), QStringLiteral("C.NAME")),
              QString::fromUtf8(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    Filters, FilterCondTest,
    ::testing::Values(TextCase{"", ""}, TextCase{"AB=", " (C.NAME LIKE 'AB%')"},
                      TextCase{"AB/", " (C.NAME LIKE '%AB%')"}, TextCase{"AB\\", " (C.NAME LIKE '%AB')"},
                      TextCase{"A*C", " (C.NAME LIKE 'A_C%')"}, TextCase{"AB", " (C.NAME LIKE 'AB%')"},
                      TextCase{"  AB  ", " (C.NAME LIKE 'AB%')"}, TextCase{" ", " (C.NAME LIKE '%')"},
                      TextCase{"--AB", " NOT(C.NAME LIKE 'AB%')"}, TextCase{"--", " (C.NAME IS NuLL)"},
                      TextCase{"+", " (C.NAME IS NOT NuLL)"}, TextCase{"A~C", " ( (C.NAME>='A') AND (C.NAME<='C') )"},
                      TextCase{"A~", " (C.NAME>='A')"}, TextCase{"~C", " (C.NAME<='C')"}, TextCase{"~", ""},
                      TextCase{"--A~C", " NOT( (C.NAME>='A') AND (C.NAME<='C') )"}, TextCase{"--~", ""},
                      // user text is quoted, never spliced
                      TextCase{"O'Β=", " (C.NAME LIKE 'O''Β%')"},
                      TextCase{"x' OR '1'='1~", " (C.NAME>='x'' OR ''1''=''1')"}));

class FilterToWhereTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(FilterToWhereTest, JoinsTheConditions) {
    EXPECT_EQ(FilterToWhere(QString::fromUtf8(GetParam().input), QStringLiteral("N")),
              QString::fromUtf8(GetParam().expected));
}

// The result is wrapped in ' ( ' and ') ' only when some piece yields a condition, so ^ alone or
// ~^~ gives an empty text. A=&--B/ shows & joining with AND while each piece keeps its own NOT.
INSTANTIATE_TEST_SUITE_P(Filters, FilterToWhereTest,
                         ::testing::Values(TextCase{"", ""}, TextCase{"A=", " ( (N LIKE 'A%')) "},
                                           TextCase{"A=^B=", " ( (N LIKE 'A%') OR (N LIKE 'B%')) "},
                                           TextCase{"A=&--B/", " ( (N LIKE 'A%') AND NOT(N LIKE '%B%')) "},
                                           // "^" wins over "&": the "&" stays inside a piece
                                           TextCase{"A&B^C", " ( (N LIKE 'A&B%') OR (N LIKE 'C%')) "},
                                           // an empty last piece leaves no dangling OR
                                           TextCase{"A=^", " ( (N LIKE 'A%')) "},
                                           TextCase{"A=^^B=", " ( (N LIKE 'A%') OR (N LIKE 'B%')) "}, TextCase{"^", ""},
                                           TextCase{"~^~", ""}));

// d1 and d2 are day numbers given in either order. A zero on one side collapses to equality on the
// other, and both zero gives no condition.
struct RangeCase {
    double d1;
    double d2;
    const char* expected;
};

void PrintTo(const RangeCase& c, std::ostream* os) { *os << c.d1 << ", " << c.d2; }

class DateRangeCondTest : public ::testing::TestWithParam<RangeCase> {};

TEST_P(DateRangeCondTest, BuildsTheCondition) {
    EXPECT_EQ(DateRangeCond(QStringLiteral("D"), GetParam().d1, GetParam().d2), QString::fromUtf8(GetParam().expected));
}

// 45000 is 15/03/2023, 45010 is 25/03/2023.
INSTANTIATE_TEST_SUITE_P(
    Periods, DateRangeCondTest,
    ::testing::Values(RangeCase{0, 0, ""}, RangeCase{-131, 0, " (D IS NULL) "},
                      RangeCase{-132, 45000, " (D IS NOT NULL) "}, RangeCase{0, 45000, "(D='15/03/2023')"},
                      RangeCase{45000, 0, "(D='15/03/2023')"}, RangeCase{45000, 45000, "(D='15/03/2023')"},
                      RangeCase{45000, 45010, "( (D>='15/03/2023') AND (D<='25/03/2023') )"},
                      RangeCase{45010, 45000, "( (D>='15/03/2023') AND (D<='25/03/2023') )"},
                      // the time of day never reaches the literal
                      RangeCase{45000.75, 45010.25, "( (D>='15/03/2023') AND (D<='25/03/2023') )"}));

// The QDate and DatePeriod overloads follow the number rules: swapped ends are put in order, two
// invalid dates give nothing, the two markers give the null tests, and a range with one invalid
// end becomes equality on the other.
TEST(DateRangeCond, TakesDates) {
    EXPECT_EQ(DateRangeCond(QStringLiteral("D"), QDate(2023, 3, 25), QDate(2023, 3, 15)),
              QStringLiteral("( (D>='15/03/2023') AND (D<='25/03/2023') )"));
    EXPECT_EQ(DateRangeCond(QStringLiteral("D"), QDate(), QDate()), QString());
    EXPECT_EQ(DateRangeCond(QStringLiteral("D"), DatePeriod::Marked(DateMarker::NoDate)),
              QStringLiteral(" (D IS NULL) "));
    EXPECT_EQ(DateRangeCond(QStringLiteral("D"), DatePeriod::Marked(DateMarker::AnyDate)),
              QStringLiteral(" (D IS NOT NULL) "));
    EXPECT_EQ(DateRangeCond(QStringLiteral("D"), DatePeriod::Range(QDate(), QDate(2023, 3, 15))),
              QStringLiteral("(D='15/03/2023')"));
}

// Only the day goes into the literal, so 23:59:59 is dropped. An invalid date and 0.0 both give
// the empty quoted literal.
TEST(SqlDate, QuotesTheDayOrGivesAnEmptyLiteral) {
    EXPECT_EQ(SqlDate(QDate(2024, 3, 5)), QStringLiteral("'05/03/2024'"));
    EXPECT_EQ(SqlDate(QDateTime(QDate(2024, 3, 5), QTime(23, 59, 59))), QStringLiteral("'05/03/2024'"));
    EXPECT_EQ(SqlDate(QDate()), QStringLiteral("''"));
    EXPECT_EQ(SqlDate(0.0), QStringLiteral("''"));
}

TEST(AndCond, JoinsOnlyNonEmptyParts) {
    EXPECT_EQ(AndCond(QString(), QStringLiteral("B=1")), QStringLiteral("B=1"));
    EXPECT_EQ(AndCond(QStringLiteral("A=1"), QString()), QStringLiteral("A=1"));
    EXPECT_EQ(AndCond(QStringLiteral("A=1"), QStringLiteral("B=1")), QStringLiteral("A=1 AND B=1"));
    EXPECT_EQ(AndCond(QString(), QString()), QString());
}

// StampedText puts spaces before the statement and before the end text, and gives the statement a
// closing semicolon only when it lacks one. An empty statement yields an empty text rather than a
// bare begin and end.
TEST(StampedBlock, LaysOutBeginStatementAndEnd) {
    const QString begin = QStringLiteral("BEGIN X;");
    const QString end = QStringLiteral(" END;");
    EXPECT_EQ(StampedText(begin, end, QStringLiteral("DELETE FROM T"), 1),
              QStringLiteral("BEGIN X;   DELETE FROM T;   END;"));
    EXPECT_EQ(StampedText(begin, end, QStringLiteral("DELETE FROM T;"), 0),
              QStringLiteral("BEGIN X;   DELETE FROM T;   END;"));
    EXPECT_EQ(StampedText(begin, end, QString(), 1), QString());
}

// Set_BeginTans_EndTrans writes the user name and address into the begin text with each quote
// doubled, so O'BRIEN becomes 'O''BRIEN', and the end text sets both back to NULL before COMMIT.
// SQLTransactionEnd is the stamped end with a separating semicolon in front.
TEST(StampedBlock, SetsTheUserAndAddressAndGivesThemToTheSocket) {
    TestApp();
    ClientSocket socket;
    socket.SetUserName(QStringLiteral("O'BRIEN"));
    Set_BeginTans_EndTrans(&socket);
    // Not connected: the local host name stands for the address.
    const QString expectedBegin = QStringLiteral("BEGIN P1.USRID:='O''BRIEN';P1.USRIP:='") +
                                  ClientSocket::LocalHostName().replace(QLatin1Char('\''), QStringLiteral("''")) +
                                  QStringLiteral("';");
    EXPECT_EQ(socket.StampBegin(), expectedBegin);
    EXPECT_EQ(socket.StampEnd(), QStringLiteral(" P1.USRID:=NULL; P1.USRIP:=NULL; COMMIT; END;"));
    EXPECT_EQ(socket.SQLTransactionStart(), expectedBegin);
    EXPECT_EQ(socket.SQLTransactionEnd(), QStringLiteral(" ;  P1.USRID:=NULL; P1.USRIP:=NULL; COMMIT; END;"));
    EXPECT_EQ(StampedText(socket.StampBegin(), socket.StampEnd(), QStringLiteral("UPDATE T SET A=1"), 1),
              expectedBegin + QStringLiteral("   UPDATE T SET A=1;   P1.USRID:=NULL; P1.USRIP:=NULL; COMMIT; END;"));
}

}  // namespace
}  // namespace velmora
