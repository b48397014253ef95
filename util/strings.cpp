/*
 * Text helpers for input written the Greek way: numbers with "," for decimals and "." for
 * thousands, lists of tokens split by a separator and counted from 1, padding for fixed-width
 * print, SQL quoting, QVariant conversion, and checks of ID card and tax numbers. Two strict
 * private parsers reject any stray character, and the public wrappers turn a failure into 0 or
 * NoInt. All the token functions build on TokenEx and TokenCount, so they share the same rules for
 * counting and trimming.
 */
#include "util/strings.h"

#include "util/codepage.h"
#include "util/dates.h"

#include <QDate>
#include <QDateTime>
#include <QMetaType>

#include <charconv>
#include <limits>
#include <string>

namespace velmora {

namespace {

// Only ASCII 0–9; QChar::isDigit would also accept digits from other scripts.
bool IsAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Signed decimal integer: optional sign, then one or more digits, nothing else.
bool ParseIntStrict(const QString& t, int& out) {
    // No surrounding blanks are allowed, and text that is only a sign, or is empty, fails.
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) {
        negative = t[i] == u'-';
        ++i;
    }
    if (i >= t.size()) return false;
    long long value = 0;
    for (; i < t.size(); ++i) {
        if (!IsAsciiDigit(t[i])) return false;
        value = value * 10 + (t[i].unicode() - u'0');
        // Caps the running value at INT_MAX + 1, so the long long cannot overflow and
        // "-2147483648" still parses. The range check below rejects "2147483648" once no minus
        // sign is present.
        if (value > static_cast<long long>(std::numeric_limits<int>::max()) + 1) return false;
    }
    if (negative) value = -value;
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) return false;
    out = static_cast<int>(value);
    return true;
}

// A real as typed by users: sign, digits with "," as the decimal separator,
// optional exponent. No thousands separators (callers remove them first).
bool ParseFloatComma(const QString& t, double& out) {
    // Builds an ASCII copy with "." for the decimal point, because std::from_chars ignores the
    // locale. Example: "-1,5e3" becomes "-1.5e3", which reads as -1500.
    std::string text;
    text.reserve(static_cast<size_t>(t.size()));
    qsizetype i = 0;
    const qsizetype n = t.size();
    // A leading "+" is dropped because from_chars accepts only "-" before the mantissa; a "+"
    // after "e" is allowed and is kept.
    if (i < n && (t[i] == u'+' || t[i] == u'-')) {
        if (t[i] == u'-') text.push_back('-');
        ++i;
    }
    int mantissaDigits = 0;
    while (i < n && IsAsciiDigit(t[i])) {
        text.push_back(static_cast<char>(t[i].unicode()));
        ++mantissaDigits;
        ++i;
    }
    if (i < n && t[i] == u',') {
        text.push_back('.');
        ++i;
        while (i < n && IsAsciiDigit(t[i])) {
            text.push_back(static_cast<char>(t[i].unicode()));
            ++mantissaDigits;
            ++i;
        }
    }
    // Digits on either side of the "," count, so "5," and ",5" both parse; a text with only a sign
    // and a comma does not.
    if (mantissaDigits == 0) return false;
    if (i < n && (t[i] == u'e' || t[i] == u'E')) {
        text.push_back('e');
        ++i;
        if (i < n && (t[i] == u'+' || t[i] == u'-')) {
            text.push_back(static_cast<char>(t[i].unicode()));
            ++i;
        }
        int exponentDigits = 0;
        while (i < n && IsAsciiDigit(t[i])) {
            text.push_back(static_cast<char>(t[i].unicode()));
            ++exponentDigits;
            ++i;
        }
        if (exponentDigits == 0) return false;
    }
    if (i != n) return false;
    double value = 0;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    auto [end, ec] = std::from_chars(first, last, value);
    // from_chars also fails on an out-of-range exponent such as "1e999", so the caller gets false
    // rather than infinity.
    if (ec != std::errc() || end != last) return false;
    out = value;
    return true;
}

// Only the 24 plain capitals: accented capitals such as Ά and all lower-case letters are rejected.
bool IsGreekCapital(QChar c) { return QStringView(u"ΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟΠΡΣΤΥΦΧΨΩ").contains(c); }

}  // namespace

// Space and the ASCII controls 9 to 13 (tab, line feed, vertical tab, form feed, carriage return).
// Other Unicode spaces, such as the no-break space, are not blank here, whereas QString::trimmed
// would remove them.
bool IsBlank(QChar c) {
    const char16_t u = c.unicode();
    return u == 32 || (u >= 9 && u <= 13);
}

QString TrimStr(const QString& s) {
    qsizetype first = 0;
    qsizetype last = s.size();
    while (first < last && IsBlank(s[first])) ++first;
    while (last > first && IsBlank(s[last - 1])) --last;
    return s.mid(first, last - first);
}

// Removes the whole suffix again and again: "xabab" with "ab" gives "x". An empty suffix means one
// blank, so "12  " gives "12".
QString StripRight(const QString& s, const QString& suffix) {
    const QString cut = suffix.isEmpty() ? QStringLiteral(" ") : suffix;
    QString result = s;
    while (result.endsWith(cut)) result.chop(cut.size());
    return result;
}

QString StripLeft(const QString& s, const QString& prefix) {
    const QString cut = prefix.isEmpty() ? QStringLiteral(" ") : prefix;
    qsizetype start = 0;
    while (QStringView(s).mid(start).startsWith(cut)) start += cut.size();
    return s.mid(start);
}

// Every "." is removed wherever it stands, and blanks are trimmed: "1.234,5 " becomes "1234,5".
QString RemoveThousandSep(const QString& s) {
    QString result = s;
    result.remove(u'.');
    return TrimStr(result);
}

QString RemoveAllTrim(const QString& s, const QString& sub) {
    QString result = s;
    if (!sub.isEmpty()) result.remove(sub);
    return TrimStr(result);
}

std::pair<QString, QString> SplitAtChar(const QString& s, QChar ch) {
    const qsizetype pos = s.indexOf(ch);
    if (pos < 0) return {s, QString()};
    return {s.left(pos), s.mid(pos + 1)};
}

// Only the first separator counts. The name is empty when the separator is missing or empty.
QString NameOfPair(const QString& s, const QString& sep) {
    const qsizetype pos = sep.isEmpty() ? -1 : s.indexOf(sep);
    if (pos < 0) return QString();
    return TrimStr(s.left(pos));
}

// When the separator is missing the whole text is the value, and the value is not trimmed here.
QString ValueOfPair(const QString& s, const QString& sep) {
    const qsizetype pos = sep.isEmpty() ? -1 : s.indexOf(sep);
    if (pos < 0) return s;
    return s.mid(pos + sep.size());
}

// Tokens are counted from 1. Example with "a|b|c" and "|": n = 2 stops at the second separator
// with "b"; n = 3 runs out of separators with i = 2 and takes the rest, "c"; n = 4, n = 0 and
// negative n give an empty result.
QString TokenEx(const QString& s, const QString& sep, int n, bool trim) {
    QString result;
    if (sep.isEmpty()) {
        if (n == 1) result = s;
    } else {
        QString remainder = s;
        int i = 0;
        bool found = false;
        qsizetype pos;
        while (i != n && (pos = remainder.indexOf(sep)) >= 0) {
            found = true;
            ++i;
            if (i == n)
                result = remainder.left(pos);
            else
                remainder = remainder.mid(pos + sep.size());
        }
        if (!found && n == 1) result = s;
        if (n == i + 1) result = remainder;
    }
    return trim ? TrimStr(result) : result;
}

QString Token(const QString& s, const QString& sep, int n) { return TokenEx(s, sep, n, true); }

// Empty text has no tokens; text without the separator has one. A separator at the very end opens
// no token, so "a|b|" and "a|b" both count 2.
int TokenCount(const QString& s, const QString& sep) {
    if (s.isEmpty()) return 0;
    if (sep.isEmpty()) return 1;
    int count = 1;
    QString remainder = s;
    qsizetype pos;
    while ((pos = remainder.indexOf(sep)) >= 0) {
        // A separator that ends the text does not open another item.
        if (pos != remainder.size() - 1) ++count;
        remainder = remainder.mid(pos + sep.size());
    }
    return count;
}

// The item is compared, case-sensitively, with trimmed tokens, so an item with its own outer
// blanks never matches. Returns the first 1-based position, or 0.
int TokenIndex(const QString& item, const QString& s, const QString& sep) {
    if (item.isEmpty() || s.isEmpty() || sep.isEmpty()) return 0;
    const int count = TokenCount(s, sep);
    for (int k = 1; k <= count; ++k) {
        if (Token(s, sep, k) == item) return k;
    }
    return 0;
}

int TokenIndexBar(const QString& item, const QString& s) { return TokenIndex(item, s, QStringLiteral("|")); }

// Tokens are trimmed before the test, so all-blank tokens are not counted.
int CountNonEmptyTokens(const QString& s, const QString& sep) {
    const int count = TokenCount(s, sep);
    int nonEmpty = 0;
    for (int k = 1; k <= count; ++k) {
        if (!Token(s, sep, k).isEmpty()) ++nonEmpty;
    }
    return nonEmpty;
}

// The text before the first "#" is skipped. Example: "#72#105" gives "Hi". Codes that are zero,
// negative, not numbers (StrInt returns 0) or above 0xFFFF are dropped.
QString CharCodesToStr(const QString& s) {
    const QString sep = QStringLiteral("#");
    const int count = TokenCount(s, sep);
    QString result;
    for (int k = 2; k <= count; ++k) {
        const int code = StrInt(TokenEx(s, sep, k, false));
        if (code <= 0) continue;
        // Codes up to 255 are code page 1253 bytes, as the legacy texts were.
        if (code <= 255)
            result += DecodeWin1253(QByteArray(1, static_cast<char>(code)));
        else if (code <= 0xFFFF)
            result += QChar(static_cast<char16_t>(code));
    }
    return result;
}

// Empty items are stored as " " and a final separator adds no item: "a,,b," split by "," gives
// "a", " ", "b". Empty text leaves the list empty; text without the separator becomes a single
// item.
void SplitToList(const QString& s, const QString& sep, QStringList* list, bool trim) {
    if (list == nullptr) return;
    list->clear();
    const QString text = trim ? TrimStr(s) : s;
    if (text.isEmpty()) return;
    if (sep.isEmpty() || !text.contains(sep)) {
        list->append(text);
        return;
    }
    auto asItem = [trim](const QString& raw) {
        QString item = trim ? TrimStr(raw) : raw;
        return item.isEmpty() ? QStringLiteral(" ") : item;
    };
    QString remainder = text;
    qsizetype pos;
    while ((pos = remainder.indexOf(sep)) >= 0) {
        list->append(asItem(remainder.left(pos)));
        remainder = remainder.mid(pos + sep.size());
    }
    if (!remainder.isEmpty()) list->append(asItem(remainder));
}

// Items equal to skip after trimming, ignoring case, are left out; every other item is wrapped in
// quote on both sides. Example: "a", "b" with "," and "'" gives "'a','b'".
QString JoinList(const QStringList* list, const QString& sep, const QString& quote, const QString& skip) {
    if (list == nullptr || list->isEmpty()) return QString();
    const QString skipKey = UpStr(TrimStr(skip));
    QString result;
    for (const QString& item : *list) {
        if (!skip.isEmpty() && UpStr(TrimStr(item)) == skipKey) continue;
        result += quote + item + quote + sep;
    }
    if (!result.isEmpty()) result.chop(sep.size());
    return result;
}

QString JoinList(const QStringList* list, const QString& sep) { return JoinList(list, sep, QString(), QString()); }

// An index outside the list, or a null list, gives an empty text rather than failing.
QString ListGet(const QStringList* list, int i) {
    if (list == nullptr || i < 0 || i >= list->size()) return QString();
    return list->at(i);
}

// Grows the list with empty texts up to the index: a list of 2 with i = 4 gets "" at 2 and 3, then
// s at 4. Returns i, or -1 for a null list or negative index.
int ListPut(QStringList* list, int i, const QString& s) {
    if (list == nullptr || i < 0) return -1;
    if (i < list->size()) {
        (*list)[i] = s;
        return i;
    }
    while (list->size() < i) list->append(QString());
    list->append(s);
    return i;
}

// An empty prefix means ";", which removes comment lines.
void DeletePrefixed(QStringList* list, const QString& prefix) {
    if (list == nullptr) return;
    const QString p = prefix.isEmpty() ? QStringLiteral(";") : prefix;
    list->removeIf([&p](const QString& item) { return item.startsWith(p); });
}

int MaxTokenCount(const QStringList* list, const QString& sep) {
    int result = 0;
    if (list == nullptr) return result;
    for (const QString& item : *list) result = std::max(result, TokenCount(item, sep));
    return result;
}

// Both tokens must match, ignoring case. Returns the first matching row or -1.
int FindRowByTokens(const QStringList* list, int a, int b, const QString& sep, const QString& valueA,
                    const QString& valueB, bool trim) {
    if (list == nullptr) return -1;
    const QString keyA = UpStr(valueA);
    const QString keyB = UpStr(valueB);
    for (int i = 0; i < list->size(); ++i) {
        const QString& item = list->at(i);
        if (UpStr(TokenEx(item, sep, a, trim)) == keyA && UpStr(TokenEx(item, sep, b, trim)) == keyB) return i;
    }
    return -1;
}

QString UpStr(const QString& s) {
    // Character by character (simple case mapping) so that the length never
    // changes: ς becomes Σ and ά becomes Ά, while ΐ and ΰ, which have no
    // single-letter capital, stay as they are.
    QString result = s;
    for (QChar& c : result) c = c.toUpper();
    return result;
}

// Accented capitals are mapped after upper-casing: "άρτος" gives "ΑΡΤΟΣ".
QString UpStrNoAccent(const QString& s) {
    return TranslateChars(UpStr(s), QStringLiteral("ΆΈΉΊΌΎΏ"), QStringLiteral("ΑΕΗΙΟΥΩ"));
}

// Each Latin capital in the first set becomes the Greek capital at the same position; lower-case
// letters and other characters are unchanged.
QString LatinToGreekCaps(const QString& s) {
    return TranslateChars(s, QStringLiteral("ABEZHIKMNOPTYX"), QStringLiteral("ΑΒΕΖΗΙΚΜΝΟΡΤΥΧ"));
}

// Trims, removes every space, then maps Latin capitals: " AB 123" becomes "ΑΒ123" in Greek
// letters.
QString NormalizeIdText(const QString& s) {
    QString result = TrimStr(s);
    result.remove(u' ');
    return LatinToGreekCaps(result);
}

// Returns s unchanged when it is empty, when the search text is empty or equal to the replacement,
// or when the search text does not occur.
QString ReplaceAll(const QString& s, const QString& oldText, const QString& newText) {
    if (s.isEmpty() || oldText.isEmpty() || oldText == newText || !s.contains(oldText)) return s;
    QString result = s;
    result.replace(oldText, newText);
    return result;
}

// Changes s in place and returns the number of characters replaced.
int ReplaceChar(QString& s, QChar a, QChar b) {
    if (s.isEmpty() || a == b) return 0;
    int count = 0;
    for (QChar& c : s) {
        if (c == a) {
            c = b;
            ++count;
        }
    }
    return count;
}

// A character takes the replacement at its first position in fromSet; one whose position is beyond
// the end of toSet is kept.
QString TranslateChars(const QString& s, const QString& fromSet, const QString& toSet) {
    QString result = s;
    for (QChar& c : result) {
        const qsizetype k = fromSet.indexOf(c);
        if (k >= 0 && k < toSet.size()) c = toSet[k];
    }
    return result;
}

// The result always has exactly width characters (0 for a negative width): longer text is cut,
// shorter text is filled with blanks. padRight puts the text on the left.
QString PadStr(const QString& s, int width, bool padRight) {
    const qsizetype w = std::max(width, 0);
    if (s.isEmpty()) return QString(w, u' ');
    if (s.size() >= w) return s.left(w);
    return padRight ? s.leftJustified(w, u' ') : s.rightJustified(w, u' ');
}

// Modes 1 and 11 put the filling before the text, 2 and 12 after it; any other mode returns s
// untouched and untrimmed. ("42", 5, 1) gives "00042" and ("42", 5, 12) gives "42   ". Text longer
// than width is not cut.
QString PadNum(const QString& s, int width, int mode) {
    QChar fill;
    bool left = true;
    switch (mode) {
        case 1:
            fill = u'0';
            left = true;
            break;
        case 2:
            fill = u'0';
            left = false;
            break;
        case 11:
            fill = u' ';
            left = true;
            break;
        case 12:
            fill = u' ';
            left = false;
            break;
        default: return s;
    }
    const QString t = TrimStr(s);
    if (t.size() >= width) return t;
    return left ? t.rightJustified(width, fill) : t.leftJustified(width, fill);
}

// An odd blank goes to the right: "ab" in 5 gives " ab  ".
QString Center(const QString& s, int width) {
    const QString t = TrimStr(s);
    const qsizetype w = std::max(width, 0);
    if (t.size() >= w) return t.left(w);
    const qsizetype leftBlanks = (w - t.size()) / 2;
    return QString(leftBlanks, u' ') + t + QString(w - t.size() - leftBlanks, u' ');
}

// The column counts from 1, and anything below 1 is treated as 1. Overlay("XY", "abcde", 2) gives
// "aXYde"; when the piece reaches past the end, s is first filled out with blanks.
QString Overlay(const QString& piece, const QString& s, int col) {
    const qsizetype start = std::max(col, 1);
    QString result = s;
    if (start + piece.size() - 1 > result.size()) result = result.leftJustified(start + piece.size(), u' ');
    result.replace(start - 1, piece.size(), piece);
    return result;
}

QString RepeatChar(int count, QChar ch) { return count <= 0 ? QString() : QString(count, ch); }

// Doubles each single quote inside the text and then wraps it: O'Neil becomes 'O''Neil'.
QString SQLQuote(const QString& s) {
    QString inner = s;
    inner.replace(u'\'', QStringLiteral("''"));
    return u'\'' + inner + u'\'';
}

QString SQLQuoteComma(const QString& s) { return SQLQuote(s) + u','; }

// Appends "%" before quoting; "%" or "_" already in s are not escaped.
QString SQLLikeQuote(const QString& s) { return SQLQuote(s + u'%'); }

QString IntStr(long long n) { return QString::number(n); }

QString IntStrOrEmpty(long long n) { return n == 0 ? QString() : IntStr(n); }

// A number too long for the width is shown as width stars: (5, 3) gives "005" and (1234, 3) gives
// "***".
QString IntStrZ(long long n, int width) {
    if (width <= 0) return QString();
    const QString digits = IntStr(n);
    if (digits.size() > width) return QString(width, u'*');
    return digits.rightJustified(width, u'0');
}

// Thousand separators and outer blanks are removed first, so "1.234" gives 1234; any failure gives
// 0.
int StrInt(const QString& s) {
    if (s.isEmpty()) return 0;
    int value = 0;
    return ParseIntStrict(RemoveThousandSep(s), value) ? value : 0;
}

// NoInt for empty or blank text and for a single non-digit such as "-". Otherwise it parses like
// StrInt, but returns NoInt on failure.
int StrIntNull(const QString& s) {
    const QString t = TrimStr(s);
    if (t.isEmpty() || (t.size() == 1 && !IsAsciiDigit(t[0]))) return NoInt;
    int value = 0;
    return ParseIntStrict(RemoveThousandSep(s), value) ? value : NoInt;
}

double StrFloat(const QString& s) {
    if (s.isEmpty()) return 0;
    double value = 0;
    return ParseFloatComma(RemoveThousandSep(s), value) ? value : 0;
}

// Returns NoInt, as a double, for empty, blank or unparsable text.
double StrFloatNull(const QString& s) {
    double value = 0;
    if (s.isEmpty() || !ParseFloatComma(RemoveThousandSep(s), value)) return NoInt;
    return value;
}

// Empty text counts as a number, while all-blank text does not, because trimming leaves no digits
// to parse.
bool IsFloat(const QString& s) {
    if (s.isEmpty()) return true;
    double value = 0;
    return ParseFloatComma(RemoveThousandSep(s), value);
}

bool StartsWithDigit(const QString& s) { return !s.isEmpty() && IsAsciiDigit(s[0]); }

QString IfEmpty(const QString& s, const QString& defaultText) { return s.isEmpty() ? defaultText : s; }

QString IfNotEmpty(const QString& cond, const QString& s) { return cond.isEmpty() ? QString() : s; }

QString IfStr(bool flag, const QString& a, const QString& b) { return flag ? a : b; }

QString BoolStr01(bool flag) { return flag ? QStringLiteral("1") : QStringLiteral("0"); }

int BoolInt(bool flag) { return flag ? 1 : 0; }

int MaxInt2(int a, int b) { return a > b ? a : b; }

int MinInt2(int a, int b) { return a < b ? a : b; }

// The upper bound comes before the lower one in the argument list.
double InRangeOr(double defaultValue, double max, double min, double x) {
    return (min <= x && x <= max) ? x : defaultValue;
}

// Values outside 0..255 always give the default, even when the set contains them.
int InSetOr(int x, const QList<int>& set, int defaultValue) {
    return (x >= 0 && x <= 255 && set.contains(x)) ? x : defaultValue;
}

QVariant IfVar(bool flag, const QVariant& a, const QVariant& b) { return flag ? a : b; }

bool VarHasValue(const QVariant& v) { return v.isValid() && !v.isNull(); }

// Reals use 15 significant digits with "." turned into ",", so 1234.5 gives "1234,5". A date-time
// shows its time only when that time is not midnight.
QString VarStr(const QVariant& v) {
    if (!VarHasValue(v)) return QString();
    switch (v.typeId()) {
        case QMetaType::Double:
        case QMetaType::Float: {
            // Reals read as the user sees them: "," for the decimals.
            QString text = QString::number(v.toDouble(), 'g', 15);
            text.replace(u'.', u',');
            return text;
        }
        case QMetaType::QDate: return v.toDate().toString(QStringLiteral("dd/MM/yy"));
        case QMetaType::QDateTime: {
            const QDateTime dt = v.toDateTime();
            QString text = dt.date().toString(QStringLiteral("dd/MM/yy"));
            if (dt.time() != QTime(0, 0)) text += u' ' + TimeStr(dt.time());
            return text;
        }
        default: break;
    }
    if (!v.canConvert<QString>()) return QString();
    return v.toString();
}

namespace {

// Reals must fit in int before RoundInt rounds them, and NaN fails the range test. Strings are
// parsed strictly after trimming, with no thousand separators, so "1.234" fails. Other types use
// QVariant::toInt.
bool VarToInt(const QVariant& v, int& out) {
    if (!VarHasValue(v)) return false;
    switch (v.typeId()) {
        case QMetaType::Double:
        case QMetaType::Float: {
            const double x = v.toDouble();
            if (!(x >= std::numeric_limits<int>::min() && x <= std::numeric_limits<int>::max())) return false;
            out = RoundInt(x);
            return true;
        }
        case QMetaType::QString: return ParseIntStrict(TrimStr(v.toString()), out);
        default: {
            bool ok = false;
            const int value = v.toInt(&ok);
            if (ok) out = value;
            return ok;
        }
    }
}

}  // namespace

int VarInt(const QVariant& v) {
    int value = 0;
    return VarToInt(v, value) ? value : NoInt;
}

int VarInt0(const QVariant& v) {
    int value = 0;
    return VarToInt(v, value) ? value : 0;
}

// Strings use "," as the decimal point and may not contain thousand separators: "1,5" gives 1.5,
// while "1.5" fails and gives 0.
double VarFloat(const QVariant& v) {
    if (!VarHasValue(v)) return 0;
    if (v.typeId() == QMetaType::QString) {
        double value = 0;
        return ParseFloatComma(TrimStr(v.toString()), value) ? value : 0;
    }
    bool ok = false;
    const double value = v.toDouble(&ok);
    return ok ? value : 0;
}

QByteArray AnsiToOemStr(const QString& s) { return Win1253ToOem737(EncodeWin1253(s)); }

// 6 px per character plus a 7 px margin, the inverse of CharsToPixels: 10 characters give 67 px,
// which give back 10.
int PixelsToChars(int px) { return (px - 7) / 6; }

int CharsToPixels(int n) { return n * 6 + 7; }

// Returns 0 for empty text, 2 when it starts with the none marker, -1 when the length is not 7 or
// 8, -2 when the first character is not a Greek capital, -3 when any of the rest is not a digit,
// and 1 when valid. One or two leading capitals are allowed, so "ΑΒ123456" gives 1.
int CheckIdCard(const QString& s, QChar none) {
    if (s.isEmpty()) return 0;
    if (s[0] == none) return 2;
    if (s.size() != 7 && s.size() != 8) return -1;
    if (!IsGreekCapital(s[0])) return -2;
    const qsizetype firstDigit = IsGreekCapital(s[1]) ? 2 : 1;
    for (qsizetype i = firstDigit; i < s.size(); ++i) {
        if (!IsAsciiDigit(s[i])) return -3;
    }
    return 1;
}

int CheckTaxNumber(const QString& s, QChar none) {
    if (s.isEmpty()) return 0;
    if (s[0] == none) return 2;
    if (s.size() != 9) return -1;
    return TaxNumberCheck(s) == 1 ? 1 : -2;
}

// Rejects, in order: -3 for empty text or outer blanks, 0 for 4 characters or fewer or a non-digit
// start, -3 for text that is not a number, -1 for a length other than 9.
int TaxNumberCheck(const QString& s) {
    if (s.isEmpty() || TrimStr(s) != s) return -3;
    if (s.size() <= 4 || !IsAsciiDigit(s[0])) return 0;
    if (!IsFloat(s)) return -3;
    if (s.size() != 9) return -1;
    // A text such as "12345,678" reads as a number but is no tax number:
    // the check digit is computed from digits only.
    for (QChar c : s) {
        if (!IsAsciiDigit(c)) return -3;
    }
    int sum = 0;
    // Digit i is weighted 2^(8-i), from 256 down to 2. The sum modulo 11, with 10 taken as 0, must
    // equal the ninth digit. Example: "100000003" sums to 256, and 256 mod 11 is 3, which matches.
    for (int i = 0; i < 8; ++i) sum += (s[i].unicode() - u'0') << (8 - i);
    int r = sum % 11;
    if (r == 10) r = 0;
    return r == s[8].unicode() - u'0' ? 1 : -2;
}

}  // namespace velmora
