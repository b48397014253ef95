// The study programme view and the explanation of the choice groups.
#include <QCheckBox>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>

#include <algorithm>

#include "controls/data_grid.h"
#include "data/query_dataset.h"
#include "student/programme_window.h"
#include "student/student_windows.h"
#include "views_support.h"

namespace velmora::testing {
namespace {

// Adds nothing to the student fixture, so the programme tests share its login, hooks and print
// capture.
class ProgrammeTest : public StudentViewsTest {};

TEST_F(ProgrammeTest, ListsTheCoursePartsAndOnUntickingTheInactiveOnesInSilver) {
    LogInStudent("student");
    // One part is made inactive before the window opens, so the default list leaves it out and
    // unticking the box must bring back exactly that row.
    AdminDo(QStringLiteral("update dt.deptprg set isactive = '0' where id = 'DE8041'"));
    TxSHOWDEPTPRGF window(session(), QStringLiteral("DE"));
    window.show();
    // This is the shared start of the expected queries: DE parts with ismast '0'. The trailing
    // space lets each test append its own conditions.
    const QString parts = QStringLiteral("select id from dt.deptprg where id like 'DE%' and ismast = '0' ");
    // The expected ids are ordered by sem, then ord1, so the grid must list the rows in that
    // order, not merely hold the same set.
    const QStringList active = AdminRows(parts + QStringLiteral("and isactive = '1' order by sem, ord1"));
    ASSERT_FALSE(active.isEmpty());
    EXPECT_EQ(ColumnTexts(*window.Programme(), QStringLiteral("ID")), active);

    // Clicking the active-only box reloads the programme so that inactive parts are included too.
    window.cbActiveOnly()->click();
    const QStringList all = AdminRows(parts + QStringLiteral("order by sem, ord1"));
    // The full list must have exactly one row more than the active list, because only DE8041 was
    // turned inactive above.
    EXPECT_EQ(all.size(), active.size() + 1);
    EXPECT_EQ(ColumnTexts(*window.Programme(), QStringLiteral("ID")), all);
    // Locate makes DE8041 the current record, so RecNo gives its row for the colour check.
    ASSERT_TRUE(window.Programme()->Locate(QStringLiteral("ID"), QStringLiteral("DE8041")));
    EXPECT_EQ(CellColour(*window.Grid(), window.Programme()->RecNo(), QStringLiteral("ID")), cell::kSilver);
    EXPECT_EQ(ShownTitles(*window.Grid()).first(), QStringLiteral("Κωδικός"));
    // ShownTitles skips hidden columns, so exactly 13 columns are on show, with the code column
    // first.
    EXPECT_EQ(ShownTitles(*window.Grid()).size(), 13);
}

// Each value given in the instantiation below runs the same check for one department code.
class ProgrammeOfDepartmentTest : public ProgrammeTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(ProgrammeOfDepartmentTest, ListsTheActiveCoursePartsBySemester) {
    LogInStudent("student");
    const QString dept = QString::fromLatin1(GetParam());
    TxSHOWDEPTPRGF window(session(), dept);
    window.show();
    // The code is matched anywhere in the id through like '%code%', while the window receives only
    // the code itself.
    const QStringList expected = AdminRows(
        QStringLiteral(
            "select id from dt.deptprg where id like '%1%' and ismast = '0' and isactive = '1' order by sem, ord1")
            .arg(dept));
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(ColumnTexts(*window.Programme(), QStringLiteral("ID")), expected);
}

// This makes three instances, one for each department code.
INSTANTIATE_TEST_SUITE_P(Departments, ProgrammeOfDepartmentTest, ::testing::Values("DE", "DN", "DT"));

// The codes and course names show whole (the code column showed "DE10…"),
// and on a wide enough screen every column is on screen at once.
TEST_F(ProgrammeTest, CodesAndNamesShowWhole) {
    LogInStudent("student");
    TxSHOWDEPTPRGF window(session(), QStringLiteral("DE"));
    window.show();
    // With no rows, CutColumns would measure only the titles and prove nothing about the codes and
    // names.
    ASSERT_GT(window.Grid()->model()->rowCount(), 0);
    const QStringList cut = CutColumns(*window.Grid());
    EXPECT_FALSE(cut.contains(QStringLiteral("Κωδικός"))) << cut.join(QStringLiteral(", ")).toStdString();
    EXPECT_FALSE(cut.contains(QStringLiteral("Μάθημα"))) << cut.join(QStringLiteral(", ")).toStdString();
    const int screen = QGuiApplication::primaryScreen()->availableGeometry().width();
    // The window must be at least as wide as all columns need, capped by the primary screen's
    // available width. For example, columns needing 1400 px on a 1280 px screen require a window
    // 1280 px wide.
    EXPECT_GE(window.width(), std::min(screen, window.Grid()->WidthForAllColumns()));
}

TEST_F(ProgrammeTest, LaboratoryPartsAreMarked) {
    LogInStudent("student");
    TxSHOWDEPTPRGF window(session(), QStringLiteral("DE"));
    window.show();
    // The expected labs are the active DE parts with isergast '1', in the same sem, ord1 order the
    // grid uses.
    const QStringList labs = AdminRows(QStringLiteral(
        "select id from dt.deptprg where id like 'DE%' and ismast = '0' and isergast = '1' and isactive = '1' "
        "order by sem, ord1"));
    ASSERT_FALSE(labs.isEmpty());
    const QStringList ids = ColumnTexts(*window.Programme(), QStringLiteral("ID"));
    const QStringList marks = ColumnTexts(*window.Programme(), QStringLiteral("C_ISERGAST"));
    QStringList marked;
    for (int row = 0; row < ids.size(); ++row) {
        // A row counts as marked when its C_ISERGAST text is an asterisk, and each marked row must
        // also have a fuchsia NAME cell.
        if (marks[row] == QLatin1String("*")) {
            marked.append(ids[row]);
            EXPECT_EQ(CellColour(*window.Grid(), row, QStringLiteral("NAME")), cell::kFuchsia);
        }
    }
    // Comparing the lists in order also catches an unmarked lab or a marked part that is not a
    // lab.
    EXPECT_EQ(marked, labs);
}

TEST_F(ProgrammeTest, ChoiceGroupsTextNamesEachActiveGroupWithItsCoursesAndRules) {
    LogInStudent("student");
    QString expected;
    // Each group comes back as one text, id|dsc|max1|fl1|fl2, which is split below into g[0] to
    // g[4].
    const QStringList groups = AdminRows(
        QStringLiteral("select id || '|' || dsc || '|' || max1 || '|' || fl1 || '|' || fl2 from dt.deptprg_epil "
                       "where id like 'DE%' and actv = '1' order by id"));
    // The demo data has exactly two active DE groups, and the expected text is built from both.
    ASSERT_EQ(groups.size(), 2);
    for (const QString& group : groups) {
        const QStringList g = group.split(QLatin1Char('|'));
        // Each group opens with a line of 55 equals signs, followed by its dsc, a full stop and
        // its max1 count.
        expected += QString(55, QLatin1Char('=')) + QLatin1Char('\n') + g[1] + QStringLiteral(". ") + g[2] +
                    QStringLiteral(" από τα παρακάτω :\n");
        // The members are listed ordered by code, each as code-name on its own line after two
        // spaces and an asterisk.
        for (const QString& member :
             AdminRows(QStringLiteral("select d.prgid0 || '-' || p.name from dt.deptprg_epild d "
                                      "join dt.deptprg p on p.id = d.prgid0 where d.epilid = '%1' "
                                      "order by d.prgid0")
                           .arg(g[0])))
            expected += QStringLiteral("  *") + member + QLatin1Char('\n');
        // fl1 and fl2 each add one fixed line only when their value is '1'; any other value adds
        // nothing.
        if (g[3] == QLatin1String("1"))
            expected += QStringLiteral("  Επίλογη μαθήματος σε δήλωση δεσμέυει το μάθημα\n");
        if (g[4] == QLatin1String("1")) expected += QStringLiteral("  Εισαγωγή βαθμού σε μάθημα δεσμέυει το μάθημα\n");
    }
    // The text is rebuilt here from the tables, so the whole string must match, newlines included.
    EXPECT_EQ(ChoiceGroupsText(session(), QStringLiteral("DE")), expected);

    // The button shows the same text in the message window.
    TxSHOWDEPTPRGF window(session(), QStringLiteral("DE"));
    window.show();
    // The button sends the text through the message hook, which the fixture records in messages;
    // exactly one message is expected.
    window.btnChoiceGroups()->click();
    EXPECT_EQ(messages, QStringList{expected});
}

TEST_F(ProgrammeTest, ADepartmentWithoutActiveChoiceGroupsGivesAnEmptyText) {
    LogInStudent("student");
    // Every DE group is turned off, so the result is an empty string rather than any header.
    AdminDo(QStringLiteral("update dt.deptprg_epil set actv = '0' where id like 'DE%'"));
    EXPECT_EQ(ChoiceGroupsText(session(), QStringLiteral("DE")), QString());
    // A code that would end the statement early is only a literal.
    EXPECT_EQ(ChoiceGroupsText(session(), QStringLiteral("X' or '1'='1")), QString());
}

TEST_F(ProgrammeTest, AnEmptyDepartmentCodeOpensNoWindow) {
    LogInStudent("student");
    // An empty code makes ShowStudyProgramme return false and show a single message instead of a
    // window.
    EXPECT_FALSE(ShowStudyProgramme(session(), QString()));
    EXPECT_EQ(messages, QStringList{QStringLiteral("No DEPTID")});
}

}  // namespace
}  // namespace velmora::testing
