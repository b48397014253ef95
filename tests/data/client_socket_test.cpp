/*
 * Tests ClientSocket without a live server: requests made before a connection, the customConnect
 * signal that fills in connection settings during Activate, the cipher check on some ports, the
 * refusal to log in without a user name, and how a failed statement reaches a query. ClosedPort
 * supplies a local port where connections are refused, so a connect attempt fails quickly. Each
 * test calls TestApp before it builds a socket.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTcpServer>

#include "data/session.h"

#include "data/client_socket.h"
#include "data/data_hooks.h"
#include "data/db_error.h"
#include "data/statements.h"
#include "data_test_support.h"

namespace velmora {
namespace {

// A local port nobody listens on.
int ClosedPort() {
    // Port 0 makes the system pick a free port. Closing the server afterwards leaves a port where
    // connections are refused.
    QTcpServer server;
    EXPECT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    const int port = server.serverPort();
    server.close();
    return port;
}

// Each request kind throws DbError instead of waiting for a connection that does not exist, and
// LocalAddress is empty while inactive.
TEST(ClientSocket, RefusesRequestsWithoutAConnection) {
    TestApp();
    ClientSocket socket;
    EXPECT_FALSE(socket.IsActive());
    EXPECT_THROW(socket.SendCodedMessage(3001, QStringLiteral("x")), DbError);
    EXPECT_THROW(socket.OpenStatement(QStringLiteral("select 1 from DUAL")), DbError);
    EXPECT_THROW(socket.ExecuteStatement(QStringLiteral("commit")), DbError);
    EXPECT_THROW(socket.SendParamList(27001, {QStringLiteral("0")}), DbError);
    EXPECT_TRUE(socket.LocalAddress().isEmpty());
}

TEST(ClientSocket, CustomConnectFillsTheSettingsBeforeConnecting) {
    TestApp();
    ClientSocket socket;
    const int port = ClosedPort();
    QSignalSpy disconnected(&socket, &ClientSocket::disconnected);
    // customConnect fires inside Activate before the connection is made, so host, port, user and
    // client parameters set here are the ones used.
    QObject::connect(&socket, &ClientSocket::customConnect, [port](ClientSocket* s) {
        s->SetHost(QStringLiteral("127.0.0.1"));
        s->SetPort(port);
        s->SetUserName(QStringLiteral("U"));
        s->SetClientParam(QStringLiteral("MYVERSION"), s->ApplicationVersion());
    });
    socket.Activate();
    EXPECT_EQ(socket.Port(), port);
    EXPECT_EQ(socket.EncMode(), TrafficMode::Plain);
    // The parameter was stored as MYVERSION and is read back as myversion, so client parameter
    // names are matched regardless of case; under TestApp the application version is "1,400".
    EXPECT_EQ(socket.ClientParam(QStringLiteral("myversion")), QStringLiteral("1,400"));
    // The connection to the closed port fails after Activate returns, so the test waits up to 5 s
    // for the disconnected signal and then expects LastError to be set.
    ASSERT_TRUE(disconnected.wait(5000));
    EXPECT_FALSE(socket.IsActive());
    EXPECT_FALSE(socket.LastError().isEmpty());
}

TEST(ClientSocket, AnEncipheredPortNeedsTheCipher) {
    TestApp();
    // For each of these ports, Activate throws at once and LastError names the
    // QV3EP_ASTA_CipherKey setting, without connecting.
    for (int port : {7771, 7774, 7779}) {
        ClientSocket socket;
        socket.SetHost(QStringLiteral("127.0.0.1"));
        socket.SetPort(port);
        socket.SetUserName(QStringLiteral("U"));
        EXPECT_THROW(socket.Activate(), DbError) << port;
        EXPECT_TRUE(socket.LastError().contains(QStringLiteral("QV3EP_ASTA_CipherKey"))) << port;
        EXPECT_FALSE(socket.IsActive());
    }
}

// After a lost connection has cleared the credentials there is nobody to
// log in as: the socket says there is no connection and does not connect
// (a login without a user name could only be refused).
TEST(ClientSocket, NoLoginWithoutAUserName) {
    TestApp();
    ClientSocket socket;
    QSignalSpy disconnected(&socket, &ClientSocket::disconnected);
    QObject::connect(&socket, &ClientSocket::customConnect, [](ClientSocket* s) {
        s->SetHost(QStringLiteral("127.0.0.1"));
        s->SetPort(ClosedPort());
        // A name of only spaces counts as no user name.
        s->SetUserName(QStringLiteral("  "));
    });
    try {
        socket.Activate();
        FAIL() << "activated";
    } catch (const DbError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Δεν υπάρχει σύνδεση με τον διακομιστή."));
    }
    EXPECT_FALSE(socket.IsActive());
    EXPECT_EQ(socket.LastError(), QStringLiteral("Δεν υπάρχει σύνδεση με τον διακομιστή."));
    // The refusal happens before any connection is made, so no disconnected signal arrives within
    // 200 ms.
    EXPECT_FALSE(disconnected.wait(200));
}

// A statement that fails on a socket that cannot connect is still shown through the SQL-text hook
// before DbError is thrown, and the query is left inactive.
TEST(ClientSocket, AFailedOpenShowsTheStatementAndCarriesTheReason) {
    TestApp();
    QStringList sqlWindow;
    SetShowSQLTextHook([&](const QString& text) { sqlWindow.append(text); });
    ClientSocket socket;
    socket.SetHost(QStringLiteral("127.0.0.1"));
    socket.SetPort(ClosedPort());
    socket.SetUserName(QStringLiteral("U"));
    Session session;
    session.SetSocket(&socket);
    auto q = NewQuery(session);
    try {
        OpenSQL(*q, QStringLiteral("select ID from STAFF"));
        FAIL() << "no error";
    } catch (const DbError& e) {
        EXPECT_FALSE(e.message().isEmpty());
    }
    EXPECT_EQ(sqlWindow, QStringList{QStringLiteral("select ID from STAFF")});
    EXPECT_FALSE(q->Active());
    // The hook captures local variables, so it is removed before they go out of scope.
    SetShowSQLTextHook(nullptr);
}

}  // namespace
}  // namespace velmora
