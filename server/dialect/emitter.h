// Writes the syntax tree out as PostgreSQL text, rewriting the Oracle
// constructs on the way.
#pragma once

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "server/dialect/ast.h"
#include "server/dialect/lexer.h"

namespace velmora::dialect {

// A construct that cannot be translated faithfully; the statement is refused.
struct TranslateError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// What SYSDATE becomes: the records' day (dt.today(), which an installation
// may pin to a day) at the statement's own time of day, whole seconds, so the
// client's today is the rules' today. Not LOCALTIMESTAMP, which stays at the
// start of the transaction, and our transactions last until the client
// commits. As a one-row subquery it is worked out once per statement, not
// once per row a condition reads.
inline constexpr const char* kSysdateSql = "(SELECT dt.sysdate())";
// The same in a procedure's arguments, where PostgreSQL takes no subquery
// (they are worked out once anyway).
inline constexpr const char* kSysdateArgumentSql = "dt.sysdate()";

class Emitter {
public:
    // tokens: the statement's tokens, for default column names; [begin, end)
    // the statement's range. Bind variables are numbered in the order they
    // first appear in the text, whatever order the rewrite writes them in.
    Emitter(const std::vector<Token>& tokens, std::size_t begin, std::size_t end);

    // topLevel: the answer the client reads; its columns get upper-case names.
    std::string EmitQuery(Query& query, bool topLevel);
    std::string EmitInsert(InsertStatement& insert);
    std::string EmitUpdate(UpdateStatement& update);
    std::string EmitDelete(DeleteStatement& del);
    std::string EmitExpr(Expr& expr);
    // An argument of a called routine.
    std::string EmitCallArgument(Expr& expr);
    // Token-level rewrite for what the parser did not take apart.
    std::string EmitRaw(const std::vector<Token>& tokens);
    std::string EmitName(const Name& name) const;

    const std::vector<std::string>& BindNames() const { return bindNames_; }
    const std::vector<std::string>& ColumnNames() const { return columnNames_; }

private:
    enum class Type { Unknown, Number, Text, Date };

    std::string EmitCore(SelectCore& core, bool topLevel);
    std::string EmitFrom(SelectCore& core);
    std::string EmitTerm(QueryTerm& term, bool topLevel);
    std::string Child(Expr& expr, int minPrecedence);
    std::string EmitColumn(const Expr& expr);
    std::string EmitFunction(Expr& expr);
    std::string EmitBinary(Expr& expr);
    std::string Bind(const std::string& name);
    std::string DefaultName(const Expr& expr) const;
    Type InferType(const Expr& expr) const;
    const char* SysdateSql() const { return inCallArgument_ ? kSysdateArgumentSql : kSysdateSql; }

    const std::vector<Token>& tokens_;
    std::vector<std::string> bindNames_;
    std::map<std::string, std::size_t> bindIndex_;
    std::vector<std::string> columnNames_;
    bool inCallArgument_ = false;
};

// The identifier as PostgreSQL should see it: unquoted as written when that
// folds to the same object, quoted (lower case) when it is a word PostgreSQL
// reserves.
std::string EmitIdentifier(const NamePart& part, bool afterDot);

// Oracle's date/number format model in PostgreSQL's terms.
std::string MapFormatModel(const std::string& oracleFormat);

// Moves WHERE terms with (+) marks into LEFT JOIN ... ON clauses and orders
// the FROM list so every ON clause names only tables joined before it.
void RewriteOuterJoins(SelectCore& core);

// The top-level AND terms of a condition (brackets around an AND opened),
// and back.
void SplitAndTerms(ExprPtr condition, std::vector<ExprPtr>& terms);
ExprPtr JoinAndTerms(std::vector<ExprPtr> terms);

// True when the expression (not its subqueries) holds a (+) mark.
bool HasOuterMark(const Expr& expr);

}  // namespace velmora::dialect
