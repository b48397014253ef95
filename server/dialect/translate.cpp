/*
 * Turns one Oracle statement text into a translation result. The text is lexed, checked for
 * balanced brackets and split into statements at ';', with a BEGIN or DECLARE block kept whole;
 * only a single statement is accepted. The statement's kind then picks the route. Queries and DML
 * go through Parser and Emitter, COMMIT and ROLLBACK are checked and kept, blocks are split into
 * items translated one by one, and anything else is emitted token by token without parsing. Parse
 * and translate errors become a refused result through one helper that clears the output fields.
 */
#include <algorithm>

#include "server/dialect/dialect.h"
#include "server/dialect/emitter.h"
#include "server/dialect/lexer.h"
#include "server/dialect/parser.h"

namespace velmora::dialect {

namespace {

// The token range of one statement; begin is its first token.
struct Segment {
    std::size_t begin = 0;
    std::size_t end = 0;  // exclusive, without the closing ';'
};

bool IsBlockStart(const Token& token) { return token.IsWord("BEGIN") || token.IsWord("DECLARE"); }

// Index of the END that closes the block opened at `begin`, counting the
// PL/SQL constructs that also close with END.
std::size_t FindBlockEnd(const std::vector<Token>& tokens, std::size_t begin) {
    // Counts BEGIN, CASE, IF and LOOP as opening a construct and END as closing one; the END that
    // brings the depth back to zero is returned. DECLARE opens nothing, so a block that starts at
    // DECLARE closes with the END matching its BEGIN. Example: 'BEGIN IF a THEN NULL; END IF; END'
    // goes to depth 1, then 2, back to 1 at END IF, and returns the last END.
    long depth = 0;
    for (std::size_t k = begin; k < tokens.size() && tokens[k].kind != TokenKind::End; ++k) {
        const Token& token = tokens[k];
        // An IF or LOOP right after END closes a construct, as in END IF, and must not open
        // another.
        const bool afterEnd = k > 0 && tokens[k - 1].IsWord("END");
        if (token.IsWord("BEGIN") || token.IsWord("CASE") ||
            ((token.IsWord("IF") || token.IsWord("LOOP")) && !afterEnd)) {
            ++depth;
        } else if (token.IsWord("END")) {
            if (--depth == 0) return k;
            // The word after END is skipped when it names the construct being closed, so END CASE
            // counts once. The loop stops before the End token, so tokens[k + 1] always exists.
            const Token& next = tokens[k + 1];
            if (next.IsWord("IF") || next.IsWord("LOOP") || next.IsWord("CASE")) ++k;
        }
    }
    // Both callers in this file catch this: CountStatements counts the text as one statement, and
    // Translate refuses it.
    throw ParseError("PL/SQL block without its closing END");
}

std::vector<Segment> SplitStatements(const std::vector<Token>& tokens) {
    // Lone ';' tokens are skipped, so 'a;;b;' gives two segments, and an empty or all-';' text
    // gives none. A block segment runs through its END and optional label, and the loop then skips
    // the ';' after it. Any other statement runs up to the next ';' or the End token.
    std::vector<Segment> segments;
    const std::size_t last = tokens.size() - 1;  // the End token
    std::size_t i = 0;
    while (i < last) {
        if (tokens[i].IsOp(";")) {
            ++i;
            continue;
        }
        Segment segment{i, i};
        if (IsBlockStart(tokens[i])) {
            // The label must be an unreserved word; a reserved word after END is left to start the
            // next segment.
            std::size_t k = FindBlockEnd(tokens, i) + 1;
            // END may carry the block's label.
            if (k < last && tokens[k].kind == TokenKind::Word && !Parser::IsReserved(tokens[k].text)) ++k;
            segment.end = k;
            i = k;
        } else {
            while (i < last && !tokens[i].IsOp(";")) ++i;
            segment.end = i;
        }
        segments.push_back(segment);
    }
    return segments;
}

// Leading ';' tokens are skipped, and a SELECT behind any number of '(' counts as a query. Every
// other kind is decided by the first word alone, and an empty range is Other.
StatementKind KindOf(const std::vector<Token>& tokens, std::size_t at) {
    while (at < tokens.size() && tokens[at].IsOp(";")) ++at;
    std::size_t k = at;
    while (k < tokens.size() && tokens[k].IsOp("(")) ++k;
    if (k < tokens.size() && tokens[k].IsWord("SELECT")) return StatementKind::Select;
    if (at >= tokens.size()) return StatementKind::Other;
    const Token& token = tokens[at];
    if (token.IsWord("INSERT")) return StatementKind::Insert;
    if (token.IsWord("UPDATE")) return StatementKind::Update;
    if (token.IsWord("DELETE")) return StatementKind::Delete;
    if (token.IsWord("COMMIT")) return StatementKind::Commit;
    if (token.IsWord("ROLLBACK")) return StatementKind::Rollback;
    if (IsBlockStart(token)) return StatementKind::Block;
    return StatementKind::Other;
}

// Flags any word, in any letter case, that starts with EACCOUNT_ or contains PASSW. Quoted
// identifiers and literals are not examined.
bool MentionsSecret(const std::vector<Token>& tokens) {
    return std::any_of(tokens.begin(), tokens.end(), [](const Token& token) {
        if (token.kind != TokenKind::Word) return false;
        const std::string word = Upper(token.text);
        return word.rfind("EACCOUNT_", 0) == 0 || word.find("PASSW") != std::string::npos;
    });
}

bool HasMarkToken(const std::vector<Token>& tokens, Segment segment) {
    for (std::size_t i = segment.begin; i < segment.end; ++i)
        if (tokens[i].kind == TokenKind::OuterMark) return true;
    return false;
}

// COMMIT [WORK] and ROLLBACK [WORK]; the server owns savepoints.
std::string TransactionEnd(const std::vector<Token>& tokens, Segment segment, const char* keyword) {
    // 'COMMIT WORK' is treated like a single token and returns COMMIT, and any other extra token
    // is refused. The first word is not checked here because KindOf has already matched it.
    std::size_t length = segment.end - segment.begin;
    if (length == 2 && tokens[segment.begin + 1].IsWord("WORK")) length = 1;
    if (length != 1) throw TranslateError(std::string("only a plain ") + keyword + " is accepted");
    return keyword;
}

std::string EmitDml(StatementKind kind, const std::vector<Token>& tokens, Segment segment, Emitter& emitter) {
    // The parser is bounded to the segment, so its ExpectEnd sees End where the segment stops. The
    // caller makes the emitter so that it can read the bind and column names afterwards.
    Parser parser(tokens, segment.begin, segment.end);
    switch (kind) {
        case StatementKind::Select: {
            auto query = parser.ParseQueryStatement();
            return emitter.EmitQuery(*query, true);
        }
        case StatementKind::Insert: {
            auto insert = parser.ParseInsertStatement();
            return emitter.EmitInsert(insert);
        }
        case StatementKind::Update: {
            auto update = parser.ParseUpdateStatement();
            return emitter.EmitUpdate(update);
        }
        case StatementKind::Delete: {
            auto del = parser.ParseDeleteStatement();
            return emitter.EmitDelete(del);
        }
        default: throw TranslateError("not a data statement");
    }
}

// Unquoted parts are upper-cased, quoted ones are kept as written, and the parts are joined by
// dots: pkg."Run" gives PKG.Run.
std::string JoinName(const Name& name) {
    std::string out;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (i) out += '.';
        out += name[i].quoted ? name[i].text : Upper(name[i].text);
    }
    return out;
}

BlockItem TranslateBlockItem(const std::vector<Token>& tokens, Segment segment) {
    BlockItem item;
    const Token& first = tokens[segment.begin];
    const std::size_t length = segment.end - segment.begin;

    // A lone NULL is the empty statement; KindOf would class it as Other.
    if (first.IsWord("NULL") && length == 1) {
        item.kind = BlockItemKind::Null;
        return item;
    }
    const StatementKind kind = KindOf(tokens, segment.begin);
    if (kind == StatementKind::Commit) {
        item.kind = BlockItemKind::Commit;
        item.sql = TransactionEnd(tokens, segment, "COMMIT");
        return item;
    }
    if (kind == StatementKind::Rollback) {
        item.kind = BlockItemKind::Rollback;
        item.sql = TransactionEnd(tokens, segment, "ROLLBACK");
        return item;
    }
    if (kind == StatementKind::Insert || kind == StatementKind::Update || kind == StatementKind::Delete) {
        // Each DML item gets its own emitter over its segment, so bindNames lists only that item's
        // binds.
        Emitter emitter(tokens, segment.begin, segment.end);
        item.kind = BlockItemKind::Statement;
        item.statementKind = kind;
        item.sql = EmitDml(kind, tokens, segment, emitter);
        item.bindNames = emitter.BindNames();
        return item;
    }
    // A SELECT reaches this list because only transaction ends and DML are handled above it.
    static constexpr std::string_view kUnsupported[] = {
        "IF",      "LOOP", "FOR",   "WHILE", "BEGIN",  "DECLARE", "EXCEPTION", "RAISE", "RETURN", "GOTO", "EXIT",
        "EXECUTE", "OPEN", "FETCH", "CLOSE", "SELECT", "CASE",    "SAVEPOINT", "SET",   "LOCK",   "MERGE"};
    for (std::string_view word : kUnsupported)
        if (first.IsWord(word)) throw TranslateError(std::string(word) + " is not supported inside a block");
    // After the keyword checks, what is left must start with a name: either an assignment target
    // or a procedure.
    if (first.kind != TokenKind::Word && first.kind != TokenKind::QuotedIdent)
        throw TranslateError("unsupported statement inside a block");

    // The first ':=' splits the target from the value. Each side is parsed as its own range, so
    // the target must read as one column expression, such as 'a.b'.
    std::size_t assign = segment.end;
    for (std::size_t i = segment.begin; i < segment.end; ++i)
        if (tokens[i].IsOp(":=")) {
            assign = i;
            break;
        }

    // One emitter serves both the assignment path and the call path, and it collects every bind it
    // emits for bindNames.
    Emitter emitter(tokens, segment.begin, segment.end);
    if (assign != segment.end) {
        // The two parsers stop at the ':=' and at the segment end respectively, and each sees End
        // there.
        Parser target(tokens, segment.begin, assign);
        auto variable = target.ParseStandaloneExpr();
        if (variable->kind != ExprKind::Column || variable->outerMark)
            throw TranslateError("the target of := must be a variable");
        Parser valueParser(tokens, assign + 1, segment.end);
        auto value = valueParser.ParseStandaloneExpr();
        const Expr& bare = *value;
        item.kind = BlockItemKind::Assignment;
        item.variable = JoinName(variable->name);
        if (HasOuterMark(bare)) throw TranslateError("misplaced outer-join mark (+)");
        item.valueSql = emitter.EmitExpr(*value);
        // NULL and an empty string literal both set valueIsNull. valueLiteral is assigned only for
        // a non-empty string or a number.
        item.valueIsNull = bare.kind == ExprKind::Null || (bare.kind == ExprKind::String && bare.text.empty());
        if ((bare.kind == ExprKind::String && !bare.text.empty()) || bare.kind == ExprKind::Number)
            item.valueLiteral = bare.text;
        item.bindNames = emitter.BindNames();
        return item;
    }

    Parser parser(tokens, segment.begin, segment.end);
    // With no ':=', the item must be a procedure call: a name with optional bracketed arguments
    // and nothing after it.
    auto call = parser.ParseCallStatement();
    // CAST, EXTRACT, TRIM and TREAT keep their arguments as raw text: they
    // are expressions, and as a call statement they would lose them.
    if (call->rawArgs) throw TranslateError(JoinName(call->name) + " is not a procedure");
    item.kind = BlockItemKind::Call;
    item.procedure = JoinName(call->name);
    // Each argument, named or positional, is checked for a stray outer-join mark before it is
    // emitted.
    for (auto& arg : call->args) {
        if (HasOuterMark(*arg)) throw TranslateError("misplaced outer-join mark (+)");
        item.arguments.push_back(emitter.EmitCallArgument(*arg));
    }
    std::string list;
    for (std::size_t i = 0; i < item.arguments.size(); ++i) list += (i ? ", " : "") + item.arguments[i];
    // The stored routines live in schema dt.
    Name qualified = call->name;
    // Only a one-part name gets dt prepended; a qualified name such as 'pkg.p' is kept as given.
    if (qualified.size() == 1) qualified.insert(qualified.begin(), NamePart{"dt", false});
    item.sql = "CALL " + emitter.EmitName(qualified) + "(" + list + ")";
    item.bindNames = emitter.BindNames();
    return item;
}

// The body runs from just after BEGIN to the matching END, so a trailing label is ignored. It is
// cut at every ';' without regard to nesting, and nested constructs are refused item by item.
// Empty pieces are skipped and not counted. Any error is rethrown with the statement's 1-based
// number: in 'BEGIN NULL;; x := 1; END', x := 1 is statement 2.
std::vector<BlockItem> TranslateBlock(const std::vector<Token>& tokens, Segment segment) {
    if (tokens[segment.begin].IsWord("DECLARE")) throw TranslateError("DECLARE sections are not supported in blocks");
    const std::size_t end = FindBlockEnd(tokens, segment.begin);
    std::vector<BlockItem> items;
    std::size_t i = segment.begin + 1;
    std::size_t number = 0;
    while (i < end) {
        std::size_t j = i;
        while (j < end && !tokens[j].IsOp(";")) ++j;
        if (j > i) {
            ++number;
            try {
                items.push_back(TranslateBlockItem(tokens, Segment{i, j}));
            } catch (const std::exception& e) {
                throw TranslateError("block statement " + std::to_string(number) + ": " + e.what());
            }
        }
        // Steps past the ';'. For the last piece j equals end, so the loop stops.
        i = j + 1;
    }
    return items;
}

}  // namespace

std::string_view StatementKindName(StatementKind kind) {
    switch (kind) {
        case StatementKind::Select: return "SELECT";
        case StatementKind::Insert: return "INSERT";
        case StatementKind::Update: return "UPDATE";
        case StatementKind::Delete: return "DELETE";
        case StatementKind::Commit: return "COMMIT";
        case StatementKind::Rollback: return "ROLLBACK";
        case StatementKind::Block: return "BLOCK";
        case StatementKind::Other: return "OTHER";
    }
    // This return covers values outside the enumeration.
    return "OTHER";
}

std::string_view BlockItemKindName(BlockItemKind kind) {
    switch (kind) {
        case BlockItemKind::Assignment: return "ASSIGNMENT";
        case BlockItemKind::Call: return "CALL";
        case BlockItemKind::Statement: return "STATEMENT";
        case BlockItemKind::Commit: return "COMMIT";
        case BlockItemKind::Rollback: return "ROLLBACK";
        case BlockItemKind::Null: return "NULL";
    }
    // This return covers values outside the enumeration.
    return "NULL";
}

StatementKind Classify(std::string_view oracleSql) {
    const LexResult lexed = Lex(oracleSql);
    // A text the lexer rejects is classed as Other rather than reported.
    if (!lexed.ok) return StatementKind::Other;
    return KindOf(lexed.tokens, 0);
}

std::size_t CountStatements(std::string_view oracleSql) {
    const LexResult lexed = Lex(oracleSql);
    // A lexer failure counts as zero statements.
    if (!lexed.ok) return 0;
    try {
        return SplitStatements(lexed.tokens).size();
    } catch (const ParseError&) {
        return 1;  // an unclosed block is still one (broken) statement
    }
}

bool HasSeveralStatements(std::string_view oracleSql) { return CountStatements(oracleSql) > 1; }

TranslateResult Translate(std::string_view oracleSql) {
    TranslateResult result;
    // Clears every output field and returns a copy of the result; kind and carriesSecret keep
    // whatever was already set.
    auto refuse = [&](std::string why) {
        result.ok = false;
        result.error = std::move(why);
        result.sql.clear();
        result.items.clear();
        result.bindNames.clear();
        result.columnNames.clear();
        return result;
    };

    const LexResult lexed = Lex(oracleSql);
    if (!lexed.ok) return refuse(lexed.error);
    const std::vector<Token>& tokens = lexed.tokens;
    // Set before any later refusal, and refuse leaves it alone, so a refused text still reports
    // whether it mentions a secret.
    result.carriesSecret = MentionsSecret(tokens);
    // A non-empty message from CheckParentheses refuses the text.
    if (std::string unbalanced = CheckParentheses(tokens); !unbalanced.empty()) return refuse(unbalanced);

    std::vector<Segment> segments;
    try {
        segments = SplitStatements(tokens);
    } catch (const ParseError& e) {
        return refuse(e.what());
    }
    if (segments.empty()) return refuse("empty statement");
    // Only one statement per text is accepted; extra ';' tokens alone do not count as a second
    // statement.
    if (segments.size() > 1) return refuse("several statements in one text are not accepted");
    const Segment segment = segments.front();
    result.kind = KindOf(tokens, segment.begin);

    try {
        switch (result.kind) {
            // A block fills items instead of sql.
            case StatementKind::Block: result.items = TranslateBlock(tokens, segment); break;
            case StatementKind::Commit: result.sql = TransactionEnd(tokens, segment, "COMMIT"); break;
            case StatementKind::Rollback: result.sql = TransactionEnd(tokens, segment, "ROLLBACK"); break;
            case StatementKind::Select:
            case StatementKind::Insert:
            case StatementKind::Update:
            case StatementKind::Delete: {
                Emitter emitter(tokens, segment.begin, segment.end);
                // Only a ParseError falls back to pass-through. A TranslateError from the emitter
                // reaches the outer handler and refuses the text.
                try {
                    result.sql = EmitDml(result.kind, tokens, segment, emitter);
                    result.bindNames = emitter.BindNames();
                    result.columnNames = emitter.ColumnNames();
                } catch (const ParseError& e) {
                    // Not understood: hand it on token by token for PostgreSQL to
                    // judge, unless it needs a rewrite only the parser can do.
                    if (HasMarkToken(tokens, segment))
                        return refuse(std::string("cannot rebuild the outer join: ") + e.what());
                    // A fresh emitter is used, so binds gathered during the failed attempt are not
                    // reported.
                    Emitter raw(tokens, segment.begin, segment.end);
                    result.sql = raw.EmitRaw(std::vector<Token>(tokens.begin() + static_cast<long>(segment.begin),
                                                                tokens.begin() + static_cast<long>(segment.end)));
                    result.bindNames = raw.BindNames();
                    result.columnNames.clear();
                    result.passedThrough = true;
                }
                break;
            }
            case StatementKind::Other: {
                // Statements of any other kind are never parsed: their tokens are emitted as they
                // stand and marked as passed through.
                Emitter raw(tokens, segment.begin, segment.end);
                result.sql = raw.EmitRaw(std::vector<Token>(tokens.begin() + static_cast<long>(segment.begin),
                                                            tokens.begin() + static_cast<long>(segment.end)));
                result.bindNames = raw.BindNames();
                result.passedThrough = true;
                break;
            }
        }
    } catch (const std::exception& e) {
        // Any exception from block, transaction or emitter work becomes the refusal message.
        return refuse(e.what());
    }
    result.ok = true;
    return result;
}

}  // namespace velmora::dialect
