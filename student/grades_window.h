#pragma once
// The student's grades: the courses of the study programme with their
// grades (TQV3DEGF) and every declared class with its exam grades
// (TQV3DEG2F). Both are read-only.

#include <QDialog>
#include <QString>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace velmora {

class Session;
class TETASTA;
class TETwwDBGrid;

class TQV3DEGF : public QDialog {
    Q_OBJECT
public:
    TQV3DEGF(const Session& session, const QString& studentCode, QWidget* parent = nullptr);
    ~TQV3DEGF() override;

    static QString GradesSQL();
    static QString DegreeSQL(const QString& studentCode);

    // Runs both statements and writes the credit total (current row kept).
    void LoadGrades();
    // The sum of DIMO over the courses passed as a whole.
    double CreditTotal() const;
    QString PrintTitle() const;
    void PrintClick();
    // Marks the student's delivery notices seen (his own grades only).
    void MarkNoticesSeen();

    TETwwDBGrid* Grid() const { return grid_; }
    TETASTA* Grades() const { return grades_; }
    TETASTA* Degree() const { return degree_; }
    QCheckBox* cbOnlyGraded() const { return cbOnlyGraded_; }
    QPushButton* btnAllGrades() const { return btnAllGrades_; }
    QPushButton* btnPrint() const { return btnPrint_; }
    QLineEdit* edCode() const { return edCode_; }
    QLineEdit* edName() const { return edName_; }
    QLineEdit* edThesis() const { return edThesis_; }
    QLineEdit* edPraktDate() const { return edPraktDate_; }
    QLineEdit* edECTS() const { return edECTS_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    const Session& session_;
    QString studentCode_;
    TETASTA* grades_;
    TETASTA* degree_;
    TETwwDBGrid* grid_;
    QCheckBox* cbOnlyGraded_;
    QPushButton* btnAllGrades_;
    QPushButton* btnPrint_;
    QLineEdit* edCode_;
    QLineEdit* edName_;
    QLineEdit* edThesis_;
    QLineEdit* edPraktDate_;
    QLineEdit* edECTS_;
    bool loaded_ = false;
};

class TQV3DEG2F : public QDialog {
    Q_OBJECT
public:
    TQV3DEG2F(const Session& session, const QString& studentCode, QWidget* parent = nullptr);
    ~TQV3DEG2F() override;

    static QString GradesSQL(const QString& studentCode);
    void LoadGrades();
    QString PrintTitle() const;
    void PrintClick();

    TETwwDBGrid* Grid() const { return grid_; }
    TETASTA* Grades() const { return grades_; }
    QPushButton* btnPrint() const { return btnPrint_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    const Session& session_;
    QString studentCode_;
    TETASTA* grades_;
    TETwwDBGrid* grid_;
    QPushButton* btnPrint_;
    bool loaded_ = false;
};

// Each opens its window modally for the logged-in student's own code only;
// true when the window was shown.
bool ShowProgrammeGrades(const Session& session, const QString& studentCode);
bool ShowAllExamGrades(const Session& session, const QString& studentCode);

}  // namespace velmora
