#pragma once
// The one connection to the records server: connection settings, the login
// sequence, the coded messages of the session, the connection log and the
// data module that owns the socket of one login.

#include <QObject>
#include <QString>
#include <QWidget>

#include <functional>

class QPlainTextEdit;

namespace velmora {

class ClientSocket;

// The application key: the socket's application name and the prefix of the
// per-user value that keeps the last user name.
QString ApplicationKey();  // "QV3STUD"
// Per-user settings (organisation "Kelvox").
QString LastUserNameSettingName();  // ApplicationKey() + "UserName"
QString LastUserName();
void SetLastUserName(const QString& typed);

// Connection settings, read once per run from the named parameters
// "QV3EP_ASTA_Host" and "QV3EP_ASTA_Port".
QString DefaultServerHost();  // "127.0.0.1"
QString ServerHost();
int ServerPort();  // 0 when the setting is unreadable

// 2 while the connection's port lies in 7771..7779, else 0 (set at every
// custom connect).
extern int EncMode;
// -1 while waiting for the login answer, 0 refused, 1 accepted.
extern int LoginState;

// Once per program run (the flag is cleared by the first window): base
// library start-up with the message table, control start-up, connection
// settings. Sets DebugLevel to 0 every time.
void InitSessionOnce();
void ClearInitSessionOnceFlag();
void ReadConnectionSettings();

// The login dialog; true when it closed with OK. On OK the user name and
// password of the next connection are taken from it.
bool ShowLoginDialog(const QString& applicationKey);
// What the last login dialog gave (user name upper case and trimmed).
QString DialogUserName();

// Clears the session values, shows that nobody is logged in and drops the
// socket when there is one.
void DropSession();

// The connection log: "dd/mm/yyyy hh:mm:ss-" + text per line. Its window is
// made on the first line and never shown by this program.
void AddConnLog(const QString& text);
QString GetConnLog();  // empty when nothing was logged
void HideConnLog();
QString ConnLogLine(const QString& text);

// The connect and login sequence; the outcome is in LoggedIn.
void TryConnecttoDB();

// The 3001 exchange; waits at least 31 passes, at most 51.
void RequestUserInfo();
// The text of the 3001 request. The password field is sent empty: the server
// answers for the session's own login only.
QString UserInfoRequestText(const ClientSocket& socket);

// Sends 3003 with the four texts joined by "|" and waits (at most 9 passes)
// for a coded message; the last 13003 answer (empty when none came), then a
// commit.
QString RequestServerCode(const QString& a, const QString& b, const QString& c, const QString& d);

// The fields of a 13001 answer.
struct UserInfoAnswer {
    int category = -1;  // NoInt when unreadable, -1 for an empty answer
    QString remoteDirName;
};
UserInfoAnswer ParseUserInfo(const QString& text, const QString& socketUserName);

// The refusal message of a login the server did not verify.
QString LoginRefusalMessage(const QString& applicationVersion);

// Socket events of the session.
void MyACSCustomConnect(ClientSocket* socket);
// May throw SilentAbort (a refused login, after its message).
void MyACSLoginAttempt(bool verified);
void MyACSCodedMessage(int id, const QString& text);
void ACS1Disconnect();

// The data module of one login: owns the socket and wires its events.
class TDM1X : public QObject {
    Q_OBJECT
public:
    explicit TDM1X(QObject* parent = nullptr);
    ~TDM1X() override;

    ClientSocket* ACS1() const { return acs1_; }
    // Starts the socket: custom connect, then connecting and logging in.
    // Throws DbError when the connection cannot be set up.
    void Load();
    // Closes the socket on purpose (no lost-connection report).
    void CloseSocket();

private:
    ClientSocket* acs1_;
    bool closing_ = false;
};

// The data module of the current login; null when none.
TDM1X* DM1X();
// Deactivates the socket and frees the module.
void FreeDM1X();

// Called when a complete login loses its connection (default: tells the
// user in the message window). Set by the main window.
void SetConnectionLostHandler(std::function<void()> handler);

// The connection log window.
class TGConnF : public QWidget {
    Q_OBJECT
public:
    explicit TGConnF(QWidget* parent = nullptr);
    QPlainTextEdit* mm1() const { return mm1_; }

private:
    QPlainTextEdit* mm1_;
};

}  // namespace velmora
