// The pooled database session on one shared connection: a read outside a
// transaction runs with the session's identity and role in the pipeline's
// implicit transaction, and nothing of them is left on the connection for
// the next session, whether the read succeeded or failed.

#include "server_fixture.h"

#include "server/db_session.h"

#include <mutex>
#include <thread>
#include <vector>

namespace velmora::server::test {
namespace {

class DbSessionTest : public ServerTest {
protected:
    // What the connection says of itself to a session without identity.
    static std::string ConnectionState(DbSession& bare) {
        const StatementResult r = bare.RunDirect(
            "SELECT current_user, coalesce(current_setting('velmora.login', true), ''), "
            "coalesce(current_setting('velmora.address', true), '')",
            {});
        if (!r.ok || r.rows.size() != 1) return "error: " + r.error;
        std::string text;
        for (const auto& value : r.rows[0]) text += (text.empty() ? "" : "|") + value.value_or("NULL");
        return text;
    }
};

TEST_F(DbSessionTest, IdentityAndRoleLastOnlyForTheirImplicitTransaction) {
    DbPool pool(config().database, "", 30000, 1, 1000);  // one connection: both sessions share it
    const auto never = [] { return false; };
    DbSession student(pool, never);
    DbSession bare(pool, never);
    const DemoLogin who = Demo("student");
    std::string error;
    ASSERT_TRUE(student.BecomeUser({"velmora_student", who.login, "10.1.2.3"}, error)) << error;

    const std::string clean = "velmora_gateway||";
    ASSERT_EQ(ConnectionState(bare), clean);

    struct Case {
        const char* what;
        std::string sql;
        bool ok;
        std::string firstValue;  // ok: the first column of the one row
    };
    const Case cases[] = {
        {"identity and role hold in the read", "SELECT dt.session_login() || '@' || dt.session_address() || ' as ' || current_user",
         true, who.login + "@10.1.2.3 as velmora_student"},
        {"row-level security sees the role and login", "SELECT string_agg(id, ',') FROM dt.stud", true, who.login},
        {"a failing read", "SELECT 1 / 0", false, ""},
        {"a read the role may not make", "SELECT count(*) FROM dt.eaccount", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const StatementResult r = student.Run(c.sql, {}, false);
        ASSERT_EQ(r.ok, c.ok) << r.error;
        if (c.ok) {
            ASSERT_EQ(r.rows.size(), 1u);
            EXPECT_EQ(r.rows[0][0].value_or("NULL"), c.firstValue);
        }
        EXPECT_FALSE(student.HoldsConnection());
        // The next session on the same connection finds the gateway and no
        // identity.
        EXPECT_EQ(ConnectionState(bare), clean);
    }
    EXPECT_EQ(pool.Open(), 1);
}

TEST_F(DbSessionTest, WaitersAreServedInTheOrderTheyCame) {
    DbPool pool(config().database, "", 30000, 1, 5000);
    std::string error;
    auto held = pool.Acquire(error, {});
    ASSERT_TRUE(held) << error;
    std::mutex mutex;
    std::vector<std::string> order;
    const auto note = [&](const std::string& what) {
        std::lock_guard lock(mutex);
        order.push_back(what);
    };
    const auto waiter = [&](const std::string& name) {
        std::string why;
        auto connection = pool.Acquire(why, {});
        note(connection ? name : name + ": " + why);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        pool.Release(std::move(connection));
    };
    std::thread first(waiter, "first");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::thread second(waiter, "second");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // The holder gives the connection back and at once asks again, as a
    // session's next statement does: it queues behind the two waiting.
    pool.Release(std::move(held));
    auto again = pool.Acquire(error, {});
    note(again ? "again" : "again: " + error);
    pool.Release(std::move(again));
    first.join();
    second.join();
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "again"}));
    EXPECT_EQ(pool.Open(), 1);
}

}  // namespace
}  // namespace velmora::server::test
