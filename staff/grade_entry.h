#pragma once
// Grade entry (TQV3InDEG1F): one kind of grade typed down a class's
// declaration list, each row written and committed as soon as it is posted.
// Whether the kind may still change is the class record's check; the
// database checks it again on every write. Below the list, the kind's grade
// statistics follow the grid as the grades are typed.

#include <QSet>
#include <QString>

#include "dialogs/f102_form.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSplitter;

namespace velmora {

class GradeStatisticsPanel;
class Session;
class StaffGrid;
class TETASTA;

class TQV3InDEG1F : public TF102Form {
    Q_OBJECT
public:
    TQV3InDEG1F(Session& session, const QString& classCode, const QString& groups, QWidget* parent = nullptr);
    ~TQV3InDEG1F() override;

    static QString ListSQL(const QString& classCode, const QString& groups, int sortIndex);
    static QString OldDeclarationsSQL(const QString& course, const QString& student, const QString& classCode);

    void LoadGradeList();
    void FindByRegistrationNumber();
    // Moves to the student code (after posting a pending edit); false and the
    // message when there is none.
    bool GoToStudent(const QString& student);
    void SearchSurname(const QString& typed);
    void LoadOldDeclarations();
    // The statistics of the kind from the server, then drawn again from the
    // grid's values of the rows he grades, typed but not yet written ones
    // included; none when his rights could not be read.
    void LoadStatistics(bool rightsKnown);
    void RefreshStatistics();

    // Whether the teacher may grade the row's student: every row for the
    // class's responsible teacher, a group teacher only his groups' rows
    // (the database hides the others from his writes).
    bool RowGradable(int row) const;

    int Kind() const;
    QString GradeField() const;
    bool IsLab() const { return isLab_; }
    bool KindAllowed() const { return allowed_; }

    StaffGrid* Grid() const { return grid_; }
    StaffGrid* OldGrid() const { return grid2_; }
    TETASTA* List() const { return q1_; }
    TETASTA* OldList() const { return q2_; }
    QComboBox* cbKind() const { return cbKind_; }
    QComboBox* cbSort() const { return cbSort_; }
    QLabel* lblCaption() const { return lblCaption_; }
    QLabel* lblCount() const { return lblCount_; }
    QLineEdit* edGroups() const { return edGroups_; }
    QLineEdit* edSurname() const { return edSurname_; }
    QCheckBox* cbOld() const { return cbOld_; }
    QPushButton* btnShow() const { return btnShow_; }
    QPushButton* btnFind() const { return btnFind_; }
    // Hidden until a list is loaded (and while the server refuses the figures).
    GradeStatisticsPanel* Statistics() const { return stats_; }
    QSplitter* Splitter() const { return splitter_; }

protected:
    void showEvent(QShowEvent* event) override;
    bool PreviewKey(QWidget* focused, QKeyEvent* event) override;

private:
    void PostPending();
    // Who the teacher is to the class: responsible, or teacher of which groups.
    // False (the message shown) when the rights could not be read.
    bool LoadGradingRights();

    Session& session_;
    QString classCode_;
    QString groups_;
    bool isLab_ = false;
    bool allowed_ = false;
    bool responsible_ = false;
    // Trimmed names of the class's groups whose teachers include him.
    QSet<QString> myGroups_;
    TETASTA* q1_;
    TETASTA* q2_;
    StaffGrid* grid_;
    StaffGrid* grid2_;
    QLabel* lblCaption_;
    QLabel* lblCount_;
    QLineEdit* edGroups_;
    QLineEdit* edSurname_;
    QComboBox* cbKind_;
    QComboBox* cbSort_;
    QCheckBox* cbOld_;
    QPushButton* btnShow_;
    QPushButton* btnFind_;
    QSplitter* splitter_;
    GradeStatisticsPanel* stats_;
    bool statsLoaded_ = false;
    bool shown_ = false;
};

void ShowGradeEntry(Session& session, const QString& classCode, const QString& groups);

// The yellow caption line of the class windows.
void StyleCaptionLine(QLabel* label);
// The black count box.
void StyleCountBox(QLabel* label);

}  // namespace velmora
