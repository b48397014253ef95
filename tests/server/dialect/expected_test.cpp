// The corpus of client statements against its expected translations
// (corpus/client_statements.expected, beside the corpus). Any change in what
// a statement becomes shows up as a diff of that file in review.
//
// To regenerate it after an intended change of the translator:
//   VELMORA_UPDATE_EXPECTED=1 ./velmora_dialect_tests --gtest_filter='CorpusExpected.*'
// (or pass --update-expected), then review and commit the diff.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "corpus.h"
#include "server/dialect/dialect.h"

namespace velmora::dialect {
namespace {

using testing::CorpusEntry;
using testing::LoadCorpus;

std::string Join(const std::vector<std::string>& parts) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) out += (i ? ", " : "") + parts[i];
    return out;
}

std::string_view ItemKindName(BlockItemKind kind) {
    switch (kind) {
        case BlockItemKind::Assignment: return "assign";
        case BlockItemKind::Call: return "call";
        case BlockItemKind::Statement: return "statement";
        case BlockItemKind::Commit: return "commit";
        case BlockItemKind::Rollback: return "rollback";
        case BlockItemKind::Null: return "null";
    }
    return "?";
}

// A statement's own line breaks become indented continuation lines, so every
// line of the file is a fact or a continuation and none is blank.
std::string Lines(const std::string& text) {
    std::string out;
    for (char c : text) {
        out += c;
        if (c == '\n') out += "  ";
    }
    return out;
}

// Everything a translation tells the server, one fact a line.
std::string Render(const TranslateResult& r) {
    std::ostringstream out;
    if (!r.ok) {
        out << "refused: " << r.error << '\n';
        return out.str();
    }
    out << "kind: " << StatementKindName(r.kind) << '\n';
    if (r.passedThrough) out << "passed through (not understood)\n";
    if (r.carriesSecret) out << "carries a secret\n";
    if (!r.sql.empty()) out << "sql: " << Lines(r.sql) << '\n';
    if (!r.bindNames.empty()) out << "binds: " << Join(r.bindNames) << '\n';
    if (!r.columnNames.empty()) {
        std::vector<std::string> names = r.columnNames;
        for (std::string& name : names)
            if (name.empty()) name = "*";  // the columns of a table
        out << "columns: " << Join(names) << '\n';
    }
    for (std::size_t i = 0; i < r.items.size(); ++i) {
        const BlockItem& item = r.items[i];
        out << "item " << i + 1 << ' ' << ItemKindName(item.kind);
        if (item.kind == BlockItemKind::Assignment) {
            out << ' ' << item.variable << " := " << (item.valueIsNull ? "NULL" : Lines(item.valueSql));
        } else if (item.kind == BlockItemKind::Call) {
            out << ' ' << item.procedure << '(' << Lines(Join(item.arguments)) << ") as " << Lines(item.sql);
        } else if (!item.sql.empty()) {
            out << ' ' << StatementKindName(item.statementKind) << ": " << Lines(item.sql);
        }
        if (!item.bindNames.empty()) out << " binds: " << Join(item.bindNames);
        out << '\n';
    }
    return out.str();
}

std::string RenderCorpus(const std::vector<CorpusEntry>& corpus) {
    std::string out =
        "# What each client statement of client_statements.sql becomes. Generated;\n"
        "# regenerate with VELMORA_UPDATE_EXPECTED=1 and review the diff.\n";
    for (const CorpusEntry& entry : corpus) out += "\n--@ " + entry.id + '\n' + Render(Translate(entry.text));
    return out;
}

// The expected file's entries by id.
std::map<std::string, std::string> ExpectedEntries(const std::string& text) {
    std::map<std::string, std::string> entries;
    std::istringstream in(text);
    std::string line;
    std::string* current = nullptr;
    while (std::getline(in, line)) {
        if (line.rfind("--@ ", 0) == 0) {
            current = &entries[line.substr(4)];
            continue;
        }
        if (current != nullptr && !line.empty()) *current += line + '\n';
    }
    return entries;
}

bool UpdateAsked() {
    const char* env = std::getenv("VELMORA_UPDATE_EXPECTED");
    if (env != nullptr && std::string(env) == "1") return true;
    for (const std::string& arg : ::testing::internal::GetArgvs())
        if (arg == "--update-expected") return true;
    return false;
}

TEST(CorpusExpected, EveryStatementTranslatesAsExpected) {
    const std::vector<CorpusEntry> corpus = LoadCorpus(VELMORA_DIALECT_CORPUS);
    ASSERT_FALSE(corpus.empty());
    const std::string rendered = RenderCorpus(corpus);
    if (UpdateAsked()) {
        std::ofstream out(VELMORA_DIALECT_CORPUS_EXPECTED, std::ios::binary | std::ios::trunc);
        out << rendered;
        ASSERT_TRUE(out.good()) << "cannot write " << VELMORA_DIALECT_CORPUS_EXPECTED;
        std::cout << "wrote " << VELMORA_DIALECT_CORPUS_EXPECTED << '\n';
        return;
    }
    std::ifstream in(VELMORA_DIALECT_CORPUS_EXPECTED, std::ios::binary);
    ASSERT_TRUE(in.good()) << "no expected file " << VELMORA_DIALECT_CORPUS_EXPECTED
                           << " (create it with VELMORA_UPDATE_EXPECTED=1)";
    std::stringstream text;
    text << in.rdbuf();
    const std::map<std::string, std::string> expected = ExpectedEntries(text.str());
    std::size_t seen = 0;
    for (const CorpusEntry& entry : corpus) {
        const auto found = expected.find(entry.id);
        if (found == expected.end()) {
            ADD_FAILURE() << entry.id << ": not in the expected file\n" << entry.text;
            continue;
        }
        ++seen;
        EXPECT_EQ(Render(Translate(entry.text)), found->second) << entry.id << ":\n" << entry.text;
    }
    EXPECT_EQ(seen, expected.size()) << "the expected file has entries the corpus no longer has";
}

// The comparison itself: a translator that dropped a sort direction, or
// lost a bind, would not match the entry it was rendered from.
TEST(CorpusExpected, ADroppedSortDirectionOrBindDoesNotMatch) {
    const TranslateResult good = Translate("select c1.* from ANAKOIN c1 where c1.ID=:ID order by c1.DTIN DESC");
    ASSERT_TRUE(good.ok);
    const std::string expected = Render(good);
    ASSERT_NE(expected.find("DESC"), std::string::npos) << expected;
    TranslateResult withoutDirection = good;
    withoutDirection.sql.erase(withoutDirection.sql.rfind(" DESC"), 5);
    EXPECT_NE(Render(withoutDirection), expected);
    TranslateResult withoutBind = good;
    withoutBind.bindNames.clear();
    EXPECT_NE(Render(withoutBind), expected);
}

}  // namespace
}  // namespace velmora::dialect
