/*
 * Checks a student's course declaration against declaration rules, one rule per function, each
 * answering findings built from a course code or "-", a message and a number. Grades come only
 * through the GradeOf and GradesOf callbacks. MasterCourse gives a code's whole course and
 * CoursePart its part. EarlierSemesterFindings also returns the per-semester table it builds,
 * which its finding repeats after the message.
 */
#include "domain/checker_rules.h"

#include <QSet>

#include <algorithm>
#include <cmath>
#include <map>

#include "domain/grades.h"
#include "domain/periods.h"
#include "util/strings.h"

namespace velmora {

namespace {

// Rounds half away from zero, so a limit of 2.5 prints as 3.
QString Whole(double x) { return QString::number(std::llround(x)); }

// A flag character of CHK_FL read as a number (NoInt when missing or not a
// digit).
int FlagNumber(const QString& flags, int position) {
    // A position past the end answers NoInt without calling StrIntNull.
    if (flags.size() <= position) return NoInt;
    return StrIntNull(flags.mid(position, 1));
}

}  // namespace

std::vector<CheckFinding> PassedCourseFindings(const QStringList& declared, const GradeOf& gradeOf) {
    std::vector<CheckFinding> findings;
    for (const QString& course : declared) {
        if (gradeOf(course) >= kPassMark)
            findings.push_back(
                {course, QStringLiteral("Μάθημα ") + course + QStringLiteral(". Το έχει ήδη περάσει."), -1, false});
    }
    return findings;
}

std::vector<CheckFinding> PrerequisiteFindings(const QStringList& declared,
                                               const std::vector<Prerequisite>& prerequisites, const GradeOf& gradeOf,
                                               double examSemester, int semester) {
    std::vector<CheckFinding> findings;
    // When examSemester is below semester, no prerequisite is checked at all; a course with
    // several unpassed prerequisites gets one finding for each.
    if (examSemester < semester) return findings;
    for (const QString& course : declared) {
        for (const Prerequisite& p : prerequisites) {
            if (p.course != course) continue;
            if (gradeOf(p.required) < kPassMark)
                findings.push_back(
                    {course, QStringLiteral("Μάθημα ") + course + QStringLiteral(". Προαπαιτούμενο:") + p.required,
                     -3});
        }
    }
    return findings;
}

std::vector<CheckFinding> ChoiceGroupFindings(const std::vector<ChoiceGroup>& groups) {
    std::vector<CheckFinding> findings;
    const QString dash = QStringLiteral("-");
    for (const ChoiceGroup& group : groups) {
        int olderOrNow = 0;
        int gradedOrNow = 0;
        int now = 0;
        for (const ChoiceGroup::Member& m : group.members) {
            if (m.declaredBefore || m.declaredNow) ++olderOrNow;
            if (m.graded || m.declaredNow) ++gradedOrNow;
            if (m.declaredNow) ++now;
        }
        const QString head = QStringLiteral("Επιλογή Μαθημάτων ") + group.id;
        const QString limit = QStringLiteral(". Όριο :") + Whole(group.max);
        // Declaring more than the limit now gives this one finding and skips the group's other two
        // tests.
        if (now > group.max) {
            findings.push_back(
                {dash, head + QStringLiteral(". Δηλώθηκαν :") + QString::number(now) + limit, kCheckChoiceGroup});
            continue;
        }
        // Example with limit 2: A declared earlier, B graded, and C and D declared now give now 2,
        // older-or-now 3 and graded-or-now 3. Here both enabled tests report.
        if (group.countOlderDeclared && olderOrNow > group.max)
            findings.push_back(
                {dash,
                 head + QStringLiteral(". Μαθήμ. δεσμευμένα από παλαιότερες δηλώσεις + τρέχουσας δήλωσης :") +
                     QString::number(olderOrNow) + limit,
                 kCheckChoiceGroup});
        // Graded courses count against the limit only when something of the group is declared now.
        if (group.countGraded && gradedOrNow > group.max && now > 0)
            findings.push_back({dash,
                                head + QStringLiteral(". Μαθήμ. δεσμευμένα που έχουν ήδη βαθμό + τρέχουσας δήλωσης :") +
                                    QString::number(gradedOrNow) + limit,
                                kCheckChoiceGroup});
    }
    return findings;
}

std::vector<CheckFinding> DirectionFindings(const QStringList& declaredDirections) {
    QSet<QString> directions;
    for (const QString& d : declaredDirections) {
        if (!d.isEmpty()) directions.insert(d);
    }
    // Empty entries and repeats are ignored; two distinct directions already give the single
    // finding.
    if (directions.size() <= 1) return {};
    return {{QStringLiteral("-"), QStringLiteral("Κατευθύνσεις!"), kCheckDirections}};
}

std::vector<CheckFinding> PreviousCompulsoryFindings(const std::vector<PreviousCourse>& previous,
                                                     const QStringList& declared) {
    QStringList missing;
    for (const PreviousCourse& p : previous) {
        if (p.course.isEmpty()) continue;
        // A code ending in "2" is judged by its lab grade and any other by its theory grade; all
        // missing courses go into one finding, joined by commas.
        const double grade = p.course.endsWith(QLatin1Char('2')) ? p.labGrade : p.theoryGrade;
        if (grade < kPassMark && !declared.contains(p.course)) missing.append(p.course);
    }
    if (missing.isEmpty()) return {};
    return {{QStringLiteral("-"),
             missing.join(QLatin1Char(',')) + QStringLiteral(": Υποχρ.μαθήματα προηγ.Δηλ που δεν δηλώθηκαν."),
             kCheckPreviousCompulsory}};
}

std::vector<CheckFinding> LabWithoutTheoryFindings(const QString& checkFlags, int semester, const QStringList& declared,
                                                   const GradesOf& gradesOf,
                                                   const std::vector<ProgrammeCourse>& programme) {
    const QString mode = checkFlags.mid(1, 1);
    // The second flag character selects the mode. Empty or "0" turns the check off, "2" applies it
    // to every qualifying semester, and "1" only to semesters from the student's own on. Any other
    // value matches no course.
    if (mode.isEmpty() || mode == QLatin1String("0")) return {};
    QStringList order;
    std::map<QString, bool> theoryTaken;
    // First pass: whole courses in declared order without repeats, with the theory counted as
    // taken when its theory grade passes.
    for (const QString& course : declared) {
        const QString whole = MasterCourse(course);
        if (!theoryTaken.count(whole)) {
            order.append(whole);
            const std::optional<CourseGrades> grades = gradesOf(whole);
            theoryTaken[whole] = grades && IsPassGrade(grades->theory);
        }
    }
    for (const QString& course : declared) {
        // Declaring part 1 of a course counts as taking its theory, whatever the grade.
        if (CoursePart(course) == 1) theoryTaken[MasterCourse(course)] = true;
    }
    std::vector<CheckFinding> findings;
    for (const QString& whole : order) {
        const auto row = std::find_if(programme.begin(), programme.end(),
                                      [&whole](const ProgrammeCourse& p) { return p.id == whole; });
        if (row == programme.end()) continue;
        // Only programme rows whose mastInf starts with "11" and whose semester is 1 to 8 apply;
        // whole courses without a programme row are skipped.
        const bool applies = row->mastInf.left(2) == QLatin1String("11") && row->semester >= 1 && row->semester <= 8 &&
                             (mode == QLatin1String("2") || (mode == QLatin1String("1") && row->semester >= semester));
        if (applies && !theoryTaken[whole])
            findings.push_back(
                {whole,
                 QStringLiteral("Μαθημα ") + whole +
                     QStringLiteral(". Δεν μπορεί να δηλωθεί εργαστήριο χωρίς να έχει δηλωθεί ή περαστεί η θεωρία"),
                 kCheckLabWithoutTheory});
    }
    return findings;
}

EarlierSemestersCheck EarlierSemesterFindings(const QString& checkFlags, int semester, const QStringList& declared,
                                              const std::vector<ProgrammeCourse>& programme, const GradesOf& gradesOf,
                                              const std::vector<Prerequisite>& prerequisites, const GradeOf& gradeOf) {
    EarlierSemestersCheck check;
    // With "+" as third flag character the check always runs. Otherwise that digit is the last
    // student semester it runs for: with "0064", a student in semester 7 is skipped and one in
    // semester 5 is checked.
    if (checkFlags.mid(2, 1) != QLatin1String("+")) {
        const int upTo = FlagNumber(checkFlags, 2);
        if (upTo <= 0 || upTo < semester) return check;
    }
    const int n = FlagNumber(checkFlags, 3);
    // The fourth character is how many semester rows the table starts with; zero or less ends the
    // check with an empty table.
    if (n <= 0) return check;
    struct Counts {
        int semester = 0;
        int pl = 0;
        int declared = 0;
        int passed = 0;
        int blocked = 0;
    };
    std::vector<Counts> table;
    for (int s = 1; s <= n; ++s) table.push_back(Counts{s});
    for (const ProgrammeCourse& p : programme) {
        // Only compulsory, active, non-master, non-choice courses up to semester n count. A course
        // of semester 0 or below gets its own row after rows 1 to n.
        if (p.master || !p.compulsory || !p.active || p.choice) continue;
        if (p.semester > n) continue;
        const std::optional<CourseGrades> grades = gradesOf(MasterCourse(p.id));
        const int part = CoursePart(p.id);
        const bool passed =
            grades && ((part == 1 && IsPassGrade(grades->theory)) || (part == 2 && IsPassGrade(grades->lab)));
        // Each course lands in at most one of passed, declared and blocked. It counts as declared
        // only when not passed, and as blocked only when neither and a prerequisite is unpassed.
        const bool isDeclared = !passed && declared.contains(p.id);
        bool blocked = false;
        if (!passed && !isDeclared) {
            for (const Prerequisite& q : prerequisites) {
                if (q.course == p.id && gradeOf(q.required) < kPassMark) {
                    blocked = true;
                    break;
                }
            }
        }
        auto it = std::find_if(table.begin(), table.end(), [&p](const Counts& c) { return c.semester == p.semester; });
        if (it == table.end()) {
            table.push_back(Counts{p.semester});
            it = table.end() - 1;
        }
        ++it->pl;
        if (isDeclared) ++it->declared;
        if (passed) ++it->passed;
        if (blocked) ++it->blocked;
    }
    QStringList rows;
    int first = 0;
    int highest = 0;
    for (const Counts& c : table) {
        rows.append(
            QStringLiteral("%1,%2,%3,%4,%5").arg(c.semester).arg(c.pl).arg(c.declared).arg(c.passed).arg(c.blocked));
        // first is the earliest row in table order, other than the student's semester, with
        // courses left uncovered; highest is the latest semester with declarations.
        if (first == 0 && c.semester != semester && c.declared + c.passed + c.blocked < c.pl) first = c.semester;
        if (c.declared > 0 && c.semester > highest) highest = c.semester;
    }
    check.table = rows.join(QLatin1Char('#'));
    // Example: for a student in semester 5, a row "1,4,0,3,0" sets first to 1, and a declaration
    // in semester 6 sets highest to 6. The finding then names 1 and 6, with the whole table after
    // the message.
    if (first > 0 && first < highest) {
        const QString message = QStringLiteral("Εξάμηνο ") + QString::number(first) + QStringLiteral(" <") +
                                QString::number(highest) + QStringLiteral(">. Δεν έχουν δηλωθεί όλα τα μαθήματα.");
        check.findings.push_back({QStringLiteral("-"), message + QLatin1Char('\n') + check.table,
                                  kCheckEarlierSemesters, true, message + QLatin1Char(' ') + check.table});
    }
    return check;
}

}  // namespace velmora
