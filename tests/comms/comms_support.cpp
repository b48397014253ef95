/*
 * Gives the communication tests a login step and screenshot saving on top of the student-views
 * fixture. LogIn points a new socket at the test server and waits for the demo login. It then
 * copies the account's category and remote folder from the database into the session and marks the
 * session logged in, so tests call it before opening any window. SaveShot writes what a window
 * shows as a PNG under the artifact folder.
 */
#include "comms_support.h"

#include <QDir>
#include <QWidget>

#include "tests/data/test_login.h"
#include "data/sql_helpers.h"
#include "domain/current_user.h"

namespace velmora::testing {

void CommsTest::SetUp() { StudentViewsTest::SetUp(); }

void CommsTest::TearDown() { StudentViewsTest::TearDown(); }

QString CommsTest::LogIn(const std::string& role) {
    const server::test::DemoLogin who = Demo(role);
    me = QString::fromStdString(who.login);
    // A new socket replaces any earlier one, so a second LogIn in the same test starts from a
    // fresh connection.
    socket = std::make_unique<ClientSocket>();
    test::AimAtTestServer(*socket, port(), who);
    EXPECT_TRUE(test::ActivateAndWaitForLogin(*socket, session())) << who.login;
    // Category and remote folder are read after the login succeeds; coalesce turns a missing
    // folder into an empty name.
    const int category = Admin("select category from dt.eaccount where login = '" + me + "'").toInt();
    session().SetLoginUser(me);
    session().SetUserCategory(static_cast<Category>(category));
    session().SetRemoteDirName(Admin("select coalesce(remdir, '') from dt.eaccount where login = '" + me + "'"));
    session().SetLoggedIn(true);
    return me;
}

QString CommsTest::ArtifactDir() { return QStringLiteral(VELMORA_COMMS_ARTIFACT_DIR); }

QString CommsTest::SaveShot(QWidget& window, const QString& name) {
    const QString dir = ArtifactDir();
    QDir().mkpath(dir);
    const QString prefix = qEnvironmentVariable("VELMORA_COMMS_ARTIFACT_PREFIX", QStringLiteral("offscreen"));
    // With no VELMORA_COMMS_ARTIFACT_PREFIX set, a shot named remote-files is written to
    // <dir>/remote-files-offscreen.png.
    const QString path = dir + QLatin1Char('/') + name + QLatin1Char('-') + prefix + QStringLiteral(".png");
    // An empty string back means the picture could not be saved.
    return window.grab().save(path, "PNG") ? path : QString();
}

}  // namespace velmora::testing
