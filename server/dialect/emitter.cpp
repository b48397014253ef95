/*
 * Turns the parser's tree for Oracle queries, DML and expressions into PostgreSQL text. An Emitter
 * is built over the statement's tokens and numbers every bind variable in textual order before
 * anything is printed. EmitQuery, EmitInsert, EmitUpdate and EmitDelete then walk the tree;
 * EmitCore runs ExtractRownum and RewriteOuterJoins on each select core before printing it, so
 * emitting changes the tree. EmitExpr dispatches on expression kind, with PrecedenceOf and Child
 * adding only the parentheses needed and InferType choosing date or number rewrites. The top-level
 * select's output names are kept in columnNames_ for ORDER BY, and anything not translated raises
 * TranslateError.
 */
#include "server/dialect/emitter.h"

#include <algorithm>
#include <set>

#include "server/dialect/parser.h"

namespace velmora::dialect {

namespace {

// PostgreSQL precedence, loosest first; atoms bind tightest.
enum Precedence : int {
    kOr = 1,
    kAnd = 2,
    kNot = 3,
    kIs = 4,
    kCompare = 5,
    kLikeInBetween = 6,
    kOtherOp = 7,
    kAdd = 8,
    kMul = 9,
    kUnary = 10,
    kAtom = 11,
};

// Maps an expression to the Precedence rank Child compares against; any binary operator not listed
// (=, <>, <, >= and so on) ranks as a comparison.
int PrecedenceOf(const Expr& expr) {
    switch (expr.kind) {
        case ExprKind::Binary:
            if (expr.text == "OR") return kOr;
            if (expr.text == "AND") return kAnd;
            if (expr.text == "+" || expr.text == "-") return kAdd;
            if (expr.text == "*" || expr.text == "/") return kMul;
            // A || chain is printed as a concat(...) call, which never needs parentheses around
            // it, so it ranks as an atom.
            if (expr.text == "||") return kAtom;  // becomes concat(...)
            return kCompare;
        case ExprKind::Unary: return expr.text == "NOT" ? kNot : kUnary;
        case ExprKind::IsNull: return kIs;
        case ExprKind::Like:
        case ExprKind::In:
        case ExprKind::Between: return kLikeInBetween;
        default: return kAtom;
    }
}

// Words PostgreSQL reserves that Oracle lets a column or table be called.
const WordList kPgReserved = {
    "ANALYSE",       "ANALYZE",        "ARRAY",        "ASYMMETRIC",
    "AUTHORIZATION", "BINARY",         "BOTH",         "CAST",
    "CHECK",         "COLLATE",        "COLLATION",    "COLUMN",
    "CONCURRENTLY",  "CONSTRAINT",     "CREATE",       "CURRENT_CATALOG",
    "CURRENT_ROLE",  "CURRENT_SCHEMA", "CURRENT_TIME", "CURRENT_USER",
    "DEFAULT",       "DEFERRABLE",     "DO",           "FALSE",
    "FETCH",         "FOREIGN",        "FREEZE",       "GRANT",
    "ILIKE",         "INITIALLY",      "ISNULL",       "LATERAL",
    "LEADING",       "LIMIT",          "LOCALTIME",    "NOTNULL",
    "OFFSET",        "ONLY",           "OVERLAPS",     "PLACING",
    "PRIMARY",       "REFERENCES",     "SESSION_USER", "SIMILAR",
    "SYMMETRIC",     "TABLE",          "TABLESAMPLE",  "TO",
    "TRAILING",      "TRUE",           "VARIADIC",     "VERBOSE",
    "WINDOW",
};

// Used only for a name's first part or a bare name; EmitIdentifier skips the check after a dot,
// where PostgreSQL accepts reserved words as column labels.
bool IsPgReserved(std::string_view word) { return kPgReserved.Contains(word); }

// True for text that starts with A-Z and holds only A-Z, digits, '_' and '$'; lower-case letters
// fail, so "abc" and "" are both false.
bool IsPlainUpperIdentifier(std::string_view text) {
    if (text.empty()) return false;
    if (!(text[0] >= 'A' && text[0] <= 'Z')) return false;
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$'; });
}

// Matches a one-part, unquoted column reference spelled as the word in any case, so ROWNUM and
// rownum match but "ROWNUM" in quotes or T.ROWNUM do not.
bool IsUnquotedWord(const Expr& expr, std::string_view word) {
    return expr.kind == ExprKind::Column && expr.name.size() == 1 && !expr.name[0].quoted &&
           EqualsNoCase(expr.name[0].text, word);
}

// Digits only and not all zeros: "5" and "007" pass, "0", "00", "1.5" and an empty text fail
// (all_of is true on empty but find_first_not_of then finds nothing).
bool IsPositiveIntegerLiteral(const Expr& expr) {
    if (expr.kind != ExprKind::Number) return false;
    if (!std::all_of(expr.text.begin(), expr.text.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
    return expr.text.find_first_not_of('0') != std::string::npos;
}

// Follows Paren nodes through their single argument, so ((x)) yields x; the returned reference
// points into the original tree.
const Expr& Unparen(const Expr& expr) {
    const Expr* e = &expr;
    while (e->kind == ExprKind::Paren) e = e->args[0].get();
    return *e;
}

// Plain string join with no separator before the first part; an empty vector gives an empty
// string.
std::string Join(const std::vector<std::string>& parts, const std::string& separator) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i) out += separator;
        out += parts[i];
    }
    return out;
}

// Oracle date-format units TRUNC knows, as date_trunc fields.
std::string TruncUnit(const std::string& format) {
    // Matching is case-insensitive; an unknown unit returns an empty string, which the TRUNC
    // branch of EmitFunction turns into a TranslateError.
    const std::string f = Upper(format);
    if (f == "DD" || f == "DDD" || f == "J") return "day";
    if (f == "MM" || f == "MON" || f == "MONTH" || f == "RM") return "month";
    if (f == "YYYY" || f == "YYY" || f == "YY" || f == "Y" || f == "YEAR" || f == "SYYYY" || f == "SYEAR" ||
        f == "RRRR" || f == "RR")
        return "year";
    if (f == "Q") return "quarter";
    if (f == "HH" || f == "HH12" || f == "HH24") return "hour";
    if (f == "MI") return "minute";
    // All Oracle week-style units collapse to PostgreSQL's ISO week, which starts on Monday.
    if (f == "IW" || f == "WW" || f == "W" || f == "D" || f == "DY" || f == "DAY") return "week";
    if (f == "CC" || f == "SCC") return "century";
    return {};
}

// Substring test on the upper-cased format: "DD/MM/YYYY HH24:MI" is true, "DD/MM/YYYY" is false.
// TO_DATE uses it to choose between to_date and to_timestamp.
bool FormatHasTime(const std::string& format) {
    const std::string f = Upper(format);
    return f.find("HH") != std::string::npos || f.find("MI") != std::string::npos || f.find("SS") != std::string::npos;
}

}  // namespace

// Walks the format left to right, copying it unchanged except for the codes below. Example:
// "DD/MM/RRRR HH24:MI:SS.FF3" becomes "DD/MM/YYYY HH24:MI:SS.MS".
std::string MapFormatModel(const std::string& oracleFormat) {
    // Oracle and PostgreSQL agree on DD, MM, YYYY, HH24, MI, SS, MON, DAY, FM
    // and quoted text; only a few codes differ.
    std::string out;
    // Matching uses the upper-cased copy so "rrrr" is recognised, while unmatched characters are
    // copied from the original to keep their case.
    const std::string upper = Upper(oracleFormat);
    std::size_t i = 0;
    while (i < oracleFormat.size()) {
        // Double-quoted text is copied verbatim including its quotes; an unterminated quote copies
        // the rest of the format as is.
        if (oracleFormat[i] == '"') {
            const std::size_t close = oracleFormat.find('"', i + 1);
            const std::size_t stop = close == std::string::npos ? oracleFormat.size() : close + 1;
            out += oracleFormat.substr(i, stop - i);
            i = stop;
            continue;
        }
        // compare on a shorter remaining tail simply fails, so a code near the end never reads
        // past the string.
        auto starts = [&](std::string_view code) { return upper.compare(i, code.size(), code) == 0; };
        // RRRR must be tried before RR, or "RRRR" would become "YYYY" only by luck of two RR
        // matches turning into "YYYY"; the longer code first keeps one rewrite per code.
        if (starts("RRRR")) {
            out += "YYYY";
            i += 4;
        } else if (starts("RR")) {
            out += "YY";
            i += 2;
        } else if (starts("SSSSS")) {
            out += "SSSS";
            i += 5;
        } else if (starts("FF") && i + 2 < oracleFormat.size() && oracleFormat[i + 2] >= '1' &&
                   oracleFormat[i + 2] <= '9') {
            out += oracleFormat[i + 2] <= '3' ? "MS" : "US";
            i += 3;
        } else if (starts("FF")) {
            out += "US";
            i += 2;
        } else {
            out += oracleFormat[i++];
        }
    }
    return out;
}

// Both engines fold unquoted names, Oracle to upper and PostgreSQL to lower, so a quoted all-upper
// plain name means the same as the unquoted one and is printed bare. Reserved words before any
// dot, and names with '#', which PostgreSQL does not allow unquoted, are quoted in lower case so
// they still match the folded name. Example: "TABLE" as a first part becomes "table" in quotes;
// after a dot it stays TABLE.
std::string EmitIdentifier(const NamePart& part, bool afterDot) {
    if (part.quoted) {
        if (IsPlainUpperIdentifier(part.text) && (afterDot || !IsPgReserved(part.text))) return part.text;
        if (IsPlainUpperIdentifier(part.text)) return QuoteIdent(Lower(part.text));
        // Mixed-case or special quoted names keep their exact spelling and quotes.
        return QuoteIdent(part.text);
    }
    if (part.text.find('#') != std::string::npos || (!afterDot && IsPgReserved(part.text)))
        return QuoteIdent(Lower(part.text));
    return part.text;
}

// Joins the parts with dots; only the first part is checked against the reserved list.
std::string Emitter::EmitName(const Name& name) const {
    std::string out;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (i) out += '.';
        // An unquoted DT schema prefix on a qualified name is printed as lower-case dt, so
        // DT.CLASSD_SET_GRP becomes dt.CLASSD_SET_GRP; a lone DT is an ordinary identifier.
        if (i == 0 && name.size() > 1 && !name[0].quoted && EqualsNoCase(name[0].text, "DT")) {
            out += "dt";
            continue;
        }
        out += EmitIdentifier(name[i], i > 0);
    }
    return out;
}

// Registers every bind token of the statement's range first, so $n numbers follow the order of the
// Oracle text even when a rewrite later prints operands in another order, such as n + SYSDATE.
Emitter::Emitter(const std::vector<Token>& tokens, std::size_t begin, std::size_t end) : tokens_(tokens) {
    for (std::size_t i = begin; i < end && i < tokens.size(); ++i)
        if (tokens[i].kind == TokenKind::Bind) Bind(tokens[i].text);
}

// Bind names are compared upper case, so :id and :ID share one number; a new name is appended and
// numbered by the list's new size, giving 1-based numbers: the first name is $1.
std::string Emitter::Bind(const std::string& name) {
    const std::string key = Upper(name);
    auto found = bindIndex_.find(key);
    if (found == bindIndex_.end()) {
        bindNames_.push_back(key);
        found = bindIndex_.emplace(key, bindNames_.size()).first;
    }
    return "$" + std::to_string(found->second);
}

// ---- queries ---------------------------------------------------------------

std::string Emitter::EmitQuery(Query& query, bool topLevel) {
    // EmitTerm runs EmitCore, which fills core->limit from ROWNUM, so the limit checks below only
    // make sense after this call and the loop's calls.
    std::string out = EmitTerm(query.first, topLevel);
    for (auto& [op, term] : query.rest) {
        // Each later branch is emitted after its own check would fail on a limit set during
        // emission; this check sees a limit only if it was set before, and the check after the
        // loop covers the first branch.
        if (term.core && term.core->limit.size())
            throw TranslateError("ROWNUM cannot limit a branch of a set operation");
        out += " " + op + " " + EmitTerm(term, topLevel);
    }
    if (!query.rest.empty() && query.first.core && !query.first.core->limit.empty())
        throw TranslateError("ROWNUM cannot limit a branch of a set operation");

    if (!query.orderBy.empty()) {
        // PostgreSQL's LIMIT applies after ORDER BY while Oracle's ROWNUM filter applies before
        // it, so the two together are refused rather than changed in meaning.
        if (query.first.core && !query.first.core->limit.empty())
            throw TranslateError(
                "ROWNUM together with ORDER BY is not translated (Oracle numbers rows before sorting)");
        std::vector<std::string> items;
        for (OrderItem& item : query.orderBy) {
            std::string text;
            // A bare name naming an output column means that column, as in Oracle.
            const Expr& e = *item.expr;
            // columnNames_ was filled by EmitCore for the top-level select, so an ORDER BY on an
            // alias is printed as the same quoted upper-case name given in the AS clause, e.g.
            // ORDER BY total becomes ORDER BY "TOTAL".
            if (topLevel && e.kind == ExprKind::Column && e.name.size() == 1 && !e.outerMark) {
                const std::string wanted = e.name[0].quoted ? e.name[0].text : Upper(e.name[0].text);
                if (std::find(columnNames_.begin(), columnNames_.end(), wanted) != columnNames_.end())
                    text = QuoteIdent(wanted);
            }
            if (text.empty()) text = EmitExpr(*item.expr);
            if (!item.direction.empty()) text += " " + item.direction;
            if (!item.nulls.empty()) text += " NULLS " + item.nulls;
            items.push_back(text);
        }
        out += " ORDER BY " + Join(items, ", ");
    }
    // A ROWNUM limit is placed at the very end and only for a query without set operations, which
    // the checks above already guarantee.
    if (query.rest.empty() && query.first.core && !query.first.core->limit.empty())
        out += " LIMIT " + query.first.core->limit;
    return out;
}

// A parenthesised nested query keeps the caller's topLevel flag, so its select list still gets the
// quoted output names.
std::string Emitter::EmitTerm(QueryTerm& term, bool topLevel) {
    if (term.nested) return "(" + EmitQuery(*term.nested, topLevel) + ")";
    return EmitCore(*term.core, topLevel);
}

namespace {

// Recursive search through every argument of the tree for an unquoted use of the word.
bool MentionsWord(const Expr& expr, std::string_view word) {
    if (IsUnquotedWord(expr, word)) return true;
    for (const auto& arg : expr.args)
        if (MentionsWord(*arg, word)) return true;
    return false;
}

// Moves "ROWNUM <= n" style terms out of WHERE into the core's row limit.
void ExtractRownum(SelectCore& core) {
    // Returns at once when WHERE has no ROWNUM anywhere, leaving the tree untouched.
    if (!core.where || !MentionsWord(*core.where, "ROWNUM")) return;
    std::vector<ExprPtr> terms;
    // WHERE is split into its AND terms; each term is either turned into a limit or kept, and the
    // kept terms are rejoined below.
    SplitAndTerms(std::move(core.where), terms);
    long limit = -1;
    std::vector<ExprPtr> kept;
    for (auto& term : terms) {
        const Expr& t = Unparen(*term);
        if (t.kind == ExprKind::Binary && t.args.size() == 2) {
            const Expr* left = &Unparen(*t.args[0]);
            const Expr* right = &Unparen(*t.args[1]);
            std::string op = t.text;
            // A term written as "n >= ROWNUM" is flipped to "ROWNUM <= n", reversing the
            // comparison so the same rules below apply.
            if (IsUnquotedWord(*right, "ROWNUM")) {
                std::swap(left, right);
                if (op == ">=")
                    op = "<=";
                else if (op == ">")
                    op = "<";
                else if (op == "<=")
                    op = ">=";
                else if (op == "<")
                    op = ">";
            }
            // Only a digits-only number shorter than 10 characters is read, which keeps std::stol
            // within range of a long.
            if (IsUnquotedWord(*left, "ROWNUM") && right->kind == ExprKind::Number &&
                std::all_of(right->text.begin(), right->text.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
                right->text.size() < 10) {
                // ROWNUM <= 10 gives 10, ROWNUM < 11 gives 10, ROWNUM < 0 gives 0, and ROWNUM = 1
                // gives 1; any other operator or ROWNUM = 2 leaves termLimit at -1 and the term
                // falls through to the error below.
                const long n = std::stol(right->text);
                long termLimit = -1;
                if (op == "<=")
                    termLimit = n;
                else if (op == "<")
                    termLimit = n > 0 ? n - 1 : 0;
                else if (op == "=" && n == 1)
                    termLimit = 1;
                if (termLimit >= 0) {
                    // Several ROWNUM terms combine by taking the smallest: ROWNUM <= 10 AND ROWNUM
                    // < 5 gives 4.
                    limit = limit < 0 ? termLimit : std::min(limit, termLimit);
                    continue;
                }
            }
        }
        // A term mentioning ROWNUM in any other shape, including inside an OR, cannot become a
        // limit and is refused.
        if (MentionsWord(*term, "ROWNUM"))
            throw TranslateError("ROWNUM is translated only as ROWNUM <= n, ROWNUM < n or ROWNUM = 1 in WHERE");
        kept.push_back(std::move(term));
    }
    // With every term turned into a limit, JoinAndTerms receives an empty list.
    core.where = JoinAndTerms(std::move(kept));
    if (limit >= 0) {
        // Oracle numbers rows before DISTINCT or grouping, while LIMIT counts the finished rows,
        // so these cases are refused.
        if (core.distinct || !core.groupBy.empty() || core.having)
            throw TranslateError("ROWNUM with DISTINCT or GROUP BY is not translated");
        core.limit = std::to_string(limit);
    }
}

// True only for FROM DUAL or FROM DT.DUAL with DUAL unquoted and nothing else in FROM; such a FROM
// clause is simply dropped, as PostgreSQL allows SELECT without FROM.
bool IsDual(const SelectCore& core) {
    if (core.from.size() != 1 || core.from[0].subquery) return false;
    const Name& table = core.from[0].table;
    if (table.empty() || table.back().quoted || !EqualsNoCase(table.back().text, "DUAL")) return false;
    return table.size() == 1 || (table.size() == 2 && EqualsNoCase(table[0].text, "DT"));
}

}  // namespace

std::string Emitter::EmitCore(SelectCore& core, bool topLevel) {
    // Both steps change the core in place and must run before any part is printed: the limit and
    // the join conditions come from WHERE.
    ExtractRownum(core);
    RewriteOuterJoins(core);

    std::string out = "SELECT ";
    if (core.distinct) out += "DISTINCT ";
    std::vector<std::string> items;
    std::vector<std::string> names;
    for (SelectItem& item : core.items) {
        Expr& e = *item.expr;
        // A * or t.* item adds an empty name, since its columns come from the table.
        if (e.kind == ExprKind::Star) {
            items.push_back(e.name.empty() ? "*" : EmitName(e.name) + ".*");
            names.emplace_back();
            continue;
        }
        if (HasOuterMark(e))
            throw TranslateError("an outer-join mark (+) belongs in a WHERE condition, not in the select list");
        std::string text = EmitExpr(e);
        std::string name;
        // An unquoted alias is stored upper case as Oracle reports it; a quoted one keeps its
        // exact text.
        if (!item.alias.empty())
            name = item.aliasQuoted ? item.alias : Upper(item.alias);
        else
            name = DefaultName(e);
        // At top level every item gets an explicit quoted name so the result columns carry
        // Oracle's upper-case names instead of PostgreSQL's lower-case or ?column? names; nested
        // selects keep only aliases the text gave.
        if (topLevel) {
            text += " AS " + QuoteIdent(name);
        } else if (!item.alias.empty()) {
            text += " AS " + (item.aliasQuoted ? QuoteIdent(item.alias) : item.alias);
        }
        items.push_back(text);
        names.push_back(name);
    }
    // Only the first top-level core fills the list, so in a set operation the first branch
    // supplies the column names.
    if (topLevel && columnNames_.empty()) columnNames_ = names;
    out += Join(items, ", ");

    if (!core.from.empty() && !IsDual(core)) out += " FROM " + EmitFrom(core);
    if (core.where) {
        if (HasOuterMark(*core.where)) throw TranslateError("misplaced outer-join mark (+)");
        out += " WHERE " + EmitExpr(*core.where);
    }
    if (!core.groupBy.empty()) {
        std::vector<std::string> group;
        for (auto& g : core.groupBy) group.push_back(EmitExpr(*g));
        out += " GROUP BY " + Join(group, ", ");
    }
    if (core.having) out += " HAVING " + EmitExpr(*core.having);
    return out;
}

std::string Emitter::EmitFrom(SelectCore& core) {
    std::string out;
    // Counter for generated subquery aliases, restarting at 1 in each FROM clause: subquery_1,
    // subquery_2 and so on.
    int generated = 0;
    for (std::size_t i = 0; i < core.from.size(); ++i) {
        FromItem& item = core.from[i];
        std::string text;
        if (item.subquery) {
            text = "(" + EmitQuery(*item.subquery, false) + ")";
            // PostgreSQL wants every subquery in FROM named.
            text += " " + (item.alias.empty() ? "subquery_" + std::to_string(++generated) : item.alias);
        } else {
            text = EmitName(item.table);
            if (!item.alias.empty()) {
                NamePart alias{item.alias, false};
                // An alias that already begins with a double quote is used as written; any other
                // goes through EmitIdentifier like a first name part.
                text += " " + (item.alias.front() == '"' ? item.alias : EmitIdentifier(alias, false));
            }
        }
        if (i == 0) {
            out += text;
            continue;
        }
        switch (item.join) {
            case JoinKind::Comma: out += ", " + text; break;
            case JoinKind::Cross: out += " CROSS JOIN " + text; break;
            case JoinKind::Left: {
                std::vector<std::string> on;
                // Each ON term is parenthesised unless it binds tighter than AND, so an OR term
                // reads as one condition.
                for (auto& term : item.on) on.push_back(Child(*term, kAnd + 1));
                out += " LEFT JOIN " + text + " ON " + Join(on, " AND ");
                break;
            }
        }
    }
    return out;
}

// ---- DML -------------------------------------------------------------------

std::string Emitter::EmitInsert(InsertStatement& insert) {
    std::string out = "INSERT INTO " + EmitName(insert.table);
    // PostgreSQL needs AS before an INSERT target alias, unlike the UPDATE and DELETE aliases
    // below.
    if (!insert.alias.empty()) out += " AS " + EmitIdentifier({insert.alias, false}, false);
    if (!insert.columns.empty()) {
        std::vector<std::string> columns;
        for (const NamePart& column : insert.columns) columns.push_back(EmitIdentifier(column, false));
        out += " (" + Join(columns, ", ") + ")";
    }
    if (insert.query) {
        out += " " + EmitQuery(*insert.query, false);
    } else {
        std::vector<std::string> values;
        for (auto& value : insert.values) {
            if (HasOuterMark(*value)) throw TranslateError("misplaced outer-join mark (+)");
            values.push_back(EmitExpr(*value));
        }
        out += " VALUES (" + Join(values, ", ") + ")";
    }
    return out;
}

std::string Emitter::EmitUpdate(UpdateStatement& update) {
    std::string out = "UPDATE " + EmitName(update.table);
    if (!update.alias.empty()) out += " " + EmitIdentifier({update.alias, false}, false);
    std::vector<std::string> sets;
    for (auto& [column, value] : update.assignments) {
        // PostgreSQL takes the bare column name only.
        if (HasOuterMark(*value)) throw TranslateError("misplaced outer-join mark (+)");
        // Only the last part of a possibly qualified column is printed, e.g. T.NAME becomes NAME.
        sets.push_back(EmitIdentifier(column.back(), false) + " = " + EmitExpr(*value));
    }
    out += " SET " + Join(sets, ", ");
    if (update.where) {
        if (HasOuterMark(*update.where)) throw TranslateError("outer-join marks (+) are allowed only in queries");
        out += " WHERE " + EmitExpr(*update.where);
    }
    return out;
}

std::string Emitter::EmitDelete(DeleteStatement& del) {
    std::string out = "DELETE FROM " + EmitName(del.table);
    if (!del.alias.empty()) out += " " + EmitIdentifier({del.alias, false}, false);
    if (del.where) {
        if (HasOuterMark(*del.where)) throw TranslateError("outer-join marks (+) are allowed only in queries");
        out += " WHERE " + EmitExpr(*del.where);
    }
    return out;
}

// ---- expressions -----------------------------------------------------------

std::string Emitter::Child(Expr& expr, int minPrecedence) {
    // Parenthesises when the child binds looser than the parent requires. Callers pass the
    // operator's own rank for the left side and rank + 1 for the right, so a - (b - c) keeps its
    // parentheses while (a - b) - c is printed a - b - c.
    std::string text = EmitExpr(expr);
    if (PrecedenceOf(expr) < minPrecedence) return "(" + text + ")";
    return text;
}

std::string Emitter::EmitExpr(Expr& expr) {
    switch (expr.kind) {
        case ExprKind::String:
            // Oracle has no empty string: '' is NULL, so x = '' is never true.
            return expr.text.empty() ? "NULL" : QuoteString(expr.text);
        case ExprKind::Number: return expr.text;
        case ExprKind::Null: return "NULL";
        // Prints the $n number registered by the constructor for this name.
        case ExprKind::Bind: return Bind(expr.text);
        case ExprKind::Column: return EmitColumn(expr);
        case ExprKind::Star: return expr.name.empty() ? "*" : EmitName(expr.name) + ".*";
        case ExprKind::Function: return EmitFunction(expr);
        case ExprKind::Unary: {
            if (expr.text == "NOT") return "NOT " + Child(*expr.args[0], kNot);
            if (expr.text == "PRIOR") throw TranslateError("PRIOR (hierarchical queries) is not translated");
            std::string operand = Child(*expr.args[0], kUnary);
            // A nested sign is parenthesised so - -1 is printed -(-1) and never as --1, which
            // PostgreSQL reads as the start of a comment.
            if (!operand.empty() && (operand[0] == '-' || operand[0] == '+')) operand = "(" + operand + ")";
            return expr.text + operand;
        }
        case ExprKind::Binary: return EmitBinary(expr);
        // The operand is parenthesised unless it binds tighter than IS, so a = b IS NULL would
        // print as (a = b) IS NULL.
        case ExprKind::IsNull: return Child(*expr.args[0], kIs + 1) + (expr.negated ? " IS NOT NULL" : " IS NULL");
        case ExprKind::Between:
            return Child(*expr.args[0], kLikeInBetween + 1) + (expr.negated ? " NOT BETWEEN " : " BETWEEN ") +
                   Child(*expr.args[1], kLikeInBetween + 1) + " AND " + Child(*expr.args[2], kLikeInBetween + 1);
        case ExprKind::In: {
            std::string out = Child(*expr.args[0], kLikeInBetween + 1) + (expr.negated ? " NOT IN (" : " IN (");
            if (expr.query) {
                out += EmitQuery(*expr.query, false);
            } else {
                std::vector<std::string> items;
                // args[0] is the tested value and the list items start at args[1].
                for (std::size_t i = 1; i < expr.args.size(); ++i) items.push_back(EmitExpr(*expr.args[i]));
                out += Join(items, ", ");
            }
            return out + ")";
        }
        case ExprKind::Like: {
            std::string out = Child(*expr.args[0], kLikeInBetween + 1) + (expr.negated ? " NOT LIKE " : " LIKE ") +
                              Child(*expr.args[1], kLikeInBetween + 1);
            if (expr.args.size() > 2) out += " ESCAPE " + Child(*expr.args[2], kLikeInBetween + 1);
            return out;
        }
        case ExprKind::Exists: return "EXISTS (" + EmitQuery(*expr.query, false) + ")";
        case ExprKind::Subquery: return "(" + EmitQuery(*expr.query, false) + ")";
        case ExprKind::Case: {
            std::string out = "CASE";
            std::size_t i = 0;
            // With an operand, args[0] is the operand; then come WHEN/THEN pairs, and the ELSE
            // value is the last argument when hasElse is set.
            if (expr.hasOperand) out += " " + EmitExpr(*expr.args[i++]);
            const std::size_t pairsEnd = expr.args.size() - (expr.hasElse ? 1 : 0);
            for (; i < pairsEnd; i += 2)
                out += " WHEN " + EmitExpr(*expr.args[i]) + " THEN " + EmitExpr(*expr.args[i + 1]);
            if (expr.hasElse) out += " ELSE " + EmitExpr(*expr.args.back());
            return out + " END";
        }
        case ExprKind::Paren: return "(" + EmitExpr(*expr.args[0]) + ")";
        case ExprKind::Tuple: {
            std::vector<std::string> items;
            for (auto& arg : expr.args) items.push_back(EmitExpr(*arg));
            return "(" + Join(items, ", ") + ")";
        }
        // Named call argument printed with PostgreSQL's => notation.
        case ExprKind::Named: return EmitIdentifier(expr.name[0], false) + " => " + EmitExpr(*expr.args[0]);
        case ExprKind::Raw: return EmitRaw(expr.raw);
    }
    throw TranslateError("unknown expression");
}

std::string Emitter::EmitBinary(Expr& expr) {
    const std::string& op = expr.text;
    // The loop walks the || tree with an explicit stack, pushing the right operand before the left
    // so operands come out left to right: a || b || c becomes concat(a, b, c) with no nesting.
    if (op == "||") {
        // Oracle's concatenation skips NULLs; so does concat().
        std::vector<Expr*> operands;
        std::vector<Expr*> stack{&expr};
        while (!stack.empty()) {
            Expr* e = stack.back();
            stack.pop_back();
            if (e->kind == ExprKind::Binary && e->text == "||") {
                stack.push_back(e->args[1].get());
                stack.push_back(e->args[0].get());
            } else {
                operands.push_back(e);
            }
        }
        std::vector<std::string> parts;
        for (Expr* e : operands) parts.push_back(EmitExpr(*e));
        return "concat(" + Join(parts, ", ") + ")";
    }
    if (op == "AND" || op == "OR") {
        const int p = op == "AND" ? kAnd : kOr;
        return Child(*expr.args[0], p) + " " + op + " " + Child(*expr.args[1], p + 1);
    }
    if (op == "+" || op == "-") {
        // The operand types decide whether Oracle's day-counting date arithmetic applies; Unknown
        // on either side gives plain arithmetic.
        const Type left = InferType(*expr.args[0]);
        const Type right = InferType(*expr.args[1]);
        // Oracle date arithmetic counts in days.
        if (left == Type::Date && right == Type::Number)
            return "(" + Child(*expr.args[0], kAdd) + " " + op + " (" + EmitExpr(*expr.args[1]) +
                   ") * interval '1 day')";
        // n + date is printed with the date first: 3 + SYSDATE becomes (SYSDATE's SQL + (3) *
        // interval '1 day').
        if (op == "+" && left == Type::Number && right == Type::Date)
            return "(" + Child(*expr.args[1], kAdd) + " + (" + EmitExpr(*expr.args[0]) + ") * interval '1 day')";
        // A date difference gives days as a number: two timestamps 36 hours apart give 129600
        // seconds / 86400 = 1.5.
        if (op == "-" && left == Type::Date && right == Type::Date)
            return "(extract(epoch from (" + EmitExpr(*expr.args[0]) + " - " + Child(*expr.args[1], kAdd + 1) +
                   ")) / 86400)";
        return Child(*expr.args[0], kAdd) + " " + op + " " + Child(*expr.args[1], kAdd + 1);
    }
    if (op == "*" || op == "/") return Child(*expr.args[0], kMul) + " " + op + " " + Child(*expr.args[1], kMul + 1);
    // Comparison.
    std::string right =
        expr.quantifier.empty() ? Child(*expr.args[1], kCompare + 1) : expr.quantifier + " " + EmitExpr(*expr.args[1]);
    // A value list after the quantifier, as in x = ANY (1, 2), is printed as x = ANY (ARRAY[1,
    // 2]).
    if (!expr.quantifier.empty() && expr.args[1]->kind == ExprKind::Tuple) {
        // PostgreSQL spells a list quantifier as = ANY (ARRAY[...]).
        std::vector<std::string> items;
        for (auto& arg : expr.args[1]->args) items.push_back(EmitExpr(*arg));
        right = expr.quantifier + " (ARRAY[" + Join(items, ", ") + "])";
    }
    return Child(*expr.args[0], kCompare + 1) + " " + op + " " + right;
}

std::string Emitter::EmitColumn(const Expr& expr) {
    const Name& name = expr.name;
    const NamePart& last = name.back();
    // These pseudo-columns are recognised only as a bare, unquoted one-part name; t.SYSDATE is an
    // ordinary column.
    if (name.size() == 1 && !last.quoted) {
        const std::string word = Upper(last.text);
        if (word == "SYSDATE" || word == "CURRENT_DATE") return SysdateSql();
        if (word == "SYSTIMESTAMP" || word == "CURRENT_TIMESTAMP") return "statement_timestamp()";
        if (word == "LOCALTIMESTAMP") return "statement_timestamp()::timestamp";
        if (word == "ROWID") return "ctid::text";
        if (word == "ROWNUM")
            throw TranslateError("ROWNUM is translated only as ROWNUM <= n, ROWNUM < n or ROWNUM = 1 in WHERE");
        if (word == "LEVEL") throw TranslateError("LEVEL (hierarchical queries) is not translated");
    }
    if (name.size() >= 2 && !last.quoted) {
        const std::string word = Upper(last.text);
        Name qualifier(name.begin(), name.end() - 1);
        // ROWID has no PostgreSQL twin; ctid names the row version the same way
        // (and, like ROWID, may change when the row is rewritten).
        if (word == "ROWID") return EmitName(qualifier) + ".ctid::text";
        // A sequence reference becomes a call naming the sequence as text: DT.SEQ_X.NEXTVAL
        // becomes nextval with 'dt.SEQ_X' as its argument.
        if (word == "NEXTVAL" || word == "CURRVAL") return Lower(word) + "(" + QuoteString(EmitName(qualifier)) + ")";
    }
    return EmitName(name);
}

std::string Emitter::EmitFunction(Expr& expr) {
    // Arguments kept as tokens (CAST and similar forms) are printed token by token; a copy is
    // taken so the tree's tokens stay unchanged.
    if (expr.rawArgs) {
        std::vector<Token> raw = expr.raw;
        if (EqualsNoCase(expr.name.back().text, "CAST")) {
            for (Token& token : raw) {
                if (token.IsWord("NUMBER"))
                    token.text = "numeric";
                else if (token.IsWord("VARCHAR2") || token.IsWord("NVARCHAR2"))
                    token.text = "varchar";
            }
        }
        // CAST, EXTRACT and kin are keywords in PostgreSQL, never quoted.
        return Upper(expr.name.back().text) + "(" + EmitRaw(raw) + ")";
    }

    std::string over;
    if (expr.hasOver) over = " OVER (" + EmitRaw(expr.over) + ")";

    auto& args = expr.args;
    auto arg = [&](std::size_t i) { return EmitExpr(*args[i]); };
    auto argList = [&](std::size_t from) {
        std::vector<std::string> parts;
        for (std::size_t i = from; i < args.size(); ++i) parts.push_back(arg(i));
        return Join(parts, ", ");
    };
    // Builds the exception for the caller to throw, naming the function but no argument text.
    auto wrongCount = [&](const std::string& fn) {
        return TranslateError(fn + " called with a wrong number of arguments");
    };

    // Only a single unquoted name without *, DISTINCT or OVER is checked against the rewrites
    // below; anything else, e.g. NVL(DISTINCT x), goes to the generic call at the end.
    const bool builtin = expr.name.size() == 1 && !expr.name[0].quoted && !expr.star && !expr.distinct && !expr.hasOver;
    const std::string fn = builtin ? Upper(expr.name[0].text) : std::string();

    if (fn == "NVL") {
        if (args.size() != 2) throw wrongCount(fn);
        return "coalesce(" + argList(0) + ")";
    }
    if (fn == "NVL2") {
        if (args.size() != 3) throw wrongCount(fn);
        // NVL2(a, b, c) becomes (CASE WHEN a IS NOT NULL THEN b ELSE c END); the whole is
        // parenthesised so it can sit inside any operator.
        return "(CASE WHEN " + Child(*args[0], kIs + 1) + " IS NOT NULL THEN " + arg(1) + " ELSE " + arg(2) + " END)";
    }
    if (fn == "DECODE") {
        if (args.size() < 3) throw wrongCount(fn);
        // DECODE finds NULL equal to NULL, which CASE x WHEN does not.
        std::string out = "(CASE";
        const std::string subject = Child(*args[0], kIs + 1);
        std::size_t i = 1;
        // Arguments after the subject come in search/result pairs and a lone trailing argument is
        // the default: DECODE(x, 1, 'a', 'b') becomes (CASE WHEN x IS NOT DISTINCT FROM 1 THEN 'a'
        // ELSE 'b' END).
        for (; i + 1 < args.size(); i += 2)
            out += " WHEN " + subject + " IS NOT DISTINCT FROM " + Child(*args[i], kIs + 1) + " THEN " + arg(i + 1);
        if (i < args.size()) out += " ELSE " + arg(i);
        return out + " END)";
    }
    if (fn == "TRUNC") {
        if (args.empty() || args.size() > 2) throw wrongCount(fn);
        // With a string literal second argument TRUNC is a date truncation; any other second
        // argument is taken as numeric precision.
        if (args.size() == 2) {
            const Expr& unit = Unparen(*args[1]);
            if (unit.kind == ExprKind::String) {
                const std::string field = TruncUnit(unit.text);
                if (field.empty()) throw TranslateError("TRUNC with an unknown date format");
                return "date_trunc('" + field + "', " + arg(0) + ")";
            }
            return "trunc(" + argList(0) + ")";
        }
        // One-argument TRUNC depends on the value's type; when InferType cannot tell, the dt.trunc
        // helper is called.
        switch (InferType(*args[0])) {
            case Type::Date: return "date_trunc('day', " + arg(0) + ")";
            case Type::Number: return "trunc(" + arg(0) + ")";
            default: return "dt.trunc(" + arg(0) + ")";  // the database decides by type
        }
    }
    if (fn == "ROUND") {
        if (args.empty() || args.size() > 2) throw wrongCount(fn);
        // A date rounds to the nearest day by adding 12 hours and truncating: 14:00 on the 3rd
        // becomes midnight of the 4th.
        if (args.size() == 1 && InferType(*args[0]) == Type::Date)
            return "date_trunc('day', " + Child(*args[0], kAdd) + " + interval '12 hours')";
        return "round(" + argList(0) + ")";
    }
    if (fn == "TO_DATE") {
        if (args.empty() || args.size() > 3) throw wrongCount(fn);
        // With no format the text is cast, and timestamp(0) keeps whole seconds as Oracle's DATE
        // does.
        if (args.size() == 1) return "CAST(" + arg(0) + " AS timestamp(0))";
        const Expr& format = Unparen(*args[1]);
        // A literal format without hours, minutes or seconds needs only a date; a format with a
        // time, or a non-literal format, goes through to_timestamp. A non-literal format is passed
        // as is, without MapFormatModel.
        if (format.kind == ExprKind::String && !FormatHasTime(format.text))
            return "to_date(" + arg(0) + ", " + QuoteString(MapFormatModel(format.text)) + ")";
        const std::string formatSql =
            format.kind == ExprKind::String ? QuoteString(MapFormatModel(format.text)) : arg(1);
        return "CAST(to_timestamp(" + arg(0) + ", " + formatSql + ") AS timestamp(0))";
    }
    if (fn == "TO_CHAR") {
        if (args.empty() || args.size() > 3) throw wrongCount(fn);
        if (args.size() == 1) {
            switch (InferType(*args[0])) {
                // A number with one argument is printed without trailing zeros after the decimal
                // point, e.g. 2.50 becomes 2.5.
                case Type::Number: return "CAST(trim_scale(" + arg(0) + ") AS text)";
                case Type::Date: return "to_char(" + arg(0) + ", 'DD/MM/YYYY')";
                case Type::Text: return arg(0);
                default: return "dt.to_char(" + arg(0) + ")";
            }
        }
        const Expr& format = Unparen(*args[1]);
        const std::string formatSql =
            format.kind == ExprKind::String ? QuoteString(MapFormatModel(format.text)) : arg(1);
        return "to_char(" + arg(0) + ", " + formatSql + ")";
    }
    if (fn == "TO_NUMBER") {
        if (args.empty() || args.size() > 2) throw wrongCount(fn);
        // Without a format the text is cast to numeric.
        if (args.size() == 1) return "CAST(" + arg(0) + " AS numeric)";
        return "to_number(" + argList(0) + ")";
    }
    if (fn == "SUBSTR" || fn == "SUBSTRB") {
        if (args.size() < 2 || args.size() > 3) throw wrongCount(fn);
        // PostgreSQL's substr agrees for a positive start and length; Oracle's
        // zero and negative starts (counted from the end) need the helper.
        const bool plain = IsPositiveIntegerLiteral(Unparen(*args[1])) &&
                           (args.size() == 2 || IsPositiveIntegerLiteral(Unparen(*args[2])));
        return (plain ? "substr(" : "dt.substr(") + argList(0) + ")";
    }
    if (fn == "INSTR") {
        if (args.size() < 2 || args.size() > 4) throw wrongCount(fn);
        // Two-argument INSTR is a plain search; with a start position or occurrence count the
        // dt.instr helper is used.
        if (args.size() == 2) return "strpos(" + argList(0) + ")";
        return "dt.instr(" + argList(0) + ")";
    }
    if (fn == "LENGTH" || fn == "LENGTHB") {
        if (args.size() != 1) throw wrongCount(fn);
        return "length(" + arg(0) + ")";
    }
    // Two-argument REPLACE removes the search string, so an empty replacement is added for
    // PostgreSQL's three-argument replace; REPLACE with three arguments reaches the generic call
    // below.
    if (fn == "REPLACE" && args.size() == 2) return "replace(" + argList(0) + ", '')";
    if (fn == "CONCAT") {
        if (args.size() != 2) throw wrongCount(fn);
        return "concat(" + argList(0) + ")";
    }
    if (fn == "ADD_MONTHS") {
        if (args.size() != 2) throw wrongCount(fn);
        // The month count is parenthesised before scaling the interval, so ADD_MONTHS(d, n + 1)
        // adds n + 1 months.
        return "(" + Child(*args[0], kAdd) + " + (" + arg(1) + ") * interval '1 month')";
    }
    if (fn == "LAST_DAY") {
        if (args.size() != 1) throw wrongCount(fn);
        // First day of the month plus one month minus one day gives the last day: any date in
        // February 2024 gives 29 February.
        return "(date_trunc('month', " + arg(0) + ") + interval '1 month - 1 day')";
    }
    // Any other function is printed under its emitted name with its arguments, keeping *, DISTINCT
    // and an OVER clause.
    std::string out = EmitName(expr.name) + "(";
    if (expr.star) out += "*";
    if (expr.distinct) out += "DISTINCT ";
    out += argList(0) + ")";
    return out + over;
}

std::string Emitter::EmitCallArgument(Expr& expr) {
    // The flag is cleared on both the normal and the exception path, so it never stays set past
    // this one argument.
    inCallArgument_ = true;
    try {
        std::string out = EmitExpr(expr);
        inCallArgument_ = false;
        return out;
    } catch (...) {
        inCallArgument_ = false;
        throw;
    }
}

std::string Emitter::EmitRaw(const std::vector<Token>& tokens) {
    std::string out;
    const Token* previous = nullptr;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const Token& token = tokens[i];
        std::string text;
        switch (token.kind) {
            case TokenKind::Word: {
                // A word followed by a dot is a qualifier; one preceded by a dot is itself
                // qualified, so T.SYSDATE is left alone.
                const bool qualifies = i + 1 < tokens.size() && tokens[i + 1].IsOp(".");
                const bool qualified = previous && previous->IsOp(".");
                if (!qualified && token.IsWord("SYSDATE"))
                    text = SysdateSql();
                else if (qualifies && !qualified && token.IsWord("DT"))
                    text = "dt";
                else
                    text = token.text;
                break;
            }
            case TokenKind::QuotedIdent: text = QuoteIdent(token.text); break;
            // An empty string literal is NULL, as in EmitExpr.
            case TokenKind::String: text = token.text.empty() ? "NULL" : QuoteString(token.text); break;
            case TokenKind::Number: text = token.text; break;
            case TokenKind::Bind: text = Bind(token.text); break;
            case TokenKind::Op: text = token.text; break;
            case TokenKind::OuterMark: throw TranslateError("misplaced outer-join mark (+)");
            case TokenKind::End: continue;
        }
        // Spacing rules: no space after ( or ., none before ), comma, . or ;, and none before (
        // that follows a name, so CAST ( x AS NUMBER ) prints as CAST(x AS numeric).
        bool space = previous != nullptr;
        if (previous && (previous->IsOp("(") || previous->IsOp("."))) space = false;
        if (token.IsOp(")") || token.IsOp(",") || token.IsOp(".") || token.IsOp(";")) space = false;
        if (token.IsOp("(") && previous &&
            (previous->kind == TokenKind::Word || previous->kind == TokenKind::QuotedIdent))
            space = false;
        if (space) out += ' ';
        out += text;
        // Skipped End tokens never become previous, so they do not affect spacing.
        previous = &token;
    }
    return out;
}

// A column is named by its last part, upper case unless quoted. Other expressions are named from
// their own token span: NVL(a, 0) gives NVL(A,0), and names longer than 30 characters are cut to
// 30.
std::string Emitter::DefaultName(const Expr& expr) const {
    if (expr.kind == ExprKind::Column) {
        const NamePart& last = expr.name.back();
        return last.quoted ? last.text : Upper(last.text);
    }
    // Oracle names an unaliased expression after its text: upper case, blanks
    // dropped, cut to Oracle's 30 characters.
    std::string name;
    for (std::size_t i = expr.firstToken; i < expr.endToken && i < tokens_.size(); ++i) {
        const Token& token = tokens_[i];
        switch (token.kind) {
            // String tokens are requoted so the name shows the literal as written, e.g. 'x'.
            case TokenKind::String: name += QuoteString(token.text); break;
            case TokenKind::QuotedIdent: name += token.text; break;
            case TokenKind::Bind: name += ":" + Upper(token.text); break;
            case TokenKind::End: break;
            default: name += Upper(token.text); break;
        }
    }
    if (name.size() > 30) name.resize(30);
    return name;
}

// Best-effort static type used only to choose rewrites; Date covers both dates and timestamps, and
// anything unrecognised is Unknown, which makes callers fall back to plain or dt. forms.
Emitter::Type Emitter::InferType(const Expr& expr) const {
    switch (expr.kind) {
        case ExprKind::Number: return Type::Number;
        case ExprKind::String: return Type::Text;
        case ExprKind::Paren: return InferType(*expr.args[0]);
        case ExprKind::Column: {
            if (expr.name.size() == 1 && !expr.name[0].quoted) {
                const std::string word = Upper(expr.name[0].text);
                if (word == "SYSDATE" || word == "CURRENT_DATE" || word == "SYSTIMESTAMP" ||
                    word == "CURRENT_TIMESTAMP" || word == "LOCALTIMESTAMP")
                    return Type::Date;
            }
            return Type::Unknown;
        }
        case ExprKind::Unary: return expr.text == "NOT" ? Type::Unknown : InferType(*expr.args[0]);
        case ExprKind::Binary: {
            if (expr.text == "||") return Type::Text;
            if (expr.text == "*" || expr.text == "/") return Type::Number;
            if (expr.text == "+" || expr.text == "-") {
                const Type left = InferType(*expr.args[0]);
                const Type right = InferType(*expr.args[1]);
                // date - date is a number of days; a date with any other side of + or - stays a
                // date.
                if (left == Type::Date && right == Type::Date && expr.text == "-") return Type::Number;
                if (left == Type::Date || right == Type::Date) return Type::Date;
                if (left == Type::Number && right == Type::Number) return Type::Number;
            }
            return Type::Unknown;
        }
        case ExprKind::Function: {
            if (expr.name.size() != 1 || expr.name[0].quoted) return Type::Unknown;
            const std::string fn = Upper(expr.name[0].text);
            static const std::set<std::string> dates = {"TO_DATE", "ADD_MONTHS", "LAST_DAY", "NEXT_DAY"};
            static const std::set<std::string> numbers = {"TO_NUMBER", "COUNT", "SUM",  "AVG",   "LENGTH",
                                                          "LENGTHB",   "INSTR", "MOD",  "ABS",   "CEIL",
                                                          "FLOOR",     "SIGN",  "SQRT", "POWER", "MONTHS_BETWEEN"};
            static const std::set<std::string> texts = {"TO_CHAR", "SUBSTR",  "SUBSTRB", "UPPER", "LOWER",
                                                        "INITCAP", "LPAD",    "RPAD",    "LTRIM", "RTRIM",
                                                        "TRIM",    "REPLACE", "CONCAT",  "CHR"};
            if (dates.count(fn)) return Type::Date;
            if (numbers.count(fn)) return Type::Number;
            if (texts.count(fn)) return Type::Text;
            if ((fn == "TRUNC" || fn == "ROUND") && !expr.args.empty()) {
                // TRUNC or ROUND with a literal format is a date operation; otherwise the result
                // has the first argument's type.
                if (expr.args.size() == 2 && Unparen(*expr.args[1]).kind == ExprKind::String) return Type::Date;
                return InferType(*expr.args[0]);
            }
            // These take the first argument whose type is known: NVL(col, 0) is Number.
            if ((fn == "NVL" || fn == "GREATEST" || fn == "LEAST" || fn == "COALESCE") && !expr.args.empty()) {
                for (const auto& a : expr.args) {
                    const Type t = InferType(*a);
                    if (t != Type::Unknown) return t;
                }
            }
            if ((fn == "MIN" || fn == "MAX") && expr.args.size() == 1) return InferType(*expr.args[0]);
            // DECODE's type is that of its first result, args[2].
            if (fn == "DECODE" && expr.args.size() >= 3) return InferType(*expr.args[2]);
            return Type::Unknown;
        }
        case ExprKind::Case:
            // The first THEN value decides: args[1] without an operand, args[2] with one, since
            // args[0] is then the operand.
            if (expr.args.size() >= 2) return InferType(*expr.args[expr.hasOperand ? 2 : 1]);
            return Type::Unknown;
        default: return Type::Unknown;
    }
}

}  // namespace velmora::dialect
