// Laboratory groups: students moved in one block (refused for a full
// group), groups created and deleted with their students freed, group
// teachers added and removed; only the responsible teacher's changes pass.
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QTest>

#include "data/db_error.h"
#include "data/field_access.h"
#include "data/query_dataset.h"
#include "data/sql_helpers.h"
#include "domain/staff_rules.h"
#include "staff/groups.h"
#include "staff/staff_picker.h"
#include "staff/staff_windows.h"
#include "staff_support.h"
#include "util/strings.h"

namespace velmora::testing {
namespace {

// Fixture for the group-split and group-edit windows; its two helpers read the database through
// Admin, so they see stored rows regardless of what the window shows.
class GroupsTest : public StaffWindowsTest {
protected:
    // A laboratory class of the teacher with groups 1..3 and students.
    QString LabClass() {
        // Picks the lowest matching class id: state 1, active, a six-character prgid ending in
        // '2', at least one group row and at least four students, so the tests can index students
        // 0 to 2 safely.
        return Admin(QStringLiteral("select min(c.id) from dt.class c where c.staffid = '") + me +
                     QStringLiteral("' and c.state = 1 and c.isactive = '1' and c.prgid like '_____2' and exists "
                                    "(select 1 from dt.clgrp g where g.clid = c.id) and (select count(*) from "
                                    "dt.classd d where d.clid = c.id) >= 4"));
    }
    // Returns one group per student, in the order given; coalesce turns a null group into an empty
    // string, so students a and b in group 2 and in no group give {"2", ""}.
    QStringList GroupsOf(const QString& cls, const QStringList& students) {
        QStringList groups;
        for (const QString& s : students)
            groups.append(Admin(QStringLiteral("select coalesce(grp, '') from dt.classd where clid = '") + cls +
                                QStringLiteral("' and stid = '") + s + u'\''));
        return groups;
    }
};

// Moving students writes their new group to the database, updates the grid rows in place, and the
// group filter then narrows the list.
TEST_F(GroupsTest, SelectedStudentsMoveToTheTargetGroupInOneBlock) {
    LogInTeacher("teacher");
    const QString cls = LabClass();
    ASSERT_FALSE(cls.isEmpty());
    TxMakeGroupsF window(session(), cls);
    window.show();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Χωρισμός Τάξης Σε Γκρουπ"));
    QStringList filter;
    for (int i = 0; i < window.cbFilter()->count(); ++i) filter.append(window.cbFilter()->itemText(i));
    // The filter offers "Όλα" first, then each existing group of the class.
    EXPECT_EQ(filter, (QStringList{"Όλα", "1", "2", "3"}));
    EXPECT_EQ(window.cbTarget()->currentText(), QStringLiteral("2"));
    const QStringList all = AdminRows(QStringLiteral("select d.stid from dt.classd d join dt.stud s on s.id = d.stid "
                                                     "where d.clid = '") +
                                      cls + QStringLiteral("' order by s.dsc"));
    // The grid lists every student of the class, sorted by student description, matching the order
    // the admin query returns.
    EXPECT_EQ(ColumnTexts(*window.Students(), QStringLiteral("STID")), all);
    EXPECT_EQ(window.lblCount()->text(), QString::number(all.size()));

    // The first three students in grid order; the class has at least four, so these indexes exist.
    const QStringList moving{all[0], all[1], all[2]};
    window.SelectStudents(moving);
    window.MoveSelected();
    // An empty message list means the move raised no error dialog.
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    EXPECT_EQ(GroupsOf(cls, moving), (QStringList{"2", "2", "2"}));
    for (const QString& s : moving) {
        const int row = RowOf(*window.Students(), QStringLiteral("STID"), s);
        // Trimmed because the grid may pad the group code; the check proves the rows were
        // refreshed without reopening the window.
        EXPECT_EQ(RowText(*window.Students(), row, QStringLiteral("GRP")).trimmed(), QStringLiteral("2"));
    }
    // Filtering on group 2 lists exactly its students.
    window.cbFilter()->setCurrentText(QStringLiteral("2"));
    EXPECT_EQ(ColumnTexts(*window.Students(), QStringLiteral("STID")),
              AdminRows(QStringLiteral("select d.stid from dt.classd d join dt.stud s on s.id = d.stid where "
                                       "d.clid = '") +
                        cls + QStringLiteral("' and d.grp = '2' order by s.dsc")));
}

TEST_F(GroupsTest, AMoveIntoAFullGroupIsRefusedWhole) {
    LogInTeacher("teacher");
    const QString cls = LabClass();
    // Group 2 gets room for exactly one more student.
    AdminDo(QStringLiteral("update dt.clgrp set cap1 = cnt1 + 1 where clid = '") + cls + QStringLiteral("' and grp = '2'"));
    TxMakeGroupsF window(session(), cls);
    window.show();
    window.cbFilter()->setCurrentText(QStringLiteral("1"));
    const QStringList inOne = ColumnTexts(*window.Students(), QStringLiteral("STID"));
    ASSERT_GE(inOne.size(), 2);
    window.SelectStudents({inOne[0], inOne[1]});
    window.MoveSelected();
    // Exactly one message, naming the group as full ("πλήρες").
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("πλήρες"))) << messages[0].toStdString();
    // Both students are still in group 1, so neither was moved on its own when the block was
    // refused.
    EXPECT_EQ(GroupsOf(cls, {inOne[0], inOne[1]}), (QStringList{"1", "1"})) << "nothing of the block stays";
    // One student fits.
    messages.clear();
    // The same group now accepts a block of one student.
    window.SelectStudents({inOne[0]});
    window.MoveSelected();
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(GroupsOf(cls, {inOne[0]}), QStringList{"2"});
}

// A teacher listed only on a group may neither move students nor insert a group row.
TEST_F(GroupsTest, AGroupTeacherCannotMoveStudentsNorEditGroups) {
    LogInTeacher("group-teacher");
    // Finds a group whose semicolon-terminated staffids list contains TE00001, in a class with
    // state 1 and a student in group 1.
    const QString cls = Admin(QStringLiteral(
        "select min(c.clid) from dt.clgrp c join dt.class k on k.id = c.clid where position('TE00001;' in "
        "c.staffids) > 0 and k.state = 1 and exists (select 1 from dt.classd d where d.clid = c.clid and d.grp = '1')"));
    ASSERT_FALSE(cls.isEmpty());
    const QString id = Admin(QStringLiteral("select min(id) from dt.classd where clid = '") + cls +
                             QStringLiteral("' and grp = '1'"));
    // The student is first moved to group 2 as admin, so the later check shows whether the
    // session's own update to group 3 took effect.
    AdminDo(QStringLiteral("update dt.classd set grp = '2' where id = ") + id);
    // A refusal may surface as a DbError or as an update that changes nothing; swallowing the
    // error lets the check below decide both cases.
    try {
        ExecStamped(session(), TxMakeGroupsF::MoveStatements({id.toLongLong()}, QStringLiteral("3")), 0);
    } catch (const DbError&) {
    }
    EXPECT_EQ(Admin(QStringLiteral("select grp from dt.classd where id = ") + id), QStringLiteral("2"));
    // Inserting a group as this teacher must throw, and the count check confirms no group 7 row
    // was left behind.
    EXPECT_THROW(ExecStamped(session(),
                             QStringLiteral("insert into CLGRP (CLID, GRP, DSC) values (") + SQLQuote(cls) +
                                 QStringLiteral(", '7', 'x')"),
                             1),
                 DbError);
    EXPECT_EQ(Admin(QStringLiteral("select count(*) from dt.clgrp where clid = '") + cls +
                    QStringLiteral("' and grp = '7'")),
              QStringLiteral("0"));
}

// Adding a group stores it with a key and shows it in the grid; deleting one clears the group of
// its students.
TEST_F(GroupsTest, GroupsAreCreatedAndDeletedWithTheirStudentsFreed) {
    LogInTeacher("teacher");
    const QString cls = LabClass();
    TxEDITGRPSF window(session(), cls);
    window.show();
    EXPECT_EQ(ColumnTexts(*window.Groups(), QStringLiteral("GRP")), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(ShownTitles(*window.Grid()),
              (QStringList{"Γκρουπ", "Περιγραφή", "Σχόλια", "Πλήθος", "CLID", "ID", "STAFFIDS"}));

    window.InsertGroup();
    window.Groups()->SetValue(QStringLiteral("GRP"), QStringLiteral("4"));
    window.Groups()->SetValue(QStringLiteral("DSC"), QStringLiteral("Γκρουπ 4 - Πέμπτη"));
    window.PostGroup();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    // Concatenates class, description and whether id is set, so one row "cls|Γκρουπ 4 -
    // Πέμπτη|true" proves the insert filled all three.
    EXPECT_EQ(AdminRows(QStringLiteral("select clid || '|' || dsc || '|' || (id is not null) from dt.clgrp where "
                                       "clid = '") +
                        cls + QStringLiteral("' and grp = '4'")),
              QStringList{cls + QStringLiteral("|Γκρουπ 4 - Πέμπτη|true")});
    EXPECT_EQ(ColumnTexts(*window.Groups(), QStringLiteral("GRP")), (QStringList{"1", "2", "3", "4"}));
    EXPECT_FALSE(CurrentText(*window.Groups(), QStringLiteral("ID")).isEmpty()) << "read back with its key";

    // Deleting group 1 frees its students.
    const QStringList inOne = AdminRows(QStringLiteral("select stid from dt.classd where clid = '") + cls +
                                        QStringLiteral("' and grp = '1' order by stid"));
    ASSERT_FALSE(inOne.isEmpty());
    ASSERT_TRUE(window.Groups()->Locate(QStringLiteral("GRP"), QStringLiteral("1")));
    // The answer is queued before DeleteGroup so its confirmation question is answered yes.
    AnswerNextQuestion(true);
    window.DeleteGroup();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    EXPECT_EQ(ColumnTexts(*window.Groups(), QStringLiteral("GRP")), (QStringList{"2", "3", "4"}));
    // Each freed student reads back as an empty string through the coalesce in GroupsOf.
    EXPECT_EQ(GroupsOf(cls, inOne), QStringList(inOne.size(), QString()));
    // Also checks that grpid was cleared for every freed student, matching ids from the
    // comma-joined list.
    EXPECT_EQ(Admin(QStringLiteral("select count(*) from dt.classd where clid = '") + cls +
                    QStringLiteral("' and stid = any(string_to_array('") + inOne.join(u',') +
                    QStringLiteral("', ',')) and grpid is null")),
              QString::number(inOne.size()));
}

// Teachers added through the staff picker, or removed from the list, are stored only once the
// group is posted.
TEST_F(GroupsTest, TeachersOfAGroupAreAddedAndRemoved) {
    LogInTeacher("teacher");
    const QString cls = LabClass();
    TxEDITGRPSF window(session(), cls);
    window.show();
    ASSERT_TRUE(window.Groups()->Locate(QStringLiteral("GRP"), QStringLiteral("2")));
    // Group 2 starts with a single teacher, TE00001, shown as code, dash and description.
    ASSERT_EQ(window.Teachers()->count(), 1);
    EXPECT_EQ(window.Teachers()->item(0)->text(),
              QStringLiteral("TE00001-") + Admin(QStringLiteral("select dsc from dt.staff where id = 'TE00001'")));
    // "+" picks him from the staff list.
    DriveNextModal([](QDialog* dialog) {
        auto* pick = qobject_cast<TxPickStaffF*>(dialog);
        if (pick == nullptr || !pick->Staff()->Active()) return false;
        pick->LoadStaff(QStringLiteral("TM00002"));
        if (pick->ChosenCode() != QLatin1String("TM00002")) return false;
        dialog->accept();
        return true;
    });
    // Opens the picker modally; the handler above answers it.
    window.AddTeacherClick();
    EXPECT_EQ(window.Teachers()->count(), 2);
    // The list change reaches dt.clgrp only when the group is posted.
    window.PostGroup();
    const auto stored = [&] {
        return Admin(QStringLiteral("select staffids from dt.clgrp where clid = '") + cls +
                     QStringLiteral("' and grp = '2'"));
    };
    // Codes are stored in the order added, each followed by a semicolon.
    EXPECT_EQ(stored(), QStringLiteral("TE00001;TM00002;"));
    // Row 0 holds TE00001, so removing it leaves only the added teacher.
    window.Teachers()->setCurrentRow(0);
    window.RemoveTeacherClick();
    window.PostGroup();
    EXPECT_EQ(stored(), QStringLiteral("TM00002;"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
}

// Saves a screenshot of the split window and checks that the grid shows exactly two titled
// columns, none of them cut.
TEST_F(GroupsTest, ScreenshotGroupSplitWithReadableColumns) {
    LogInTeacher("teacher");
    const QString cls = LabClass();
    TxMakeGroupsF window(session(), cls);
    // A fixed window size keeps the screenshot and the column-width check repeatable.
    window.resize(900, 700);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    SaveScreenshot(window, QStringLiteral("group-split"));
    ASSERT_GT(window.Grid()->model()->rowCount(), 0);
    EXPECT_EQ(ShownTitles(*window.Grid()), (QStringList{"Ονοματεπώνυμο", "Γκρουπ"}));
    // On failure, the names CutColumns returns are printed joined by commas.
    EXPECT_TRUE(CutColumns(*window.Grid()).isEmpty()) << CutColumns(*window.Grid()).join(u',').toStdString();
}

}  // namespace
}  // namespace velmora::testing
