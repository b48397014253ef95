#pragma once
// The one connection to the records server: connection settings, the login
// sequence, the coded messages of the session, the connection log and the
// data module that owns the socket of one login.

#include <QObject>
#include <QString>
#include <QWidget>

#include <QPointer>

#include <functional>
#include <map>
#include <memory>

#include "data/session.h"
#include "domain/registration.h"
#include "shell/main_actions.h"

class QPlainTextEdit;

namespace velmora {

class ClientSocket;
class TDM1X;
class TDMALLF;
class TMainF;
class TFirstF;

// The session of the program: the session context (data/session.h) and what
// the shell keeps for one login: the connection settings, the login
// exchange, the data module that owns the socket, the windows the main
// window's buttons open and the windows that show the session.
class ClientSession : public Session {
public:
    ClientSession();
    ~ClientSession() override;

    // Connection settings (ReadConnectionSettings).
    QString ServerHost() const;
    int ServerPort() const;  // 0 when the setting is unreadable
    // What the last login dialog gave (user name upper case and trimmed).
    QString DialogUserName() const;

    // The data module of the current login; null when none.
    TDM1X* DM1X() const;
    // The hidden shared data module; null before CreateDMALLF. Made once.
    TDMALLF* DMALLF() const;
    TDMALLF* CreateDMALLF();

    // The windows the main window's buttons and menu items open, installed
    // by the program (app/) for each window library; a button without one
    // says that its window is not available yet.
    void SetMainActionHandler(MainAction action, MainActionHandler handler);
    MainActionHandler MainActionHandlerOf(MainAction action) const;
    // The course declaration window the declaration entry opens; none until
    // the program installs it.
    void SetDeclarationOpener(DeclarationWindowOpener opener);
    const DeclarationWindowOpener& DeclarationOpener() const;

    // The main and first windows that show this session (null when none).
    TMainF* MainWindow() const;
    void SetMainWindow(TMainF* window);
    TFirstF* FirstWindow() const;
    void SetFirstWindow(TFirstF* window);

    // The shell's own state of the login exchange (connection.cpp).
    struct Exchange;
    Exchange& exchange() { return *exchange_; }

private:
    std::unique_ptr<Exchange> exchange_;
};

// The application key: the socket's application name and the prefix of the
// per-user value that keeps the last user name.
QString ApplicationKey();  // "QV3STUD"
// Per-user settings (organisation "Kelvox").
QString LastUserNameSettingName();  // ApplicationKey() + "UserName"
QString LastUserName();
void SetLastUserName(const QString& typed);

// Connection settings are read from the named parameters "QV3EP_ASTA_Host"
// and "QV3EP_ASTA_Port".
QString DefaultServerHost();  // "127.0.0.1"

// Once per session (the flag is cleared by the first window): base library
// start-up with the message table, control start-up, the traffic cipher,
// connection settings. Sets DebugLevel to 0 every time.
void InitSessionOnce(ClientSession& session);
void ClearInitSessionOnceFlag(ClientSession& session);
void ReadConnectionSettings(ClientSession& session);

// The login dialog; true when it closed with OK. On OK the user name and
// password of the next connection are taken from it.
bool ShowLoginDialog(ClientSession& session, const QString& applicationKey);

// Clears the session values, shows that nobody is logged in and drops the
// socket when there is one.
void DropSession(ClientSession& session);

// The connection log (the session's AddConnLog and ConnLog).
QString GetConnLog(const ClientSession& session);
QString ConnLogLine(const QString& text);

// The connect and login sequence; the outcome is in LoggedIn.
void TryConnecttoDB(ClientSession& session);

// The 3001 exchange; waits at least 31 passes, at most 51.
void RequestUserInfo(ClientSession& session);
// The text of the 3001 request. The password field is sent empty: the server
// answers for the session's own login only.
QString UserInfoRequestText(const ClientSocket& socket);

// Sends 3003 with the four texts joined by "|" and waits (at most 9 passes)
// for a coded message; the last 13003 answer (empty when none came), then a
// commit.
QString RequestServerCode(ClientSession& session, const QString& a, const QString& b, const QString& c,
                          const QString& d);

// The fields of a 13001 answer.
struct UserInfoAnswer {
    Category category = Category::Lost;  // Unreadable when not a number, Lost for an empty answer
    QString remoteDirName;
};
UserInfoAnswer ParseUserInfo(const QString& text, const QString& socketUserName);

// The refusal message of a login the server did not verify.
QString LoginRefusalMessage(const QString& applicationVersion);

// Socket events of the session.
void MyACSCustomConnect(ClientSession& session, ClientSocket* socket);
// May throw SilentAbort (a refused login, after its message).
void MyACSLoginAttempt(ClientSession& session, bool verified);
void MyACSCodedMessage(ClientSession& session, int id, const QString& text);
void ACS1Disconnect(ClientSession& session);

// The data module of one login: owns the socket and wires its events to the
// session.
class TDM1X : public QObject {
    Q_OBJECT
public:
    explicit TDM1X(ClientSession& session, QObject* parent = nullptr);
    ~TDM1X() override;

    ClientSocket* ACS1() const { return acs1_; }
    // Starts the socket: custom connect, then connecting and logging in.
    // Throws DbError when the connection cannot be set up.
    void Load();
    // Closes the socket on purpose (no lost-connection report).
    void CloseSocket();

private:
    ClientSession& session_;
    ClientSocket* acs1_;
    bool closing_ = false;
};

// Deactivates the socket and frees the module.
void FreeDM1X(ClientSession& session);

// Called when a complete login loses its connection (default: nothing). Set
// by the main window.
void SetConnectionLostHandler(ClientSession& session, std::function<void()> handler);

// The connection log window: shows a session's log.
class TGConnF : public QWidget {
    Q_OBJECT
public:
    explicit TGConnF(const ClientSession& session, QWidget* parent = nullptr);
    QPlainTextEdit* mm1() const { return mm1_; }

private:
    QPlainTextEdit* mm1_;
};

}  // namespace velmora
