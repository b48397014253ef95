#pragma once
// The teaching staff's windows against a real records server: a teacher of
// the demo institute logged in as the shell would do it, the messages the
// windows show, direct database checks, and a driver for modal windows.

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

QApplication& StaffTestApp();

class StaffWindowsTest : public server::test::ServerTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Logs the role's demo login in (a staff member) and loads his record.
    QString LogInTeacher(const std::string& role);

    QString Admin(const QString& sql) { return QString::fromStdString(AdminScalar(sql.toStdString())); }
    void AdminDo(const QString& sql) { AdminExec(sql.toStdString()); }
    // Every row of an admin query, columns joined with "|".
    QStringList AdminRows(const QString& sql);

    // A class of the previous period in grading (state 1, active, deadlines
    // ahead, nothing delivered) of the responsible teacher; laboratory or
    // theory part.
    QString GradingClass(const QString& staff, bool lab);

    virtual std::unique_ptr<Session> MakeSession() { return std::make_unique<Session>(); }
    Session& session() { return *session_; }

    std::unique_ptr<Session> session_;
    std::unique_ptr<ClientSocket> socket;
    QString me;
    QStringList messages;
    QStringList sqlWindow;
};

QStringList ColumnTexts(const Dataset& dataset, const QString& field);
QStringList ShownTitles(const DataGridBase& grid);
// Titles of the columns whose title or some cell is wider than the column.
QStringList CutColumns(const DataGridBase& grid);
QColor CellColour(const DataGridBase& grid, int row, const QString& field);
int RowOf(const Dataset& dataset, const QString& field, const QString& value);

// Calls the handler with the modal window showing, on every tick, until it
// answers true (or the time runs out).
void DriveNextModal(std::function<bool(QDialog*)> handler, int timeoutMs = 20000);
// Answers the next message window (OK or Cancel).
void AnswerNextQuestion(bool ok);
// Saves the window's picture under the artifact folder.
void SaveScreenshot(QWidget& window, const QString& name);

}  // namespace testing
}  // namespace velmora
