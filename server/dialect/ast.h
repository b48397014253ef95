// Syntax tree of the Oracle statements the adapter understands. Small on
// purpose: what the rewriter does not need to understand stays a run of raw
// tokens.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "server/dialect/lexer.h"

namespace velmora::dialect {

struct Query;

// One part of a dotted name. Quoted parts keep their exact text.
struct NamePart {
    std::string text;
    bool quoted = false;
};
using Name = std::vector<NamePart>;

enum class ExprKind {
    String,  // text
    Number,  // text
    Null,
    Bind,      // text = name as written
    Column,    // name (qualifier parts and column), outerMark
    Star,      // name = qualifier (empty for a bare *)
    Function,  // name, args, distinct, star (COUNT(*)), raw (CAST and kin)
    Unary,     // text = "-", "+", "NOT", "PRIOR"; args[0]
    Binary,    // text = operator (AND, OR, =, <>, <, >, <=, >=, +, -, *, /, ||)
    IsNull,    // args[0], negated
    Between,   // args[0..2], negated
    In,        // args[0] IN (args[1..]) or IN (query), negated
    Like,      // args[0] LIKE args[1] [ESCAPE args[2]], negated
    Exists,    // query
    Subquery,  // query
    Case,      // args: [operand] when/then pairs [else]; hasOperand, hasElse
    Paren,     // args[0] as written in brackets
    Tuple,     // (a, b, ...)
    Named,     // name => args[0] in a procedure call
    Raw,       // tokens passed through
};

struct Expr {
    ExprKind kind = ExprKind::Null;
    std::string text;
    Name name;
    std::vector<std::unique_ptr<Expr>> args;
    std::unique_ptr<Query> query;
    std::vector<Token> raw;
    std::vector<Token> over;  // OVER (...) of an analytic function, inside the brackets
    bool outerMark = false;
    bool negated = false;
    bool distinct = false;
    bool star = false;
    bool hasOperand = false;
    bool hasElse = false;
    bool rawArgs = false;  // CAST and kin: raw holds the argument tokens
    bool hasOver = false;
    std::string quantifier;  // ANY / SOME / ALL after a comparison
    // Source token range, for Oracle's default column name of an expression.
    std::size_t firstToken = 0;
    std::size_t endToken = 0;
};
using ExprPtr = std::unique_ptr<Expr>;

struct SelectItem {
    ExprPtr expr;
    std::string alias;
    bool aliasQuoted = false;
};

enum class JoinKind { Comma, Cross, Left };

struct FromItem {
    Name table;  // empty for a subquery
    std::unique_ptr<Query> subquery;
    std::string alias;
    // Filled by the outer-join rewrite.
    JoinKind join = JoinKind::Comma;
    std::vector<ExprPtr> on;
};

struct SelectCore {
    bool distinct = false;
    std::vector<SelectItem> items;
    std::vector<FromItem> from;
    ExprPtr where;
    std::vector<ExprPtr> groupBy;
    ExprPtr having;
    std::string limit;  // from a ROWNUM condition
};

struct OrderItem {
    ExprPtr expr;
    std::string direction;  // "", ASC, DESC
    std::string nulls;      // "", FIRST, LAST
};

// A select, or a bracketed query, inside a set operation.
struct QueryTerm {
    std::unique_ptr<SelectCore> core;
    std::unique_ptr<Query> nested;
};

struct Query {
    QueryTerm first;
    std::vector<std::pair<std::string, QueryTerm>> rest;  // UNION, UNION ALL, EXCEPT, INTERSECT
    std::vector<OrderItem> orderBy;
};

struct InsertStatement {
    Name table;
    std::string alias;
    std::vector<NamePart> columns;
    std::vector<ExprPtr> values;
    std::unique_ptr<Query> query;
};

struct UpdateStatement {
    Name table;
    std::string alias;
    std::vector<std::pair<Name, ExprPtr>> assignments;
    ExprPtr where;
};

struct DeleteStatement {
    Name table;
    std::string alias;
    ExprPtr where;
};

}  // namespace velmora::dialect
