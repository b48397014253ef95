#include "domain/checker_rules.h"

#include <QSet>

#include <cmath>

#include "domain/grades.h"

namespace velmora {

namespace {

QString Whole(double x) { return QString::number(std::llround(x)); }

}  // namespace

std::vector<CheckFinding> PassedCourseFindings(const QStringList& declared, const GradeOf& gradeOf) {
    std::vector<CheckFinding> findings;
    for (const QString& course : declared) {
        if (gradeOf(course) >= kPassMark)
            findings.push_back({course, QStringLiteral("Μάθημα ") + course + QStringLiteral(". Το έχει ήδη περάσει."),
                                -1, false});
    }
    return findings;
}

std::vector<CheckFinding> PrerequisiteFindings(const QStringList& declared, const std::vector<Prerequisite>& prerequisites,
                                               const GradeOf& gradeOf, double examSemester, int semester) {
    std::vector<CheckFinding> findings;
    if (examSemester < semester) return findings;
    for (const QString& course : declared) {
        for (const Prerequisite& p : prerequisites) {
            if (p.course != course) continue;
            if (gradeOf(p.required) < kPassMark)
                findings.push_back(
                    {course, QStringLiteral("Μάθημα ") + course + QStringLiteral(". Προαπαιτούμενο:") + p.required, -3});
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
        if (now > group.max) {
            findings.push_back(
                {dash, head + QStringLiteral(". Δηλώθηκαν :") + QString::number(now) + limit, kCheckChoiceGroup});
            continue;
        }
        if (group.countOlderDeclared && olderOrNow > group.max)
            findings.push_back({dash,
                                head + QStringLiteral(". Μαθήμ. δεσμευμένα από παλαιότερες δηλώσεις + τρέχουσας δήλωσης :") +
                                    QString::number(olderOrNow) + limit,
                                kCheckChoiceGroup});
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
    if (directions.size() <= 1) return {};
    return {{QStringLiteral("-"), QStringLiteral("Κατευθύνσεις!"), kCheckDirections}};
}

std::vector<CheckFinding> PreviousCompulsoryFindings(const std::vector<PreviousCourse>& previous,
                                                     const QStringList& declared) {
    QStringList missing;
    for (const PreviousCourse& p : previous) {
        if (p.course.isEmpty()) continue;
        const double grade = p.course.endsWith(QLatin1Char('2')) ? p.labGrade : p.theoryGrade;
        if (grade < kPassMark && !declared.contains(p.course)) missing.append(p.course);
    }
    if (missing.isEmpty()) return {};
    return {{QStringLiteral("-"), missing.join(QLatin1Char(',')) +
                                      QStringLiteral(": Υποχρ.μαθήματα προηγ.Δηλ που δεν δηλώθηκαν."),
             kCheckPreviousCompulsory}};
}

}  // namespace velmora
