// Faults of a running installation: the records server stopped with SIGTERM,
// a client killed in the middle of a user-stamped block, the database
// restarted under load, the files folder full during a send. In each, no
// partial block is committed, nothing committed is lost, clients get a clear
// error and can log in again.

#include "installation.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <chrono>
#include <fstream>
#include <mutex>
#include <thread>

namespace velmora::system_test {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// A student with his registration of the current period and two classes he
// may declare in it.
struct Declarer {
    // The load-student login these fields belong to; MakeDeclarer leaves the other fields empty
    // when it stops early.
    DemoLogin who;
    // The registration id is kept as text and spliced unquoted into every statement, so it is used
    // as a number there.
    std::string streg;
    // class1 and class2 are two classes not yet declared on streg. An empty class2 signals that
    // MakeDeclarer failed, and the tests assert on it.
    std::string class1;
    std::string class2;
};

// Wraps the statements in one block that sets the user stamps P1.USRID and P1.USRIP first, then
// clears them before COMMIT, so the whole block is sent as one request.
std::string Stamped(const std::string& login, const std::string& statements) {
    return "BEGIN P1.USRID:='" + login + "';P1.USRIP:='127.0.0.1';   " + statements +
           "   P1.USRID:=NULL; P1.USRIP:=NULL; COMMIT; END;";
}

// Declares both classes in one stamped block, as two CLASSD inserts with TELIKO '0' and an empty
// MEDID.
std::string SaveBlock(const Declarer& d) {
    std::string body;
    for (const auto& clid : {d.class1, d.class2})
        body += " insert into CLASSD(STREG,STID,CLID,TELIKO, MEDID) values (" + d.streg + ",'" + d.who.login + "','" +
                clid + "','0','' ) ;";
    return Stamped(d.who.login, body);
}

// The counterpart of SaveBlock: it deletes both rows of the registration in one stamped block, so
// a save can run again afterward.
std::string DeleteBlock(const Declarer& d) {
    std::string body;
    for (const auto& clid : {d.class1, d.class2})
        body += " delete from CLASSD where STREG=" + d.streg + " and CLID='" + clid + "' ;";
    return Stamped(d.who.login, body);
}

bool AliveProcess(pid_t pid) {
    // kill with signal 0 only checks that the pid exists. A pid of 0 or below would address a
    // process group, so it is rejected first.
    if (pid <= 0 || ::kill(pid, 0) != 0) return false;
    // A zombie nobody reaped has ended too.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string pidText, name, state;
    // The third field of the stat line is the process state letter, read after the pid and the
    // name.
    stat >> pidText >> name >> state;
    return state != "Z";
}

class FaultsTest : public ::testing::Test {
protected:
    // One installation serves the whole suite. Tests run against it in turn, so what one test
    // leaves behind is there for the next.
    static void SetUpTestSuite() { installation_ = new Installation(); }
    static void TearDownTestSuite() {
        delete installation_;
        installation_ = nullptr;
    }
    // Each test stops at once, with the installation's error, if it did not come up.
    void SetUp() override { ASSERT_TRUE(installation_->ok()) << installation_->error(); }

    Installation& inst() { return *installation_; }

    // The load student number n with his registration (made through the
    // server when he has none) and two classes he may declare.
    Declarer MakeDeclarer(std::size_t n) {
        // On any failure the Declarer is returned partly filled, and callers detect this by an
        // empty class2.
        Declarer d;
        const auto students = inst().Logins("load-student");
        // A number past the last load-student login gives an empty Declarer.
        if (n >= students.size()) return d;
        d.who = students[n];
        // The first two letters of the login are taken as the department code, so a login starting
        // DE gives DE.
        const std::string dept = d.who.login.substr(0, 2);
        const std::string period = inst().AdminScalar("select reg_period from dt.dept where id = '" + dept + "'");
        std::string why;
        auto client = inst().LogIn(d.who, why);
        if (!client) return d;
        auto reg = client->Open("select ID from STUDREG where STID='" + d.who.login + "' and PERID='" + period + "'");
        // With no registration for the current period, one is inserted through the server at the
        // next semester. For example, a highest SEM of 3 gives 4, and no rows give 1.
        if (reg && reg.value->rows.empty()) {
            auto sem = client->Open("select MAX(SEM) from STUDREG where STID='" + d.who.login + "'");
            const std::string next =
                std::to_string((sem && !sem.value->rows.empty() ? std::atoi(Text(*sem.value, 0, 0).c_str()) : 0) + 1);
            client->Exec("insert into STUDREG(DEPTID,STID,DT,PERID,FINALIZED,SEM) values ('" + dept + "','" +
                         d.who.login + "',TRUNC(SYSDATE),'" + period + "','0'," + next + ")");
            // The insert is committed so the lookup below and the admin queries can see the new
            // registration.
            client->Exec("commit");
            reg = client->Open("select ID from STUDREG where STID='" + d.who.login + "' and PERID='" + period + "'");
        }
        if (!reg || reg.value->rows.empty()) return d;
        d.streg = Text(*reg.value, 0, 0);
        // Takes the department's active classes whose ids start with the department and period,
        // that dt.f_stud_class_candhl accepts for the student, and that are not yet declared on
        // this registration; the first two by id.
        const auto classes = inst().AdminColumn(
            "select c.id from dt.class c where c.id like '" + dept + period +
            "%' and c.isactive = '1' and dt.f_stud_class_candhl('" + d.who.login +
            "', c.prgid) = 1 and not exists (select 1 from dt.classd x where x.clid = c.id and x.streg = " + d.streg +
            ") order by c.id limit 2");
        // With fewer than two such classes, both stay empty.
        if (classes.size() == 2) {
            d.class1 = classes[0];
            d.class2 = classes[1];
        }
        return d;
    }

    // Gives how many of the two classes are declared: 0, 1 or 2, where 1 means half a block was
    // kept.
    int Declared(const Declarer& d) {
        return std::atoi(inst()
                             .AdminScalar("select count(*) from dt.classd where streg = " + d.streg +
                                          " and clid in ('" + d.class1 + "','" + d.class2 + "')")
                             .c_str());
    }

    // The server's backends that are still in a transaction.
    int OpenTransactions() {
        // Only connections named velmora-server are counted, so the test's own admin connections
        // stay out of the count.
        return std::atoi(inst()
                             .AdminScalar("select count(*) from pg_stat_activity where application_name = "
                                          "'velmora-server' and xact_start is not null")
                             .c_str());
    }

    static Installation* installation_;
};

Installation* FaultsTest::installation_ = nullptr;

TEST_F(FaultsTest, ServerStoppedBySigtermRollsBackAndServesAgainAfterRestart) {
    // Two different load students are used: one commits a whole block, and the other leaves a
    // single insert uncommitted.
    const Declarer saved = MakeDeclarer(0);
    const Declarer pending = MakeDeclarer(1);
    ASSERT_FALSE(saved.class2.empty());
    ASSERT_FALSE(pending.class2.empty());
    std::string why;
    auto first = inst().LogIn(saved.who, why);
    ASSERT_TRUE(first) << why;
    auto second = inst().LogIn(pending.who, why);
    ASSERT_TRUE(second) << why;
    // This block is acknowledged before the stop, so it must survive it.
    auto committed = first->Exec(SaveBlock(saved));
    ASSERT_TRUE(committed) << committed.error;
    // Sent but never committed: an open transaction at the stop.
    auto open = second->Exec("insert into CLASSD(STREG,STID,CLID,TELIKO, MEDID) values (" + pending.streg + ",'" +
                             pending.who.login + "','" + pending.class1 + "','0','' )");
    ASSERT_TRUE(open) << open.error;

    const pid_t server = inst().ServerPid();
    ASSERT_GT(server, 0);
    ASSERT_EQ(::kill(server, SIGTERM), 0);
    const auto deadline = Clock::now() + 20s;
    while (AliveProcess(server) && Clock::now() < deadline) std::this_thread::sleep_for(50ms);
    ASSERT_FALSE(AliveProcess(server)) << "the server did not stop within 20 s of SIGTERM";

    // The client is told, and its next request fails with a reason.
    std::string error;
    // The server may or may not get a message out before it exits, so only a message that did
    // arrive is checked: it must be a Close with a reason.
    auto message = second->ReadMessage(2000, error);
    if (message) {
        ASSERT_TRUE(std::holds_alternative<wire::Close>(*message));
        EXPECT_FALSE(std::get<wire::Close>(*message).reason.empty());
    }
    // The first client's next request must fail and carry an error text.
    auto after = first->Open("select 1 from DUAL");
    EXPECT_FALSE(after);
    EXPECT_FALSE(after.error.empty());

    EXPECT_EQ(Declared(saved), 2) << "a committed block was lost";
    EXPECT_EQ(Declared(pending), 0) << "an uncommitted statement survived the stop";
    EXPECT_EQ(OpenTransactions(), 0);

    // The same installation is started again, and both students must be able to log in and query,
    // the pending one included.
    ASSERT_TRUE(inst().Start());
    for (const Declarer* d : {&saved, &pending}) {
        auto again = inst().LogIn(d->who, why);
        ASSERT_TRUE(again) << d->who.login << ": " << why;
        auto rows = again->Open("select count(*) from CLASSD where STREG=" + d->streg);
        EXPECT_TRUE(rows) << rows.error;
    }
}

TEST_F(FaultsTest, AClientKilledInTheMiddleOfAStampedBlockLeavesNoPartOfIt) {
    const Declarer d = MakeDeclarer(2);
    ASSERT_FALSE(d.class2.empty());
    // The block's last statement waits for a lock that the test holds, so
    // the client dies with the block half run.
    PGconn* holder = PQconnectdb(inst().AdminConninfo().c_str());
    ASSERT_EQ(PQstatus(holder), CONNECTION_OK);
    PQclear(PQexec(holder, "begin"));
    PQclear(PQexec(holder, ("select 1 from dt.studreg where id = " + d.streg + " for update").c_str()));
    const std::string block =
        Stamped(d.who.login, " insert into CLASSD(STREG,STID,CLID,TELIKO, MEDID) values (" + d.streg + ",'" +
                                 d.who.login + "','" + d.class1 + "','0','' ) ; insert into CLASSD(STREG,STID,CLID," +
                                 "TELIKO, MEDID) values (" + d.streg + ",'" + d.who.login + "','" + d.class2 +
                                 "','0','' ) ; update STUDREG set SEM=SEM where ID=" + d.streg + " ;");

    // The client runs in a forked child so it can be killed with SIGKILL and cannot close its
    // connection first.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::string why;
        auto client = inst().LogIn(d.who, why);
        if (client) client->Exec(block);
        ::_exit(0);
    }
    // Wait until the block is held on the lock, then kill the client.
    bool waiting = false;
    // Polls until some server backend waits on a lock, which means the block has reached its
    // update.
    for (auto deadline = Clock::now() + 20s; !waiting && Clock::now() < deadline; std::this_thread::sleep_for(50ms))
        waiting = inst().AdminScalar("select count(*) from pg_stat_activity where application_name = "
                                     "'velmora-server' and wait_event_type = 'Lock'") != "0";
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ASSERT_TRUE(waiting) << "the block never reached the held lock";
    // The lock is held a little longer after the kill; the rollback then releases it, so the
    // waiting update can go on or be dropped.
    std::this_thread::sleep_for(200ms);
    PQclear(PQexec(holder, "rollback"));
    PQfinish(holder);

    // The server finishes or drops the block, but never keeps half of it.
    for (auto deadline = Clock::now() + 20s; OpenTransactions() > 0 && Clock::now() < deadline;)
        std::this_thread::sleep_for(50ms);
    EXPECT_EQ(OpenTransactions(), 0) << "the dead client's transaction stayed open";
    const int declared = Declared(d);
    // Both whole outcomes are allowed, since the server may finish or drop the block; only a count
    // of 1 fails.
    EXPECT_TRUE(declared == 0 || declared == 2) << declared << " of the block's 2 rows were committed";

    // The student logs in again and his save goes through.
    std::string why;
    auto again = inst().LogIn(d.who, why);
    ASSERT_TRUE(again) << why;
    // A block that was committed is deleted first, so the save below starts from no rows.
    if (declared == 2) {
        ASSERT_TRUE(again->Exec(DeleteBlock(d)));
    }
    auto saved = again->Exec(SaveBlock(d));
    ASSERT_TRUE(saved) << saved.error;
    EXPECT_EQ(Declared(d), 2);
}

TEST_F(FaultsTest, DatabaseRestartedUnderLoadLosesNoCommittedDeclarationOrGrade) {
    constexpr std::size_t kStudents = 10;
    std::vector<Declarer> declarers;
    // Load students 3 to 12 are used, after the three that the earlier tests take.
    for (std::size_t n = 3; n < 3 + kStudents; ++n) {
        declarers.push_back(MakeDeclarer(n));
        ASSERT_FALSE(declarers.back().class2.empty()) << "no classes for load student " << n;
    }
    // A teacher regrades two declarations of his class, in one stamped block
    // each time, while the students save theirs.
    const DemoLogin teacher = inst().Login("teacher");
    // Picks the teacher's first class that has at least two declarations; its first two
    // declaration rows are regraded.
    const std::string graded = inst().AdminScalar(
        "select c.id from dt.class c where c.staffid = '" + teacher.login +
        "' and (select count(*) from dt.classd d where d.clid = c.id) >= 2 order by c.id limit 1");
    ASSERT_FALSE(graded.empty()) << "no class of " << teacher.login << " with two declarations";
    // The class's state and dates are set as the admin before any grading block is sent, with
    // dtdeg1 30 days after dt.today().
    ASSERT_TRUE(inst().AdminExec("update dt.class set state = 1, isactive = '1', dtdeg1 = dt.today() + 30, "
                                 "dt1 = null, dt0 = null where id = '" + graded + "'"));
    const auto gradedRows =
        inst().AdminColumn("select id from dt.classd where clid = '" + graded + "' order by id limit 2");
    ASSERT_EQ(gradedRows.size(), 2u);
    // Reads both rows' DEG1 as text in id order, with '-' standing for null.
    auto gradesOf = [&] {
        return inst().AdminColumn("select coalesce(deg1::text, '-') from dt.classd where id in (" + gradedRows[0] +
                                  "," + gradedRows[1] + ") order by id");
    };
    // The pid is kept to check afterward that the same server process lived through the database
    // restart.
    const pid_t server = inst().ServerPid();

    // Each Outcome is written only by its own thread and read after the join. The exception is
    // successesAfter, which the main thread polls, so it is atomic.
    struct Outcome {
        int expected = 0;         // rows after the last acknowledged block
        int inDoubt = -1;         // rows the failed last block would have left (-1: none in doubt)
        int failures = 0;         // requests answered with an error
        std::atomic<int> successesAfter{0};  // blocks acknowledged after the restart finished
        std::string emptyError;   // a failure that came without a reason
    };
    std::vector<Outcome> outcomes(kStudents);
    std::atomic<bool> restarted{false};
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < kStudents; ++i) {
        // Each student thread alternates save and delete blocks. After a failure, it asks the
        // database how many rows it holds and resumes from that count.
        threads.emplace_back([&, i] {
            const Declarer& d = declarers[i];
            Outcome& out = outcomes[i];
            std::unique_ptr<tools::WireClient> client;
            bool save = true;
            bool resync = false;  // after a failure, ask what the database holds
            const std::string count = "select count(*) from CLASSD where STREG=" + d.streg + " and CLID in ('" +
                                      d.class1 + "','" + d.class2 + "')";
            while (!stop) {
                std::string why;
                // Logs in again whenever there is no connection, retrying every 100 ms while the
                // server or the database is down.
                if (!client || !client->Connected()) {
                    client = inst().LogIn(d.who, why);
                    if (!client) {
                        std::this_thread::sleep_for(100ms);
                        continue;
                    }
                }
                if (resync) {
                    auto held = client->Open(count);
                    // A failed count drops the connection so the next round logs in afresh; a
                    // failure with no error text is recorded.
                    if (!held || held.value->rows.empty()) {
                        if (held.error.empty()) out.emptyError = "a failed statement came without a reason";
                        client.reset();
                        std::this_thread::sleep_for(100ms);
                        continue;
                    }
                    const int rows = std::atoi(Text(*held.value, 0, 0).c_str());
                    // One row means the database holds half a block. The thread stops, and the
                    // check after the join reports it.
                    if (rows != 0 && rows != 2) {
                        out.inDoubt = rows;  // half a block: reported below
                        break;
                    }
                    out.expected = rows;
                    out.inDoubt = -1;
                    // Two rows held means the next block deletes, and none means it saves.
                    save = rows == 0;
                    resync = false;
                }
                const int target = save ? 2 : 0;
                // For example, with save true the target is 2. Success makes expected 2 and
                // switches to delete, while failure leaves 2 in doubt and asks for a resync.
                auto answer = client->Exec(save ? SaveBlock(d) : DeleteBlock(d));
                if (answer) {
                    out.expected = target;
                    out.inDoubt = -1;
                    // Only blocks acknowledged after the restart flag was set count toward
                    // recovery.
                    if (restarted) ++out.successesAfter;
                    save = !save;
                } else {
                    ++out.failures;
                    if (answer.error.empty()) out.emptyError = "a failed block came without a reason";
                    out.inDoubt = target;
                    resync = true;
                    std::this_thread::sleep_for(100ms);
                }
            }
        });
    }
    struct GradeOutcome {
        std::string acknowledged;  // the grade of the last acknowledged block ("" before any)
        std::string inDoubt;       // the grade of a failed last block
        std::atomic<int> successesAfter{0};
        std::string emptyError;
    } grading;
    // The teacher thread alternates 6.5 and 7.5 on both rows, in one stamped block per round.
    threads.emplace_back([&] {
        std::unique_ptr<tools::WireClient> client;
        int round = 0;
        while (!stop) {
            std::string why;
            if (!client || !client->Connected()) {
                client = inst().LogIn(teacher, why);
                if (!client) {
                    std::this_thread::sleep_for(100ms);
                    continue;
                }
            }
            const std::string grade = round++ % 2 == 0 ? "6.5" : "7.5";
            auto answer = client->Exec(Stamped(teacher.login, " update CLASSD set DEG1=" + grade + " where ID=" +
                                                                  gradedRows[0] + " ; update CLASSD set DEG1=" +
                                                                  grade + " where ID=" + gradedRows[1] + " ;"));
            if (answer) {
                grading.acknowledged = grade;
                grading.inDoubt.clear();
                if (restarted) ++grading.successesAfter;
            } else {
                if (answer.error.empty()) grading.emptyError = "a failed grade block came without a reason";
                grading.inDoubt = grade;
                std::this_thread::sleep_for(100ms);
            }
        }
    });
    // The load runs for 1.5 s before the database restart, so blocks are in flight when it
    // happens.
    std::this_thread::sleep_for(1500ms);
    const bool restartedOk = inst().RestartDatabase();
    // The flag is set only after the restart call returns, so successes counted from then on
    // follow the restart.
    restarted = true;
    // Every student keeps working after the restart, within a bound.
    const auto deadline = Clock::now() + 60s;
    // Recovery means every student and the teacher had at least two blocks acknowledged since the
    // flag was set; the wait is bounded at 60 s.
    auto allRecovered = [&] {
        for (const auto& out : outcomes)
            if (out.successesAfter < 2) return false;
        return grading.successesAfter >= 2;
    };
    while (!allRecovered() && Clock::now() < deadline) std::this_thread::sleep_for(100ms);
    stop = true;
    for (auto& t : threads) t.join();

    int failures = 0;
    for (const auto& out : outcomes) failures += out.failures;
    // The failure count is printed for the log only and is not asserted.
    std::printf("database restart: %d requests of %zu students failed with a reason, then went on\n", failures,
                kStudents);
    // The restart result is checked only after the threads have joined, so a failed restart never
    // leaves them running.
    ASSERT_TRUE(restartedOk);
    EXPECT_TRUE(AliveProcess(server)) << "the records server did not survive the database restart";
    // The same pid means the server went on rather than being replaced by a new process.
    EXPECT_EQ(inst().ServerPid(), server);
    for (std::size_t i = 0; i < kStudents; ++i) {
        const Outcome& out = outcomes[i];
        const int declared = Declared(declarers[i]);
        SCOPED_TRACE(declarers[i].who.login);
        EXPECT_TRUE(out.emptyError.empty()) << out.emptyError;
        EXPECT_GE(out.successesAfter, 2) << "no work after the restart";
        EXPECT_TRUE(declared == 0 || declared == 2) << "half a block: " << declared << " rows";
        // When the last block failed, its outcome is unknown, so only the 0-or-2 rule above
        // applies.
        if (out.inDoubt < 0) {
            EXPECT_EQ(declared, out.expected) << "an acknowledged block was lost";
        }
    }
    // Both grades of a block or neither: the same grade in both rows, the
    // last acknowledged one unless the last block failed.
    const auto grades = gradesOf();
    ASSERT_EQ(grades.size(), 2u);
    EXPECT_EQ(grades[0], grades[1]) << "half a grade block";
    EXPECT_TRUE(grading.emptyError.empty()) << grading.emptyError;
    EXPECT_GE(grading.successesAfter, 2) << "the teacher could not work after the restart";
    // The grades are compared as numbers, so stored text such as 6.50 still matches 6.5. An empty
    // typed grade never matches.
    auto same = [](const std::string& stored, const std::string& typed) {
        return !typed.empty() && std::stod(stored) == std::stod(typed);
    };
    if (grading.inDoubt.empty()) {
        EXPECT_TRUE(same(grades[0], grading.acknowledged)) << grades[0] << " vs " << grading.acknowledged;
    } else {
        EXPECT_TRUE(same(grades[0], grading.acknowledged) || same(grades[0], grading.inDoubt)) << grades[0];
    }
    EXPECT_EQ(OpenTransactions(), 0);
}

TEST_F(FaultsTest, AFullFilesFolderRefusesTheSendAndKeepsWhatWasThere) {
    // Skipped when the installation has no files folder with a capacity.
    if (inst().filesCapacity() == 0) GTEST_SKIP() << inst().notMounted();
    const DemoLogin teacher = inst().Login("teacher");
    // The teacher's remdir names his folder under the installation's files folder.
    const std::string folder =
        inst().AdminScalar("select remdir from dt.eaccount where login = '" + teacher.login + "'");
    ASSERT_FALSE(folder.empty());
    // Creates the folder and hands the files tree to the velmora user, so the server can write
    // there.
    ASSERT_EQ(inst().Run("mkdir -p '" + (inst().dir() / "files" / folder).string() + "' && chown -R velmora: '" +
                         (inst().dir() / "files").string() + "'"),
              0);
    std::string why;
    auto client = inst().LogIn(teacher, why);
    ASSERT_TRUE(client) << why;

    // Half the capacity is filled. For example, with 100 MB, kept is 50 MB and big is 75 MB, more
    // than the 50 MB left.
    const std::string kept(inst().filesCapacity() / 2, 'k');
    auto put = client->PutFile(folder + "\\kept.bin", kept);
    ASSERT_TRUE(put) << put.error;
    // More than the space left: refused with a reason.
    const std::string big(inst().filesCapacity() * 3 / 4, 'b');
    auto refused = client->PutFile(folder + "\\big.bin", big);
    EXPECT_FALSE(refused);
    EXPECT_FALSE(refused.error.empty());
    // Replacing the kept file by the big one is refused too, and the old
    // content stays whole.
    auto replaced = client->PutFile(folder + "\\kept.bin", big);
    EXPECT_FALSE(replaced);
    auto back = client->GetFile(folder + "\\kept.bin");
    ASSERT_TRUE(back) << back.error;
    EXPECT_EQ(*back.value, kept);
    // Nothing half-written is left behind, and the session goes on.
    for (const auto& entry : std::filesystem::directory_iterator(inst().dir() / "files" / folder))
        EXPECT_EQ(entry.path().filename(), "kept.bin") << "left behind: " << entry.path();
    auto rows = client->Open("select 1 from DUAL");
    EXPECT_TRUE(rows) << rows.error;
    // Once there is room again, the send goes through.
    ASSERT_TRUE(client->PutFile(folder + "\\kept.bin", "small"));
    auto retry = client->PutFile(folder + "\\big.bin", std::string(inst().filesCapacity() / 2, 'b'));
    EXPECT_TRUE(retry) << retry.error;
}

}  // namespace
}  // namespace velmora::system_test
