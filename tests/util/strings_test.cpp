/*
 * Checks the text helpers: trimming and affix stripping, pair splitting, separator-based tokens
 * and list access. It also covers Greek-aware case changes, padding, SQL quoting, and conversions
 * between numbers and Greek-formatted text. The rest covers QVariant field values and the identity
 * card and tax number checks. Most tests compare exact results from case tables, and each table
 * records the edge cases of its function: empty input, trailing separators, out-of-range indexes
 * and unreadable numbers.
 */
#include "util/strings.h"

#include "qt_printers.h"

#include <gtest/gtest.h>

#include <vector>

namespace velmora {
namespace {

QString S(const char* utf8) { return QString::fromUtf8(utf8); }

TEST(TrimStr, RemovesOnlyBlanks) {
    // TrimStr strips spaces, tabs, CR, LF, VT and FF from both ends, and an all-blank string
    // becomes empty.
    EXPECT_EQ(TrimStr(S("  ab c \t")), S("ab c"));
    EXPECT_EQ(TrimStr(S("\r\n\v\f\tx\r\n")), S("x"));
    EXPECT_EQ(TrimStr(S(" \t ")), QString());
    // Byte 1 is a control character, not a blank.
    const QString withControl = QString(QChar(1)) + S("ab ");
    EXPECT_EQ(TrimStr(withControl), QString(QChar(1)) + S("ab"));
}

TEST(StripRightLeft, RemoveRepeatedAffixes) {
    struct Case {
        const char* s;
        const char* affix;
        const char* right;
        const char* left;
    };
    // The affix is removed repeatedly, so 10000 loses all four zeros on the right, and an empty
    // affix strips blanks. For abab-ab, the right side loses one ab and the left side two.
    const std::vector<Case> cases = {
        {"10000", "0", "1", "10000"},      {"0000", "0", "", ""}, {"  ab  ", "", "  ab", "ab  "},
        {"abab-ab", "ab", "abab-", "-ab"}, {"", "x", "", ""},     {"xyz", "q", "xyz", "xyz"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StripRight(S(c.s), S(c.affix)), S(c.right)) << c.s << " / " << c.affix;
        EXPECT_EQ(StripLeft(S(c.s), S(c.affix)), S(c.left)) << c.s << " / " << c.affix;
    }
}

TEST(Cutting, PairsAndRemovals) {
    EXPECT_EQ(RemoveThousandSep(S(" 1.234.567 ")), S("1234567"));
    EXPECT_EQ(RemoveAllTrim(S(" a--b-- "), S("--")), S("ab"));

    // The text splits at the first occurrence only. Without the character, the whole text is the
    // first part and the second is empty.
    EXPECT_EQ(SplitAtChar(S("key:va:lue"), u':'), std::make_pair(S("key"), S("va:lue")));
    EXPECT_EQ(SplitAtChar(S("novalue"), u':'), std::make_pair(S("novalue"), QString()));
    EXPECT_EQ(SplitAtChar(QString(), u':'), std::make_pair(QString(), QString()));

    // NameOfPair trims the name and gives empty text when there is no separator. ValueOfPair keeps
    // the value untrimmed, returns the whole text when there is no separator, and splits at the
    // first separator.
    EXPECT_EQ(NameOfPair(S(" NAME1 = 5 "), S("=")), S("NAME1"));
    EXPECT_EQ(NameOfPair(S("no pair"), S("=")), QString());
    EXPECT_EQ(ValueOfPair(S(" NAME1 = 5 "), S("=")), S(" 5 "));
    EXPECT_EQ(ValueOfPair(S("no pair"), S("=")), S("no pair"));
    EXPECT_EQ(ValueOfPair(S("NAME="), S("=")), QString());
    EXPECT_EQ(ValueOfPair(S("a=b=c"), S("=")), S("b=c"));
}

TEST(Tokens, TokenExTable) {
    struct Case {
        const char* s;
        const char* sep;
        int n;
        bool trim;
        const char* expected;
    };
    // Tokens are numbered from 1, and an n of 0 or less, or past the last token, gives empty text.
    // Empty tokens count as positions, so in a;;b token 2 is empty and token 3 is b. A
    // multi-character separator matches only as a whole, so a:b::c splits only at the '::'.
    const std::vector<Case> cases = {
        {"a; b ;c", ";", 2, true, "b"},
        {"a; b ;c", ";", 2, false, " b "},
        {"a; b ;c", ";", 3, true, "c"},
        {"a;b", ";", 3, true, ""},
        {"", ";", 1, true, ""},
        {"abc", ";", 1, true, "abc"},
        {"abc", ";", 2, true, ""},
        {"a;b;", ";", 3, true, ""},
        {"a;b;", ";", 2, true, "b"},
        {";a", ";", 1, true, ""},
        {";a", ";", 2, true, "a"},
        {"a;;b", ";", 2, true, ""},
        {"a;;b", ";", 3, true, "b"},
        {"a;b", ";", 0, true, ""},
        {"a;b", ";", -1, true, ""},
        {"one::two::three", "::", 2, true, "two"},
        {"one::two::three", "::", 3, true, "three"},
        {"one::two::", "::", 3, false, ""},
        {"a:b::c", "::", 1, false, "a:b"},
        {"x|y", "|", 2, false, "y"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TokenEx(S(c.s), S(c.sep), c.n, c.trim), S(c.expected))
            << "TokenEx(\"" << c.s << "\", \"" << c.sep << "\", " << c.n << ")";
    }
    EXPECT_EQ(Token(S("a; b ;c"), S(";"), 2), S("b"));
}

TEST(Tokens, TokenCountTable) {
    struct Case {
        const char* s;
        const char* sep;
        int expected;
    };
    // With ';', a single trailing separator adds no token, so a;b; counts 2 and ; counts 1. With
    // '::' it does add one, so a::b:: counts 3 and :: counts 2. Empty text has no tokens.
    const std::vector<Case> cases = {
        {"", ";", 0},  {"a", ";", 1},   {"a;b", ";", 2},   {"a;b;", ";", 2},    {"a;;b", ";", 3}, {";a", ";", 2},
        {";", ";", 1}, {"a;;", ";", 2}, {"a::b", "::", 2}, {"a::b::", "::", 3}, {"::", "::", 2},  {"a:b", "::", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TokenCount(S(c.s), S(c.sep)), c.expected) << "\"" << c.s << "\" sep \"" << c.sep << "\"";
}

TEST(Tokens, IndexCountAndCharCodes) {
    // TokenIndex compares trimmed tokens case-sensitively. It returns the 1-based position of the
    // first match, or 0 when nothing matches or any argument is empty.
    EXPECT_EQ(TokenIndex(S("b"), S("a; b ;c"), S(";")), 2);
    EXPECT_EQ(TokenIndex(S("B"), S("a;b"), S(";")), 0);
    EXPECT_EQ(TokenIndex(S("c"), S("a;c;c"), S(";")), 2);
    EXPECT_EQ(TokenIndex(QString(), S("a;b"), S(";")), 0);
    EXPECT_EQ(TokenIndex(S("a"), QString(), S(";")), 0);
    EXPECT_EQ(TokenIndex(S("a"), S("a"), QString()), 0);
    EXPECT_EQ(TokenIndexBar(S("ΑΒ"), S("ΓΔ|ΑΒ")), 2);

    // Tokens that are empty or only blanks are not counted, so a, b and c give 3.
    EXPECT_EQ(CountNonEmptyTokens(S("a; ;b;;c;"), S(";")), 3);
    EXPECT_EQ(CountNonEmptyTokens(QString(), S(";")), 0);

    // Each '#' starts a decimal code. Text before the first '#' is ignored, code 0 and non-numbers
    // are dropped, and text without '#' gives empty.
    EXPECT_EQ(CharCodesToStr(S("#65#66")), S("AB"));
    EXPECT_EQ(CharCodesToStr(S("ignored#65#0#x#67")), S("AC"));
    EXPECT_EQ(CharCodesToStr(S("#193#225")), S("Αα"));  // code page 1253 bytes
    EXPECT_EQ(CharCodesToStr(S("65")), QString());
}

TEST(StringLists, SplitToList) {
    struct Case {
        const char* s;
        const char* sep;
        bool trim;
        QStringList expected;
    };
    // An empty token between separators comes out as a single blank, and a trailing separator adds
    // nothing. With trimming, a blank last token is dropped too. Without trimming it is kept as
    // written.
    const std::vector<Case> cases = {
        {"a;;b;", ";", true, {"a", " ", "b"}},
        {"a;;b;", ";", false, {"a", " ", "b"}},
        {" a ; b ;  ", ";", true, {"a", "b"}},
        {" a ; b ;  ", ";", false, {" a ", " b ", "  "}},
        {"a; b ; ", ";", false, {"a", " b ", " "}},
        {"x; ", ";", true, {"x"}},
        {"single", ";", true, {"single"}},
        {" single ", ";", false, {" single "}},
        {"", ";", true, {}},
        {"a--b--c", "--", true, {"a", "b", "c"}},
    };
    for (const Case& c : cases) {
        // Starting from a non-empty list checks that SplitToList clears the list before filling
        // it.
        QStringList list{"stale"};
        SplitToList(S(c.s), S(c.sep), &list, c.trim);
        EXPECT_EQ(list, c.expected) << "\"" << c.s << "\" trim " << c.trim;
    }
    SplitToList(S("a;b"), S(";"), nullptr, true);  // a missing list is tolerated
}

TEST(StringLists, JoinList) {
    const QStringList xyz{"x", "y", "z"};
    // The arguments after the separator are the quote put around each item and a skip value. Items
    // that equal the skip value after trimming, ignoring case, are left out.
    EXPECT_EQ(JoinList(&xyz, S(","), S("'"), QString()), S("'x','y','z'"));
    EXPECT_EQ(JoinList(&xyz, S(", ")), S("x, y, z"));
    const QStringList withSkip{"a", " none ", "b", "NONE"};
    EXPECT_EQ(JoinList(&withSkip, S(";"), QString(), S("None")), S("a;b"));
    const QStringList allSkipped{"*", " * "};
    EXPECT_EQ(JoinList(&allSkipped, S(","), S("'"), S("*")), QString());
    const QStringList empty;
    EXPECT_EQ(JoinList(&empty, S(",")), QString());
    EXPECT_EQ(JoinList(nullptr, S(",")), QString());
}

TEST(StringLists, GetPutDeleteFind) {
    QStringList list{"a", "b"};
    EXPECT_EQ(ListGet(&list, 1), S("b"));
    EXPECT_EQ(ListGet(&list, 2), QString());
    EXPECT_EQ(ListGet(&list, -1), QString());
    EXPECT_EQ(ListGet(nullptr, 0), QString());

    // ListPut returns the index written. Writing past the end pads with empty strings, so index 4
    // on a two-item list leaves items 2 and 3 empty. A null list returns -1.
    EXPECT_EQ(ListPut(&list, 0, S("A")), 0);
    EXPECT_EQ(ListPut(&list, 4, S("e")), 4);
    EXPECT_EQ(list, (QStringList{"A", "b", "", "", "e"}));
    EXPECT_EQ(ListPut(&list, 5, S("f")), 5);
    EXPECT_EQ(list.size(), 6);
    EXPECT_EQ(ListPut(nullptr, 0, S("x")), -1);

    QStringList prefixed{";comment", "keep", "x;", ";again", "last"};
    // An empty prefix stands for ';'. Only items that begin with it are removed, so x; stays.
    DeletePrefixed(&prefixed, QString());
    EXPECT_EQ(prefixed, (QStringList{"keep", "x;", "last"}));
    DeletePrefixed(&prefixed, S("k"));
    EXPECT_EQ(prefixed, (QStringList{"x;", "last"}));

    const QStringList rows{"a;b;c", "x;y", "a;b;c;d;e"};
    EXPECT_EQ(MaxTokenCount(&rows, S(";")), 5);
    const QStringList none;
    EXPECT_EQ(MaxTokenCount(&none, S(";")), 0);

    const QStringList table{"ab ; 1 ; q", "αβ ; 2 ; r", "αβ ; 3 ; s"};
    // The two numbers pick 1-based columns, and matching uses trimmed tokens. The result is the
    // 0-based row, or -1 when none matches. The last flag makes the match ignore case, so ΑΒ with
    // 3 finds row 2, while the case-sensitive search finds nothing.
    EXPECT_EQ(FindRowByTokens(&table, 1, 2, S(";"), S("ΑΒ"), S("3"), true), 2);
    EXPECT_EQ(FindRowByTokens(&table, 1, 3, S(";"), S("AB"), S("Q"), true), 0);
    EXPECT_EQ(FindRowByTokens(&table, 1, 2, S(";"), S("ΑΒ"), S("3"), false), -1);
    EXPECT_EQ(FindRowByTokens(&table, 1, 2, S(";"), S("zz"), S("1"), true), -1);
    EXPECT_EQ(FindRowByTokens(&none, 1, 2, S(";"), S("a"), S("b"), true), -1);
}

TEST(Case, UpStrGreek) {
    struct Case {
        const char* s;
        const char* up;
        const char* noAccent;
    };
    // UpStr keeps the accents on capitals and turns final sigma into Σ. UpStrNoAccent also drops
    // the tonos but keeps the dialytika.
    const std::vector<Case> cases = {
        {"αβγδεζηθικλμνξοπρστυφχψω", "ΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟΠΡΣΤΥΦΧΨΩ", "ΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟΠΡΣΤΥΦΧΨΩ"},
        {"ς", "Σ", "Σ"},
        {"άέήίόύώ", "ΆΈΉΊΌΎΏ", "ΑΕΗΙΟΥΩ"},
        {"ΆΈΉΊΌΎΏ", "ΆΈΉΊΌΎΏ", "ΑΕΗΙΟΥΩ"},
        {"ϊϋ", "ΪΫ", "ΪΫ"},
        {"Παπαδόπουλος", "ΠΑΠΑΔΌΠΟΥΛΟΣ", "ΠΑΠΑΔΟΠΟΥΛΟΣ"},
        {"abc xyz 12", "ABC XYZ 12", "ABC XYZ 12"},
        {"ΐΰ", "ΐΰ", "ΐΰ"},  // no single capital: left as they are
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UpStr(S(c.s)), S(c.up)) << c.s;
        EXPECT_EQ(UpStrNoAccent(S(c.s)), S(c.noAccent)) << c.s;
    }
}

TEST(Case, LettersAndReplacing) {
    // Only Latin capitals that look like Greek ones are swapped. C and lowercase letters stay as
    // they are.
    EXPECT_EQ(LatinToGreekCaps(S("ABEZHIKMNOPTYX")), S("ΑΒΕΖΗΙΚΜΝΟΡΤΥΧ"));
    EXPECT_EQ(LatinToGreekCaps(S("AC-12x")), S("ΑC-12x"));
    EXPECT_EQ(NormalizeIdText(S("  AB 123 456\t")), S("ΑΒ123456"));

    // Matches are replaced left to right without overlap, so aaa with aa gives ba. Matching is
    // case-sensitive, and an empty pattern changes nothing.
    EXPECT_EQ(ReplaceAll(S("aaa"), S("aa"), S("b")), S("ba"));
    EXPECT_EQ(ReplaceAll(S("a.b.c"), S("."), S("::")), S("a::b::c"));
    EXPECT_EQ(ReplaceAll(S("abc"), QString(), S("x")), S("abc"));
    EXPECT_EQ(ReplaceAll(S("abc"), S("B"), S("x")), S("abc"));

    QString text = S("a-b-c");
    // ReplaceChar edits the string in place and returns the count. Replacing a character by itself
    // counts as no change.
    EXPECT_EQ(ReplaceChar(text, u'-', u'+'), 2);
    EXPECT_EQ(text, S("a+b+c"));
    EXPECT_EQ(ReplaceChar(text, u'+', u'+'), 0);
    EXPECT_EQ(ReplaceChar(text, u'z', u'y'), 0);
    QString empty;
    EXPECT_EQ(ReplaceChar(empty, u'a', u'b'), 0);

    // Each character is translated once, in a single pass, so comma and point swap. Two
    // replacements in a row would have left a,b,c.
    EXPECT_EQ(TranslateChars(S("a,b.c"), S(",."), S(".,")), S("a.b,c"));
}

TEST(Padding, PadStrAndPadNum) {
    // PadStr cuts to the width or pads with blanks: on the right when the flag is true, on the
    // left otherwise. A width of 0 gives empty text.
    EXPECT_EQ(PadStr(S("12345"), 3, true), S("123"));
    EXPECT_EQ(PadStr(S("ab"), 4, true), S("ab  "));
    EXPECT_EQ(PadStr(S("ab"), 4, false), S("  ab"));
    EXPECT_EQ(PadStr(QString(), 3, false), S("   "));
    EXPECT_EQ(PadStr(S("ab"), 0, true), QString());

    struct Case {
        const char* s;
        int width;
        int mode;
        const char* expected;
    };
    // PadNum trims first. Mode 1 pads zeros on the left, 2 zeros on the right, 11 blanks on the
    // left and 12 blanks on the right. Text longer than the width is not cut, and any other mode
    // returns the text untouched, blanks included.
    const std::vector<Case> cases = {
        {"12345", 3, 1, "12345"}, {" 12 ", 5, 1, "00012"}, {" 12 ", 5, 2, "12000"}, {" 12 ", 5, 11, "   12"},
        {" 12 ", 5, 12, "12   "}, {" 123 ", 3, 11, "123"}, {" 12 ", 5, 3, " 12 "},  {" 12 ", 5, 0, " 12 "},
    };
    for (const Case& c : cases) EXPECT_EQ(PadNum(S(c.s), c.width, c.mode), S(c.expected)) << c.s << " mode " << c.mode;
}

TEST(Padding, CenterOverlayRepeat) {
    // Center trims first and puts the odd blank on the right, so ab in 7 gets 2 blanks before and
    // 3 after. Longer text is cut to the width.
    EXPECT_EQ(Center(S(" ab "), 7), S("  ab   "));
    EXPECT_EQ(Center(S("abc"), 6), S(" abc  "));
    EXPECT_EQ(Center(S("abcdef"), 4), S("abcd"));
    EXPECT_EQ(Center(QString(), 2), S("  "));

    EXPECT_EQ(Overlay(S("XY"), S("abcdef"), 2), S("aXYdef"));
    EXPECT_EQ(Overlay(S("XY"), S("abcdef"), 5), S("abcdXY"));
    // Growing extends the text to col + length of the piece: one blank more.
    EXPECT_EQ(Overlay(S("XY"), S("abcdef"), 6), S("abcdeXY "));
    // Short text is padded with blanks up to the 1-based column before the piece goes in.
    EXPECT_EQ(Overlay(S("ab"), S("x"), 3), S("x ab "));
    EXPECT_EQ(Overlay(S("ab"), QString(), 1), S("ab "));

    EXPECT_EQ(RepeatChar(3, u'-'), S("---"));
    EXPECT_EQ(RepeatChar(0, u'-'), QString());
    EXPECT_EQ(RepeatChar(-2, u'-'), QString());
}

TEST(SqlQuoting, QuotesAreDoubled) {
    // Single quotes inside are doubled, and the whole text is wrapped in quotes, so the text forms
    // one SQL string literal.
    EXPECT_EQ(SQLQuote(S("a'b")), S("'a''b'"));
    EXPECT_EQ(SQLQuote(QString()), S("''"));
    EXPECT_EQ(SQLQuote(S("'; DROP TABLE X; --")), S("'''; DROP TABLE X; --'"));
    EXPECT_EQ(SQLQuoteComma(S("Ο'Νιλ")), S("'Ο''Νιλ',"));
    EXPECT_EQ(SQLLikeQuote(S("ab")), S("'ab%'"));
    EXPECT_EQ(SQLLikeQuote(S("a'")), S("'a''%'"));
}

TEST(NumberText, IntegerToText) {
    EXPECT_EQ(IntStr(-42), S("-42"));
    EXPECT_EQ(IntStrOrEmpty(0), QString());
    EXPECT_EQ(IntStrOrEmpty(7), S("7"));

    struct Case {
        long long n;
        int width;
        const char* expected;
    };
    // IntStrZ pads with zeros to the width and writes stars when the text is wider. A negative
    // number is padded as text, giving 0-5. A width of 0 or less gives empty text.
    const std::vector<Case> cases = {
        {7, 3, "007"},  {1234, 3, "***"}, {123, 3, "123"}, {-5, 3, "0-5"},
        {-50, 2, "**"}, {5, 0, ""},       {5, -1, ""},     {0, 2, "00"},
    };
    for (const Case& c : cases) EXPECT_EQ(IntStrZ(c.n, c.width), S(c.expected)) << c.n << " width " << c.width;
}

TEST(NumberText, TextToInteger) {
    struct Case {
        const char* s;
        int strInt;
        int strIntNull;
    };
    // StrInt gives 0 for unreadable text and StrIntNull gives NoInt, so a real 0 can be told
    // apart. Dots are removed as thousand separators, a comma makes the text unreadable, and
    // values beyond the int range are rejected.
    const std::vector<Case> cases = {
        {"", 0, NoInt}, {"   ", 0, NoInt},     {"-", 0, NoInt},           {"x1", 0, NoInt},  {"x", 0, NoInt},
        {"7", 7, 7},    {"1.234", 1234, 1234}, {" 12 ", 12, 12},          {"12a", 0, NoInt}, {"-17", -17, -17},
        {"+8", 8, 8},   {"1,5", 0, NoInt},     {"99999999999", 0, NoInt}, {"0", 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StrInt(S(c.s)), c.strInt) << "StrInt(\"" << c.s << "\")";
        EXPECT_EQ(StrIntNull(S(c.s)), c.strIntNull) << "StrIntNull(\"" << c.s << "\")";
    }
}

TEST(NumberText, TextToReal) {
    struct Case {
        const char* s;
        double value;
        bool readable;
    };
    // Dots are dropped as grouping and a comma is the decimal point, so 1234.5 reads as 12345. An
    // exponent may follow, while a bare sign or blanks alone are unreadable.
    const std::vector<Case> cases = {
        {"1.234,5", 1234.5, true}, {"1234.5", 12345, true}, {" -2,25 ", -2.25, true}, {"1,5E2", 150, true},
        {"2e-1", 0.2, true},       {",5", 0.5, true},       {"abc", 0, false},        {"1,2,3", 0, false},
        {"1e", 0, false},          {"-", 0, false},         {"   ", 0, false},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(StrFloat(S(c.s)), c.value) << c.s;
        EXPECT_DOUBLE_EQ(StrFloatNull(S(c.s)), c.readable ? c.value : NoInt) << c.s;
        EXPECT_EQ(IsFloat(S(c.s)), c.readable) << c.s;
    }
    EXPECT_DOUBLE_EQ(StrFloat(QString()), 0);
    EXPECT_DOUBLE_EQ(StrFloatNull(QString()), NoInt);
    // IsFloat accepts empty text, though StrFloatNull still gives NoInt for it. Blanks alone do
    // not pass.
    EXPECT_TRUE(IsFloat(QString()));
}

TEST(NumberText, SmallHelpers) {
    EXPECT_TRUE(StartsWithDigit(S("5a")));
    EXPECT_FALSE(StartsWithDigit(S("a5")));
    EXPECT_FALSE(StartsWithDigit(QString()));
    EXPECT_EQ(IfEmpty(QString(), S("d")), S("d"));
    EXPECT_EQ(IfEmpty(S("x"), S("d")), S("x"));
    EXPECT_EQ(IfNotEmpty(S("A=1"), S(" AND A=1")), S(" AND A=1"));
    EXPECT_EQ(IfNotEmpty(QString(), S(" AND ")), QString());
    EXPECT_EQ(IfStr(false, S("a"), S("b")), S("b"));
    EXPECT_EQ(BoolStr01(true), S("1"));
    EXPECT_EQ(BoolInt(false), 0);
    EXPECT_EQ(MaxInt2(-1, 3), 3);
    EXPECT_EQ(MinInt2(-1, 3), -1);
    EXPECT_DOUBLE_EQ(InRangeOr(-1, 10, 0, 10), 10);
    EXPECT_DOUBLE_EQ(InRangeOr(-1, 10, 0, 10.5), -1);
    EXPECT_EQ(InSetOr(3, {1, 3}, 9), 3);
    EXPECT_EQ(InSetOr(2, {1, 3}, 9), 9);
    EXPECT_EQ(InSetOr(256, {256}, 9), 9);
    EXPECT_EQ(PixelsToChars(67), 10);
    EXPECT_EQ(CharsToPixels(10), 67);
}

TEST(FieldValues, Variants) {
    const QVariant none;
    const QVariant nullText = QVariant(QMetaType::fromType<QString>());
    EXPECT_FALSE(VarHasValue(none));
    EXPECT_FALSE(VarHasValue(nullText));
    // Only invalid variants and null-typed ones lack a value. An empty string still has one.
    EXPECT_TRUE(VarHasValue(QVariant(QString())));
    EXPECT_TRUE(VarHasValue(QVariant(0)));

    EXPECT_EQ(VarStr(none), QString());
    EXPECT_EQ(VarStr(QVariant(S("Αθήνα"))), S("Αθήνα"));
    EXPECT_EQ(VarStr(QVariant(42)), S("42"));
    EXPECT_EQ(VarStr(QVariant(7.5)), S("7,5"));

    EXPECT_EQ(VarInt(none), NoInt);
    EXPECT_EQ(VarInt0(none), 0);
    EXPECT_EQ(VarInt(QVariant(S(" 12 "))), 12);
    EXPECT_EQ(VarInt(QVariant(S("x"))), NoInt);
    EXPECT_EQ(VarInt0(QVariant(S("x"))), 0);
    // Reals round half to even, as RoundInt does: 2.5 gives 2 and 3.5 gives 4.
    EXPECT_EQ(VarInt(QVariant(2.5)), 2);
    EXPECT_EQ(VarInt(QVariant(3.5)), 4);
    EXPECT_EQ(VarInt(QVariant(qlonglong(9))), 9);

    EXPECT_DOUBLE_EQ(VarFloat(none), 0);
    EXPECT_DOUBLE_EQ(VarFloat(QVariant(S("7,25"))), 7.25);
    EXPECT_DOUBLE_EQ(VarFloat(QVariant(S("x"))), 0);
    EXPECT_DOUBLE_EQ(VarFloat(QVariant(3)), 3);

    EXPECT_EQ(IfVar(true, QVariant(1), QVariant(S("b"))), QVariant(1));
    EXPECT_EQ(IfVar(false, QVariant(1), QVariant(S("b"))), QVariant(S("b")));
}

TEST(Validators, CheckIdCard) {
    struct Case {
        const char* s;
        int expected;
    };
    // 0 means empty, and 2 means the text starts with the wildcard. 1 is valid: one or two Greek
    // letters and then digits, 7 or 8 characters in all. -1 is a wrong length, -2 a first
    // character that is not a Greek letter, and -3 a wrong character further on.
    const std::vector<Case> cases = {
        {"", 0},         {"*", 2},         {"*12", 2},       {"Α123456", 1},    {"ΑΒ123456", 1},
        {"Α1Χ3456", -3}, {"Α-123456", -3}, {"Α12345", -1},   {"Α12345678", -1}, {"A123456", -2},
        {"1234567", -2}, {"ΑΒ12345", 1},   {"ΑΒΓ12345", -3},
    };
    for (const Case& c : cases) EXPECT_EQ(CheckIdCard(S(c.s), u'*'), c.expected) << c.s;
}

TEST(Validators, TaxNumbers) {
    // 090000045: S = 9*128 + 4*2 = 1160, 1160 mod 11 = 5.
    // 100000000: S = 256, 256 mod 11 = 3.
    // 000000048: S = 4*2 = 8.  000000050: S = 5*2 = 10, taken as 0.
    struct Case {
        const char* s;
        int check;
        int checkTaxNumber;
    };
    const std::vector<Case> cases = {
        {"090000045", 1, 1},   {"090000046", -2, -2}, {"100000003", 1, 1},   {"000000048", 1, 1},
        {"000000050", 1, 1},  // remainder 10 takes check digit 0
        {"000000051", -2, -2}, {"", -3, 0},           {" 09000004", -3, -2}, {"090000045 ", -3, -1},
        {"1234", 0, -1},       {"A23456789", 0, -2},  {"12345678a", -3, -2}, {"1234567", -1, -1},
        {"12345,678", -3, -2},  // reads as a number, but is no tax number
    };
    // Both functions return 1 for a correct check digit and -2 for a wrong one, but they grade
    // malformed input differently. Empty text is -3 for TaxNumberCheck and 0 for CheckTaxNumber,
    // and a trailing blank is -3 against -1.
    for (const Case& c : cases) {
        EXPECT_EQ(TaxNumberCheck(S(c.s)), c.check) << "TaxNumberCheck " << c.s;
        EXPECT_EQ(CheckTaxNumber(S(c.s), u'*'), c.checkTaxNumber) << "CheckTaxNumber " << c.s;
    }
    // The wildcard alone gives 2, as it does for CheckIdCard.
    EXPECT_EQ(CheckTaxNumber(S("*"), u'*'), 2);
}

}  // namespace
}  // namespace velmora
