// The dialect adapter on arbitrary statement text from a client: it never
// throws or crashes; it either refuses with a reason or gives a translation
// that is whole, and it translates the same text the same way every time.

#include "fuzz_check.h"
#include "server/dialect/dialect.h"

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

using namespace velmora::dialect;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const StatementKind kind = Classify(text);
    FUZZ_CHECK(!StatementKindName(kind).empty());
    const std::size_t count = CountStatements(text);
    FUZZ_CHECK(HasSeveralStatements(text) == (count > 1));

    const TranslateResult result = Translate(text);
    if (!result.ok) {
        FUZZ_CHECK(!result.error.empty());
        return 0;
    }
    FUZZ_CHECK(result.error.empty());
    if (result.kind == StatementKind::Block) {
        FUZZ_CHECK(result.sql.empty());
    } else {
        FUZZ_CHECK(!result.sql.empty());
        FUZZ_CHECK(result.items.empty());
        // One number per bind name.
        const std::set<std::string> names(result.bindNames.begin(), result.bindNames.end());
        FUZZ_CHECK(names.size() == result.bindNames.size());
        for (std::size_t i = 1; i <= result.bindNames.size(); ++i)
            FUZZ_CHECK(result.sql.find('$' + std::to_string(i)) != std::string::npos);
    }
    const TranslateResult again = Translate(text);
    FUZZ_CHECK(again.ok && again.sql == result.sql && again.bindNames == result.bindNames &&
               again.items.size() == result.items.size());
    return 0;
}
