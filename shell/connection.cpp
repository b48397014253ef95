/*
 * Keeps the client's connection to the records server: the session's private exchange state, the
 * login sequence, and the handlers of the socket that a TDM1X module owns. TryConnecttoDB drives a
 * login. It takes the credentials from the login dialog, makes a fresh TDM1X, starts its socket
 * and then polls in Delay passes. Meanwhile the socket's events, routed through
 * MyACSCustomConnect, MyACSLoginAttempt and MyACSCodedMessage, write their outcome into the
 * Exchange and the session. After an accepted login it asks for user info (3001 answered by
 * 13001), and it marks the session logged in only when a user category comes back.
 * RequestServerCode runs its 3003/13003 exchange over the same lastCodedId field.
 */
#include "shell/connection.h"

#include <QDateTime>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSettings>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

#include <memory>

#include "data/client_socket.h"
#include "data/db_error.h"
#include "data/lookup_tables.h"
#include "data/sql_helpers.h"
#include "data/statements.h"
#include "data/traffic_key.h"
#include "dialogs/date_edit.h"
#include "dialogs/message_table.h"
#include "dialogs/message_window.h"
#include "shell/entry_points.h"
#include "shell/login_dialog.h"
#include "shell/main_window.h"
#include "domain/records.h"
#include "shell/first_window.h"
#include "shell/records.h"
#include "shell/session.h"
#include "util/startup.h"
#include "util/strings.h"
#include "wire/traffic_cipher.h"

namespace velmora {

// This state is written by the socket handlers and read by the waiting loops. The module and
// window pointers are QPointers, so they read as null once those objects are destroyed; dmallf and
// cipher are owned here.
struct ClientSession::Exchange {
    bool initDone = false;
    QString host;
    int port = ClientSocket::kDefaultPort;
    bool loginAccepted = false;
    QString userName;
    QString password;
    QString applicationName;
    // Holds the id of the latest coded message. Each request sets it to 0 first, so a wait loop
    // stops only on an answer that arrived after its own request.
    int lastCodedId = 0;
    bool codedArrived = false;
    QString last13003;
    // True only while TryConnecttoDB's Running guard is alive. It decides whether a refused login
    // shows a message, and it keeps a disconnect during a login from counting as a lost
    // connection.
    bool loginRunning = false;
    std::function<void()> connectionLost;
    std::unique_ptr<wire::TrafficCipher> cipher;
    QPointer<TDM1X> dm1x;
    std::unique_ptr<TDMALLF> dmallf;
    std::map<MainAction, MainActionHandler> handlers;
    DeclarationWindowOpener declarationOpener;
    QPointer<TMainF> mainWindow;
    QPointer<TFirstF> firstWindow;
};

ClientSession::ClientSession() : exchange_(std::make_unique<Exchange>()) {
    // The print-outs ask for their codes through the session.
    Services().requestServerCode = [this](const QString& a, const QString& b, const QString& c, const QString& d) {
        return RequestServerCode(*this, a, b, c, d);
    };
}

// The current TDM1X is closed and released before the session goes, and its signals are cut, so no
// socket handler still reaches this session.
ClientSession::~ClientSession() { FreeDM1X(*this); }

QString ClientSession::ServerHost() const { return exchange_->host; }
int ClientSession::ServerPort() const { return exchange_->port; }
QString ClientSession::DialogUserName() const { return exchange_->userName; }
TDM1X* ClientSession::DM1X() const { return exchange_->dm1x.data(); }
TDMALLF* ClientSession::DMALLF() const { return exchange_->dmallf.get(); }
// The shared module is made only on the first call; every later call returns that same one.
TDMALLF* ClientSession::CreateDMALLF() {
    if (!exchange_->dmallf) exchange_->dmallf = std::make_unique<TDMALLF>(*this);
    return exchange_->dmallf.get();
}

void ClientSession::SetMainActionHandler(MainAction action, MainActionHandler handler) {
    exchange_->handlers[action] = std::move(handler);
}

// An action with no handler gives an empty MainActionHandler, and the map is left unchanged.
MainActionHandler ClientSession::MainActionHandlerOf(MainAction action) const {
    const auto found = exchange_->handlers.find(action);
    return found == exchange_->handlers.end() ? MainActionHandler() : found->second;
}

void ClientSession::SetDeclarationOpener(DeclarationWindowOpener opener) {
    exchange_->declarationOpener = std::move(opener);
}
const DeclarationWindowOpener& ClientSession::DeclarationOpener() const { return exchange_->declarationOpener; }

TMainF* ClientSession::MainWindow() const { return exchange_->mainWindow.data(); }
void ClientSession::SetMainWindow(TMainF* window) { exchange_->mainWindow = window; }
TFirstF* ClientSession::FirstWindow() const { return exchange_->firstWindow.data(); }
void ClientSession::SetFirstWindow(TFirstF* window) { exchange_->firstWindow = window; }

namespace {

// One pass of the waits: Delay(0.1), about 86 ms.
constexpr double kPass = 0.1;
// The login wait runs at most kLoginWaitPasses + 1 passes, because its do-while counts the pass
// before it tests the count.
constexpr int kLoginWaitPasses = 50;
constexpr int kUserInfoMinPasses = 31;
constexpr int kUserInfoMaxPasses = 51;
constexpr int kServerCodePasses = 9;

// Per-user INI settings under the organisation name, with no application name given.
QSettings UserSettings() { return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Kelvox")); }

// The control library's start-up: hints on, aqua hint colour.
void InitControls() {
    QPalette palette = QToolTip::palette();
    palette.setColor(QPalette::ToolTipBase, QColor(0, 255, 255));
    palette.setColor(QPalette::ToolTipText, Qt::black);
    QToolTip::setPalette(palette);
}

void RegisterMessages() {
    CreateMessageTable();
    RegisterMessageWindowReporter();
    RegisterProgramMessages();
}

// The cipher is made right after the named parameters are read, since its
// key text is one of them.
void MakeTrafficCipher(ClientSession::Exchange& x) {
    // The cipher is reset first, so a refused or missing key text leaves no cipher from an earlier
    // call, and the socket is then given null.
    x.cipher.reset();
    try {
        x.cipher = TrafficCipherFromParams();
        if (!x.cipher) Trace(QStringLiteral("No cipher key text: enciphered ports unavailable"));
    } catch (const wire::CipherError& e) {
        Trace(QStringLiteral("Cipher key text refused: ") + QString::fromStdString(e.what()));
    }
}

}  // namespace

QString ApplicationKey() { return QStringLiteral("QV3STUD"); }
QString LastUserNameSettingName() { return ApplicationKey() + QStringLiteral("UserName"); }

QString LastUserName() { return UserSettings().value(LastUserNameSettingName()).toString(); }

void SetLastUserName(const QString& typed) {
    QSettings settings = UserSettings();
    settings.setValue(LastUserNameSettingName(), typed);
    settings.sync();
}

QString DefaultServerHost() { return QStringLiteral("127.0.0.1"); }
void ClearInitSessionOnceFlag(ClientSession& session) { session.exchange().initDone = false; }

// DebugLevel is reset before the flag test, so it is set on every call. The rest runs only while
// the flag is clear, and MakeTrafficCipher runs before ReadConnectionSettings.
void InitSessionOnce(ClientSession& session) {
    DebugLevel = 0;
    if (session.exchange().initDone) return;
    InitBasu(false, RegisterMessages);
    MakeTrafficCipher(session.exchange());
    InitControls();
    ReadConnectionSettings(session);
    session.exchange().initDone = true;
}

void ReadConnectionSettings(ClientSession& session) {
    auto& x = session.exchange();
    x.applicationName = ApplicationKey();
    x.host = NamedParam(QStringLiteral("QV3EP_ASTA_Host"), DefaultServerHost());
    // When the parameter is absent, the port falls back to the text "7774", which then goes
    // through StrInt.
    x.port = StrInt(NamedParam(QStringLiteral("QV3EP_ASTA_Port"), QStringLiteral("7774")));
    session.SetLoggedIn(false);
    CreateQV3InfoOb(session);
    Init_DMALL(session, [&session] { CreateDMALLF(session); });
}

bool ShowLoginDialog(ClientSession& session, const QString& applicationKey) {
    TValidate_dbOF dialog(applicationKey);
    // On cancel, the exchange keeps whatever user name and password it held before.
    const bool ok = dialog.exec() == QDialog::Accepted;
    if (ok) {
        session.exchange().userName = dialog.EnteredUserName();
        session.exchange().password = dialog.EnteredPassword();
    }
    return ok;
}

void DropSession(ClientSession& session) {
    session.ClearLogin();
    DisplayUserInfo(session);
    if (session.DM1X() != nullptr) session.DM1X()->CloseSocket();
}

// The log text is put into the view once, when the window is made, and lines are not wrapped.
TGConnF::TGConnF(const ClientSession& session, QWidget* parent) : QWidget(parent), mm1_(new QPlainTextEdit(this)) {
    setObjectName(QStringLiteral("GConnF"));
    setWindowTitle(QStringLiteral("Σύνδεση"));
    mm1_->setObjectName(QStringLiteral("mm1"));
    mm1_->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(mm1_);
    mm1_->setPlainText(session.ConnLog());
}

QString ConnLogLine(const QString& text) { return Session::ConnLogLine(text); }

QString GetConnLog(const ClientSession& session) { return session.ConnLog(); }

QString LoginRefusalMessage(const QString& applicationVersion) {
    return QStringLiteral("Εσφαλμένο UserName/Password ή λάθος έκδοση της εφαρμογής. ") + QStringLiteral("\r\n") +
           QStringLiteral("Τρέχουσα έκδοση :") + applicationVersion + QStringLiteral("\r\n") +
           QStringLiteral("Βεβαιωθείτε ότι αυτή είναι η τελευταία έκδοση της εφαρμογής!");
}

// Fields are separated by ';' and counted from 1, and a missing field reads as empty. For example,
// "2;;;;1;" gives category 2; since field 5 is 1 and field 6 is empty, the remote directory
// becomes socketUserName. An empty text gives Lost without parsing.
UserInfoAnswer ParseUserInfo(const QString& text, const QString& socketUserName) {
    UserInfoAnswer answer;
    if (text.isEmpty()) {
        answer.category = Category::Lost;
        return answer;
    }
    const QStringList fields = text.split(QLatin1Char(';'));
    auto field = [&fields](int n) { return n <= fields.size() ? fields.at(n - 1) : QString(); };
    answer.category = static_cast<Category>(StrIntNull(field(1)));
    answer.remoteDirName = field(6);
    if (StrInt(field(5)) > 0 && answer.remoteDirName.isEmpty()) answer.remoteDirName = socketUserName;
    return answer;
}

// For example, user U, application A and version 1 give "U;;A;1".
QString UserInfoRequestText(const ClientSocket& socket) {
    return socket.UserName() + QLatin1Char(';') + QLatin1Char(';') + socket.ApplicationName() + QLatin1Char(';') +
           socket.ApplicationVersion();
}

void MyACSCustomConnect(ClientSession& session, ClientSocket* socket) {
    DebugLog(QStringLiteral("In MyACSCustomConnect "));
    auto& x = session.exchange();
    session.SetSocket(socket);
    socket->SetApplicationName(x.applicationName);
    socket->SetUserName(x.userName);
    socket->SetPassword(x.password);
    socket->SetClientParam(QStringLiteral("MYVERSION"), socket->ApplicationVersion());
    socket->SetPort(x.port);
    socket->SetHost(x.host);
    socket->SetCipher(x.cipher.get());
    // The traffic mode is derived from the port that was set just above, so it matches the
    // socket's port.
    session.SetEncMode(static_cast<TrafficMode>(wire::EncModeForPort(socket->Port())));
    Set_BeginTans_EndTrans(socket);
    // Cleared here so that an acceptance from an earlier connection cannot be read as this one's.
    x.loginAccepted = false;
    DebugLog(QStringLiteral("Out MyACSCustomConnect "));
}

void MyACSLoginAttempt(ClientSession& session, bool verified) {
    DebugLog(QStringLiteral("In MyACSLoginAttempt "));
    auto& x = session.exchange();
    // Setting the login state away from Awaited is what ends TryConnecttoDB's wait loop.
    x.loginAccepted = verified;
    session.SetLoginState(verified ? LoginAnswer::Accepted : LoginAnswer::Refused);
    if (!verified) {
        // Outside a login (the data layer reconnecting a dropped socket for a
        // statement) the statement's own error tells the user.
        if (x.loginRunning) {
            const ClientSocket* socket = session.Socket();
            ShowMess(LoginRefusalMessage(socket != nullptr ? socket->ApplicationVersion() : QString()));
        }
        // SilentAbort ends the handler after any message, and the loginAttempt connection in TDM1X
        // catches it.
        throw SilentAbort();
    }
    // The category stays NoUser until the 13001 answer that RequestUserInfo waits for replaces it.
    if (ClientSocket* socket = session.Socket()) session.SetLoginUser(socket->UserName());
    session.SetUserCategory(Category::NoUser);
    DebugLog(QStringLiteral("Out MyACSLoginAttempt "));
}

void MyACSCodedMessage(ClientSession& session, int id, const QString& text) {
    auto& x = session.exchange();
    DebugLog(QStringLiteral("In MyACSCodedMessage ") + QString::number(id));
    if (id == 13001) {
        const ClientSocket* socket = session.Socket();
        const UserInfoAnswer answer = ParseUserInfo(text, socket != nullptr ? socket->UserName() : QString());
        session.SetUserCategory(answer.category);
        session.SetRemoteDirName(answer.remoteDirName);
    } else if (id == 13003) {
        x.last13003 = text;
    }
    // The id is written after the answer's fields, so a loop that stops on the id finds the text
    // already stored.
    x.codedArrived = true;
    x.lastCodedId = id;
    DebugLog(QStringLiteral("Out MyACSCodedMessage ") + QString::number(id));
}

// Forgets the credentials and puts the login back to Awaited with category Lost, so nothing from
// this connection still reads as a verified user.
void ACS1Disconnect(ClientSession& session) {
    auto& x = session.exchange();
    x.loginAccepted = false;
    session.SetLoginState(LoginAnswer::Awaited);
    x.applicationName.clear();
    x.userName.clear();
    x.password.clear();
    session.SetUserCategory(Category::Lost);
}

void SetConnectionLostHandler(ClientSession& session, std::function<void()> handler) {
    session.exchange().connectionLost = std::move(handler);
}

TDM1X::TDM1X(ClientSession& session, QObject* parent)
    : QObject(parent), session_(session), acs1_(new ClientSocket(this)) {
    setObjectName(QStringLiteral("DM1X"));
    acs1_->setObjectName(QStringLiteral("ACS1"));
    connect(acs1_, &ClientSocket::customConnect, this,
            [this](ClientSocket* socket) { MyACSCustomConnect(session_, socket); });
    connect(acs1_, &ClientSocket::loginAttempt, this, [this](bool verified) {
        try {
            MyACSLoginAttempt(session_, verified);
        } catch (const SilentAbort&) {}
    });
    connect(acs1_, &ClientSocket::codedMessage, this,
            [this](int id, const QString& text) { MyACSCodedMessage(session_, id, text); });
    connect(acs1_, &ClientSocket::disconnected, this, [this] {
        // Only a disconnect that was not asked for (closing_ is false), of a logged-in session,
        // with no login running, counts as lost.
        const bool lost = !closing_ && session_.LoggedIn() && !session_.exchange().loginRunning;
        ACS1Disconnect(session_);
        if (lost) {
            session_.AddConnLog(QStringLiteral("Connection Lost"));
            // Told from the event loop, not from inside the socket's handler.
            std::function<void()> tell = session_.exchange().connectionLost;
            QTimer::singleShot(0, this, [tell] {
                if (tell) tell();
            });
        }
    });
}

TDM1X::~TDM1X() = default;

void TDM1X::Load() { acs1_->Activate(); }

void TDM1X::CloseSocket() {
    // closing_ is true only around Deactivate, so a disconnected signal raised inside it is not
    // reported as lost.
    closing_ = true;
    if (acs1_->IsActive()) acs1_->Deactivate();
    closing_ = false;
}

void FreeDM1X(ClientSession& session) {
    TDM1X* module = session.DM1X();
    if (module == nullptr) return;
    module->CloseSocket();
    // The session's socket is cleared only when it is this module's socket.
    if (session.Socket() == module->ACS1()) session.SetSocket(nullptr);
    session.exchange().dm1x = nullptr;
    // Later, in case a handler of its socket is still on the stack.
    module->disconnect();
    module->ACS1()->disconnect();
    module->deleteLater();
}

void RequestUserInfo(ClientSession& session) {
    auto& x = session.exchange();
    // Reset before sending so that a 13001 from an earlier exchange cannot end this wait. If the
    // send fails, the failure is logged and the function returns without waiting.
    x.lastCodedId = 0;
    ClientSocket* socket = session.Socket();
    if (socket == nullptr) return;
    try {
        socket->SendCodedMessage(3001, UserInfoRequestText(*socket));
    } catch (const DbError& e) {
        DebugLog(QStringLiteral("3001 not sent: ") + e.message());
        return;
    }
    // Waits at least 31 passes even when 13001 arrives early. For example, an answer at pass 5
    // still ends the loop at pass 31, and with no answer the loop runs all 51 passes.
    for (int pass = 1; pass <= kUserInfoMaxPasses; ++pass) {
        Delay(kPass);
        if (pass >= kUserInfoMinPasses && x.lastCodedId == 13001) break;
    }
}

QString RequestServerCode(ClientSession& session, const QString& a, const QString& b, const QString& c,
                          const QString& d) {
    auto& x = session.exchange();
    ClientSocket* socket = session.Socket();
    if (socket == nullptr) throw DbError(QStringLiteral("Δεν υπάρχει σύνδεση με τον διακομιστή."));
    // The answer of an earlier request must not become this document's code.
    x.last13003.clear();
    x.codedArrived = false;
    x.lastCodedId = 0;
    // For example, "a", "b", "c" and "d" are sent as "a|b|c|d".
    socket->SendCodedMessage(3003, a + QLatin1Char('|') + b + QLatin1Char('|') + c + QLatin1Char('|') + d);
    // Stops as soon as id 13003 is recorded, or after 9 passes. With no answer, the cleared
    // last13003 gives an empty code.
    for (int pass = 0; pass < kServerCodePasses && x.lastCodedId != 13003; ++pass) Delay(kPass);
    const QString answer = x.last13003;
    // The commit runs whether or not an answer came.
    Commit(session);
    return answer;
}

void TryConnecttoDB(ClientSession& session) {
    auto& x = session.exchange();
    DebugLog(QStringLiteral("On-TryConnecttoDB"));
    SetFourDigitYears(true);
    DropSession(session);
    DebugLog(QStringLiteral("Check For Already created DM1X"));
    Delay(0);
    DebugLog(QStringLiteral("About to Create DM1X"));
    session.SetLoginState(LoginAnswer::Awaited);
    x.applicationName = ApplicationKey();
    ShowLoginDialog(session, ApplicationKey());
    session.SetLoggedIn(false);
    // Uses trimmed, so a user name or password made only of spaces counts as empty and stops
    // before any socket is made.
    if (x.userName.trimmed().isEmpty()) {
        ShowMess(QStringLiteral("Ασυμπλήρωτο UserName"));
        return;
    }
    if (x.password.trimmed().isEmpty()) {
        ShowMess(QStringLiteral("Ασυμπλήρωτο PassWord"));
        return;
    }
    session.AddConnLog(QStringLiteral("About to connect. User:") + x.userName);

    // The guard keeps loginRunning true until the function leaves, including on its early returns
    // and on exceptions.
    struct Running {
        explicit Running(ClientSession::Exchange& e) : exchange(e) { exchange.loginRunning = true; }
        ~Running() { exchange.loginRunning = false; }
        ClientSession::Exchange& exchange;
    } running(x);

    // Any earlier module is released before a new one takes the socket.
    FreeDM1X(session);
    x.dm1x = new TDM1X(session);
    try {
        session.DM1X()->Load();
    } catch (const DbError& e) {
        ShowErrorBox(e.message());
        FreeDM1X(session);
        return;
    }
    DebugLog(QStringLiteral("About to Enter Wait Loop "));
    // With kLoginWaitPasses at 50, the loop runs at most 51 passes. It ends earlier once a login
    // answer moves the state away from Awaited.
    int passes = 0;
    do {
        Delay(kPass);
        ++passes;
    } while (passes <= kLoginWaitPasses && session.LoginState() == LoginAnswer::Awaited);
    DebugLog(QStringLiteral("Exit wait LOOP"));
    Delay(0);
    session.SetLoggedIn(false);
    if (session.LoginState() == LoginAnswer::Awaited && session.DM1X() != nullptr &&
        !session.DM1X()->ACS1()->LastError().isEmpty()) {
        // No answer because the connection failed: the socket's own report.
        ShowErrorBox(QStringLiteral("Δεν έγινε σύνδεση με τον διακομιστή %1:%2.\n%3")
                         .arg(x.host)
                         .arg(x.port)
                         .arg(session.DM1X()->ACS1()->LastError()));
    }
    // loginAccepted is set only by MyACSLoginAttempt and cleared by custom connect and by
    // disconnect. It is true here only if this connection was verified and has not dropped since.
    if (x.loginAccepted) {
        RequestUserInfo(session);
        // A verified login still ends logged out, with no login user, when the 13001 answer gives
        // no user category.
        if (!IsUserCategory(session.UserCategory())) {
            session.SetLoginUser(QString());
            session.SetLoggedIn(false);
            session.AddConnLog(QStringLiteral("User Info NOT Aquired"));
        } else {
            session.AddConnLog(QStringLiteral("User Info Aquired"));
            // From here on the login user is kept in upper case.
            session.SetLoginUser(session.LoginUser().toUpper());
            session.SetLoggedIn(true);
            DebugLog(QStringLiteral("About to LoadUserInfo"));
            Delay(0);
            LoadUserInfo(session);
            DebugLog(QStringLiteral("About to DisplayUserInfo"));
            Delay(0);
            DisplayUserInfo(session);
            DebugLog(QStringLiteral("About to Load_Common_IMCs"));
            Delay(0);
            Load_Common_IMCs(session.MemCol());
            session.AddConnLog(QStringLiteral("Connection Established"));
        }
    }
    DebugLog(QStringLiteral("Exiting TryConnecttoDB"));
    Delay(0);
}

}  // namespace velmora
