// The corpus run on the demo database. Every translated statement executes,
// each in a transaction that is rolled back. The sample values are not the
// demo institute's rows, so a write may meet the database's own rules (a
// refused key, a routine's refusal): that proves the statement was
// understood. What may not happen is PostgreSQL failing to read it: a syntax
// error, an unknown column or function, a type mismatch, a malformed date.
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>

#include "corpus.h"
#include "db_test_support.h"
#include "server/dialect/dialect.h"

namespace velmora::dialect {
namespace {

struct Outcome {
    bool ok = true;
    std::string state;  // SQLSTATE
    std::string message;
    std::vector<std::string> columns;
};

// A statement the database accepted as SQL but refused for its data or its
// rules: integrity (23), a routine's own refusal (P0: raised, no data
// found), rights (42501).
bool RefusedByRules(const std::string& state) {
    return state.rfind("23", 0) == 0 || state.rfind("P0", 0) == 0 || state == "42501";
}

class CorpusOnDemoDatabase : public db::test::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        conn_.reset(PQconnectdb(db::adminConninfo(db::test::fixtureCluster(), databaseName()).c_str()));
        ASSERT_EQ(PQstatus(conn_.get()), CONNECTION_OK) << PQerrorMessage(conn_.get());
        PQsetNoticeProcessor(
            conn_.get(), [](void*, const char*) {}, nullptr);
        Must("SET DateStyle = 'ISO, DMY'");
        Must("SET search_path = dt, public");
    }

    void TearDown() override {
        conn_.reset();
        DbTest::TearDown();
    }

    Outcome Run(const std::string& sql, const std::vector<std::string>& params = {}) {
        std::vector<const char*> raw;
        for (const auto& p : params) raw.push_back(p.c_str());
        std::unique_ptr<PGresult, decltype(&PQclear)> res(
            PQexecParams(conn_.get(), sql.c_str(), static_cast<int>(raw.size()), nullptr, raw.data(), nullptr, nullptr,
                         0),
            &PQclear);
        Outcome outcome;
        const auto status = PQresultStatus(res.get());
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            outcome.ok = false;
            const char* state = PQresultErrorField(res.get(), PG_DIAG_SQLSTATE);
            const char* message = PQresultErrorField(res.get(), PG_DIAG_MESSAGE_PRIMARY);
            outcome.state = state ? state : "";
            outcome.message = message ? message : PQerrorMessage(conn_.get());
            return outcome;
        }
        for (int c = 0; c < PQnfields(res.get()); ++c) outcome.columns.emplace_back(PQfname(res.get(), c));
        last_ = std::move(res);
        return outcome;
    }

    std::string Scalar(const std::string& sql, const std::vector<std::string>& params = {}) {
        if (!Run(sql, params).ok || PQntuples(last_.get()) == 0) return {};
        return PQgetvalue(last_.get(), 0, 0);
    }

    void Must(const std::string& sql) {
        const Outcome outcome = Run(sql);
        ASSERT_TRUE(outcome.ok) << sql << ": " << outcome.message;
    }

    std::vector<std::string> Values(const std::vector<std::string>& names, const testing::CorpusEntry& entry) {
        std::vector<std::string> values;
        for (const std::string& name : names) {
            auto found = entry.binds.find(name);
            EXPECT_NE(found, entry.binds.end()) << "no sample value for :" << name;
            values.push_back(found == entry.binds.end() ? std::string() : found->second);
        }
        return values;
    }

    // Runs the translation the way the records server does: blocks item by
    // item, the package variables left to the server, COMMIT left out so the
    // transaction can be rolled back.
    Outcome RunTranslation(const TranslateResult& result, const testing::CorpusEntry& entry) {
        if (result.kind != StatementKind::Block) {
            if (result.kind == StatementKind::Commit || result.kind == StatementKind::Rollback) return {};
            return Run(result.sql, Values(result.bindNames, entry));
        }
        for (const BlockItem& item : result.items) {
            Outcome outcome;
            if (item.kind == BlockItemKind::Statement) {
                outcome = Run(item.sql, Values(item.bindNames, entry));
            } else if (item.kind == BlockItemKind::Call) {
                std::string name = item.procedure;
                if (name.rfind("DT.", 0) == 0) name = name.substr(3);
                std::string arguments;
                for (std::size_t i = 0; i < item.arguments.size(); ++i)
                    arguments += (i ? ", " : "") + item.arguments[i];
                const std::string kind = Scalar(
                    "SELECT prokind FROM pg_proc WHERE pronamespace = 'dt'::regnamespace AND proname = lower($1) LIMIT "
                    "1",
                    {name});
                outcome = Run((kind == "p" ? "CALL dt." : "SELECT dt.") + name + "(" + arguments + ")",
                              Values(item.bindNames, entry));
            }
            if (!outcome.ok) return outcome;
        }
        return {};
    }

    void ActAs(const std::string& login) {
        const std::string role = login.rfind("TM", 0) == 0 ? "velmora_staff" : "velmora_student";
        Must("SET ROLE velmora_gateway");
        ASSERT_TRUE(
            Run("SELECT set_config('velmora.login', $1, false), set_config('velmora.address', '10.20.30.40', false)",
                {login})
                .ok);
        Must("SET ROLE " + role);
    }

private:
    std::unique_ptr<PGconn, decltype(&PQfinish)> conn_{nullptr, &PQfinish};
    std::unique_ptr<PGresult, decltype(&PQclear)> last_{nullptr, &PQclear};
};

TEST_F(CorpusOnDemoDatabase, EveryStatementIsReadByPostgres) {
    const auto corpus = testing::LoadCorpus(VELMORA_DIALECT_CORPUS);
    ASSERT_FALSE(corpus.empty());
    std::size_t clean = 0;
    std::size_t selects = 0;
    for (const auto& entry : corpus) {
        SCOPED_TRACE(entry.id);
        const TranslateResult result = Translate(entry.text);
        ASSERT_TRUE(result.ok) << result.error;
        // A password changes only for the session's own login.
        if (entry.id.rfind("password.", 0) == 0) {
            const std::string& quoted = result.items.at(0).arguments.at(0);
            ActAs(quoted.substr(1, quoted.size() - 2));
        }
        Must("BEGIN");
        const Outcome outcome = RunTranslation(result, entry);
        Must("ROLLBACK");
        Must("RESET ROLE");

        if (result.kind == StatementKind::Select) {
            ++selects;
            // Queries meet no rule: they must run, and answer with the names the
            // client reads.
            ASSERT_TRUE(outcome.ok) << outcome.state << " " << outcome.message << "\n" << result.sql;
            const bool namesKnown = std::none_of(result.columnNames.begin(), result.columnNames.end(),
                                                 [](const std::string& name) { return name.empty(); });
            if (namesKnown) {
                EXPECT_EQ(outcome.columns, result.columnNames);
            }
        }
        if (outcome.ok) {
            ++clean;
        } else {
            std::printf("refused by the database's rules: %s: %s %s\n", entry.id.c_str(), outcome.state.c_str(),
                        outcome.message.c_str());
            EXPECT_TRUE(RefusedByRules(outcome.state)) << outcome.state << " " << outcome.message << "\n" << result.sql;
        }
    }
    EXPECT_GE(selects, 80u);
    EXPECT_GE(clean, corpus.size() * 3 / 4);
}

}  // namespace
}  // namespace velmora::dialect
