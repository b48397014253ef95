/*
 * Builds the password change dialog and carries out a change. Each of its two panels holds a
 * description, a pair of masked edits and a button. The button sends its own pair of edits to
 * ChangePassword, which checks them with IsValidPassword and then runs the statement from
 * ChangeStatement under the user's stamp. showEvent decides on every show which panels appear:
 * staff see both, everyone else sees only the second and gets a shorter window. OpenChangePassword
 * is the entry; it stops with a silent abort when no login is set and otherwise runs the window
 * modally.
 */
#include "shell/password_window.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "data/db_error.h"
#include "data/sql_helpers.h"
#include "dialogs/message_window.h"
#include "shell/entry_points.h"
#include "shell/session.h"
#include "util/strings.h"

namespace velmora {

namespace {

// Fixed heights of the top panel and of one password panel. The constructor's first size is 65 +
// 2*64 + 12 = 205 pixels tall.
constexpr int kPnl0Height = 65;
constexpr int kPassPanelHeight = 64;

// Creates a masked line edit with the given object name, owned by parent, for one of the two
// entries of a panel.
QLineEdit* PasswordEdit(QWidget* parent, const char* name) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    // Masked: a password is never shown on the screen.
    edit->setEchoMode(QLineEdit::Password);
    return edit;
}

// A panel's description. It is read-only and disabled, so the user can neither change it nor tab
// into it; showEvent rewrites its text.
QLineEdit* InfoEdit(QWidget* parent, const char* name, const QString& text) {
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setReadOnly(true);
    edit->setEnabled(false);
    return edit;
}

// setAutoDefault(false) keeps the dialog from clicking one of these buttons when Enter is pressed
// in a password edit.
QPushButton* Button(QWidget* parent, const char* name, const QString& caption) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    return button;
}

// One password panel: description, the two edits with their labels, button.
void LayPasswordPanel(QFrame* panel, QLineEdit* description, QLineEdit* first, QLineEdit* second, QPushButton* button) {
    // Row 0 carries the description across all three columns. Rows 1 and 2 pair each label with
    // its edit, and the button spans both edit rows in column 2.
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(4, 2, 4, 2);
    grid->setVerticalSpacing(1);
    grid->addWidget(description, 0, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Νέο Password :"), panel), 1, 0);
    grid->addWidget(first, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Επιβεβαίωση Νέου Password :"), panel), 2, 0);
    grid->addWidget(second, 2, 1);
    grid->addWidget(button, 1, 2, 2, 1);
}

}  // namespace

// Counts only ASCII '0'..'9' and lower-case 'a'..'z'. Upper-case, accented or Greek letters count
// for neither, but they still count toward the length. Example: "abc1234" is 7 long with 4 digits
// and 3 letters, so it passes; "ABC1234" has 0 letters and fails; "ab12345" has only 2 letters and
// fails.
bool IsValidPassword(const QString& password) {
    if (password.size() < 7 || password.size() > 12) return false;
    int digits = 0;
    int letters = 0;
    for (const QChar c : password) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ++digits;
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ++letters;
    }
    return digits >= 3 && letters >= 3;
}

// The four lines of the format warning, joined with newlines. They restate the rule
// IsValidPassword checks, so the two must change together.
QString PasswordFormMessage() {
    return QStringList{QStringLiteral("Μή σωστή μορφή του PASSWORD!!"), QStringLiteral("Μήκος 7-12."),
                       QStringLiteral("Μόνο λατινικά γράμματα a..z και αριθμοί."),
                       QStringLiteral("Τουλάχιστον 3 γράμματα και 3 αριθμοί. ")}
        .join(QLatin1Char('\n'));
}

// Selects the procedure by applicationPassword. The login is passed through SQLQuoteComma and the
// password through SQLQuote, and the closing parenthesis ends the call text.
QString TxChPasswF::ChangeStatement(bool applicationPassword, const QString& login, const QString& password) {
    return (applicationPassword ? QStringLiteral("EACCOUNT_ChangeAppPassw(")
                                : QStringLiteral("EACCOUNT_ChangePassw(")) +
           SQLQuoteComma(login) + SQLQuote(password) + QLatin1Char(')');
}

// Members are built in their declaration order. Every child here names a panel declared before it
// as its parent, so reordering the fields in the header would hand a child a panel that does not
// exist yet.
TxChPasswF::TxChPasswF(const Session& session, QWidget* parent)
    : TF102Form(parent),
      session_(session),
      pnl0_(new QFrame(this)),
      memo1_(new QPlainTextEdit(pnl0_)),
      button2_(Button(pnl0_, "Button2", QStringLiteral("Έξοδος"))),
      pnlPass1_(new QFrame(this)),
      pass1DSC_(InfoEdit(pnlPass1_, "Pass1DSC", QStringLiteral("Password για είσοδο στην εφαρμογή"))),
      pass11_(PasswordEdit(pnlPass1_, "Pass11")),
      pass12_(PasswordEdit(pnlPass1_, "Pass12")),
      button1_(Button(pnlPass1_, "Button1", QStringLiteral("Αλλαγή"))),
      pnlPass2_(new QFrame(this)),
      pass2DSC_(InfoEdit(pnlPass2_, "Pass2DSC", QStringLiteral("Password για e-mail και είσοδο στην εφαρμογή"))),
      pass21_(PasswordEdit(pnlPass2_, "Pass21")),
      pass22_(PasswordEdit(pnlPass2_, "Pass22")),
      button3_(Button(pnlPass2_, "Button3", QStringLiteral("Αλλαγή"))) {
    setObjectName(QStringLiteral("xChPasswF"));
    setWindowTitle(QStringLiteral("Αλλαγή Password"));
    resize(460, kPnl0Height + 2 * kPassPanelHeight + 12);

    pnl0_->setObjectName(QStringLiteral("pnl0"));
    pnl0_->setFixedHeight(kPnl0Height);
    memo1_->setObjectName(QStringLiteral("Memo1"));
    // The rules text is disabled, so it is only for reading.
    memo1_->setEnabled(false);
    memo1_->setPlainText(
        QStringLiteral("Τα password θα πρέπει να περιέχουν τουλάχιστον \n"
                       "3 αριθμούς και τρία λατινικά γράμματα,\n"
                       "και να έχουν μήκος 7-12 χαρακτήρες.\n"
                       "Μικρά και κεφαλαία γράμματα είναι διαφορετικά.\n"));
    // The memo's base takes the tooltip background colour, so the rules look like a hint rather
    // than an input.
    QPalette info = memo1_->palette();
    info.setColor(QPalette::Base, info.color(QPalette::ToolTipBase));
    memo1_->setPalette(info);
    auto* top = new QHBoxLayout(pnl0_);
    top->setContentsMargins(2, 2, 2, 2);
    top->addWidget(memo1_, 1);
    top->addWidget(button2_, 0, Qt::AlignTop);

    pnlPass1_->setObjectName(QStringLiteral("pnlPass1"));
    pnlPass1_->setFrameShape(QFrame::StyledPanel);
    // The first panel is fixed at 64 pixels. The second has only a minimum height and stretch 1 in
    // the layout, so it takes any extra height; showEvent uses that minimum when it shrinks the
    // window.
    pnlPass1_->setFixedHeight(kPassPanelHeight);
    LayPasswordPanel(pnlPass1_, pass1DSC_, pass11_, pass12_, button1_);
    pnlPass2_->setObjectName(QStringLiteral("pnlPass2"));
    pnlPass2_->setFrameShape(QFrame::StyledPanel);
    pnlPass2_->setMinimumHeight(kPassPanelHeight);
    LayPasswordPanel(pnlPass2_, pass2DSC_, pass21_, pass22_, button3_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(pnl0_);
    layout->addWidget(pnlPass1_);
    layout->addWidget(pnlPass2_, 1);

    // Each button passes its own pair of edits. The first panel changes the application password
    // (true); the second changes the e-mail password, or the single one (false).
    connect(button1_, &QPushButton::clicked, this, [this] { ChangePassword(pass11_, pass12_, true); });
    connect(button3_, &QPushButton::clicked, this, [this] { ChangePassword(pass21_, pass22_, false); });
}

// Runs on every show, not just the first. For a non-staff user the first panel is hidden and the
// height becomes 65 + 64 + 6 = 135. For staff the two descriptions are split into application and
// e-mail texts and both panels show.
void TxChPasswF::showEvent(QShowEvent* event) {
    TF102Form::showEvent(event);
    if (session_.UserCategory() != Category::Staff) {
        pass2DSC_->setText(QStringLiteral("Password για e-mail και είσοδο στην εφαρμογή"));
        pnlPass1_->hide();
        resize(width(), kPnl0Height + pnlPass2_->minimumHeight() + 6);
    } else {
        pass1DSC_->setText(QStringLiteral("Password είσοδο στην εφαρμογή"));
        pass2DSC_->setText(QStringLiteral("Password για e-mail"));
        pnlPass1_->show();
    }
}

// Checks run in this order: both entries empty, the two entries differ, then the form. Any failure
// shows a message and returns with nothing sent. One empty entry and one filled entry counts as a
// mismatch, not as "no password".
void TxChPasswF::ChangePassword(QLineEdit* first, QLineEdit* second, bool applicationPassword) {
    const QString a = first->text();
    const QString b = second->text();
    if (a.isEmpty() && b.isEmpty()) {
        ShowMess(QStringLiteral("Δεν δώσατε password!"));
        return;
    }
    if (a != b) {
        ShowMess(QStringLiteral("Δεν πληρκτρολογήσατε το ίδιο password δυο φορές!"));
        return;
    }
    if (!IsValidPassword(a)) {
        ShowMess(PasswordFormMessage());
        return;
    }
    // Only a DbError is caught here and reported as a failed change. The success message is
    // reached only when the block ran without one.
    try {
        // The user-stamped block ends with its own commit.
        ExecStamped(session_, ChangeStatement(applicationPassword, session_.LoginUser(), a), 1);
    } catch (const DbError&) {
        ShowMess(QStringLiteral("Η αλλαγή Password ΔΕΝ έγινε!!!"));
        return;
    }
    ShowMess(QStringLiteral("Η αλλαγή Password έγινε!!!"));
}

// The window is a local object, so it is destroyed as soon as exec returns.
void OpenChangePassword(const Session& session) {
    if (session.LoginUser().isEmpty()) {
        ShowMess(QStringLiteral("No IDConnected"));
        throw SilentAbort();
    }
    TxChPasswF window(session);
    window.exec();
}

}  // namespace velmora
