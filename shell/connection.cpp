#include "shell/connection.h"

#include <QDateTime>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSettings>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

#include "data/client_socket.h"
#include "data/db_error.h"
#include "data/lookup_tables.h"
#include "data/sql_helpers.h"
#include "data/statements.h"
#include "dialogs/date_edit.h"
#include "dialogs/message_table.h"
#include "dialogs/message_window.h"
#include "shell/entry_points.h"
#include "shell/login_dialog.h"
#include "shell/main_window.h"
#include "domain/records.h"
#include "shell/records.h"
#include "shell/session.h"
#include "util/startup.h"
#include "util/strings.h"
#include "wire/traffic_cipher.h"

namespace velmora {

int EncMode = 0;
int LoginState = -1;

namespace {

// One pass of the waits: Delay(0.1), about 86 ms.
constexpr double kPass = 0.1;
constexpr int kLoginWaitPasses = 50;
constexpr int kUserInfoMinPasses = 31;
constexpr int kUserInfoMaxPasses = 51;
constexpr int kServerCodePasses = 9;

struct SessionState {
    bool initDone = false;
    QString host;
    int port = ClientSocket::kDefaultPort;
    bool loginAccepted = false;
    QString userName;
    QString password;
    QString applicationName;
    int lastCodedId = 0;
    bool codedArrived = false;
    QString last13003;
    bool loginRunning = false;
    std::function<void()> connectionLost;
};

SessionState& S() {
    static SessionState state;
    return state;
}

QPointer<TDM1X>& Dm1xRef() {
    static QPointer<TDM1X> module;
    return module;
}

QPointer<TGConnF>& ConnLogRef() {
    static QPointer<TGConnF> window;
    return window;
}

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
QString ServerHost() { return S().host; }
int ServerPort() { return S().port; }

void ClearInitSessionOnceFlag() { S().initDone = false; }

void InitSessionOnce() {
    DebugLevel = 0;
    if (S().initDone) return;
    InitBasu(false, RegisterMessages);
    InitControls();
    ReadConnectionSettings();
    S().initDone = true;
}

void ReadConnectionSettings() {
    S().applicationName = ApplicationKey();
    S().host = NamedParam(QStringLiteral("QV3EP_ASTA_Host"), DefaultServerHost());
    S().port = StrInt(NamedParam(QStringLiteral("QV3EP_ASTA_Port"), QStringLiteral("7774")));
    LoggedIn = false;
    CreateQV3InfoOb();
    Init_DMALL([] { CreateDMALLF(); });
}

bool ShowLoginDialog(const QString& applicationKey) {
    TValidate_dbOF dialog(applicationKey);
    const bool ok = dialog.exec() == QDialog::Accepted;
    if (ok) {
        S().userName = dialog.EnteredUserName();
        S().password = dialog.EnteredPassword();
    }
    return ok;
}

QString DialogUserName() { return S().userName; }

void DropSession() {
    LoggedIn = false;
    LoginUser.clear();
    RemoteDirName.clear();
    UserCategory = kNoUserCategory;
    DisplayUserInfo();
    if (DM1X() != nullptr) DM1X()->CloseSocket();
}

TGConnF::TGConnF(QWidget* parent) : QWidget(parent), mm1_(new QPlainTextEdit(this)) {
    setObjectName(QStringLiteral("GConnF"));
    setWindowTitle(QStringLiteral("Σύνδεση"));
    mm1_->setObjectName(QStringLiteral("mm1"));
    mm1_->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(mm1_);
}

QString ConnLogLine(const QString& text) {
    const QDateTime now = QDateTime::currentDateTime();
    return now.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")) + QLatin1Char('-') + text;
}

void AddConnLog(const QString& text) {
    if (ConnLogRef().isNull()) ConnLogRef() = new TGConnF();
    ConnLogRef()->mm1()->appendPlainText(ConnLogLine(text));
}

QString GetConnLog() { return ConnLogRef().isNull() ? QString() : ConnLogRef()->mm1()->toPlainText(); }

void HideConnLog() {
    if (!ConnLogRef().isNull()) ConnLogRef()->hide();
}

QString LoginRefusalMessage(const QString& applicationVersion) {
    return QStringLiteral("Εσφαλμένο UserName/Password ή λάθος έκδοση της εφαρμογής. ") + QStringLiteral("\r\n") +
           QStringLiteral("Τρέχουσα έκδοση :") + applicationVersion + QStringLiteral("\r\n") +
           QStringLiteral("Βεβαιωθείτε ότι αυτή είναι η τελευταία έκδοση της εφαρμογής!");
}

UserInfoAnswer ParseUserInfo(const QString& text, const QString& socketUserName) {
    UserInfoAnswer answer;
    if (text.isEmpty()) {
        answer.category = kLostUserCategory;
        return answer;
    }
    const QStringList fields = text.split(QLatin1Char(';'));
    auto field = [&fields](int n) { return n <= fields.size() ? fields.at(n - 1) : QString(); };
    answer.category = StrIntNull(field(1));
    answer.remoteDirName = field(6);
    if (StrInt(field(5)) > 0 && answer.remoteDirName.isEmpty()) answer.remoteDirName = socketUserName;
    return answer;
}

QString UserInfoRequestText(const ClientSocket& socket) {
    return socket.UserName + QLatin1Char(';') + QLatin1Char(';') + socket.ApplicationName + QLatin1Char(';') +
           socket.ApplicationVersion;
}

void MyACSCustomConnect(ClientSocket* socket) {
    DebugLog(QStringLiteral("In MyACSCustomConnect "));
    SetCurrentSocket(socket);
    socket->ApplicationName = S().applicationName;
    socket->UserName = S().userName;
    socket->Password = S().password;
    socket->SetClientParam(QStringLiteral("MYVERSION"), socket->ApplicationVersion);
    socket->port = S().port;
    socket->host = S().host;
    EncMode = wire::EncModeForPort(socket->port);
    Set_BeginTans_EndTrans(socket);
    S().loginAccepted = false;
    DebugLog(QStringLiteral("Out MyACSCustomConnect "));
}

void MyACSLoginAttempt(bool verified) {
    DebugLog(QStringLiteral("In MyACSLoginAttempt "));
    S().loginAccepted = verified;
    LoginState = verified ? 1 : 0;
    if (!verified) {
        // Outside a login (the data layer reconnecting a dropped socket for a
        // statement) the statement's own error tells the user.
        if (S().loginRunning) {
            const ClientSocket* socket = CurrentSocket();
            ShowMess(LoginRefusalMessage(socket != nullptr ? socket->ApplicationVersion : QString()));
        }
        throw SilentAbort();
    }
    if (ClientSocket* socket = CurrentSocket()) LoginUser = socket->UserName;
    UserCategory = kNoUserCategory;
    DebugLog(QStringLiteral("Out MyACSLoginAttempt "));
}

void MyACSCodedMessage(int id, const QString& text) {
    DebugLog(QStringLiteral("In MyACSCodedMessage ") + QString::number(id));
    if (id == 13001) {
        const ClientSocket* socket = CurrentSocket();
        const UserInfoAnswer answer = ParseUserInfo(text, socket != nullptr ? socket->UserName : QString());
        UserCategory = answer.category;
        RemoteDirName = answer.remoteDirName;
    } else if (id == 13003) {
        S().last13003 = text;
    }
    S().codedArrived = true;
    S().lastCodedId = id;
    DebugLog(QStringLiteral("Out MyACSCodedMessage ") + QString::number(id));
}

void ACS1Disconnect() {
    S().loginAccepted = false;
    LoginState = -1;
    S().applicationName.clear();
    S().userName.clear();
    S().password.clear();
    UserCategory = kLostUserCategory;
}

void SetConnectionLostHandler(std::function<void()> handler) { S().connectionLost = std::move(handler); }

TDM1X::TDM1X(QObject* parent) : QObject(parent), acs1_(new ClientSocket(this)) {
    setObjectName(QStringLiteral("DM1X"));
    acs1_->setObjectName(QStringLiteral("ACS1"));
    connect(acs1_, &ClientSocket::customConnect, this, [](ClientSocket* socket) { MyACSCustomConnect(socket); });
    connect(acs1_, &ClientSocket::loginAttempt, this, [](bool verified) {
        try {
            MyACSLoginAttempt(verified);
        } catch (const SilentAbort&) {
        }
    });
    connect(acs1_, &ClientSocket::codedMessage, this, [](int id, const QString& text) { MyACSCodedMessage(id, text); });
    connect(acs1_, &ClientSocket::disconnected, this, [this] {
        const bool lost = !closing_ && LoggedIn && !S().loginRunning;
        ACS1Disconnect();
        if (lost) {
            AddConnLog(QStringLiteral("Connection Lost"));
            // Told from the event loop, not from inside the socket's handler.
            QTimer::singleShot(0, qApp, [] {
                if (S().connectionLost) S().connectionLost();
            });
        }
    });
}

TDM1X::~TDM1X() = default;

void TDM1X::Load() { acs1_->Activate(); }

void TDM1X::CloseSocket() {
    closing_ = true;
    if (acs1_->IsActive()) acs1_->Deactivate();
    closing_ = false;
}

TDM1X* DM1X() { return Dm1xRef().data(); }

void FreeDM1X() {
    TDM1X* module = DM1X();
    if (module == nullptr) return;
    module->CloseSocket();
    if (CurrentSocket() == module->ACS1()) SetCurrentSocket(nullptr);
    Dm1xRef() = nullptr;
    // Later, in case a handler of its socket is still on the stack.
    module->disconnect();
    module->ACS1()->disconnect();
    module->deleteLater();
}

void RequestUserInfo() {
    S().lastCodedId = 0;
    ClientSocket* socket = CurrentSocket();
    if (socket == nullptr) return;
    try {
        socket->SendCodedMessage(3001, UserInfoRequestText(*socket));
    } catch (const DbError& e) {
        DebugLog(QStringLiteral("3001 not sent: ") + e.message());
        return;
    }
    for (int pass = 1; pass <= kUserInfoMaxPasses; ++pass) {
        Delay(kPass);
        if (pass >= kUserInfoMinPasses && S().lastCodedId == 13001) break;
    }
}

QString RequestServerCode(const QString& a, const QString& b, const QString& c, const QString& d) {
    ClientSocket* socket = CurrentSocket();
    if (socket == nullptr) throw DbError(QStringLiteral("Δεν υπάρχει σύνδεση με τον διακομιστή."));
    // The answer of an earlier request must not become this document's code.
    S().last13003.clear();
    S().codedArrived = false;
    S().lastCodedId = 0;
    socket->SendCodedMessage(3003, a + QLatin1Char('|') + b + QLatin1Char('|') + c + QLatin1Char('|') + d);
    for (int pass = 0; pass < kServerCodePasses && S().lastCodedId != 13003; ++pass) Delay(kPass);
    const QString answer = S().last13003;
    Commit();
    return answer;
}

void TryConnecttoDB() {
    DebugLog(QStringLiteral("On-TryConnecttoDB"));
    if (ConnLogRef().isNull()) ConnLogRef() = new TGConnF();
    InitDataLayer();
    SetFourDigitYears(true);
    DropSession();
    DebugLog(QStringLiteral("Check For Already created DM1X"));
    Delay(0);
    DebugLog(QStringLiteral("About to Create DM1X"));
    LoginState = -1;
    S().applicationName = ApplicationKey();
    ShowLoginDialog(ApplicationKey());
    LoggedIn = false;
    if (S().userName.trimmed().isEmpty()) {
        ShowMess(QStringLiteral("Ασυμπλήρωτο UserName"));
        return;
    }
    if (S().password.trimmed().isEmpty()) {
        ShowMess(QStringLiteral("Ασυμπλήρωτο PassWord"));
        return;
    }
    AddConnLog(QStringLiteral("About to connect. User:") + S().userName);

    struct Running {
        Running() { S().loginRunning = true; }
        ~Running() { S().loginRunning = false; }
    } running;

    FreeDM1X();
    Dm1xRef() = new TDM1X(qApp);
    try {
        DM1X()->Load();
    } catch (const DbError& e) {
        ShowErrorBox(e.message());
        FreeDM1X();
        HideConnLog();
        return;
    }
    DebugLog(QStringLiteral("About to Enter Wait Loop "));
    int passes = 0;
    do {
        Delay(kPass);
        ++passes;
    } while (passes <= kLoginWaitPasses && LoginState != 0 && LoginState != 1);
    DebugLog(QStringLiteral("Exit wait LOOP"));
    Delay(0);
    LoggedIn = false;
    if (LoginState == -1 && DM1X() != nullptr && !DM1X()->ACS1()->LastError().isEmpty()) {
        // No answer because the connection failed: the socket's own report.
        ShowErrorBox(QStringLiteral("Δεν έγινε σύνδεση με τον διακομιστή %1:%2.\n%3")
                         .arg(S().host)
                         .arg(S().port)
                         .arg(DM1X()->ACS1()->LastError()));
    }
    if (S().loginAccepted) {
        RequestUserInfo();
        if (UserCategory < 0) {
            LoginUser.clear();
            LoggedIn = false;
            AddConnLog(QStringLiteral("User Info NOT Aquired"));
        } else {
            AddConnLog(QStringLiteral("User Info Aquired"));
            LoginUser = LoginUser.toUpper();
            LoggedIn = true;
            DebugLog(QStringLiteral("About to LoadUserInfo"));
            Delay(0);
            LoadUserInfo();
            DebugLog(QStringLiteral("About to DisplayUserInfo"));
            Delay(0);
            DisplayUserInfo();
            DebugLog(QStringLiteral("About to Load_Common_IMCs"));
            Delay(0);
            Load_Common_IMCs();
            AddConnLog(QStringLiteral("Connection Established"));
        }
    }
    HideConnLog();
    DebugLog(QStringLiteral("Exiting TryConnecttoDB"));
    Delay(0);
}

}  // namespace velmora
