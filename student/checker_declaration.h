#pragma once
// The declaration checker: re-checks a whole declaration against the study
// programme and the department's rules before it is finalised. Every
// finding is one report line and one error row (STUDREGERR, through
// STUDREGERR_INS); the student's earlier rows of this kind are deleted
// first.
#include <QObject>
#include <QString>
#include <QStringList>

#include <vector>

#include "domain/checker_rules.h"

namespace velmora {

class Dataset;
class Session;
class TETASTADS;

// The checker's working datasets and findings for one registration.
class TxDhloshCheckF : public QObject {
    Q_OBJECT
public:
    explicit TxDhloshCheckF(const Session& session, QObject* parent = nullptr);
    ~TxDhloshCheckF() override;

    // Reads the registration and, for an active student, deletes his old
    // error rows and reads the rest. False when there is nothing to check
    // (no such registration, or an inactive student).
    bool LoadRegistration(int registration);
    void RunRules();
    // Sends the error rows, one STUDREGERR_INS block each.
    void SendErrors();
    // Every working dataset in a grid, modally (for tracing a check).
    void ShowWorkingDatasets();
    // The report text; empty when nothing was found.
    QString Report() const;

    const QStringList& ReportLines() const { return lines_; }
    int CurrentSemester() const { return semester_; }
    // The semester table of the earlier-semesters rule (empty unless it ran):
    // SEMI,PL,PLDHL,PLPER,PLALYSID per semester, rows joined by "#".
    QString SemesterTableText() const { return semesterTable_; }

private:
    void Record(const QString& course, const QString& message, int reason, bool withComment = true);
    void Record(const std::vector<CheckFinding>& findings);
    QStringList Declared(const QString& field) const;
    std::vector<ProgrammeCourse> Programme() const;
    void Rule1Limits();
    void Rule2Passed();
    void Rule3Prerequisites();
    void Rule4ChoiceGroups();
    void Rule5LabWithoutTheory();
    void Rule6Directions();
    void Rule7EarlierSemesters();
    void Rule8PreviousCompulsory();
    QString DeptValue(const QString& field) const;

    TETASTADS* registration_ = nullptr;
    TETASTADS* declarations_ = nullptr;
    TETASTADS* current_ = nullptr;
    TETASTADS* older_ = nullptr;
    TETASTADS* grades_ = nullptr;
    TETASTADS* prerequisites_ = nullptr;
    TETASTADS* department_ = nullptr;
    TETASTADS* groups_ = nullptr;
    TETASTADS* members_ = nullptr;
    TETASTADS* programme_ = nullptr;
    TETASTADS* previous_ = nullptr;
    TETASTADS* ERRORQ = nullptr;

    const Session& session_;
    QStringList lines_;
    QString student_;
    QString dept_;
    QString period_;
    QString studentName_;
    QString entryPeriod_;
    QString date_;
    int semester_ = 0;
    QString semesterTable_;
};

// The check of a registration: the report text, empty when the declaration
// may be finalised (also when the registration does not exist).
QString CheckDeclaration(const Session& session, int registration);

}  // namespace velmora
