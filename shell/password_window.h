#pragma once
// The password change window: one password (students, other users) or two
// (staff: the application's and the e-mail's).

#include <QString>

#include "dialogs/f102_form.h"

class QFrame;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace velmora {

// 7 to 12 characters, at least 3 digits and at least 3 lower-case Latin
// letters; other characters count for neither.
bool IsValidPassword(const QString& password);
QString PasswordFormMessage();

class Session;

class TxChPasswF : public TF102Form {
    Q_OBJECT
public:
    explicit TxChPasswF(const Session& session, QWidget* parent = nullptr);

    QFrame* pnl0() const { return pnl0_; }
    QFrame* pnlPass1() const { return pnlPass1_; }
    QFrame* pnlPass2() const { return pnlPass2_; }
    QPlainTextEdit* Memo1() const { return memo1_; }
    QLineEdit* Pass1DSC() const { return pass1DSC_; }
    QLineEdit* Pass2DSC() const { return pass2DSC_; }
    QLineEdit* Pass11() const { return pass11_; }
    QLineEdit* Pass12() const { return pass12_; }
    QLineEdit* Pass21() const { return pass21_; }
    QLineEdit* Pass22() const { return pass22_; }
    QPushButton* Button1() const { return button1_; }
    QPushButton* Button2() const { return button2_; }
    QPushButton* Button3() const { return button3_; }

    // The statement of a change: the e-mail (or single) password, or the
    // staff's application password.
    static QString ChangeStatement(bool applicationPassword, const QString& login, const QString& password);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ChangePassword(QLineEdit* first, QLineEdit* second, bool applicationPassword);

    const Session& session_;
    QFrame* pnl0_;
    QPlainTextEdit* memo1_;
    QPushButton* button2_;
    QFrame* pnlPass1_;
    QLineEdit* pass1DSC_;
    QLineEdit* pass11_;
    QLineEdit* pass12_;
    QPushButton* button1_;
    QFrame* pnlPass2_;
    QLineEdit* pass2DSC_;
    QLineEdit* pass21_;
    QLineEdit* pass22_;
    QPushButton* button3_;
};

// The popup item's entry: "No IDConnected" and a silent abort when nobody is
// logged in; otherwise the window, modally.
void OpenChangePassword(const Session& session);

}  // namespace velmora
