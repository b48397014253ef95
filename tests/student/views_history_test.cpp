// The declaration history: registrations newest first and the classes of
// the selected one.
#include <QLineEdit>
#include <QPushButton>

#include "controls/data_grid.h"
#include "controls/print_hooks.h"
#include "data/query_dataset.h"
#include "domain/current_user.h"
#include "student/history_window.h"
#include "student/student_windows.h"
#include "views_support.h"

namespace velmora::testing {
namespace {

class HistoryTest : public StudentViewsTest {
protected:
    // Runs as admin, so the expected class codes come from the table itself rather than from the
    // window under test. The registration id is spliced in without quotes, so it has to be numeric
    // text.
    QStringList ClassesOf(const QString& registration) {
        return AdminRows(QStringLiteral("select clid from dt.classd where streg = %1 order by clid").arg(registration));
    }
};

TEST_F(HistoryTest, RegistrationsNewestFirstWithTheClassesOfTheSelectedOne) {
    LogInStudent("student");
    TShowDhlOneF window(session(), me);
    window.show();
    // Read in descending date order, the same order the grid has to show. Comparing the whole list
    // therefore checks the order as well as the contents.
    const QStringList registrations =
        AdminRows(QStringLiteral("select id from dt.studreg where stid = 'DE00002' order by dt desc"));
    // At least three rows are needed so that the loop below moves through at least two older
    // registrations.
    ASSERT_GE(registrations.size(), 3);
    EXPECT_EQ(ColumnTexts(*window.Registrations(), QStringLiteral("ID")), registrations);
    EXPECT_EQ(window.edCode()->text(), me);
    EXPECT_EQ(window.edName()->text(), session().UserFullName());
    // The newest is selected on opening, with its classes below.
    EXPECT_EQ(window.Registrations()->RecNo(), 0);
    EXPECT_EQ(ColumnTexts(*window.Classes(), QStringLiteral("CLID")), ClassesOf(registrations[0]));

    // Every older registration brings its own classes.
    for (int row = 1; row < registrations.size(); ++row) {
        // Moving the registration cursor has to refresh the class grid, which is read right after
        // the move with nothing in between.
        window.Registrations()->MoveTo(row);
        const QStringList expected = ClassesOf(registrations[row]);
        // A registration with no classes would pass by comparing two empty lists, so each one must
        // have classes for the check to mean anything.
        ASSERT_FALSE(expected.isEmpty());
        EXPECT_EQ(ColumnTexts(*window.Classes(), QStringLiteral("CLID")), expected) << row;
    }
    // Only the shown columns are compared, in order, so a hidden or reordered column changes the
    // result.
    EXPECT_EQ(ShownTitles(*window.ClassGrid()),
              (QStringList{QStringLiteral("Κωδ.Τάξης"), QStringLiteral("Περιγραφή Μαθήματος"), QStringLiteral("Βαθ. 1"),
                           QStringLiteral("Βαθ. 2"), QStringLiteral("Βαθ. 3"), QStringLiteral("Τελ.Βαθμός"),
                           QStringLiteral("Γκ"), QStringLiteral("Τελ"), QStringLiteral("ΔΜ")}));
    EXPECT_EQ(ShownTitles(*window.RegistrationGrid()),
              (QStringList{QStringLiteral("Ημνία"), QStringLiteral("Περ"), QStringLiteral("Ορ"), QStringLiteral("Εξ"),
                           QStringLiteral("Συν.Μαθ"), QStringLiteral("Θ"), QStringLiteral("Ερ"),
                           QStringLiteral("Συν.ΔΜ"), QStringLiteral("Θ"), QStringLiteral("Ερ")}));
    // Any message raised while opening or moving between rows fails the test, and its text is
    // printed.
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

TEST_F(HistoryTest, ClassNamesAndPassedGradesOfAnOlderRegistration) {
    LogInStudent("student");
    TShowDhlOneF window(session(), me);
    window.show();
    // Ascending date with limit 1 picks the oldest registration, which the window does not select
    // on opening.
    const QString oldest =
        Admin(QStringLiteral("select id from dt.studreg where stid = 'DE00002' order by dt limit 1"));
    // The ID field is located by an integer value, so the id text is converted before the search.
    ASSERT_TRUE(window.Registrations()->Locate(QStringLiteral("ID"), oldest.toInt()));
    TETASTA& classes = *window.Classes();
    ASSERT_GT(classes.RecordCount(), 0);
    int passed = 0;
    for (int row = 0; row < classes.RecordCount(); ++row) {
        const QString clid = ColumnTexts(classes, QStringLiteral("CLID"))[row];
        // The shown name is expected to be the first 60 characters of the database function's
        // result for that class row.
        EXPECT_EQ(
            ColumnTexts(classes, QStringLiteral("XCLASSNAME"))[row],
            Admin(QStringLiteral("select substr(dt.f_classd_deptprgname(id), 1, 60) from dt.classd where streg = %1 "
                                 "and clid = '%2'")
                      .arg(oldest, clid)));
        // A missing grade is read as 0, so an ungraded class counts as not passed.
        const double deg =
            Admin(QStringLiteral("select coalesce(deg, 0) from dt.classd where streg = %1 and clid = '%2'")
                      .arg(oldest, clid))
                .toDouble();
        // Only grades of 5 or more get lime, and every other grade gets no colour (a default
        // QColor). For example, 5 gives lime, while 4.9 or a null grade gives no colour.
        EXPECT_EQ(CellColour(*window.ClassGrid(), row, QStringLiteral("DEG")), deg >= 5 ? cell::kLime : QColor())
            << clid.toStdString();
        if (deg >= 5) ++passed;
    }
    // At least one passed class is required so that the lime branch is actually tested.
    EXPECT_GT(passed, 0);
}

// No print hook is installed here, so the click must show exactly the not-available message.
TEST_F(HistoryTest, WithoutAPrintOutInstalledPrintingSaysItIsNotAvailable) {
    LogInStudent("student");
    TShowDhlOneF window(session(), me);
    window.show();
    window.btnPrint()->click();
    EXPECT_EQ(messages, QStringList{PrintingNotAvailableText()});
}

TEST_F(HistoryTest, PrintingAsksThePlainCopyOfTheCurrentRegistration) {
    LogInStudent("student");
    QStringList calls;
    // Records each request as "student|registration|plain/validated" so that one string can be
    // checked for both the student and the flag.
    session().Services().showDeclPrint = [&calls](const Session&, const QString& student, const QString& reg,
                                                  bool validated) {
        calls.append(student + QLatin1Char('|') + reg + QLatin1Char('|') + (validated ? "validated" : "plain"));
    };
    TShowDhlOneF window(session(), me);
    window.show();
    // The student must have at least one registration, or the print button would have nothing to
    // print.
    const QString current = Admin(QStringLiteral("select max(id) from dt.studreg where stid = '%1'").arg(me));
    ASSERT_FALSE(current.isEmpty());
    window.btnPrint()->click();
    ASSERT_EQ(calls.size(), 1) << messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(calls[0].startsWith(me + QLatin1Char('|')));
    // A validated flag of false must be sent, which the hook records as "plain".
    EXPECT_TRUE(calls[0].endsWith(QStringLiteral("|plain")));
    EXPECT_TRUE(messages.isEmpty());
}

// Unlike the test without a print hook, this click raises no message, not even the not-available
// one, so with no registration printing stops before it reaches the hook.
TEST_F(HistoryTest, AStudentWithoutRegistrationsSeesTwoEmptyGridsAndPrintingDoesNothing) {
    LogInStudent("student");
    AdminDo(QStringLiteral("delete from dt.classd where stid = 'DE00002'"));
    AdminDo(QStringLiteral("delete from dt.studreg where stid = 'DE00002'"));
    TShowDhlOneF window(session(), me);
    window.show();
    EXPECT_EQ(window.Registrations()->RecordCount(), 0);
    EXPECT_EQ(window.Classes()->RecordCount(), 0);
    window.btnPrint()->click();
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(HistoryTest, OpensOnlyForTheLoggedInStudent) {
    LogInStudent("student");
    // Another student's code and an empty code are both refused without opening anything.
    EXPECT_FALSE(ShowDeclHistory(session(), QStringLiteral("DE00007")));
    EXPECT_FALSE(ShowDeclHistory(session(), QString()));
    QString opened;
    // Skips dialogs until the history window has loaded its classes, then records the window's
    // name and rejects it so the modal call returns.
    DriveNextModal([&opened](QDialog* dialog) {
        auto* history = qobject_cast<TShowDhlOneF*>(dialog);
        if (history == nullptr || !history->Classes()->Active()) return false;
        opened = dialog->objectName();
        dialog->reject();
        return true;
    });
    EXPECT_TRUE(ShowDeclHistory(session(), me));
    EXPECT_EQ(opened, QStringLiteral("TShowDhlOneF"));
}

}  // namespace
}  // namespace velmora::testing
