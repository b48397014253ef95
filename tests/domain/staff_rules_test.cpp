// The teaching staff's rules: group texts and their SQL conditions, the
// group choice, group teacher lists, registration numbers, paper grades and
// delivery deadlines.
#include <gtest/gtest.h>

#include <ostream>

#include "domain/staff_rules.h"
#include "domain_test_support.h"

namespace velmora {
namespace {

// groups is the typed list of group names, and expected is the SQL fragment, which is empty when
// no filter applies.
struct ConditionCase {
    const char* groups;
    const char* expected;
};
// gtest prints this in place of the raw struct when a case fails.
void PrintTo(const ConditionCase& c, std::ostream* os) { *os << "groups '" << c.groups << "'"; }

class GroupConditionTest : public ::testing::TestWithParam<ConditionCase> {};

// "*", an empty text and a text of only separators and spaces give no condition; one name gives an
// equality and several give an IN list. Each name is quoted with its inner quotes doubled, so "x')
// or ('1'='1" ends up as one literal rather than extra SQL.
TEST_P(GroupConditionTest, QuotesEveryName) {
    EXPECT_EQ(GroupCondition(QString::fromUtf8(GetParam().groups), QStringLiteral("c1.GRP")),
              QString::fromUtf8(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, GroupConditionTest,
    ::testing::Values(ConditionCase{"*", ""}, ConditionCase{"", ""}, ConditionCase{" , ", ""},
                      ConditionCase{"2", " (c1.GRP='2') "}, ConditionCase{"1,3", " ( c1.GRP IN ( '1','3' ) ) "},
                      // A quote inside a name stays inside its literal.
                      ConditionCase{"A'B", " (c1.GRP='A''B') "},
                      ConditionCase{"x') or ('1'='1", " (c1.GRP='x'') or (''1''=''1') "},
                      ConditionCase{"1,O'X", " ( c1.GRP IN ( '1','O''X' ) ) "}));

// The login appears twice: as a quoted literal compared with STAFFID, and inside a LIKE pattern
// over the semicolon-terminated STAFFIDS list. In the pattern, %, _ and the escape character ! are
// each prefixed with !, so "A'%_!" becomes "A''!%!_!!" and matches only that login. The second
// argument adds the ISACTIVE filter.
TEST(MyClassesSqlTest, TheLoginIsQuotedAndItsPatternCharactersMatchOnlyThemselves) {
    const QString sql = MyClassesSQL(QStringLiteral("TM00001"), true);
    EXPECT_EQ(sql, QStringLiteral("select c1.*, F_DEPT_SNAME(c1.DEPTID) as FDEPTSNAME, F_PERDSC(c1.PERID, c1.DEPTID) "
                                  "as FPERDSC   ,F_CLGRP_GET1(ID) as cALLGRP, F_CLGRP_GET1(ID,1,'TM00001') as cEDGRP "
                                  "  from CLASS c1  where (STAFFID='TM00001'  or c1.ID in (select CLID from CLGRP "
                                  "where STAFFIDS like '%TM00001;%' escape '!') ) and c1.ISACTIVE='1'  order by ID"));
    EXPECT_FALSE(MyClassesSQL(QStringLiteral("TM00001"), false).contains(QStringLiteral("ISACTIVE")));
    const QString odd = MyClassesSQL(QStringLiteral("A'%_!"), false);
    EXPECT_TRUE(odd.contains(QStringLiteral("STAFFID='A''%_!'"))) << odd.toStdString();
    EXPECT_TRUE(odd.contains(QStringLiteral("like '%A''!%!_!!;%' escape '!'"))) << odd.toStdString();
}

// all lists every group of the class and mine the teacher's own groups ("*" for all of them);
// groups is checked only when decided is true.
struct ChoiceCase {
    const char* all;
    const char* mine;
    bool decided;
    const char* groups;
};
void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << "all '" << c.all << "' mine '" << c.mine << "'"; }

class GroupChoiceTest : public ::testing::TestWithParam<ChoiceCase> {};

// No dialog is needed when the class has a single group, answered with "*", or when the teacher
// has exactly one of several groups, answered with that group. "*" over several groups, two or
// more own groups, or no groups at all leave the choice to the dialog.
TEST_P(GroupChoiceTest, DecidesOrAsks) {
    const GroupChoice choice =
        ChooseGroupsWithoutDialog(QString::fromUtf8(GetParam().all), QString::fromUtf8(GetParam().mine));
    EXPECT_EQ(choice.decided, GetParam().decided);
    if (GetParam().decided) {
        EXPECT_EQ(choice.groups, QString::fromUtf8(GetParam().groups));
    }
}

INSTANTIATE_TEST_SUITE_P(Lists, GroupChoiceTest,
                         ::testing::Values(ChoiceCase{"1", "1", true, "*"}, ChoiceCase{"1", "*", true, "*"},
                                           ChoiceCase{"1,2,3", "3", true, "3"}, ChoiceCase{"1,2", "*", false, ""},
                                           ChoiceCase{"1,2,3", "2,3", false, ""}, ChoiceCase{"", "", false, ""}));

// The list begins with the "all that concern me" entry, then the teacher's own groups, or every
// group when he has "*". Choosing that entry returns his own groups unchanged whatever else is
// ticked; otherwise the ticked groups are joined with commas, and nothing ticked gives a null
// QString.
TEST(GroupDialogTest, ItemsAndAnswers) {
    EXPECT_EQ(GroupDialogItems(QStringLiteral("1,2"), QStringLiteral("*")),
              (QStringList{QStringLiteral("Όλα όσα με αφορούν"), QStringLiteral("1"), QStringLiteral("2")}));
    EXPECT_EQ(GroupDialogItems(QStringLiteral("1,2,3"), QStringLiteral("2,3")),
              (QStringList{QStringLiteral("Όλα όσα με αφορούν"), QStringLiteral("2"), QStringLiteral("3")}));
    EXPECT_EQ(GroupDialogAnswer(QStringLiteral("*"), true, {}), QStringLiteral("*"));
    EXPECT_EQ(GroupDialogAnswer(QStringLiteral("2,3"), true, {QStringLiteral("2")}), QStringLiteral("2,3"));
    EXPECT_EQ(GroupDialogAnswer(QStringLiteral("*"), false, {QStringLiteral("1"), QStringLiteral("2")}),
              QStringLiteral("1,2"));
    EXPECT_EQ(GroupDialogAnswer(QStringLiteral("*"), false, {}), QString());
}

// A teacher list holds each code followed by ";". Removal drops every copy of the code, and an
// empty code leaves the list as it is.
TEST(StaffIdsTest, AddAndRemoveTeachers) {
    const QString one = QStringLiteral("AB00001;");
    const QString two = AddStaffId(one, QStringLiteral("CD00002"));
    EXPECT_EQ(two, QStringLiteral("AB00001;CD00002;"));
    EXPECT_EQ(StaffIdsList(two), (QStringList{QStringLiteral("AB00001"), QStringLiteral("CD00002")}));
    EXPECT_EQ(RemoveStaffId(two, QStringLiteral("AB00001")), QStringLiteral("CD00002;"));
    EXPECT_EQ(RemoveStaffId(QStringLiteral("X1;Y2;X1;"), QStringLiteral("X1")), QStringLiteral("Y2;"));
    EXPECT_EQ(RemoveStaffId(two, QString()), two);
    EXPECT_TRUE(StaffIdsList(QString()).isEmpty());
}

// classCode supplies the department letters, and student is empty where the typed number is
// refused.
struct NumberCase {
    const char* classCode;
    const char* typed;
    const char* student;
};
void PrintTo(const NumberCase& c, std::ostream* os) { *os << c.classCode << " typed '" << c.typed << "'"; }

class RegistrationNumberTest : public ::testing::TestWithParam<NumberCase> {};

// The student code is the class code's first two letters plus the number padded to five digits:
// "45" in "DT261DT1011" gives "DT00045". Zero, negative or non-numeric input gives an empty
// string, and six digits overflow into "*****".
TEST_P(RegistrationNumberTest, GivesTheStudentCode) {
    EXPECT_EQ(StudentCodeOfNumber(QString::fromUtf8(GetParam().classCode), QString::fromUtf8(GetParam().typed)),
              QString::fromUtf8(GetParam().student));
}

INSTANTIATE_TEST_SUITE_P(Numbers, RegistrationNumberTest,
                         ::testing::Values(NumberCase{"DT261DT1011", "1234", "DT01234"},
                                           NumberCase{"DT261DT1011", "45", "DT00045"},
                                           NumberCase{"DE252DE1012", "2", "DE00002"},
                                           NumberCase{"DE252DE1012", "0", ""}, NumberCase{"DE252DE1012", "abc", ""},
                                           NumberCase{"DE252DE1012", "-3", ""},
                                           NumberCase{"DE252DE1012", "123456", "DE*****"}));

// literal is compared only for allowed grades.
struct PaperCase {
    const char* typed;
    bool allowed;
    const char* literal;
};
void PrintTo(const PaperCase& c, std::ostream* os) { *os << "typed '" << c.typed << "'"; }

class PaperGradeTest : public ::testing::TestWithParam<PaperCase> {};

// Comma and dot both serve as the decimal point. A grade must be above 0 and at most 10, so 0,
// 10.01 and unreadable text are refused. The literal uses a dot and at least one decimal, so "8"
// becomes "8.0" and "6,125" stays "6.125".
TEST_P(PaperGradeTest, BoundsAndLiteral) {
    const double grade = ReadPaperGrade(QString::fromUtf8(GetParam().typed));
    EXPECT_EQ(PaperGradeAllowed(grade), GetParam().allowed);
    if (GetParam().allowed) {
        EXPECT_EQ(PaperGradeLiteral(grade), QString::fromUtf8(GetParam().literal));
    }
}

INSTANTIATE_TEST_SUITE_P(Grades, PaperGradeTest,
                         ::testing::Values(PaperCase{"0", false, ""}, PaperCase{"10.5", false, ""},
                                           PaperCase{"10,01", false, ""}, PaperCase{"-1", false, ""},
                                           PaperCase{"abc", false, ""}, PaperCase{"", false, ""},
                                           PaperCase{"10", true, "10.0"}, PaperCase{"0,5", true, "0.5"},
                                           PaperCase{"7.5", true, "7.5"}, PaperCase{"8", true, "8.0"},
                                           PaperCase{"6,125", true, "6.125"}));

// offsetOfToday is the number of days added to the test's base day to make "today".
struct DeadlineCase {
    const char* deadline;
    int offsetOfToday;
    bool passed;
};
void PrintTo(const DeadlineCase& c, std::ostream* os) {
    *os << "deadline '" << c.deadline << "' today " << (c.offsetOfToday >= 0 ? "+" : "") << c.offsetOfToday;
}

class DeliveryDeadlineTest : public ::testing::TestWithParam<DeadlineCase> {};

// Only whole days count: the deadline passes on the day after its date, whatever time of day it
// carries. So "23:59:59" on the same day has not passed, while "00:00:00" has passed by the next
// day. An empty or unreadable deadline counts as passed even 1000 days early.
TEST_P(DeliveryDeadlineTest, WholeDays) {
    const QDate day(2026, 12, 13);
    EXPECT_EQ(DeliveryDeadlinePassed(QString::fromUtf8(GetParam().deadline), day.addDays(GetParam().offsetOfToday)),
              GetParam().passed);
}

INSTANTIATE_TEST_SUITE_P(Days, DeliveryDeadlineTest,
                         ::testing::Values(DeadlineCase{"13/12/2026", 0, false}, DeadlineCase{"13/12/2026", -1, false},
                                           DeadlineCase{"13/12/2026", 1, true},
                                           DeadlineCase{"13/12/2026 23:59:59", 0, false},
                                           DeadlineCase{"13/12/2026 00:00:00", 1, true}, DeadlineCase{"", 0, true},
                                           DeadlineCase{"garbage", -1000, true}));

// The responsible teacher may grade every row, even one with no group. Otherwise the row's group,
// trimmed of spaces, must be in the teacher's own set, so a blank group or an empty set refuses.
TEST(GradingRightsTest, TheResponsibleTeacherEveryRowAGroupTeacherHisGroups) {
    const QSet<QString> mine{QStringLiteral("1"), QStringLiteral("3")};
    struct Case {
        bool responsible;
        QSet<QString> groups;
        const char* rowGroup;
        bool grades;
    };
    for (const Case& c : {Case{true, {}, "2", true}, Case{true, {}, "", true}, Case{false, mine, "1", true},
                          Case{false, mine, " 3 ", true}, Case{false, mine, "2", false}, Case{false, mine, "", false},
                          Case{false, {}, "1", false}}) {
        SCOPED_TRACE(c.rowGroup);
        EXPECT_EQ(MayGradeRow(c.responsible, c.groups, QString::fromUtf8(c.rowGroup)), c.grades);
    }
}

// The delivery kind picks the column, so kind 2 stamps DT2 with SYSDATE, and the class ID is
// quoted with its quotes doubled. Deadline columns follow the kind directly, while GradeColumn(4)
// gives an empty name. The message shows the given day as dd/MM/yyyy, and RepeatMark marks 2 with
// "*" but leaves 1 blank.
TEST(DeliveryTest, StatementAndColumnsOfTheKinds) {
    EXPECT_EQ(DeliverySQL(2, QStringLiteral("DE252DE1012")),
              QStringLiteral("update CLASS set DT2=SYSDATE where ID='DE252DE1012'"));
    EXPECT_EQ(DeliverySQL(0, QStringLiteral("X'Y")), QStringLiteral("update CLASS set DT0=SYSDATE where ID='X''Y'"));
    EXPECT_EQ(DeadlineColumn(0), QStringLiteral("DTDEG0"));
    EXPECT_EQ(DeadlineColumn(3), QStringLiteral("DTDEG3"));
    EXPECT_EQ(GradeColumn(1), QStringLiteral("DEG1"));
    EXPECT_EQ(GradeColumn(4), QString());
    EXPECT_EQ(DeliveryDeadlineText(QDate(2026, 12, 13)),
              QStringLiteral("Η τρέχουσα ημερομηνία (13/12/2026) είναι μεγαλύτερη από την προθεσμία παράδοσης.\n"
                             "Επικοινωνήστε με την γραμματεία του τμήματος για την διευθέτηση"));
    EXPECT_EQ(RepeatMark(2), QStringLiteral("*"));
    EXPECT_EQ(RepeatMark(1), QString());
}

}  // namespace
}  // namespace velmora
