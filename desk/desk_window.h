#pragma once
// The secretariat's desk (TxDeskF): the delivery completion of every class
// of a department and period, with who delivered each kind and when and the
// overdue deadlines in red, printed through the grid report and exported to
// CSV; and the check of a printed paper by its code. The database lets only
// secretariat logins read either.

#include <QString>

#include "dialogs/f102_form.h"
#include "domain/paper_codes.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace velmora {

class Session;
class TETASTA;
class TETwwDBGrid;

class TxDeskF : public TF102Form {
    Q_OBJECT
public:
    explicit TxDeskF(const Session& session, QWidget* parent = nullptr);
    ~TxDeskF() override;

    // The completion rows of a department and period, of one responsible
    // teacher when one is given.
    static QString CompletionSQL(const QString& dept, const QString& period, const QString& teacher);
    static QString PaperSQL(const QString& code);

    // Fills the department list, then the periods and teachers of the first.
    void LoadDepartments();
    void LoadPeriods();
    void LoadTeachers();
    // Runs the completion statement for the chosen filters.
    void ShowCompletion();
    // Writes the shown rows to a CSV file (see completion_csv.h); false,
    // after saying why, when it cannot be written.
    bool ExportCsv(const QString& path);
    void PrintCompletion();
    // Checks the code in the paper box and shows what it stands for.
    void CheckPaper();

    // Kind k (1..3, 0 final) of a shown row: overdue when its deadline has
    // passed undelivered (the cell is red); the cell's text is the delivery
    // day and who delivered, or "έως" and the deadline while it is open; the
    // hint gives the deadline and the delivery's time.
    bool IsOverdue(int row, int kind) const;
    QString DeliveryCellText(int row, int kind) const;
    QString DeliveryHint(int row, int kind) const;

    QTabWidget* Tabs() const { return tabs_; }
    QComboBox* cbDept() const { return cbDept_; }
    QComboBox* cbPeriod() const { return cbPeriod_; }
    QComboBox* cbTeacher() const { return cbTeacher_; }
    QPushButton* btnShow() const { return btnShow_; }
    QPushButton* btnPrint() const { return btnPrint_; }
    QPushButton* btnCsv() const { return btnCsv_; }
    TETwwDBGrid* Grid() const { return grid_; }
    TETASTA* Completion() const { return completion_; }
    QLineEdit* edPaper() const { return edPaper_; }
    QPushButton* btnCheck() const { return btnCheck_; }
    QLabel* lblVerdict() const { return lblVerdict_; }
    QPlainTextEdit* mPaper() const { return mPaper_; }
    PaperVerdict LastVerdict() const { return verdict_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void SetColumns();

    const Session& session_;
    QTabWidget* tabs_;
    QComboBox* cbDept_;
    QComboBox* cbPeriod_;
    QComboBox* cbTeacher_;
    QPushButton* btnShow_;
    QPushButton* btnPrint_;
    QPushButton* btnCsv_;
    QLabel* lblCount_;
    TETASTA* completion_;
    TETwwDBGrid* grid_;
    QLineEdit* edPaper_;
    QPushButton* btnCheck_;
    QLabel* lblVerdict_;
    QPlainTextEdit* mPaper_;
    PaperVerdict verdict_ = PaperVerdict::NoCode;
    bool loaded_ = false;
};

// Opens the desk modally and frees it.
void ShowSecretariatDesk(const Session& session);

}  // namespace velmora
