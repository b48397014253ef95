/*
 * Turns dates, times and numbers into the program's fixed texts and reads dates typed by users.
 * Dates map to the legacy day count from DayZero through DaySerial, and most text routines treat a
 * count of zero or less as no date and return empty text. Numbers pass through ToFixed, which
 * rounds the shortest decimal form of a double digit by digit. FormatNum and FloatStr then add
 * grouping, separators and the picture's literal text. Today is cached, so date reading uses the
 * same day until RefreshToday or SetTodayForTesting replaces it.
 */
#include "util/dates.h"

#include "util/strings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace velmora {

namespace {

// The function-local static is set from the clock on first use only; after that, just the two
// setters change it.
QDate& TodayStore() {
    static QDate today = QDate::currentDate();
    return today;
}

// Invalid dates give serial 0, and dates on or before 30/12/1899 give 0 or less, so both count as
// no date.
bool IsNoDate(const QDate& d) { return DaySerial(d) <= 0; }

// |x| rounded to dec decimals, halves away from zero, taken from the shortest
// decimal form of x so that 2.675 rounds as written rather than as stored.
struct FixedDigits {
    bool negative = false;
    QString integer;   // at least one digit
    QString fraction;  // exactly dec digits
};

// Example: 2.675 with dec 2 prints as "2.675e+00", giving digits "2675" and exponent 0. That
// yields integer "2" and fraction "675"; the third fraction digit is '5', so the fraction is cut
// to "67" and "267" is carried up to "268", giving "2" and "68".
FixedDigits ToFixed(double x, int dec) {
    FixedDigits out;
    dec = std::max(dec, 0);
    // NaN, infinities and zero all come out as "0" with dec zeros.
    if (!std::isfinite(x) || x == 0) {
        out.integer = QStringLiteral("0");
        out.fraction = QString(dec, u'0');
        return out;
    }
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::scientific);
    const std::string_view sci(buf, static_cast<size_t>(res.ptr - buf));
    const size_t ePos = sci.find('e');
    QString digits;
    for (char c : sci.substr(0, ePos)) {
        if (c != '.') digits += QLatin1Char(c);
    }
    int exponent = 0;
    // The '+' of a positive exponent is skipped, because from_chars accepts no leading plus sign.
    std::from_chars(sci.data() + ePos + 1 + (sci[ePos + 1] == '+' ? 1 : 0), sci.data() + sci.size(), exponent);

    const qsizetype pointPos = exponent + 1;  // digits before the decimal point
    QString integer;
    QString fraction;
    // pointPos 0 or less means |x| < 1. For 0.004, "4e-03" gives pointPos -2, so the fraction is
    // "00" followed by "4", which is "004".
    if (pointPos <= 0) {
        integer = QStringLiteral("0");
        fraction = QString(-pointPos, u'0') + digits;
    } else if (pointPos >= digits.size()) {
        integer = digits + QString(pointPos - digits.size(), u'0');
    } else {
        integer = digits.left(pointPos);
        fraction = digits.mid(pointPos);
    }
    bool roundUp = false;
    if (fraction.size() > dec) {
        roundUp = fraction[dec] >= u'5';
        fraction.truncate(dec);
    } else {
        fraction = fraction.leftJustified(dec, u'0');
    }
    // The carry runs through trailing nines. With 9.996 and dec 2, "999" becomes "1000", which
    // splits into integer "10" and fraction "00".
    if (roundUp) {
        QString all = integer + fraction;
        qsizetype i = all.size() - 1;
        while (i >= 0 && all[i] == u'9') {
            all[i] = u'0';
            --i;
        }
        if (i < 0)
            all.prepend(u'1');
        else
            all[i] = QChar(all[i].unicode() + 1);
        integer = all.left(all.size() - dec);
        fraction = all.right(dec);
    }
    // Leading zeros are stripped, but at least one integer digit is kept.
    qsizetype firstNonZero = 0;
    while (firstNonZero < integer.size() - 1 && integer[firstNonZero] == u'0') ++firstNonZero;
    integer = integer.mid(firstNonZero);
    out.integer = integer;
    out.fraction = fraction;
    bool allZero = integer == QStringLiteral("0");
    for (QChar c : fraction) allZero = allZero && c == u'0';
    // A value that rounds to all zeros, such as -0.004 with dec 2, loses its sign, so no "-0,00"
    // is produced.
    out.negative = x < 0 && !allZero;
    return out;
}

// Dots go before each group of three digits counted from the right: "1234567" becomes "1.234.567".
QString GroupThousands(const QString& integer) {
    QString out;
    const qsizetype n = integer.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0) out += u'.';
        out += integer[i];
    }
    return out;
}

// A part of a typed date: one or more digits.
bool ReadNumber(const QString& text, int& out) {
    // Nine digits at most keep value within int, since 999999999 is below 2^31.
    if (text.isEmpty() || text.size() > 9) return false;
    int value = 0;
    for (QChar c : text) {
        if (c < u'0' || c > u'9') return false;
        value = value * 10 + (c.unicode() - u'0');
    }
    out = value;
    return true;
}

// Years below 100 use the window 1950..2049: 49 becomes 2049 and 50 becomes 1950. Larger values
// are taken as full years.
int TypedYear(int y) {
    if (y < 100) return y >= 50 ? 1900 + y : 2000 + y;
    return y;
}

}  // namespace

QDate DayZero() { return QDate(1899, 12, 30); }

long long DaySerial(const QDate& d) { return d.isValid() ? DayZero().daysTo(d) : 0; }

double DateTimeToSerial(const QDateTime& dt) {
    if (!dt.isValid()) return 0;
    const long long days = DaySerial(dt.date());
    // Before day zero, the fraction is subtracted, so 29/12/1899 06:00 becomes -1.25.
    // SerialToDateTime reads that back as day -1 plus 0.25 of a day.
    const double fraction = dt.time().msecsSinceStartOfDay() / 86400000.0;
    // Before day zero the fraction still counts forward from midnight.
    return days >= 0 ? static_cast<double>(days) + fraction : static_cast<double>(days) - fraction;
}

QDateTime SerialToDateTime(double serial) {
    if (!std::isfinite(serial)) return QDateTime();
    const double days = std::trunc(serial);
    // Rounding can reach 86400000 ms for a fraction just under 1; the clamp keeps that a valid
    // QTime at 23:59:59.999.
    int ms = static_cast<int>(std::llround(std::fabs(serial - days) * 86400000.0));
    ms = std::clamp(ms, 0, 86399999);
    return QDateTime(DayZero().addDays(static_cast<qint64>(days)), QTime::fromMSecsSinceStartOfDay(ms));
}

// Qt numbers Monday 1 through Sunday 7; the modulo shifts Sunday to 1 and Saturday to 7.
int DayOfWeek(const QDate& d) { return d.isValid() ? d.dayOfWeek() % 7 + 1 : 0; }

QDate Today() { return TodayStore(); }

void RefreshToday() { TodayStore() = QDate::currentDate(); }

void SetTodayForTesting(const QDate& d) { TodayStore() = d; }

QString DayName2(int dayOfWeek) {
    static const char16_t* const names[] = {u"Κυ", u"Δε", u"Τρ", u"Τε", u"Πε", u"Πα", u"Σα"};
    if (dayOfWeek < 1 || dayOfWeek > 7) return QString();
    return QString::fromUtf16(names[dayOfWeek - 1]);
}

QString MonthRangeName(int month) {
    static const char16_t* const names[] = {u"Ιαν",  u"Φεβ", u"Μάρ", u"Απρ", u"Μάι", u"Ιούν",
                                            u"Ιούλ", u"Αύγ", u"Σεπ", u"Οκτ", u"Νοέ", u"Δεκ"};
    if (month < 1 || month > 12) return QString();
    return TrimStr(QString::fromUtf16(names[month - 1]));
}

QString DateStr(const QDate& d) {
    if (IsNoDate(d)) return QString();
    return IntStrZ(d.day(), 2) + u'/' + IntStrZ(d.month(), 2) + u'/' + IntStrZ(d.year(), 4);
}

QString DateStrShort(const QDate& d) {
    if (IsNoDate(d)) return QString();
    const int y = d.year();
    QString yy;
    if (y >= 1950 && y <= 1999)
        yy = IntStrZ(y - 1900, 2);
    else if (y >= 2000 && y <= 2049)
        yy = IntStrZ(y - 2000, 2);
    else
        yy = QStringLiteral("??");
    return IntStrZ(d.day(), 2) + u'/' + IntStrZ(d.month(), 2) + u'/' + yy;
}

QString DateStrDay(const QDate& d) {
    if (IsNoDate(d)) return QString();
    return DayName2(DayOfWeek(d)) + u' ' + DateStrShort(d);
}

QString DateStrFmt(int code, const QDate& d) {
    // Only serial 0 is rejected here, so unlike DateStr, dates before day zero still get
    // formatted. ShortYear turns 2003 into 3, which shows as "03".
    if (DaySerial(d) == 0) return QString();
    const QString dd = IntStrZ(d.day(), 2);
    const QString mm = IntStrZ(d.month(), 2);
    const QString yyyy = IntStrZ(d.year(), 4);
    const QString yy = TwoDigits(ShortYear(d.year()));
    switch (code) {
        case 2: return mm + u'/' + dd + u'/' + yy;
        case 3: return mm + u'/' + dd + u'/' + yyyy;
        case 4: return dd + u'/' + mm + u'/' + yyyy;
        default: return dd + u'/' + mm + u'/' + yy;
    }
}

QString DateTimeStrShort(const QDateTime& dt) {
    // Only an invalid value or exactly midnight of day zero has serial 0; any other moment is
    // formatted.
    if (DateTimeToSerial(dt) == 0) return QString();
    return DateStrShort(dt.date()) + u' ' + TimeStr(dt.time());
}

QString DateTimeStr(const QDateTime& dt) {
    if (DateTimeToSerial(dt) == 0) return QString();
    return DateStr(dt.date()) + u' ' + TimeStr(dt.time());
}

QString DateRangeStr(const QDate& d1, const QDate& d2) {
    if (IsNoDate(d1) && IsNoDate(d2)) return QString();
    return DateStr(d1) + u'-' + DateStr(d2);
}

QString MonthRangeStr(const QDate& d1, const QDate& d2) {
    if (IsNoDate(d1) && IsNoDate(d2)) return QString();
    // A missing side stays empty rather than naming the month of day zero.
    auto side = [](const QDate& d) {
        // The lambda gives an empty side when either date is missing.
        return IsNoDate(d) ? QString() : MonthRangeName(d.month()) + u' ' + IntStr(d.year());
    };
    return side(d1) + u'-' + side(d2);
}

QString TimeStr(const QTime& t) {
    const QTime v = t.isValid() ? t : QTime(0, 0);
    return TwoDigits(v.hour()) + u':' + TwoDigits(v.minute()) + u':' + TwoDigits(v.second());
}

QString SecondsStr(const QTime& t) {
    const QTime v = t.isValid() ? t : QTime(0, 0);
    return TwoDigits(v.second()) + u'.' + TwoDigits(RoundInt(v.msec() / 10.0));
}

QString NowTimeStampMs() {
    const QTime t = QTime::currentTime();
    return IntStrZ(t.hour(), 2) + u':' + IntStrZ(t.minute(), 2) + u':' + IntStrZ(t.second(), 2) + u'.' +
           IntStrZ(t.msec(), 3);
}

QString DateStamp(const QDate& d) {
    // An invalid date is written as day zero, "18991230".
    const QDate v = d.isValid() ? d : DayZero();
    return IntStrZ(v.year(), 4) + IntStrZ(v.month(), 2) + IntStrZ(v.day(), 2);
}

QString TimeStamp(const QTime& t) {
    const QTime v = t.isValid() ? t : QTime(0, 0);
    return IntStrZ(v.hour(), 2) + IntStrZ(v.minute(), 2) + IntStrZ(v.second(), 2) + IntStrZ(v.msec(), 3);
}

QString DateTimeStamp(const QDateTime& dt) { return DateStamp(dt.date()) + TimeStamp(dt.time()); }

QString SpreadsheetDateFormat() { return QStringLiteral("mm/dd/yy"); }

QString TwoDigits(int n) { return n == 0 ? QStringLiteral("00") : IntStrZ(n, 2).left(2); }

int FullYear(int y) {
    if (y < 0 || y >= 100) return y;
    // A different window from TypedYear: 70 becomes 2070 and 71 becomes 1971. Negative years and
    // years of 100 or more pass through unchanged.
    return y <= 70 ? 2000 + y : 1900 + y;
}

int ShortYear(int y) {
    // Years before 1970 are returned whole; 1985 becomes 85 and 2003 becomes 3.
    if (y < 1970) return y;
    return y >= 2000 ? y - 2000 : y - 1900;
}

int MonthOfDate(const QDate& d) { return IsNoDate(d) ? 0 : d.month(); }

int YearOfDate(const QDate& d) { return IsNoDate(d) ? 0 : d.year(); }

std::pair<QDate, QDate> MonthBounds(const QDate& d) {
    if (!d.isValid()) return {QDate(), QDate()};
    const QDate first(d.year(), d.month(), 1);
    // The last day is found as the first of the next month minus one day: 15/02/2024 gives
    // 01/02/2024..29/02/2024.
    return {first, first.addMonths(1).addDays(-1)};
}

QDate AddYearsFirstOfMonth(const QDate& d, int n) {
    // An n of 0 returns d itself, not moved to the 1st. 15/03/2020 with n 1 gives 01/03/2021.
    if (DaySerial(d) == 0 || n == 0) return d;
    return QDate(d.year() + n, d.month(), 1);
}

std::pair<QDate, QDate> YearBounds(int y) { return {QDate(y, 1, 1), QDate(y, 12, 31)}; }

std::pair<QDateTime, QDateTime> WeekBounds(const QDateTime& d) {
    if (!d.isValid()) return {QDateTime(), QDateTime()};
    const QDateTime start = d.addDays(-(DayOfWeek(d.date()) - 1));
    return {start, start.addDays(7)};
}

std::pair<QDate, QDate> WeekBounds(const QDate& d) {
    if (!d.isValid()) return {QDate(), QDate()};
    // The end is the next Sunday, one past the last day of the week. For a Wednesday, DayOfWeek 4
    // steps back 3 days.
    const QDate start = d.addDays(-(DayOfWeek(d) - 1));
    return {start, start.addDays(7)};
}

bool ParseDate(const QString& text, QDate& d, bool emptyIsError) {
    d = QDate();
    QString t = TrimStr(text);
    if (t.isEmpty()) return !emptyIsError;

    // Every part the text leaves out keeps today's value: "5" is the 5th of this month, and
    // "05.03" is 5 March of this year.
    const QDate today = Today();
    int year = today.year();
    int month = today.month();
    int day = today.day();

    // ',', '-' and '.' are turned into '/' in place; any other non-digit fails the whole text.
    for (QChar& c : t) {
        if (c == u',' || c == u'-' || c == u'.' || c == u'/')
            c = u'/';
        else if (c < u'0' || c > u'9')
            return false;
    }
    // A text starting with a separator, "/" for example, means today.
    if (t.startsWith(u'/')) {
        d = today;
        return true;
    }

    const qsizetype firstSep = t.indexOf(u'/');
    if (firstSep >= 0) {
        if (!ReadNumber(t.left(firstSep), day)) return false;
        const QString rest = t.mid(firstSep + 1);
        // A trailing separator keeps today's value for the missing part: "5/" keeps the current
        // month, and "5/3/" keeps the current year.
        if (!rest.isEmpty()) {
            const qsizetype secondSep = rest.indexOf(u'/');
            if (secondSep >= 0) {
                if (!ReadNumber(rest.left(secondSep), month)) return false;
                const QString yearText = rest.mid(secondSep + 1);
                if (!yearText.isEmpty()) {
                    if (!ReadNumber(yearText, year)) return false;
                    year = TypedYear(year);
                }
            } else if (!ReadNumber(rest, month)) {
                return false;
            }
        }
    } else if (t.size() > 2) {
        ReadNumber(t.left(2), day);
        if (t.size() > 2) ReadNumber(t.mid(2, 2), month);
        if (t.size() > 4) {
            int y = 0;
            if (ReadNumber(t.mid(4, 4), y) || ReadNumber(t.mid(4, 2), y)) year = TypedYear(y);
        }
    } else {
        ReadNumber(t, day);
    }

    // The validity check rejects impossible days, such as 31/02.
    const QDate parsed(year, month, day);
    if (!parsed.isValid()) return false;
    d = parsed;
    return true;
}

QDate ParseDateOr0(const QString& text) {
    QDate d;
    if (!ParseDate(text, d, false)) return QDate();
    return d;
}

int RoundInt(double x) {
    if (std::isnan(x)) return 0;
    const double lower = std::floor(x);
    const double diff = x - lower;
    double r = lower;
    // Halves go to the even neighbour. 2.5 gives 2 and 3.5 gives 4; -2.5 floors to -3, which is
    // odd, so it becomes -2.
    if (diff > 0.5 || (diff == 0.5 && std::fmod(lower, 2.0) != 0)) r = lower + 1;
    // The clamp keeps out-of-range doubles from overflowing the int conversion.
    r = std::clamp(r, static_cast<double>(std::numeric_limits<int>::min()),
                   static_cast<double>(std::numeric_limits<int>::max()));
    return static_cast<int>(r);
}

QString NumberFormat(int dec) {
    QString fmt = QStringLiteral("#,##0");
    // dec 2 gives "#,##0.00".
    if (dec > 0) fmt += u'.' + QString(dec, u'0');
    return fmt;
}

QString NumStr(double x, int dec) {
    if (dec > 0) return FormatNum(NumberFormat(dec), x);
    return IntNumStr(x);
}

QString IntNumStr(double x) {
    if (x == NoInt) return QString();
    return FormatNum(QStringLiteral("#,##0"), x);
}

QString NumStr2(double x) {
    if (x == NoInt) return QString();
    return FormatNum(QStringLiteral("#,##0.00"), x);
}

QString FormatNum(const QString& fmt, double x) {
    // Only the first section of a "pos;neg;zero" picture is used.
    QString prefix;
    QString suffix;
    bool seenPlaceholder = false;
    bool afterPoint = false;
    bool group = false;
    int intZeros = 0;
    int decZeros = 0;
    int decHashes = 0;
    for (qsizetype i = 0; i < fmt.size(); ++i) {
        const QChar c = fmt[i];
        // Example: "#,##0.00" with -1234.5 counts intZeros 1, decZeros 2 and sets group. ToFixed
        // gives "1234" and "50", which become "-1.234,50"; the minus goes before any prefix.
        if (c == u';') break;
        QString literal;
        // Quoted text runs to the matching quote, or to the end of the picture when the quote is
        // never closed.
        if (c == u'"' || c == u'\'') {
            const qsizetype close = fmt.indexOf(c, i + 1);
            const qsizetype end = close < 0 ? fmt.size() : close;
            literal = fmt.mid(i + 1, end - i - 1);
            i = end;
        } else if (c == u'0' || c == u'#') {
            seenPlaceholder = true;
            // A '0' makes every placeholder between it and the point a
            // digit that is always written: "#.#0" keeps two decimals.
            if (afterPoint) {
                ++decHashes;
                if (c == u'0') {
                    decZeros += decHashes;
                    decHashes = 0;
                }
            } else if (c == u'0' || intZeros > 0) {
                ++intZeros;
            }
            // Each placeholder clears suffix, so text that sits between placeholders is dropped,
            // and only text after the last one stays.
            suffix.clear();
            continue;
        } else if (c == u',' && !afterPoint) {
            group = true;
            continue;
        } else if (c == u'.' && !afterPoint) {
            afterPoint = true;
            continue;
        } else {
            literal = c;
        }
        (seenPlaceholder ? suffix : prefix) += literal;
    }
    // A picture with no placeholder yields just its literal text, and x is ignored.
    if (!seenPlaceholder) return prefix;

    const FixedDigits fixed = ToFixed(x, decZeros + decHashes);
    QString fraction = fixed.fraction;
    while (fraction.size() > decZeros && fraction.endsWith(u'0')) fraction.chop(1);
    QString integer = fixed.integer;
    // With no '0' before the point, a zero integer part disappears: "#.##" with 0.5 gives ",5".
    if (integer == QStringLiteral("0") && intZeros == 0) integer.clear();
    if (integer.size() < intZeros) integer = integer.rightJustified(intZeros, u'0');
    if (group) integer = GroupThousands(integer);

    QString text = integer;
    if (!fraction.isEmpty()) text += u',' + fraction;
    return (fixed.negative ? QStringLiteral("-") : QString()) + prefix + text + suffix;
}

QString FormatNumDefault(const QString& fmt, double x) {
    if (x == NoInt) return QString();
    return FormatNum(fmt.isEmpty() ? QStringLiteral("#,##0") : fmt, x);
}

QString FloatStr(double x, int dec) {
    const int places = std::max(dec, 0);
    const FixedDigits fixed = ToFixed(x, places);
    QString text = (fixed.negative ? QStringLiteral("-") : QString()) + fixed.integer;
    if (places > 0) {
        text += u'.' + fixed.fraction;
        while (text.endsWith(u'0')) text.chop(1);
        if (text.endsWith(u'.')) text += u'0';
    }
    return text;
}

QString FloatStr0(double x) { return FloatStr(x, 0); }

double MinNonZero(double a, double b, bool zeroCounts) {
    // When zeroCounts is false, a zero on one side returns the other side: (0, 5) gives 5, while
    // with zeroCounts (0, 5) gives 0. Ties return a.
    if (!zeroCounts && b == 0) return a;
    if (!zeroCounts && a == 0) return b;
    return b >= a ? a : b;
}

}  // namespace velmora
