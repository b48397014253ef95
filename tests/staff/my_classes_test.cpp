// My classes: the class list of a responsible teacher and of a teacher of
// groups only, its colours, the ownership refusals, the print calls, the
// group choice and the class information window.
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "app/window_libraries.h"
#include "controls/print_hooks.h"
#include "data/query_dataset.h"
#include "domain/staff_rules.h"
#include "shell/connection.h"
#include "shell/main_window.h"
#include "staff/grade_entry.h"
#include "staff/my_classes.h"
#include "staff/staff_windows.h"
#include "staff_support.h"

namespace velmora::testing {
namespace {

// The classes the window must list, by an independent statement.
QString ExpectedClassesSql(const QString& staff, bool onlyActive) {
    // A class counts when the staff member is its responsible teacher, or when the id followed by
    // ';' appears in the staffids list of one of its groups. position() is a plain substring
    // search, so a '_' in a list matches only itself. For "TE00001" the search text is "TE00001;".
    // The order by id matches the order the grid is compared in.
    return QStringLiteral("select id from dt.class where (staffid = '") + staff +
           QStringLiteral("' or id in (select clid from dt.clgrp where position('") + staff +
           QStringLiteral(";' in staffids) > 0))") + (onlyActive ? QStringLiteral(" and isactive = '1'") : QString()) +
           QStringLiteral(" order by id");
}

// Adds nothing to StaffWindowsTest: each test logs in through it and reads the server through its
// Admin helpers.
class MyClassesTest : public StaffWindowsTest {};

TEST_F(MyClassesTest, AResponsibleTeacherSeesHisClassesWithHisDepartmentCellsLime) {
    LogInTeacher("teacher");
    TxQV3GroupsF window(session());
    window.show();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Οι τάξεις μου"));
    // The window opens filtered to active classes, which is why the expected list below uses
    // onlyActive = true.
    ASSERT_TRUE(window.cbOnlyActive()->isChecked());
    const QStringList expected = AdminRows(ExpectedClassesSql(me, true));
    // More than ten rows are required, so the comparison below covers a real list and not an empty
    // or tiny one.
    ASSERT_GT(expected.size(), 10);
    // The whole ID column is compared in order, so both a missing class and a wrong order fail.
    EXPECT_EQ(ColumnTexts(*window.Classes(), QStringLiteral("ID")), expected);
    // Only the visible titles count, left to right, so a reordered or newly shown column fails.
    EXPECT_EQ(ShownTitles(*window.Grid()),
              (QStringList{"Τμήμα", "Περίοδος", "Μάθημα", "Αρ.Δηλ.", "Προθ.Παρ.Πρ", "Ημ.Παρ.Πρ", "Προθ.Παρ.Α'",
                           "Ημ.Παρ.Α'", "Προθ.Παρ.Β'", "Ημ.Παρ.Β'", "Ημ.Παρ.Τελ", "ID", "CALLGRP", "CEDGRP"}));
    // The teacher is responsible for every listed class, so each row's FDEPTSNAME cell must be
    // lime.
    for (int row = 0; row < window.Classes()->RecordCount(); ++row)
        EXPECT_EQ(CellColour(*window.Grid(), row, QStringLiteral("FDEPTSNAME")), staffcell::kLime) << row;

    // Unchecking adds the withdrawn class, its title fuchsia.
    window.cbOnlyActive()->click();
    // Without the active filter, the list must equal the unfiltered statement, which is a superset
    // of the active one.
    const QStringList all = AdminRows(ExpectedClassesSql(me, false));
    EXPECT_EQ(ColumnTexts(*window.Classes(), QStringLiteral("ID")), all);
    // Picks the lowest-id withdrawn class of this teacher. The assert that follows needs the demo
    // data to hold one.
    const QString inactive = Admin(QStringLiteral("select min(id) from dt.class where staffid = '") + me +
                                   QStringLiteral("' and isactive = '0'"));
    ASSERT_FALSE(inactive.isEmpty());
    // A negative row means the class is not in the grid.
    const int row = RowOf(*window.Classes(), QStringLiteral("ID"), inactive);
    ASSERT_GE(row, 0);
    EXPECT_EQ(CellColour(*window.Grid(), row, QStringLiteral("NAME")), staffcell::kFuchsia);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
}

// The group teacher owns none of the listed classes, so each of his classes comes from the clgrp
// branch of the statement.
TEST_F(MyClassesTest, AGroupTeacherSeesOnlyTheClassesOfHisGroupsAndMayNotSplitThem) {
    LogInTeacher("group-teacher");
    TxQV3GroupsF window(session());
    window.show();
    const QStringList expected = AdminRows(ExpectedClassesSql(me, true));
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(ColumnTexts(*window.Classes(), QStringLiteral("ID")), expected);
    // None is his own: no lime cell; his groups are "2" of every class.
    for (int row = 0; row < window.Classes()->RecordCount(); ++row) {
        // An invalid colour means no background was set on the cell.
        EXPECT_FALSE(CellColour(*window.Grid(), row, QStringLiteral("FDEPTSNAME")).isValid());
        EXPECT_EQ(ColumnTexts(*window.Classes(), QStringLiteral("CEDGRP"))[row], QStringLiteral("2"));
    }
    // Makes the first record current. It is expected[0], because both lists are ordered by id, so
    // the owner queried next belongs to the selected class.
    window.Classes()->First();
    const QString owner = Admin(QStringLiteral("select staffid from dt.class where id = '") + expected[0] + u'\'');
    window.GroupSplitClick();
    window.DefinitivePrintClick();
    // Each refused action adds one message, in click order. Both name the class's responsible
    // teacher.
    EXPECT_EQ(messages, (QStringList{OnlyResponsibleText(owner), OnlyResponsibleText(owner)}));
}

// 'TE_0001;' would match TE00001 if the list were searched as a LIKE pattern, because '_' matches
// any single character.
TEST_F(MyClassesTest, APatternCharacterInAGroupTeacherListMatchesOnlyItself) {
    // A list holding "TE_0001;" must not make TE00001 a teacher of that class.
    const QString cls = Admin(QStringLiteral("select min(id) from dt.class where staffid = 'TM00002' and "
                                             "isactive = '1' and id not in (select clid from dt.clgrp "
                                             "where staffids like '%TE00001;%')"));
    AdminDo(QStringLiteral("insert into dt.clgrp (id, clid, grp, dsc, staffids, cap1, actv1) values ('X-9', '") + cls +
            QStringLiteral("', '9', 'x', 'TE_0001;', 0, '1')"));
    LogInTeacher("group-teacher");
    TxQV3GroupsF window(session());
    window.show();
    // Both checks are needed: the class must be absent, and the rest of the list must equal the
    // independent statement.
    EXPECT_FALSE(ColumnTexts(*window.Classes(), QStringLiteral("ID")).contains(cls));
    EXPECT_EQ(ColumnTexts(*window.Classes(), QStringLiteral("ID")), AdminRows(ExpectedClassesSql(me, true)));
}

TEST_F(MyClassesTest, TheGradeButtonsOpenTheGradeWindowsOnTheTeachersOwnGroup) {
    LogInTeacher("group-teacher");
    TxQV3GroupsF window(session());
    window.show();
    // This is the lowest-id active class in state 1 with a group whose staffids list holds
    // "TE00001;".
    const QString cls = Admin(QStringLiteral(
        "select min(c.id) from dt.class c join dt.clgrp g on g.clid = c.id where c.state = 1 and c.isactive = '1' "
        "and position('TE00001;' in g.staffids) > 0"));
    ASSERT_TRUE(window.Classes()->Locate(QStringLiteral("ID"), cls));
    // CALLGRP holds every group of the class, while the teacher's own group, checked below, is
    // only "2".
    EXPECT_EQ(CurrentText(*window.Classes(), QStringLiteral("CALLGRP")), QStringLiteral("1,2,3"));
    QString opened;
    QString groups;
    // The handler accepts only a grade entry dialog whose list is already open. It records the
    // dialog's object name and group field, then rejects it so the modal call returns.
    DriveNextModal([&](QDialog* dialog) {
        auto* entry = qobject_cast<TQV3InDEG1F*>(dialog);
        if (entry == nullptr || !entry->List()->Active()) return false;
        opened = entry->objectName();
        groups = entry->edGroups()->text();
        dialog->reject();
        return true;
    });
    window.GradeEntryClick();  // a laboratory class: the list loads at once
    EXPECT_EQ(opened, QStringLiteral("TQV3InDEG1F"));
    // The dialog gets the teacher's own group "2", not all of CALLGRP.
    EXPECT_EQ(groups, QStringLiteral("2"));
}

TEST_F(MyClassesTest, PrintsGoToThePrintServiceOrSayItIsNotAvailable) {
    LogInTeacher("teacher");
    TxQV3GroupsF window(session());
    window.show();
    const QString cls = GradingClass(me, false);
    ASSERT_TRUE(window.Classes()->Locate(QStringLiteral("ID"), cls));
    // With no printGradeSheet hook installed, the draft print only reports that printing is not
    // available.
    window.DraftPrintClick();
    EXPECT_EQ(messages, QStringList{PrintingNotAvailableText()});
    messages.clear();

    QList<std::pair<QString, int>> sheets;
    // Each call the window makes is recorded as its class code and sheet kind.
    session().Services().printGradeSheet = [&sheets](const Session&, const QString& code, int kind) {
        sheets.append({code, kind});
    };
    // Now the hook is set, so this call records {cls, 1} and adds no message.
    window.DraftPrintClick();
    ASSERT_TRUE(window.Classes()->Locate(QStringLiteral("ID"), cls));
    // Before the final delivery the definitive sheet is refused.
    window.DefinitivePrintClick();
    EXPECT_EQ(messages, QStringList{FinalNotDeliveredText()});
    // A class of this teacher with dt0 set counts as delivered.
    const QString delivered = Admin(QStringLiteral("select min(id) from dt.class where staffid = '") + me +
                                    QStringLiteral("' and dt0 is not null and isactive = '1'"));
    ASSERT_FALSE(delivered.isEmpty());
    ASSERT_TRUE(window.Classes()->Locate(QStringLiteral("ID"), delivered));
    window.DefinitivePrintClick();
    // Kind 1 is the draft sheet and kind 2 the definitive one. The refused print at cls left no
    // entry.
    EXPECT_EQ(sheets, (QList<std::pair<QString, int>>{{cls, 1}, {delivered, 2}}));
}

TEST_F(MyClassesTest, GroupDialogListsTheGroupsAndAnswersTheCheckedOnes) {
    WindowTestApp();
    // With groups "1,2" and the answer "*", the list holds the first item for "*" followed by one
    // item per group, three in all. "*" leaves the first item checked.
    TPickGroupF dialog(QStringLiteral("1,2"), QStringLiteral("*"));
    ASSERT_EQ(dialog.List()->count(), 3);
    EXPECT_EQ(dialog.List()->item(0)->text(), QStringLiteral("Όλα όσα με αφορούν"));
    EXPECT_EQ(dialog.List()->item(0)->checkState(), Qt::Checked);
    dialog.List()->item(0)->setCheckState(Qt::Unchecked);
    dialog.List()->item(1)->setCheckState(Qt::Checked);
    dialog.List()->item(2)->setCheckState(Qt::Checked);
    dialog.OkClick();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Unchecking the first item and checking both groups answers with the groups joined by commas.
    EXPECT_EQ(dialog.ChosenGroups(), QStringLiteral("1,2"));

    // Through the grade button's choice: "1"/"1" opens no dialog; "*" with
    // two groups asks and the first item keeps the teacher's own text.
    EXPECT_EQ(ChooseGradeGroups(QStringLiteral("1"), QStringLiteral("1")), QStringLiteral("*"));
    // The handler presses OK without touching the checks, so the first item stays checked and the
    // answer is "*".
    DriveNextModal([](QDialog* d) {
        auto* pick = qobject_cast<TPickGroupF*>(d);
        if (pick == nullptr) return false;
        pick->OkClick();
        return true;
    });
    EXPECT_EQ(ChooseGradeGroups(QStringLiteral("1,2"), QStringLiteral("*")), QStringLiteral("*"));
}

TEST_F(MyClassesTest, ClassInformationShowsTheClassRow) {
    LogInTeacher("teacher");
    const QString cls = GradingClass(me, false);
    ASSERT_FALSE(cls.isEmpty());
    TQV3CLInfo1F window(session(), cls);
    window.show();
    // One independent row joins the class to its department, staff member, calculation type and
    // state, with fields separated by '|'. Split, it gives v[0] to v[6] in that order.
    const QStringList row = AdminRows(
        QStringLiteral("select c.name || '|' || c.deptid || '|' || d.name || '|' || c.staffid || '|' || s.dsc || '|' "
                       "|| q.dscbig || '|' || st.dsc from dt.class c join dt.dept d on d.id = c.deptid join dt.staff s "
                       "on s.id = c.staffid join dt.qcalctyp q on q.id = c.calctyp join dt.qclass_state st on "
                       "st.id = c.state where c.id = '") +
        cls + u'\'');
    // The joins are inner, so a class missing any of these rows gives zero rows and fails here.
    ASSERT_EQ(row.size(), 1);
    const QStringList v = row[0].split(u'|');
    EXPECT_EQ(window.Shown(QStringLiteral("ID")), cls);
    EXPECT_EQ(window.Shown(QStringLiteral("NAME")), v[0]);
    EXPECT_EQ(window.Shown(QStringLiteral("DEPTID")), v[1]);
    EXPECT_EQ(window.Shown(QStringLiteral("DEPTNAME")), v[2]);
    EXPECT_EQ(window.Shown(QStringLiteral("STAFFID")), v[3]);
    EXPECT_EQ(window.Shown(QStringLiteral("STAFFNAME")), v[4]);
    EXPECT_EQ(window.CalcText(), v[5]);
    EXPECT_EQ(window.StateText(), v[6]);
    // GradingClass only returns classes with isactive = '1'.
    EXPECT_TRUE(window.ActiveChecked());
    EXPECT_TRUE(window.YearLine().contains(QStringLiteral(" ΕΤΟΣ:")));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
}

// The program's own session, with the window libraries installed as the
// program installs them.
class MainButtonTest : public StaffWindowsTest {
protected:
    // The static_cast in the test below is valid only because this override builds a
    // ClientSession.
    std::unique_ptr<Session> MakeSession() override { return std::make_unique<ClientSession>(); }
};

TEST_F(MainButtonTest, TheMainWindowsStaffButtonOpensMyClasses) {
    LogInTeacher("teacher");
    auto& client = static_cast<ClientSession&>(session());
    // The libraries are registered before the main window is built and its button clicked.
    RegisterWindowLibraries(client);
    TMainF main(client);
    QString opened;
    int rows = -1;
    // Waits for a TxQV3GroupsF whose class list is open, records its name and row count, then
    // rejects it so the click returns.
    DriveNextModal([&](QDialog* dialog) {
        auto* w = qobject_cast<TxQV3GroupsF*>(dialog);
        if (w == nullptr || !w->Classes()->Active()) return false;
        opened = w->objectName();
        rows = w->Classes()->RecordCount();
        dialog->reject();
        return true;
    });
    main.MyClasses()->click();
    EXPECT_EQ(opened, QStringLiteral("TxQV3GroupsF"));
    // The window opened from the main window must list as many classes as the independent
    // statement gives for the active filter.
    EXPECT_EQ(rows, AdminRows(ExpectedClassesSql(me, true)).size());
}

TEST_F(MyClassesTest, ScreenshotMyClassesWithReadableColumns) {
    LogInTeacher("teacher");
    TxQV3GroupsF window(session());
    // The fixed size is the one the cut-column check is judged at.
    window.resize(1280, 860);
    window.show();
    // Waits until the window is on screen, so the grab and the column widths reflect a painted
    // window.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    SaveScreenshot(window, QStringLiteral("my-classes"));
    ASSERT_GT(window.Grid()->model()->rowCount(), 0);
    // CutColumns names the columns whose text does not fit. The list is printed when the check
    // fails.
    EXPECT_TRUE(CutColumns(*window.Grid()).isEmpty()) << CutColumns(*window.Grid()).join(u',').toStdString();
}

}  // namespace
}  // namespace velmora::testing
