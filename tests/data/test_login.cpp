/*
 * Wires a client socket to a test records server and logs it in. AimAtTestServer installs a
 * customConnect handler that fills in host, port and credentials when the socket connects.
 * ActivateAndWaitForLogin starts the socket and blocks on its loginAttempt signal.
 */
#include "test_login.h"

#include "data/session.h"
#include "data/sql_helpers.h"

#include <QSignalSpy>

namespace velmora::test {

void AimAtTestServer(ClientSocket& socket, int port, const server::test::DemoLogin& who) {
    // The lambda captures port and who by value, so the caller's login object may be gone before
    // the socket connects.
    QObject::connect(&socket, &ClientSocket::customConnect, [port, who](ClientSocket* s) {
        s->SetHost(QStringLiteral("127.0.0.1"));
        s->SetPort(port);
        s->SetApplicationName(QStringLiteral("QV3STUD"));
        s->SetUserName(QString::fromStdString(who.login));
        s->SetPassword(QString::fromStdString(who.password));
        s->SetClientParam(QStringLiteral("MYVERSION"), s->ApplicationVersion());
    });
}

bool ActivateAndWaitForLogin(ClientSocket& socket, Session& session) {
    QSignalSpy attempt(&socket, &ClientSocket::loginAttempt);
    socket.Activate();
    if (!attempt.wait(10000)) return false;
    session.SetSocket(&socket);
    Set_BeginTans_EndTrans(&socket);
    // The first argument of the first loginAttempt emission carries the verdict. The socket stays
    // with the session even when that verdict is false.
    return attempt.at(0).at(0).toBool();
}

}  // namespace velmora::test
