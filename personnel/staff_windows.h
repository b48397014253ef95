#pragma once
// The institute's personnel (table STAFF): the staff list TedStaffF
// ("Προσωπικό ΤΕΙ"), also a picker of a staff code, and the staff record
// editor TxEDStaf2F ("Προσωπικό Ιδρύματος") that adds or changes a person.

#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <map>

#include "dialogs/f102_form.h"

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QWidget;

namespace velmora {

class Dataset;
class Session;
class TETASTA;
class TETwwDBCBox1;
class TETwwDBGrid;

// How the staff windows tell, ask and let the user choose; the message and
// option windows by default, tests answer in their place.
struct StaffPrompts {
    StaffPrompts();
    std::function<void(const QString&)> tell;
    std::function<bool(const QString&)> ask;
    // The index of the chosen option, -1 for none.
    std::function<int(const QStringList& options, const QString& caption)> choose;
};

class TxEDStaf2F : public TF102Form {
    Q_OBJECT
public:
    // code: the record to show (empty: a new one of the category, 0 asks);
    // list: the staff list's rows to move through (may be null).
    TxEDStaf2F(Session& session, const QString& code, TETASTA* list, int category, QWidget* parent = nullptr);

    static QString RecordSQL();
    // Reads the record of the code; an empty code starts a new record.
    void LoadRecord(const QString& code);
    // A new record of the category (0 asks which).
    void NewRecord(int category);
    // Checks and writes the record; false when refused (it stays in edit).
    bool PostClick();
    void EditClick();
    void CancelClick();
    // The list's navigator: moves and shows the new current row's record.
    void MoveInList(int step);  // -2 first, -1 prior, 1 next, 2 last

    TETASTA* Record() const { return rec_; }
    QLineEdit* Edit(const QString& field) const;
    QButtonGroup* SexGroup() const { return sex_; }
    QButtonGroup* MaritalGroup() const { return marital_; }
    QWidget* TopPanel() const { return top_; }
    QPushButton* btnPost() const { return btnPost_; }

    StaffPrompts prompts;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* AddEdit(const QString& field, int chars);
    void ShowRecord();
    void StateChanged();
    void PutEditsIntoRecord();
    void SetField(const QString& field, const QString& value);
    void Focus(const QString& field);

    Session& session_;
    QString code_;
    TETASTA* list_ = nullptr;
    int category_;
    bool shown_ = false;
    bool showing_ = false;
    TETASTA* rec_;
    QWidget* top_;
    QLineEdit* edID_;
    std::map<QString, QLineEdit*> edits_;
    std::map<QString, TETwwDBCBox1*> combos_;
    QPlainTextEdit* mmComm_;
    QButtonGroup* sex_;
    QButtonGroup* marital_;
    QPushButton* btnEdit_;
    QPushButton* btnPost_;
    QPushButton* btnCancel_;
};

// Shows the editor modally.
void EditStaff(Session& session, const QString& code, TETASTA* list, int category);

class TedStaffF : public TF102Form {
    Q_OBJECT
public:
    TedStaffF(Session& session, const QString& pickerFlag, const QString& permissions, QWidget* parent = nullptr);

    QString SearchSQL() const;
    void SearchClick();
    void AddClick();
    void ChangeClick();
    // Double-click or Enter on a row.
    void ChooseRow();
    QString Chosen() const { return chosen_; }

    QCheckBox* Category(int n) const { return categories_[static_cast<std::size_t>(n - 1)]; }
    QRadioButton* rbCode() const { return rbCode_; }
    QRadioButton* rbSurname() const { return rbSurname_; }
    QLineEdit* edSurname() const { return edSurname_; }
    QLineEdit* edAT() const { return edAT_; }
    QLineEdit* edCount() const { return edCount_; }
    TETwwDBGrid* Grid() const { return grid_; }
    TETASTA* List() const { return list_; }

    StaffPrompts prompts;
    // Opens the editor (EditStaff by default); tests watch it.
    std::function<void(const QString& code, TETASTA* list, int category)> editStaff;

    static QString NotAllowedText();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Session& session_;
    QString picker_;
    QString permissions_;
    QString chosen_;
    std::array<QCheckBox*, 3> categories_{};
    QRadioButton* rbCode_ = nullptr;
    QRadioButton* rbSurname_ = nullptr;
    QLineEdit* edSurname_ = nullptr;
    QLineEdit* edAT_ = nullptr;
    QLineEdit* edCount_ = nullptr;
    TETASTA* list_ = nullptr;
    TETwwDBGrid* grid_ = nullptr;
};

// The staff list as a picker: the chosen code, or empty.
QString PickStaff(Session& session, const QString& pickerFlag, const QString& permissions);

}  // namespace velmora
