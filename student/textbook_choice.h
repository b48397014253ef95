#pragma once
// The textbook choice TxPickMedF ("Επιλογή Συγγράμματος"): the textbooks
// distributed for one class; the declaration stores the chosen code as MEDID.

#include <QString>

#include "dialogs/f102_form.h"

class QPushButton;

namespace velmora {

class Session;
class TETASTA;
class TETwwDBGrid;

class TxPickMedF : public TF102Form {
    Q_OBJECT
public:
    TxPickMedF(const Session& session, const QString& classCode, const QString& currentCode,
               QWidget* parent = nullptr);
    ~TxPickMedF() override;

    static QString ListSQL(const QString& classCode);

    // Runs the statement and moves to the current textbook's row.
    void LoadList();
    // Takes the current row's code as the answer and closes with OK.
    void Choose();
    // The chosen code; empty unless closed by a choice.
    QString Answer() const { return answer_; }

    TETwwDBGrid* Grid() const { return grid_; }
    TETASTA* List() const { return list_; }
    QPushButton* btnChoose() const { return btnChoose_; }

protected:
    void showEvent(QShowEvent* event) override;
    bool PreviewKey(QWidget* focused, QKeyEvent* event) override;

private:
    QString classCode_;
    QString currentCode_;
    QString answer_;
    TETASTA* list_;
    TETwwDBGrid* grid_;
    QPushButton* btnChoose_;
    bool loaded_ = false;
};

// The textbook chosen for a class, given the current one (may be empty);
// empty when the window was closed without a choice.
QString ChooseTextbookFor(const Session& session, const QString& classCode, const QString& currentCode);

}  // namespace velmora
