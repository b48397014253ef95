// The announcement windows against a real records server: what is stored
// (sender, subject, text, expiry), the refusals, the panels walked through,
// the list's filters and its links.

#include <QApplication>
#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <algorithm>

#include "comms/announcement_windows.h"
#include <QGuiApplication>
#include <QScreen>

#include "comms_support.h"
#include "controls/data_grid.h"
#include "controls/mapped_combo.h"
#include "data/lookup_tables.h"
#include "data/query_dataset.h"
#include "dialogs/date_edit.h"

namespace velmora::testing {
namespace {

// Chooses the item of a mapped combo box with this value as a user would.
void Choose(TETwwDBCBox1* box, const QString& value) {
    // Matches on each item's value part, not its shown text. With no match, the test records a
    // failure and continues.
    for (int i = 0; i < box->count(); ++i) {
        if (TETwwDBCBox1::ValuePart(box->Items().value(i)) != value) continue;
        box->setCurrentIndex(i);
        // setCurrentIndex alone does not emit activated, so the signal is emitted by hand to run
        // the window's handling of a user choice.
        emit box->activated(i);
        return;
    }
    ADD_FAILURE() << "no item with value " << value.toStdString();
}

class AnnouncementsTest : public CommsTest {
protected:
    // An announcement window as NewAnnouncement makes it, shown, its
    // messages collected.
    std::unique_ptr<TQV3InAnakoinF> Open(int type, const QString& sender, const QString& subject = {},
                                         const QString& classCode = {}, int link = 0) {
        session().Lists().Load(session());
        auto window = std::make_unique<TQV3InAnakoinF>(session(), type, sender, subject, classCode, link);
        // Every message the window tells is collected into messages, so tests can compare the
        // exact texts.
        window->prompts.tell = [this](const QString& text) { messages.append(text); };
        window->show();
        // Lets the show and its first queued events run before the test acts on the window.
        QApplication::processEvents();
        return window;
    }
    // The where text is pasted into the SQL as it is; the default "true" counts every row.
    QString Count(const QString& where = "true") { return Admin("select count(*) from dt.anakoin where " + where); }
    // The server's day plus days, as dd/mm/yyyy, from the database's clock.
    QString ServerDayPlus(int days) {
        // Uses the database's clock rather than the client's, so the expected date agrees with the
        // server's defaults.
        return Admin(QStringLiteral("select to_char(statement_timestamp()::date + %1, 'DD/MM/YYYY')").arg(days));
    }
};

// Type 0 with the session's own login. The sender field is filled and locked, the expiry defaults
// to the server's day plus 60, and only the about-type panel is enabled. Choosing type 4 disables
// that panel, enables the main one, and leaves the course panel hidden.
TEST_F(AnnouncementsTest, ForStudentsItIsStoredWithTheSendersLoginADashAndSixtyDays) {
    LogIn("teacher");
    auto w = Open(0, me);
    EXPECT_EQ(w->edSender()->text(), me);
    EXPECT_FALSE(w->edSender()->isEnabled());
    EXPECT_EQ(w->edExpiry()->Value().toString("dd/MM/yyyy"), ServerDayPlus(60));
    // Only the about-type can be chosen first.
    EXPECT_TRUE(w->pnlAfora()->isEnabled());
    EXPECT_FALSE(w->pnlMain()->isEnabled());
    EXPECT_FALSE(w->pnlDept()->isEnabled());
    Choose(w->cbAfora(), "4");  // "Σπουδαστές"
    EXPECT_FALSE(w->pnlAfora()->isEnabled());
    EXPECT_TRUE(w->pnlMain()->isEnabled());
    EXPECT_FALSE(w->pnlCourse()->isVisibleTo(w.get()));
    w->edTitle()->setText("  Εξετάσεις Ιανουαρίου");  // leading blanks are kept
    w->mmText()->setPlainText("Αίθουσα Α12\nστις 10:00");
    w->edURL()->setText("https://www.example.edu/exams");
    EXPECT_TRUE(w->SaveClick());
    EXPECT_EQ(messages.value(0), "Η καταχώρηση έγινε");
    EXPECT_EQ(w->result(), QDialog::Accepted);
    // The stored dsc is the title, a newline, then the text. aforaid is a dash for the students
    // type.
    EXPECT_EQ(Admin("select apostid || '|' || afora_type || '|' || aforaid || '|' || dsc || '|' || url || '|' || "
                    "to_char(dtend, 'DD/MM/YYYY') from dt.anakoin where dsc like '  Εξετάσεις%'"),
              me + "|4|-|  Εξετάσεις Ιανουαρίου\nΑίθουσα Α12\nστις 10:00|https://www.example.edu/exams|" +
                  ServerDayPlus(60));
}

TEST_F(AnnouncementsTest, RefusalsNameWhatIsMissingAndStoreNothing) {
    LogIn("teacher");
    const QString before = Count();
    // Each case fails a different check: type 0 with no about-type chosen, a blank title, and an
    // emptied expiry. Each must give exactly that one message and leave the window open.
    struct Case {
        int type;
        QString title;
        bool clearExpiry;
        QString message;
    };
    const Case cases[] = {
        {0, "Τίτλος", false, "Ποιον αφορά??"},
        {3, "   ", false, "Ο Τίτλος είναι υποχρεωτικός"},
        {5, "Τίτλος", true, "Η ημερομηνία λήξης είναι υποχρεωτική"},
    };
    for (const auto& c : cases) {
        messages.clear();
        auto w = Open(c.type, me);
        w->edTitle()->setText(c.title);
        if (c.clearExpiry) w->edExpiry()->setText("");
        EXPECT_FALSE(w->SaveClick());
        EXPECT_EQ(messages, QStringList{c.message});
        EXPECT_TRUE(w->isVisible()) << "the window stays open";
    }
    // A single count after all three cases proves that none of them stored a row.
    EXPECT_EQ(Count(), before);
}

TEST_F(AnnouncementsTest, FromMyClassesOnlyTitleTextAndDateRemain) {
    LogIn("teacher");
    const QString classCode = Admin("select min(id) from dt.class where staffid = '" + me + "'");
    const QString course = Admin("select prgid from dt.class where id = '" + classCode + "'");
    ASSERT_FALSE(course.isEmpty());
    // Type 1 with course, class and link 1 comes fully prefilled. Every choice panel is disabled,
    // the department is the course's first two characters, and the URL points at the class's page
    // on the web server.
    auto w = Open(1, me, course, classCode, 1);
    EXPECT_FALSE(w->pnlAfora()->isEnabled());
    EXPECT_FALSE(w->pnlDept()->isEnabled());
    EXPECT_FALSE(w->pnlCourse()->isEnabled());
    EXPECT_TRUE(w->pnlMain()->isEnabled());
    EXPECT_EQ(w->cbCourse()->Value(), course);
    EXPECT_EQ(w->cbDept()->Value(), course.left(2));
    EXPECT_EQ(w->edURL()->text(), WebServerAddress() + "/c1/N_Show_Classd1?p_clid=" + classCode);
    w->edTitle()->setText("Αλλαγή ώρας");
    ASSERT_TRUE(w->SaveClick());
    EXPECT_EQ(Admin("select afora_type || '|' || aforaid || '|' || url from dt.anakoin where dsc = 'Αλλαγή ώρας'"),
              "1|" + course + "|" + WebServerAddress() + "/c1/N_Show_Classd1?p_clid=" + classCode);
}

TEST_F(AnnouncementsTest, ACourseIsChosenAfterItsDepartment) {
    LogIn("teacher");
    auto w = Open(0, me);
    // About-type 1 first offers every active non-master course, then narrows to the chosen
    // department's courses. Choosing a course closes the course panel and opens the main one.
    Choose(w->cbAfora(), "1");
    // Every department's active, non-master courses first.
    EXPECT_EQ(QString::number(w->cbCourse()->count()),
              Admin("select count(*) from dt.deptprg where ismast = '0' and isactive = '1'"));
    EXPECT_TRUE(w->pnlDept()->isEnabled());
    EXPECT_FALSE(w->pnlCourse()->isEnabled());
    EXPECT_TRUE(w->pnlCourse()->isVisibleTo(w.get()));
    // The smallest two-character course prefix that has active non-master courses and belongs to a
    // department whose typsxolh is not 9.
    const QString dept = Admin("select min(substr(id, 1, 2)) from dt.deptprg where ismast = '0' and isactive = '1' "
                               "and substr(id, 1, 2) in (select id from dt.dept where typsxolh <> 9)");
    Choose(w->cbDept(), dept);
    EXPECT_EQ(QString::number(w->cbCourse()->count()),
              Admin("select count(*) from dt.deptprg where ismast = '0' and isactive = '1' and id like '" + dept +
                    "%'"));
    EXPECT_TRUE(w->pnlCourse()->isEnabled());
    EXPECT_FALSE(w->pnlMain()->isEnabled());
    // The first offered course, chosen by its value; Subject must then report it.
    const QString course = TETwwDBCBox1::ValuePart(w->cbCourse()->Items().value(0));
    Choose(w->cbCourse(), course);
    EXPECT_EQ(w->Subject(), course);
    EXPECT_TRUE(w->pnlMain()->isEnabled());
    EXPECT_FALSE(w->pnlCourse()->isEnabled());
    w->edTitle()->setText("Για το μάθημα");
    ASSERT_TRUE(w->SaveClick());
    EXPECT_EQ(Admin("select aforaid from dt.anakoin where dsc = 'Για το μάθημα'"), course);
}

// The sender is the session's own login: one posted in another's name, or by
// a student, is refused by the database and nothing is stored.
TEST_F(AnnouncementsTest, OnlyStaffPostAndOnlyAsThemselves) {
    // A teacher posting under another staff login and a student posting as himself must both be
    // refused, with no row stored.
    for (const std::string role : {"teacher", "student"}) {
        LogIn(role);
        const QString sender = role == "teacher" ? QStringLiteral("TM00002") : me;
        auto w = Open(4, sender);
        w->edTitle()->setText("Ψεύτικη " + QString::fromStdString(role));
        EXPECT_FALSE(w->SaveClick()) << role;
        // Either no message at all, or a last message that is not the success text.
        EXPECT_TRUE(messages.isEmpty() || messages.last() != "Η καταχώρηση έγινε");
        EXPECT_EQ(Count("dsc like 'Ψεύτικη%'"), "0");
        // Dropping the socket and building a new session ends this role's login before the next
        // LogIn.
        socket.reset();
        session_ = MakeSession();
    }
}

class AnnouncementListTest : public AnnouncementsTest {
protected:
    void SetUp() override {
        AnnouncementsTest::SetUp();
        // Adds three type-4 rows on top of the database's own: two that expire in five days, one
        // with a web link and one with a file link, and one that expired yesterday with no link.
        AdminDo("insert into dt.anakoin (apostid, afora_type, aforaid, dsc, url, dtend) values "
                "('TM00001', 4, '-', 'Ιστοσελίδα εξετάσεων', 'https://www.example.edu/exams', "
                "statement_timestamp()::date + 5), "
                "('TM00001', 4, '-', 'Τοπικό αρχείο', 'file:///etc/passwd', statement_timestamp()::date + 5), "
                "('TM00001', 4, '-', 'Ληγμένη για σπουδαστές', null, statement_timestamp()::date - 1)");
    }
    std::unique_ptr<TQV3ANAKOINF> OpenList() {
        session().Lists().Load(session());
        auto w = std::make_unique<TQV3ANAKOINF>(session());
        w->prompts.tell = [this](const QString& text) { messages.append(text); };
        // Opening a link is replaced by recording its text and reporting success, so no external
        // program runs.
        w->linkOpener = [this](const QUrl& url) {
            opened.append(url.toString());
            return true;
        };
        w->show();
        QApplication::processEvents();
        return w;
    }
    // Titles are matched by prefix because DSC holds the title followed by the text; -1 when no
    // row matches.
    int RowOf(TQV3ANAKOINF& w, const QString& title) {
        const QStringList texts = ColumnTexts(*w.List(), "DSC");
        for (int i = 0; i < texts.size(); ++i)
            if (texts[i].startsWith(title)) return i;
        return -1;
    }
    QStringList opened;
};

TEST_F(AnnouncementListTest, FiltersAndNewestFirst) {
    LogIn("teacher");
    auto w = OpenList();
    EXPECT_EQ(w->List()->RecordCount(), 0) << "empty until searched";
    EXPECT_EQ(w->cbAfora()->currentText(), "Όλους");
    EXPECT_TRUE(w->chkActive()->isChecked());
    struct Case {
        QString type;
        QString dept;
        bool active;
        QString where;
    };
    const Case cases[] = {
        {"", "", false, "true"},
        {"", "", true, "dtend >= statement_timestamp()::date"},
        {"4", "", true, "afora_type = 4 and dtend >= statement_timestamp()::date"},
        {"4", "", false, "afora_type = 4"},
        {"2", "DN", false, "afora_type = 2 and aforaid like 'DN%'"},
    };
    // Each case sets the type, the department and the active box, searches, and compares the
    // sorted IDs with the same filter run directly on the database.
    for (const auto& c : cases) {
        Choose(w->cbAfora(), c.type);
        if (!c.dept.isEmpty()) Choose(w->cbDept(), c.dept);
        w->chkActive()->setChecked(c.active);
        w->btnSearch()->click();
        // The rows of the filters, the newest entry first (rows entered at
        // the same moment in any order).
        QStringList ids = ColumnTexts(*w->List(), "ID");
        // Sorting both sides makes the ID comparison independent of row order, which is checked
        // separately below.
        ids.sort();
        EXPECT_EQ(ids.join(","), Admin("select string_agg(id::text, ',' order by id::text) from dt.anakoin where " +
                                       c.where))
            << c.where.toStdString();
        QList<QDateTime> entered;
        for (int row = 0; row < w->List()->RecordCount(); ++row)
            entered.append(w->List()->CellValue(row, w->List()->FindField("DTIN")).toDateTime());
        // Walking the list backwards checks that DTIN never increases down the rows, so equal
        // entry times pass in any order.
        EXPECT_TRUE(std::is_sorted(entered.rbegin(), entered.rend())) << c.where.toStdString();
    }
}

TEST_F(AnnouncementListTest, OnlyWebAndMailLinksAreOpened) {
    LogIn("teacher");
    auto w = OpenList();
    Choose(w->cbAfora(), "4");
    w->btnSearch()->click();
    // The web link reaches linkOpener with no message. The file link is not opened and gives one
    // message that names the allowed schemes and the refused link.
    w->OpenLinkOfRow(RowOf(*w, "Ιστοσελίδα εξετάσεων"));
    EXPECT_EQ(opened, QStringList{"https://www.example.edu/exams"});
    EXPECT_TRUE(messages.isEmpty());
    w->OpenLinkOfRow(RowOf(*w, "Τοπικό αρχείο"));
    EXPECT_EQ(opened.size(), 1) << "a file link is not opened";
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains("http, https και mailto")) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains("file:///etc/passwd"));
}

// A student's session reads the announcements meant for the students and for
// his department.
TEST_F(AnnouncementListTest, AStudentSeesTheAnnouncementsMeantForHim) {
    LogIn("student");
    auto w = OpenList();
    Choose(w->cbAfora(), "4");
    w->btnSearch()->click();
    // These titles are not inserted by SetUp, so they come from rows already in the database.
    EXPECT_NE(RowOf(*w, "Δηλώσεις μαθημάτων"), -1);
    EXPECT_NE(RowOf(*w, "Ιστοσελίδα εξετάσεων"), -1);
    EXPECT_EQ(RowOf(*w, "Ληγμένη για σπουδαστές"), -1) << "expired";
    EXPECT_EQ(RowOf(*w, "Παράδοση βαθμολογιών"), -1) << "meant for the teaching staff";
    Choose(w->cbAfora(), "1");
    Choose(w->cbDept(), me.left(2));
    w->btnSearch()->click();
    // For type 1 in the student's own department, the AFORAID values must equal those of the
    // unexpired type-1 rows with that prefix.
    QStringList subjects = ColumnTexts(*w->List(), "AFORAID");
    subjects.sort();
    EXPECT_EQ(subjects.join(","),
              Admin("select string_agg(aforaid, ',' order by aforaid) from dt.anakoin where afora_type = 1 "
                    "and aforaid like '" + me.left(2) + "%' and dtend >= statement_timestamp()::date"));
    EXPECT_NE(RowOf(*w, "Αλλαγή αίθουσας"), -1);
}

// What a teacher sees on a 1280x900 screen: the list's columns wide enough
// for their titles and the texts of their first lines.
TEST_F(AnnouncementListTest, ScreenshotsWithReadableColumns) {
    LogIn("teacher");
    auto w = OpenList();
    // Its columns want more than 1280 pixels: it opens as wide as the screen.
    const int screen = QGuiApplication::primaryScreen()->availableGeometry().width();
    // Before any search, the window is already at least as wide as the smaller of the screen's
    // width and 1280.
    EXPECT_GE(w->width(), std::min(screen, 1280)) << screen;
    w->chkActive()->setChecked(false);
    w->btnSearch()->click();
    // A fixed size before the screenshot and the column checks.
    w->resize(1280, 860);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    EXPECT_FALSE(SaveShot(*w, "announcement-list").isEmpty());
    EXPECT_EQ(ShownTitles(*w->Grid()),
              QStringList({"ID", "Αποστολέας", "Αφορά", "Κείμενο", "link", "Ημ.Λήξης", "Ημ.Κατχ"}));
    QStringList cut = CutColumns(*w->Grid());
    cut.removeAll("Κείμενο");  // word-wrapped over three lines
    EXPECT_TRUE(cut.isEmpty()) << cut.join(",").toStdString();
    // Every column in view at the screen's width, the text at least 30
    // characters wide.
    EXPECT_TRUE(ColumnsOutOfView(*w->Grid()).isEmpty()) << ColumnsOutOfView(*w->Grid()).join(",").toStdString();
    const int text = w->Grid()->Model()->FieldColumn("DSC");
    // The text column must be at least thirty widths of the grid font's '0'.
    EXPECT_GE(w->Grid()->columnWidth(text), 30 * w->Grid()->fontMetrics().horizontalAdvance(QLatin1Char('0')));

    // A separate new-announcement window of type 0 for its own screenshot and label checks.
    auto n = Open(0, me);
    Choose(n->cbAfora(), "4");
    n->edTitle()->setText("Εξετάσεις Ιανουαρίου");
    n->mmText()->setPlainText("Οι εξετάσεις αρχίζουν στις 20 Ιανουαρίου.");
    n->resize(1280, 860);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(n.get()));
    EXPECT_FALSE(SaveShot(*n, "new-announcement").isEmpty());
    // What the teacher sees: the caption, himself as sender, the students as
    // the subject, the text open for writing, and every label whole.
    EXPECT_EQ(n->windowTitle(), "Καταχώρηση νέας ανακοίνωσης");
    EXPECT_EQ(n->edSender()->text(), "TM00001");
    EXPECT_EQ(n->cbAfora()->currentText(), "Σπουδαστές");
    EXPECT_TRUE(n->pnlMain()->isEnabled());
    EXPECT_EQ(n->edTitle()->text(), "Εξετάσεις Ιανουαρίου");
    // Every label visible in the window must fit its whole text within its current width.
    for (const QLabel* label : n->findChildren<QLabel*>()) {
        if (!label->isVisibleTo(n.get())) continue;
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width()) << label->text().toStdString();
    }
}

}  // namespace
}  // namespace velmora::testing
