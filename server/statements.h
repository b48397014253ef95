#pragma once
// Client statements: the statement gate, translation from the Oracle
// dialect, binding named parameters, running blocks item by item, and
// turning database rows into typed wire rows.

#include "server/db_session.h"
#include "wire/messages.h"

#include <string>
#include <vector>

namespace velmora::dialect {
class TranslationCache;
}

namespace velmora::server {

struct StatementAnswer {
    bool ok = false;
    std::string error;
    wire::ResultSet result;  // for opened statements
    std::string text;        // for executed statements
    bool tooLarge = false;   // the rows are over the answer cap
    std::size_t answerBytes = 0;
};

// Opens a query (SELECT) and answers its rows; rows over maxAnswerBytes are
// refused (tooLarge) before they are turned into an answer.
StatementAnswer RunOpen(DbSession& db, dialect::TranslationCache& translations, const std::string& sql,
                        const std::vector<wire::Parameter>& params, std::size_t maxAnswerBytes);

// Executes a statement that answers no rows: DML, COMMIT, ROLLBACK or a
// PL/SQL block. login is the session's own login, which a block's user stamp
// must name.
StatementAnswer RunExec(DbSession& db, dialect::TranslationCache& translations, const std::string& login,
                        const std::string& sql, const std::vector<wire::Parameter>& params);

// Database rows as wire rows; a column whose values do not read as its type
// is sent as text.
wire::ResultSet ToWireResult(const StatementResult& result);

// Text form of a parameter value for the database.
ResultValue ParameterText(const wire::Cell& cell);

}  // namespace velmora::server
