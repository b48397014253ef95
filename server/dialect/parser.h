// Recursive-descent parser for Oracle statements, with Oracle's operator
// precedence: OR < AND < NOT < conditions < + - || < * / < unary sign.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "server/dialect/ast.h"
#include "server/dialect/lexer.h"

namespace velmora::dialect {

struct ParseError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Parser {
public:
    // tokens must end with an End token.
    explicit Parser(const std::vector<Token>& tokens, std::size_t begin = 0, std::size_t end = std::string::npos);

    std::unique_ptr<Query> ParseQueryStatement();
    InsertStatement ParseInsertStatement();
    UpdateStatement ParseUpdateStatement();
    DeleteStatement ParseDeleteStatement();
    ExprPtr ParseStandaloneExpr();
    // A procedure call as a block statement: NAME [ (args) ].
    ExprPtr ParseCallStatement();

    // Consumes an optional trailing ';' and fails unless the range is used up.
    void ExpectEnd();

    static bool IsReserved(std::string_view word);

private:
    const Token& Peek(std::size_t ahead = 0) const;
    const Token& Next();
    bool AcceptWord(std::string_view word);
    bool AcceptOp(std::string_view op);
    void ExpectWord(std::string_view word);
    void ExpectOp(std::string_view op);
    [[noreturn]] void Fail(const std::string& what) const;
    bool AtEnd() const;
    bool StartsQuery() const;

    std::unique_ptr<Query> ParseQuery();
    QueryTerm ParseQueryTerm();
    std::unique_ptr<SelectCore> ParseSelectCore();
    FromItem ParseFromItem();
    Name ParseName();
    NamePart ParseNamePart();
    // An alias after a select item or a table; false when none follows.
    bool ParseAlias(std::string& alias, bool& quoted);

    ExprPtr ParseExpr();
    ExprPtr ParseOr();
    ExprPtr ParseAnd();
    ExprPtr ParseNot();
    ExprPtr ParseCondition();
    ExprPtr ParseAdditive();
    ExprPtr ParseMultiplicative();
    ExprPtr ParseUnary();
    ExprPtr ParsePrimary();
    ExprPtr ParseCase();
    ExprPtr ParseFunctionArgs(ExprPtr call);
    std::vector<Token> ParseRawUntilClose();

    ExprPtr Make(ExprKind kind, std::size_t firstToken);
    ExprPtr Finish(ExprPtr expr) {
        expr->endToken = pos_;
        return expr;
    }

    struct DepthGuard {
        explicit DepthGuard(Parser& parser);
        ~DepthGuard();
        Parser& parser;
    };

    const std::vector<Token>& tokens_;
    std::size_t pos_;
    std::size_t end_;
    int depth_ = 0;
};

}  // namespace velmora::dialect
