// The whole corpus of client statements: each one translates, and what it
// becomes is runnable as the server will run it.
#include <gtest/gtest.h>

#include <set>

#include "corpus.h"
#include "server/dialect/dialect.h"

namespace velmora::dialect {
namespace {

using testing::CorpusEntry;
using testing::LoadCorpus;

// Loaded once, on the first call, and shared by every test in this file.
const std::vector<CorpusEntry>& Corpus() {
    static const std::vector<CorpusEntry> corpus = LoadCorpus(VELMORA_DIALECT_CORPUS);
    return corpus;
}

// The test needs at least 100 entries. `insert(...).second` is false for an id already seen, so
// each repeat fails once.
TEST(Corpus, LoadsWithUniqueIds) {
    ASSERT_GE(Corpus().size(), 100u);
    std::set<std::string> ids;
    for (const CorpusEntry& entry : Corpus()) {
        EXPECT_FALSE(entry.text.empty()) << entry.id;
        EXPECT_TRUE(ids.insert(entry.id).second) << "duplicate id " << entry.id;
    }
}

// Translating is not enough. Each entry must also be understood rather than passed through, be
// exactly one statement, and get the same kind from Classify as from the full translation.
TEST(Corpus, EveryStatementTranslates) {
    for (const CorpusEntry& entry : Corpus()) {
        SCOPED_TRACE(entry.id);
        const TranslateResult result = Translate(entry.text);
        ASSERT_TRUE(result.ok) << result.error;
        EXPECT_FALSE(result.passedThrough) << "not understood: " << result.sql;
        EXPECT_NE(result.kind, StatementKind::Other);
        EXPECT_EQ(CountStatements(entry.text), 1u);
        EXPECT_EQ(Classify(entry.text), result.kind);
    }
}

// These are plain substring finds. So "''" rejects any two adjacent quotes, whether an empty
// literal or a doubled quote inside a string. " DT." rejects the upper-case schema after a space.
TEST(Corpus, NoOracleOnlySyntaxSurvives) {
    auto check = [](const std::string& id, const std::string& sql) {
        SCOPED_TRACE(id + ": " + sql);
        for (const char* oracleOnly : {"(+)", "NVL(", "DECODE(", "SYSDATE(", "DUAL", "''", ":=", "MINUS"})
            EXPECT_EQ(sql.find(oracleOnly), std::string::npos) << oracleOnly;
        EXPECT_EQ(sql.find(" DT."), std::string::npos);
    };
    for (const CorpusEntry& entry : Corpus()) {
        const TranslateResult result = Translate(entry.text);
        check(entry.id, result.sql);
        for (const BlockItem& item : result.items) {
            check(entry.id, item.sql);
            check(entry.id, item.valueSql);
        }
    }
}

// The names are compared as sets, so order and repeats don't matter. Still, every bind must have a
// sample and no sample may go unused. Only the top-level `bindNames` are compared.
TEST(Corpus, EveryBindHasASampleValue) {
    for (const CorpusEntry& entry : Corpus()) {
        SCOPED_TRACE(entry.id);
        const TranslateResult result = Translate(entry.text);
        std::set<std::string> names(result.bindNames.begin(), result.bindNames.end());
        std::set<std::string> samples;
        for (const auto& [name, value] : entry.binds) samples.insert(name);
        EXPECT_EQ(names, samples);
    }
}

// A block whose first item assigns P1.USRID must open with USRID, then USRIP. It must close with
// both set to NULL and then a commit. Six items is the least that leaves one item between. The
// loop stops at `i + 3 < size`, so the last three are not checked as work.
TEST(Corpus, StampedBlocksSetAndClearTheUserAroundTheWork) {
    std::size_t stamped = 0;
    for (const CorpusEntry& entry : Corpus()) {
        const TranslateResult result = Translate(entry.text);
        if (result.items.empty() || result.items[0].variable != "P1.USRID") continue;
        SCOPED_TRACE(entry.id);
        ++stamped;
        const auto& items = result.items;
        ASSERT_GE(items.size(), 6u);
        EXPECT_EQ(items[1].variable, "P1.USRIP");
        EXPECT_TRUE(items[0].valueLiteral.has_value());
        EXPECT_EQ(items[items.size() - 3].variable, "P1.USRID");
        EXPECT_TRUE(items[items.size() - 3].valueIsNull);
        EXPECT_EQ(items[items.size() - 2].variable, "P1.USRIP");
        EXPECT_TRUE(items[items.size() - 2].valueIsNull);
        EXPECT_EQ(items.back().kind, BlockItemKind::Commit);
        for (std::size_t i = 2; i + 3 < items.size(); ++i)
            EXPECT_TRUE(items[i].kind == BlockItemKind::Statement || items[i].kind == BlockItemKind::Call ||
                        items[i].kind == BlockItemKind::Commit)
                << i;
    }
    // At least 15 stamped blocks must exist, so the checks above are not vacuous.
    EXPECT_GE(stamped, 15u);
}

TEST(Corpus, OnlyThePasswordBlocksCarrySecrets) {
    for (const CorpusEntry& entry : Corpus())
        EXPECT_EQ(Translate(entry.text).carriesSecret, entry.id.rfind("password.", 0) == 0) << entry.id;
}

}  // namespace
}  // namespace velmora::dialect
