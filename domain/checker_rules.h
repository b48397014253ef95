#pragma once
// The declaration checker's rules over plain values. The checker
// (student/checker_declaration.h) reads the registration, the declarations,
// the grades and the department's programme from the server, hands them to
// these rules, and records and reports what they find. The limits rule is
// in declaration_rules.h.

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "domain/grades.h"

namespace velmora {

// Reason codes of the error rows besides the eligibility codes -1 (passed)
// and -3 (prerequisite).
constexpr int kCheckLimits = 51;
constexpr int kCheckChoiceGroup = 61;
constexpr int kCheckLabWithoutTheory = 66;
constexpr int kCheckDirections = 67;
constexpr int kCheckEarlierSemesters = 68;
constexpr int kCheckPreviousCompulsory = 69;

// One finding: the course it is about ("-" for the declaration as a whole),
// the report line, the reason code, whether the error row gets a comment,
// and that comment when it is not the report line (cut to 128 characters
// when stored).
struct CheckFinding {
    CheckFinding() = default;
    CheckFinding(QString course_, QString message_, int reason_, bool withComment_ = true, QString comment_ = {})
        : course(std::move(course_)),
          message(std::move(message_)),
          reason(reason_),
          withComment(withComment_),
          comment(std::move(comment_)) {}

    QString course;
    QString message;
    int reason = 0;
    bool withComment = true;
    QString comment;

    friend bool operator==(const CheckFinding&, const CheckFinding&) = default;
};

// The grade of a course (0 when it has none), as the student's grades give it.
using GradeOf = std::function<double(const QString& course)>;
// The grades row of a whole course; none when the student has no row.
using GradesOf = std::function<std::optional<CourseGrades>(const QString& wholeCourse)>;

// A course of the department's programme (DEPTPRG) as the rules see it.
struct ProgrammeCourse {
    QString id;
    QString mastInf;          // MASTINF: "11..." for a course with theory and lab
    int semester = 0;         // SEM
    bool master = false;      // ISMAST is not "0"
    bool compulsory = false;  // ISYPOXR is "1"
    bool active = false;      // ISACTIVE is "1"
    bool choice = false;      // EPIL is not "0"
};

// A declared course already passed (grade 5 or more).
std::vector<CheckFinding> PassedCourseFindings(const QStringList& declared, const GradeOf& gradeOf);

// A prerequisite: the course (ID1) needs the other (ID2) passed.
struct Prerequisite {
    QString course;
    QString required;
};
// A declared course whose prerequisite is not passed. The rule holds only
// up to the department's examination semester (DEPT.EXAM): for a student in
// a later semester it checks nothing.
std::vector<CheckFinding> PrerequisiteFindings(const QStringList& declared,
                                               const std::vector<Prerequisite>& prerequisites, const GradeOf& gradeOf,
                                               double examSemester, int semester);

// A choice group of the programme and how its whole courses stand.
struct ChoiceGroup {
    QString id;
    double max = 0;                   // MAX1
    bool countOlderDeclared = false;  // FL1: older declarations take places
    bool countGraded = false;         // FL2: courses with a grade take places
    // Per member course: declared now, in an older declaration, graded.
    struct Member {
        bool declaredNow = false;
        bool declaredBefore = false;
        bool graded = false;
    };
    std::vector<Member> members;
};
// A group that more courses are declared in than it allows, or (by its
// flags) whose older or graded courses with those declared now go over it.
std::vector<CheckFinding> ChoiceGroupFindings(const std::vector<ChoiceGroup>& groups);

// More than one direction (KATEY) among the declared courses.
std::vector<CheckFinding> DirectionFindings(const QStringList& declaredDirections);

// A compulsory course of the previous declaration not passed and not
// declared again: course, its theory and lab grades (DEG1, DEG2; the lab
// grade counts for a course code ending in "2").
struct PreviousCourse {
    QString course;
    double theoryGrade = 0;
    double labGrade = 0;
};
std::vector<CheckFinding> PreviousCompulsoryFindings(const std::vector<PreviousCourse>& previous,
                                                     const QStringList& declared);

// A lab declared without its theory declared or passed. The department's
// check flags (CHK_FL) decide: the second flag 0 or missing checks nothing,
// 2 checks every semester 1..8, 1 only semesters from the student's own on.
// Only courses whose programme row (the first with the whole course's
// code) has MASTINF starting "11" count.
std::vector<CheckFinding> LabWithoutTheoryFindings(const QString& checkFlags, int semester, const QStringList& declared,
                                                   const GradesOf& gradesOf,
                                                   const std::vector<ProgrammeCourse>& programme);

// Compulsory courses of the earlier semesters left undeclared. The check
// flags decide: the third is "+" (always) or the last semester the rule
// holds for; the fourth is the number of semesters counted. Per semester the
// table counts the active compulsory courses (parts, not choices), the
// declared, the passed and those blocked by an unpassed prerequisite; a
// semester (not the student's own) below the highest declared one with
// courses in none of these is a finding. The table is given also without a
// finding: "SEMI,PL,PLDHL,PLPER,PLALYSID" per semester joined by "#"
// (empty when the rule does not apply).
struct EarlierSemestersCheck {
    std::vector<CheckFinding> findings;
    QString table;
};
EarlierSemestersCheck EarlierSemesterFindings(const QString& checkFlags, int semester, const QStringList& declared,
                                              const std::vector<ProgrammeCourse>& programme, const GradesOf& gradesOf,
                                              const std::vector<Prerequisite>& prerequisites, const GradeOf& gradeOf);

}  // namespace velmora
