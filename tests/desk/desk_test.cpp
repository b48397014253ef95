// The secretariat's desk against the records server: the completion rows
// match the database, overdue deadlines are red, the filters, CSV and print;
// a code issued through the server verifies and a changed one is refused;
// teachers and students are refused the desk's views; the desk button shows
// for the secretariat only; and a screenshot of the desk.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <iostream>
#include <memory>

#include "app/window_libraries.h"
#include "controls/data_grid.h"
#include "controls/print_hooks.h"
#include "data/client_socket.h"
#include "data/db_error.h"
#include "data/query_dataset.h"
#include "data/session.h"
#include "data/sql_helpers.h"
#include "data/statements.h"
#include "desk/desk_window.h"
#include "print/grid_report.h"
#include "print/report_output.h"
#include "data/data_hooks.h"
#include "server_fixture.h"
#include "shell/connection.h"
#include "shell/first_window.h"
#include "shell/main_window.h"
#include "shell_test_support.h"
#include "tests/data/test_login.h"

namespace velmora {
namespace {

// A logged-in session of a demo role on its own socket.
struct Login {
    // One demo role's session, paired with its own socket so that several roles can be logged in
    // at once within a test.
    Session session;
    ClientSocket socket;
};

// Each test runs against a started records server. Message boxes and grid print requests are
// caught into messages and printed, so a test can check that no error was shown and what was sent
// to print.
class DeskTest : public server::test::ServerTest {
protected:
    void SetUp() override {
        testing::TestApp();
        ServerTest::SetUp();
        StartServer();
        // Both hooks capture this, so TearDown must clear them before the fixture and its lists
        // are destroyed.
        SetShowMessHook([this](const QString& text) { messages.append(text); });
        SetGridPrintHook([this](const GridPrintRequest& request) { printed.append(request); });
    }
    void TearDown() override {
        // Sessions and their sockets are destroyed before the server is torn down, and the hooks
        // are cleared so that no later call reaches this fixture's lists.
        logins.clear();
        SetGridPrintHook(nullptr);
        SetShowMessHook(nullptr);
        ServerTest::TearDown();
    }

    // Logs a demo role in over a new socket aimed at the test server, then sets the user, category
    // and logged-in flag itself. A failed login is recorded as a test failure, but the session is
    // still returned.
    Session& LogIn(const std::string& role, Category category) {
        const server::test::DemoLogin who = Demo(role);
        // The Login lives on the heap and is owned by logins, so the returned reference stays
        // valid when the vector grows for the next role.
        auto login = std::make_unique<Login>();
        test::AimAtTestServer(login->socket, port(), who);
        EXPECT_TRUE(test::ActivateAndWaitForLogin(login->socket, login->session)) << who.login;
        login->session.SetLoginUser(QString::fromStdString(who.login));
        login->session.SetUserCategory(category);
        login->session.SetLoggedIn(true);
        logins.push_back(std::move(login));
        return logins.back()->session;
    }

    // Runs a scalar query through the server fixture's admin helper and not through the sessions
    // under test; AdminDo runs a statement the same way.
    QString Admin(const QString& sql) { return QString::fromStdString(AdminScalar(sql.toStdString())); }
    void AdminDo(const QString& sql) { AdminExec(sql.toStdString()); }
    // Returns each row of a one-column query as one string: the query is wrapped, numbered with
    // row_number, joined with newlines by string_agg and split back here. An empty result gives an
    // empty list, and a value that holds a newline would count as two rows.
    QStringList AdminRows(const QString& sql) {
        const QString all = Admin(QStringLiteral("select string_agg(r::text, E'\\n' order by n) from "
                                                 "(select r, row_number() over () as n from (") +
                                  sql + QStringLiteral(") q(r)) z"));
        return all.isEmpty() ? QStringList() : all.split(QLatin1Char('\n'));
    }

    // The period of DE being delivered: the latest whose classes are mostly in grading.
    QString GradingPeriod() {
        // Groups DE's classes by period and keeps those where at least half are in state 1: 3 of 5
        // passes (6 >= 5) and 2 of 5 does not (4 < 5). The latest period by peridsort wins.
        return Admin(
            QStringLiteral("select perid from dt.class where deptid = 'DE' group by perid "
                           "having 2 * count(*) filter (where state = 1) >= count(*) "
                           "order by max(peridsort) desc limit 1"));
    }

    // Selects by item data, not by shown text; an absent value fails the test but returns only
    // from this helper.
    static void Choose(QComboBox* box, const QString& value) {
        const int index = box->findData(value);
        ASSERT_GE(index, 0) << value.toStdString();
        box->setCurrentIndex(index);
    }

    // Owns every session logged in during the test; messages and printed collect what the hooks
    // caught.
    std::vector<std::unique_ptr<Login>> logins;
    QStringList messages;
    QList<GridPrintRequest> printed;
};

// Walks the header in visual order and maps each position to its logical column, so moved columns
// are listed as the user sees them and hidden ones are skipped.
QStringList ShownTitles(const DataGridBase& grid) {
    QStringList titles;
    const QHeaderView* header = grid.horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!grid.isColumnHidden(logical)) titles.append(grid.model()->headerData(logical, Qt::Horizontal).toString());
    }
    return titles;
}

// Reads one field of every record as trimmed text, in dataset order.
QStringList Column(const Dataset& dataset, const QString& field) {
    QStringList values;
    const int f = dataset.FindField(field);
    for (int row = 0; row < dataset.RecordCount(); ++row) values.append(dataset.CellValue(row, f).toString().trimmed());
    return values;
}

TEST_F(DeskTest, CompletionRowsMatchTheDatabaseWithOverdueDeadlinesInRed) {
    const QString period = GradingPeriod();
    ASSERT_FALSE(period.isEmpty());
    // Build the cases: one class of TM00001 overdue in kind 2, one of his
    // delivered in kind 2 through the server, one of TM00002 untouched.
    const QString overdue = Admin(QStringLiteral("select min(id) from dt.class where deptid = 'DE' and perid = '%1' "
                                                 "and staffid = 'TM00001' and dt2 is null")
                                      .arg(period));
    // The min and max of the same set give two different classes of TM00001 with kind 2 not yet
    // delivered, and ASSERT_NE requires the period to have at least two.
    const QString delivered = Admin(QStringLiteral("select max(id) from dt.class where deptid = 'DE' and perid = '%1' "
                                                   "and staffid = 'TM00001' and dt2 is null")
                                        .arg(period));
    ASSERT_FALSE(overdue.isEmpty());
    ASSERT_NE(overdue, delivered);
    // The overdue class gets yesterday as its kind-2 deadline. The other is put in grading and
    // made active with a deadline in three days, then delivered by the teacher through the server
    // so that the delivery is stamped with his login.
    AdminDo(QStringLiteral("update dt.class set dtdeg2 = dt.today() - 1 where id = '%1'").arg(overdue));
    AdminDo(QStringLiteral("update dt.class set state = 1, isactive = '1', dtdeg2 = dt.today() + 3 where id = '%1'")
                .arg(delivered));
    Session& teacher = LogIn("teacher", Category::Staff);
    ExecStamped(teacher, QStringLiteral("update CLASS set DT2=SYSDATE where ID='%1'").arg(delivered), 1);

    Session& desk = LogIn("secretariat", Category::Staff);
    TxDeskF window(desk);
    window.show();
    Choose(window.cbDept(), QStringLiteral("DE"));
    // Loading DE's periods must preselect the grading period itself.
    window.LoadPeriods();
    EXPECT_EQ(window.cbPeriod()->currentData().toString(), period);
    // Opening the completion must raise no message box.
    window.ShowCompletion();
    ASSERT_TRUE(window.Completion()->Active());
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();

    // Every class of the department and period, in order, with its deliveries.
    EXPECT_EQ(
        Column(*window.Completion(), QStringLiteral("ID")),
        AdminRows(
            QStringLiteral("select id from dt.class where deptid = 'DE' and perid = '%1' order by id").arg(period)));
    // The expected line for each class is id|responsible|four flags for DT1, DT2, DT3 and DT0. A
    // class delivered in kind 2 only ends in 0100. The grid's rows are turned into the same form
    // below.
    const QStringList expected =
        AdminRows(QStringLiteral("select c.id || '|' || coalesce(s.dsc, '') || '|' || (c.dt1 is not null)::int || "
                                 "(c.dt2 is not null)::int || (c.dt3 is not null)::int || (c.dt0 is not null)::int "
                                 "from dt.class c left join dt.staff s on s.id = c.staffid "
                                 "where c.deptid = 'DE' and c.perid = '%1' order by c.id")
                      .arg(period));
    QStringList shown;
    const Dataset& rows = *window.Completion();
    for (int row = 0; row < rows.RecordCount(); ++row) {
        QString delivered4;
        // A flag is 1 where the grid's dataset holds a non-null stamp for that kind.
        for (const char* f : {"DT1", "DT2", "DT3", "DT0"})
            delivered4 +=
                rows.CellValue(row, rows.FindField(QLatin1String(f))).isNull() ? QLatin1Char('0') : QLatin1Char('1');
        shown.append(rows.CellValue(row, rows.FindField(QStringLiteral("ID"))).toString().trimmed() + QLatin1Char('|') +
                     rows.CellValue(row, rows.FindField(QStringLiteral("STAFFDSC"))).toString().trimmed() +
                     QLatin1Char('|') + delivered4);
    }
    EXPECT_EQ(shown, expected);

    // Who delivered: the teacher's login from the audit; the overdue deadline is red.
    const int deliveredRow = static_cast<int>(Column(rows, QStringLiteral("ID")).indexOf(delivered));
    const int overdueRow = static_cast<int>(Column(rows, QStringLiteral("ID")).indexOf(overdue));
    ASSERT_GE(deliveredRow, 0);
    ASSERT_GE(overdueRow, 0);
    // BY2 shows the login of whoever stamped DT2.
    EXPECT_EQ(rows.CellValue(deliveredRow, rows.FindField(QStringLiteral("BY2"))).toString(),
              QStringLiteral("TM00001"));
    // Reads a cell's background through the grid's model; an unset background becomes a default
    // QColor, which is what an uncoloured cell is compared with.
    const auto colour = [&window](int row, const QString& field) {
        const int column = window.Grid()->Model()->FieldColumn(field);
        const QVariant v = window.Grid()->model()->data(window.Grid()->model()->index(row, column), Qt::BackgroundRole);
        return v.isValid() ? v.value<QBrush>().color() : QColor();
    };
    // The overdue kind-2 cell is pure red and the delivered one has no background.
    EXPECT_EQ(colour(overdueRow, QStringLiteral("DT2")), QColor(255, 0, 0));
    EXPECT_TRUE(window.IsOverdue(overdueRow, 2));
    EXPECT_FALSE(window.IsOverdue(deliveredRow, 2));
    EXPECT_EQ(colour(deliveredRow, QStringLiteral("DT2")), QColor());
    // The kind's cell: the delivery day and who delivered, or the deadline while open.
    const auto shownText = [&window](int row, const QString& field) {
        const int column = window.Grid()->Model()->FieldColumn(field);
        return window.Grid()->model()->data(window.Grid()->model()->index(row, column), Qt::DisplayRole).toString();
    };
    // A delivered cell shows the day as DD/MM/YYYY followed by the login; an undelivered one shows
    // a prefix and the deadline day.
    EXPECT_EQ(shownText(deliveredRow, QStringLiteral("DT2")),
              Admin(QStringLiteral("select to_char(dt2, 'DD/MM/YYYY') from dt.class where id = '%1'").arg(delivered)) +
                  QStringLiteral(" TM00001"));
    EXPECT_EQ(
        shownText(overdueRow, QStringLiteral("DT2")),
        QStringLiteral("έως ") +
            Admin(QStringLiteral("select to_char(dtdeg2, 'DD/MM/YYYY') from dt.class where id = '%1'").arg(overdue)));
    // The captions in screen order, without hidden columns.
    EXPECT_EQ(ShownTitles(*window.Grid()),
              (QStringList{QStringLiteral("Τάξη"), QStringLiteral("Μάθημα"), QStringLiteral("Υπεύθυνος"),
                           QStringLiteral("Δηλ."), QStringLiteral("Πρόοδος"), QStringLiteral("Α' Εξεταστική"),
                           QStringLiteral("Β' Εξεταστική"), QStringLiteral("Τελική Βαθμολογία")}));
    // Overdue as the database counts it: deadline passed, not delivered.
    const int lateInDb =
        Admin(QStringLiteral("select (count(*) filter (where dt1 is null and dtdeg1::date < dt.today())) + "
                             "(count(*) filter (where dt2 is null and dtdeg2::date < dt.today())) + "
                             "(count(*) filter (where dt3 is null and dtdeg3::date < dt.today())) + "
                             "(count(*) filter (where dt0 is null and dtdeg0::date < dt.today())) "
                             "from dt.class where deptid = 'DE' and perid = '%1'")
                  .arg(period))
            .toInt();
    int lateShown = 0;
    for (int row = 0; row < rows.RecordCount(); ++row)
        for (int kind : {1, 2, 3, 0}) lateShown += window.IsOverdue(row, kind) ? 1 : 0;
    EXPECT_GE(lateInDb, 1);
    EXPECT_EQ(lateShown, lateInDb);

    // The teacher filter.
    window.LoadTeachers();
    // Reloading the teachers and choosing TM00002 limits the rows to his classes, so TM00001's
    // overdue class drops out.
    Choose(window.cbTeacher(), QStringLiteral("TM00002"));
    window.ShowCompletion();
    EXPECT_EQ(Column(*window.Completion(), QStringLiteral("ID")),
              AdminRows(QStringLiteral("select id from dt.class where deptid = 'DE' and perid = '%1' "
                                       "and staffid = 'TM00002' order by id")
                            .arg(period)));
    EXPECT_FALSE(Column(*window.Completion(), QStringLiteral("ID")).contains(overdue));

    // Printing goes through the grid report with the filters in the title.
    window.btnPrint()->click();
    ASSERT_EQ(printed.size(), 1);
    EXPECT_TRUE(printed[0].title.startsWith(QStringLiteral("Παραδόσεις βαθμολογιών: DE")))
        << printed[0].title.toStdString();
    EXPECT_EQ(printed[0].grid, window.Grid());
}

// The completion grid printed by the report engine: the page model holds
// the grid's column captions and every class of the period as the database
// has it.
TEST_F(DeskTest, TheCompletionPrintsThroughTheReportEngineWithTheRowsOfTheDatabase) {
    const QString period = GradingPeriod();
    ASSERT_FALSE(period.isEmpty());
    Session& desk = LogIn("secretariat", Category::Staff);
    TxDeskF window(desk);
    window.show();
    Choose(window.cbDept(), QStringLiteral("DE"));
    window.LoadPeriods();
    Choose(window.cbPeriod(), period);
    window.LoadTeachers();
    window.ShowCompletion();
    ASSERT_TRUE(window.Completion()->Active());

    QList<print::PageModel> papers;
    // The real grid printer is hooked in, its page models are captured instead of being output,
    // and the parameter dialog is accepted once by storing its values.
    SetGridPrintHook(print::PrintGrid);
    print::SetReportOutputHook([&papers](const print::PageModel& model, print::Destination) { papers.append(model); });
    int asked = 0;
    print::SetReportParamsHook([&asked](print::TEdRptParamsF& dialog) {
        ++asked;
        dialog.Store();
        return true;
    });
    window.btnPrint()->click();
    // The hooks refer to locals of this test, so they are reset right after the click, before any
    // assertion can return early.
    print::SetReportParamsHook(nullptr);
    print::SetReportOutputHook(nullptr);
    SetGridPrintHook(nullptr);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(asked, 1);
    ASSERT_EQ(papers.size(), 1);
    const print::PageModel& paper = papers[0];
    QStringList texts;
    // The texts of all pages, in page order.
    for (const print::Page& page : paper.pages) texts += page.Texts();
    for (const char* caption : {"Τάξη", "Μάθημα", "Υπεύθυνος", "Δηλ.", "Πρόοδος", "Α' Εξεταστική", "Β' Εξεταστική",
                                "Τελική Βαθμολογία"})
        EXPECT_TRUE(paper.HasText(QString::fromUtf8(caption))) << caption << " in " << texts.join(u'|').toStdString();
    EXPECT_TRUE(texts.join(u'|').contains(QStringLiteral("Παραδόσεις βαθμολογιών: DE"))) << texts.join(u'|').toStdString();
    // Each class a line of the paper, in the database's order: code, course,
    // teacher, declarations, then per kind the delivery day (and who) or
    // "έως" and the deadline.
    const QStringList classes = AdminRows(
        QStringLiteral("select c.id || '|' || c.name || '|' || coalesce(s.dsc, '') || '|' || c.cnt || '|' || "
                       "concat_ws('|', coalesce(to_char(c.dt1, 'DD/MM/YYYY'), ''), coalesce(to_char(c.dt2, "
                       "'DD/MM/YYYY'), ''), coalesce(to_char(c.dt3, 'DD/MM/YYYY'), ''), coalesce(to_char(c.dt0, "
                       "'DD/MM/YYYY'), ''), coalesce(to_char(c.dtdeg1, 'DD/MM/YYYY'), ''), coalesce(to_char("
                       "c.dtdeg2, 'DD/MM/YYYY'), ''), coalesce(to_char(c.dtdeg3, 'DD/MM/YYYY'), ''), coalesce("
                       "to_char(c.dtdeg0, 'DD/MM/YYYY'), '')) from dt.class c left join dt.staff s on s.id = "
                       "c.staffid where c.deptid = 'DE' and c.perid = '%1' order by c.id")
            .arg(period));
    ASSERT_GE(classes.size(), 2);
    qsizetype previous = -1;
    int delivered = 0;
    for (const QString& row : classes) {
        SCOPED_TRACE(row.toStdString());
        const QStringList db = row.split(u'|');
        ASSERT_EQ(db.size(), 12);
        // Each class code appears once and after the previous one, so the paper keeps the
        // database's order; the eight texts from the code on must exist.
        EXPECT_EQ(texts.count(db[0]), 1);
        const qsizetype at = texts.indexOf(db[0]);
        ASSERT_GT(at, previous);
        ASSERT_LE(at + 8, texts.size());
        previous = at;
        // The first four texts are code, course, responsible and count exactly as the database
        // gives them.
        EXPECT_EQ(texts.mid(at, 4), db.mid(0, 4));
        for (int k = 0; k < 4; ++k) {
            const QString cell = texts[at + 4 + k];
            const QString stamp = db[4 + k];
            const QString deadline = db[8 + k];
            // A delivered kind shows its day alone or followed by a space and the login; an
            // undelivered one shows the prefix and its deadline, or nothing when it has no
            // deadline.
            if (!stamp.isEmpty()) {
                ++delivered;
                EXPECT_TRUE(cell == stamp || cell.startsWith(stamp + u' ')) << cell.toStdString();
            } else {
                EXPECT_EQ(cell, deadline.isEmpty() ? QString() : QStringLiteral("έως ") + deadline);
            }
        }
    }
    EXPECT_GE(delivered, 1) << "the demo period has deliveries";
}

TEST_F(DeskTest, TheCsvFileHoldsTheShownRows) {
    Session& desk = LogIn("secretariat", Category::Staff);
    // One course of the period is renamed so that it holds the separator ';' and double quotes,
    // and the export must quote it.
    AdminDo(QStringLiteral("update dt.deptprg set name = 'Μάθημα; με \"εισαγωγικά\"' where id = "
                           "(select min(prgid) from dt.class where deptid = 'DE' and perid = '%1')")
                .arg(GradingPeriod()));
    TxDeskF window(desk);
    window.show();
    Choose(window.cbDept(), QStringLiteral("DE"));
    window.LoadPeriods();
    window.ShowCompletion();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("paradoseis.csv"));
    ASSERT_TRUE(window.ExportCsv(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The file starts with the UTF-8 byte order mark, which is cut off before decoding; lines end
    // in CRLF, one header and one per record.
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    const QStringList lines = QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), window.Completion()->RecordCount() + 1);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Τάξη;Μάθημα;Υπεύθυνος;Δηλ.;Προθ. Προόδου;Πρόοδος;Από;")))
        << lines[0].toStdString();
    // A name with the separator and quotes comes back whole.
    EXPECT_TRUE(lines[1].contains(QStringLiteral(";\"Μάθημα; με \"\"εισαγωγικά\"\"\";"))) << lines[1].toStdString();
    const QString first = Column(*window.Completion(), QStringLiteral("ID")).value(0);
    EXPECT_TRUE(lines[1].startsWith(first + QLatin1Char(';')));
    // Deadlines as the grid shows them: the day only.
    const QString deadline =
        Admin(QStringLiteral("select to_char(dtdeg2, 'DD/MM/YYYY') from dt.class where id = '%1'").arg(first));
    EXPECT_FALSE(deadline.isEmpty());
    // The first row's kind-2 deadline appears as a day only, between separators.
    EXPECT_TRUE(lines[1].contains(QLatin1Char(';') + deadline + QLatin1Char(';'))) << lines[1].toStdString();
}

// Issues a code for the teacher's definitive grade sheet through the server
// (coded message 3003, answer 13003).
QString IssueSheetCode(ClientSocket& socket, const QString& teacher, const QString& classCode) {
    // The spy is attached before sending so that a quick reply is not missed. The reply with code
    // 13003 is looked for up to 100 times with 100 ms waits, about ten seconds, and its second
    // argument is returned, or an empty string if none came.
    QSignalSpy answers(&socket, &ClientSocket::codedMessage);
    socket.SendCodedMessage(3003,
                            QStringLiteral("3||") + teacher + QLatin1Char(',') + classCode + QStringLiteral("|G3P2"));
    for (int i = 0; i < 100; ++i) {
        for (const auto& answer : answers)
            if (answer.at(0).toInt() == 13003) return answer.at(1).toString();
        answers.wait(100);
    }
    return {};
}

TEST_F(DeskTest, APrintedSheetsCodeVerifiesAndAChangedOneIsRefused) {
    // A class of TM00001 with declarations and no final delivery, in the latest period that has
    // kind-2 deadlines.
    const QString classCode = Admin(QStringLiteral(
        "select min(c.id) from dt.class c where c.deptid = 'DE' and c.staffid = 'TM00001' and c.dt0 is null "
        "and c.cnt > 0 and c.perid = (select perid from dt.class where deptid = 'DE' and dtdeg2 is not null "
        "order by peridsort desc limit 1)"));
    ASSERT_FALSE(classCode.isEmpty());
    // Putting it in grading with a final deadline in five days lets the teacher stamp DT0 through
    // the server.
    AdminDo(QStringLiteral("update dt.class set state = 1, isactive = '1', dtdeg0 = dt.today() + 5 where id = '%1'")
                .arg(classCode));
    Session& teacher = LogIn("teacher", Category::Staff);
    ExecStamped(teacher, QStringLiteral("update CLASS set DT0=SYSDATE where ID='%1'").arg(classCode), 1);
    const QString code = IssueSheetCode(logins.back()->socket, QStringLiteral("TM00001"), classCode);
    // An issued code is ten characters long.
    ASSERT_EQ(code.size(), 10) << code.toStdString();

    Session& desk = LogIn("secretariat", Category::Staff);
    TxDeskF window(desk);
    window.show();
    // The second tab, where paper codes are checked.
    window.Tabs()->setCurrentIndex(1);
    // As printed under the sheet: "ID=" and the code.
    window.edPaper()->setText(QStringLiteral("ID=") + code);
    window.btnCheck()->click();
    EXPECT_EQ(window.LastVerdict(), PaperVerdict::Matches) << window.lblVerdict()->text().toStdString();
    const QString course =
        Admin(QStringLiteral("select p.name from dt.class c join dt.deptprg p on p.id = c.prgid where c.id = '%1'")
                  .arg(classCode));
    const QString text = window.mPaper()->toPlainText();
    EXPECT_TRUE(text.contains(QStringLiteral("Έντυπο: Βαθμολογία μαθήματος (Οριστική)"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Τάξη: ") + classCode + QLatin1Char(' ') + course.trimmed()))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Είδος: Τελική Βαθμολογία, παραδόθηκε στις ")));
    EXPECT_TRUE(text.contains(QStringLiteral(" από TM00001 ") +
                              Admin(QStringLiteral("select dsc from dt.staff where id = 'TM00001'"))))
        << text.toStdString();

    // One character changed: no such paper.
    QString changed = code;
    // Position 4 becomes 'C' if it is 'A' and 'A' otherwise, so the code always differs in exactly
    // one character.
    changed[4] = changed[4] == QLatin1Char('A') ? QLatin1Char('C') : QLatin1Char('A');
    window.edPaper()->setText(changed);
    window.btnCheck()->click();
    EXPECT_EQ(window.LastVerdict(), PaperVerdict::Unknown);
    EXPECT_TRUE(window.lblVerdict()->text().startsWith(QStringLiteral("Άγνωστος κωδικός")));
    EXPECT_FALSE(window.mPaper()->toPlainText().contains(QStringLiteral("Έντυπο:")));

    // A QR text carrying another digest than the one recorded: forged.
    window.edPaper()->setText(code + QStringLiteral(";0123456789abcdef0123456789abcdef"));
    window.btnCheck()->click();
    EXPECT_EQ(window.LastVerdict(), PaperVerdict::Forged);

    // The grades changed in the database after printing: the paper no longer matches.
    AdminDo(QStringLiteral("update dt.classd set deg2 = case when coalesce(deg2, 0) < 10 then coalesce(deg2, 0) + 0.5 "
                           "else 9 end where id = (select min(id) from dt.classd where clid = '%1')")
                .arg(classCode));
    // The code in lower case still finds the paper, and since its grades no longer match, the
    // verdict is Changed.
    window.edPaper()->setText(code.toLower());
    window.btnCheck()->click();
    EXPECT_EQ(window.LastVerdict(), PaperVerdict::Changed);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

TEST_F(DeskTest, AFinalisedDeclarationsCodeShowsTheStudentAndRegistration) {
    const QString student = QString::fromStdString(Demo("finalised-student").login);
    const QString registration =
        Admin(QStringLiteral("select min(id)::text from dt.studreg where stid = '%1' and finalized = 1").arg(student));
    ASSERT_FALSE(registration.isEmpty());
    LogIn("finalised-student", Category::Student);
    QSignalSpy answers(&logins.back()->socket, &ClientSocket::codedMessage);
    // This payload names DHL, the student and the registration in place of teacher and class; the
    // loop stops as soon as reply 13003 is seen.
    logins.back()->socket.SendCodedMessage(
        3003, QStringLiteral("3||DHL,") + student + QLatin1Char(',') + registration + QStringLiteral("|G3P2"));
    QString code;
    for (int i = 0; i < 100 && code.isEmpty(); ++i) {
        for (const auto& answer : answers)
            if (answer.at(0).toInt() == 13003) code = answer.at(1).toString();
        if (code.isEmpty()) answers.wait(100);
    }
    ASSERT_EQ(code.size(), 10) << code.toStdString();

    Session& desk = LogIn("secretariat", Category::Staff);
    TxDeskF window(desk);
    window.show();
    window.edPaper()->setText(code);
    // Pressing Return in the code field runs the check as the button does.
    QTest::keyClick(window.edPaper(), Qt::Key_Return);
    EXPECT_EQ(window.LastVerdict(), PaperVerdict::Matches) << window.lblVerdict()->text().toStdString();
    const QString name = Admin(QStringLiteral("select dsc from dt.stud where id = '%1'").arg(student));
    const QString period =
        Admin(QStringLiteral("select dt.f_perdsc(perid, deptid) from dt.studreg where id = %1").arg(registration));
    // The first four lines of the shown paper: the code, the form, the student with name, and the
    // registration number with its period.
    EXPECT_EQ(window.mPaper()->toPlainText().split(QLatin1Char('\n')).mid(0, 4),
              (QStringList{QStringLiteral("Κωδικός: ") + code, QStringLiteral("Έντυπο: Δήλωση μαθημάτων"),
                           QStringLiteral("Σπουδαστής: ") + student + QLatin1Char(' ') + name,
                           QStringLiteral("Δήλωση: αρ. ") + registration + QStringLiteral(", περίοδος ") + period}));
    EXPECT_TRUE(window.mPaper()->toPlainText().contains(QStringLiteral(" από ") + student + QLatin1Char(' ') + name));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

TEST_F(DeskTest, TeachersAndStudentsAreRefusedTheDesksViews) {
    // A fixed ten-character code for the paper query; every refused role must get the refusal
    // whatever it names.
    const QString code = QStringLiteral("ACDEFGHJKL");
    // Students are refused by the database's permission check, and the other roles by the message
    // that the views are for the secretariat only.
    const struct {
        const char* role;
        Category category;
        const char* refusal;
    } cases[] = {
        {"teacher", Category::Staff, "μόνο στη Γραμματεία"},
        {"group-teacher", Category::Staff, "μόνο στη Γραμματεία"},
        {"student", Category::Student, "permission denied"},
        {"other", Category::Other, "μόνο στη Γραμματεία"},
    };
    for (const auto& c : cases) {
        Session& session = LogIn(c.role, c.category);
        for (const QString& sql :
             {TxDeskF::CompletionSQL(QStringLiteral("DE"), GradingPeriod(), QString()), TxDeskF::PaperSQL(code),
              QStringLiteral("select count(*) from DELIVERY_COMPLETION where DEPTID='XX'")}) {
            QString error;
            // A statement that runs without error leaves error empty, so the expectation fails.
            try {
                SelectStr(session, sql);
            } catch (const DbError& e) {
                error = e.message();
            }
            EXPECT_TRUE(error.contains(QString::fromUtf8(c.refusal))) << c.role << ": " << error.toStdString();
        }
        // F_IS_SECRETARIAT returns 0 for each refused role and 1 for the secretariat.
        EXPECT_EQ(SelectInt(session, QStringLiteral("select F_IS_SECRETARIAT() from DUAL")), 0) << c.role;
    }
    Session& desk = LogIn("secretariat", Category::Staff);
    EXPECT_EQ(SelectInt(desk, QStringLiteral("select F_IS_SECRETARIAT() from DUAL")), 1);
    // The secretariat may read the view; an unknown department just gives 0 rows.
    EXPECT_EQ(SelectStr(desk, QStringLiteral("select count(*) from DELIVERY_COMPLETION where DEPTID='XX'")),
              QStringLiteral("0"));
}

// The desk button of the real main window: the secretariat has it and it
// opens the desk; a teacher does not see it.
TEST_F(DeskTest, TheDeskButtonShowsForTheSecretariatAndOpensTheDesk) {
    testing::ShellEnvironment env;
    testing::ModalDriver driver;
    // The shell reads the host, port and cipher key from these named parameters, so the real
    // windows connect to this test's server.
    env.WriteNamedParams({QStringLiteral("QV3EP_ASTA_Host=127.0.0.1"), QStringLiteral("QV3EP_ASTA_Port=%1").arg(port()),
                          QStringLiteral("QV3EP_ASTA_CipherKey=") + QString::fromLatin1(kScrambledKey)});
    for (const char* role : {"teacher", "secretariat"}) {
        // Each role logs in through the first window, with the driver answering the login dialog,
        // and login completion is awaited for up to 30 seconds.
        ClientSession session;
        TFirstF first(session);
        first.show();
        const server::test::DemoLogin who = Demo(role);
        driver.AnswerLogin(QString::fromStdString(who.login), QString::fromStdString(who.password));
        RegisterWindowLibraries(session);
        auto window = std::make_unique<TMainF>(session);
        window->show();
        ASSERT_TRUE(testing::WaitFor([&window] { return window->LoginDone(); }, 30000));
        ASSERT_TRUE(session.LoggedIn()) << role;
        const bool secretariat = std::string(role) == "secretariat";
        EXPECT_EQ(window->btnDesk()->isVisible(), secretariat) << role;
        if (secretariat) {
            int rows = -1;
            // When the desk opens, the handler waits until its completion dataset is active, takes
            // the row count and rejects the desk, so the click returns.
            driver.On("velmora::TxDeskF", [&rows](QWidget* w) {
                auto* desk = static_cast<TxDeskF*>(w);
                if (!desk->Completion()->Active()) return false;
                rows = desk->Completion()->RecordCount();
                desk->reject();
                return true;
            });
            window->btnDesk()->click();
            EXPECT_GT(rows, 0);
        }
        // The window is closed and destroyed before the next role's session is made.
        window->close();
        window.reset();
    }
    EXPECT_TRUE(driver.errorBoxes.isEmpty()) << driver.errorBoxes.join(QLatin1Char('\n')).toStdString();
}

TEST_F(DeskTest, ScreenshotOfTheDesk) {
    const QString period = GradingPeriod();
    // One kind overdue and one delivered by its teacher, for the picture.
    AdminDo(QStringLiteral("update dt.class set dtdeg2 = dt.today() - 1 where id = (select max(id) from dt.class "
                           "where deptid = 'DE' and perid = '%1' and dt2 is null)")
                .arg(period));
    const QString delivered = Admin(QStringLiteral("select min(id) from dt.class where deptid = 'DE' and perid = '%1' "
                                                   "and staffid = 'TM00001' and dt2 is null and dtdeg2 >= dt.today()")
                                        .arg(period));
    ASSERT_FALSE(delivered.isEmpty());
    ExecStamped(LogIn("teacher", Category::Staff),
                QStringLiteral("update CLASS set DT2=SYSDATE where ID='%1'").arg(delivered), 1);
    Session& desk = LogIn("secretariat", Category::Staff);
    TxDeskF window(desk);
    // A fixed size, so the picture and the width check at the end use the same layout.
    window.resize(1260, 860);
    window.show();
    Choose(window.cbDept(), QStringLiteral("DE"));
    window.LoadPeriods();
    window.ShowCompletion();
    ASSERT_GT(window.Completion()->RecordCount(), 0);
    // Pending events are processed so that the grid is laid out and painted before it is grabbed.
    QApplication::processEvents();
    const QString dir = QStringLiteral(VELMORA_DESK_ARTIFACT_DIR);
    ASSERT_TRUE(QDir().mkpath(dir));
    // The file name comes from the environment variable, or is desk.png; the directory is set at
    // build time.
    const QString name = qEnvironmentVariable("VELMORA_DESK_ARTIFACT_NAME", QStringLiteral("desk.png"));
    const QImage shot = window.grab().toImage();
    ASSERT_FALSE(shot.isNull());
    ASSERT_TRUE(shot.save(dir + QLatin1Char('/') + name, "PNG"));
    std::cout << "screenshot: " << (dir + QLatin1Char('/') + name).toStdString() << '\n';
    // Every column is on the screen, without scrolling sideways.
    EXPECT_LE(window.Grid()->WidthForAllColumns(), window.Grid()->width());
}

}  // namespace
}  // namespace velmora
