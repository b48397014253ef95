/*
 * Implements the window fixture and the grid and dialog helpers the client tests use. SetUp makes
 * the shared application, starts the server, routes message and SQL window texts into the
 * fixture's lists, and then makes the session and runs Init_DMALL on it. LogInRole later connects
 * a socket and marks that session logged in. The read helpers look at a Dataset's held values or
 * at a grid's model and header. DriveNextModal polls for a modal dialog on a timer, so a test can
 * answer it while a blocking call runs its own event loop.
 */
#include "tests/support/window_fixture.h"

#include <QBrush>
#include <QHeaderView>
#include <QStyle>
#include <QTimer>

#include <algorithm>

#include "controls/data_grid.h"
#include "data/data_hooks.h"
#include "data/dataset.h"
#include "domain/current_user.h"
#include "domain/records.h"
#include "tests/data/test_login.h"
#include "tests/support/test_application.h"
#include "util/strings.h"

namespace velmora::testing {

QApplication& WindowTestApp() { return TestApplication("velmora_window_tests"); }

void WindowServerTest::SetUp() {
    // The application is made before the server and any window, because Qt widgets cannot exist
    // without it.
    WindowTestApp();
    ServerTest::SetUp();
    StartServer();
    SetShowMessHook([this](const QString& text) { messages.append(text); });
    SetShowSQLTextHook([this](const QString& text) { sqlWindow.append(text); });
    session_ = MakeSession();
    Init_DMALL(session());
}

void WindowServerTest::TearDown() {
    socket.reset();
    session_.reset();
    SetShowMessHook(nullptr);
    SetShowSQLTextHook(nullptr);
    ServerTest::TearDown();
}

QString WindowServerTest::LogInRole(const std::string& role, Category category) {
    const server::test::DemoLogin who = Demo(role);
    me = QString::fromStdString(who.login);
    socket = std::make_unique<ClientSocket>();
    test::AimAtTestServer(*socket, port(), who);
    EXPECT_TRUE(test::ActivateAndWaitForLogin(*socket, session())) << who.login;
    // The session gets its login, category and logged-in flag only after the socket's login has
    // been awaited.
    session().SetLoginUser(me);
    session().SetUserCategory(category);
    session().SetLoggedIn(true);
    EXPECT_TRUE(LoadUserInfo(session()));
    return me;
}

QStringList WindowServerTest::AdminRows(const QString& sql) {
    // The query is wrapped so one admin scalar returns every row. Each row's value r is turned to
    // text and joined with newlines, in the order row_number numbers the rows.
    const QString all = Admin(QStringLiteral("select string_agg(r::text, E'\\n' order by n) from "
                                             "(select r, row_number() over () as n from (") +
                              sql + QStringLiteral(") q(r)) z"));
    // An empty result becomes an empty list, not a list holding one empty string.
    return all.isEmpty() ? QStringList() : all.split(QLatin1Char('\n'));
}

QStringList ColumnTexts(const Dataset& dataset, const QString& field) {
    QStringList texts;
    const int f = dataset.FindField(field);
    // The values are read from the dataset, not from the grid's display, and trimmed, so padding
    // in held values does not matter.
    for (int row = 0; row < dataset.RecordCount(); ++row) texts.append(VarStr(dataset.CellValue(row, f)).trimmed());
    return texts;
}

int RowOf(const Dataset& dataset, const QString& field, const QString& value) {
    // indexOf gives -1 when no row holds the value.
    return static_cast<int>(ColumnTexts(dataset, field).indexOf(value));
}

QStringList ShownTitles(const DataGridBase& grid) {
    QStringList titles;
    const QHeaderView* header = grid.horizontalHeader();
    // Visual positions are walked so that moved columns appear in the order the user sees them.
    // Each position is mapped to its logical index for the hidden check and the title.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (grid.isColumnHidden(logical)) continue;
        titles.append(grid.model()->headerData(logical, Qt::Horizontal).toString());
    }
    return titles;
}

QStringList CutColumns(const DataGridBase& grid) {
    QStringList cut;
    const QAbstractItemModel* model = grid.model();
    // A cell's text gets the column width less the focus frame margin plus one pixel on each side.
    // For example, a margin metric of 2 gives 3 px per side, so text wider than the width minus 6
    // counts as cut.
    const int margin = grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1;
    for (int column = 0; column < model->columnCount(); ++column) {
        if (grid.isColumnHidden(column)) continue;
        const QString title = model->headerData(column, Qt::Horizontal).toString();
        int widest = grid.fontMetrics().horizontalAdvance(title);
        for (int row = 0; row < model->rowCount(); ++row)
            widest =
                std::max(widest, grid.fontMetrics().horizontalAdvance(model->index(row, column).data().toString()));
        // The title counts too, so a wide title alone marks its column as cut.
        if (widest > grid.columnWidth(column) - 2 * margin) cut.append(title);
    }
    return cut;
}

QStringList ColumnsOutOfView(const DataGridBase& grid) {
    QStringList out;
    const QAbstractItemModel* model = grid.model();
    for (int column = 0; column < model->columnCount(); ++column) {
        if (grid.isColumnHidden(column)) continue;
        // A column is out of view when its right edge, measured from the viewport's left, passes
        // the viewport width; scrolling shifts these positions.
        if (grid.columnViewportPosition(column) + grid.columnWidth(column) > grid.viewport()->width())
            out.append(model->headerData(column, Qt::Horizontal).toString());
    }
    return out;
}

QColor CellColour(const DataGridBase& grid, int row, const QString& field) {
    const int column = grid.Model()->FieldColumn(field);
    // An unknown field gives an invalid colour, the same value as a cell with no background.
    if (column < 0) return {};
    const QVariant v = grid.model()->data(grid.model()->index(row, column), Qt::BackgroundRole);
    return v.isValid() ? v.value<QBrush>().color() : QColor();
}

void DriveNextModal(std::function<bool(QDialog*)> handler, int timeoutMs) {
    auto* timer = new QTimer;
    // The timeout becomes a count of 20 ms ticks, so the default 20000 ms gives 1000 ticks. The
    // count is shared so every copy of the lambda sees one counter.
    auto ticks = std::make_shared<int>(timeoutMs / 20);
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, ticks, handler] {
        if (--*ticks < 0) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "no modal window to answer";
            // On timeout the test fails and any modal dialog still shown is rejected, so the
            // blocking call waiting on it can return.
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) dialog->reject();
            return;
        }
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || !dialog->isVisible()) return;
        // The timer is stopped before the handler runs, so no tick re-enters it meanwhile. A false
        // answer restarts the timer to try again on the next tick.
        timer->stop();
        if (handler(dialog)) {
            // The timer has no parent, so deleteLater here or on timeout is its only release.
            timer->deleteLater();
        } else {
            timer->start();
        }
    });
    timer->start();
}

void AnswerNextQuestion(bool ok) {
    DriveNextModal([ok](QDialog* dialog) {
        if (ok)
            dialog->accept();
        else
            dialog->reject();
        // Always answers true, so the first visible modal dialog is answered at once.
        return true;
    });
}

}  // namespace velmora::testing
