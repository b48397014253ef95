#pragma once
// Date, time and number texts: what the program shows, prints and writes
// into SQL, and the reading of dates typed by users.
//
// Representation: a date is a QDate, a date with a time of day a QDateTime,
// a time of day a QTime. "No date" is a null (or invalid) QDate/QDateTime.
// The legacy value behind these was a day count from 30/12/1899, where a
// value <= 0 also meant "no date" for the text routines; dates on or before
// 30/12/1899 are therefore treated as no date where a routine says so.
//
// Numbers are always shown with "." grouping thousands and "," before the
// decimals, whatever the system locale; SQL text uses "." (FloatStr).

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

#include <utility>

namespace velmora {

// The first day of the legacy day count (day 0).
QDate DayZero();
// Whole days from DayZero (can be negative); 0 for a null date.
long long DaySerial(const QDate& d);
// A real day count with the time of day as the fraction, and back.
double DateTimeToSerial(const QDateTime& dt);
QDateTime SerialToDateTime(double serial);

// Day of the week, 1 = Sunday .. 7 = Saturday (0 for a null date).
int DayOfWeek(const QDate& d);

// Today, as a whole day, set at start-up and by RefreshToday. Kept apart from
// the clock so that date reading can be checked against a known day.
QDate Today();
void RefreshToday();
void SetTodayForTesting(const QDate& d);

// Two-letter day names "Κυ".."Σα" by day of the week 1..7.
QString DayName2(int dayOfWeek);
// Month names of the month-range text, "Ιαν".."Δεκ", by month 1..12.
QString MonthRangeName(int month);

// Date and time to text
QString DateStr(const QDate& d);                          // "dd/mm/yyyy"; empty for no date
QString DateStrShort(const QDate& d);                     // "dd/mm/yy", "??" outside 1950..2049
QString DateStrDay(const QDate& d);                       // "Τρ 05/03/02"
QString DateStrFmt(int code, const QDate& d);             // 1 dd/mm/yy, 2 mm/dd/yy, 3 mm/dd/yyyy, 4 dd/mm/yyyy
QString DateTimeStrShort(const QDateTime& dt);            // DateStrShort + " " + TimeStr
QString DateTimeStr(const QDateTime& dt);                 // DateStr + " " + TimeStr
QString DateRangeStr(const QDate& d1, const QDate& d2);   // "dd/mm/yyyy-dd/mm/yyyy"
QString MonthRangeStr(const QDate& d1, const QDate& d2);  // "Ιαν 2003-Μάρ 2003"
QString TimeStr(const QTime& t);                          // "hh:mm:ss"
QString SecondsStr(const QTime& t);                       // "ss.hh" (hundredths; "**" when they round to 100)
QString NowTimeStampMs();                                 // "hh:mm:ss.zzz" of the clock
QString DateStamp(const QDate& d);                        // "yyyymmdd"
QString TimeStamp(const QTime& t);                        // "hhmmsszzz"
QString DateTimeStamp(const QDateTime& dt);               // DateStamp + TimeStamp
QString SpreadsheetDateFormat();                          // "mm/dd/yy"
QString TwoDigits(int n);

// Years and periods
int FullYear(int y);  // 2-digit year, window 1971..2070
int ShortYear(int y);
int MonthOfDate(const QDate& d);  // 0 for no date
int YearOfDate(const QDate& d);   // 0 for no date
std::pair<QDate, QDate> MonthBounds(const QDate& d);
QDate AddYearsFirstOfMonth(const QDate& d, int n);
std::pair<QDate, QDate> YearBounds(int y);
// (Sunday on or before d, that Sunday + 7 days); the time of day is kept.
std::pair<QDateTime, QDateTime> WeekBounds(const QDateTime& d);
std::pair<QDate, QDate> WeekBounds(const QDate& d);

// Reading a date typed by a user ("5", "05.03", "050399", "5/3/99", "/"...);
// two-digit years use the window 1950..2049. An empty text gives a null date
// and succeeds unless emptyIsError. On failure d is null.
bool ParseDate(const QString& text, QDate& d, bool emptyIsError);
QDate ParseDateOr0(const QString& text);  // null date on failure or empty text

// Numbers
int RoundInt(double x);             // halves to the even neighbour
QString NumberFormat(int dec);      // "#,##0" or "#,##0.00.."
QString NumStr(double x, int dec);  // 12345.5, 2 -> "12.345,50"
QString IntNumStr(double x);        // empty for NoInt
QString NumStr2(double x);          // empty for NoInt, else 2 decimals
// Formats with a picture of "0" (digit), "#" (optional digit), "," (group
// thousands) and "." (decimal point); text before the first and after the
// last placeholder is copied (quoted text without its quotes).
// Halves round away from zero.
QString FormatNum(const QString& fmt, double x);
QString FormatNumDefault(const QString& fmt, double x);  // empty for NoInt; "#,##0" when fmt is empty
QString FloatStr(double x, int dec);                     // SQL form: "." decimals, trailing zeros removed
QString FloatStr0(double x);
double MinNonZero(double a, double b, bool zeroCounts);

}  // namespace velmora
