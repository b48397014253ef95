#pragma once
// Laboratory group choice: the student's declared classes that belong to a
// group (TxDHLGRPF) and the group picker of one class (TxPickGroupF), which
// moves the student through CLASSD_SET_GRP.

#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;

namespace velmora {

class Session;
class TETASTA;
class TETwwDBGrid;

class TxDHLGRPF : public QDialog {
    Q_OBJECT
public:
    TxDHLGRPF(const Session& session, const QString& login, const QString& period, QWidget* parent = nullptr);
    ~TxDHLGRPF() override;

    static QString ListSQL(const QString& login, const QString& period);

    void LoadList();
    // "Αλλαγή": checks the current row, then opens the group picker.
    void ChangeClick();

    TETwwDBGrid* Grid() const { return grid_; }
    TETASTA* List() const { return list_; }
    QPushButton* btnChange() const { return btnChange_; }
    QPushButton* btnHelp() const { return btnHelp_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    const Session& session_;
    QString login_;
    QString period_;
    TETASTA* list_;
    TETwwDBGrid* grid_;
    QPushButton* btnChange_;
    QPushButton* btnHelp_;
    bool loaded_ = false;
};

class TxPickGroupF : public QDialog {
    Q_OBJECT
public:
    TxPickGroupF(const Session& session, const QString& login, const QString& period, const QString& classCode,
                 int groupCount, int declarationId, const QString& className, const QString& currentGroup,
                 QWidget* parent = nullptr);
    ~TxPickGroupF() override;

    static QString GroupsSQL(const QString& classCode);

    void LoadGroups();
    // "OK": moves the student to the current row's group and closes with OK,
    // or says why not and stays open.
    void ChangeGroup();

    TETwwDBGrid* Grid() const { return grid_; }
    TETASTA* Groups() const { return groups_; }
    QLineEdit* edClass() const { return edClass_; }
    QPushButton* OKBtn() const { return okBtn_; }
    QPushButton* CancelBtn() const { return cancelBtn_; }
    QPushButton* btnHelp() const { return btnHelp_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    const Session& session_;
    QString login_;
    QString period_;
    QString classCode_;
    int groupCount_;
    int declarationId_;
    QString className_;
    QString currentGroup_;
    TETASTA* groups_;
    TETwwDBGrid* grid_;
    QLineEdit* edClass_;
    QPushButton* okBtn_;
    QPushButton* cancelBtn_;
    QPushButton* btnHelp_;
    bool loaded_ = false;
};

// The grouped classes of the login in the period, shown modally.
void ShowGroupedClasses(const Session& session, const QString& login, const QString& period);
// The group picker of one class, shown modally; its modal result.
int PickClassGroup(const Session& session, const QString& login, const QString& period, const QString& classCode,
                   int groupCount, int declarationId, const QString& className, const QString& currentGroup);

}  // namespace velmora
