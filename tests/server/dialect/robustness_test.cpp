// Broken input: a clean refusal or a pass-through, never a crash or a hang.
#include <gtest/gtest.h>

#include <random>

#include "corpus.h"
#include "server/dialect/dialect.h"

namespace velmora::dialect {
namespace {

// A refusal has a reason and no SQL; an acceptance has something to run.
void ExpectCoherent(const std::string& text) {
    const TranslateResult result = Translate(text);
    if (result.ok) {
        EXPECT_TRUE(result.error.empty());
        // A Block may have empty SQL because its work is in the items; every other acceptance must
        // have text to run.
        EXPECT_TRUE(!result.sql.empty() || result.kind == StatementKind::Block) << text;
    } else {
        EXPECT_FALSE(result.error.empty()) << text;
        EXPECT_TRUE(result.sql.empty());
        EXPECT_TRUE(result.items.empty());
    }
    // The statement gate's helpers must cope with the same text.
    Classify(text);
    CountStatements(text);
}

// "unbalanced parentheses" is expected both for a missing ')' and for an extra one.
TEST(Malformed, RefusedWithAReason) {
    const struct {
        const char* text;
        const char* errorPart;
    } cases[] = {
        {"select 'abc from dual", "unterminated string literal"},
        {"select a from t where (a = 1", "unbalanced parentheses"},
        {"select a from t where a = 1)", "unbalanced parentheses"},
        {"select NVL(a, from t", "unbalanced parentheses"},
        {"begin P1.USRID:='x'", "without its closing END"},
        {"select /* never closed", "unterminated comment"},
        {"select a from t where b = $1", "unexpected character '$'"},
    };
    for (const auto& c : cases) {
        const TranslateResult result = Translate(c.text);
        EXPECT_FALSE(result.ok) << c.text;
        EXPECT_NE(result.error.find(c.errorPart), std::string::npos) << c.text << " -> " << result.error;
    }
}

// Passed-through text must equal the input byte for byte, so PostgreSQL reports on exactly what
// the client sent.
TEST(Malformed, IncompleteQueriesPassThroughForPostgresToJudge) {
    // The parser gives up; PostgreSQL gets the text and reports the fault.
    for (const char* text : {"select a from", "select a from t where a =", "update t set"}) {
        const TranslateResult result = Translate(text);
        ASSERT_TRUE(result.ok) << result.error;
        EXPECT_TRUE(result.passedThrough);
        EXPECT_EQ(result.sql, text);
    }
}

TEST(Malformed, DeepNestingIsRefusedNotOverflowed) {
    // The 190 here only separates the two depths tried: 150 must be parsed, and 5000 must be
    // passed through.
    for (const int depth : {150, 5000}) {
        const std::string text = "select " + std::string(depth, '(') + "1" + std::string(depth, ')') + " from dual";
        const TranslateResult result = Translate(text);
        if (depth > 190) {
            // Too deep for the parser: handed on token by token.
            EXPECT_TRUE(result.passedThrough) << depth;
        } else {
            EXPECT_TRUE(result.ok) << result.error;
            EXPECT_FALSE(result.passedThrough);
        }
    }
    auto repeat = [](const std::string& piece, int times) {
        std::string out;
        for (int i = 0; i < times; ++i) out += piece;
        return out;
    };
    // The long runs of NOT, unary minus, AND, ||, nested brackets and 2000 block statements carry
    // no expected result. The result only has to be coherent, reached without a crash or a hang.
    ExpectCoherent("select a from t where " + repeat("not ", 3000) + "a = 1");
    ExpectCoherent("select " + repeat("- ", 3000) + "1 from dual");
    ExpectCoherent("select a from t where a = 1" + repeat(" and a = 1", 3000));
    ExpectCoherent("select 1" + repeat(" || 'x'", 3000) + " from dual");
    ExpectCoherent("select a from t where " + repeat("(a = 1 and ", 150) + "b = 2" + repeat(")", 150));
    ExpectCoherent("begin " + repeat("update t set a = 1 where b = 2; ", 2000) + "end;");
}

TEST(Fuzz, EveryTruncationOfEveryCorpusStatement) {
    const auto corpus = testing::LoadCorpus(VELMORA_DIALECT_CORPUS);
    ASSERT_FALSE(corpus.empty());
    std::size_t tried = 0;
    for (const auto& entry : corpus) {
        // Every prefix of short texts, every seventh of long ones: fast and fixed.
        const std::size_t step = entry.text.size() > 400 ? 7 : 1;
        for (std::size_t length = 0; length < entry.text.size(); length += step) {
            ExpectCoherent(entry.text.substr(0, length));
            ++tried;
        }
    }
    // Passing 5000 keeps the corpus large enough for the sweep to mean something.
    EXPECT_GT(tried, 5000u);
}

TEST(Fuzz, SeededMutationsOfCorpusStatements) {
    const auto corpus = testing::LoadCorpus(VELMORA_DIALECT_CORPUS);
    // Each round picks an entry and makes 1 to 4 edits. An edit deletes 1 to 8 characters, inserts
    // one alphabet character, or replaces one. The alphabet includes quotes, brackets, the mark,
    // the bind colon and the refused '$' and '@'.
    std::mt19937 random(20261213);  // fixed seed: the same texts every run
    const std::string alphabet = "'\"()(+),.;:=<>|-*/ \n aZ09$@q";
    for (int round = 0; round < 3000; ++round) {
        std::string text = corpus[random() % corpus.size()].text;
        const int edits = 1 + static_cast<int>(random() % 4);
        // Edits stop once the text is empty, so `random() % text.size()` never divides by zero.
        for (int e = 0; e < edits && !text.empty(); ++e) {
            const std::size_t at = random() % text.size();
            switch (random() % 3) {
                // std::string::erase clamps a count that runs past the end, so a deletion near the
                // end cannot throw.
                case 0: text.erase(at, 1 + random() % 8); break;
                case 1: text.insert(at, 1, alphabet[random() % alphabet.size()]); break;
                default: text[at] = alphabet[random() % alphabet.size()]; break;
            }
        }
        ExpectCoherent(text);
    }
}

}  // namespace
}  // namespace velmora::dialect
