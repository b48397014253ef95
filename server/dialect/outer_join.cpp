// Oracle's (+) outer-join marks rebuilt as LEFT JOIN.
//
// WHERE is split into its top-level AND terms. A term with marks must mark
// columns of one table only, and may not put a mark under OR, NOT or IN
// (Oracle refuses the same). The marked table becomes the right side of a
// LEFT JOIN whose ON clause holds all its marked terms, constant conditions
// included; terms without marks stay in WHERE. The FROM list is then written
// as one explicit chain (CROSS JOIN for the plain tables) in which every
// outer-joined table comes after the tables its ON clause names: PostgreSQL
// binds JOIN tighter than a comma, so the two are never mixed.
#include <set>

#include "server/dialect/emitter.h"

namespace velmora::dialect {

namespace {

// The raw and over token lists are not parsed into Expr nodes, so a mark there is found by token
// kind.
bool TokensHaveMark(const std::vector<Token>& tokens) {
    for (const Token& token : tokens)
        if (token.kind == TokenKind::OuterMark) return true;
    return false;
}

// The walk over one WHERE term records pointers to its marked and unmarked column nodes, valid
// while the term is owned. It also notes whether a subquery occurs and the first enclosing OR, NOT
// or IN seen above a mark.
struct MarkScan {
    std::vector<Expr*> marked;
    std::vector<Expr*> unmarked;
    bool hasSubquery = false;
    std::string badContext;
};

// context is the nearest enclosing OR, NOT or IN, or null at the term's top, and it is handed down
// to the arguments. Subquery bodies are only noted, not descended into. A mark inside the token
// lists throws at once.
void Scan(Expr& expr, MarkScan& scan, const char* context) {
    if (expr.kind == ExprKind::Column) {
        if (expr.outerMark) {
            if (context && scan.badContext.empty()) scan.badContext = context;
            scan.marked.push_back(&expr);
        } else {
            scan.unmarked.push_back(&expr);
        }
    }
    if (expr.query) scan.hasSubquery = true;
    if (TokensHaveMark(expr.raw) || TokensHaveMark(expr.over)) throw TranslateError("misplaced outer-join mark (+)");
    const char* inner = context;
    if (expr.kind == ExprKind::Binary && expr.text == "OR") inner = "OR";
    if (expr.kind == ExprKind::Unary && expr.text == "NOT") inner = "NOT";
    if (expr.kind == ExprKind::In) inner = "IN";
    for (auto& arg : expr.args) Scan(*arg, scan, inner);
}

// The name must match what Resolve builds from a qualifier. A quoted alias loses its quotes and
// keeps its case, while an unquoted alias or the table's last name part is upper-cased, so "emp e"
// exposes E.
std::string ExposedName(const FromItem& item) {
    if (!item.alias.empty()) {
        if (item.alias.front() == '"') return item.alias.substr(1, item.alias.size() - 2);
        return Upper(item.alias);
    }
    if (!item.table.empty()) {
        const NamePart& last = item.table.back();
        return last.quoted ? last.text : Upper(last.text);
    }
    return {};
}

// The column as written, with its parts joined by dots, for error messages.
std::string Describe(const Expr& column) {
    std::string out;
    for (std::size_t i = 0; i < column.name.size(); ++i) {
        if (i) out += '.';
        out += column.name[i].text;
    }
    return out;
}

// Index of the FROM item the column's qualifier names; -1 for none (a column
// of an enclosing query).
long Resolve(const SelectCore& core, const Expr& column) {
    // The qualifier is the part just before the column name, so t.c and s.t.c both look up t.
    // Callers check for at least two parts first. Two FROM items exposing the same name throw
    // rather than pick one.
    const NamePart& qualifier = column.name[column.name.size() - 2];
    const std::string key = qualifier.quoted ? qualifier.text : Upper(qualifier.text);
    long found = -1;
    for (std::size_t i = 0; i < core.from.size(); ++i) {
        if (ExposedName(core.from[i]) != key) continue;
        if (found >= 0) throw TranslateError("table name " + qualifier.text + " is ambiguous in FROM");
        found = static_cast<long>(i);
    }
    return found;
}

}  // namespace

// The condition is consumed. Example: a AND (b AND c) AND d gives [a, b, c, d] in order, while a
// bracket around anything but AND stays one term.
void SplitAndTerms(ExprPtr condition, std::vector<ExprPtr>& terms) {
    if (condition->kind == ExprKind::Binary && condition->text == "AND") {
        SplitAndTerms(std::move(condition->args[0]), terms);
        SplitAndTerms(std::move(condition->args[1]), terms);
        return;
    }
    if (condition->kind == ExprKind::Paren && condition->args[0]->kind == ExprKind::Binary &&
        condition->args[0]->text == "AND") {
        SplitAndTerms(std::move(condition->args[0]), terms);
        return;
    }
    terms.push_back(std::move(condition));
}

// The result is left-deep: [a, b, c] gives (a AND b) AND c. An empty list gives null, which is
// stored as having no WHERE.
ExprPtr JoinAndTerms(std::vector<ExprPtr> terms) {
    ExprPtr out;
    for (auto& term : terms) {
        if (!out) {
            out = std::move(term);
            continue;
        }
        auto node = std::make_unique<Expr>();
        node->kind = ExprKind::Binary;
        node->text = "AND";
        node->args.push_back(std::move(out));
        node->args.push_back(std::move(term));
        out = std::move(node);
    }
    return out;
}

bool HasOuterMark(const Expr& expr) {
    if (expr.kind == ExprKind::Column && expr.outerMark) return true;
    if (TokensHaveMark(expr.raw) || TokensHaveMark(expr.over)) return true;
    for (const auto& arg : expr.args)
        if (HasOuterMark(*arg)) return true;
    return false;
}

void RewriteOuterJoins(SelectCore& core) {
    // A query without marks keeps its FROM and WHERE untouched.
    if (!core.where || !HasOuterMark(*core.where)) return;

    std::vector<ExprPtr> terms;
    SplitAndTerms(std::move(core.where), terms);

    // Each array is indexed by the FROM position: the ON terms for which that table is the outer
    // side, the tables those terms name, and whether they hold an unqualified column.
    const std::size_t n = core.from.size();
    std::vector<std::vector<ExprPtr>> onTerms(n);
    std::vector<std::set<std::size_t>> deps(n);
    std::vector<bool> dependsOnAll(n, false);
    std::vector<ExprPtr> whereTerms;

    for (auto& term : terms) {
        MarkScan scan;
        Scan(*term, scan, nullptr);
        if (scan.marked.empty()) {
            whereTerms.push_back(std::move(term));
            continue;
        }
        // The check comes after the no-mark test, so OR, NOT and IN terms without marks stay in
        // WHERE as written.
        if (!scan.badContext.empty())
            throw TranslateError("outer-join mark (+) not allowed in an operand of " + scan.badContext);
        if (scan.hasSubquery) throw TranslateError("a column may not be outer-joined to a subquery");

        std::set<std::size_t> marked;
        for (Expr* column : scan.marked) {
            if (column->name.size() < 2)
                throw TranslateError("outer-join mark (+) on " + Describe(*column) +
                                     " needs the column's table or alias (t.column(+))");
            const long table = Resolve(core, *column);
            if (table < 0)
                throw TranslateError("outer-join mark (+) on " + Describe(*column) + ": no such table in FROM");
            marked.insert(static_cast<std::size_t>(table));
        }
        // Example: a.x(+) = b.y(+) marks two tables and is refused.
        if (marked.size() > 1)
            throw TranslateError("a condition may outer-join only one table; this one marks " +
                                 ExposedName(core.from[*marked.begin()]) + " and " +
                                 ExposedName(core.from[*std::next(marked.begin())]) + " with (+)");
        const std::size_t outer = *marked.begin();
        // Other FROM tables named without a mark must be joined before this outer table. Columns
        // that resolve to no FROM item (-1) add no dependency.
        for (Expr* column : scan.unmarked) {
            if (column->name.size() < 2) {
                dependsOnAll[outer] = true;  // unknown owner: join after every plain table
                continue;
            }
            const long table = Resolve(core, *column);
            if (table >= 0 && static_cast<std::size_t>(table) != outer)
                deps[outer].insert(static_cast<std::size_t>(table));
        }
        // The marks are cleared so the column is written plainly inside the ON clause.
        for (Expr* column : scan.marked) column->outerMark = false;
        onTerms[outer].push_back(std::move(term));
    }

    std::vector<bool> isOuter(n);
    std::size_t innerCount = 0;
    for (std::size_t i = 0; i < n; ++i) {
        isOuter[i] = !onTerms[i].empty();
        if (!isOuter[i]) ++innerCount;
    }
    // With one table, e.g. FROM t WHERE t.x(+) = 1, the marked terms simply go back into WHERE.
    if (innerCount == 0) {
        if (n != 1) throw TranslateError("every table is outer-joined: there is no table to join them to");
        // A single table: a mark against constants only filters it.
        for (auto& term : onTerms[0]) whereTerms.push_back(std::move(term));
        core.where = JoinAndTerms(std::move(whereTerms));
        return;
    }
    // An outer table whose ON names no other FROM table, or holds an unqualified column, is made
    // to wait for every plain table.
    for (std::size_t i = 0; i < n; ++i) {
        if (!isOuter[i] || !(dependsOnAll[i] || deps[i].empty())) continue;
        for (std::size_t j = 0; j < n; ++j)
            if (!isOuter[j]) deps[i].insert(j);
    }

    // Each pass places the lowest-index ready item. An outer table is never first, since order is
    // empty then. Example: FROM a, b, c WHERE a.id = b.id(+) AND b.k = c.k(+) gives a, then b
    // (needs a), then c (needs b). With a.x = b.x(+) AND b.y = a.y(+), both tables wait on each
    // other, no pass progresses, and it throws.
    std::vector<std::size_t> order;
    std::vector<bool> placed(n, false);
    while (order.size() < n) {
        bool progressed = false;
        for (std::size_t i = 0; i < n && !progressed; ++i) {
            if (placed[i]) continue;
            bool ready = !isOuter[i];
            if (isOuter[i] && !order.empty()) {
                ready = true;
                for (std::size_t d : deps[i])
                    if (!placed[d]) ready = false;
            }
            if (!ready) continue;
            placed[i] = true;
            order.push_back(i);
            progressed = true;
        }
        if (!progressed) throw TranslateError("two tables cannot be outer-joined to each other");
    }

    // The head of the chain gets Comma. Later plain tables get Cross, and outer tables get Left
    // with their collected ON terms.
    std::vector<FromItem> from;
    for (std::size_t k = 0; k < order.size(); ++k) {
        const std::size_t i = order[k];
        FromItem item = std::move(core.from[i]);
        item.join = k == 0 ? JoinKind::Comma : (isOuter[i] ? JoinKind::Left : JoinKind::Cross);
        item.on = std::move(onTerms[i]);
        from.push_back(std::move(item));
    }
    core.from = std::move(from);
    core.where = JoinAndTerms(std::move(whereTerms));
}

}  // namespace velmora::dialect
