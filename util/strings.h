#pragma once
// Text, token, string-list and number-text routines shared by every window.
//
// Texts are QString; positions are 1-based where a routine takes one.
// A "blank" is one of the characters 9..13 (tab, LF, VT, FF, CR) or 32;
// other control characters are not blanks.
// String lists are passed as QStringList pointers: a null pointer is a
// missing list, which the list routines tolerate.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <utility>

namespace velmora {

// The program-wide "no integer" value: returned for empty or unreadable
// integers where a caller must tell a missing value from 0, printed as an
// empty text. Several rules rely on it being negative.
constexpr int NoInt = -3299;

bool IsBlank(QChar c);

// Trimming and cutting
QString TrimStr(const QString& s);
QString StripRight(const QString& s, const QString& suffix);  // empty suffix means " "
QString StripLeft(const QString& s, const QString& prefix);   // empty prefix means " "
QString RemoveThousandSep(const QString& s);
QString RemoveAllTrim(const QString& s, const QString& sub);
std::pair<QString, QString> SplitAtChar(const QString& s, QChar ch);
QString NameOfPair(const QString& s, const QString& sep);
QString ValueOfPair(const QString& s, const QString& sep);

// Tokens of a separator-delimited text, numbered from 1
QString TokenEx(const QString& s, const QString& sep, int n, bool trim);
QString Token(const QString& s, const QString& sep, int n);
int TokenCount(const QString& s, const QString& sep);
int TokenIndex(const QString& item, const QString& s, const QString& sep);
int TokenIndexBar(const QString& item, const QString& s);
int CountNonEmptyTokens(const QString& s, const QString& sep);
QString CharCodesToStr(const QString& s);

// String lists (index from 0)
void SplitToList(const QString& s, const QString& sep, QStringList* list, bool trim);
QString JoinList(const QStringList* list, const QString& sep, const QString& quote, const QString& skip);
QString JoinList(const QStringList* list, const QString& sep);
QString ListGet(const QStringList* list, int i);
int ListPut(QStringList* list, int i, const QString& s);
void DeletePrefixed(QStringList* list, const QString& prefix);  // empty prefix means ";"
int MaxTokenCount(const QStringList* list, const QString& sep);
int FindRowByTokens(const QStringList* list, int a, int b, const QString& sep, const QString& valueA,
                    const QString& valueB, bool trim);

// Case and letters
QString UpStr(const QString& s);
QString UpStrNoAccent(const QString& s);
QString LatinToGreekCaps(const QString& s);
QString NormalizeIdText(const QString& s);
QString ReplaceAll(const QString& s, const QString& oldText, const QString& newText);
int ReplaceChar(QString& s, QChar a, QChar b);  // in place; returns the count
QString TranslateChars(const QString& s, const QString& fromSet, const QString& toSet);

// Padding and layout
QString PadStr(const QString& s, int width, bool padRight);
// mode 1: "0" on the left, 2: "0" on the right, 11: blanks left, 12: blanks right.
QString PadNum(const QString& s, int width, int mode);
QString Center(const QString& s, int width);
QString Overlay(const QString& piece, const QString& s, int col);
QString RepeatChar(int count, QChar ch);

// SQL literals
QString SQLQuote(const QString& s);
QString SQLQuoteComma(const QString& s);
QString SQLLikeQuote(const QString& s);

// Numbers and texts
QString IntStr(long long n);
QString IntStrOrEmpty(long long n);
QString IntStrZ(long long n, int width);
int StrInt(const QString& s);
int StrIntNull(const QString& s);
double StrFloat(const QString& s);      // "," decimals, "." thousands
double StrFloatNull(const QString& s);  // NoInt when empty or unreadable
bool IsFloat(const QString& s);
bool StartsWithDigit(const QString& s);
QString IfEmpty(const QString& s, const QString& defaultText);
QString IfNotEmpty(const QString& cond, const QString& s);
QString IfStr(bool flag, const QString& a, const QString& b);
QString BoolStr01(bool flag);
int BoolInt(bool flag);
int MaxInt2(int a, int b);
int MinInt2(int a, int b);
double InRangeOr(double defaultValue, double max, double min, double x);
int InSetOr(int x, const QList<int>& set, int defaultValue);

// Field values
QVariant IfVar(bool flag, const QVariant& a, const QVariant& b);
bool VarHasValue(const QVariant& v);
QString VarStr(const QVariant& v);
int VarInt(const QVariant& v);   // NoInt when no value or not convertible
int VarInt0(const QVariant& v);  // 0 when no value or not convertible
double VarFloat(const QVariant& v);

// The text as OEM 737 (Greek DOS) bytes for the character-mode printer.
QByteArray AnsiToOemStr(const QString& s);

int PixelsToChars(int px);
int CharsToPixels(int n);

// Validators of the staff record window; the results are codes, not messages.
int CheckIdCard(const QString& s, QChar none);
int CheckTaxNumber(const QString& s, QChar none);
int TaxNumberCheck(const QString& s);

}  // namespace velmora
