// Oracle-dialect adapter: the client sends Oracle SQL and PL/SQL anonymous
// blocks; the records server runs them on PostgreSQL. Everything here is
// pure text work: no database connection is needed.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::dialect {

enum class StatementKind { Select, Insert, Update, Delete, Commit, Rollback, Block, Other };

std::string_view StatementKindName(StatementKind kind);

// Kind of the first statement of the text, read from its leading keyword
// (comments skipped). Text that does not even lex is Other.
StatementKind Classify(std::string_view oracleSql);

// Number of statements in the text: a PL/SQL block counts as one up to its
// final END; empty statements (a lone ";") do not count. Text that does not
// lex counts as 0.
std::size_t CountStatements(std::string_view oracleSql);
bool HasSeveralStatements(std::string_view oracleSql);

enum class BlockItemKind {
    Assignment,  // P1.USRID := 'X';
    Call,        // PROC(args);
    Statement,   // INSERT / UPDATE / DELETE
    Commit,
    Rollback,
    Null,  // NULL;
};

std::string_view BlockItemKindName(BlockItemKind kind);

// One statement of an anonymous block, ready to be run on its own.
struct BlockItem {
    BlockItemKind kind = BlockItemKind::Null;
    // PostgreSQL text of the item: the DML, "COMMIT", "ROLLBACK", or for a call
    // "CALL dt.name(args)" (a function needs SELECT instead: the server
    // decides from the catalog). Empty for an assignment and for NULL.
    std::string sql;
    StatementKind statementKind = StatementKind::Other;  // for Statement items
    std::vector<std::string> bindNames;                  // $1..$n of sql, upper case

    // Assignment: the variable as written, upper case ("P1.USRID"), the value
    // as PostgreSQL text, and the value itself when it is a literal.
    std::string variable;
    std::string valueSql;
    bool valueIsNull = false;                 // NULL or ''
    std::optional<std::string> valueLiteral;  // the text of a string or number literal

    // Call: the procedure name as written, upper case, with its schema when
    // one was given ("DT.CLASSD_SET_GRP"), and each argument as PostgreSQL text.
    std::string procedure;
    std::vector<std::string> arguments;
};

struct TranslateResult {
    bool ok = false;
    std::string error;  // why the text was refused (never quotes literals)
    StatementKind kind = StatementKind::Other;

    // PostgreSQL text (empty for a block: see items).
    std::string sql;
    // Bind variables in $n order, upper case without the colon. A name used
    // twice gets one number.
    std::vector<std::string> bindNames;
    // Output column names of a select, upper case, in select-list order; an
    // empty entry stands for a * or t.* item whose names come from the table.
    std::vector<std::string> columnNames;

    std::vector<BlockItem> items;  // for Block
    // The text carries a password (the account procedures): never log it,
    // never keep it in a cache.
    bool carriesSecret = false;
    // The parser did not understand the statement; sql is a token-level
    // rewrite of the text and PostgreSQL will judge it.
    bool passedThrough = false;
};

TranslateResult Translate(std::string_view oracleSql);

}  // namespace velmora::dialect
