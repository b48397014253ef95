// The data layer against a real records server and its demo database: the
// server runs in-process on its own clone of the demo institute.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include <memory>

#include "data/client_socket.h"
#include "data/data_hooks.h"
#include "data/db_error.h"
#include "data/field_access.h"
#include "data/info_object.h"
#include "data/lookup_tables.h"
#include "data/query_dataset.h"
#include "data/session.h"
#include "data/sql_helpers.h"
#include "data/statements.h"
#include "data_test_support.h"
#include "server_fixture.h"
#include "tests/data/test_login.h"
#include "util/startup.h"
#include "data/wire_values.h"
#include "util/strings.h"

namespace velmora {
namespace {

// Starts the in-process server for each test and collects the SQL-window and message hooks into
// lists, so tests can check what was shown. TestApp runs before ServerTest::SetUp.
class DataServerTest : public server::test::ServerTest {
protected:
    void SetUp() override {
        TestApp();
        ServerTest::SetUp();
        StartServer();
        SetShowSQLTextHook([this](const QString& text) { sqlWindow.append(text); });
        SetShowMessHook([this](const QString& text) { messages.append(text); });
    }
    // The socket is destroyed before the server is torn down, and the hooks are cleared because
    // they capture this fixture.
    void TearDown() override {
        socket.reset();
        SetShowSQLTextHook(nullptr);
        SetShowMessHook(nullptr);
        ServerTest::TearDown();
    }

    // Logs in as the demo user of a role and makes the socket current.
    bool LogIn(const std::string& role, const std::string& password = {}) {
        server::test::DemoLogin who = Demo(role);
        if (!password.empty()) who.password = password;
        return LogInAs(who);
    }

    // Each login builds a new socket aimed at the test server and clears events first. Connection
    // and login signals are then recorded as "connected", "disconnected" and "login:0" or
    // "login:1", in the order they fire. me keeps the login, which the demo STAFF rows use as
    // their ID.
    bool LogInAs(const server::test::DemoLogin& who) {
        me = QString::fromStdString(who.login);
        socket = std::make_unique<ClientSocket>();
        test::AimAtTestServer(*socket, port(), who);
        events.clear();
        QObject::connect(socket.get(), &ClientSocket::connected,
                         [this] { events.append(QStringLiteral("connected")); });
        QObject::connect(socket.get(), &ClientSocket::disconnected,
                         [this] { events.append(QStringLiteral("disconnected")); });
        QObject::connect(socket.get(), &ClientSocket::loginAttempt,
                         [this](bool ok) { events.append(QStringLiteral("login:%1").arg(int(ok))); });
        return test::ActivateAndWaitForLogin(*socket, session);
    }

    // Runs a query through the server fixture's AdminScalar and returns its single value as text.
    // Tests use it to read the database apart from the client session, as the value to compare
    // against.
    QString Admin(const QString& sql) { return QString::fromStdString(AdminScalar(sql.toStdString())); }

    std::unique_ptr<ClientSocket> socket;
    Session session;
    QString me;
    QStringList sqlWindow;
    QStringList messages;
    QStringList events;
};

// On a wrong password the connection opens, closes, and only then is the failed login reported,
// and the socket ends neither logged in nor active.
TEST_F(DataServerTest, LoginIsRefusedForAWrongPassword) {
    EXPECT_FALSE(LogIn("teacher", "wrong-password"));
    EXPECT_FALSE(socket->IsLoggedIn());
    EXPECT_FALSE(socket->IsActive());
    EXPECT_EQ(events,
              (QStringList{QStringLiteral("connected"), QStringLiteral("disconnected"), QStringLiteral("login:0")}));
}

TEST_F(DataServerTest, LoginSendsTheApplicationAndVersion) {
    ASSERT_TRUE(LogIn("teacher"));
    EXPECT_EQ(events, (QStringList{QStringLiteral("connected"), QStringLiteral("login:1")}));
    EXPECT_FALSE(socket->LocalAddress().isEmpty());
    // The user-stamped block begins by assigning P1.USRIP the socket's own local address.
    EXPECT_TRUE(
        socket->StampBegin().contains(QStringLiteral("P1.USRIP:='") + socket->LocalAddress() + QStringLiteral("'")));
}

TEST_F(DataServerTest, FieldRoutinesReadRealRows) {
    ASSERT_TRUE(LogIn("teacher"));
    auto q = NewQuery(session);
    // Field names are matched regardless of case ("id"), and a number string ("0") selects a
    // column by position. Asking for position 7 in a four-column result throws DbError.
    ASSERT_TRUE(OpenSQL(*q, QStringLiteral("select ID,EPI,ONO,DTBIRTH from STAFF where ID=") + SQLQuote(me)));
    EXPECT_EQ(RowCount(*q), 1);
    EXPECT_EQ(FieldStr(*q, QStringLiteral("id")), me);
    EXPECT_EQ(FieldStr(*q, QStringLiteral("0")), me);
    EXPECT_EQ(FieldStr(*q, QStringLiteral("EPI")), Admin("select epi from dt.staff where id = '" + me + "'"));
    EXPECT_EQ(q->Field(3).type, FieldType::kDateTime);
    EXPECT_THROW(FieldStr(*q, QStringLiteral("7")), DbError);
    // FreeQuery takes the pointer by reference and sets it to null.
    FreeQuery(q);
    EXPECT_EQ(q, nullptr);

    // OpenSQL returns false when the statement returns no rows, and the dataset then counts as
    // empty.
    EXPECT_FALSE(OpenSQL(*(q = NewQuery(session)), QStringLiteral("select ID from STAFF where ID='-none-'")));
    EXPECT_TRUE(IsEmptyDS(*q));
}

TEST_F(DataServerTest, SingleValueQueries) {
    ASSERT_TRUE(LogIn("teacher"));
    const QString count = Admin("select count(*) from dt.staff");
    EXPECT_EQ(SelectInt(session, QStringLiteral("select count(*) from STAFF")), count.toInt());
    // Passing "#" as the field makes SelectValue return the row count, so the whole STAFF count
    // and 0 for no rows. Naming a field on an empty result gives an invalid QVariant, while
    // SelectStr and SelectInt fall back to an empty string and 0.
    EXPECT_EQ(SelectValue(session, QStringLiteral("select ID from STAFF"), QStringLiteral("#")).toInt(), count.toInt());
    EXPECT_EQ(SelectValue(session, QStringLiteral("select ID from STAFF where ID='-none-'"), QStringLiteral("#")).toInt(), 0);
    EXPECT_FALSE(SelectValue(session, QStringLiteral("select ID from STAFF where ID='-none-'"), QStringLiteral("ID")).isValid());
    EXPECT_EQ(SelectStr(session, QStringLiteral("select ID from STAFF where ID='-none-'")), QString());
    EXPECT_EQ(SelectInt(session, QStringLiteral("select ID from STAFF where ID='-none-'")), 0);
    EXPECT_DOUBLE_EQ(SelectFloat(session, QStringLiteral("select 2.5 from DUAL")), 2.5);
    EXPECT_EQ(SelectStr(session, QStringLiteral("select 'Καλημέρα' from DUAL")), QStringLiteral("Καλημέρα"));
    const QDateTime now = SelectDate(session, QStringLiteral("select SYSDATE from DUAL"));
    ASSERT_TRUE(now.isValid());  // the server's local time
    // ServerDay with true must agree with the day of the server's SYSDATE.
    EXPECT_EQ(ServerDay(session, true), now.date());

    // With "*", SelectList joins every column of a row with '|', adds one line per row and returns
    // the number of rows.
    QStringList lines;
    EXPECT_EQ(
        SelectList(session, QStringLiteral("select ID,EPI from STAFF where ID=") + SQLQuote(me), QStringLiteral("*"), &lines),
        1);
    EXPECT_EQ(lines.at(0), me + QLatin1Char('|') + Admin("select epi from dt.staff where id = '" + me + "'"));
    // SelectCommaText puts quotes around a value that contains a space and joins the values with
    // commas.
    EXPECT_EQ(
        SelectCommaText(session, QStringLiteral("select 'a b' from DUAL union all select 'c' from DUAL"), QStringLiteral("0")),
        QStringLiteral("\"a b\",c"));
}

TEST_F(DataServerTest, FastFieldsFixAColumnsTypeAndDebuggingShowsEveryStatement) {
    ASSERT_TRUE(LogIn("teacher"));
    TETASTA q;
    q.SetSocket(session.Socket());
    // Fast fields force a column's type and size whatever the server reports: CNT reads as kReal
    // with double values, and NAME gets size 5. An entry for a column the statement does not
    // return does not stop the open.
    q.SetFastFields({QStringLiteral("CNT,6,0"), QStringLiteral("NAME,1,5"), QStringLiteral("MISSING,3,0")});
    ASSERT_TRUE(OpenSQL(q, QStringLiteral("select count(*) CNT, 'Κώστας' NAME from DUAL")));
    EXPECT_EQ(q.Field(0).type, FieldType::kReal);
    EXPECT_EQ(q.Value(0).typeId(), QMetaType::Double);
    EXPECT_EQ(q.Field(1).size, 5);
    // A successful statement at debug level 0 is not echoed to the SQL window; at level 1 every
    // statement is.
    EXPECT_TRUE(sqlWindow.isEmpty());
    DebugLevel = 1;
    SelectStr(session, QStringLiteral("select 'x' from DUAL"));
    DebugLevel = 0;
    EXPECT_EQ(sqlWindow, QStringList{QStringLiteral("select 'x' from DUAL")});
}

// The server's error text reaches DbError, the failing statement is shown in the SQL window, and a
// failed update does not end the session for the statements that follow.
TEST_F(DataServerTest, AFailedStatementCarriesTheServersText) {
    ASSERT_TRUE(LogIn("teacher"));
    auto q = NewQuery(session);
    try {
        OpenSQL(*q, QStringLiteral("select NO_SUCH_COLUMN from STAFF"));
        FAIL() << "no error";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("no_such_column"), Qt::CaseInsensitive)) << e.what();
    }
    EXPECT_EQ(sqlWindow, QStringList{QStringLiteral("select NO_SUCH_COLUMN from STAFF")});
    EXPECT_THROW(ExecStatement(session, QStringLiteral("update NO_SUCH_TABLE set A=1"), true), DbError);
    // the session goes on
    EXPECT_EQ(SelectInt(session, QStringLiteral("select 1 from DUAL")), 1);
}

// In "After Post" mode each Post writes its row at once through STAFF, using ID as the key. The
// quote inside the TEL value checks that values are escaped. DTBIRTH set from a QDate is stored at
// midnight, while ATDT keeps its time, as the Admin read-back shows.
TEST_F(DataServerTest, APostedEditReachesTheDatabaseAndIsCommitted) {
    ASSERT_TRUE(LogIn("teacher"));
    TETASTA q;
    q.SetSocket(session.Socket());
    q.SetSQL(QStringLiteral("select ID,EPI,TEL,DTBIRTH,ATDT from STAFF where ID=") + SQLQuote(me));
    q.SetEditMode(QStringLiteral("After Post"));
    q.SetUpdateTableName(QStringLiteral("STAFF"));
    q.SetPrimeFields({QStringLiteral("ID")});
    ASSERT_TRUE(OpenQuery(q));
    const QString epi = FieldStr(q, QStringLiteral("EPI"));
    q.Edit();
    ASSERT_TRUE(SetFieldStr(q, QStringLiteral("TEL"), QStringLiteral("2610-O'1")));
    ASSERT_TRUE(SetFieldDate(q, QStringLiteral("DTBIRTH"), QDate(1975, 4, 30)));
    ASSERT_TRUE(SetFieldDate(q, QStringLiteral("ATDT"), QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6))));
    q.Post();
    EXPECT_EQ(q.state(), Dataset::State::kBrowse);
    // Another session sees it: the post was committed.
    EXPECT_EQ(Admin("select tel || ' ' || to_char(dtbirth, 'DD/MM/YYYY HH24:MI:SS') || ' ' || "
                    "to_char(atdt, 'DD/MM/YYYY HH24:MI:SS') || ' ' || epi from dt.staff where id = '" +
                    me + "'"),
              QStringLiteral("2610-O'1 30/04/1975 00:00:00 03/02/2001 04:05:06 ") + epi);

    // Clearing a field writes NULL.
    q.Edit();
    // An empty string is written as SQL NULL, not as ''.
    ASSERT_TRUE(SetFieldStr(q, QStringLiteral("TEL"), QString()));
    q.Post();
    EXPECT_EQ(Admin("select coalesce(tel, '<null>') from dt.staff where id = '" + me + "'"), QStringLiteral("<null>"));
}

// The open returns no rows, so the appended row is the only one. In "Cached" mode Post still
// leaves no pending updates, and another session sees the row at once, with TEL, which was never
// set, left NULL.
TEST_F(DataServerTest, ACachedInsertIsAppliedAndCommitted) {
    ASSERT_TRUE(LogIn("teacher"));
    TETASTA q;
    q.SetSocket(session.Socket());
    q.SetEditMode(QStringLiteral("Cached"));
    q.SetUpdateTableName(QStringLiteral("STAFF"));
    q.SetPrimeFields({QStringLiteral("ID")});
    ASSERT_FALSE(OpenSQL(q, QStringLiteral("select ID,EPI,ONO,TEL from STAFF where ID='ZT01'")));
    q.Append();
    SetFieldStr(q, QStringLiteral("ID"), QStringLiteral("ZT01"));
    SetFieldStr(q, QStringLiteral("EPI"), QStringLiteral("Δοκιμαστικός"));
    SetFieldStr(q, QStringLiteral("ONO"), QStringLiteral("Νέος"));
    q.Post();
    EXPECT_EQ(q.PendingUpdates(), 0);
    EXPECT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(Admin("select epi || ' ' || ono || ' ' || coalesce(tel, '<null>') from dt.staff where id = 'ZT01'"),
              QStringLiteral("Δοκιμαστικός Νέος <null>"));
}

// The appended row has no ONO, so the server refuses it. The refused row is removed from the
// cache, leaving only the original row as current, and nothing reaches the table. The later
// successful edit shows that no transaction was left open by the failure.
TEST_F(DataServerTest, ARefusedCachedInsertIsRolledBackOutOfTheCache) {
    ASSERT_TRUE(LogIn("teacher"));
    TETASTA q;
    q.SetSocket(session.Socket());
    q.SetEditMode(QStringLiteral("Cached"));
    q.SetUpdateTableName(QStringLiteral("STAFF"));
    q.SetPrimeFields({QStringLiteral("ID")});
    ASSERT_TRUE(OpenSQL(q, QStringLiteral("select ID,EPI,ONO from STAFF where ID=") + SQLQuote(me)));
    q.Append();
    SetFieldStr(q, QStringLiteral("ID"), QStringLiteral("ZT02"));
    SetFieldStr(q, QStringLiteral("EPI"), QStringLiteral("Χωρίς όνομα"));  // ONO is required
    try {
        q.Post();
        FAIL() << "no error";
    } catch (const DbError& e) {
        EXPECT_FALSE(e.message().isEmpty());
    }
    EXPECT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(FieldStr(q, QStringLiteral("ID")), me);
    EXPECT_EQ(q.PendingUpdates(), 0);
    EXPECT_EQ(Admin("select count(*) from dt.staff where id = 'ZT02'"), QStringLiteral("0"));
    // nothing is left open on the server: the next post goes through
    q.Edit();
    SetFieldStr(q, QStringLiteral("ONO"), QStringLiteral("Άλλο"));
    q.Post();
    EXPECT_EQ(Admin("select ono from dt.staff where id = '" + me + "'"), QStringLiteral("Άλλο"));
}

// A group teacher's posted grade on a student of another group: the row
// rules hide the row from his update, which then changes nothing. Sent as a
// plain statement, the answer's row count tells; sent in the user-stamped
// block, the row is read back. Either way the post is refused and the value
// taken back; his own group's row is written as before.
TEST_F(DataServerTest, APostedRowThatTheDatabaseLeftUnchangedIsRefused) {
    // Picks an active class that has a group '2' whose staff list holds a given staff id, that is
    // taught by someone else, and that has at least two rows. Every row is then reset to group 1
    // with no grade. Its lowest row, his, is moved to group 2, and other is the highest row still
    // in group 1.
    const QString cls = Admin(QStringLiteral(
        "select min(c.id) from dt.class c join dt.clgrp g on g.clid = c.id and g.grp = '2' where c.state = 1 "
        "and c.isactive = '1' and position('TE00001;' in g.staffids) > 0 and c.dt2 is null and c.dt0 is null "
        "and c.staffid <> 'TE00001' and (select count(*) from dt.classd d where d.clid = c.id) >= 2"));
    ASSERT_FALSE(cls.isEmpty());
    AdminExec("update dt.classd set grp = '1', deg2 = null where clid = '" + cls.toStdString() + "'");
    const QString his = Admin(QStringLiteral("select min(id)::text from dt.classd where clid = '") + cls + u'\'');
    AdminExec("update dt.classd set grp = '2' where id = " + his.toStdString());
    const QString other =
        Admin(QStringLiteral("select max(id)::text from dt.classd where clid = '") + cls + QStringLiteral("' and grp = '1'"));
    ASSERT_FALSE(other.isEmpty());

    const struct {
        const char* what;
        const char* mode;
        bool stamped;
    } cases[] = {
        {"after post, plain statement", "After Post", false},
        {"cached, plain statement", "Cached", false},
        {"after post, stamped block", "After Post", true},
        {"cached, stamped block", "Cached", true},
    };
    // The stamped-block start and end are saved so each case can turn the block off (empty
    // strings) or back on, and SetCheckWrites follows the same choice.
    ASSERT_TRUE(LogIn("group-teacher"));
    const QString start = socket->SQLTransactionStart();
    const QString end = socket->SQLTransactionEnd();
    // The grade rises by 1 in each case (6, 7, 8, 9), so every write to his row changes the stored
    // value and its read-back proves a real write.
    double grade = 5;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        socket->SetSQLTransactionStart(c.stamped ? start : QString());
        socket->SetSQLTransactionEnd(c.stamped ? end : QString());
        TETASTA q;
        q.SetSocket(session.Socket());
        q.SetEditMode(QString::fromLatin1(c.mode));
        q.SetUpdateTableName(QStringLiteral("DT.CLASSD"));
        q.SetPrimeFields({QStringLiteral("ID")});
        q.SetCheckWrites(c.stamped);
        ASSERT_TRUE(OpenSQL(q, QStringLiteral("select ID, GRP, DEG2 from CLASSD where ID in (") + his +
                                   QStringLiteral(",") + other + QStringLiteral(") order by ID")));
        ASSERT_EQ(q.RecordCount(), 2) << "he sees both rows";

        // The edit of the other group's row must fail with NothingWrittenText for DT.CLASSD.
        // Afterwards the grade is back to null both in the dataset and on the server, and no
        // update is left pending.
        ASSERT_TRUE(q.Locate(QStringLiteral("ID"), other.toLongLong()));
        q.Edit();
        SetFieldFloat(q, QStringLiteral("DEG2"), 7);
        try {
            q.Post();
            ADD_FAILURE() << "the unchanged row passed as saved";
        } catch (const DbError& e) {
            EXPECT_EQ(e.message(), NothingWrittenText(QStringLiteral("DT.CLASSD")));
        }
        // Post may leave the dataset still editing after the refusal, so the edit is cancelled
        // before the value is read.
        if (q.IsEditing()) q.Cancel();
        const QVariant shown = q.Value(QStringLiteral("DEG2"));
        EXPECT_TRUE(!shown.isValid() || shown.isNull()) << "the value is taken back";
        EXPECT_EQ(q.PendingUpdates(), 0);
        EXPECT_EQ(Admin(QStringLiteral("select coalesce(deg2::text, '<null>') from dt.classd where id = ") + other),
                  QStringLiteral("<null>"));

        grade += 1;
        ASSERT_TRUE(q.Locate(QStringLiteral("ID"), his.toLongLong()));
        q.Edit();
        SetFieldFloat(q, QStringLiteral("DEG2"), grade);
        q.Post();
        EXPECT_EQ(Admin(QStringLiteral("select deg2::text from dt.classd where id = ") + his).toDouble(), grade);
    }
}

// ExecStamped runs the update inside the user-stamped block, and another session then sees the
// change.
TEST_F(DataServerTest, StampedBlockRunsAsTheUser) {
    ASSERT_TRUE(LogIn("teacher"));
    ExecStamped(session, QStringLiteral("update STAFF set TEL='777' where ID=") + SQLQuote(me), 1);
    EXPECT_EQ(Admin("select tel from dt.staff where id = '" + me + "'"), QStringLiteral("777"));
}

TEST_F(DataServerTest, LookupTablesAndRecordObjects) {
    ASSERT_TRUE(LogIn("teacher"));
    TAMemCol tables;
    // Registers a lookup table under a name with its statement and key field. Lookups match the
    // table name regardless of case. EPI, which the statement does not select, still comes back
    // with the server's value. An unknown key or an unregistered table name gives an empty string.
    tables.RegisterIMC(QStringLiteral("STAFF"), QStringLiteral("select ID,DSC from STAFF"), QStringLiteral("ID"));
    const QString dsc = Admin("select coalesce(dsc, '') from dt.staff where id = '" + me + "'");
    EXPECT_EQ(IMCLookupText(session, tables, QStringLiteral("staff"), me, QStringLiteral("DSC")), dsc);
    EXPECT_EQ(IMCLookupText(session, tables, QStringLiteral("STAFF"), me, QStringLiteral("EPI")),
              Admin("select epi from dt.staff where id = '" + me + "'"));
    EXPECT_EQ(IMCLookupText(session, tables, QStringLiteral("STAFF"), QStringLiteral("-none-"), QStringLiteral("DSC")),
              QString());
    EXPECT_EQ(IMCLookupText(session, tables, QStringLiteral("NOTREG"), me, QStringLiteral("DSC")), QString());
    // loaded once: a change on the server is not seen during the run
    AdminExec("update dt.staff set dsc = 'άλλο όνομα' where id = '" + me.toStdString() + "'");
    EXPECT_EQ(IMCLookupText(session, tables, QStringLiteral("STAFF"), me, QStringLiteral("DSC")), dsc);
    // a table whose statement fails says so once and stays empty
    tables.RegisterIMC(QStringLiteral("BROKEN"), QStringLiteral("select * from NO_SUCH_TABLE"), QString());
    EXPECT_EQ(IMCLookupText(session, tables, QStringLiteral("BROKEN"), QStringLiteral("1"), QStringLiteral("DSC")), QString());
    EXPECT_EQ(IMCLookupText(session, tables, QStringLiteral("BROKEN"), QStringLiteral("1"), QStringLiteral("DSC")), QString());
    EXPECT_EQ(messages, QStringList{QStringLiteral("IMC. The SQL Statement Failed.Continuing.")});
    messages.clear();

    // LoadByKey returns true even when no row matches, and then clears the values to empty;
    // values() holds "name=value" entries such as "EPI=".
    TETInfoOb ob(QStringLiteral("staff"), QStringLiteral("id"));
    EXPECT_TRUE(ob.LoadByKey(session, me, false));
    EXPECT_EQ(ob.GetValue(QStringLiteral("ID")), me);
    EXPECT_EQ(ob.lastKey(), me);
    EXPECT_TRUE(ob.LoadByKey(session, QStringLiteral("-none-"), false));
    EXPECT_EQ(ob.GetValue(QStringLiteral("ID")), QString());
    EXPECT_TRUE(ob.values().contains(QStringLiteral("EPI=")));

    // A null list with an empty statement does nothing. A failing statement empties the list
    // without adding a message.
    FillItemsFromSQL(session, nullptr, QString());
    QStringList items;
    FillItemsFromSQL(session, &items, QStringLiteral("select ID,DSC from QCLASS_STATE order by ID"));
    EXPECT_EQ(items.size(), Admin("select count(*) from dt.qclass_state").toInt());
    FillItemsFromSQL(session, &items, QStringLiteral("select NOPE from QCLASS_STATE"));
    EXPECT_TRUE(items.isEmpty());
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(DataServerTest, SharedListsAreFilledOncePerSession) {
    ASSERT_TRUE(LogIn("teacher"));
    LookupLists lists;
    // Before Load, dbc_ANAK_AFORA_TYPE already has its fixed items, while dcb_QEDUG, which is read
    // from the database, is empty. After Load every defined list has items, and dcb_QEDUG holds
    // "id-dsc" then a tab and the id, one item per row.
    EXPECT_EQ(lists.Items(QStringLiteral("dbc_ANAK_AFORA_TYPE")).value(1), QStringLiteral("Τμήμα\t2"));
    EXPECT_TRUE(lists.Items(QStringLiteral("dcb_QEDUG")).isEmpty());
    lists.Load(session);
    EXPECT_TRUE(lists.Loaded());
    for (const auto& def : LookupListDefs()) {
        EXPECT_FALSE(lists.Items(def.name).isEmpty()) << def.name.toStdString();
    }
    const QStringList qedug = lists.Items(QStringLiteral("dcb_QEDUG"));
    EXPECT_EQ(qedug.size(), Admin("select count(*) from dt.qedug").toInt());
    const QString first = Admin("select id from dt.qedug order by id limit 1");
    EXPECT_EQ(qedug.value(0), first + QLatin1Char('-') + Admin("select dsc from dt.qedug where id = '" + first + "'") +
                                  QLatin1Char('\t') + first);
    // A row added after the first Load is not picked up by a second Load in the same session.
    AdminExec("insert into dt.qedug (id, dsc) values ('ZZ9', 'νέο')");
    lists.Load(session);
    EXPECT_EQ(lists.Items(QStringLiteral("dcb_QEDUG")), qedug);
    EXPECT_TRUE(messages.isEmpty());
}

// Loading the same key again without force keeps the cached values; force re-reads the row.
TEST_F(DataServerTest, RecordObjectsReloadOnlyForANewKeyOrWhenForced) {
    ASSERT_TRUE(LogIn("teacher"));
    TETInfoOb ob(QStringLiteral("STAFF"), QStringLiteral("ID"));
    ASSERT_TRUE(ob.LoadByKey(session, me, false));
    const QString tel = ob.GetValue(QStringLiteral("TEL"));
    AdminExec("update dt.staff set tel = 'changed' where id = '" + me.toStdString() + "'");
    ob.LoadByKey(session, me, false);
    EXPECT_EQ(ob.GetValue(QStringLiteral("TEL")), tel);
    ob.LoadByKey(session, me, true);
    EXPECT_EQ(ob.GetValue(QStringLiteral("TEL")), QStringLiteral("changed"));
    // a failing load keeps the values and the key of the last one
    TETInfoOb broken(QStringLiteral("NO_SUCH_TABLE"), QStringLiteral("ID"));
    broken.SetValue(QStringLiteral("A"), QStringLiteral("1"));
    EXPECT_THROW(broken.LoadByKey(session, me, false), DbError);
    EXPECT_EQ(broken.GetValue(QStringLiteral("A")), QStringLiteral("1"));
    // The failed load never recorded a key, so lastKey stays empty.
    EXPECT_TRUE(broken.lastKey().isEmpty());
}

TEST_F(DataServerTest, AStatementThatOutlivesItsTimeoutFailsAndTheSessionGoesOn) {
    ASSERT_TRUE(LogIn("teacher"));
    // The 300 ms limit is shorter than the one-second sleep, so the statement times out with
    // DbError. The default timeout is restored before the next statement.
    socket->SetStatementTimeoutMs(300);
    EXPECT_THROW(SelectInt(session, QStringLiteral("select count(*) from DUAL where pg_sleep(1) is not null")), DbError);
    socket->SetStatementTimeoutMs(ClientSocket::kDefaultStatementTimeoutMs);
    // the late answer of the abandoned statement is not taken for this one
    EXPECT_EQ(SelectStr(session, QStringLiteral("select 'next' from DUAL")), QStringLiteral("next"));
}

TEST_F(DataServerTest, CodedAnswersArrivingDuringAStatementAreHeldBack) {
    ASSERT_TRUE(LogIn("teacher"));
    QStringList order;
    QObject::connect(socket.get(), &ClientSocket::codedMessage,
                     [&](int id, const QString&) { order.append(QString::number(id)); });
    // The coded-message handler records each message id in order. The answer to 3001 arrives as
    // 13001, and it must be delivered only after the statement returns, hence "statement" before
    // "13001".
    socket->SendCodedMessage(3001, QStringLiteral("%1;x;QV3STUD;1,400").arg(me));
    // The server answers 3001 before this statement, so the answer is in
    // while the statement waits.
    SelectInt(session, QStringLiteral("select 1 from DUAL"));
    order.append(QStringLiteral("statement"));
    // Waits up to 30 times 0.1 s for the held-back answer to be delivered.
    for (int i = 0; i < 30 && order.size() < 2; ++i) Delay(0.1);
    EXPECT_EQ(order, (QStringList{QStringLiteral("statement"), QStringLiteral("13001")}));
}

TEST_F(DataServerTest, ParameterListsAndFiles) {
    // Uses the first category-0 account that has a remote folder. The folder is created under the
    // server's foldersRoot, and the account's password is reset with bcrypt so the test can log in
    // as that account.
    const std::string dir =
        AdminScalar("select remdir from dt.eaccount where remdir is not null and category = 0 order by login limit 1");
    const std::string login =
        AdminScalar("select login from dt.eaccount where remdir = '" + dir + "' order by login limit 1");
    ASSERT_FALSE(dir.empty());
    std::filesystem::create_directories(foldersRoot() / dir);
    AdminExec(
        "update dt.eaccount set app_passw = public.crypt('abc1234def', public.gen_salt('bf', 4)) where login = '" +
        login + "'");
    ASSERT_TRUE(LogInAs({login, "abc1234def"}));
    // Remote paths use backslashes and are relative to the account's folder; a path that climbs
    // out with ".." is refused with DbError.
    const QString folder = QString::fromStdString(dir) + QLatin1Char('\\');
    socket->PutFile(folder + QStringLiteral("σημειώσεις.txt"), QByteArray("abc\r\n"));
    EXPECT_EQ(socket->GetFile(folder + QStringLiteral("σημειώσεις.txt")), QByteArray("abc\r\n"));
    EXPECT_THROW(socket->GetFile(QStringLiteral("..\\etc\\passwd")), DbError);
    // Request 27001 with "0" and the folder returns values and a table, and some cell of that
    // table must hold the file just written; an unknown request id throws DbError.
    const ParamListResult listing = socket->SendParamList(27001, {QStringLiteral("0"), folder});
    ASSERT_FALSE(listing.values.isEmpty());
    ASSERT_TRUE(listing.table.has_value());
    bool found = false;
    for (const auto& row : listing.table->rows) {
        for (const auto& cell : row) found = found || CellToVariant(cell) == QVariant(QStringLiteral("σημειώσεις.txt"));
    }
    EXPECT_TRUE(found);
    EXPECT_THROW(socket->SendParamList(99999, {}), DbError);
}

TEST_F(DataServerTest, ADroppedConnectionEndsStatementsWithAClearError) {
    ASSERT_TRUE(LogIn("teacher"));
    QSignalSpy disconnected(socket.get(), &ClientSocket::disconnected);
    StopServer();
    // The disconnected signal may already have fired during StopServer, so the test waits only if
    // it has not. It must fire exactly once, and statements then throw DbError.
    if (disconnected.isEmpty()) disconnected.wait(10000);
    EXPECT_EQ(disconnected.size(), 1);
    EXPECT_FALSE(socket->IsLoggedIn());
    EXPECT_THROW(SelectInt(session, QStringLiteral("select 1 from DUAL")), DbError);
}

}  // namespace
}  // namespace velmora
