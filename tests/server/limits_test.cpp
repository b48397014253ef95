// Every limit of the server, tried just under (served) and just over (a
// clear refusal naming the setting, and the server goes on): the settings
// table, admission before and after login, answer size and stuck clients.

#include "server_fixture.h"

#include "server/log.h"
#include "wire/frame.h"

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace velmora::server::test {
namespace {

using Clock = std::chrono::steady_clock;
using tools::WireClient;

// ---- the settings table ----------------------------------------------------

TEST(SettingsTable, EveryNumberIsReadInsideItsRangeAndRefusedOutside) {
    // Every setting must have documentation. Only settings with a unit are treated as numbers with
    // a range. For each one, both ends are accepted, one beyond either end is refused, and a Set
    // that succeeds returns an empty optional.
    for (const auto& s : Settings()) {
        EXPECT_FALSE(s.doc.empty()) << s.name;
        if (s.unit.empty()) continue;
        const std::string name(s.name);
        struct Case {
            long long value;
            bool accepted;
        };
        for (const Case c : {Case{s.min, true}, Case{s.max, true}, Case{s.min - 1, false}, Case{s.max + 1, false}}) {
            ServerConfig cfg;
            const auto error = cfg.Set(name, std::to_string(c.value));
            EXPECT_EQ(!error, c.accepted) << name << " = " << c.value;
            if (error) {
                EXPECT_NE(error->find(name), std::string::npos) << *error;
                // A refusal names the setting and its whole range as "min to max", so the operator
                // can see which values are allowed.
                EXPECT_NE(error->find(std::to_string(s.min) + " to " + std::to_string(s.max)), std::string::npos)
                    << *error;
            } else {
                // An accepted value reads back through SettingValue as the same decimal text.
                EXPECT_EQ(SettingValue(cfg, s), std::to_string(c.value)) << name;
            }
        }
        ServerConfig cfg;
        // Trailing characters make the whole value invalid, so "12abc" is not read as 12.
        EXPECT_TRUE(cfg.Set(name, "12abc")) << name;
    }
    ServerConfig cfg;
    EXPECT_TRUE(cfg.Set("no_such_setting", "1"));
}

TEST(SettingsTable, DefaultsAreValidAndRelationsAreChecked) {
    // Validate returns an error text or nothing. The defaults must produce nothing.
    EXPECT_FALSE(ServerConfig{}.Validate());
    struct Case {
        const char* what;
        std::size_t frame, answer, prelogin;
        bool valid;
    };
    // The answer limit must stay strictly below the frame limit, while the pre-login frame limit
    // may equal the frame limit but not exceed it.
    const Case cases[] = {
        {"answer just under the frame", 4096, 4095, 1024, true},
        {"answer equal to the frame", 4096, 4096, 1024, false},
        {"pre-login frame equal to the frame", 4096, 2048, 4096, true},
        {"pre-login frame above the frame", 4096, 2048, 4097, false},
    };
    for (const auto& c : cases) {
        ServerConfig cfg;
        cfg.maxFrameBytes = c.frame;
        cfg.maxAnswerBytes = c.answer;
        cfg.preloginMaxFrameBytes = c.prelogin;
        EXPECT_EQ(!cfg.Validate(), c.valid) << c.what;
    }
    // A value set in code goes through the same ranges as the file.
    ServerConfig cfg;
    // A field set directly in code is range-checked by Validate just like a value from Set, and
    // the message names the setting.
    cfg.poolSize = 0;
    const auto error = cfg.Validate();
    ASSERT_TRUE(error);
    EXPECT_NE(error->find("pool_size"), std::string::npos);
}

TEST(SettingsTable, CommandLineRefusesOutOfRangeValuesAtStartUp) {
    struct Case {
        std::vector<std::string> args;
        std::string errorNames;  // empty: accepted
    };
    // pool_size accepts 10000 and refuses 10001. A `--set` argument without `=` is refused with a
    // message that mentions the key=value form.
    const Case cases[] = {
        {{"--set", "pool_size=10000"}, ""},
        {{"--set", "pool_size=10001"}, "pool_size"},
        {{"--set", "max_answer_bytes=16777216"}, "max_answer_bytes"},
        {{"--set", "login_timeout_ms=99"}, "login_timeout_ms"},
        {{"--set", "nonsense"}, "key=value"},
    };
    for (const auto& c : cases) {
        // The program name goes first, as argv[0] would, so ParseCommandLine sees the options
        // where a real command line puts them.
        std::vector<std::string> args = {"velmora-server"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        std::vector<char*> argv;
        // The pointers refer into the strings in args, which must stay alive until
        // ParseCommandLine returns.
        for (auto& a : args) argv.push_back(a.data());
        ServerConfig cfg;
        bool help = false, settings = false;
        const auto error = ParseCommandLine(static_cast<int>(argv.size()), argv.data(), cfg, help, settings);
        if (c.errorNames.empty()) {
            EXPECT_FALSE(error) << *error;
        } else {
            ASSERT_TRUE(error) << c.args.back();
            EXPECT_NE(error->find(c.errorNames), std::string::npos) << *error;
        }
    }
}

TEST(SettingsTable, TheDocumentedTableIsTheServersOwn) {
    std::ifstream in(VELMORA_SETTINGS_DOC);
    std::stringstream doc;
    doc << in.rdbuf();
    // The test passes when the generated table appears anywhere in the documentation file, and it
    // prints the current table so the file can be updated from it.
    EXPECT_NE(doc.str().find(SettingsMarkdown()), std::string::npos)
        << "docs/server-settings.md is out of date; its table is `velmora-server --settings`:\n"
        << SettingsMarkdown();
}

TEST(LogText, ControlCharactersAreEscaped) {
    struct Case {
        std::string in, out;
    };
    // Control bytes become \n, \t, \r or \xNN, a backslash is doubled so escapes stay readable,
    // and bytes at 0x80 and above pass through unchanged.
    const Case cases[] = {
        {"plain text", "plain text"},
        {"two\nlines", "two\\nlines"},
        {std::string("nul\0byte", 8), "nul\\x00byte"},
        {"tab\tcr\r", "tab\\tcr\\r"},
        {"esc\x1b[31m del\x7f", "esc\\x1b[31m del\\x7f"},
        {"back\\slash", "back\\\\slash"},
        {"\xC1\xC2 greek", "\xC1\xC2 greek"},
    };
    for (const auto& c : cases) EXPECT_EQ(EscapeLogText(c.in), c.out);
}

// ---- admission --------------------------------------------------------------

class AdmissionTest : public ServerTest {
protected:
    // This builds a login frame whose encoded message is exactly payloadBytes long. It first
    // encodes with an empty PAD parameter to measure the overhead, then fills PAD with the
    // difference. For example, an overhead of 100 and a payload of 1024 give 924 'p' characters.
    // No padding is added when the target is not above the overhead, and callers assert the final
    // size.
    static std::string LoginFrame(const DemoLogin& who, std::size_t payloadBytes) {
        wire::LoginRequest login{1, "QV3STUD", "1,400", who.login, who.password, {{"MYVERSION", "1,400"}}};
        login.client_params.push_back({"PAD", ""});
        const std::size_t withPad = wire::EncodeMessage(login).size();
        if (payloadBytes > withPad) login.client_params.back().value.assign(payloadBytes - withPad, 'p');
        return wire::EncodeMessageFrame(login);
    }
};

// At the cap the oldest waiting connection gets no close within 300 ms, so CloseReason returns an
// empty string. A fourth connection pushes out the oldest. The 100 ms gaps between connections
// make waiting[0] clearly the oldest.
TEST_F(AdmissionTest, PreloginConnectionsBeyondTheCapPushOutTheOldest) {
    config().maxPreloginConnections = 3;
    StartServer();
    std::vector<std::unique_ptr<WireClient>> waiting;
    for (int i = 0; i < 3; ++i) {
        waiting.push_back(Connect());
        std::this_thread::sleep_for(std::chrono::milliseconds(100));  // keeps their order
    }
    // Just at the cap: nobody is pushed out.
    EXPECT_EQ(CloseReason(*waiting[0], 300), "");
    // One over: the oldest gets a close naming the setting.
    waiting.push_back(Connect());
    const std::string reason = CloseReason(*waiting[0], 3000);
    EXPECT_NE(reason.find("max_prelogin_connections"), std::string::npos) << reason;
    // The newest still logs in.
    auto answer = waiting.back()->Login("QV3STUD", "1,400", Demo("student").login, Demo("student").password);
    ASSERT_TRUE(answer) << answer.error;
    EXPECT_TRUE(answer.value->accepted);
}

TEST_F(AdmissionTest, TwoHundredTenIdlePeersDoNotLockOutARealLogin) {
    StartServer();
    std::vector<std::unique_ptr<WireClient>> idle;
    // Many connections that never log in are opened before the real client. The login and
    // statement that follow must still succeed.
    for (int i = 0; i < 210; ++i) idle.push_back(Connect());
    auto client = LoginAs("student");
    auto rows = client->Open("select 1 from DUAL");
    EXPECT_TRUE(rows) << rows.error;
}

TEST_F(AdmissionTest, LoginDeadline) {
    config().loginTimeoutMs = 600;
    StartServer();
    const DemoLogin student = Demo("student");
    struct Case {
        int waitMs;
        bool served;
    };
    // Each case uses a fresh connection. Waiting 300 ms stays under the 600 ms limit, while 1000
    // ms goes over it and the server closes with a reason naming the setting.
    for (const Case c : {Case{300, true}, Case{1000, false}}) {
        auto client = Connect();
        std::this_thread::sleep_for(std::chrono::milliseconds(c.waitMs));
        if (c.served) {
            auto answer = client->Login("QV3STUD", "1,400", student.login, student.password);
            ASSERT_TRUE(answer) << answer.error;
            EXPECT_TRUE(answer.value->accepted);
        } else {
            EXPECT_NE(CloseReason(*client, 1000).find("login_timeout_ms"), std::string::npos);
        }
    }
}

TEST_F(AdmissionTest, FrameSizeBeforeLogin) {
    config().preloginMaxFrameBytes = 1024;
    StartServer();
    const DemoLogin student = Demo("student");
    for (const std::size_t payload : {std::size_t{1024}, std::size_t{1025}}) {
        const std::string frame = LoginFrame(student, payload);
        // A frame is its message plus 4 bytes, so 1024 is at the pre-login limit and 1025 is one
        // over.
        ASSERT_EQ(frame.size(), payload + 4);
        auto client = Connect();
        client->SendRaw(frame);
        std::string error;
        auto message = client->ReadMessage(5000, error);
        ASSERT_TRUE(message) << payload << ": " << error;
        if (payload == 1024) {
            auto* answer = std::get_if<wire::LoginAnswer>(&*message);
            ASSERT_TRUE(answer) << payload;
            EXPECT_TRUE(answer->accepted);
        } else {
            auto* close = std::get_if<wire::Close>(&*message);
            ASSERT_TRUE(close) << payload;
            EXPECT_NE(close->reason.find("prelogin_max_frame_bytes"), std::string::npos) << close->reason;
        }
    }
    // After login the full frame limit applies.
    auto client = LoginAs(student);
    auto rows = client->Open("select '" + std::string(4000, 'x') + "' from DUAL");
    EXPECT_TRUE(rows) << rows.error;
}

TEST_F(AdmissionTest, FrameSizeAfterLogin) {
    config().maxFrameBytes = 64 * 1024;
    // The answer limit is set below the frame limit because Validate refuses the two being equal.
    config().maxAnswerBytes = 32 * 1024;
    StartServer();
    for (const std::size_t payload : {std::size_t{64 * 1024}, std::size_t{64 * 1024 + 1}}) {
        // Each case logs in afresh because the oversized frame ends its session with a close.
        auto client = LoginAs("student");
        wire::OpenRequest open{7, "select 1 from DUAL", {{"PAD", wire::Cell(wire::Value(std::string()))}}};
        const std::size_t base = wire::EncodeMessage(open).size();
        // The PAD parameter is sized after measuring the base encoding, so the message is exactly
        // the payload. The assertion that follows checks this.
        open.params[0].value = wire::Cell(wire::Value(std::string(payload - base, 'p')));
        ASSERT_EQ(wire::EncodeMessage(open).size(), payload);
        client->SendRaw(wire::EncodeMessageFrame(open));
        std::string error;
        auto message = client->ReadMessage(5000, error);
        ASSERT_TRUE(message) << payload << ": " << error;
        if (payload == 64 * 1024) {
            EXPECT_TRUE(std::holds_alternative<wire::OpenAnswer>(*message)) << payload;
        } else {
            auto* close = std::get_if<wire::Close>(&*message);
            ASSERT_TRUE(close) << payload;
            EXPECT_NE(close->reason.find("max_frame_bytes"), std::string::npos) << close->reason;
        }
    }
}

TEST_F(AdmissionTest, SessionsPerLogin) {
    config().maxSessionsPerLogin = 2;
    StartServer();
    const DemoLogin student = Demo("student");
    auto first = LoginAs(student);
    auto second = LoginAs(student);  // just at the cap
    auto third = Connect();
    auto refused = third->Login("QV3STUD", "1,400", student.login, student.password);
    EXPECT_FALSE(refused);
    EXPECT_NE(refused.error.find("max_sessions_per_login"), std::string::npos) << refused.error;
    // Another login is not affected, and a closed session frees its place.
    auto teacher = LoginAs("teacher");
    first.reset();
    bool admitted = false;
    // A closed session frees its place only once the server notices the disconnect, so the login
    // is retried up to 50 times, 50 ms apart, which gives about 2.5 s.
    for (int i = 0; i < 50 && !admitted; ++i) {
        auto again = Connect();
        auto answer = again->Login("QV3STUD", "1,400", student.login, student.password);
        admitted = answer && answer.value->accepted;
        if (!admitted) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(admitted);
}

TEST_F(AdmissionTest, SessionsInAll) {
    config().maxSessions = 2;
    StartServer();
    auto first = LoginAs("student");
    auto second = LoginAs("teacher");  // just at the cap
    auto third = Connect();
    auto refused = third->Login("QV3STUD", "1,400", Demo("publisher").login, Demo("publisher").password);
    EXPECT_FALSE(refused);
    // The refused login does not disturb the two sessions already running.
    EXPECT_NE(refused.error.find("max_sessions"), std::string::npos) << refused.error;
    EXPECT_TRUE(first->Open("select 1 from DUAL"));
    EXPECT_TRUE(second->Open("select 1 from DUAL"));
}

TEST_F(AdmissionTest, ConnectionsBeyondEverySlotGetAClose) {
    // The listener serves max_sessions + max_prelogin_connections at once.
    config().maxSessions = 1;
    config().maxPreloginConnections = 1;
    StartServer();
    auto in = LoginAs("student");
    auto waiting = Connect();  // just under: served, nothing arrives
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // Staying quiet for 300 ms shows that the waiting connection is still held, not closed.
    EXPECT_EQ(CloseReason(*waiting, 300), "");
    auto over = Connect();  // just over
    const std::string reason = CloseReason(*over, 3000);
    // The connection over the limit is closed with a reason naming max_sessions, since every
    // session slot and pre-login slot is taken.
    EXPECT_NE(reason.find("max_sessions"), std::string::npos) << reason;
    EXPECT_TRUE(in->Open("select 1 from DUAL"));
}

TEST_F(AdmissionTest, FailedLoginsAreSlowedDownThenLockedOut) {
    config().failedLoginDelayMs = 100;
    config().failedLoginMaxDelayMs = 400;
    config().failedLoginLockoutAfter = 4;
    StartServer();
    const DemoLogin student = Demo("student");
    // Each attempt uses a new connection, and the lambda returns "accepted", the refusal text, or
    // the transport error.
    auto attempt = [&](const DemoLogin& who, const std::string& password) {
        auto client = Connect();
        auto answer = client->Login("QV3STUD", "1,400", who.login, password);
        if (!answer) return "error: " + answer.error;
        return std::string(answer.value->accepted ? "accepted" : answer.value->text);
    };
    // Each failure waits at least twice as long as the one before.
    const std::chrono::milliseconds floors[] = {std::chrono::milliseconds(100), std::chrono::milliseconds(200),
                                                std::chrono::milliseconds(400)};
    // With a 100 ms start, doubling and a 400 ms cap, the floors are 100, 200 and 400 ms. Each is
    // measured from connecting to receiving the answer.
    for (const auto floor : floors) {
        const auto start = Clock::now();
        EXPECT_EQ(attempt(student, "wrong"), "not verified");
        EXPECT_GE(Clock::now() - start, floor);
    }
    // Just under the lock-out: the right password still gets in, and that
    // clears the login's count.
    EXPECT_EQ(attempt(student, student.password), "accepted");
    // After the count was cleared, four failures reach failedLoginLockoutAfter. Their delays are
    // 100, 200, 400 and 400 ms, because of the cap.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(attempt(student, "wrong"), "not verified") << i;
    // At the lock-out count: refused without a check, with the reason.
    const std::string locked = attempt(student, student.password);
    EXPECT_NE(locked.find("too many failed logins"), std::string::npos) << locked;
    // The address is locked out too, for every login.
    const std::string other = attempt(Demo("teacher"), Demo("teacher").password);
    EXPECT_NE(other.find("too many failed logins"), std::string::npos) << other;
}

TEST_F(AdmissionTest, ALockOutEndsAfterItsTime) {
    // Zero delays keep the failures fast, so the timing depends only on the 1 s lockout.
    config().failedLoginDelayMs = 0;
    config().failedLoginMaxDelayMs = 0;
    config().failedLoginLockoutAfter = 2;
    config().failedLoginLockoutSeconds = 1;
    StartServer();
    const DemoLogin student = Demo("student");
    auto attempt = [&](const std::string& password) {
        auto client = Connect();
        auto answer = client->Login("QV3STUD", "1,400", student.login, password);
        if (!answer) return "error: " + answer.error;
        return std::string(answer.value->accepted ? "accepted" : answer.value->text);
    };
    EXPECT_EQ(attempt("wrong"), "not verified");
    EXPECT_EQ(attempt("wrong"), "not verified");
    // Just inside the lock-out, then just after it.
    EXPECT_NE(attempt(student.password).find("too many failed logins"), std::string::npos);
    // 1300 ms leaves 300 ms beyond the 1 s lockout, so the lockout has surely ended before the
    // last attempt.
    std::this_thread::sleep_for(std::chrono::milliseconds(1300));
    EXPECT_EQ(attempt(student.password), "accepted");
}

TEST_F(AdmissionTest, ControlCharactersInUserOrPasswordAreRefused) {
    StartServer();
    const DemoLogin student = Demo("student");
    struct Case {
        std::string user, password;
    };
    const Case cases[] = {
        {student.login + std::string(1, '\0') + "junk", student.password},
        {student.login, student.password + std::string(1, '\0') + "junk"},
        {student.login + "\n", student.password},
        {student.login, "\x1b" + student.password},
    };
    for (const auto& c : cases) {
        auto client = Connect();
        auto answer = client->Login("QV3STUD", "1,400", c.user, c.password);
        EXPECT_FALSE(answer);
        EXPECT_NE(answer.error.find("control character"), std::string::npos) << answer.error;
    }
    // The refusals leave the server serving, and they do not count against this login.
    EXPECT_TRUE(LoginAs(student)->Open("select 1 from DUAL"));
}

// ---- idle limits ---------------------------------------------------------------

class IdleTest : public ServerTest {};

TEST_F(IdleTest, IdleSessionAndIdleTransaction) {
    config().idleSessionSeconds = 1;
    config().idleTransactionSeconds = 1;
    StartServer();
    // Just under: both are kept.
    auto client = LoginAs("publisher");
    // PostSql opens a transaction that adds a row with the given title to dt.www_anak. The row
    // counts only once it is committed.
    ASSERT_TRUE(client->Exec(PostSql("kept")));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // 500 ms is under the 1 s transaction limit, so the commit succeeds and the row is stored.
    ASSERT_TRUE(client->Exec("commit"));
    EXPECT_EQ(AdminScalar("select count(*) from dt.www_anak where tit = 'kept'"), "1");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // The commit reset the session's idle time, so 500 ms later the session is still open.
    EXPECT_TRUE(client->Open("select 1 from DUAL"));
    // Just over: the session is closed with a reason naming the setting.
    std::this_thread::sleep_for(std::chrono::milliseconds(1400));
    std::string error;
    auto message = client->ReadMessage(2000, error);
    ASSERT_TRUE(message) << error;
    auto* close = std::get_if<wire::Close>(&*message);
    ASSERT_TRUE(close);
    EXPECT_NE(close->reason.find("idle_session_seconds"), std::string::npos) << close->reason;
}

// Keep-alives do not keep an idle transaction, and its locks, open: the
// limit counts from the transaction's last request.
TEST_F(IdleTest, KeepAlivesDoNotKeepAnIdleTransactionOpen) {
    config().idleTransactionSeconds = 1;
    config().idleSessionSeconds = 60;
    StartServer();
    auto client = LoginAs("publisher");
    const std::string keepAlive = wire::EncodeMessageFrame(wire::KeepAlive{});
    struct Case {
        const char* title;
        int keepAliveMs;  // how long keep-alives come before the commit
        bool kept;
    };
    // Keep-alives arrive every 200 ms. During 600 ms the transaction stays under 1 s and is
    // committed. During 1600 ms it goes over and is undone, even though the session lives on, so
    // the commit that follows finds nothing and the row count is 0.
    for (const Case c : {Case{"kept alive under", 600, true}, Case{"kept alive over", 1600, false}}) {
        ASSERT_TRUE(client->Exec(PostSql(c.title)));
        for (int ms = 0; ms < c.keepAliveMs; ms += 200) {
            ASSERT_TRUE(client->SendRaw(keepAlive));
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        ASSERT_TRUE(client->Exec("commit"));
        EXPECT_EQ(AdminScalar(std::string("select count(*) from dt.www_anak where tit = '") + c.title + "'"),
                  c.kept ? "1" : "0")
            << c.title;
    }
    // The session goes on.
    EXPECT_TRUE(client->Open("select 1 from DUAL"));
}

// ---- bounded output ----------------------------------------------------------

class OutputTest : public ServerTest {
protected:
    // Waits until the database has no transaction of the server open.
    bool NoServerTransactionOpen() {
        // The check polls up to 200 times, 25 ms apart, which gives about 5 s, because the server
        // undoes transactions on its own schedule.
        for (int i = 0; i < 200; ++i) {
            if (AdminScalar("select count(*) from pg_stat_activity where datname = current_database() and "
                            "application_name = 'velmora-server' and state like 'idle in transaction%'") == "0")
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        return false;
    }
};

TEST_F(OutputTest, AnswersAboveTheCapAreRefusedAndTheSessionGoesOn) {
    config().maxAnswerBytes = 64 * 1024;
    StartServer();
    auto client = LoginAs("student");
    struct Case {
        std::size_t textBytes;
        bool served;
    };
    // The text alone is counted against the limit together with its framing. 300 bytes under the
    // cap fits, while a text of exactly the cap goes over.
    for (const Case c : {Case{64 * 1024 - 300, true}, Case{64 * 1024, false}}) {
        auto rows = client->Open("select RPAD('x', " + std::to_string(c.textBytes) + ", 'y') as T from DUAL");
        EXPECT_EQ(static_cast<bool>(rows), c.served) << c.textBytes << ": " << rows.error;
        if (!c.served) {
            EXPECT_NE(rows.error.find("max_answer_bytes"), std::string::npos) << rows.error;
        }
        // A refused answer must not close the connection.
        ASSERT_TRUE(client->Connected());
    }
    EXPECT_TRUE(client->Open("select 1 from DUAL"));
    // Many small rows count the same, inside a transaction too.
    auto publisher = LoginAs("publisher");
    ASSERT_TRUE(publisher->Exec(PostSql("inside a transaction")));
    struct Rows {
        int count;
        bool served;
    };
    // Rows of 40 characters: 500 rows, about 20,000 bytes of text, fit under 64 KiB, while 5000
    // rows, about 200,000 bytes, do not. Both run inside the publisher's open transaction.
    for (const Rows c : {Rows{500, true}, Rows{5000, false}}) {
        auto rows = publisher->Open("select RPAD('r', 40, 'w') as T from DUAL, generate_series(1, " +
                                    std::to_string(c.count) + ")");
        EXPECT_EQ(static_cast<bool>(rows), c.served) << c.count << ": " << rows.error;
        if (rows) {
            EXPECT_EQ(rows.value->rows.size(), static_cast<std::size_t>(c.count));
        } else {
            EXPECT_NE(rows.error.find("max_answer_bytes"), std::string::npos) << rows.error;
        }
    }
    EXPECT_TRUE(publisher->Open("select 1 from DUAL"));
    EXPECT_TRUE(publisher->Exec("commit"));
    // The refused answer did not undo the transaction, so the commit stores its row.
    EXPECT_EQ(AdminScalar("select count(*) from dt.www_anak where tit = 'inside a transaction'"), "1");
}

// A block's statements are read against the cap as well, wherever they
// stand in the block: rows over it fail the block (undone whole), rows under
// it leave it to finish; the session goes on. The rows come from a routine
// made for the test, called from the block.
TEST_F(OutputTest, RowsOfABlocksStatementsCountAgainstTheCap) {
    config().maxAnswerBytes = 64 * 1024;
    StartServer();
    // The function is granted to PUBLIC so the publisher's session can call it from the block.
    AdminExec(
        "CREATE FUNCTION dt.test_wide_rows(n integer) RETURNS SETOF text LANGUAGE sql "
        "AS $$ SELECT rpad('r', 40, 'w') FROM generate_series(1, n) $$; "
        "GRANT EXECUTE ON FUNCTION dt.test_wide_rows(integer) TO PUBLIC");
    const DemoLogin publisher = Demo("publisher");
    auto client = LoginAs(publisher);
    const std::string begin = "BEGIN P1.USRID:='" + publisher.login + "';P1.USRIP:='10.0.0.1';   ";
    const std::string end = "  P1.USRID:=NULL; P1.USRIP:=NULL; COMMIT; END;";
    // 45 bytes a row (40 of text, 5 of framing): 500 rows fit, 5000 do not.
    auto rows = [](int count) { return "TEST_WIDE_ROWS(" + std::to_string(count) + ")"; };
    struct Case {
        std::string title;
        int rowCount;
        bool firstItem;  // the call opens the block's transaction
        bool served;
    };
    const Case cases[] = {
        {"cap first under", 500, true, true},
        {"cap first over", 5000, true, false},
        {"cap third under", 500, false, true},
        {"cap third over", 5000, false, false},
    };
    for (const Case& c : cases) {
        // In "first" cases the rows call comes before one post. Otherwise two posts come before
        // it. When served, the block stores 1 or 2 rows. When refused, it stores 0, because posts
        // made before the rows call are undone as well.
        const std::string body = c.firstItem ? rows(c.rowCount) + ";" + PostSql(c.title) + ";"
                                             : PostSql(c.title) + ";" + PostSql(c.title) + ";" + rows(c.rowCount) + ";";
        auto answer = client->Exec(begin + body + end);
        EXPECT_EQ(static_cast<bool>(answer), c.served) << c.title << ": " << answer.error;
        if (!answer) {
            EXPECT_NE(answer.error.find("max_answer_bytes"), std::string::npos) << c.title << ": " << answer.error;
        }
        ASSERT_TRUE(client->Connected()) << c.title;
        // The expected count is worked out from the case: 1 row for first-served, 2 for
        // third-served, 0 for any refusal.
        const int posts = c.served ? (c.firstItem ? 1 : 2) : 0;
        EXPECT_EQ(AdminScalar("select count(*) from dt.www_anak where tit = '" + c.title + "'"), std::to_string(posts))
            << c.title;
    }
    EXPECT_TRUE(client->Open("select 1 from DUAL"));
}

TEST_F(OutputTest, AClientThatNeverReadsLosesItsSessionAndLocksAfterTheSendLimit) {
    config().sendTimeoutMs = 500;
    StartServer();
    auto client = LoginAs("publisher");
    ASSERT_TRUE(client->Exec(PostSql("never read")));
    // Ask for far more than the socket buffers hold and read nothing.
    std::string requests;
    // There are 40 requests, each with an answer of about a million characters, far more than
    // socket buffers hold. Because the client reads nothing, the server's sends block until the
    // 500 ms send limit runs out.
    for (wire::RequestId id = 100; id < 140; ++id)
        requests +=
            wire::EncodeMessageFrame(wire::OpenRequest{id, "select RPAD('x', 1000000, 'y') as T from DUAL", {}});
    ASSERT_TRUE(client->SendRaw(requests));
    // Losing the session must end its transaction: no server backend stays idle in a transaction,
    // and the post is gone.
    EXPECT_TRUE(NoServerTransactionOpen());
    EXPECT_EQ(AdminScalar("select count(*) from dt.www_anak where tit = 'never read'"), "0");
    // Others are served meanwhile and after.
    EXPECT_TRUE(LoginAs("student")->Open("select 1 from DUAL"));
}

TEST_F(OutputTest, AClientThatReadsLateButWithinTheSendLimitIsServed) {
    config().sendTimeoutMs = 3000;
    StartServer();
    auto client = LoginAs("publisher");
    ASSERT_TRUE(client->Exec(PostSql("read late")));
    std::string requests;
    // The 20 large answers wait in the socket for 1 s, well inside the 3 s send limit. All 20 must
    // arrive as OpenAnswer, and the transaction stays open for the commit.
    for (wire::RequestId id = 100; id < 120; ++id)
        requests +=
            wire::EncodeMessageFrame(wire::OpenRequest{id, "select RPAD('x', 1000000, 'y') as T from DUAL", {}});
    ASSERT_TRUE(client->SendRaw(requests));
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    int answers = 0;
    for (int i = 0; i < 20; ++i) {
        std::string error;
        auto message = client->ReadMessage(5000, error);
        ASSERT_TRUE(message) << i << ": " << error;
        answers += std::holds_alternative<wire::OpenAnswer>(*message);
    }
    EXPECT_EQ(answers, 20);
    ASSERT_TRUE(client->Exec("commit"));
    EXPECT_EQ(AdminScalar("select count(*) from dt.www_anak where tit = 'read late'"), "1");
}

TEST_F(OutputTest, AStopIsNotHeldByAClientThatNeverReadsNorByARunningStatement) {
    // Both limits are 10 minutes, so neither can free the two sessions. Only the stop itself can
    // end them within the 20 s allowed.
    config().sendTimeoutMs = 600000;
    config().statementTimeoutMs = 600000;
    StartServer();
    auto stuck = LoginAs("publisher");
    ASSERT_TRUE(stuck->Exec(PostSql("stuck at stop")));
    std::string requests;
    for (wire::RequestId id = 100; id < 140; ++id)
        requests +=
            wire::EncodeMessageFrame(wire::OpenRequest{id, "select RPAD('x', 1000000, 'y') as T from DUAL", {}});
    ASSERT_TRUE(stuck->SendRaw(requests));
    auto sleeper = LoginAs("student");
    ASSERT_TRUE(sleeper->SendRaw(wire::EncodeMessageFrame(
        wire::OpenRequest{100, "select count(*) from DUAL where pg_sleep(600) is not null", {}})));
    // 500 ms lets both requests reach the server, so the stop finds one send blocked and one
    // statement running.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const auto start = Clock::now();
    StopServer();
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(20));
    // The stuck session's transaction is undone, and the sleeping statement no longer shows as
    // active in the database.
    EXPECT_EQ(AdminScalar("select count(*) from dt.www_anak where tit = 'stuck at stop'"), "0");
    EXPECT_EQ(
        AdminScalar("select count(*) from pg_stat_activity where query like '%pg_sleep(600)%' and state = 'active' and "
                    "pid <> pg_backend_pid()"),
        "0");
}

}  // namespace
}  // namespace velmora::server::test

namespace velmora::server::test {
namespace {

// ---- pooled database connections ---------------------------------------------

class PoolTest : public ServerTest {
protected:
    int ServerBackends() {
        // This counts the server's connections to the test database by their application_name.
        return std::stoi(
            AdminScalar("select count(*) from pg_stat_activity where datname = current_database() "
                        "and application_name = 'velmora-server'"));
    }
};

TEST_F(PoolTest, ThreeHundredSessionsShareTwentyConnections) {
    config().poolSize = 20;
    // All 300 sessions use the same student login, so the per-login cap is raised to match.
    config().maxSessionsPerLogin = 300;
    StartServer();
    const DemoLogin student = Demo("student");
    // The vectors are sized in advance, so each thread writes only its own elements and needs no
    // locking.
    std::vector<std::unique_ptr<WireClient>> clients(300);
    std::vector<std::string> errors(clients.size());
    std::vector<std::thread> workers;
    // Ten clients at a time log in, then all run a statement at once.
    for (int w = 0; w < 10; ++w) {
        workers.emplace_back([&, w] {
            // Worker w handles clients w, w + 10, w + 20 and so on, so the ten threads share the
            // 300 logins without overlap.
            for (std::size_t i = static_cast<std::size_t>(w); i < clients.size(); i += 10) {
                clients[i] = std::make_unique<WireClient>();
                std::string error;
                if (!clients[i]->Connect("127.0.0.1", port(), kScrambledKey, error, false)) {
                    errors[i] = error;
                    continue;
                }
                auto answer = clients[i]->Login("QV3STUD", "1,400", student.login, student.password);
                if (!answer || !answer.value->accepted) errors[i] = "login: " + answer.error;
            }
        });
    }
    for (auto& t : workers) t.join();
    workers.clear();
    for (std::size_t i = 0; i < clients.size(); ++i) ASSERT_EQ(errors[i], "") << i;
    std::vector<std::string> answers(clients.size());
    // In the second phase 30 threads each run ten clients' statements at once. Each answer must be
    // the student's own id.
    for (int w = 0; w < 30; ++w) {
        workers.emplace_back([&, w] {
            for (std::size_t i = static_cast<std::size_t>(w); i < clients.size(); i += 30) {
                auto rows = clients[i]->Open("select STID from STUDREG where STID='" + student.login + "'");
                answers[i] = !rows                      ? "error: " + rows.error
                             : rows.value->rows.empty() ? "<no row>"
                                                        : std::get<std::string>(*rows.value->rows[0][0]);
            }
        });
    }
    for (auto& t : workers) t.join();
    for (std::size_t i = 0; i < clients.size(); ++i) EXPECT_EQ(answers[i], student.login) << i;
    // However many sessions are active, the server opens no more database connections than
    // poolSize.
    EXPECT_LE(ServerBackends(), 20);
}

TEST_F(PoolTest, AConnectionIsHeldOnlyWhileATransactionIsOpen) {
    // A single connection with an 800 ms wait makes both borrowing and waiting visible.
    config().poolSize = 1;
    config().poolWaitMs = 800;
    StartServer();
    auto publisher = LoginAs("publisher");
    auto student = LoginAs("student");
    // Reads outside a transaction take the one connection and give it back.
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(publisher->Open("select 1 from DUAL"));
        EXPECT_TRUE(student->Open("select 1 from DUAL"));
    }
    // An open transaction holds it: another session waits, and after
    // pool_wait_ms gets an error naming the setting; its session goes on.
    ASSERT_TRUE(publisher->Exec(PostSql("pooled")));
    const auto start = Clock::now();
    auto refused = student->Open("select 1 from DUAL");
    EXPECT_FALSE(refused);
    EXPECT_NE(refused.error.find("pool_wait_ms"), std::string::npos) << refused.error;
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(800));
    // Just under the wait: the connection comes back in time.
    std::thread committer([&] {
        // Committing after 300 ms, well inside the 800 ms wait, returns the connection in time for
        // the waiting read.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        publisher->Exec("commit");
    });
    auto served = student->Open("select count(*) from DUAL");
    committer.join();
    EXPECT_TRUE(served) << served.error;
    EXPECT_EQ(AdminScalar("select count(*) from dt.www_anak where tit = 'pooled'"), "1");
    // The identity came with each transaction and went with it: the student
    // still reads as himself on the connection the publisher used.
    auto who = student->Open("select dt.session_login() from DUAL");
    ASSERT_TRUE(who) << who.error;
    EXPECT_EQ(std::get<std::string>(*who.value->rows[0][0]), Demo("student").login);
    // After the commit, no connection of the server is left idle in a transaction.
    EXPECT_EQ(AdminScalar("select count(*) from pg_stat_activity where datname = current_database() and "
                          "application_name = 'velmora-server' and state like 'idle in transaction%'"),
              "0");
}

}  // namespace
}  // namespace velmora::server::test
