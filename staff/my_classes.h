#pragma once
// My classes: the teacher's classes (TxQV3GroupsF), from which every staff
// task on a class starts; the class information window (TQV3CLInfo1F) and
// the group choice of the grade buttons (TPickGroupF).

#include <QDialog>
#include <QString>
#include <QStringList>

#include "dialogs/f102_form.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace velmora {

class Session;
class StaffGrid;
class TETASTA;

class TxQV3GroupsF : public TF102Form {
    Q_OBJECT
public:
    explicit TxQV3GroupsF(Session& session, QWidget* parent = nullptr);
    ~TxQV3GroupsF() override;

    void LoadMyClasses();

    // The buttons, on the current row.
    void GroupSplitClick();
    void ClassInfoClick();
    void DeliveryClick();
    void DraftPrintClick();
    void DefinitivePrintClick();
    void AnnouncementClick();
    void GradeEntryClick();
    void PaperGradesClick();

    StaffGrid* Grid() const { return grid_; }
    TETASTA* Classes() const { return q1_; }
    QCheckBox* cbOnlyActive() const { return cbOnlyActive_; }
    QPushButton* Button(const QString& objectName) const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString Current(const QString& field) const;
    bool IsResponsible() const;

    Session& session_;
    TETASTA* q1_;
    StaffGrid* grid_;
    QCheckBox* cbOnlyActive_;
    QList<QPushButton*> buttons_;
    bool loaded_ = false;
};

class TQV3CLInfo1F : public TF102Form {
    Q_OBJECT
public:
    TQV3CLInfo1F(Session& session, const QString& classCode, QWidget* parent = nullptr);
    ~TQV3CLInfo1F() override;

    static QString InfoSQL(const QString& classCode);
    void LoadInfo();
    // The shown text of an edit by its caption's field (ID, NAME, DEPTID, ...).
    QString Shown(const QString& field) const;
    QString YearLine() const;
    QString TermLine() const;
    QString CalcText() const;
    QString StateText() const;
    bool ActiveChecked() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    Session& session_;
    QString classCode_;
    TETASTA* q1_;
    QList<QLineEdit*> edits_;
    QLabel* lblYear_;
    QLabel* lblTerm_;
    QLineEdit* edState_;
    QCheckBox* cbActive_;
    QPlainTextEdit* mCalc_;
    bool loaded_ = false;
};

class TPickGroupF : public QDialog {
    Q_OBJECT
public:
    TPickGroupF(const QString& allGroups, const QString& myGroups, QWidget* parent = nullptr);

    QListWidget* List() const { return list_; }
    QString ChosenGroups() const { return chosen_; }
    void OkClick();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString myGroups_;
    QString chosen_;
    QListWidget* list_;
};

// The group text for a grade window; may ask with TPickGroupF (empty when
// cancelled).
QString ChooseGradeGroups(const QString& allGroups, const QString& myGroups);

// The teacher's classes, shown modally, for a logged-in staff member only.
void ShowMyClasses(Session& session);
void ShowClassInfo(Session& session, const QString& classCode);

}  // namespace velmora
