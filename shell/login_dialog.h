#pragma once
// The login dialog: user name and password for the records server.

#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;

namespace velmora {

class TValidate_dbOF : public QDialog {
    Q_OBJECT
public:
    // The key names the per-user value that keeps the last user name.
    explicit TValidate_dbOF(const QString& applicationKey, QWidget* parent = nullptr);

    QLineEdit* UserEdit() const { return userEdit_; }
    QLineEdit* PasswordEdit() const { return passwordEdit_; }
    QPushButton* Validate() const { return validate_; }
    QPushButton* ExitBut() const { return exitBut_; }

    // After OK: the user name trimmed and upper case, the password trimmed.
    QString EnteredUserName() const { return userName_; }
    QString EnteredPassword() const { return password_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ValidateClick();

    QString key_;
    QLineEdit* userEdit_;
    QLineEdit* passwordEdit_;
    QPushButton* validate_;
    QPushButton* exitBut_;
    QString userName_;
    QString password_;
};

}  // namespace velmora
