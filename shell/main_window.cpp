/*
 * The modal main window: an identity box with a connection light and a "..." menu button, a
 * student panel and a staff panel of buttons, a line for new-grade notices, a help text and a
 * bottom bar. Its first show registers it and a connection-lost handler with the session, then
 * queues FormShow, so the login runs after the first paint. DoLogin chooses the panel from the
 * user category, adds menu items and sets the title. Buttons go through RunAction, which runs the
 * session's handler for a MainAction inside RunEntryPoint. Closing waits until the login ends, and
 * FormClose then calls FreeDM1X once.
 */
#include "shell/main_window.h"

#include <QAction>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>
#include <QVBoxLayout>

#include "data/client_socket.h"
#include "data/db_error.h"
#include "data/field_access.h"
#include "data/query_dataset.h"
#include "data/statements.h"
#include "data/sql_helpers.h"
#include "dialogs/message_window.h"
#include "shell/connection.h"
#include "shell/entry_points.h"
#include "shell/first_window.h"
#include "shell/password_window.h"
#include "domain/delivery_notices.h"
#include "domain/records.h"
#include "domain/registration.h"
#include "shell/session.h"
#include "util/startup.h"
#include "util/strings.h"

namespace velmora {

namespace {

// Fixed panel heights. FormShow starts the window at 61 + 37 + 81 + 30 = 209 pixels before the
// role is known.
constexpr int kTopHeight = 61;
constexpr int kStudHeight = 81;
constexpr int kStaffHeight = 57;
constexpr int kInfoHeight = 57;
constexpr int kBotHeight = 37;

QFrame* Panel(QWidget* parent, const char* name, int height) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(QString::fromLatin1(name));
    panel->setFrameShape(QFrame::StyledPanel);
    // A height of 0 leaves the height to the layout, as for pnl1 inside the top panel.
    if (height > 0) panel->setFixedHeight(height);
    return panel;
}

QPushButton* Button(QWidget* parent, const char* name, const QString& caption, const QString& hint = QString()) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    if (!hint.isEmpty()) button->setToolTip(hint);
    return button;
}

QLineEdit* ReadOnlyEdit(QWidget* parent, const char* name) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setReadOnly(true);
    return edit;
}

// Installed as the connection-lost handler. It turns the light red if a main window is registered,
// then tells the user to close the window and log in again.
void TellConnectionLost(ClientSession& session) {
    if (TMainF* window = session.MainWindow()) window->SetConnectionLight(false);
    ShowMess(QStringLiteral("Η σύνδεση με τον διακομιστή διακόπηκε.\nΚλείστε το παράθυρο και συνδεθείτε ξανά."));
}

}  // namespace

bool MayPostWebAnnouncements(const QString& login) {
    // Logins that start with NETPOST always qualify. Any other login must appear in the
    // WWWANAK_Users parameter, which falls back to the default shown.
    if (login.startsWith(QStringLiteral("NETPOST"))) return true;
    const QString users = NamedParam(QStringLiteral("WWWANAK_Users"), QStringLiteral("KM52917"));
    // Either ';' or ',' separates entries and empty parts are dropped. Each entry is trimmed, then
    // compared exactly and case-sensitively, so "AB1; CD2,," yields AB1 and CD2.
    const QStringList list = users.split(QRegularExpression(QStringLiteral("[;,]")), Qt::SkipEmptyParts);
    for (const QString& user : list) {
        if (user.trimmed() == login) return true;
    }
    return false;
}

TMainF::TMainF(ClientSession& session, QWidget* parent)
    : QDialog(parent),
      pnlTop_(Panel(this, "pnlTop", kTopHeight)),
      pnl1_(Panel(pnlTop_, "pnl1", 0)),
      edID_(ReadOnlyEdit(pnl1_, "edID")),
      edName_(ReadOnlyEdit(pnl1_, "edName")),
      edKat_(ReadOnlyEdit(pnl1_, "edKat")),
      edColor_(ReadOnlyEdit(pnl1_, "edColor")),
      sbdar2_(new QToolButton(pnlTop_)),
      pnlStud_(Panel(this, "pnlStud", kStudHeight)),
      pnlStaff_(Panel(this, "pnlStaff", kStaffHeight)),
      mInfo_(new QPlainTextEdit(this)),
      pnlBot_(Panel(this, "pnlBot", kBotHeight)),
      verLabel_(new QLabel(pnlBot_)),
      btnClose_(Button(pnlBot_, "btnClose", QStringLiteral("Κλείσιμο"))),
      pm1_(new QMenu(this)),
      lblNewGrades_(new QLabel(this)),
      session_(session) {
    setObjectName(QStringLiteral("MainF"));
    resize(444, 387);

    // Identity box: disabled, so nothing in it takes the focus.
    auto* grid = new QGridLayout(pnl1_);
    grid->setContentsMargins(4, 2, 4, 2);
    grid->setVerticalSpacing(1);
    const QStringList labels = {QStringLiteral("Κωδικός :"), QStringLiteral("Ονοματεπώνυμο :"),
                                QStringLiteral("Κατηγορία :")};
    QLineEdit* edits[] = {edID_, edName_, edKat_};
    for (int row = 0; row < 3; ++row) {
        auto* label = new QLabel(labels[row], pnl1_);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(label, row, 0);
        grid->addWidget(edits[row], row, 1);
    }
    edColor_->setFixedWidth(16);
    grid->addWidget(edColor_, 0, 2);
    pnl1_->setEnabled(false);
    // The light stays red until DisplayUserInfo finds a logged-in session.
    SetConnectionLight(false);

    sbdar2_->setObjectName(QStringLiteral("SBDAR2"));
    sbdar2_->setText(QStringLiteral("..."));
    sbdar2_->setToolTip(QStringLiteral("Άλλες επιλογές"));
    // The filter pops up the menu when the mouse is released over this button.
    sbdar2_->installEventFilter(this);
    auto* top = new QHBoxLayout(pnlTop_);
    top->setContentsMargins(2, 2, 2, 2);
    top->addWidget(pnl1_, 1);
    top->addWidget(sbdar2_, 0, Qt::AlignTop);

    btnInDhlosh_ = Button(pnlStud_, "btnInDhlosh", QStringLiteral("Καταχώρηση Νέας Δήλωσης Μαθημάτων"),
                          QStringLiteral("Καταχώρηση/μεταβολή της δήλωσης μαθημάτων για την τρέχουσα περίοδο"));
    btnShowMyDEGS_ = Button(pnlStud_, "btnShowMyDEGS", QStringLiteral("Οι βαθμοί μου"));
    btnViewDhloseis_ = Button(pnlStud_, "btnViewDhloseis", QStringLiteral("Παλαιότερες Δηλώσεις Μαθημάτων"),
                              QStringLiteral("Παλαιότερες δηλώσεις μαθημάτων, με τους βαθμούς των μαθημάτων"));
    btnShowDeptPrg_ = Button(pnlStud_, "btnShowDeptPrg", QStringLiteral("Πρόγραμμα Σπουδών"));
    bitBtn3_ = Button(pnlStud_, "BitBtn3", QStringLiteral("Δηλώσεις Εργαστηρίων"));
    auto* stud = new QGridLayout(pnlStud_);
    stud->setContentsMargins(4, 2, 4, 2);
    stud->addWidget(btnInDhlosh_, 0, 0, 1, 2);
    stud->addWidget(btnShowMyDEGS_, 0, 2);
    stud->addWidget(btnViewDhloseis_, 1, 0);
    stud->addWidget(btnShowDeptPrg_, 1, 1);
    stud->addWidget(bitBtn3_, 1, 2);

    myClasses_ = Button(pnlStaff_, "MyClasses", QStringLiteral("Οι Τάξεις Μου"));
    btnAnakoin_ = Button(pnlStaff_, "btnAnakoin", QStringLiteral("Ανακοίνωσεις"));
    btnDesk_ = Button(pnlStaff_, "btnDesk", QStringLiteral("Γραμματεία"),
                      QStringLiteral("Παραδόσεις βαθμολογιών των τάξεων και έλεγχος εντύπων"));
    // Stays hidden unless ShowDeskButton finds the login is the secretariat.
    btnDesk_->hide();
    auto* staff = new QHBoxLayout(pnlStaff_);
    staff->setContentsMargins(4, 2, 4, 2);
    staff->addWidget(myClasses_);
    staff->addWidget(btnAnakoin_);
    staff->addWidget(btnDesk_);

    lblNewGrades_->setObjectName(QStringLiteral("lblNewGrades"));
    lblNewGrades_->setWordWrap(true);
    lblNewGrades_->setContentsMargins(6, 4, 6, 4);
    lblNewGrades_->setStyleSheet(QStringLiteral("color: navy; background-color: #ffffc0;"));
    // Hidden until ShowNewGrades produces a non-empty line.
    lblNewGrades_->hide();

    mInfo_->setObjectName(QStringLiteral("mInfo"));
    mInfo_->setFixedHeight(kInfoHeight);
    mInfo_->setEnabled(false);
    mInfo_->setPlainText(
        QStringLiteral("Πατήστε το κουμπί Login και στο παράθυρο που θα εμφανιστεί  πληκτρολογήστε \n"
                       "το Όνομα  Χρήστη (πχ. DE01235 - Συνήθως 2 γράμματα και 5 αριθμοί)\n"
                       "και το password (ΠΡΟΣΟΧΗ κεφαλαία και μικρά γράμματα είναι διαφορετικά)"));

    verLabel_->setObjectName(QStringLiteral("VerLabel"));
    auto* bot = new QHBoxLayout(pnlBot_);
    bot->setContentsMargins(4, 2, 4, 2);
    bot->addWidget(verLabel_);
    bot->addStretch();
    bot->addWidget(btnClose_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(pnlTop_);
    layout->addWidget(pnlStud_);
    layout->addWidget(lblNewGrades_);
    layout->addWidget(pnlStaff_);
    layout->addWidget(mInfo_);
    layout->addStretch();
    layout->addWidget(pnlBot_);

    pm1_->setObjectName(QStringLiteral("PM1"));
    // Item 1 is always present. DoLogin adds items 2 and 3 after a login, depending on the user.
    AddPopupItem(QStringLiteral("Αλλαγή Password"), 1)->setObjectName(QStringLiteral("Password1"));

    connect(btnClose_, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnInDhlosh_, &QPushButton::clicked, this, [this] {
        // Without the declaration window nothing is written (the entry would
        // create the registration row first).
        const DeclarationWindowOpener opener = session_.DeclarationOpener();
        if (!opener) {
            ShowMess(DeclarationWindowMissingText());
            return;
        }
        const TQV3InfoOb* user = QV3InfoOb(session_);
        // STATE comes from the user record. It is empty when there is no such record.
        const QString state = user != nullptr ? user->GetValue(QStringLiteral("STATE")) : QString();
        RunEntryPoint([&] { OpenDeclaration(session_, session_.LoginUser(), session_.UserCategory(), state, opener); });
    });
    connect(btnShowMyDEGS_, &QPushButton::clicked, this, [this] {
        // Checked again here even though only students ever see this panel.
        if (!session_.IsStudent()) return;
        RunAction(MainAction::kMyGrades, btnShowMyDEGS_->text());
        // The grades window marks the notices seen.
        ShowNewGrades();
    });
    connect(btnViewDhloseis_, &QPushButton::clicked, this, [this] {
        if (session_.IsStudent()) RunAction(MainAction::kOldDeclarations, btnViewDhloseis_->text());
    });
    connect(btnShowDeptPrg_, &QPushButton::clicked, this,
            [this] { RunAction(MainAction::kDeptProgramme, btnShowDeptPrg_->text()); });
    connect(bitBtn3_, &QPushButton::clicked, this, [this] { RunAction(MainAction::kLabGroups, bitBtn3_->text()); });
    connect(myClasses_, &QPushButton::clicked, this, [this] { RunAction(MainAction::kMyClasses, myClasses_->text()); });
    connect(btnAnakoin_, &QPushButton::clicked, this,
            [this] { RunAction(MainAction::kAnnouncements, btnAnakoin_->text()); });
    connect(btnDesk_, &QPushButton::clicked, this,
            [this] { RunAction(MainAction::kSecretariatDesk, btnDesk_->text()); });
}

TMainF::~TMainF() {
    // Cleared only while the session still names this window, so a newer main window keeps its
    // registration and handler.
    if (session_.MainWindow() == this) {
        session_.SetMainWindow(nullptr);
        SetConnectionLostHandler(session_, nullptr);
    }
}

// The tag is both stored in the action's data and captured by the lambda, and PM1Click switches on
// it. An unknown tag does nothing.
QAction* TMainF::AddPopupItem(const QString& caption, int tag) {
    QAction* item = pm1_->addAction(caption);
    item->setData(tag);
    connect(item, &QAction::triggered, this, [this, tag] { PM1Click(tag); });
    return item;
}

void TMainF::PM1Click(int tag) {
    switch (tag) {
        case 1: RunEntryPoint([this] { OpenChangePassword(session_); }); break;
        case 2: RunAction(MainAction::kWebAnnouncements, QStringLiteral("Ανακοίνωση για Web Server")); break;
        case 3: RunAction(MainAction::kRemoteFiles, QStringLiteral("Τα απομακρυσμένα αρχεία μου")); break;
        default: break;
    }
}

// With no handler installed for the action, the user gets a message naming the button's caption.
// Otherwise the handler gets the session's current values.
void TMainF::RunAction(MainAction action, const QString& caption) {
    const MainActionHandler handler = session_.MainActionHandlerOf(action);
    if (!handler) {
        ShowMess(WindowNotAvailableText(caption));
        return;
    }
    MainActionArgs args;
    args.login = session_.LoginUser();
    // For example, login "DE01235" gives deptCode "DE".
    args.deptCode = session_.LoginUser().left(2);
    args.regPeriod =
        DomainRecordsCreated(session_) ? DeptOb(session_).GetValue(QStringLiteral("REG_PERIOD")) : QString();
    args.remoteDir = session_.RemoteDirName();
    // Capturing by reference is sound here because the handler runs before RunAction returns.
    RunEntryPoint([&] { handler(args); });
}

void TMainF::ShowDeskButton() {
    // The records say who the secretariat is; the desk's views refuse anyone else anyway.
    bool secretariat = false;
    // A failed query is logged and leaves the button hidden rather than stopping the login.
    try {
        secretariat = SelectInt(session_, QStringLiteral("select F_IS_SECRETARIAT() from DUAL")) == 1;
    } catch (const DbError& e) {
        DebugLog(QStringLiteral("secretariat: ") + e.message());
    }
    btnDesk_->setVisible(secretariat);
}

void TMainF::ShowNewGrades() {
    QList<DeliveryNotice> notices;
    // Anyone who is not a logged-in student gets an empty notice list, and no query runs.
    if (session_.IsStudent() && session_.LoggedIn()) {
        try {
            auto q = NewQuery(session_);
            OpenSQL(*q, QStringLiteral("select p.NAME, n.KIND from DELIVERY_NOTICE n, CLASS c, DEPTPRG p "
                                       "where n.CLID=c.ID and c.PRGID=p.ID and n.SEEN is null and n.STID=") +
                            SQLQuote(session_.LoginUser()) + QStringLiteral(" order by n.DELIVERED, n.CLID, n.KIND"));
            const int name = q->FindField(QStringLiteral("NAME"));
            const int kind = q->FindField(QStringLiteral("KIND"));
            for (int row = 0; row < q->RecordCount(); ++row)
                notices.append({CellText(*q, row, name), qRound(q->CellValue(row, kind).toDouble())});
        } catch (const DbError& e) {
            // The buttons work without the line; the reason goes to the debug log.
            DebugLog(QStringLiteral("delivery notices: ") + e.message());
        }
    }
    const QString line = NewGradesLine(notices);
    lblNewGrades_->setText(line);
    // The line shows only when NewGradesLine returns text.
    lblNewGrades_->setVisible(!line.isEmpty());
    // No resize before the first show. From DoLogin, shown_ is already true, so the window fits
    // the line.
    if (loginDone_ || shown_) FitHeightToPanels();
}

void TMainF::SetConnectionLight(bool on) {
    edColor_->setStyleSheet(on ? QStringLiteral("background-color: lime;") : QStringLiteral("background-color: red;"));
}

void TMainF::DisplayUserInfo() {
    // Clearing first means a logged-out session leaves all three fields blank.
    edID_->clear();
    edName_->clear();
    edKat_->clear();
    if (!session_.LoggedIn()) {
        SetConnectionLight(false);
        return;
    }
    SetConnectionLight(true);
    edID_->setText(session_.LoginUser());
    edName_->setText(session_.UserFullName());
    const TQV3InfoOb* user = QV3InfoOb(session_);
    edKat_->setText(user != nullptr ? user->GetValue(QStringLiteral("_Kat")) : QString());
}

// Does nothing when no main window is registered.
void DisplayUserInfo(ClientSession& session) {
    if (TMainF* window = session.MainWindow()) window->DisplayUserInfo();
}

void TMainF::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // showEvent runs on every show. The guard makes registration and the login happen once per
    // window.
    if (shown_) return;
    shown_ = true;
    session_.SetMainWindow(this);
    // The handler captures the session, not the window, and finds the window through the session
    // each time it runs.
    SetConnectionLostHandler(session_, [session = &session_] { TellConnectionLost(*session); });
    // After the window has painted: the login waits in the event loop.
    QMetaObject::invokeMethod(
        this, [this] { FormShow(); }, Qt::QueuedConnection);
}

bool TMainF::eventFilter(QObject* watched, QEvent* event) {
    if (watched == sbdar2_ && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // The menu opens where the button was released, mapped to screen coordinates.
        pm1_->popup(sbdar2_->mapToGlobal(mouse->position().toPoint()));
    }
    return QDialog::eventFilter(watched, event);
}

void TMainF::FormShow() {
    // Reset first, so a failed or cancelled login leaves no role from before.
    session_.SetUserCategory(Category::NoUser);
    resize(width(), kTopHeight + kBotHeight + kStudHeight + 30);
    pnlStud_->hide();
    pnlStaff_->hide();
    mInfo_->show();
    RunEntryPoint([this] {
        InitSessionOnce(session_);
        DoLogin();
    });
    // The connection log is copied even when the login threw.
    if (TFirstF* first = session_.FirstWindow()) first->ShowConnLog();
    // Set only after the login sequence, so done() stops ignoring close requests from here on.
    loginDone_ = true;
    // Without a login or a user category the window closes itself. The close is queued so that it
    // runs after FormShow returns.
    if (!session_.LoggedIn() || !IsUserCategory(session_.UserCategory()))
        QMetaObject::invokeMethod(
            this, [this] { close(); }, Qt::QueuedConnection);
}

void TMainF::DoLogin() {
    DebugLog(QStringLiteral("On-DoLogin Before-TryConnect to DB"));
    DebugLog(QStringLiteral("!!About to TryConnectToDB ProgDir2=") + StartDir());
    TryConnecttoDB(session_);
    DebugLog(QStringLiteral("On-DoLogin AFTER-TryConnect to DB"));
    // On failure FormShow closes the window, so this title is seen only briefly.
    if (!session_.LoggedIn()) {
        setWindowTitle(QStringLiteral("ΔΕΝ ΣΥΝΔΕΘΗΚΑΤΕ ΜΕ ΤΟΝ SERVER"));
        return;
    }
    // Staff and Other share the staff panel with different titles. Any other category shows no
    // panel.
    switch (session_.UserCategory()) {
        case Category::Student:
            titlePrefix_ = QStringLiteral("Σπουδαστές On-Line ");
            pnlStud_->show();
            mInfo_->hide();
            ShowNewGrades();
            break;
        case Category::Staff:
            titlePrefix_ = QStringLiteral("Καθηγητές  On-Line ");
            pnlStaff_->show();
            mInfo_->hide();
            ShowDeskButton();
            break;
        case Category::Other:
            titlePrefix_ = QStringLiteral("Διάφοροι On-Line ");
            pnlStaff_->show();
            mInfo_->hide();
            ShowDeskButton();
            break;
        default: break;
    }
    FitHeightToPanels();
    // Items 2 and 3 are added once per window, because DoLogin runs only from the guarded first
    // show.
    if (MayPostWebAnnouncements(session_.LoginUser())) AddPopupItem(QStringLiteral("Ανακοίνωση για Web Server"), 2);
    if (!session_.RemoteDirName().isEmpty()) AddPopupItem(QStringLiteral("Τα απομακρυσμένα αρχεία μου"), 3);
    // Without DM1X or its socket, the label reads "V " alone and Set_BeginTans_EndTrans is
    // skipped.
    ClientSocket* socket = session_.DM1X() != nullptr ? session_.DM1X()->ACS1() : nullptr;
    verLabel_->setText(QStringLiteral("V ") + (socket != nullptr ? socket->ApplicationVersion() : QString()));
    setWindowTitle(titlePrefix_ + QLatin1Char(' ') + verLabel_->text());
    if (socket != nullptr) Set_BeginTans_EndTrans(socket);
    LoadServerTexts(session_);
}

void TMainF::FitHeightToPanels() {
    // The panels have fixed heights; the window is exactly as tall as the
    // visible ones, with no blank strip under the role's buttons. (The old
    // window added 30 pixels for its caption, which Qt does not count.)
    layout()->activate();
    // After activate, the size hint counts only the visible panels.
    resize(width(), layout()->sizeHint().height());
}

void TMainF::done(int result) {
    // The login sequence runs inside this window's event loop; it ends first.
    if (shown_ && !loginDone_) return;
    FormClose();
    QDialog::done(result);
}

void TMainF::FormClose() {
    // The guard keeps FreeDM1X to a single call even if done runs again.
    if (closed_) return;
    closed_ = true;
    FreeDM1X(session_);
}

// The window lives on the stack and exec blocks until it closes. Its destructor then unregisters
// it from the session.
void ShowMainWindow(ClientSession& session) {
    TMainF window(session);
    window.exec();
}

}  // namespace velmora
