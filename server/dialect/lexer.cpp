/*
 * Turns Oracle SQL text into a flat token list in one left-to-right pass, and supplies the
 * case-folding, quoting and keyword-lookup helpers used with it. Lex skips blanks and both comment
 * forms. It recognises plain, N-prefixed and Q/NQ alternative-quote strings, quoted identifiers,
 * numbers, binds, the (+) mark and operators, and folds the Oracle not-equal spellings to <>. Any
 * failure empties the token list and returns a message with a byte offset, while success ends the
 * list with an End token. CheckParentheses runs on a finished token list and reports the first
 * unmatched parenthesis.
 */
#include "server/dialect/lexer.h"

#include <algorithm>

namespace velmora::dialect {

namespace {

// Bytes 0x80 and above count as letters, so UTF-8 names lex as one word without being decoded.
bool IsIdentStart(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80; }

// $ and # (and digits) may continue a word but never start one.
bool IsIdentPart(unsigned char c) { return IsIdentStart(c) || (c >= '0' && c <= '9') || c == '$' || c == '#'; }

bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// Space plus the control range 9..13: tab, newline, vertical tab, form feed, carriage return.
bool IsBlank(unsigned char c) { return c == ' ' || (c >= 9 && c <= 13); }

// Used for Q'..' literals: the four bracket openers close with their partner and any other
// character closes with itself, so Q'!it's!' ends at the "!'" pair.
char ClosingQuoteDelimiter(char open) {
    switch (open) {
        case '[': return ']';
        case '{': return '}';
        case '<': return '>';
        case '(': return ')';
        default: return open;
    }
}

std::string At(std::size_t offset) { return " at offset " + std::to_string(offset); }

}  // namespace

// Only the views are stored, not copies of the text, so the words passed must outlive the list, as
// string literals do. Sorting once lets Contains binary-search, and longest_ lets it reject words
// that cannot match.
WordList::WordList(std::initializer_list<std::string_view> upperWords) : sorted_(upperWords) {
    std::sort(sorted_.begin(), sorted_.end());
    for (std::string_view word : sorted_) longest_ = std::max(longest_, word.size());
}

bool WordList::Contains(std::string_view word) const {
    // Words are upper-cased into a 32-byte stack buffer. An empty word, or one longer than the
    // buffer or than the longest listed word, returns false before any copying.
    char buffer[32];
    if (word.empty() || word.size() > longest_ || word.size() > sizeof buffer) return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        const char c = word[i];
        buffer[i] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    return std::binary_search(sorted_.begin(), sorted_.end(), std::string_view(buffer, word.size()));
}

bool Token::IsWord(std::string_view word) const { return kind == TokenKind::Word && EqualsNoCase(text, word); }

// Only ASCII letters are folded; other bytes, including UTF-8, pass through unchanged.
std::string Upper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Only ASCII letters are folded, so "Select" equals "SELECT", but non-ASCII bytes must match
// exactly.
bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
        if (x != y) return false;
    }
    return true;
}

// Example: O'Brien becomes 'O''Brien'.
std::string QuoteString(std::string_view text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'') out += '\'';
        out += c;
    }
    out += '\'';
    return out;
}

// Example: a"b becomes "a""b".
std::string QuoteIdent(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

LexResult Lex(std::string_view text) {
    LexResult result;
    // Clearing the tokens means a caller never sees a partial list, and returning the result lets
    // each error path be a single return statement.
    auto fail = [&](std::string message) {
        result.ok = false;
        result.error = std::move(message);
        result.tokens.clear();
        return result;
    };
    auto push = [&](TokenKind kind, std::string tokenText, std::size_t offset) {
        result.tokens.push_back(Token{kind, std::move(tokenText), offset});
    };

    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const std::size_t start = i;
        if (IsBlank(c)) {
            ++i;
            continue;
        }
        // The NUL check comes after the blank test.
        if (c == 0) return fail("unexpected NUL character" + At(i));
        // A line comment stops at the newline, which the blank test then skips, or at the end of
        // the text.
        if (c == '-' && i + 1 < n && text[i + 1] == '-') {
            while (i < n && text[i] != '\n') ++i;
            continue;
        }
        if (c == '/' && i + 1 < n && text[i + 1] == '*') {
            const std::size_t close = text.find("*/", i + 2);
            if (close == std::string_view::npos) return fail("unterminated comment" + At(start));
            i = close + 2;
            continue;
        }

        // Literal prefixes: N'..', Q'[..]', NQ'[..]'.
        if (IsIdentStart(c)) {
            // The whole word is scanned first, so the literal prefixes are recognised only when
            // the word is exactly Q, NQ or N. A column named Q1 followed by a quote stays a word.
            std::size_t j = i;
            while (j < n && IsIdentPart(static_cast<unsigned char>(text[j]))) ++j;
            const std::string_view word = text.substr(i, j - i);
            const bool quoted = j < n && text[j] == '\'';
            if (quoted && (EqualsNoCase(word, "Q") || EqualsNoCase(word, "NQ"))) {
                // At least the delimiter character must follow the quote.
                if (j + 1 >= n) return fail("unterminated string literal" + At(start));
                const char close = ClosingQuoteDelimiter(text[j + 1]);
                std::size_t k = j + 2;
                while (k + 1 < n && !(text[k] == close && text[k + 1] == '\'')) ++k;
                if (k + 1 >= n) return fail("unterminated string literal" + At(start));
                push(TokenKind::String, std::string(text.substr(j + 2, k - (j + 2))), start);
                i = k + 2;
                continue;
            }
            // The N is dropped, and the quote it precedes falls through to the ordinary string
            // case below. The token keeps the offset of the N.
            if (quoted && EqualsNoCase(word, "N")) {
                i = j;  // the string itself follows
            } else {
                push(TokenKind::Word, std::string(word), start);
                i = j;
                continue;
            }
        }

        const unsigned char d = static_cast<unsigned char>(text[i]);
        // A doubled quote inside the literal becomes one quote. A newline is allowed inside, and
        // running off the end is an error.
        if (d == '\'') {
            std::string value;
            std::size_t k = i + 1;
            bool closed = false;
            while (k < n) {
                if (text[k] == '\'') {
                    if (k + 1 < n && text[k + 1] == '\'') {
                        value += '\'';
                        k += 2;
                        continue;
                    }
                    closed = true;
                    ++k;
                    break;
                }
                value += text[k++];
            }
            if (!closed) return fail("unterminated string literal" + At(start));
            push(TokenKind::String, std::move(value), start);
            i = k;
            continue;
        }
        if (d == '"') {
            // The identifier ends at the very next double quote, and an empty one is refused.
            const std::size_t close = text.find('"', i + 1);
            if (close == std::string_view::npos) return fail("unterminated quoted identifier" + At(start));
            if (close == i + 1) return fail("empty quoted identifier" + At(start));
            push(TokenKind::QuotedIdent, std::string(text.substr(i + 1, close - i - 1)), start);
            i = close + 1;
            continue;
        }
        // A number starts with a digit, or with a dot directly followed by a digit, as in .5.
        if (IsDigit(d) || (d == '.' && i + 1 < n && IsDigit(static_cast<unsigned char>(text[i + 1])))) {
            std::size_t k = i;
            while (k < n && IsDigit(static_cast<unsigned char>(text[k]))) ++k;
            // A dot followed by a second dot is not taken as the fraction, so 1..10 lexes as 1,
            // '.', '.', 10.
            if (k < n && text[k] == '.' && !(k + 1 < n && text[k + 1] == '.')) {
                ++k;
                while (k < n && IsDigit(static_cast<unsigned char>(text[k]))) ++k;
            }
            // The exponent is taken only when a digit follows the optional sign. Otherwise k stays
            // before the e, and the next check refuses it: "2e+5" is a Number, but "1ex" fails.
            if (k < n && (text[k] == 'e' || text[k] == 'E')) {
                std::size_t e = k + 1;
                if (e < n && (text[e] == '+' || text[e] == '-')) ++e;
                if (e < n && IsDigit(static_cast<unsigned char>(text[e]))) {
                    k = e;
                    while (k < n && IsDigit(static_cast<unsigned char>(text[k]))) ++k;
                }
            }
            // A letter directly after the digits, as in 12abc, is refused rather than split into a
            // number and a word.
            if (k < n && IsIdentStart(static_cast<unsigned char>(text[k]))) return fail("malformed number" + At(start));
            push(TokenKind::Number, std::string(text.substr(i, k - i)), start);
            i = k;
            continue;
        }
        // ":=" is the PL/SQL assignment. Otherwise ':' needs name characters after it, and digits
        // count, so :1 is a bind named "1".
        if (d == ':') {
            if (i + 1 < n && text[i + 1] == '=') {
                push(TokenKind::Op, ":=", start);
                i += 2;
                continue;
            }
            std::size_t k = i + 1;
            while (k < n && (IsIdentPart(static_cast<unsigned char>(text[k])))) ++k;
            if (k == i + 1) return fail("unexpected ':'" + At(start));
            push(TokenKind::Bind, std::string(text.substr(i + 1, k - i - 1)), start);
            i = k;
            continue;
        }
        // Only '(' with an optional-blank '+' and ')' becomes one OuterMark. Anything else leaves
        // '(' as an operator, and a following '+' is lexed on its own.
        if (d == '(') {
            // (+) with optional blanks inside.
            std::size_t k = i + 1;
            while (k < n && IsBlank(static_cast<unsigned char>(text[k]))) ++k;
            if (k < n && text[k] == '+') {
                std::size_t m = k + 1;
                while (m < n && IsBlank(static_cast<unsigned char>(text[m]))) ++m;
                if (m < n && text[m] == ')') {
                    push(TokenKind::OuterMark, "(+)", start);
                    i = m + 1;
                    continue;
                }
            }
            push(TokenKind::Op, "(", start);
            ++i;
            continue;
        }
        // substr clips at the end of the text, so near the end a comparison is simply false.
        auto two = [&](std::string_view op) { return text.substr(i, 2) == op; };
        if (two("||") || two("<=") || two(">=") || two("<>") || two("=>")) {
            push(TokenKind::Op, std::string(text.substr(i, 2)), start);
            i += 2;
            continue;
        }
        // All three are Oracle spellings of not-equal, and each is stored as <>, so later stages
        // see one form.
        if (two("!=") || two("^=") || two("~=")) {
            push(TokenKind::Op, "<>", start);
            i += 2;
            continue;
        }
        switch (d) {
            case ')':
            case ',':
            case '.':
            case ';':
            case '+':
            case '-':
            case '*':
            case '/':
            case '=':
            case '<':
            case '>':
                push(TokenKind::Op, std::string(1, static_cast<char>(d)), start);
                ++i;
                continue;
            default: break;
        }
        // Printable ASCII is echoed in the message. The remaining bytes reaching here are control
        // bytes or DEL, because 0x80 and above were taken as words.
        if (d >= 32 && d < 127)
            return fail(std::string("unexpected character '") + static_cast<char>(d) + "'" + At(start));
        return fail("unexpected control character" + At(start));
    }
    // The End token sits at offset n, so messages about a missing continuation can point at the
    // end of the text.
    push(TokenKind::End, "", n);
    result.ok = true;
    return result;
}

// depth is signed so the first surplus ')' is caught with its offset. An unclosed '(' is only
// known at the end, so that message has no offset.
std::string CheckParentheses(const std::vector<Token>& tokens) {
    long depth = 0;
    for (const Token& token : tokens) {
        if (token.IsOp("(")) ++depth;
        if (token.IsOp(")")) {
            if (--depth < 0) return "unbalanced parentheses: ')' without '('" + At(token.offset);
        }
    }
    if (depth > 0) return "unbalanced parentheses: '(' not closed";
    return {};
}

}  // namespace velmora::dialect
