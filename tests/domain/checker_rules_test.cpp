// The declaration checker's rules without a server: worked examples.
#include <gtest/gtest.h>

#include <QMap>
#include <QString>

#include <ostream>

#include "domain/checker_rules.h"
#include "domain_test_support.h"

namespace velmora {

// Prints a finding as course, message, reason and comment flag, so a failed EXPECT_EQ on finding
// vectors shows readable values.
void PrintTo(const CheckFinding& f, std::ostream* os) {
    *os << '{' << f.course.toStdString() << ", \"" << f.message.toStdString() << "\", " << f.reason
        << (f.withComment ? ", comment" : ", no comment") << '}';
}

namespace {

QString S(const char* utf8) { return QString::fromUtf8(utf8); }

// Grades as a student's record gives them; a course without one has 0.
GradeOf Grades(const QMap<QString, double>& grades) {
    // A course missing from the map gets 0, which counts as not passed.
    return [grades](const QString& course) { return grades.value(course, 0); };
}

// Only grades of 5 and above count as passed: DE101 at 5.0 is reported, DE102 at 4.9 and DE104
// without a grade are not; findings follow the declared order with reason -1.
TEST(CheckerPassed, ADeclaredCoursePassedAlreadyIsReportedWithoutComment) {
    const auto gradeOf = Grades({{S("DE101"), 5.0}, {S("DE102"), 4.9}, {S("DE103"), 8.5}});
    const std::vector<CheckFinding> expected = {
        {S("DE101"), S("Μάθημα DE101. Το έχει ήδη περάσει."), -1, false},
        {S("DE103"), S("Μάθημα DE103. Το έχει ήδη περάσει."), -1, false},
    };
    EXPECT_EQ(PassedCourseFindings({S("DE101"), S("DE102"), S("DE103"), S("DE104")}, gradeOf), expected);
}

// DE201 needs DE101 (6, passed) and DE102 (3, failed), so only DE102 is named; DE202 needs DE103
// (0); DE301 is not declared, so its prerequisite is not checked.
TEST(CheckerPrerequisites, UnpassedPrerequisitesUpToTheExaminationSemester) {
    const std::vector<Prerequisite> prerequisites = {
        {S("DE201"), S("DE101")}, {S("DE201"), S("DE102")}, {S("DE202"), S("DE103")}, {S("DE301"), S("DE201")}};
    const auto gradeOf = Grades({{S("DE101"), 6}, {S("DE102"), 3}, {S("DE103"), 0}});
    const QStringList declared = {S("DE201"), S("DE202")};
    const std::vector<CheckFinding> expected = {
        {S("DE201"), S("Μάθημα DE201. Προαπαιτούμενο:DE102"), -3},
        {S("DE202"), S("Μάθημα DE202. Προαπαιτούμενο:DE103"), -3},
    };
    const struct {
        double exam;
        int semester;
        bool checked;
    } cases[] = {{4, 3, true}, {4, 4, true}, {4, 5, false}, {0, 1, false}};
    // Findings appear only when the semester does not pass the exam value: 3 and 4 against 4 do, 5
    // does not, and exam 0 with semester 1 gives none.
    for (const auto& c : cases) {
        EXPECT_EQ(PrerequisiteFindings(declared, prerequisites, gradeOf, c.exam, c.semester),
                  c.checked ? expected : std::vector<CheckFinding>{})
            << c.exam << '/' << c.semester;
    }
}

TEST(CheckerChoiceGroups, PlacesTakenNowBeforeAndByGrades) {
    using M = ChoiceGroup::Member;
    const struct {
        const char* why;
        ChoiceGroup group;
        std::vector<CheckFinding> findings;
    } cases[] = {
        {"within the limit", {S("E1"), 2, true, true, {M{true, false, false}, M{true, false, false}, M{}}}, {}},
        {"more declared now than allowed (and nothing else is counted then)",
         {S("E1"), 1, true, true, {M{true, false, false}, M{true, true, true}}},
         {{S("-"), S("Επιλογή Μαθημάτων E1. Δηλώθηκαν :2. Όριο :1"), kCheckChoiceGroup}}},
        {"older declarations count by FL1",
         {S("E2"), 1, true, false, {M{true, false, false}, M{false, true, false}}},
         {{S("-"),
           S("Επιλογή Μαθημάτων E2. Μαθήμ. δεσμευμένα από παλαιότερες δηλώσεις + τρέχουσας δήλωσης :2. Όριο :1"),
           kCheckChoiceGroup}}},
        {"older declarations do not count without FL1",
         {S("E2"), 1, false, false, {M{true, false, false}, M{false, true, false}}},
         {}},
        {"graded courses count by FL2 when one is declared now",
         {S("E3"), 1, false, true, {M{true, false, false}, M{false, false, true}}},
         {{S("-"), S("Επιλογή Μαθημάτων E3. Μαθήμ. δεσμευμένα που έχουν ήδη βαθμό + τρέχουσας δήλωσης :2. Όριο :1"),
           kCheckChoiceGroup}}},
        {"graded courses alone are no finding",
         {S("E3"), 1, false, true, {M{false, false, true}, M{false, false, true}}},
         {}},
    };
    // Traces: two declared now against a limit of 1 give only the declared-now message; one
    // declared now plus one before gives 2 only with FL1 set; two graded courses with none
    // declared now give nothing even with FL2.
    for (const auto& c : cases) EXPECT_EQ(ChoiceGroupFindings({c.group}), c.findings) << c.why;
}

TEST(CheckerDirections, MoreThanOneDirection) {
    const std::vector<CheckFinding> found = {{S("-"), S("Κατευθύνσεις!"), kCheckDirections}};
    // Empty entries are ignored and repeats count once, so only two different directions make a
    // finding.
    EXPECT_EQ(DirectionFindings({S("A"), S(""), S("B")}), found);
    EXPECT_TRUE(DirectionFindings({S("A"), S(""), S("A")}).empty());
    EXPECT_TRUE(DirectionFindings({S(""), S("")}).empty());
    EXPECT_TRUE(DirectionFindings({}).empty());
}

TEST(CheckerPreviousCompulsory, NotPassedAndNotDeclaredAgain) {
    const std::vector<PreviousCourse> previous = {
        {S("DE1011"), 4, 9},  // theory part, failed
        {S("DE1012"), 9, 4},  // lab part: the lab grade counts, failed
        {S("DE1021"), 6, 0},  // passed
        {S("DE1031"), 2, 0},  // failed but declared again
        {QString(), 0, 0},    // no course
    };
    const std::vector<CheckFinding> expected = {
        {S("-"), S("DE1011,DE1012: Υποχρ.μαθήματα προηγ.Δηλ που δεν δηλώθηκαν."), kCheckPreviousCompulsory}};
    // Each failed course not declared again is named in one finding, joined by commas; declaring
    // all of them clears it.
    EXPECT_EQ(PreviousCompulsoryFindings(previous, {S("DE1031")}), expected);
    EXPECT_TRUE(PreviousCompulsoryFindings(previous, {S("DE1011"), S("DE1012"), S("DE1031")}).empty());
}

// The grades rows of whole courses; a course without one has none.
GradesOf GradeRows(const QMap<QString, CourseGrades>& rows) {
    return [rows](const QString& whole) -> std::optional<CourseGrades> {
        // nullopt tells a course without a grades row apart from one whose row holds zeros.
        if (!rows.contains(whole)) return std::nullopt;
        return rows.value(whole);
    };
}

// The test below uses "10" as the mark of a course without both parts, so the default "11" gives a
// course with both.
ProgrammeCourse Course(const char* id, int semester, const char* mastInf = "11") {
    ProgrammeCourse c;
    c.id = S(id);
    c.mastInf = S(mastInf);
    c.semester = semester;
    c.compulsory = true;
    c.active = true;
    return c;
}

TEST(CheckerLabWithoutTheory, ALabNeedsItsTheoryDeclaredOrPassed) {
    const std::vector<ProgrammeCourse> programme = {Course("DE1010", 3), Course("DE1020", 3), Course("DE1030", 3, "10"),
                                                    Course("DE1040", 9), Course("DE1050", 2)};
    // DE1010 has 4 in its first grade and counts as failed theory, while DE1020 with 6 counts as
    // passed.
    const auto grades = GradeRows({{S("DE1020"), {6, 0, 0}}, {S("DE1010"), {4, 8, 0}}});
    // Labs of: a failed theory, a passed theory, a course without both
    // parts, a semester beyond 8, and a lab with its theory declared too.
    const QStringList declared = {S("DE1012"), S("DE1022"), S("DE1032"), S("DE1042"), S("DE1051"), S("DE1052")};
    // Of the declared labs only DE1012 is left: DE1022 has its theory passed, DE1032's course
    // lacks both parts, DE1042 is in semester 9, and DE1052 comes with DE1051; the finding names
    // the whole course DE1010.
    const std::vector<CheckFinding> finding = {
        {S("DE1010"), S("Μαθημα DE1010. Δεν μπορεί να δηλωθεί εργαστήριο χωρίς να έχει δηλωθεί ή περαστεί η θεωρία"),
         kCheckLabWithoutTheory}};
    const struct {
        const char* flags;
        int semester;
        bool found;
    } cases[] = {
        {"02", 5, true},   // every semester
        {"01", 3, true},   // from the student's semester on: 3 counts
        {"01", 4, false},  // semester 3 is behind a student of the 4th
        {"00", 1, false},  // switched off
        {"0", 1, false},   // no flag
    };
    // The second flag character chooses the mode: with "01" the course's semester 3 is checked for
    // a student in the 3rd semester but not the 4th, and "00" or a one-character string turn the
    // rule off.
    for (const auto& c : cases)
        EXPECT_EQ(LabWithoutTheoryFindings(S(c.flags), c.semester, declared, grades, programme),
                  c.found ? finding : std::vector<CheckFinding>{})
            << c.flags << '/' << c.semester;
}

TEST(CheckerEarlierSemesters, AnEarlierSemesterLeftIncompleteBelowADeclaredOne) {
    ProgrammeCourse choice = Course("DE9011", 1);
    choice.choice = true;
    ProgrammeCourse master = Course("DE9020", 1);
    master.master = true;
    ProgrammeCourse inactive = Course("DE9031", 1);
    inactive.active = false;
    const std::vector<ProgrammeCourse> programme = {
        Course("DE1011", 1), Course("DE1021", 1), Course("DE2011", 2), Course("DE3011", 3), choice, master, inactive};
    const auto grades = GradeRows({{S("DE1010"), {7, 0, 0}}});
    const auto gradeOf = Grades({});
    const QStringList declared = {S("DE2011"), S("DE3011")};

    // Semester 1: DE1011 passed, DE1021 neither passed, declared nor blocked.
    const QString table = S("1,2,0,1,0#2,1,1,0,0");
    const QString message = S("Εξάμηνο 1 <2>. Δεν έχουν δηλωθεί όλα τα μαθήματα.");
    // The table has one "#"-separated part per semester before the student's 3rd; semester 1 reads
    // 2 courses with 0 declared, 1 passed and 0 blocked, short of 2, so it is reported, while
    // semester 2 has its one course declared.
    EarlierSemestersCheck check = EarlierSemesterFindings(S("00+2"), 3, declared, programme, grades, {}, gradeOf);
    EXPECT_EQ(check.table, table);
    const std::vector<CheckFinding> expected = {
        {S("-"), message + S("\n") + table, kCheckEarlierSemesters, true, message + S(" ") + table}};
    EXPECT_EQ(check.findings, expected);

    // A course blocked by an unpassed prerequisite counts as taken care of.
    check = EarlierSemesterFindings(S("00+2"), 3, declared, programme, grades, {{S("DE1021"), S("DE0011")}}, gradeOf);
    // Blocking DE1021 makes semester 1 read 0 + 1 + 1 = 2 of 2, so nothing is reported though the
    // table is still built.
    EXPECT_EQ(check.table, S("1,2,0,1,1#2,1,1,0,0"));
    EXPECT_TRUE(check.findings.empty());

    // The third flag as a semester: the rule holds up to it.
    EXPECT_EQ(EarlierSemesterFindings(S("0032"), 3, declared, programme, grades, {}, gradeOf).findings, expected);
    // With "0032" a student in the 3rd semester gets the same finding, while one in the 4th gets
    // neither findings nor a table.
    check = EarlierSemesterFindings(S("0032"), 4, declared, programme, grades, {}, gradeOf);
    EXPECT_TRUE(check.findings.empty());
    EXPECT_TRUE(check.table.isEmpty());
    // No count of semesters: nothing to check.
    EXPECT_TRUE(EarlierSemesterFindings(S("00+0"), 3, declared, programme, grades, {}, gradeOf).table.isEmpty());
}

}  // namespace
}  // namespace velmora
