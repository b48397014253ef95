/*
 * Builds syntax trees from a lexed Oracle token range by recursive descent. Each public
 * Parse*Statement entry starts at the range's first token, descends through query, clause and
 * expression levels, and finishes with ExpectEnd so that any leftover text fails. All methods
 * share one cursor, pos_, which only Next moves, and only forward. A read past the range's end
 * sees the End token, so a sub-range parses as if the text stopped there. Each expression node
 * records the span of tokens it covers: Make stamps the first token, and Finish moves the end to
 * the cursor once the children are parsed. Errors are thrown as ParseError, and nesting, chain
 * length and range size are all capped so that recursion stays bounded.
 */
#include "server/dialect/parser.h"

#include <algorithm>

namespace velmora::dialect {

namespace {

// Words that end an expression or a name: they can be neither a column nor
// an alias without quotes.
const WordList kReserved = {
    "ALL",    "AND",   "ANY",      "AS",      "ASC",   "BETWEEN", "BY",        "CASE",   "CONNECT", "CROSS",
    "DELETE", "DESC",  "DISTINCT", "ELSE",    "END",   "ESCAPE",  "EXCEPT",    "EXISTS", "FOR",     "FROM",
    "FULL",   "GROUP", "HAVING",   "IN",      "INNER", "INSERT",  "INTERSECT", "INTO",   "IS",      "JOIN",
    "LEFT",   "LIKE",  "MINUS",    "NATURAL", "NOT",   "NULL",    "OF",        "ON",     "OR",      "ORDER",
    "OUTER",  "PRIOR", "RIGHT",    "SELECT",  "SET",   "SOME",    "START",     "THEN",   "UNION",   "UNIQUE",
    "UPDATE", "USING", "VALUES",   "WHEN",    "WHERE", "WITH",    "RETURNING", "RETURN",
};

// Nesting levels counted by DepthGuard. Each query, NOT, unary sign and primary expression adds
// one level while it is being parsed, so a deeply bracketed input or a long 'NOT NOT ...' fails
// with ParseError instead of exhausting the stack.
constexpr int kMaxDepth = 200;
// Operators chained at one level build a left-deep tree that the rewriter
// walks recursively; the client's longest conditions have a few dozen.
constexpr int kMaxChain = 1000;
// Bounds the depth of any tree the parser can build (and the rewriter's
// recursion with it); the client's statements have a few hundred tokens.
constexpr std::size_t kMaxTokens = 5000;

}  // namespace

// Reserved words are never taken as plain names or aliases. The statement splitter also uses this
// test to tell a block label after END from a keyword.
bool Parser::IsReserved(std::string_view word) { return kReserved.Contains(word); }

Parser::Parser(const std::vector<Token>& tokens, std::size_t begin, std::size_t end)
    : tokens_(tokens), pos_(begin), end_(std::min(end, tokens.size() - 1)) {
    // Ranges longer than kMaxTokens are refused up front. The first comparison keeps the unsigned
    // subtraction from wrapping when begin is already past end_.
    if (end_ > pos_ && end_ - pos_ > kMaxTokens) throw ParseError("statement too long to take apart");
}

Parser::DepthGuard::DepthGuard(Parser& p) : parser(p) {
    // The counter is restored before throwing because a destructor does not run for an object
    // whose constructor threw; without this, depth_ would stay one level too high.
    if (++parser.depth_ > kMaxDepth) {
        --parser.depth_;
        throw ParseError("statement nested too deeply");
    }
}

// Each guard undoes its one increment when its scope ends, including when a ParseError unwinds
// through it.
Parser::DepthGuard::~DepthGuard() { --parser.depth_; }

// Any position at or past end_ yields the vector's last token, the End token. Lookahead therefore
// never reads outside the range, and a parser over a sub-range sees End where its range stops even
// if more tokens follow.
const Token& Parser::Peek(std::size_t ahead) const {
    const std::size_t at = pos_ + ahead;
    if (at >= end_) return tokens_.back();  // the End token
    return tokens_[at];
}

const Token& Parser::Next() {
    const Token& token = Peek();
    // At the range end the cursor stays put, and Next keeps returning the End token.
    if (pos_ < end_) ++pos_;
    return token;
}

// True at the range limit, or on an End token inside the range.
bool Parser::AtEnd() const { return pos_ >= end_ || tokens_[pos_].kind == TokenKind::End; }

bool Parser::AcceptWord(std::string_view word) {
    if (Peek().IsWord(word)) {
        Next();
        return true;
    }
    return false;
}

bool Parser::AcceptOp(std::string_view op) {
    if (Peek().IsOp(op)) {
        Next();
        return true;
    }
    return false;
}

void Parser::ExpectWord(std::string_view word) {
    if (!AcceptWord(word)) Fail("expected " + std::string(word));
}

void Parser::ExpectOp(std::string_view op) {
    if (!AcceptOp(op)) Fail("expected '" + std::string(op) + "'");
}

void Parser::Fail(const std::string& what) const {
    // Builds the message from the current token. Words, operators and names are quoted back;
    // strings, numbers and binds are named by kind alone. The offset is the token's own offset
    // field.
    const Token& token = Peek();
    std::string found;
    switch (token.kind) {
        case TokenKind::End: found = "end of text"; break;
        case TokenKind::String: found = "a string literal"; break;  // literals may hold secrets
        case TokenKind::Number: found = "a number"; break;
        case TokenKind::Bind: found = "a bind variable"; break;
        default: found = "'" + token.text + "'"; break;
    }
    throw ParseError(what + ", found " + found + " at offset " + std::to_string(token.offset));
}

// True when the next tokens are any number of '(' followed by SELECT, such as '( ( SELECT', and
// the cursor does not move. Callers use it after an opening bracket to choose between a subquery
// and an expression list.
bool Parser::StartsQuery() const {
    std::size_t ahead = 0;
    while (Peek(ahead).IsOp("(")) ++ahead;
    return Peek(ahead).IsWord("SELECT");
}

void Parser::ExpectEnd() {
    AcceptOp(";");
    if (!AtEnd()) Fail("unexpected text after the statement");
}

// The node's span starts at firstToken and ends, for now, at the cursor. Finish must be called
// after the children are parsed so that endToken moves past them.
ExprPtr Parser::Make(ExprKind kind, std::size_t firstToken) {
    auto expr = std::make_unique<Expr>();
    expr->kind = kind;
    expr->firstToken = firstToken;
    expr->endToken = pos_;
    return expr;
}

// ---- names -----------------------------------------------------------------

NamePart Parser::ParseNamePart() {
    // Accepts either one quoted identifier, kept with its exact text and flagged as quoted, or one
    // unreserved word. Anything else fails, and Fail never returns.
    const Token& token = Peek();
    if (token.kind == TokenKind::QuotedIdent) {
        Next();
        return {token.text, true};
    }
    if (token.kind == TokenKind::Word && !IsReserved(token.text)) {
        Next();
        return {token.text, false};
    }
    Fail("expected a name");
}

Name Parser::ParseName() {
    Name name;
    name.push_back(ParseNamePart());
    // Stops before '.*' and leaves the dot and star unread, so 't.*' yields the name t and the
    // caller meets '.' next.
    while (Peek().IsOp(".") && !Peek(1).IsOp("*")) {
        Next();
        name.push_back(ParseNamePart());
    }
    return name;
}

bool Parser::ParseAlias(std::string& alias, bool& quoted) {
    // AS is optional, but once it has been read an alias must follow. With no AS and no alias, the
    // method returns false and consumes nothing.
    const bool sawAs = AcceptWord("AS");
    const Token& token = Peek();
    if (token.kind == TokenKind::QuotedIdent) {
        Next();
        alias = token.text;
        quoted = true;
        return true;
    }
    if (token.kind == TokenKind::Word && !IsReserved(token.text)) {
        Next();
        alias = token.text;
        quoted = false;
        return true;
    }
    if (sawAs) Fail("expected an alias after AS");
    return false;
}

// ---- queries ---------------------------------------------------------------

std::unique_ptr<Query> Parser::ParseQueryStatement() {
    auto query = ParseQuery();
    ExpectEnd();
    return query;
}

std::unique_ptr<Query> Parser::ParseQuery() {
    // Every query, nested ones included, costs one level of depth.
    DepthGuard guard(*this);
    auto query = std::make_unique<Query>();
    query->first = ParseQueryTerm();
    // Set operators chain left to right into a flat list after the first term. MINUS and EXCEPT
    // both become EXCEPT, and UNION ALL is kept as one operator. Example: 'A UNION B MINUS C'
    // gives first A and rest [(UNION, B), (EXCEPT, C)].
    for (;;) {
        std::string op;
        if (AcceptWord("UNION")) {
            op = AcceptWord("ALL") ? "UNION ALL" : "UNION";
        } else if (AcceptWord("MINUS") || AcceptWord("EXCEPT")) {
            op = "EXCEPT";
        } else if (AcceptWord("INTERSECT")) {
            op = "INTERSECT";
        } else {
            break;
        }
        query->rest.emplace_back(op, ParseQueryTerm());
    }
    // ORDER BY is read after all the terms, so it belongs to the whole compound query and not to
    // its last term. Each item takes an optional ASC or DESC first, then an optional NULLS FIRST
    // or NULLS LAST.
    if (AcceptWord("ORDER")) {
        ExpectWord("BY");
        do {
            OrderItem item;
            item.expr = ParseExpr();
            if (AcceptWord("ASC"))
                item.direction = "ASC";
            else if (AcceptWord("DESC"))
                item.direction = "DESC";
            if (AcceptWord("NULLS")) {
                if (AcceptWord("FIRST"))
                    item.nulls = "FIRST";
                else if (AcceptWord("LAST"))
                    item.nulls = "LAST";
                else
                    Fail("expected FIRST or LAST");
            }
            query->orderBy.push_back(std::move(item));
        } while (AcceptOp(","));
    }
    // Checked by lookahead only, so the error names FOR UPDATE instead of reporting leftover text.
    if (Peek().IsWord("FOR")) Fail("FOR UPDATE is not supported");
    return query;
}

QueryTerm Parser::ParseQueryTerm() {
    QueryTerm term;
    // A bracket here opens a parenthesised query, as in '(SELECT ...) UNION ...'. The inner text
    // is parsed as a full query with its own set operators and ORDER BY.
    if (AcceptOp("(")) {
        term.nested = ParseQuery();
        ExpectOp(")");
    } else {
        term.core = ParseSelectCore();
    }
    return term;
}

std::unique_ptr<SelectCore> Parser::ParseSelectCore() {
    ExpectWord("SELECT");
    auto core = std::make_unique<SelectCore>();
    // UNIQUE is read the same as DISTINCT; a plain ALL is consumed and changes nothing.
    if (AcceptWord("DISTINCT") || AcceptWord("UNIQUE"))
        core->distinct = true;
    else
        AcceptWord("ALL");

    do {
        SelectItem item;
        // A bare '*' is built here rather than through ParseExpr, and it takes no alias.
        if (Peek().IsOp("*")) {
            const std::size_t first = pos_;
            Next();
            item.expr = Finish(Make(ExprKind::Star, first));
        } else {
            item.expr = ParseExpr();
            ParseAlias(item.alias, item.aliasQuoted);
        }
        core->items.push_back(std::move(item));
    } while (AcceptOp(","));

    // INTO, CONNECT BY and START WITH are refused by name. Other clauses are accepted only in the
    // order FROM, WHERE, GROUP BY, HAVING; a clause out of that order is left unread for the
    // caller to reject.
    if (AcceptWord("INTO")) Fail("SELECT INTO is not supported");
    if (AcceptWord("FROM")) {
        do {
            core->from.push_back(ParseFromItem());
        } while (AcceptOp(","));
    }
    if (AcceptWord("WHERE")) core->where = ParseExpr();
    if (Peek().IsWord("CONNECT") || Peek().IsWord("START")) Fail("hierarchical queries are not supported");
    if (AcceptWord("GROUP")) {
        ExpectWord("BY");
        do {
            core->groupBy.push_back(ParseExpr());
        } while (AcceptOp(","));
    }
    if (AcceptWord("HAVING")) core->having = ParseExpr();
    return core;
}

FromItem Parser::ParseFromItem() {
    FromItem item;
    // A bracket in FROM must start a subquery; a bracketed table name fails here.
    if (AcceptOp("(")) {
        if (!StartsQuery()) Fail("expected a subquery");
        item.subquery = ParseQuery();
        ExpectOp(")");
    } else {
        item.table = ParseName();
    }
    bool quoted = false;
    std::string alias;
    // The alias is taken only without AS. Because AS is reserved, 'FROM t AS x' leaves AS unread
    // and the statement fails later. A quoted alias is stored already requoted through QuoteIdent;
    // an unquoted one is stored as written.
    if (Peek().kind == TokenKind::QuotedIdent || (Peek().kind == TokenKind::Word && !IsReserved(Peek().text))) {
        ParseAlias(alias, quoted);
        item.alias = quoted ? QuoteIdent(alias) : alias;
    }
    const Token& next = Peek();
    // Any join keyword right after the item is refused, so only comma-separated FROM lists are
    // accepted.
    for (const char* join : {"JOIN", "LEFT", "RIGHT", "INNER", "FULL", "CROSS", "NATURAL", "OUTER"})
        if (next.IsWord(join)) Fail("ANSI join syntax is not translated");
    return item;
}

// ---- DML -------------------------------------------------------------------

InsertStatement Parser::ParseInsertStatement() {
    InsertStatement insert;
    ExpectWord("INSERT");
    ExpectWord("INTO");
    insert.table = ParseName();
    // A table alias here must be an unquoted, unreserved word, and it is kept as written.
    if (Peek().kind == TokenKind::Word && !IsReserved(Peek().text)) insert.alias = Next().text;
    // '(' starts a column list unless it opens a query, as in 'INSERT INTO t (SELECT ...)'. A
    // qualified column name keeps only its last part, so 't.c' is stored as c.
    if (Peek().IsOp("(") && !StartsQuery()) {
        Next();
        do {
            Name column = ParseName();
            insert.columns.push_back(column.back());
        } while (AcceptOp(","));
        ExpectOp(")");
    }
    // VALUES takes exactly one row of expressions.
    if (AcceptWord("VALUES")) {
        ExpectOp("(");
        do {
            insert.values.push_back(ParseExpr());
        } while (AcceptOp(","));
        ExpectOp(")");
    } else if (StartsQuery()) {
        insert.query = ParseQuery();
    } else {
        Fail("expected VALUES or a query");
    }
    ExpectEnd();
    return insert;
}

UpdateStatement Parser::ParseUpdateStatement() {
    UpdateStatement update;
    ExpectWord("UPDATE");
    update.table = ParseName();
    if (Peek().kind == TokenKind::Word && !IsReserved(Peek().text)) update.alias = Next().text;
    ExpectWord("SET");
    do {
        // 'SET (a, b) = ...' is refused before ParseName would fail on the bracket. Each
        // assignment pairs a column name, qualified or not, with its value.
        if (Peek().IsOp("(")) Fail("multi-column SET is not supported");
        Name column = ParseName();
        ExpectOp("=");
        update.assignments.emplace_back(std::move(column), ParseExpr());
    } while (AcceptOp(","));
    if (AcceptWord("WHERE")) update.where = ParseExpr();
    ExpectEnd();
    return update;
}

DeleteStatement Parser::ParseDeleteStatement() {
    DeleteStatement del;
    ExpectWord("DELETE");
    // FROM is optional, as in 'DELETE t WHERE ...'.
    AcceptWord("FROM");
    del.table = ParseName();
    if (Peek().kind == TokenKind::Word && !IsReserved(Peek().text)) del.alias = Next().text;
    if (AcceptWord("WHERE")) del.where = ParseExpr();
    ExpectEnd();
    return del;
}

ExprPtr Parser::ParseStandaloneExpr() {
    auto expr = ParseExpr();
    ExpectEnd();
    return expr;
}

ExprPtr Parser::ParseCallStatement() {
    const std::size_t first = pos_;
    // The node is made before the name is read, so its span starts at the procedure name. A call
    // without brackets, such as 'p;', has no arguments.
    auto call = Make(ExprKind::Function, first);
    call->name = ParseName();
    if (AcceptOp("(")) call = ParseFunctionArgs(std::move(call));
    ExpectEnd();
    return Finish(std::move(call));
}

// ---- expressions -----------------------------------------------------------

ExprPtr Parser::ParseExpr() { return ParseOr(); }

// Lowest precedence level. Each OR wraps the tree built so far as its left operand, so 'a OR b OR
// c' becomes OR(OR(a, b), c), and every node's span starts at a.
ExprPtr Parser::ParseOr() {
    const std::size_t first = pos_;
    auto left = ParseAnd();
    int chain = 0;
    while (AcceptWord("OR")) {
        if (++chain > kMaxChain) Fail("condition too long");
        auto node = Make(ExprKind::Binary, first);
        node->text = "OR";
        node->args.push_back(std::move(left));
        node->args.push_back(ParseAnd());
        left = Finish(std::move(node));
    }
    return left;
}

// Same left-deep shape as ParseOr but one level tighter, so 'a OR b AND c' groups as OR(a, AND(b,
// c)).
ExprPtr Parser::ParseAnd() {
    const std::size_t first = pos_;
    auto left = ParseNot();
    int chain = 0;
    while (AcceptWord("AND")) {
        if (++chain > kMaxChain) Fail("condition too long");
        auto node = Make(ExprKind::Binary, first);
        node->text = "AND";
        node->args.push_back(std::move(left));
        node->args.push_back(ParseNot());
        left = Finish(std::move(node));
    }
    return left;
}

// NOT applies either to another NOT or to a condition, so 'NOT a = b' becomes NOT(a = b). Each
// nested NOT costs one depth level, which bounds 'NOT NOT NOT ...'.
ExprPtr Parser::ParseNot() {
    const std::size_t first = pos_;
    if (AcceptWord("NOT")) {
        DepthGuard guard(*this);
        auto node = Make(ExprKind::Unary, first);
        node->text = "NOT";
        node->args.push_back(ParseNot());
        return Finish(std::move(node));
    }
    return ParseCondition();
}

// Reads one operand, then at most one comparison, IS [NOT] NULL, [NOT] LIKE, [NOT] IN or [NOT]
// BETWEEN. Conditions do not chain: in 'a = b = c' the second '=' is left for the caller.
ExprPtr Parser::ParseCondition() {
    const std::size_t first = pos_;
    auto left = ParseAdditive();
    const Token& token = Peek();

    static constexpr std::string_view kComparisons[] = {"=", "<>", "<", ">", "<=", ">="};
    for (std::string_view op : kComparisons) {
        if (!token.IsOp(op)) continue;
        Next();
        auto node = Make(ExprKind::Binary, first);
        node->text = std::string(op);
        node->args.push_back(std::move(left));
        // The right side is another additive operand. With ANY, SOME or ALL it is instead a
        // bracketed subquery or list, and the quantifier is stored upper-cased on the comparison
        // node.
        if (Peek().IsWord("ANY") || Peek().IsWord("SOME") || Peek().IsWord("ALL")) {
            node->quantifier = Upper(Next().text);
            // The subquery or tuple node spans from its opening bracket.
            const std::size_t listFirst = pos_;
            ExpectOp("(");
            if (StartsQuery()) {
                auto sub = Make(ExprKind::Subquery, listFirst);
                sub->query = ParseQuery();
                ExpectOp(")");
                node->args.push_back(Finish(std::move(sub)));
            } else {
                auto tuple = Make(ExprKind::Tuple, listFirst);
                do {
                    tuple->args.push_back(ParseExpr());
                } while (AcceptOp(","));
                ExpectOp(")");
                node->args.push_back(Finish(std::move(tuple)));
            }
        } else {
            node->args.push_back(ParseAdditive());
        }
        return Finish(std::move(node));
    }

    if (token.IsWord("IS")) {
        Next();
        auto node = Make(ExprKind::IsNull, first);
        node->negated = AcceptWord("NOT");
        ExpectWord("NULL");
        node->args.push_back(std::move(left));
        return Finish(std::move(node));
    }

    bool negated = false;
    // NOT is taken here only when LIKE, IN or BETWEEN follows; otherwise it is left unread.
    if (token.IsWord("NOT") && (Peek(1).IsWord("LIKE") || Peek(1).IsWord("IN") || Peek(1).IsWord("BETWEEN"))) {
        Next();
        negated = true;
    }
    if (AcceptWord("LIKE")) {
        auto node = Make(ExprKind::Like, first);
        node->negated = negated;
        node->args.push_back(std::move(left));
        node->args.push_back(ParseAdditive());
        // With ESCAPE the node has three arguments: the value, the pattern and the escape.
        if (AcceptWord("ESCAPE")) node->args.push_back(ParseAdditive());
        return Finish(std::move(node));
    }
    if (AcceptWord("IN")) {
        auto node = Make(ExprKind::In, first);
        node->negated = negated;
        node->args.push_back(std::move(left));
        ExpectOp("(");
        // For a subquery, the query is stored separately and args holds only the left operand. For
        // a list, args holds the left operand followed by each listed value, so 'x IN (1, 2)'
        // gives [x, 1, 2].
        if (StartsQuery()) {
            node->query = ParseQuery();
        } else {
            do {
                node->args.push_back(ParseExpr());
            } while (AcceptOp(","));
        }
        ExpectOp(")");
        return Finish(std::move(node));
    }
    if (AcceptWord("BETWEEN")) {
        auto node = Make(ExprKind::Between, first);
        node->negated = negated;
        node->args.push_back(std::move(left));
        // The bounds are additive operands, so this AND is consumed by BETWEEN and never reaches
        // ParseAnd. 'x BETWEEN 1 AND 2 AND y = 3' gives AND(BETWEEN(x, 1, 2), y = 3).
        node->args.push_back(ParseAdditive());
        ExpectWord("AND");
        node->args.push_back(ParseAdditive());
        return Finish(std::move(node));
    }
    return left;
}

// Left-deep like ParseOr, so 'a - b || c' gives ||(-(a, b), c). The limit is checked before the
// operator is read, so at most kMaxChain operators join at this level.
ExprPtr Parser::ParseAdditive() {
    const std::size_t first = pos_;
    auto left = ParseMultiplicative();
    for (int chain = 0;; ++chain) {
        const Token& token = Peek();
        if (!(token.IsOp("+") || token.IsOp("-") || token.IsOp("||"))) break;
        if (chain >= kMaxChain) Fail("expression too long");
        const std::string op = Next().text;
        auto node = Make(ExprKind::Binary, first);
        node->text = op;
        node->args.push_back(std::move(left));
        node->args.push_back(ParseMultiplicative());
        left = Finish(std::move(node));
    }
    return left;
}

// Same as ParseAdditive but for * and /, which bind tighter, so 'a + b * c' gives +(a, *(b, c)).
ExprPtr Parser::ParseMultiplicative() {
    const std::size_t first = pos_;
    auto left = ParseUnary();
    for (int chain = 0;; ++chain) {
        const Token& token = Peek();
        if (!(token.IsOp("*") || token.IsOp("/"))) break;
        if (chain >= kMaxChain) Fail("expression too long");
        const std::string op = Next().text;
        auto node = Make(ExprKind::Binary, first);
        node->text = op;
        node->args.push_back(std::move(left));
        node->args.push_back(ParseUnary());
        left = Finish(std::move(node));
    }
    return left;
}

ExprPtr Parser::ParseUnary() {
    const std::size_t first = pos_;
    // Signs and PRIOR stack recursively, and each costs one depth level. PRIOR is stored
    // upper-cased, just like the signs. Example: '- - x' nests two Unary nodes.
    if (Peek().IsOp("-") || Peek().IsOp("+") || Peek().IsWord("PRIOR")) {
        DepthGuard guard(*this);
        auto node = Make(ExprKind::Unary, first);
        node->text = Upper(Next().text);
        node->args.push_back(ParseUnary());
        return Finish(std::move(node));
    }
    return ParsePrimary();
}

ExprPtr Parser::ParsePrimary() {
    // One depth level per primary. The guard stays held while the brackets, subqueries, CASE parts
    // and call arguments beneath it are parsed.
    DepthGuard guard(*this);
    const std::size_t first = pos_;
    const Token& token = Peek();
    // Literals and binds keep their token text. A lone outer-join mark or the End token fails, and
    // because Fail never returns, those cases do not fall through.
    switch (token.kind) {
        case TokenKind::String: {
            Next();
            auto node = Make(ExprKind::String, first);
            node->text = token.text;
            return Finish(std::move(node));
        }
        case TokenKind::Number: {
            Next();
            auto node = Make(ExprKind::Number, first);
            node->text = token.text;
            return Finish(std::move(node));
        }
        case TokenKind::Bind: {
            Next();
            auto node = Make(ExprKind::Bind, first);
            node->text = token.text;
            return Finish(std::move(node));
        }
        case TokenKind::OuterMark: Fail("misplaced outer-join mark (+)");
        case TokenKind::End: Fail("expected an expression");
        default: break;
    }

    // After '(' three shapes are told apart: a subquery; a tuple, when a comma follows the first
    // expression; and a plain bracketed expression, kept as a Paren node.
    if (token.IsOp("(")) {
        Next();
        if (StartsQuery()) {
            auto node = Make(ExprKind::Subquery, first);
            node->query = ParseQuery();
            ExpectOp(")");
            return Finish(std::move(node));
        }
        auto inner = ParseExpr();
        if (Peek().IsOp(",")) {
            auto tuple = Make(ExprKind::Tuple, first);
            tuple->args.push_back(std::move(inner));
            while (AcceptOp(",")) tuple->args.push_back(ParseExpr());
            ExpectOp(")");
            return Finish(std::move(tuple));
        }
        ExpectOp(")");
        auto node = Make(ExprKind::Paren, first);
        node->args.push_back(std::move(inner));
        return Finish(std::move(node));
    }
    if (token.IsOp("*")) {
        Next();
        return Finish(Make(ExprKind::Star, first));
    }
    if (token.kind == TokenKind::Word) {
        if (token.IsWord("NULL")) {
            Next();
            return Finish(Make(ExprKind::Null, first));
        }
        if (token.IsWord("CASE")) return ParseCase();
        if (token.IsWord("EXISTS")) {
            Next();
            auto node = Make(ExprKind::Exists, first);
            ExpectOp("(");
            if (!StartsQuery()) Fail("expected a subquery after EXISTS");
            node->query = ParseQuery();
            ExpectOp(")");
            return Finish(std::move(node));
        }
        // DATE or TIMESTAMP followed by a string is a typed literal, and both tokens are kept raw.
        // Without a following string, the word is read as a name below.
        if ((token.IsWord("DATE") || token.IsWord("TIMESTAMP")) && Peek(1).kind == TokenKind::String) {
            auto node = Make(ExprKind::Raw, first);
            node->raw.push_back(Next());
            node->raw.push_back(Next());
            return Finish(std::move(node));
        }
        if (token.IsWord("INTERVAL")) Fail("INTERVAL literals are not supported");
    }
    // From here on, only words and quoted identifiers can start a name.
    if (token.kind != TokenKind::Word && token.kind != TokenKind::QuotedIdent) Fail("expected an expression");

    Name name;
    name.push_back(ParseNamePart());
    // Unlike ParseName, this loop takes '.*' itself, producing a qualified star such as 't.*'
    // whose name is [t].
    while (Peek().IsOp(".")) {
        Next();
        if (Peek().IsOp("*")) {
            Next();
            auto star = Make(ExprKind::Star, first);
            star->name = std::move(name);
            return Finish(std::move(star));
        }
        name.push_back(ParseNamePart());
    }
    // A mark right after a name makes an outer-join column, as in 'b.id (+)'. This is the only
    // place a mark is accepted.
    if (Peek().kind == TokenKind::OuterMark) {
        Next();
        auto column = Make(ExprKind::Column, first);
        column->name = std::move(name);
        column->outerMark = true;
        return Finish(std::move(column));
    }
    // A bracket after the name makes a call, and the full dotted name becomes the function name.
    if (AcceptOp("(")) {
        auto call = Make(ExprKind::Function, first);
        call->name = std::move(name);
        return Finish(ParseFunctionArgs(std::move(call)));
    }
    auto column = Make(ExprKind::Column, first);
    column->name = std::move(name);
    return Finish(std::move(column));
}

// Collects every token up to the ')' that closes the current bracket, tracking nested brackets;
// that ')' is consumed but not returned. Example: after 'CAST(' the input 'x AS NUMBER(10))' gives
// x AS NUMBER ( 10 ). Reaching End fails with "expected ')'".
std::vector<Token> Parser::ParseRawUntilClose() {
    std::vector<Token> raw;
    int depth = 0;
    for (;;) {
        const Token& token = Peek();
        if (token.kind == TokenKind::End) Fail("expected ')'");
        if (token.IsOp(")") && depth == 0) {
            Next();
            return raw;
        }
        if (token.IsOp("(")) ++depth;
        if (token.IsOp(")")) --depth;
        raw.push_back(Next());
    }
}

// After the opening bracket of a call.
ExprPtr Parser::ParseFunctionArgs(ExprPtr call) {
    const std::string upper = Upper(call->name.back().text);
    // Only unqualified CAST, EXTRACT, TRIM and TREAT keep raw tokens, because their arguments are
    // separated by keywords rather than commas. A qualified name such as 'p.TRIM' parses normally.
    if (call->name.size() == 1 && (upper == "CAST" || upper == "EXTRACT" || upper == "TRIM" || upper == "TREAT")) {
        call->raw = ParseRawUntilClose();
        call->rawArgs = true;
    } else if (AcceptOp(")")) {
        // no arguments
    } else if (Peek().IsOp("*") && Peek(1).IsOp(")")) {
        Next();
        Next();
        call->star = true;
    } else {
        if (AcceptWord("DISTINCT") || AcceptWord("UNIQUE"))
            call->distinct = true;
        else
            AcceptWord("ALL");
        do {
            const std::size_t argFirst = pos_;
            // A name directly followed by '=>' is a named argument. It is stored as a Named node
            // whose name is that part and whose one argument is the value.
            if ((Peek().kind == TokenKind::Word || Peek().kind == TokenKind::QuotedIdent) && Peek(1).IsOp("=>")) {
                auto named = Make(ExprKind::Named, argFirst);
                named->name.push_back(ParseNamePart());
                Next();  // =>
                named->args.push_back(ParseExpr());
                call->args.push_back(Finish(std::move(named)));
            } else {
                call->args.push_back(ParseExpr());
            }
        } while (AcceptOp(","));
        ExpectOp(")");
    }
    // An analytic OVER clause is kept as raw tokens without its brackets, whichever argument form
    // came before it.
    if (Peek().IsWord("OVER") && Peek(1).IsOp("(")) {
        Next();
        Next();
        call->over = ParseRawUntilClose();
        call->hasOver = true;
    }
    return call;
}

// Layout of args: the operand first when hasOperand is set, then each WHEN value followed by its
// THEN result, then the ELSE result when hasElse is set. Example: CASE x WHEN 1 THEN 2 ELSE 3 END
// gives [x, 1, 2, 3].
ExprPtr Parser::ParseCase() {
    const std::size_t first = pos_;
    ExpectWord("CASE");
    auto node = Make(ExprKind::Case, first);
    if (!Peek().IsWord("WHEN")) {
        node->hasOperand = true;
        node->args.push_back(ParseExpr());
    }
    // At least one WHEN is required, with or without an operand.
    if (!Peek().IsWord("WHEN")) Fail("expected WHEN");
    while (AcceptWord("WHEN")) {
        node->args.push_back(ParseExpr());
        ExpectWord("THEN");
        node->args.push_back(ParseExpr());
    }
    if (AcceptWord("ELSE")) {
        node->hasElse = true;
        node->args.push_back(ParseExpr());
    }
    ExpectWord("END");
    return Finish(std::move(node));
}

}  // namespace velmora::dialect
