/*
 * Checks the date, time and number helpers under a fixed today. Dates become legacy day serials,
 * and serials convert back. Free-form day, month and year text is parsed, with missing parts taken
 * from today. Dates, ranges and stamps are formatted, two-digit years are windowed, and month,
 * year and week bounds are built. Numbers are rounded and written in Greek grouping or as SQL
 * literals. Tests that read Today() use the FixedToday fixture, which pins it in SetUp and
 * releases it in TearDown.
 */
#include "util/dates.h"
#include "util/strings.h"

#include "qt_printers.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <vector>

namespace velmora {
namespace {

// Builds QStrings from UTF-8 literals so that Greek expected text compares as text.
QString S(const char* utf8) { return QString::fromUtf8(utf8); }

// Wednesday 20 May 2026 stands for today in every date test.
class FixedToday : public ::testing::Test {
protected:
    // Pinning today lets the partial dates below fill in a known month and year. TearDown goes
    // back to the real clock so that later tests see the current date.
    void SetUp() override { SetTodayForTesting(QDate(2026, 5, 20)); }
    void TearDown() override { RefreshToday(); }
};

TEST(DaySerials, LegacyDayCount) {
    // Serial days count from 30 Dec 1899 as day 0, so 1 Jan 1900 is day 2. A null QDate also gives
    // 0, the same as day zero.
    EXPECT_EQ(DaySerial(QDate(1899, 12, 30)), 0);
    EXPECT_EQ(DaySerial(QDate(1900, 1, 1)), 2);
    EXPECT_EQ(DaySerial(QDate(2004, 3, 5)), 38051);
    EXPECT_EQ(DaySerial(QDate()), 0);
    EXPECT_DOUBLE_EQ(DateTimeToSerial(QDateTime(QDate(2004, 3, 5), QTime(18, 0))), 38051.75);
    EXPECT_EQ(SerialToDateTime(38051.75), QDateTime(QDate(2004, 3, 5), QTime(18, 0)));
    // A negative serial keeps its fraction as the time of day. For -1.25, day -1 is 29 Dec 1899
    // and 0.25 of 24 hours is 06:00, not 18:00 on the day before.
    EXPECT_EQ(SerialToDateTime(-1.25), QDateTime(QDate(1899, 12, 29), QTime(6, 0)));
    EXPECT_DOUBLE_EQ(DateTimeToSerial(QDateTime(QDate(1899, 12, 29), QTime(6, 0))), -1.25);
    EXPECT_EQ(DayOfWeek(QDate(2026, 5, 17)), 1);  // Sunday
    EXPECT_EQ(DayOfWeek(QDate(2026, 5, 23)), 7);  // Saturday
}

TEST_F(FixedToday, TodayCanBeFixedAndRefreshed) {
    EXPECT_EQ(Today(), QDate(2026, 5, 20));
    RefreshToday();
    EXPECT_EQ(Today(), QDate::currentDate());
}

TEST_F(FixedToday, ParseDateForms) {
    struct Case {
        const char* text;
        bool ok;
        QDate expected;
    };
    // Omitted parts come from the fixed today. A lone day keeps the month and year, and day.month
    // keeps the year. Two-digit years split at 50, so 49 gives 2049 and 50 gives 1950. Digit runs
    // read as DDMM, DDMMYY or DDMMYYYY, so 050399 is 5 Mar 1999, while three digits fail. A
    // leading separator with no day gives today and ignores the rest.
    const std::vector<Case> cases = {
        {"5", true, QDate(2026, 5, 5)},
        {" 7 ", true, QDate(2026, 5, 7)},
        {"31", true, QDate(2026, 5, 31)},
        {"32", false, QDate()},
        {"05.03", true, QDate(2026, 3, 5)},
        {"5-3", true, QDate(2026, 3, 5)},
        {"5/", true, QDate(2026, 5, 5)},
        {"5/3/", true, QDate(2026, 3, 5)},
        {"5/3/99", true, QDate(1999, 3, 5)},
        {"5,3,2004", true, QDate(2004, 3, 5)},
        {"1/1/49", true, QDate(2049, 1, 1)},
        {"1/1/50", true, QDate(1950, 1, 1)},
        {"1/1/0", true, QDate(2000, 1, 1)},
        {"29/2/2024", true, QDate(2024, 2, 29)},
        {"29/2/2023", false, QDate()},
        {"31/02/2003", false, QDate()},
        {"1/13", false, QDate()},
        {"5//2003", false, QDate()},
        {"1/2/3/4", false, QDate()},
        {"050399", true, QDate(1999, 3, 5)},
        {"0503", true, QDate(2026, 3, 5)},
        {"05032004", true, QDate(2004, 3, 5)},
        {"050349", true, QDate(2049, 3, 5)},
        {"050", false, QDate()},
        {"/", true, QDate(2026, 5, 20)},
        {"/7/8", true, QDate(2026, 5, 20)},
        {"-", true, QDate(2026, 5, 20)},
        {"12a", false, QDate()},
        {"5 3", false, QDate()},
    };
    for (const Case& c : cases) {
        // d starts as a valid date that no case expects. This checks that ParseDate always
        // overwrites it, with an invalid date on failure.
        QDate d(1990, 1, 1);
        EXPECT_EQ(ParseDate(S(c.text), d, true), c.ok) << c.text;
        EXPECT_EQ(d, c.expected) << c.text;
        // ParseDateOr0 reports failure only through an invalid result, so it must give the same
        // date that ParseDate wrote.
        EXPECT_EQ(ParseDateOr0(S(c.text)), c.expected) << c.text;
    }
}

TEST_F(FixedToday, ParseDateEmptyText) {
    QDate d(1990, 1, 1);
    // With the last argument false, blank text is accepted as no date. With true, empty text
    // fails. Both calls leave d invalid rather than unchanged.
    EXPECT_TRUE(ParseDate(S("  "), d, false));
    EXPECT_FALSE(d.isValid());
    d = QDate(1990, 1, 1);
    EXPECT_FALSE(ParseDate(QString(), d, true));
    EXPECT_FALSE(d.isValid());
    EXPECT_FALSE(ParseDateOr0(QString()).isValid());
}

TEST(DateText, DateStrAndShortWindow) {
    struct Case {
        QDate d;
        const char* dateStr;
        const char* shortStr;
    };
    const std::vector<Case> cases = {
        {QDate(2004, 3, 5), "05/03/2004", "05/03/04"},
        {QDate(2049, 12, 31), "31/12/2049", "31/12/49"},
        {QDate(2050, 1, 1), "01/01/2050", "01/01/??"},
        {QDate(1950, 1, 1), "01/01/1950", "01/01/50"},
        {QDate(1949, 1, 1), "01/01/1949", "01/01/??"},
        {QDate(1899, 12, 31), "31/12/1899", "31/12/??"},
        {QDate(1899, 12, 30), "", ""},  // day zero is no date
        {QDate(1899, 12, 29), "", ""},
        {QDate(), "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DateStr(c.d), S(c.dateStr)) << c.dateStr;
        EXPECT_EQ(DateStrShort(c.d), S(c.shortStr)) << c.dateStr;
    }
    // Puts a two-letter Greek day name before the short date. 20 May 2026 falls on a Wednesday and
    // 17 May 2026 on a Sunday.
    EXPECT_EQ(DateStrDay(QDate(2026, 5, 20)), S("Τε 20/05/26"));
    EXPECT_EQ(DateStrDay(QDate(2026, 5, 17)), S("Κυ 17/05/26"));
    EXPECT_EQ(DateStrDay(QDate()), QString());
}

TEST(DateText, DateStrFmtCodes) {
    const QDate d(2004, 3, 5);
    // Codes 1 and 4 put the day first, and codes 2 and 3 the month. Codes 1 and 2 write two-digit
    // years, and 3 and 4 write four. An unknown code such as 9 falls back to the form of code 1.
    EXPECT_EQ(DateStrFmt(1, d), S("05/03/04"));
    EXPECT_EQ(DateStrFmt(2, d), S("03/05/04"));
    EXPECT_EQ(DateStrFmt(3, d), S("03/05/2004"));
    EXPECT_EQ(DateStrFmt(4, d), S("05/03/2004"));
    EXPECT_EQ(DateStrFmt(9, d), S("05/03/04"));
    EXPECT_EQ(DateStrFmt(1, QDate(1985, 7, 1)), S("01/07/85"));
    EXPECT_EQ(DateStrFmt(4, QDate(1899, 12, 30)), QString());
    EXPECT_EQ(DateStrFmt(4, QDate()), QString());
    // Only day zero is empty here; earlier dates still print.
    EXPECT_EQ(DateStrFmt(4, QDate(1899, 12, 29)), S("29/12/1899"));
}

TEST(DateText, DateTimesRangesAndStamps) {
    const QDateTime dt(QDate(2004, 3, 5), QTime(13, 7, 9, 45));
    // The display forms drop the milliseconds, and day zero prints empty, as a null value does.
    EXPECT_EQ(DateTimeStr(dt), S("05/03/2004 13:07:09"));
    EXPECT_EQ(DateTimeStrShort(dt), S("05/03/04 13:07:09"));
    EXPECT_EQ(DateTimeStr(QDateTime()), QString());
    EXPECT_EQ(DateTimeStr(QDateTime(QDate(1899, 12, 30), QTime(0, 0))), QString());

    EXPECT_EQ(DateRangeStr(QDate(2004, 3, 5), QDate(2004, 4, 1)), S("05/03/2004-01/04/2004"));
    // A missing end keeps the dash so that the open range still reads as one. With both ends
    // missing the text is empty.
    EXPECT_EQ(DateRangeStr(QDate(2004, 3, 5), QDate()), S("05/03/2004-"));
    EXPECT_EQ(DateRangeStr(QDate(), QDate()), QString());

    EXPECT_EQ(MonthRangeStr(QDate(2003, 1, 10), QDate(2003, 3, 2)), S("Ιαν 2003-Μάρ 2003"));
    EXPECT_EQ(MonthRangeStr(QDate(2003, 6, 1), QDate(2004, 7, 1)), S("Ιούν 2003-Ιούλ 2004"));
    EXPECT_EQ(MonthRangeStr(QDate(), QDate(2003, 3, 2)), S("-Μάρ 2003"));
    EXPECT_EQ(MonthRangeStr(QDate(), QDate()), QString());

    EXPECT_EQ(TimeStr(QTime(1, 2, 3)), S("01:02:03"));
    // Stamps are fixed-width runs of digits with no separators: yyyyMMdd, then hhmmsszzz, then
    // both together, which gives 17 digits for 13:07:09.045 on 5 Mar 2004.
    EXPECT_EQ(DateStamp(QDate(2004, 3, 5)), S("20040305"));
    EXPECT_EQ(TimeStamp(QTime(1, 2, 3, 4)), S("010203004"));
    EXPECT_EQ(DateTimeStamp(dt), S("20040305130709045"));
    EXPECT_EQ(SpreadsheetDateFormat(), S("mm/dd/yy"));
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d$")).match(NowTimeStampMs()).hasMatch());
}

TEST(DateText, SecondsAndTwoDigits) {
    struct Case {
        int ms;
        const char* expected;
    };
    // SecondsStr writes the seconds plus hundredths and rounds halves to even. 5 ms is 0.5
    // hundredths and gives 00, while 15 and 25 ms (1.5 and 2.5) both give 02.
    const std::vector<Case> cases = {
        {996, "07.**"},  // 99.6 rounds to 100, which does not fit
        {994, "07.99"}, {5, "07.00"}, {15, "07.02"}, {25, "07.02"}, {0, "07.00"}, {120, "07.12"},
    };
    for (const Case& c : cases) EXPECT_EQ(SecondsStr(QTime(0, 0, 7, c.ms)), S(c.expected)) << c.ms;

    EXPECT_EQ(TwoDigits(0), S("00"));
    EXPECT_EQ(TwoDigits(7), S("07"));
    EXPECT_EQ(TwoDigits(59), S("59"));
    // A value that needs a third digit becomes stars instead of a wider string.
    EXPECT_EQ(TwoDigits(100), S("**"));
}

TEST(Years, FullAndShortYear) {
    // Two-digit years from 0 to 70 go to the 2000s and 71 to 99 to the 1900s. 100 and above, and
    // negative values, pass unchanged.
    const std::vector<std::pair<int, int>> full = {{70, 2070}, {71, 1971}, {0, 2000},   {99, 1999},
                                                   {100, 100}, {-1, -1},   {2003, 2003}};
    for (auto [in, out] : full) EXPECT_EQ(FullYear(in), out) << in;
    // ShortYear drops the century only from 1970 on, so 1969 keeps four digits.
    const std::vector<std::pair<int, int>> shortYears = {{1969, 1969}, {1970, 70}, {1999, 99}, {2000, 0}, {2049, 49}};
    for (auto [in, out] : shortYears) EXPECT_EQ(ShortYear(in), out) << in;
    EXPECT_EQ(MonthOfDate(QDate(2004, 3, 5)), 3);
    EXPECT_EQ(YearOfDate(QDate(2004, 3, 5)), 2004);
    // A null date gives 0 for both the year and the month.
    EXPECT_EQ(YearOfDate(QDate()), 0);
    EXPECT_EQ(MonthOfDate(QDate()), 0);
}

TEST(Periods, MonthYearAndWeekBounds) {
    EXPECT_EQ(MonthBounds(QDate(2003, 12, 15)), std::make_pair(QDate(2003, 12, 1), QDate(2003, 12, 31)));
    EXPECT_EQ(MonthBounds(QDate(2024, 2, 10)), std::make_pair(QDate(2024, 2, 1), QDate(2024, 2, 29)));
    EXPECT_EQ(MonthBounds(QDate(2023, 2, 28)), std::make_pair(QDate(2023, 2, 1), QDate(2023, 2, 28)));
    EXPECT_EQ(YearBounds(2003), std::make_pair(QDate(2003, 1, 1), QDate(2003, 12, 31)));

    // A nonzero shift also moves to the first of the month, while a zero shift returns the date
    // untouched, day included.
    EXPECT_EQ(AddYearsFirstOfMonth(QDate(2003, 5, 17), 2), QDate(2005, 5, 1));
    EXPECT_EQ(AddYearsFirstOfMonth(QDate(2003, 5, 17), -1), QDate(2002, 5, 1));
    EXPECT_EQ(AddYearsFirstOfMonth(QDate(2003, 5, 17), 0), QDate(2003, 5, 17));
    EXPECT_FALSE(AddYearsFirstOfMonth(QDate(), 2).isValid());

    const QDate sunday(2026, 5, 17);
    // Every day from Sunday 17 May to Saturday 23 May falls in the same week. That week runs from
    // the Sunday to the next Sunday, 24 May.
    for (int offset = 0; offset < 7; ++offset) {
        const auto [start, end] = WeekBounds(sunday.addDays(offset));
        EXPECT_EQ(start, sunday) << offset;
        EXPECT_EQ(end, QDate(2026, 5, 24)) << offset;
    }
    // The QDateTime overload keeps the time of day on both bounds.
    const auto [start, end] = WeekBounds(QDateTime(QDate(2026, 5, 20), QTime(10, 30)));
    EXPECT_EQ(start, QDateTime(sunday, QTime(10, 30)));
    EXPECT_EQ(end, QDateTime(QDate(2026, 5, 24), QTime(10, 30)));
}

TEST(Numbers, RoundIntHalvesToEven) {
    // Ties go to the even neighbour for both signs, so 0.5 and -0.5 both give 0. Values that are
    // not ties round to the nearest integer.
    const std::vector<std::pair<double, int>> cases = {{2.5, 2},  {3.5, 4}, {-2.5, -2}, {-3.5, -4}, {0.5, 0},
                                                       {-0.5, 0}, {1.5, 2}, {2.4, 2},   {2.6, 3},   {-2.6, -3}};
    for (auto [x, expected] : cases) EXPECT_EQ(RoundInt(x), expected) << x;
}

TEST(Numbers, NumStrAndFormats) {
    struct Case {
        double x;
        int dec;
        const char* expected;
    };
    // Greek grouping uses dots for thousands and a comma for decimals. NoInt prints empty, and
    // -0.4 with no decimals prints 0 without a sign. 999.995 carries into a new group as 1.000,00,
    // and a negative decimal count prints no decimals.
    const std::vector<Case> cases = {
        {12345.5, 2, "12.345,50"}, {NoInt, 0, ""},           {-3299, 2, "-3.299,00"},
        {1234567, 0, "1.234.567"}, {-0.4, 0, "0"},           {0.5, 0, "1"},
        {2.675, 2, "2,68"},        {999.995, 2, "1.000,00"}, {0, 2, "0,00"},
        {-1234.5, 1, "-1.234,5"},  {123, -1, "123"},         {0.6, 4, "0,6000"},
    };
    for (const Case& c : cases) EXPECT_EQ(NumStr(c.x, c.dec), S(c.expected)) << c.x << " dec " << c.dec;

    EXPECT_EQ(NumberFormat(0), S("#,##0"));
    EXPECT_EQ(NumberFormat(3), S("#,##0.000"));
    EXPECT_EQ(IntNumStr(1234.4), S("1.234"));
    EXPECT_EQ(IntNumStr(NoInt), QString());
    EXPECT_EQ(NumStr2(1.5), S("1,50"));
    EXPECT_EQ(NumStr2(NoInt), QString());
    EXPECT_EQ(FormatNum(S("0.0#"), 3.14159), S("3,14"));
    EXPECT_EQ(FormatNum(S("0.0#"), 3.1), S("3,1"));
    // A '#' before the point writes no leading zero, so 0.5 comes out as ,5. Quoted text and text
    // after the digits pass through as literals.
    EXPECT_EQ(FormatNum(S("#.##"), 0.5), S(",5"));
    EXPECT_EQ(FormatNum(S("000"), 7), S("007"));
    EXPECT_EQ(FormatNum(S("#,##0 Δρχ"), 1234), S("1.234 Δρχ"));
    EXPECT_EQ(FormatNum(S("'N='0"), 5), S("N=5"));
    // The rightmost '0' after the point fixes the decimals always written,
    // and the leftmost '0' before it the digits always written.
    EXPECT_EQ(FormatNum(S("#.#0"), 7.5), S("7,50"));
    EXPECT_EQ(FormatNum(S("#.#0"), 7.256), S("7,26"));
    EXPECT_EQ(FormatNum(S("#.#0#"), 7.5), S("7,50"));
    EXPECT_EQ(FormatNum(S("#,#0.00"), 1234.5), S("1.234,50"));
    EXPECT_EQ(FormatNum(S("#0#"), 7), S("07"));
    EXPECT_EQ(FormatNumDefault(QString(), 1234), S("1.234"));
    // An empty format means grouped integer output. NoInt prints empty even when a format is
    // given.
    EXPECT_EQ(FormatNumDefault(S("0.00"), NoInt), QString());
}

TEST(Numbers, FloatStrForSql) {
    struct Case {
        double x;
        int dec;
        const char* expected;
    };
    // FloatStr writes SQL literals with a point and no grouping. It drops trailing zeros but keeps
    // one decimal while dec is above 0, so 8 gives 8.0. -0.004 rounds to 0.0 with no minus sign.
    const std::vector<Case> cases = {
        {7.5, 2, "7.5"},       {8, 2, "8.0"},     {8, 0, "8"},        {-0.125, 2, "-0.13"},
        {1234.5, 1, "1234.5"}, {0.004, 2, "0.0"}, {-0.004, 2, "0.0"}, {12.3456, 3, "12.346"},
        {1e6, 2, "1000000.0"}, {7.25, 0, "7"},
    };
    for (const Case& c : cases) EXPECT_EQ(FloatStr(c.x, c.dec), S(c.expected)) << c.x << " dec " << c.dec;
    // FloatStr0 rounds the tie 2.5 up to 3, while RoundInt gives 2 for the same value.
    EXPECT_EQ(FloatStr0(2.5), S("3"));
    EXPECT_EQ(FloatStr0(-7.2), S("-7"));
}

TEST(Numbers, MinNonZero) {
    // The flag decides whether zero counts. With false, a zero operand is ignored and the other
    // value returned. With true, zero wins as the smaller value.
    EXPECT_DOUBLE_EQ(MinNonZero(0, 5, false), 5);
    EXPECT_DOUBLE_EQ(MinNonZero(5, 0, false), 5);
    EXPECT_DOUBLE_EQ(MinNonZero(0, 5, true), 0);
    EXPECT_DOUBLE_EQ(MinNonZero(5, 0, true), 0);
    EXPECT_DOUBLE_EQ(MinNonZero(3, 5, false), 3);
    EXPECT_DOUBLE_EQ(MinNonZero(5, 3, true), 3);
    EXPECT_DOUBLE_EQ(MinNonZero(0, 0, false), 0);
}

}  // namespace
}  // namespace velmora
