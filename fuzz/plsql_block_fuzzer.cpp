// The PL/SQL block splitter: the input is the body of an anonymous block
// ("BEGIN " body " END;"). Whatever it accepts comes apart into items the
// server can run one by one, each whole in itself.

#include "fuzz_check.h"
#include "server/dialect/dialect.h"

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

using namespace velmora::dialect;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string block = "BEGIN " + std::string(reinterpret_cast<const char*>(data), size) + " END;";
    const TranslateResult result = Translate(block);
    if (!result.ok) {
        FUZZ_CHECK(!result.error.empty());
        return 0;
    }
    if (result.kind != StatementKind::Block) return 0;  // the body closed the block early: judged as text
    FUZZ_CHECK(result.sql.empty());
    FUZZ_CHECK(!HasSeveralStatements(block));
    for (const BlockItem& item : result.items) {
        FUZZ_CHECK(!BlockItemKindName(item.kind).empty());
        switch (item.kind) {
            case BlockItemKind::Assignment:
                FUZZ_CHECK(!item.variable.empty());
                FUZZ_CHECK(item.sql.empty());
                FUZZ_CHECK(!item.valueIsNull || !item.valueLiteral);
                break;
            case BlockItemKind::Call:
                FUZZ_CHECK(!item.procedure.empty());
                FUZZ_CHECK(item.sql.rfind("CALL ", 0) == 0);
                break;
            case BlockItemKind::Statement:
                FUZZ_CHECK(!item.sql.empty());
                FUZZ_CHECK(item.statementKind == StatementKind::Insert || item.statementKind == StatementKind::Update ||
                           item.statementKind == StatementKind::Delete);
                break;
            case BlockItemKind::Commit:
                FUZZ_CHECK(item.sql == "COMMIT");
                break;
            case BlockItemKind::Rollback:
                FUZZ_CHECK(item.sql == "ROLLBACK");
                break;
            case BlockItemKind::Null:
                FUZZ_CHECK(item.sql.empty());
                break;
        }
        // An assignment's binds are in its value, any other item's in its text.
        const std::string& bound = item.kind == BlockItemKind::Assignment ? item.valueSql : item.sql;
        const std::set<std::string> names(item.bindNames.begin(), item.bindNames.end());
        FUZZ_CHECK(names.size() == item.bindNames.size());
        for (std::size_t i = 1; i <= item.bindNames.size(); ++i)
            FUZZ_CHECK(bound.find('$' + std::to_string(i)) != std::string::npos);
    }
    return 0;
}
