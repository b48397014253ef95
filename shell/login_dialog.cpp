/*
 * A modal dialog that asks for a user name and a password. On each show it fills the user name
 * with LastUserName and moves the focus to the password field when a name is already there. OK
 * stores the normalised entries, saves the typed name and accepts. Cancel rejects and leaves the
 * stored entries empty.
 */
#include "shell/login_dialog.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "shell/connection.h"

namespace velmora {

TValidate_dbOF::TValidate_dbOF(const QString& applicationKey, QWidget* parent)
    : QDialog(parent),
      key_(applicationKey),
      userEdit_(new QLineEdit(this)),
      passwordEdit_(new QLineEdit(this)),
      validate_(new QPushButton(QStringLiteral("OK"), this)),
      exitBut_(new QPushButton(QStringLiteral("Cancel"), this)) {
    setObjectName(QStringLiteral("Validate_dbOF"));
    setWindowTitle(QStringLiteral("Συμπληρώστε τα στοιχεία σας"));
    userEdit_->setObjectName(QStringLiteral("UserEdit"));
    passwordEdit_->setObjectName(QStringLiteral("PasswordEdit"));
    // Masked: what is typed is never shown.
    passwordEdit_->setEchoMode(QLineEdit::Password);
    validate_->setObjectName(QStringLiteral("Validate"));
    // As the default button, OK is pressed by Enter in either edit.
    validate_->setDefault(true);
    exitBut_->setObjectName(QStringLiteral("ExitBut"));

    auto* form = new QFormLayout;
    form->addRow(new QLabel(QStringLiteral("Χρήστης (UserName) : "), this), userEdit_);
    form->addRow(new QLabel(QStringLiteral("Κωδικός Πρόσβασης (Password) :"), this), passwordEdit_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(validate_);
    buttons->addWidget(exitBut_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    connect(validate_, &QPushButton::clicked, this, &TValidate_dbOF::ValidateClick);
    connect(exitBut_, &QPushButton::clicked, this, &QDialog::reject);
    // showEvent sets the focus again once the last user name is known.
    userEdit_->setFocus();
}

void TValidate_dbOF::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    userEdit_->setText(LastUserName());
    if (!userEdit_->text().isEmpty())
        passwordEdit_->setFocus();
    else
        userEdit_->setFocus();
}

void TValidate_dbOF::ValidateClick() {
    // For example, " de01235 " becomes "DE01235".
    userName_ = userEdit_->text().trimmed().toUpper();
    password_ = passwordEdit_->text().trimmed();
    // Saves the text as typed, before trimming and upper-casing.
    SetLastUserName(userEdit_->text());
    accept();
}

}  // namespace velmora
