/*
 * Runs each declaration test against a freshly started in-process server, and gathers every shown
 * message and SQL text into messages through two hooks. LogInStudent then logs a demo student in,
 * loads his department and student rows, and reaches his registration through the same entry the
 * shell uses. SetUp must run before LogInStudent, which fills me, period, registration and the
 * session's help texts that the windows read later. The admin helpers run SQL outside the
 * student's session, so a test can read or change the database behind the window's back.
 */
#include "declaration_support.h"
#include "tests/data/test_login.h"
#include "tests/support/test_application.h"

#include <QApplication>
#include <array>
#include <QSignalSpy>

#include "data/data_hooks.h"
#include "data/lookup_tables.h"
#include "data/sql_helpers.h"
#include "domain/records.h"
#include "domain/registration.h"
#include "data/statements.h"
#include "util/startup.h"

namespace velmora::test {

namespace {

// Called first in SetUp so that a QApplication exists before the server, the session hooks or any
// widget are made.
QApplication& DeclarationTestApp() { return velmora::testing::TestApplication("student_declaration_tests"); }

}  // namespace

void DeclarationServerTest::SetUp() {
    DeclarationTestApp();
    ServerTest::SetUp();
    StartServer();
    // Both hooks capture this, so TearDown clears them before the fixture is destroyed.
    SetShowMessHook([this](const QString& text) { messages.append(text); });
    SetShowSQLTextHook([this](const QString& text) { messages.append(QStringLiteral("SQL: ") + text); });
    Init_DMALL(session);
}

void DeclarationServerTest::TearDown() {
    // The client socket is released first, then the hooks, and only then does the base fixture
    // tear down.
    socket.reset();
    SetShowMessHook(nullptr);
    SetShowSQLTextHook(nullptr);
    ServerTest::TearDown();
}

bool DeclarationServerTest::LogInStudent(const std::string& role) {
    const server::test::DemoLogin who = Demo(role);
    me = QString::fromStdString(who.login);
    socket = std::make_unique<ClientSocket>();
    AimAtTestServer(*socket, port(), who);
    if (!ActivateAndWaitForLogin(*socket, session)) return false;
    // The department key is the first two characters of the login, and the period is then read
    // from that department row. For example, a login starting "AB" loads department "AB".
    DeptOb(session).LoadByKey(session, me.left(2), true);
    StudOb(session).LoadByKey(session, me, true);
    period = DeptOb(session).GetValue(QStringLiteral("REG_PERIOD"));
    session.SetLoginUser(me);
    session.SetUserCategory(Category::Student);
    session.SetLoggedIn(true);
    // The help texts, read once at login as the shell does.
    std::array<QString, 5> texts;
    // Help texts 3001 to 3005 fill slots 0 to 4. For example, n = 1 reads 3001 into texts[0].
    for (int n = 1; n <= 5; ++n)
        texts[static_cast<std::size_t>(n - 1)] =
            SelectStr(session, QStringLiteral("select FX_GetMess(%1) from DUAL").arg(3000 + n));
    session.SetServerTexts(texts);
    const QString state = Admin(QStringLiteral("select state from dt.stud where id = '%1'").arg(me));
    OpenDeclaration(session, me, Category::Student, state,
                    [this](const QString&, const QString& reg) { registration = reg; });
    // The callback only stores the registration and opens no window, so success means the entry
    // found or created one.
    return !registration.isEmpty();
}

QString DeclarationServerTest::Admin(const QString& sql) {
    return QString::fromStdString(AdminScalar(sql.toStdString()));
}

void DeclarationServerTest::AdminDo(const QString& sql) { AdminExec(sql.toStdString()); }

QStringList DeclarationServerTest::AdminRows(const QString& sql) {
    // string_agg joins the rows with newlines, and coalesce turns no rows into '' so that an empty
    // result gives an empty list. The query must yield one text column: rows 'a' and 'b' come back
    // as "a\nb" and split into [a, b].
    const QString text =
        Admin(QStringLiteral("select coalesce(string_agg(r, E'\\n'), '') from (") + sql + QStringLiteral(") q(r)"));
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

QStringList DeclarationServerTest::ClassKeys(const QString& candhl, const QString& extra) {
    // The class id pattern is department plus period plus anything. candhl is spliced right after
    // the eligibility function and extra after it, so both must be valid SQL fragments.
    return AdminRows(QStringLiteral("select substr(p.id, 3) from dt.class c join dt.deptprg p on p.id = c.prgid "
                                    "where c.id like '%1' and c.isactive = '1' and dt.f_stud_class_candhl('%2', "
                                    "c.prgid) %3 %4 order by p.ord1, c.id")
                         .arg(me.left(2) + period + QStringLiteral("%"), me, candhl, extra));
}

QStringList DeclarationServerTest::DeclaredRows() {
    return AdminRows(QStringLiteral("select clid || '|' || teliko || '|' || coalesce(medid, '') from dt.classd "
                                    "where streg = %1 order by clid")
                         .arg(registration));
}

}  // namespace velmora::test
