// Tokenizer for the Oracle SQL and PL/SQL the client sends.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::dialect {

enum class TokenKind {
    Word,         // unquoted identifier or keyword, as written
    QuotedIdent,  // "name", text without the quotes
    String,       // '...', text with the quotes removed and '' undone
    Number,       // as written
    Bind,         // :name, text is the name as written
    Op,           // punctuation and operators, normalised (<> for != ^= ~=)
    OuterMark,    // (+)
    End,
};

struct Token {
    TokenKind kind = TokenKind::End;
    std::string text;
    std::size_t offset = 0;  // byte offset in the source

    bool IsOp(std::string_view op) const { return kind == TokenKind::Op && text == op; }
    // Case-insensitive keyword test for unquoted words.
    bool IsWord(std::string_view word) const;
};

struct LexResult {
    bool ok = false;
    std::string error;
    std::vector<Token> tokens;  // ends with an End token when ok
};

LexResult Lex(std::string_view text);

// Parentheses must pair up; an empty text means they do.
std::string CheckParentheses(const std::vector<Token>& tokens);

// True when the word, compared without case, is one of the upper-case
// words given (a keyword list).
class WordList {
public:
    WordList(std::initializer_list<std::string_view> upperWords);
    bool Contains(std::string_view word) const;

private:
    std::vector<std::string_view> sorted_;
    std::size_t longest_ = 0;
};

std::string Upper(std::string_view text);
std::string Lower(std::string_view text);
bool EqualsNoCase(std::string_view a, std::string_view b);

// A single-quoted SQL literal, quotes doubled.
std::string QuoteString(std::string_view text);
// A double-quoted identifier, double quotes doubled.
std::string QuoteIdent(std::string_view text);

}  // namespace velmora::dialect
