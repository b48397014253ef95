#pragma once
// The study programme of a department TxSHOWDEPTPRGF ("Πρόγραμμα Σπουδών
// Τμήματος :"): every course part, and the explanation of the department's
// choice groups.

#include <QDialog>
#include <QString>

class QCheckBox;
class QPushButton;

namespace velmora {

class Session;
class TETASTA;
class TETwwDBGrid;

class TxSHOWDEPTPRGF : public QDialog {
    Q_OBJECT
public:
    TxSHOWDEPTPRGF(const Session& session, const QString& deptCode, QWidget* parent = nullptr);
    ~TxSHOWDEPTPRGF() override;

    static QString ProgrammeSQL(const QString& deptCode, bool activeOnly);
    void LoadProgramme();

    TETwwDBGrid* Grid() const { return grid_; }
    TETASTA* Programme() const { return programme_; }
    QCheckBox* cbActiveOnly() const { return cbActiveOnly_; }
    QPushButton* btnChoiceGroups() const { return btnChoiceGroups_; }
    QPushButton* btnExplainCols() const { return btnExplainCols_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    const Session& session_;
    QString deptCode_;
    TETASTA* programme_;
    TETwwDBGrid* grid_;
    QCheckBox* cbActiveOnly_;
    QPushButton* btnChoiceGroups_;
    QPushButton* btnExplainCols_;
    bool loaded_ = false;
};

// "No DEPTID" for an empty code; otherwise the window, modally. True when
// the window was shown.
bool ShowStudyProgramme(const Session& session, const QString& deptCode);

// The department's active choice groups with their member courses, as text.
QString ChoiceGroupsText(const Session& session, const QString& deptCode);

}  // namespace velmora
