#pragma once
// The declaration history TShowDhlOneF ("Εμφάνιση Δηλώσεων"): every
// registration of the student, newest first, and the classes of the
// selected one with their grades.

#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;
class QSplitter;

namespace velmora {

class Session;
class TETASTA;
class TETwwDBGrid;

class TShowDhlOneF : public QDialog {
    Q_OBJECT
public:
    TShowDhlOneF(const Session& session, const QString& studentCode, QWidget* parent = nullptr);
    ~TShowDhlOneF() override;

    static QString RegistrationsSQL();
    static QString ClassesSQL();

    void LoadRegistrations();
    // The classes of the current registration (none without one).
    void LoadClasses();
    void PrintClick();

    TETwwDBGrid* RegistrationGrid() const { return regGrid_; }
    TETwwDBGrid* ClassGrid() const { return classGrid_; }
    TETASTA* Registrations() const { return registrations_; }
    TETASTA* Classes() const { return classes_; }
    QLineEdit* edCode() const { return edCode_; }
    QLineEdit* edName() const { return edName_; }
    QPushButton* btnPrint() const { return btnPrint_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    const Session& session_;
    QString studentCode_;
    TETASTA* registrations_;
    TETASTA* classes_;
    TETwwDBGrid* regGrid_;
    TETwwDBGrid* classGrid_;
    QSplitter* splitter_;
    QLineEdit* edCode_;
    QLineEdit* edName_;
    QPushButton* btnPrint_;
    int shownRegistration_ = -1;
    bool loaded_ = false;
};

// Opens the window modally for the logged-in student's own code only; true
// when the window was shown.
bool ShowDeclHistory(const Session& session, const QString& studentCode);

}  // namespace velmora
