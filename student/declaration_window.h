#pragma once
// The course declaration window: the student ticks the classes of the
// current registration period (attendance or final exam only, a textbook
// where one is needed), saves the differences against what the server holds
// in one user-stamped block, and finalises the declaration after the
// server's and the client's checks.
//
// Four client copies of the class list: Q00 as read, Q01 the saved state,
// Q11 the working state of every row, Q12 the rows the list filter shows.
// Rows are matched between them by IDX.
#include <QString>
#include <QStringList>
#include <functional>

#include "dialogs/f102_form.h"

class QComboBox;
class QLineEdit;
class QLabel;
class QPushButton;
class QToolButton;
class QWidget;

#include "domain/declaration_rules.h"

namespace velmora {

class Dataset;
class DbError;
class Session;
class TETASTA;
class TETASTADS;
class TETSG;
class TETwwDBGrid;

// Collects the rows of the dataset (its position is kept) for the totals
// (domain/declaration_rules.h): DIMO, HOURS, FORTOSERG, ISYPOXR, MASTID;
// with flaggedOnly only the rows whose flag field reads as 1.
DeclSums DeclTotals(const Dataset& dataset, const QString& flagField, bool flaggedOnly);

// The state of the current row as HASTEL stores it: "1" final exam only,
// "0" attendance, empty for not declared.
QString DeclState(const Dataset& dataset);

// Texts of the list filter, in the order of CB1.
QStringList DeclarationFilterChoices();

class TxDHLODH2F : public TF102Form {
    Q_OBJECT
public:
    // registration is the STUDREG.ID of the student's current registration.
    TxDHLODH2F(Session& session, const QString& student, const QString& registration, QWidget* parent = nullptr);
    ~TxDHLODH2F() override;

    // What the window tells and asks the user; the message window unless
    // replaced.
    std::function<void(const QString&)> tellUser;
    std::function<bool(const QString&)> askUser;
    // The textbook choice for a class given the current code; empty when
    // nothing was chosen.
    std::function<QString(const QString& classCode, const QString& current)> chooseTextbook;

    // Opening steps (reads the registration state and the class list).
    // Separate from the constructor so the messages can be redirected first.
    void FormShow();

    // ---- the list
    void ApplyFilter(int choice);  // index into DeclarationFilterChoices
    bool ListLoaded() const { return listLoaded_; }
    bool Finalized() const { return finalized_; }
    bool Changed() const { return changed_; }
    QString FinalisationText() const;

    // ---- editing the row of the shown list with that course key.
    // Sets C_DHL or C_TELIKO (or C_MEDID) through the editing rules; false
    // when the row is missing or the edit was refused.
    bool EditShownRow(const QString& idx, const QString& field, const QString& value);
    // The row's field in the working state (Q11) and in the shown list (Q12).
    QString WorkingValue(const QString& idx, const QString& field) const;
    QStringList ShownKeys() const;
    const DeclSums& Totals() const { return totals_; }
    TETSG* TotalsGrid() const { return SG1_; }
    TETwwDBGrid* Grid() const { return DBG1_; }

    // ---- actions
    void CalcTotals();
    // The composed block of the differences against the saved state; empty
    // when nothing changed.
    QString ComposeChanges() const;
    // Saves; false when a textbook is missing or the server refused.
    bool SaveDeclaration();
    // The finalisation road; true when the declaration was finalised.
    bool Finalize();
    void PrintDeclaration();
    void ChooseTextbook();

    void done(int result) override;

    // The course keys whose state or textbook differ from the saved state.
    QStringList ChangedKeys() const;
    // What the student is told when the server refuses a save: which class
    // was refused, in Greek (the server's own text goes to the debug log).
    QString RefusalText(const DbError& error) const;

protected:
    bool PreviewKey(QWidget* focused, QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void BuildControls();
    void ReadFinalisation();
    void LoadList();
    void FillCopies();
    bool BeginRowEdit();
    void BeforePostQ12(Dataset& ds);
    void AfterPostQ12(Dataset& ds);
    void ShowTotals();
    void ShowHelpText(int number);
    void GridClicked(int row, int column);
    QString RefusedKey() const;
    void FitWidthToGrid();
    QVariant CellStyle(int row, int field, int role) const;
    void ShowDataset(Dataset* dataset);

    Session& session_;
    QString student_;
    QString registration_;
    qlonglong registrationNumber_ = 0;
    QString dept_;
    bool finalized_ = false;
    bool changed_ = false;
    bool listLoaded_ = false;
    bool lastPostInsert_ = false;
    int editDhl_ = 0;
    int editTeliko_ = 0;
    DeclSums totals_;

    TETASTA* Q00_ = nullptr;
    TETASTADS* Q01_ = nullptr;
    TETASTADS* Q11_ = nullptr;
    TETASTADS* Q12_ = nullptr;

    QComboBox* CB1_ = nullptr;
    QLineEdit* edFIN_ = nullptr;
    QPushButton* OKBtn_ = nullptr;
    QPushButton* btnFinalize_ = nullptr;
    QPushButton* PrintBtn_ = nullptr;
    QPushButton* CancelBtn2_ = nullptr;
    QToolButton* CalcSB_ = nullptr;
    TETSG* SG1_ = nullptr;
    QLabel* lPEREISAG_ = nullptr;
    QPushButton* btnMed_ = nullptr;
    QWidget* debugPanel_ = nullptr;
    TETwwDBGrid* DBG1_ = nullptr;
};

// Creates the window, shows it modally, frees it; the modal result.
int ShowCourseDeclaration(Session& session, const QString& student, const QString& registration);

}  // namespace velmora
