#pragma once
// Grade entry from exam papers: the provisional paper grades of one kind
// (TQV3InDEG2F), the dialog that records them paper by paper (TQV3InDEG3F),
// and finalising, which transfers them into the class's grades once.

#include <QDialog>
#include <QString>

#include "dialogs/f102_form.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

namespace velmora {

class Session;
class StaffGrid;
class TETASTA;
class TETASTADS;

class TQV3InDEG2F : public TF102Form {
    Q_OBJECT
public:
    TQV3InDEG2F(Session& session, const QString& classCode, const QString& groups, QWidget* parent = nullptr);
    ~TQV3InDEG2F() override;

    static QString ListSQL(const QString& classCode, const QString& groups, int kind);
    // Loads the list, going to the student when one is given.
    void LoadList(const QString& student = QString());
    void EnterGradesClick();
    void FinalizeClick();
    // The finalising statements of the loaded list (empty when nothing is
    // left to transfer).
    QString FinalizeStatements() const;
    void PrintClick();

    int Kind() const;
    bool IsLab() const { return isLab_; }
    StaffGrid* Grid() const { return grid_; }
    TETASTA* List() const { return q1_; }
    QComboBox* cbKind() const { return cbKind_; }
    QLabel* lblCount() const { return lblCount_; }
    QLabel* lblCaption() const { return lblCaption_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    Session& session_;
    QString classCode_;
    QString groups_;
    bool isLab_ = false;
    TETASTA* q1_;
    StaffGrid* grid_;
    QLabel* lblCaption_;
    QLabel* lblCount_;
    QLineEdit* edGroups_;
    QComboBox* cbKind_;
    bool shown_ = false;
};

class TQV3InDEG3F : public QDialog {
    Q_OBJECT
public:
    TQV3InDEG3F(Session& session, TQV3InDEG2F* owner, const QString& classCode, const QString& groups, int kind,
                QWidget* parent = nullptr);
    ~TQV3InDEG3F() override;

    static QString StudentsSQL(const QString& classCode, const QString& groups);
    void LoadStudents();
    void ReadyForPaper();
    // Searches: by registration number, by the chosen name. False when the
    // student is not in the class (with the message).
    bool FindByNumber(const QString& typed);
    bool FindByName();
    bool FindStudent(const QString& student);
    // "Καταχώρηση (F2)": false when the grade is refused (nothing written).
    bool RecordGrade();
    void SkipPaper();

    QString CurrentStudent() const { return student_; }
    QWidget* SearchPanel() const { return search_; }
    QWidget* GradePanel() const { return gradePanel_; }
    QLineEdit* edNumber() const { return edNumber_; }
    QComboBox* cbName() const { return cbName_; }
    QRadioButton* rbByNumber() const { return rbByNumber_; }
    QRadioButton* rbByName() const { return rbByName_; }
    QLineEdit* edOldGrade() const { return edOldGrade_; }
    QLineEdit* edOrder() const { return edOrder_; }
    QLineEdit* edStatus() const { return edStatus_; }
    QLineEdit* edNewGrade() const { return edNewGrade_; }
    QLabel* lblStudents() const { return lblStudents_; }
    StaffGrid* Grid() const { return grid_; }

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Session& session_;
    TQV3InDEG2F* owner_;
    QString classCode_;
    QString groups_;
    int kind_;
    QString student_;
    TETASTA* students_;
    TETASTADS* copy_;
    QWidget* search_;
    QWidget* gradePanel_;
    QLineEdit* edNumber_;
    QComboBox* cbName_;
    QRadioButton* rbByNumber_;
    QRadioButton* rbByName_;
    QLabel* lblStudents_;
    QLineEdit* edOldGrade_;
    QLineEdit* edOrder_;
    QLineEdit* edStatus_;
    QLineEdit* edNewGrade_;
    StaffGrid* grid_;
    bool shown_ = false;
};

void ShowPaperGrades(Session& session, const QString& classCode, const QString& groups);
int EnterPaperGrade(Session& session, TQV3InDEG2F* owner, const QString& classCode, const QString& groups, int kind);

// "Όχι-1η Εγγραφή" etc. for a paper grade's STATUS.
QString PaperStatusText(const QString& status);
QString PaperDialogStatusText(const QString& status);

}  // namespace velmora
