#pragma once
// Laboratory groups of a class: moving students between groups
// (TxMakeGroupsF, one user-stamped block per move) and creating, deleting
// and editing the groups with their further teachers (TxEDITGRPSF). Only the
// class's responsible teacher opens them; the database refuses others.

#include <QHash>
#include <QString>
#include <QStringList>

#include "dialogs/f102_form.h"

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace velmora {

class Session;
class StaffGrid;
class TETASTA;

class TxMakeGroupsF : public TF102Form {
    Q_OBJECT
public:
    TxMakeGroupsF(Session& session, const QString& classCode, QWidget* parent = nullptr);
    ~TxMakeGroupsF() override;

    static QString StudentsSQL(const QString& classCode, const QString& group);
    // The move statements of the declarations to the group.
    static QString MoveStatements(const QList<qlonglong>& ids, const QString& group);

    void LoadGroupLists();
    void LoadStudents();
    // Moves the selected rows to the target group.
    void MoveSelected();
    void AvailableGroupsClick();
    // Selects the rows of these students (tests and keyboard users).
    void SelectStudents(const QStringList& students);

    StaffGrid* Grid() const { return grid_; }
    TETASTA* Students() const { return q1_; }
    QComboBox* cbFilter() const { return cbFilter_; }
    QComboBox* cbTarget() const { return cbTarget_; }
    QLabel* lblCount() const { return lblCount_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    Session& session_;
    QString classCode_;
    TETASTA* q1_;
    StaffGrid* grid_;
    QComboBox* cbFilter_;
    QComboBox* cbTarget_;
    QLabel* lblCount_;
    bool shown_ = false;
};

class TxEDITGRPSF : public TF102Form {
    Q_OBJECT
public:
    TxEDITGRPSF(Session& session, const QString& classCode, QWidget* parent = nullptr);
    ~TxEDITGRPSF() override;

    static QString GroupsSQL(const QString& classCode);
    // The staff names of the teacher list (the staff table, read once).
    void LoadStaffNames();
    void LoadGroups();
    void RefreshTeachers();
    // "+" with a staff code (the picker's answer); "-" on the selected line.
    void AddTeacher(const QString& code);
    void AddTeacherClick();
    void RemoveTeacherClick();
    // The navigator's actions.
    void InsertGroup();
    void DeleteGroup();
    void PostGroup();
    void CancelGroup();

    StaffGrid* Grid() const { return grid_; }
    TETASTA* Groups() const { return q1_; }
    QListWidget* Teachers() const { return teachers_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    Session& session_;
    QString classCode_;
    TETASTA* q1_;
    StaffGrid* grid_;
    QListWidget* teachers_;
    QHash<QString, QString> staffNames_;
    bool shown_ = false;
};

void ShowMakeGroups(Session& session, const QString& classCode);
void ShowEditGroups(Session& session, const QString& classCode);

}  // namespace velmora
