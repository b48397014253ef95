// The tokenizer: what each piece of Oracle text becomes, and what it refuses.
#include <gtest/gtest.h>

#include "server/dialect/lexer.h"

namespace velmora::dialect {
namespace {

// Tokens as "kind:text" words, End left out.
std::string Describe(std::string_view text) {
    // A lex error turns into "error: " plus the message. A case expecting tokens then fails and
    // shows the message.
    const LexResult result = Lex(text);
    if (!result.ok) return "error: " + result.error;
    std::string out;
    for (const Token& token : result.tokens) {
        const char* kind = "";
        switch (token.kind) {
            case TokenKind::Word: kind = "w"; break;
            case TokenKind::QuotedIdent: kind = "q"; break;
            case TokenKind::String: kind = "s"; break;
            case TokenKind::Number: kind = "n"; break;
            case TokenKind::Bind: kind = "b"; break;
            case TokenKind::Op: kind = "o"; break;
            case TokenKind::OuterMark: kind = "m"; break;
            // Skips End before any separator is added, so the output has no trailing space.
            case TokenKind::End: continue;
        }
        if (!out.empty()) out += ' ';
        out += std::string(kind) + ":" + token.text;
    }
    return out;
}

// The expected strings pin down several rules. String tokens carry their content without quotes,
// with doubled quotes undone. q'[..]', nq'{..}' and N'..' all reduce to their content. Binds lose
// the colon. The spellings != ^= ~= all come out as <>. Comments vanish, even with ';' inside. "-
// -1" stays two minus operators and an unsigned number. ":32" inside a string is not a bind.
TEST(Lexer, TokensOfEachKind) {
    const struct {
        const char* text;
        const char* tokens;
    } cases[] = {
        {"select c1.ID from DT.CLASS c1", "w:select w:c1 o:. w:ID w:from w:DT o:. w:CLASS w:c1"},
        {"'it''s' ''", "s:it's s:"},
        {"q'[it's]' nq'{x}' N'abc'", "s:it's s:x s:abc"},
        {"\"Mixed Name\"", "q:Mixed Name"},
        {"12 3.5 .5 1e3 2.E-1", "n:12 n:3.5 n:.5 n:1e3 n:2.E-1"},
        {":stid :ID :1", "b:stid b:ID b:1"},
        {"P1.USRID:='x'", "w:P1 o:. w:USRID o::= s:x"},
        {"a(+) b ( + ) c(+ )", "w:a m:(+) w:b m:(+) w:c m:(+)"},
        {"a != b ^= c ~= d <> e", "w:a o:<> w:b o:<> w:c o:<> w:d o:<> w:e"},
        {"a||b <= c >= d => e", "w:a o:|| w:b o:<= w:c o:>= w:d o:=> w:e"},
        {"a -- comment ; here\n b /* and ; here */ c", "w:a w:b w:c"},
        {"V$SESSION ab#c ΚΩΔ", "w:V$SESSION w:ab#c w:ΚΩΔ"},
        {"'Ώρες :32 υπερβαίνουν'", "s:Ώρες :32 υπερβαίνουν"},
        {"- -1", "o:- o:- n:1"},
    };
    for (const auto& c : cases) EXPECT_EQ(Describe(c.text), c.tokens) << c.text;
}

// Each refusal must contain the given phrase and leave the token list empty, so no partial tokens
// reach a caller.
TEST(Lexer, RefusesWhatOracleWouldNotRead) {
    const struct {
        const char* text;
        const char* errorPart;
    } cases[] = {
        {"select 'open", "unterminated string literal"},
        {"select q'[open", "unterminated string literal"},
        {"select \"open", "unterminated quoted identifier"},
        {"select \"\" from t", "empty quoted identifier"},
        {"select 1 /* open", "unterminated comment"},
        {"select $1", "unexpected character '$'"},
        {"select a::text", "unexpected ':'"},
        {"select a @ b", "unexpected character '@'"},
        {"select a[1]", "unexpected character '['"},
        {"select 12abc", "malformed number"},
        {"select \x01", "unexpected control character"},
    };
    for (const auto& c : cases) {
        const LexResult result = Lex(c.text);
        EXPECT_FALSE(result.ok) << c.text;
        EXPECT_NE(result.error.find(c.errorPart), std::string::npos) << c.text << " -> " << result.error;
        EXPECT_TRUE(result.tokens.empty());
    }
}

TEST(Lexer, NulByteRefused) {
    // The explicit length of 19 keeps the NUL byte. Built from a plain char pointer, the text
    // would stop at "select 1".
    const std::string text("select 1\0 from dual", 19);
    EXPECT_FALSE(Lex(text).ok);
}

TEST(Lexer, OffsetsPointIntoTheSource) {
    // The two spaces put "x" at offset 8, and the list ends with End.
    const LexResult result = Lex("select  x");
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(result.tokens[0].offset, 0u);
    EXPECT_EQ(result.tokens[1].offset, 8u);
    EXPECT_EQ(result.tokens.back().kind, TokenKind::End);
}

// CheckParentheses returns empty when the parentheses balance. Parentheses inside strings don't
// count, and "a(+)" lexes as one mark token with nothing to pair.
TEST(Lexer, ParenthesesMustPair) {
    const struct {
        const char* text;
        bool balanced;
    } cases[] = {
        {"f(a, (b))", true}, {"a(+)", true}, {"f(a", false}, {"f a)", false}, {")(", false}, {"'(' || ')'", true},
    };
    for (const auto& c : cases) {
        const LexResult result = Lex(c.text);
        ASSERT_TRUE(result.ok) << c.text;
        EXPECT_EQ(CheckParentheses(result.tokens).empty(), c.balanced) << c.text;
    }
}

TEST(Quoting, DoublesTheQuoteCharacter) {
    EXPECT_EQ(QuoteString("it's"), "'it''s'");
    EXPECT_EQ(QuoteString(""), "''");
    EXPECT_EQ(QuoteIdent("a\"b"), "\"a\"\"b\"");
}

}  // namespace
}  // namespace velmora::dialect
