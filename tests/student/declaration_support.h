#pragma once
// A student logged in to an in-process records server on its own clone of
// the demo institute, with his registration of the current period, for the
// declaration window and checker tests.

#include <QString>
#include <QStringList>

#include <memory>

#include "data/client_socket.h"
#include "data/session.h"
#include "server_fixture.h"
#include "tests/support/qt_test_print.h"

namespace velmora::test {

class DeclarationServerTest : public server::test::ServerTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Logs the role's first demo login in and finds (or creates) his
    // registration of the current period through the declaration entry.
    bool LogInStudent(const std::string& role);

    QString Admin(const QString& sql);
    void AdminDo(const QString& sql);
    // The rows of an admin query, columns joined by "|".
    QStringList AdminRows(const QString& sql);

    // The department's current registration period.
    QString Period() const { return period; }
    // Course keys (IDX) of the current period's active classes whose
    // eligibility code for the student satisfies the condition ("> 0",
    // "= -1"), with extra conditions on the programme row p and class c.
    QStringList ClassKeys(const QString& candhl, const QString& extra = QString());
    // The declared rows of the registration: "CLID|TELIKO|MEDID", ordered.
    QStringList DeclaredRows();

    Session session;  // the test's own session, given to the windows
    std::unique_ptr<ClientSocket> socket;
    QString me;
    QString registration;
    QString period;
    QStringList messages;
};

}  // namespace velmora::test
