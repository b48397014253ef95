// Laboratory group choice: the student's grouped classes and the move to
// another group of a class, with the refusals of the client and the server.
#include <QLineEdit>
#include <QPushButton>

#include "controls/data_grid.h"
#include "data/field_access.h"
#include "data/query_dataset.h"
#include "domain/records.h"
#include "student/labgroups_window.h"
#include "student/student_windows.h"
#include "views_support.h"

namespace velmora::testing {
namespace {

// The refusal texts of the picker. The tests compare them exactly or look for them inside a longer
// server message.
const QString kOwnGroup = QStringLiteral("Είστε ήδη γραμμένος στο επιλεγμένο γκρουπ!");
const QString kClosedGroup = QStringLiteral("Το επιλεγμένο γκρουπ δεν είναι ενεργό!");
const QString kFullGroup = QStringLiteral("Το επιλεγμένο γκρούπ είναι πλήρες!");

class LabGroupsTest : public StudentViewsTest {
protected:
    // The department's current registration period, which both windows filter their classes by.
    QString Period() { return DeptOb(session()).GetValue(QStringLiteral("REG_PERIOD")); }
    // Gives 0 when the student has no declaration of that class, because toInt fails on empty
    // text.
    int DeclarationOf(const QString& classCode) {
        return Admin(QStringLiteral("select id from dt.classd where stid = '%1' and clid = '%2'").arg(me, classCode))
            .toInt();
    }
    // Combines both group columns, for example "2/DE2613012-2", so a single comparison checks that
    // they agree.
    QString GroupOf(const QString& classCode) {
        return Admin(QStringLiteral("select grp || '/' || grpid from dt.classd where stid = '%1' and clid = '%2'")
                         .arg(me, classCode));
    }
    // Another student of the class moves from group 1 to the group.
    QString MoveOtherStudentSql(const QString& classCode, const QString& group) {
        // The group id is built as class code, a dash, then the group. For class DE2613012 and
        // group 2 this sets grp '2' and grpid 'DE2613012-2'. It moves every other student who is
        // in group 1 of that class.
        return QStringLiteral(
                   "update dt.classd set grp = '%2', grpid = '%1-%2' where clid = '%1' and grpid = '%1-1' "
                   "and stid <> 'DE00002'")
            .arg(classCode, group);
    }
    // Shows the picker without running it modally, so tests can call ChangeGroup directly.
    // Ownership passes to the caller.
    std::unique_ptr<TxPickGroupF> Picker(const QString& classCode, const QString& currentGroup) {
        auto picker = std::make_unique<TxPickGroupF>(session(), me, Period(), classCode, 3, DeclarationOf(classCode),
                                                     QStringLiteral("Μάθημα ") + classCode, currentGroup);
        picker->show();
        return picker;
    }
};

TEST_F(LabGroupsTest, ListsTheDeclaredClassesOfThePeriodThatHaveAGroup) {
    LogInStudent("student");
    TxDHLGRPF window(session(), me, Period());
    window.show();
    // Sorted because the window's row order is not part of what is checked here.
    QStringList classes = ColumnTexts(*window.List(), QStringLiteral("CLID"));
    classes.sort();
    // A class counts if the student's declaration has a group id and the class belongs to
    // department DE's current registration period.
    const QStringList expected = AdminRows(QStringLiteral(
        "select c1.clid from dt.classd c1 join dt.class c2 on c2.id = c1.clid where c1.stid = 'DE00002' "
        "and c1.grpid is not null and c2.perid = (select reg_period from dt.dept where id = 'DE') order by 1"));
    // The data is expected to hold exactly two such classes, and the main window test relies on
    // that same count.
    ASSERT_EQ(expected.size(), 2);
    EXPECT_EQ(classes, expected);
    EXPECT_EQ(ShownTitles(*window.Grid()),
              (QStringList{QStringLiteral("Τάξη"), QStringLiteral("Τελ"), QStringLiteral("Περιγραφή Μαθήματος"),
                           QStringLiteral("Γκρουπ"), QStringLiteral("Περιγραφή Γκρουπ")}));
    // Classes with several groups have their name on lime.
    EXPECT_EQ(CellColour(*window.Grid(), 0, QStringLiteral("CL_NAME")), cell::kLime);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

TEST_F(LabGroupsTest, AClassWithASingleGroupCannotBeChanged) {
    LogInStudent("student");
    // Setting a class to one group turns its name yellow and makes ChangeClick refuse with an
    // error.
    AdminDo(QStringLiteral("update dt.class set grpcnt = 1 where id = 'DE2613022'"));
    TxDHLGRPF window(session(), me, Period());
    window.show();
    ASSERT_TRUE(window.List()->Locate(QStringLiteral("CLID"), QStringLiteral("DE2613022")));
    EXPECT_EQ(CellColour(*window.Grid(), window.List()->RecNo(), QStringLiteral("CL_NAME")), cell::kYellow);
    window.ChangeClick();
    EXPECT_EQ(messages, QStringList{QStringLiteral("Σφάλμα! Δεν υπάρχουν διαθέσιμα γκρουπ στην τάξη αυτή!")});
}

TEST_F(LabGroupsTest, AStudentWithoutGroupedClassesSeesAnEmptyListAndChangeDoesNothing) {
    LogInStudent("student");
    // A period with no classes gives an open but empty list. Change then does nothing and shows no
    // message.
    TxDHLGRPF window(session(), me, QStringLiteral("199"));
    window.show();
    EXPECT_TRUE(window.List()->Active());
    EXPECT_EQ(window.List()->RecordCount(), 0);
    window.ChangeClick();
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(LabGroupsTest, ChangeMovesTheStudentThroughThePickerAndReloadsTheList) {
    LogInStudent("student");
    TxDHLGRPF window(session(), me, Period());
    window.show();
    ASSERT_TRUE(window.List()->Locate(QStringLiteral("CLID"), QStringLiteral("DE2613012")));
    QString pickerClass;
    // Waits until the picker's groups are open. It then picks group 2 and presses OK, which is
    // what closes the modal picker.
    DriveNextModal([&](QDialog* dialog) {
        auto* picker = qobject_cast<TxPickGroupF*>(dialog);
        if (picker == nullptr || !picker->Groups()->Active()) return false;
        pickerClass = picker->edClass()->text();
        // The student's own group is marked.
        picker->Groups()->Locate(QStringLiteral("GRP"), QStringLiteral("1"));
        EXPECT_EQ(CellColour(*picker->Grid(), picker->Groups()->RecNo(), QStringLiteral("GRP")), cell::kAqua);
        picker->Groups()->Locate(QStringLiteral("GRP"), QStringLiteral("2"));
        picker->OKBtn()->click();
        return true;
    });
    window.btnChange()->click();
    // The move is checked in the database after the picker returns, and then through the reloaded
    // list.
    EXPECT_EQ(GroupOf(QStringLiteral("DE2613012")), QStringLiteral("2/DE2613012-2"));
    EXPECT_FALSE(pickerClass.isEmpty());
    ASSERT_TRUE(window.List()->Locate(QStringLiteral("CLID"), QStringLiteral("DE2613012")));
    EXPECT_EQ(FieldStr(*window.List(), QStringLiteral("GRP")), QStringLiteral("2"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

// One successful move: the class, the target group, and an optional setup statement.
struct MoveCase {
    const char* name;
    const char* classCode;
    const char* group;
    const char* setup;  // admin statement before the picker loads; may be empty
};
// Lets gtest print the case name instead of the raw bytes of the struct.
inline void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }

class LabGroupMoveTest : public LabGroupsTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(LabGroupMoveTest, MovesToTheGroupAndClosesWithOk) {
    const MoveCase& c = GetParam();
    LogInStudent("student");
    // An empty setup string is detected by its first character and skipped.
    if (*c.setup) AdminDo(QString::fromUtf8(c.setup));
    const QString classCode = QString::fromLatin1(c.classCode);
    const QString group = QString::fromLatin1(c.group);
    // The group's count is read before the move because a successful move must raise it by exactly
    // one.
    const QString countBefore =
        Admin(QStringLiteral("select cnt1 from dt.clgrp where id = '%1-%2'").arg(classCode, group));
    // Every case starts from group 1, the student's group in these classes.
    auto picker = Picker(classCode, QStringLiteral("1"));
    ASSERT_TRUE(picker->Groups()->Locate(QStringLiteral("GRP"), group));
    picker->ChangeGroup();
    EXPECT_EQ(picker->result(), QDialog::Accepted);
    EXPECT_FALSE(picker->isVisible());
    EXPECT_EQ(GroupOf(classCode), group + QLatin1Char('/') + classCode + QLatin1Char('-') + group);
    EXPECT_EQ(Admin(QStringLiteral("select cnt1 from dt.clgrp where id = '%1-%2'").arg(classCode, group)).toInt(),
              countBefore.toInt() + 1);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

// The second case sets the target group's capacity to 0, and the move must still succeed.
INSTANTIATE_TEST_SUITE_P(Cases, LabGroupMoveTest,
                         ::testing::Values(MoveCase{"OpenGroupWithRoom", "DE2613012", "2", ""},
                                           MoveCase{"CapacityZeroIsUnlimited", "DE2613022", "2",
                                                    "update dt.clgrp set cap1 = 0 where id = 'DE2613022-2'"}),
                         [](const ::testing::TestParamInfo<MoveCase>& info) { return std::string(info.param.name); });

// One refused move. Setup that runs before the picker loads gives a refusal by the client; setup
// that runs after it leaves the list stale, so the server refuses instead.
struct RefusalCase {
    const char* name;
    const char* classCode;
    const char* group;
    const char* setupBefore;  // admin statements before the picker loads (";"-separated)
    const char* setupAfter;   // ... after it loaded: the list the student sees is stale
    QString message;          // contained in the message shown
    bool refusedByClient;     // refused before anything is sent (the list is then read again)
};
inline void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class LabGroupRefusalTest : public LabGroupsTest, public ::testing::WithParamInterface<RefusalCase> {
protected:
    // Splits on every ';' and skips empty parts, so an empty string runs nothing. A ';' inside a
    // quoted value would also be split.
    void RunAll(const char* statements) {
        for (const QString& sql : QString::fromUtf8(statements).split(QLatin1Char(';'), Qt::SkipEmptyParts))
            AdminDo(sql);
    }
};

TEST_P(LabGroupRefusalTest, SaysWhyAndStaysOpenInTheOldGroup) {
    const RefusalCase& c = GetParam();
    LogInStudent("student");
    const QString classCode = QString::fromLatin1(c.classCode);
    // Taken before any setup. The setups only move other students or change the groups, so the
    // student's own group must still match this afterwards.
    const QString before = GroupOf(classCode);
    RunAll(c.setupBefore);
    auto picker = Picker(classCode, QStringLiteral("1"));
    ASSERT_TRUE(picker->Groups()->Locate(QStringLiteral("GRP"), QString::fromLatin1(c.group)));
    RunAll(c.setupAfter);
    // Changed after the picker loaded. The picker only shows this text if it reads the groups
    // again after the refusal, and that read is what the last check tests.
    AdminDo(QStringLiteral("update dt.clgrp set dsc = 'read again' where clid = '%1' and grp = '2'").arg(classCode));
    picker->ChangeGroup();
    ASSERT_EQ(messages.size(), 1) << messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(messages[0].contains(c.message)) << messages[0].toStdString();
    // A refusal leaves the picker open and not accepted.
    EXPECT_TRUE(picker->isVisible());
    EXPECT_NE(picker->result(), QDialog::Accepted);
    EXPECT_EQ(GroupOf(classCode), before);
    ASSERT_TRUE(picker->Groups()->Locate(QStringLiteral("GRP"), QStringLiteral("2")));
    // The new description shows only when the case is a client refusal, so the server refusals
    // leave the list as it was loaded.
    EXPECT_EQ(FieldStr(*picker->Groups(), QStringLiteral("DSC")) == QLatin1String("read again"), c.refusedByClient);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LabGroupRefusalTest,
    ::testing::Values(
        RefusalCase{"OwnGroup", "DE2613012", "1", "", "", kOwnGroup, true},
        RefusalCase{"ClosedGroup", "DE2613012", "3", "", "", kClosedGroup, true},
        RefusalCase{"FullGroup", "DE2613022", "2",
                    "update dt.classd set grp = '2', grpid = 'DE2613022-2' where clid = 'DE2613022' and "
                    "grpid = 'DE2613022-1' and stid <> 'DE00002';update dt.clgrp set cap1 = 1 where id = 'DE2613022-2'",
                    "", kFullGroup, true},
        // The list was read before other students filled or closed the group:
        // the server refuses with its own message.
        RefusalCase{"FilledMeanwhileRefusedByTheServer", "DE2613022", "2", "",
                    "update dt.classd set grp = '2', grpid = 'DE2613022-2' where clid = 'DE2613022' and "
                    "grpid = 'DE2613022-1' and stid <> 'DE00002';update dt.clgrp set cap1 = 1 where id = 'DE2613022-2'",
                    kFullGroup, false},
        RefusalCase{"ClosedMeanwhileRefusedByTheServer", "DE2613022", "2", "",
                    "update dt.clgrp set actv1 = '0' where id = 'DE2613022-2'", kClosedGroup, false}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

// Picking the student's own group is refused by the client, and that refusal re-reads the groups.
// Because another student moved into group 2 after loading, group 2's count then reads 1.
TEST_F(LabGroupsTest, ARefusalReloadsTheGroupsSoNewCountsShow) {
    LogInStudent("student");
    auto picker = Picker(QStringLiteral("DE2613022"), QStringLiteral("1"));
    ASSERT_TRUE(picker->Groups()->Locate(QStringLiteral("GRP"), QStringLiteral("1")));
    AdminDo(MoveOtherStudentSql(QStringLiteral("DE2613022"), QStringLiteral("2")));
    picker->ChangeGroup();
    EXPECT_EQ(messages, QStringList{kOwnGroup});
    ASSERT_TRUE(picker->Groups()->Locate(QStringLiteral("GRP"), QStringLiteral("2")));
    EXPECT_EQ(FieldInt(*picker->Groups(), QStringLiteral("CNT1")), 1);
}

TEST_F(LabGroupsTest, PickerColoursClosedAndFullGroups) {
    LogInStudent("student");
    auto picker = Picker(QStringLiteral("DE2613012"), QStringLiteral("1"));
    TETASTA& groups = *picker->Groups();
    // The data gives this class exactly three groups, and the checks below use their row positions
    // 0, 1 and 2.
    ASSERT_EQ(groups.RecordCount(), 3);
    // Group 1 is full, group 2 has room, group 3 is closed.
    EXPECT_EQ(CellColour(*picker->Grid(), 0, QStringLiteral("CAP1")), cell::kFuchsia);
    EXPECT_EQ(CellColour(*picker->Grid(), 1, QStringLiteral("CAP1")), cell::kLime);
    EXPECT_EQ(CellColour(*picker->Grid(), 2, QStringLiteral("DSC")), cell::kFuchsia);
    EXPECT_EQ(CellColour(*picker->Grid(), 1, QStringLiteral("DSC")), QColor());
    EXPECT_EQ(ShownTitles(*picker->Grid()),
              (QStringList{QStringLiteral("Κωδ"), QStringLiteral("Περιγραφή Γκρουπ"), QStringLiteral("Δηλ"),
                           QStringLiteral("Χωρητ"), QStringLiteral("Εν")}));
}

}  // namespace
}  // namespace velmora::testing
