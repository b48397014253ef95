#pragma once
// The student's windows against a real records server: a student logged in
// as the shell would do it, the messages and grid print-outs the windows
// hand on, and a driver for the windows that are shown modally.

#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <ostream>

#include "controls/print_hooks.h"
#include "data/client_socket.h"
#include "data/session.h"
#include "server_fixture.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& list, std::ostream* os) {
    *os << '[';
    for (qsizetype i = 0; i < list.size(); ++i) *os << (i ? ", " : "") << '"' << list[i].toStdString() << '"';
    *os << ']';
}

namespace velmora {

class Dataset;
class DataGridBase;

namespace testing {

QApplication& ViewsTestApp();

class StudentViewsTest : public server::test::ServerTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Logs the role's demo login in and loads its records as the login step
    // does; the login code.
    QString LogInStudent(const std::string& role);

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
    QList<GridPrintRequest> printed;
};

// The texts of a field over all rows, as held (not as shown).
QStringList ColumnTexts(const Dataset& dataset, const QString& field);
// The titles of the grid's columns in the order shown.
QStringList ShownTitles(const DataGridBase& grid);
// The titles of the columns in which some cell's text, or the title, is
// wider than the room the column leaves it (in the grid's font): what a
// user would see cut off.
QStringList CutColumns(const DataGridBase& grid);
// The background of a grid cell (invalid colour for none).
QColor CellColour(const DataGridBase& grid, int row, const QString& field);

// Calls the handler with the modal window that is showing, on every tick
// until it answers true (or the time runs out); the window can be answered
// then, after it has loaded.
void DriveNextModal(std::function<bool(QDialog*)> handler, int timeoutMs = 20000);

}  // namespace testing
}  // namespace velmora
