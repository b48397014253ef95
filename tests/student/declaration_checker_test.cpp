// The declaration checker against a real records server, on declarations
// shaped in the test's own database: each rule's report line and error row,
// the empty report, the inactive student.
#include <gtest/gtest.h>

#include "declaration_support.h"
#include "domain/periods.h"
#include "student/checker_declaration.h"

namespace velmora::test {
namespace {

// Each test empties the student's current declaration, turns department checks off, then sets up
// one condition and compares CheckDeclaration's report text with the error rows it writes.
class DeclarationCheckerTest : public DeclarationServerTest {
protected:
    // dept is the first two characters of the student id. Deleting the registration's classd rows
    // means only classes added with Declare are counted.
    void SetUpStudent(const std::string& role) {
        ASSERT_TRUE(LogInStudent(role));
        dept = me.left(2);
        AdminDo(QStringLiteral("delete from dt.classd where streg = %1").arg(registration));
        // Every rule that needs a setting off, and no choice group active.
        AdminDo(
            QStringLiteral("update dt.dept set chk_dm = '0', chk_fl = '00000', exam = 20 where id = '%1'").arg(dept));
        // Deactivates every choice group whose id starts with the department code.
        AdminDo(QStringLiteral("update dt.deptprg_epil set actv = '0' where id like '%1%'").arg(dept));
    }

    // Declares a class in the registration; answers its course part.
    QString Declare(const QString& classCode, const QString& teliko = QStringLiteral("0")) {
        // The class goes into the current registration with the given teliko. The answer is the
        // class's prgid, which the report and rows name.
        AdminDo(QStringLiteral("insert into dt.classd(streg, stid, clid, teliko) values (%1, '%2', '%3', '%4')")
                    .arg(registration, me, classCode, teliko));
        return Admin(QStringLiteral("select prgid from dt.class where id = '%1'").arg(classCode));
    }

    // Current-period classes with a condition on the programme row p, class
    // c and the student's eligibility code e.
    QStringList Classes(const QString& condition) {
        // %1 matches classes of the department in the current period, %2 is the student for
        // f_stud_class_candhl, and %3 is the caller's condition. The tests use e > 0 for eligible
        // parts and e = -1 for parts already passed. Rows are ordered by the programme's ord1,
        // then by class id.
        return AdminRows(QStringLiteral("select c.id from dt.class c join dt.deptprg p on p.id = c.prgid, "
                                        "dt.f_stud_class_candhl('%2', c.prgid) e where c.id like '%1' and "
                                        "c.isactive = '1' and (%3) order by p.ord1, c.id")
                             .arg(dept + period + QStringLiteral("%"), me, condition));
    }

    // The student's checker rows: PRGID|AITIOL|COMM|ERPER.
    QStringList ErrorRows() {
        // Only rows with postch = 1 are read, in id order, with nulls turned into empty fields.
        // The tests treat these as the rows the checker writes.
        return AdminRows(
            QStringLiteral("select coalesce(prgid, '') || '|' || aitiol || '|' || coalesce(comm, '') || "
                           "'|' || coalesce(erper, '') from dt.studregerr where stid = '%1' and postch = 1 "
                           "order by id")
                .arg(me));
    }

    // The expected error row, with the current period in the last field.
    QString Row(const QString& course, int reason, const QString& comment) const {
        return course + QLatin1Char('|') + QString::number(reason) + QLatin1Char('|') + comment + QLatin1Char('|') +
               period;
    }

    // The student's semester for this registration, as the server's f_stud_sem computes it from
    // the student row and the registration's period.
    int Semester() {
        return Admin(QStringLiteral("select dt.f_stud_sem(s.pereisag, s.exkatat, r.perid, s.deptid, s.examanast) from "
                                    "dt.studreg r join dt.stud s on s.id = r.stid where r.id = %1")
                         .arg(registration))
            .toInt();
    }

    // The report of one or more lines, as the checker writes it.
    QString ReportOf(const QStringList& lines) {
        // Builds the layout the report must have: a line of 57 '=', the student line with id,
        // name, entry period and semester in angle brackets, the period and registration date, a
        // header, each line prefixed with "*- ", then 61 '-' and a blank line.
        const QString head = Admin(QStringLiteral("select s.dsc || ' ' || coalesce(s.pereisag, '') from dt.stud s "
                                                  "where s.id = '%1'")
                                       .arg(me));
        const QString day =
            Admin(QStringLiteral("select to_char(dt, 'DD/MM/YYYY') from dt.studreg where id = %1").arg(registration));
        QString text = QString(57, QLatin1Char('=')) + QStringLiteral("\nΦοιτητής : ") + me + QLatin1Char('-') + head +
                       QLatin1Char('<') + QString::number(Semester()) + QStringLiteral(">\nΠερίοδος : ") + period +
                       QStringLiteral(" Ημ/νία : ") + day +
                       QStringLiteral("\n=============== Σφάλματα που εντοπίστηκαν ===============\n");
        for (const QString& line : lines) text += QStringLiteral("*- ") + line + QLatin1Char('\n');
        return text + QString(61, QLatin1Char('-')) + QStringLiteral("\n\n");
    }

    int Reg() const { return registration.toInt(); }

    QString dept;
};

// Of the two old rows, the one with postch 1 must be deleted, and the one with postch 0 must stay.
TEST_F(DeclarationCheckerTest, AClearDeclarationGivesAnEmptyReportAndClearsOldRows) {
    SetUpStudent("student");
    const QStringList eligible = Classes(QStringLiteral("e > 0"));
    ASSERT_FALSE(eligible.isEmpty());
    Declare(eligible.first());
    AdminDo(QStringLiteral("insert into dt.studregerr(stid, prgid, comm, aitiol, erper, postch) values ('%1', '-', "
                           "'παλιό', 51, '%2', 1), ('%1', '-', 'γραμματεία', 51, '%2', 0)")
                .arg(me, period));
    EXPECT_EQ(CheckDeclaration(session, Reg()), QString());
    EXPECT_TRUE(ErrorRows().isEmpty());
    // Rows the secretariat wrote stay.
    EXPECT_EQ(Admin(QStringLiteral("select count(*) from dt.studregerr where stid = '%1' and postch = 0").arg(me)),
              QStringLiteral("1"));
}

TEST_F(DeclarationCheckerTest, ARegistrationNumberThatIsNoneIsAnUnexpectedError) {
    SetUpStudent("student");
    // Zero and negative numbers give the fixed error text followed by the number. A positive
    // number that matches no registration gives an empty report.
    EXPECT_EQ(CheckDeclaration(session, 0), QStringLiteral("Απρόοπτο Σφάλμα!!!! 0"));
    EXPECT_EQ(CheckDeclaration(session, -4), QStringLiteral("Απρόοπτο Σφάλμα!!!! -4"));
    EXPECT_EQ(CheckDeclaration(session, 987654321), QString());  // not found: nothing to check
}

TEST_F(DeclarationCheckerTest, AnInactiveStudentGetsOnlyThatLine) {
    SetUpStudent("student");
    AdminDo(QStringLiteral("insert into dt.studregerr(stid, prgid, comm, aitiol, erper, postch) values ('%1', '-', "
                           "'παλιό', 51, '%2', 1)")
                .arg(me, period));
    // The rows are captured before the student is made inactive, so the comparison after the check
    // shows that none were deleted or added.
    const QString expectedRows = ErrorRows().join(QLatin1Char(';'));
    AdminDo(QStringLiteral("update dt.stud set state = 0 where id = '%1'").arg(me));
    EXPECT_EQ(CheckDeclaration(session, Reg()), ReportOf({QStringLiteral("Μη ενεργός φοιτητής")}));
    EXPECT_EQ(ErrorRows().join(QLatin1Char(';')), expectedRows);  // nothing sent, nothing deleted
}

TEST_F(DeclarationCheckerTest, LimitsOfEachKind) {
    SetUpStudent("student");
    // The class must be compulsory with positive hours, dimo and fortoserg, so every kind of limit
    // has a nonzero amount to exceed.
    const QStringList compulsory =
        Classes(QStringLiteral("e > 0 and p.isypoxr = '1' and p.hours > 0 and p.dimo > 0 "
                               "and p.fortoserg > 0"));
    ASSERT_GE(compulsory.size(), 1);
    const QString course = Declare(compulsory.first());
    // The rounded hours, work load and dimo of the declared part become n[0], n[1] and n[2] in the
    // expected lines.
    const QStringList v = AdminRows(
        QStringLiteral("select round(hours)::int || '|' || round(fortoserg)::int || '|' || round(dimo)::int from "
                       "dt.deptprg where id = '%1'")
            .arg(course));
    ASSERT_EQ(v.size(), 1);
    const QStringList n = v.first().split(QLatin1Char('|'));
    struct Case {
        const char* kind;
        QString line;
    };
    const Case cases[] = {
        {"1", QStringLiteral("Ώρες :") + n[0] + QStringLiteral(" υπερβαίνουν το όριο : 0")},
        {"2", QStringLiteral("Φόρτος Εργασίας :") + n[1] + QStringLiteral(" υπερβαίνει το όριο : 0")},
        {"3", QStringLiteral("Αριθμός Υποχρεωτικών Μαθημάτων :1 υπερβαίνει το όριο : 0")},
        {"4", QStringLiteral("Ώρες Υποχρ.Μαθημάτων :") + n[0] + QStringLiteral(" υπερβαίνει το όριο : 0")},
        {"5", QStringLiteral("Διδ.Μον. Υποχρ.Μαθημάτων :") + n[2] + QStringLiteral(" υπερβαίνει το όριο : 0")},
    };
    // chk_dm chooses which amount is limited. With dm_fe and dm_fe_2 at 0, one declared compulsory
    // part exceeds a limit of 0 for each kind, giving one report line and one row with course "-".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        AdminDo(QStringLiteral("update dt.dept set chk_dm = '%1', dm_fe = 0, dm_fe_2 = 0 where id = '%2'")
                    .arg(QString::fromLatin1(c.kind), dept));
        EXPECT_EQ(CheckDeclaration(session, Reg()), ReportOf({c.line}));
        EXPECT_EQ(ErrorRows(), QStringList{Row(QStringLiteral("-"), kCheckLimits, c.line)});
    }
    // Equal to the limit is allowed; the non-compulsory limit only when set.
    AdminDo(QStringLiteral("update dt.dept set chk_dm = '3', dm_fe = 1, dm_fe_2 = 0 where id = '%1'").arg(dept));
    EXPECT_EQ(CheckDeclaration(session, Reg()), QString());
    EXPECT_TRUE(ErrorRows().isEmpty());
}

TEST_F(DeclarationCheckerTest, NonCompulsoryCoursesAreLimitedOnlyWhenTheSecondLimitIsSet) {
    SetUpStudent("student");
    // Two non-compulsory parts of different whole courses.
    const QStringList optional = AdminRows(
        QStringLiteral("select min(c.id) from dt.class c join dt.deptprg p on p.id = c.prgid where c.id like '%1' and "
                       "c.isactive = '1' and p.isypoxr <> '1' group by p.mastid order by 1 limit 2")
            .arg(dept + period + QStringLiteral("%")));
    ASSERT_GE(optional.size(), 2) << "fewer than two non-compulsory courses this period";
    for (const QString& c : optional) Declare(c);
    AdminDo(QStringLiteral("update dt.dept set chk_dm = '3', dm_fe = 0, dm_fe_2 = 0 where id = '%1'").arg(dept));
    EXPECT_EQ(CheckDeclaration(session, Reg()), QString());
    // With the second limit at 1, the two declared courses exceed it.
    AdminDo(QStringLiteral("update dt.dept set dm_fe_2 = 1 where id = '%1'").arg(dept));
    const QString line = QStringLiteral("Αριθμός Προαιρετικών Μαθημάτων :2 υπερβαίνει το όριο : 1");
    EXPECT_EQ(CheckDeclaration(session, Reg()), ReportOf({line}));
    EXPECT_EQ(ErrorRows(), QStringList{Row(QStringLiteral("-"), kCheckLimits, line)});
}

TEST_F(DeclarationCheckerTest, ACourseAlreadyPassed) {
    SetUpStudent("student");
    const QStringList passed = Classes(QStringLiteral("e = -1"));
    ASSERT_FALSE(passed.isEmpty());
    const QString course = Declare(passed.first());
    const QString line = QStringLiteral("Μάθημα ") + course + QStringLiteral(". Το έχει ήδη περάσει.");
    EXPECT_EQ(CheckDeclaration(session, Reg()), ReportOf({line}));
    // This rule writes reason -1 and leaves the comment empty.
    EXPECT_EQ(ErrorRows(), QStringList{Row(course, -1, QString())});  // no comment for this rule
}

TEST_F(DeclarationCheckerTest, AMissingPrerequisiteUnlessBeyondTheRegularSemesters) {
    SetUpStudent("student");
    const QStringList eligible = Classes(QStringLiteral("e > 0"));
    ASSERT_FALSE(eligible.isEmpty());
    const QString course = Declare(eligible.first());
    // A prerequisite the student has not passed: a part never graded.
    const QString required = Admin(
        QStringLiteral("select p.id from dt.deptprg p where p.deptid = '%1' and p.ismast = '0' and p.id <> '%2' and "
                       "not exists (select 1 from dt.stgrad g where g.stid = '%3' and g.prgid = p.mastid) order by "
                       "p.id limit 1")
            .arg(dept, course, me));
    ASSERT_FALSE(required.isEmpty());
    // The course's existing prerequisites are removed first, so the report names only this one.
    AdminDo(QStringLiteral("delete from dt.deptprgd where id1 = '%1'").arg(course));
    AdminDo(QStringLiteral("insert into dt.deptprgd(id1, id2) values ('%1', '%2')").arg(course, required));
    const QString line = QStringLiteral("Μάθημα ") + course + QStringLiteral(". Προαπαιτούμενο:") + required;
    EXPECT_EQ(CheckDeclaration(session, Reg()), ReportOf({line}));
    EXPECT_EQ(ErrorRows(), QStringList{Row(course, -3, line)});

    // An exam bound one below the student's semester, for example 6 for semester 7, turns the
    // prerequisite check off and the report is empty.
    AdminDo(QStringLiteral("update dt.dept set exam = %1 where id = '%2'").arg(Semester() - 1).arg(dept));
    EXPECT_EQ(CheckDeclaration(session, Reg()), QString());
}

TEST_F(DeclarationCheckerTest, ChoiceGroupLimits) {
    SetUpStudent("student");
    const QStringList eligible = Classes(QStringLiteral("e > 0"));
    ASSERT_GE(eligible.size(), 1);
    // The whole course of the class declared now, kept apart from the older one.
    const QString now = Admin(QStringLiteral("select p.mastid from dt.class c join dt.deptprg p on p.id = c.prgid "
                                             "where c.id = '%1'")
                                  .arg(eligible.first()));
    Declare(eligible.first());
    // A whole course of an older declaration of the student.
    const QString older = Admin(QStringLiteral("select p.mastid from dt.classd d join dt.deptprg p on p.id = d.prgid "
                                               "where d.stid = '%1' and d.streg <> %2 and p.mastid <> '%3' order by "
                                               "d.id limit 1")
                                    .arg(me, registration, now));
    ASSERT_FALSE(older.isEmpty());
    const QString group = dept + QStringLiteral("ZZ");
    // The test group has max1 = 0 and is active, with both whole courses as members. One declared
    // course therefore exceeds the limit.
    AdminDo(QStringLiteral("insert into dt.deptprg_epil(id, dsc, max1, fl1, fl2, actv) values ('%1', 'δοκιμή', 0, '0', "
                           "'0', '1')")
                .arg(group));
    AdminDo(QStringLiteral("insert into dt.deptprg_epild(epilid, prgid0) values ('%1', '%2'), ('%1', '%3')")
                .arg(group, now, older));
    const QString head = QStringLiteral("Επιλογή Μαθημάτων ") + group;
    const QString declared = head + QStringLiteral(". Δηλώθηκαν :1. Όριο :0");
    EXPECT_EQ(CheckDeclaration(session, Reg()), ReportOf({declared}));
    EXPECT_EQ(ErrorRows(), QStringList{Row(QStringLiteral("-"), kCheckChoiceGroup, declared)});

    // Within the limit now, but with the older declaration it is over.
    AdminDo(QStringLiteral("update dt.deptprg_epil set max1 = 1, fl1 = '1' where id = '%1'").arg(group));
    const QString reserved = head + QStringLiteral(
                                        ". Μαθήμ. δεσμευμένα από παλαιότερες δηλώσεις + τρέχουσας δήλωσης "
                                        ":2. Όριο :1");
    EXPECT_EQ(CheckDeclaration(session, Reg()), ReportOf({reserved}));
    AdminDo(QStringLiteral("update dt.deptprg_epil set fl1 = '0' where id = '%1'").arg(group));
    EXPECT_EQ(CheckDeclaration(session, Reg()), QString());
}

TEST_F(DeclarationCheckerTest, ALaboratoryWithoutItsTheory) {
    SetUpStudent("student");
    // Laboratory parts have '2' as the sixth character of the programme id, and the theory grade
    // deg1 must be below 5 or missing.
    const QStringList labs = Classes(
        QStringLiteral(
            "e > 0 and substr(p.id, 6, 1) = '2' and coalesce((select g.deg1 from dt.stgrad g where g.stid = '%1' and "
            "g.prgid = p.mastid), 0) < 5")
            .arg(me));
    ASSERT_FALSE(labs.isEmpty()) << "no laboratory part open without its theory passed";
    const QString course = Declare(labs.first());
    const QString whole = Admin(QStringLiteral("select mastid from dt.deptprg where id = '%1'").arg(course));
    // The whole course is set to the student's current semester, and chk_fl's second character '2'
    // turns the laboratory rule on.
    AdminDo(
        QStringLiteral("update dt.deptprg set mastinf = '11', sem = '%1' where id = '%2'").arg(Semester()).arg(whole));
    AdminDo(QStringLiteral("update dt.dept set chk_fl = '02000' where id = '%1'").arg(dept));
    const QString line = QStringLiteral("Μαθημα ") + whole +
                         QStringLiteral(". Δεν μπορεί να δηλωθεί εργαστήριο χωρίς να έχει δηλωθεί ή περαστεί η θεωρία");
    EXPECT_EQ(CheckDeclaration(session, Reg()), ReportOf({line}));
    // The row's comment holds at most the first 128 characters of the line.
    EXPECT_EQ(ErrorRows(), QStringList{Row(whole, kCheckLabWithoutTheory, line.left(128))});

    // Mode 1 leaves courses of earlier semesters alone.
    AdminDo(QStringLiteral("update dt.dept set chk_fl = '01000' where id = '%1'").arg(dept));
    AdminDo(QStringLiteral("update dt.deptprg set sem = '%1' where id = '%2'").arg(Semester() - 1).arg(whole));
    EXPECT_EQ(CheckDeclaration(session, Reg()), Semester() - 1 >= 1 ? QString() : ReportOf({line}));
}

TEST_F(DeclarationCheckerTest, TwoDirections) {
    SetUpStudent("student");
    const QStringList eligible = Classes(QStringLiteral("e > 0"));
    ASSERT_GE(eligible.size(), 2);
    const QString first = Declare(eligible[0]);
    const QString second = Declare(eligible[1]);
    // Declared parts with different katey values give the line. Making both 'Α' clears it.
    AdminDo(QStringLiteral("update dt.deptprg set katey = 'Α' where id = '%1'").arg(first));
    AdminDo(QStringLiteral("update dt.deptprg set katey = 'Β' where id = '%1'").arg(second));
    EXPECT_EQ(CheckDeclaration(session, Reg()), ReportOf({QStringLiteral("Κατευθύνσεις!")}));
    EXPECT_EQ(ErrorRows(), QStringList{Row(QStringLiteral("-"), kCheckDirections, QStringLiteral("Κατευθύνσεις!"))});
    AdminDo(QStringLiteral("update dt.deptprg set katey = 'Α' where id = '%1'").arg(second));
    EXPECT_EQ(CheckDeclaration(session, Reg()), QString());
}

TEST_F(DeclarationCheckerTest, EarlierSemestersLeftIncompleteWithTheTable) {
    SetUpStudent("student");
    // Nothing passed, nothing blocked: only what is declared counts.
    AdminDo(QStringLiteral("delete from dt.stgrad where stid = '%1'").arg(me));
    AdminDo(QStringLiteral("delete from dt.deptprgd where id1 like '%1%'").arg(dept));
    const QString rule = QStringLiteral(
                             "p.deptid = '%1' and p.ismast = '0' and p.isypoxr = '1' and p.isactive = '1' "
                             "and p.epil = '0'")
                             .arg(dept);
    // The latest semester with a class of the current period.
    const QStringList latest = AdminRows(
        QStringLiteral("select c.id || '|' || p.sem from dt.class c join dt.deptprg p on p.id = c.prgid where %1 and "
                       "c.id like '%2' and p.sem in ('2','3','4','5','6','7','8','9') order by p.semint desc, c.id "
                       "limit 1")
            .arg(rule, dept + period + QStringLiteral("%")));
    ASSERT_EQ(latest.size(), 1);
    const QString declaredClass = latest.first().section(QLatin1Char('|'), 0, 0);
    const int n = latest.first().section(QLatin1Char('|'), 1, 1).toInt();
    Declare(declaredClass);
    AdminDo(QStringLiteral("update dt.dept set chk_fl = '%1' where id = '%2'")
                .arg(QStringLiteral("00+") + QString::number(n) + QStringLiteral("0"), dept));
    QStringList table;
    int first = 0;
    const int semester = Semester();
    // For each semester s up to n, the table entry is "s,planned,declared,0,0", with one declared
    // part in semester n only. first is the lowest semester, other than the student's own, with
    // fewer declared than planned.
    for (int s = 1; s <= n; ++s) {
        const int pl =
            Admin(QStringLiteral("select count(*) from dt.deptprg p where %1 and p.sem = '%2'").arg(rule).arg(s))
                .toInt();
        const int declared = s == n ? 1 : 0;
        table.append(QStringLiteral("%1,%2,%3,0,0").arg(s).arg(pl).arg(declared));
        if (first == 0 && s != semester && declared < pl) first = s;
    }
    ASSERT_GT(first, 0);
    ASSERT_LT(first, n);
    const QString message = QStringLiteral("Εξάμηνο %1 <%2>. Δεν έχουν δηλωθεί όλα τα μαθήματα.").arg(first).arg(n);
    const QString text = table.join(QLatin1Char('#'));
    EXPECT_EQ(CheckDeclaration(session, Reg()), ReportOf({message + QLatin1Char('\n') + text}));
    // The row holds the message and table joined with a space, cut to 128 characters.
    EXPECT_EQ(ErrorRows(), QStringList{Row(QStringLiteral("-"), kCheckEarlierSemesters,
                                           (message + QLatin1Char(' ') + text).left(128))});

    // A number instead of "+" below the current semester switches it off.
    if (semester > 1) {
        // For semester 4 and n = 5 the setting becomes "00350". The number below the current
        // semester, in place of '+', turns the rule off.
        AdminDo(
            QStringLiteral("update dt.dept set chk_fl = '%1' where id = '%2'")
                .arg(QStringLiteral("00") + QString::number(semester - 1) + QString::number(n) + QStringLiteral("0"),
                     dept));
        EXPECT_EQ(CheckDeclaration(session, Reg()), QString());
    }
}

// Runs the same case for the student of each role given below, each in its own fixture.
class PreviousCompulsoryTest : public DeclarationCheckerTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(PreviousCompulsoryTest, CompulsoryCoursesOfThePreviousPeriodNotDeclaredAgain) {
    SetUpStudent(GetParam());
    // The period before the current one for this department, as the server gives it.
    const QString previous = PrevPerOfDept(dept, period);
    const int semester = Semester();
    // The student's classes of the previous period are removed, so the class chosen below is the
    // only declaration from that period.
    AdminDo(QStringLiteral("delete from dt.classd where stid = '%1' and clid like '%2'")
                .arg(me, dept + previous + QStringLiteral("%")));
    // The chosen class is compulsory, taught, active and at or below the student's semester, from
    // the previous period. Its grade is deg2 for a laboratory part and deg1 otherwise, and must be
    // below 5 or missing.
    const QString failed = Admin(
        QStringLiteral("select c.id from dt.class c join dt.deptprg p on p.id = c.prgid where c.id like '%1' and "
                       "p.isypoxr = '1' and p.epil = '0' and p.isteached = '1' and p.isactive = '1' and p.semint <= %2 "
                       "and p.ismast = '0' and coalesce((select case when substr(p.id, 6, 1) = '2' then g.deg2 else "
                       "g.deg1 end from dt.stgrad g where g.stid = '%3' and g.prgid = p.mastid), 0) < 5 order by c.id "
                       "limit 1")
            .arg(dept + previous + QStringLiteral("%"))
            .arg(semester)
            .arg(me));
    ASSERT_FALSE(failed.isEmpty()) << previous.toStdString();
    const QString older = Admin(QStringLiteral("select id from dt.studreg where stid = '%1' and id <> %2 order by id "
                                               "desc limit 1")
                                    .arg(me, registration));
    // The failed class is declared in the student's latest other registration, or with no
    // registration when there is none.
    AdminDo(QStringLiteral("insert into dt.classd(streg, stid, clid, teliko) values (%1, '%2', '%3', '0')")
                .arg(older.isEmpty() ? QStringLiteral("NULL") : older, me, failed));
    const QString course = Admin(QStringLiteral("select prgid from dt.class where id = '%1'").arg(failed));
    // chk_fl's fifth character '1' turns on the rule for compulsory courses not declared again.
    AdminDo(QStringLiteral("update dt.dept set chk_fl = '00001' where id = '%1'").arg(dept));
    const QString line = course + QStringLiteral(": Υποχρ.μαθήματα προηγ.Δηλ που δεν δηλώθηκαν.");
    EXPECT_EQ(CheckDeclaration(session, Reg()), ReportOf({line}));
    EXPECT_EQ(ErrorRows(), QStringList{Row(QStringLiteral("-"), kCheckPreviousCompulsory, line)});
}

INSTANTIATE_TEST_SUITE_P(AcademicAndCalendarYears, PreviousCompulsoryTest,
                         ::testing::Values("student", "calendar-student"));

}  // namespace
}  // namespace velmora::test
