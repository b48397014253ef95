// The print-outs against a records server on a clone of the demo institute,
// logged in through the shell as the program does: the declaration's
// validated and plain copies, the grade sheets, the server's codes and their
// QR codes read back from the PDF pages, and the no-printer road to a PDF.

#include <gtest/gtest.h>

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <memory>

#include "app/window_libraries.h"
#include "cluster_info.h"
#include "controls/print_hooks.h"
#include "data/data_hooks.h"
#include "print/declaration_print.h"
#include "print/grade_sheet.h"
#include "print/report_output.h"
#include "print_test_support.h"
#include "server_fixture.h"
#include "shell/connection.h"
#include "shell/main_window.h"
#include "tests/shell/shell_test_support.h"
#include "student/declaration_window.h"
#include "student/history_window.h"

namespace velmora::print {
namespace {

using velmora::testing::ModalDriver;
using velmora::testing::ShellEnvironment;
using velmora::testing::WaitFor;

// One report caught by the output hook: the page model as it was built and the destination the
// program chose for it. Tests can then inspect every printed item without a printer or a preview
// window.
struct Printed {
    PageModel model;
    Destination destination;
};

// Each test gets a fresh records server and a shell environment whose named parameters point the
// client at it. Hooks catch SQL-window text and report output instead of showing them.
class PrintServerTest : public server::test::ServerTest {
protected:
    // The order matters here. The application must exist before the server fixture sets up. The
    // server must be started before its port can be written into the named parameters. The hooks
    // must be in place before any test logs in, so that no report escapes the printed list.
    void SetUp() override {
        velmora::testing::TestApp();
        ServerTest::SetUp();
        StartServer();
        // The client reads host, port and key from these named parameters when it connects. The
        // port is known only after StartServer has run.
        env.WriteNamedParams({QStringLiteral("QV3EP_ASTA_Host=127.0.0.1"), QStringLiteral("QV3EP_ASTA_Port=%1").arg(port()),
                              QStringLiteral("QV3EP_ASTA_CipherKey=") + QString::fromLatin1(kScrambledKey)});
        // Any text sent to the SQL window lands in sqlWindow. Tests that expect a quiet run check
        // that it stays empty, so a failing query shows up in the failure message.
        SetShowSQLTextHook([this](const QString& text) { sqlWindow.append(text); });
        RegisterWindowLibraries(session);
        // Every report the program would print or preview is appended here instead of being
        // output. Tests assert on printed.size() to learn how many reports a single action
        // produced.
        SetReportOutputHook([this](const PageModel& model, Destination destination) {
            printed.append(Printed{model, destination});
        });
    }
    // TearDown undoes SetUp in reverse. The output hook goes first, so closing the window cannot
    // add to the list. The window is closed and destroyed while the server still runs. The SQL
    // hook is dropped before the server fixture ends.
    void TearDown() override {
        SetReportOutputHook(nullptr);
        if (window) window->close();
        window.reset();
        SetShowSQLTextHook(nullptr);
        ServerTest::TearDown();
    }

    // Logs the role's demo login in through a main window; the login.
    QString LogIn(const std::string& role) {
        // Demo(role) gives the demo institute's credentials for that role. The driver answers the
        // login dialog with them when the new main window asks.
        const server::test::DemoLogin who = Demo(role);
        driver.AnswerLogin(QString::fromStdString(who.login), QString::fromStdString(who.password));
        window = std::make_unique<TMainF>(session);
        window->show();
        // Login finishes through the event loop, so LoginDone is polled for up to 30 seconds. A
        // timeout is reported but does not stop the test; LoggedIn is checked separately on the
        // next line.
        EXPECT_TRUE(WaitFor([this] { return window->LoginDone(); }, 30000)) << "login did not end";
        EXPECT_TRUE(session.LoggedIn());
        return QString::fromStdString(who.login);
    }

    // Runs a query as the administrator and returns its single value as text. Count parses that
    // text with toInt, which yields 0 for anything that is not a number.
    QString Admin(const QString& sql) { return QString::fromStdString(AdminScalar(sql.toStdString())); }
    void AdminDo(const QString& sql) { AdminExec(sql.toStdString()); }
    int Count(const QString& sql) { return Admin(sql).toInt(); }
    // Returns the most recently issued paper code of a kind, such as "DHL" for declarations or
    // "GRD" for grade sheets. When no such code exists the result is empty, and the tests guard
    // against that with ASSERT_FALSE(isEmpty()).
    QString LastCode(const QString& kind) {
        return Admin(QStringLiteral("select code from dt.paper_code where kind = '%1' order by issued desc limit 1").arg(kind));
    }

    ShellEnvironment env;
    ModalDriver driver;
    // The single client connection shared by the main window, the registered window libraries and
    // the print services. It is declared before window, so it is destroyed after it.
    ClientSession session;
    std::unique_ptr<TMainF> window;
    QStringList sqlWindow;
    QList<Printed> printed;
};

// Returns the text of the first item with this name, searching pages in order. The value
// "<missing>" tells an absent item apart from one with empty text; the draft grade sheet's teacher
// check relies on this.
QString TextOf(const PageModel& model, const QString& name) {
    for (const Page& page : model.pages)
        if (const PageItem* item = page.Find(name)) return item->text;
    return QStringLiteral("<missing>");
}

// Collects the text of every item with this name, page by page and item by item. Repeated per-row
// items such as ID1 or value.AA can then be joined and compared with a string_agg that uses the
// same order.
QStringList TextsOf(const PageModel& model, const QString& name) {
    QStringList texts;
    for (const Page& page : model.pages)
        for (const PageItem* item : page.FindAll(name)) texts.append(item->text);
    return texts;
}

TEST_F(PrintServerTest, TheValidatedDeclarationCarriesTheServersCodeAndItsQrCode) {
    const QString me = LogIn("finalised-student");
    // max(id) picks the student's latest finalised registration. Casting it to text makes "no
    // registration" come back as an empty string.
    const QString reg = Admin(QStringLiteral("select max(id)::text from dt.studreg where stid = '%1' and finalized = 1").arg(me));
    ASSERT_FALSE(reg.isEmpty());
    // Two of the declared classes become laboratories of semesters 8 and 9:
    // their hours add up under ">Ζ".
    const QStringList progs = Admin(QStringLiteral("select string_agg(c.prgid::text, ',' order by d.clid) from dt.classd d "
                                                   "join dt.class c on c.id = d.clid where d.streg = %1").arg(reg))
                                  .split(QLatin1Char(','));
    // The values in progs follow d.clid order, which is the same order the declaration uses for
    // its class lines.
    ASSERT_GE(progs.size(), 3) << "the demo's finalised declaration has fewer than three classes";
    // Two classes become laboratories: one of semester 8 with 3 hours and one of semester 9 with 2
    // hours. The ">Ζ" laboratory total checked below should therefore be 3 + 2 = 5.
    AdminDo(QStringLiteral("update dt.deptprg set sem = 8, isergast = '1', hours = 3 where id = '%1'").arg(progs[0]));
    AdminDo(QStringLiteral("update dt.deptprg set sem = 9, isergast = '1', hours = 2 where id = '%1'").arg(progs[1]));
    // Counting the codes before printing proves that the validated print issues exactly one new
    // paper code.
    const int codesBefore = Count(QStringLiteral("select count(*) from dt.paper_code"));

    ASSERT_TRUE(session.Services().showDeclPrint);
    // The final true asks for the validated copy. The capture hook receives it with the Printer
    // destination, and no dialog is shown.
    session.Services().showDeclPrint(session, me, reg, true);
    ASSERT_EQ(printed.size(), 1);
    EXPECT_EQ(printed[0].destination, Destination::Printer);
    const PageModel& model = printed[0].model;

    // The code the server recorded for this paper is the one printed.
    EXPECT_EQ(Count(QStringLiteral("select count(*) from dt.paper_code")), codesBefore + 1);
    const QString code = LastCode(QStringLiteral("DHL"));
    ASSERT_FALSE(code.isEmpty());
    // The server records what each code stands for, here "DHL," followed by the student and the
    // registration.
    EXPECT_EQ(Admin(QStringLiteral("select document from dt.paper_code where code = '%1'").arg(code)),
              QStringLiteral("DHL,") + me + QLatin1Char(',') + reg);
    // The printed text is the code prefixed with "ID=", and this same text is what the QR code on
    // the page must decode to. The validated copy leaves the void mark empty.
    EXPECT_EQ(TextOf(model, QStringLiteral("code")), QStringLiteral("ID=") + code);
    EXPECT_EQ(TextOf(model, QStringLiteral("voidMark")), QString());

    // The student's fields and one line per declared class, from the database.
    EXPECT_EQ(TextOf(model, QStringLiteral("EPI")), Admin(QStringLiteral("select epi from dt.stud where id = '%1'").arg(me)));
    EXPECT_EQ(TextOf(model, QStringLiteral("ONO")), Admin(QStringLiteral("select ono from dt.stud where id = '%1'").arg(me)));
    EXPECT_EQ(TextOf(model, QStringLiteral("ID")), me);
    EXPECT_EQ(TextsOf(model, QStringLiteral("ID1")).join(QLatin1Char(',')),
              Admin(QStringLiteral("select string_agg(substr(clid, 6, 12), ',' order by clid) from dt.classd "
                                   "where streg = %1").arg(reg)));
    EXPECT_EQ(TextsOf(model, QStringLiteral("NAME")).join(QLatin1Char('|')),
              Admin(QStringLiteral("select string_agg(c.name, '|' order by d.clid) from dt.classd d join dt.class c "
                                   "on c.id = d.clid where d.streg = %1").arg(reg)));
    EXPECT_EQ(TextOf(model, QStringLiteral("lab.>Ζ")), QStringLiteral("5"));
    // The expected laboratory total covers all laboratory hours of the registration. The grand
    // total adds the hours of classes whose isergast is '0' or '1'.
    const QString labOthers = Admin(QStringLiteral(
        "select coalesce(sum(p.hours), 0)::int from dt.classd d join dt.class c on c.id = d.clid "
        "join dt.deptprg p on p.id = c.prgid where d.streg = %1 and p.isergast = '1'").arg(reg));
    EXPECT_EQ(TextOf(model, QStringLiteral("lab.ΣΥΝ")), labOthers);
    EXPECT_EQ(TextOf(model, QStringLiteral("grandTotal")),
              Admin(QStringLiteral("select sum(p.hours)::int from dt.classd d join dt.class c on c.id = d.clid "
                                   "join dt.deptprg p on p.id = c.prgid where d.streg = %1 and p.isergast in ('0', '1')")
                        .arg(reg)));
    EXPECT_EQ(TextOf(model, QStringLiteral("date")),
              Admin(QStringLiteral("select to_char(dt, 'DD/MM/YYYY') from dt.studreg where id = %1").arg(reg)));

    // On paper: the QR code read from the rendered page is the code.
    const QStringList pages = testing::WritePdfAndPages(model, QStringLiteral("declaration-validated.pdf"));
    ASSERT_FALSE(pages.isEmpty());
    // The first rendered page must hold exactly one QR code, and its content must be the printed
    // code text.
    const QStringList decoded = testing::DecodeQr(pages[0]);
    ASSERT_EQ(decoded, QStringList{QStringLiteral("ID=") + code});
    // velmoractl verify takes the decoded text as it is.
    const auto cluster = db::readClusterInfo(VELMORA_PGCLUSTER_FILE);
    ASSERT_TRUE(cluster.has_value());
    QString error;
    // The decoded QR text, "ID=" prefix included, is passed to the tool unchanged. Its "code:",
    // "document:" and "matches:  yes" lines are then checked.
    const QString verified = testing::RunTool(
        QStringLiteral(VELMORACTL), {QStringLiteral("verify"), QStringLiteral("--dir"), QString::fromStdString(cluster->dir),
                                     QStringLiteral("--database"), Admin(QStringLiteral("select current_database()")),
                                     decoded[0]},
        &error);
    EXPECT_TRUE(verified.contains(QStringLiteral("code:     ") + code)) << verified.toStdString() << error.toStdString();
    EXPECT_TRUE(verified.contains(QStringLiteral("document: DHL,") + me + QLatin1Char(',') + reg)) << verified.toStdString();
    EXPECT_TRUE(verified.contains(QStringLiteral("matches:  yes"))) << verified.toStdString();
    const QString text = testing::PdfText(testing::ArtifactPath(QStringLiteral("declaration-validated.pdf")));
    EXPECT_TRUE(text.contains(QStringLiteral("ΔΗΛΩΣΗ ΑΤΟΜΙΚΟΥ ΠΡΟΓΡΑΜΜΑΤΟΣ ΣΠΟΥΔΩΝ & ΕΓΓΡΑΦΗΣ"))) << text.toStdString();
    EXPECT_TRUE(sqlWindow.isEmpty()) << sqlWindow.join(QLatin1Char('\n')).toStdString();
}

TEST_F(PrintServerTest, APaperWithoutAnAnswerPrintsAnEmptyCodeNotAnEarlierOne) {
    // A declaration that is not finalised gets no code from the server; an
    // answer left over from an earlier paper must not stand in for it.
    const QString me = LogIn("student");
    const QString reg = Admin(QStringLiteral("select max(id)::text from dt.studreg where stid = '%1'").arg(me));
    ASSERT_FALSE(reg.isEmpty());
    // Un-finalising the registration makes the server issue no code for this paper.
    AdminDo(QStringLiteral("update dt.studreg set finalized = 0 where id = %1").arg(reg));
    // Plants an earlier coded answer in the session just before the print, so a leftover value
    // would show up if it were reused.
    MyACSCodedMessage(session, 13003, QStringLiteral("EARLIERCODE"));
    session.Services().showDeclPrint(session, me, reg, true);
    ASSERT_EQ(printed.size(), 1);
    // The code item keeps only its prefix, the first page has no qr item, and no text anywhere
    // carries the planted code.
    EXPECT_EQ(TextOf(printed[0].model, QStringLiteral("code")), QStringLiteral("ID="));
    EXPECT_EQ(printed[0].model.pages[0].Find(QStringLiteral("qr")), nullptr);
    EXPECT_FALSE(printed[0].model.HasText(QStringLiteral("ID=EARLIERCODE")));
}

TEST_F(PrintServerTest, ThePlainCopyFromTheHistoryInPreviewWithTheVoidMarkAndNoCodeAsked) {
    const QString me = LogIn("finalised-student");
    // The plain copy must not ask the server for a code, so the code count is compared before and
    // after.
    const int codesBefore = Count(QStringLiteral("select count(*) from dt.paper_code"));
    TShowDhlOneF history(session, me);
    history.show();
    // The print button is enabled only after the history has loaded, so it is polled for up to 5
    // seconds.
    ASSERT_TRUE(WaitFor([&] { return history.btnPrint()->isEnabled(); }, 5000));
    history.btnPrint()->click();
    // If nothing was printed, the dialog messages the driver collected explain why.
    ASSERT_EQ(printed.size(), 1) << driver.messages.join(QLatin1Char('\n')).toStdString();
    const PageModel& model = printed[0].model;
    EXPECT_EQ(printed[0].destination, Destination::Preview);
    EXPECT_EQ(TextOf(model, QStringLiteral("voidMark")), VoidMarkText());
    EXPECT_EQ(TextOf(model, QStringLiteral("code")), QString());
    EXPECT_EQ(Count(QStringLiteral("select count(*) from dt.paper_code")), codesBefore);
    // The report title starts with "Δήλωση ", the student's login and a dash.
    EXPECT_TRUE(model.title.startsWith(QStringLiteral("Δήλωση ") + me + QLatin1Char('-')));
    const QStringList pages = testing::WritePdfAndPages(model, QStringLiteral("declaration-plain.pdf"));
    ASSERT_FALSE(pages.isEmpty());
    EXPECT_TRUE(testing::DecodeQr(pages[0]).isEmpty());
    const QString text = testing::PdfText(testing::ArtifactPath(QStringLiteral("declaration-plain.pdf")));
    EXPECT_TRUE(text.contains(QStringLiteral("ΧΧΧΧΧΧΧΧΧ ΧΧΧΧΧΧΧΧΧΧΧΧΧ ΧΧΧΧXXX"))) << text.toStdString();
}

class GradeSheetServerTest : public PrintServerTest {
protected:
    // A class of the teacher with at least three students.
    QString TeachersClass(const QString& teacher) {
        // Picks the lowest-id class that the teacher teaches and that has at least three students.
        // An empty result means the demo has no such class.
        return Admin(QStringLiteral("select c.id from dt.class c where c.staffid = '%1' and "
                                    "(select count(*) from dt.classd d where d.clid = c.id) >= 3 order by c.id limit 1")
                         .arg(teacher));
    }
};

TEST_F(GradeSheetServerTest, TheDraftAndTheDefinitiveSheetWithTheSortQuestion) {
    const QString me = LogIn("teacher");
    const QString cls = TeachersClass(me);
    ASSERT_FALSE(cls.isEmpty());
    // Clearing dt0 makes the sheet a draft ("Προσωρινή"). Setting it later, before
    // GradeSheetPrintOut, gives the definitive sheet with a code.
    AdminDo(QStringLiteral("update dt.class set dt0 = null where id = '%1'").arg(cls));
    // The sort question: "Αριθμό Μητρώου" (the second option).
    QStringList options;
    // Records the sort dialog's options and presses 2. The key is sent from a zero-delay timer so
    // it reaches the dialog once its loop runs. Returning true ends the driver's handling of this
    // dialog.
    driver.On("velmora::TGetOptF", [&options](QWidget* w) {
        auto* list = w->findChild<QListWidget*>();
        for (int i = 0; list && i < list->count(); ++i) options.append(list->item(i)->text());
        QTimer::singleShot(0, w, [w] { QTest::keyClick(w, Qt::Key_2); });
        return true;
    });
    ASSERT_TRUE(session.Services().printGradeSheet);
    session.Services().printGradeSheet(session, cls, 1);
    EXPECT_EQ(options, SheetOrderOptions());
    ASSERT_EQ(printed.size(), 1);
    const PageModel& draft = printed[0].model;
    EXPECT_EQ(printed[0].destination, Destination::Preview);
    EXPECT_EQ(TextOf(draft, QStringLiteral("title")), QStringLiteral("Βαθμολογία μαθήματος (Προσωρινή)"));
    EXPECT_EQ(TextOf(draft, QStringLiteral("code")), QString());
    // The draft has no teacher item at all, which is why it reads "<missing>" rather than an empty
    // string.
    EXPECT_EQ(TextOf(draft, QStringLiteral("teacher")), QStringLiteral("<missing>"));
    // With the second option chosen, the draft's rows follow the students' ids.
    EXPECT_EQ(TextsOf(draft, QStringLiteral("value.AA")).join(QLatin1Char(',')),
              Admin(QStringLiteral("select string_agg(coalesce(s.aa::text, ''), ',' order by d.stid) from dt.classd d "
                                   "join dt.stud s on s.id = d.stid where d.clid = '%1'").arg(cls)));
    EXPECT_EQ(TextOf(draft, QStringLiteral("courseTitle")),
              Admin(QStringLiteral("select name from dt.class where id = '%1'").arg(cls)));
    testing::WritePdfAndPages(draft, QStringLiteral("sheet-draft.pdf"));

    // Delivered: the definitive sheet with the server's code.
    AdminDo(QStringLiteral("update dt.class set dt0 = date '2027-01-20' + time '10:00' where id = '%1'").arg(cls));
    // Called directly, so no sort question is asked. The server issues a "GRD" code whose document
    // is the teacher and the class.
    const PageModel definitive = GradeSheetPrintOut(session, cls, 2, 3);
    const QString code = LastCode(QStringLiteral("GRD"));
    ASSERT_FALSE(code.isEmpty());
    EXPECT_EQ(Admin(QStringLiteral("select document from dt.paper_code where code = '%1'").arg(code)),
              me + QLatin1Char(',') + cls);
    EXPECT_EQ(TextOf(definitive, QStringLiteral("title")), QStringLiteral("Βαθμολογία μαθήματος (Οριστική)"));
    EXPECT_EQ(TextOf(definitive, QStringLiteral("code")), QStringLiteral("ID=") + code);
    EXPECT_EQ(TextOf(definitive, QStringLiteral("placeAndDate")), QStringLiteral("Βερκάλη 20/01/2027"));
    EXPECT_EQ(TextOf(definitive, QStringLiteral("teacher")),
              Admin(QStringLiteral("select dsc from dt.staff where id = '%1'").arg(me)));
    // Ordered by final grade, highest first.
    EXPECT_EQ(TextsOf(definitive, QStringLiteral("value.AA")).join(QLatin1Char(',')),
              Admin(QStringLiteral("select string_agg(coalesce(s.aa::text, ''), ',' order by d.deg desc nulls first, d.stid) "
                                   "from dt.classd d join dt.stud s on s.id = d.stid where d.clid = '%1'").arg(cls)));
    const QStringList pages = testing::WritePdfAndPages(definitive, QStringLiteral("sheet-definitive.pdf"));
    ASSERT_FALSE(pages.isEmpty());
    EXPECT_EQ(testing::DecodeQr(pages[0]), QStringList{QStringLiteral("ID=") + code});
    EXPECT_TRUE(sqlWindow.isEmpty()) << sqlWindow.join(QLatin1Char('\n')).toStdString();
}

TEST_F(GradeSheetServerTest, ALaboratoryClassPrintsTheLaboratoryLayout) {
    const QString me = LogIn("teacher");
    const QString cls = TeachersClass(me);
    ASSERT_FALSE(cls.isEmpty());
    // Marks the class's program as a laboratory, which switches the sheet to the layout with a
    // laboratory grade column.
    AdminDo(QStringLiteral("update dt.deptprg set isergast = '1' where id = (select prgid from dt.class where id = '%1')").arg(cls));
    const PageModel model = GradeSheetPrintOut(session, cls, 1, 2);
    // Reads the column titles from one line of the first page, in left-to-right order.
    const QStringList titles = testing::LineAt(model.pages[0], 53.5, 60);
    EXPECT_EQ(titles, (QStringList{"Α/Α", "AEM", "Ονοματεπώνυμο", "E.E.", "Βαθμός Εργαστ.", "Τελικός Βαθμός",
                                   "Παρατηρήσεις"}));
}

// A user prints the validated declaration from the declaration window on a
// machine without a printer: the program offers a PDF file, and the file
// reads back with its Greek text whole.
TEST_F(PrintServerTest, WithoutAPrinterTheValidatedDeclarationIsSavedAsAPdfFile) {
    // The PDF route only runs when no printer is present, so machines with a printer skip this
    // test.
    if (HavePrinter()) GTEST_SKIP() << "this machine has a printer; the PDF road is for machines without one";
    // Removing the capture hook lets the real output path run, so it can offer the save dialog and
    // write the file.
    SetReportOutputHook(nullptr);
    const QString me = LogIn("finalised-student");
    const QString reg = Admin(QStringLiteral("select max(id)::text from dt.studreg where stid = '%1' and finalized = 1").arg(me));
    // Named by platform: the X server run goes on beside the offscreen one.
    const QString pdf = testing::ArtifactPath(QStringLiteral("declaration-saved-by-user-") +
                                              QGuiApplication::platformName() + QStringLiteral(".pdf"));
    // Deleting any earlier file means the existence check below proves this run wrote it.
    QFile::remove(pdf);
    bool asked = false;
    int tries = 0;
    driver.On("QFileDialog", [&](QWidget* w) {
        auto* dialog = static_cast<QFileDialog*>(w);
        asked = true;
        // Typed into the name field as a user would: selectFile() leaves the
        // field alone once it has the focus, and the dialog reads its folder
        // in the background, so the name is set again on every tick until
        // the dialog reports it (ten seconds at most, so the test cannot hang).
        if (dialog->directory().absolutePath() != QFileInfo(pdf).absolutePath())
            dialog->setDirectory(QFileInfo(pdf).absolutePath());
        if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            name->setText(QFileInfo(pdf).fileName());
        // Returning false asks the driver to call again. After 500 tries the dialog is accepted
        // anyway, and the existence check then reports the failure.
        if (dialog->selectedFiles().value(0) != pdf && ++tries < 500) return false;
        // Queued so that accept runs after this handler has returned control to the driver.
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
        return true;
    });
    TxDHLODH2F declaration(session, me, reg);
    declaration.show();
    // FormShow loads the declaration. It must be finalised so that printing takes the validated
    // road and issues a code.
    declaration.FormShow();
    ASSERT_TRUE(declaration.Finalized());
    declaration.findChild<QPushButton*>(QStringLiteral("PrintBtn"))->click();
    EXPECT_TRUE(asked);
    ASSERT_TRUE(QFile::exists(pdf)) << driver.messages.join(QLatin1Char('\n')).toStdString();
    const QString text = testing::PdfText(pdf);
    // The newest "DHL" code is the one this print issued, and its "ID=" text must appear in the
    // saved PDF.
    const QString code = LastCode(QStringLiteral("DHL"));
    for (const QString& expected :
         {QStringLiteral("ΕΛΛΗΝΙΚΗ ΔΗΜΟΚΡΑΤΙΑ"), QStringLiteral("ΔΗΛΩΣΗ ΑΤΟΜΙΚΟΥ ΠΡΟΓΡΑΜΜΑΤΟΣ ΣΠΟΥΔΩΝ & ΕΓΓΡΑΦΗΣ"),
          QStringLiteral("ΕΠΙΛΕΓΜΕΝΑ ΜΑΘΗΜΑΤΑ"), QStringLiteral("Περιγραφή Μαθήματος"),
          QStringLiteral("ΓΕΝΙΚΟ ΣΥΝΟΛΟ ΩΡΩΝ (με προαιρ.) :"), QStringLiteral("ID=") + code,
          Admin(QStringLiteral("select epi from dt.stud where id = '%1'").arg(me))})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
    declaration.close();
}

}  // namespace
}  // namespace velmora::print
