#pragma once
// The client's windows against a real records server on its own clone of the
// demo institute: a demo login logged in as the shell would do it, the
// messages and statements the windows show, direct database checks, and the
// helpers that read grids and answer modal windows. The window libraries'
// fixtures derive from it and add what is their own.

#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <string>

#include "data/client_socket.h"
#include "data/session.h"
#include "server_fixture.h"
#include "tests/support/qt_test_print.h"

namespace velmora {

class Dataset;
class DataGridBase;

namespace testing {

// Left to the end of the process, as Qt's own statics go before it.
QApplication& WindowTestApp();

class WindowServerTest : public server::test::ServerTest {
protected:
    // The application, the server, the message and SQL window hooks and the
    // test's own session.
    void SetUp() override;
    void TearDown() override;

    // Logs the role's first demo login in with the category, as the login
    // step does, and loads his record; the login code.
    QString LogInRole(const std::string& role, Category category);

    QString Admin(const QString& sql) { return QString::fromStdString(AdminScalar(sql.toStdString())); }
    void AdminDo(const QString& sql) { AdminExec(sql.toStdString()); }
    // Every row of an admin query, columns joined with "|".
    QStringList AdminRows(const QString& sql);

    // The session the windows are given: each test its own. A fixture that
    // needs the shell's session makes that one instead.
    virtual std::unique_ptr<Session> MakeSession() { return std::make_unique<Session>(); }
    Session& session() { return *session_; }

    std::unique_ptr<Session> session_;
    std::unique_ptr<ClientSocket> socket;
    QString me;
    QStringList messages;   // message window texts
    QStringList sqlWindow;  // statements shown after a failure
};

// The texts of a field over all rows, as held (not as shown), trimmed.
QStringList ColumnTexts(const Dataset& dataset, const QString& field);
// The row holding the value in the field; -1 when none does.
int RowOf(const Dataset& dataset, const QString& field, const QString& value);
// The titles of the grid's shown columns in the order shown.
QStringList ShownTitles(const DataGridBase& grid);
// The titles of the columns in which some cell's text, or the title, is
// wider than the room the column leaves it (in the grid's font): what a
// user would see cut off.
// The titles of the shown columns that reach past the grid's right edge.
QStringList ColumnsOutOfView(const DataGridBase& grid);
QStringList CutColumns(const DataGridBase& grid);
// The background of a grid cell (invalid colour for none).
QColor CellColour(const DataGridBase& grid, int row, const QString& field);

// Calls the handler with the modal window that is showing, on every tick
// until it answers true (or the time runs out); the window can be answered
// then, after it has loaded.
void DriveNextModal(std::function<bool(QDialog*)> handler, int timeoutMs = 20000);
// Answers the next message window (OK or Cancel).
void AnswerNextQuestion(bool ok);

}  // namespace testing
}  // namespace velmora
