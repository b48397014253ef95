#pragma once
// The main window: logs in when shown, then offers the buttons of the
// user's role; closing it drops the connection.

#include <QDialog>
#include <QString>

#include "shell/main_actions.h"

class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace velmora {

// Logins that may post web announcements besides those beginning with
// "NETPOST": the named parameter "WWWANAK_Users" (logins separated by ";"
// or ","), "KM52917" when it is not set.
bool MayPostWebAnnouncements(const QString& login);

class ClientSession;

class TMainF : public QDialog {
    Q_OBJECT
public:
    explicit TMainF(ClientSession& session, QWidget* parent = nullptr);
    ~TMainF() override;

    ClientSession& session() const { return session_; }
    // The caption prefix of the role ("Σπουδαστές On-Line " ...).
    QString TitlePrefix() const { return titlePrefix_; }

    // Shows the current user in the identity box.
    void DisplayUserInfo();
    // Appends an item to the popup menu (shared click handler).
    QAction* AddPopupItem(const QString& caption, int tag);
    // Runs the item of a tag as a click would.
    void PM1Click(int tag);

    // True once the show-time login sequence has run.
    bool LoginDone() const { return loginDone_; }

    QFrame* pnlTop() const { return pnlTop_; }
    QFrame* pnlStud() const { return pnlStud_; }
    QFrame* pnlStaff() const { return pnlStaff_; }
    QFrame* pnlBot() const { return pnlBot_; }
    QPlainTextEdit* mInfo() const { return mInfo_; }
    QLineEdit* edID() const { return edID_; }
    QLineEdit* edName() const { return edName_; }
    QLineEdit* edKat() const { return edKat_; }
    QLineEdit* edColor() const { return edColor_; }
    QLabel* VerLabel() const { return verLabel_; }
    QToolButton* SBDAR2() const { return sbdar2_; }
    QMenu* PM1() const { return pm1_; }
    QPushButton* btnClose() const { return btnClose_; }
    QPushButton* btnInDhlosh() const { return btnInDhlosh_; }
    QPushButton* btnShowMyDEGS() const { return btnShowMyDEGS_; }
    QPushButton* btnViewDhloseis() const { return btnViewDhloseis_; }
    QPushButton* btnShowDeptPrg() const { return btnShowDeptPrg_; }
    QPushButton* BitBtn3() const { return bitBtn3_; }
    QPushButton* MyClasses() const { return myClasses_; }
    QPushButton* btnAnakoin() const { return btnAnakoin_; }
    // The secretariat's desk; shown only for logins the records mark as secretariat.
    QPushButton* btnDesk() const { return btnDesk_; }
    // The student's line of grades delivered since he last opened them.
    QLabel* lblNewGrades() const { return lblNewGrades_; }

    // Reads the student's unseen delivery notices and shows or hides the line.
    void ShowNewGrades();
    // Shows the desk button when the database counts the login as secretariat.
    void ShowDeskButton();

    // Paints the connection light (lime when connected).
    void SetConnectionLight(bool on);

public slots:
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FitHeightToPanels();
    void FormShow();
    void DoLogin();
    void FormClose();
    void RunAction(MainAction action, const QString& caption);

    QFrame* pnlTop_;
    QFrame* pnl1_;
    QLineEdit* edID_;
    QLineEdit* edName_;
    QLineEdit* edKat_;
    QLineEdit* edColor_;
    QToolButton* sbdar2_;
    QFrame* pnlStud_;
    QFrame* pnlStaff_;
    QPlainTextEdit* mInfo_;
    QFrame* pnlBot_;
    QLabel* verLabel_;
    QPushButton* btnClose_;
    QMenu* pm1_;
    QPushButton* btnInDhlosh_;
    QPushButton* btnShowMyDEGS_;
    QPushButton* btnViewDhloseis_;
    QPushButton* btnShowDeptPrg_;
    QPushButton* bitBtn3_;
    QPushButton* myClasses_;
    QPushButton* btnAnakoin_;
    QPushButton* btnDesk_;
    QLabel* lblNewGrades_;
    ClientSession& session_;
    QString titlePrefix_;
    bool shown_ = false;
    bool loginDone_ = false;
    bool closed_ = false;
};

// Shows the current user in the session's main window, when one is showing.
void DisplayUserInfo(ClientSession& session);

// Creates a main window, shows it modally and frees it.
void ShowMainWindow(ClientSession& session);

}  // namespace velmora
