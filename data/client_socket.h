#pragma once
// The middleware socket of one login: a QTcpSocket speaking the wire protocol
// (docs/protocol.md) on the user-interface thread.
//
// Events arrive as signals while the event loop runs, also inside Delay
// waits: customConnect (just before connecting, so the shell can fill in host,
// port and credentials), connected, loginAttempt, codedMessage, disconnected.
// Statements, parameter lists and file transfers block: they wait for their
// answer in a local event loop that leaves user input alone, and coded
// messages that come in meanwhile are held back and delivered through the
// event loop once the wait is over.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "data/session_states.h"
#include "data/sql_literal.h"
#include "wire/frame.h"
#include "wire/messages.h"

class QEventLoop;
class QTcpSocket;

namespace velmora {

namespace wire {
class TrafficCipher;
}

// The answer of a coded parameter list: its values and, for a listing, its
// rows.
struct ParamListResult {
    QStringList values;
    std::optional<wire::ResultSet> table;
};

class ClientSocket : public QObject {
    Q_OBJECT

public:
    static constexpr int kDefaultStatementTimeoutMs = 120000;
    static constexpr int kDefaultPort = 7774;

    explicit ClientSocket(QObject* parent = nullptr);
    ~ClientSocket() override;

    // Settings read when the socket activates (set during customConnect).
    const QString& Host() const { return host_; }
    void SetHost(const QString& host) { host_ = host; }
    int Port() const { return port_; }
    void SetPort(int port) { port_ = port; }
    const QString& ApplicationName() const { return application_name_; }
    void SetApplicationName(const QString& name) { application_name_ = name; }
    const QString& ApplicationVersion() const { return application_version_; }
    void SetApplicationVersion(const QString& version) { application_version_ = version; }
    const QString& UserName() const { return user_name_; }
    void SetUserName(const QString& name) { user_name_ = name; }
    const QString& Password() const { return password_; }
    void SetPassword(const QString& password) { password_ = password; }
    // The texts that open and close a block of statements.
    const QString& SQLTransactionStart() const { return transaction_start_; }
    void SetSQLTransactionStart(const QString& text) { transaction_start_ = text; }
    const QString& SQLTransactionEnd() const { return transaction_end_; }
    void SetSQLTransactionEnd(const QString& text) { transaction_end_ = text; }
    // The begin and end texts of the user-stamped block (Set_BeginTans_EndTrans).
    const QString& StampBegin() const { return stamp_begin_; }
    const QString& StampEnd() const { return stamp_end_; }
    void SetStampTexts(const QString& begin, const QString& end) {
        stamp_begin_ = begin;
        stamp_end_ = end;
    }
    const QString& DateMaskForSQL() const { return date_mask_; }
    void SetDateMaskForSQL(const QString& mask) { date_mask_ = mask; }
    const QString& DateTimeMaskForSQL() const { return date_time_mask_; }
    void SetDateTimeMaskForSQL(const QString& mask) { date_time_mask_ = mask; }
    // The literal hook of the update statements written for posted rows.
    const SqlLiteralHook& CustomSQLSyntax() const { return custom_sql_syntax_; }
    void SetCustomSQLSyntax(SqlLiteralHook hook) { custom_sql_syntax_ = std::move(hook); }

    // Client parameters sent with the login ("MYVERSION"); a name set twice
    // keeps the last value.
    void SetClientParam(const QString& name, const QString& value);
    QString ClientParam(const QString& name) const;

    // The cipher of the enciphered ports (data/traffic_key.h); without one
    // those ports cannot be used. Not owned.
    void SetCipher(const wire::TrafficCipher* cipher) { cipher_ = cipher; }
    // Enciphered while connected to an enciphered port; fixed at activation.
    TrafficMode EncMode() const { return enc_mode_; }

    void SetStatementTimeoutMs(int ms) { statement_timeout_ms_ = ms; }
    int StatementTimeoutMs() const { return statement_timeout_ms_; }

    // Raises customConnect, then starts connecting and logs in once
    // connected; returns at once. Does nothing while already active. Throws
    // DbError when customConnect left no user name (nothing to log in as).
    void Activate();
    // Orderly close; pending requests fail. Raises disconnected when a
    // connection existed.
    void Deactivate();
    bool IsActive() const;
    bool IsLoggedIn() const { return logged_in_; }
    // Why the connection ended (the server's close reason or the socket
    // error), empty while it lasts.
    QString LastError() const { return last_error_; }

    // Returns at once; an answer comes later as a codedMessage signal.
    // Throws DbError when not logged in.
    void SendCodedMessage(int id, const QString& text);

    // Blocking requests. Each throws DbError with the server's text when
    // refused, and with a text of its own when the connection is not up,
    // drops, or the answer does not come within the statement timeout.
    // A socket that is active but still logging in is waited for.
    ParamListResult SendParamList(int id, const QStringList& values);
    wire::ResultSet OpenStatement(const QString& sql, const std::vector<wire::Parameter>& params = {});
    QString ExecuteStatement(const QString& sql, const std::vector<wire::Parameter>& params = {});
    void PutFile(const QString& remoteName, const QByteArray& content);
    QByteArray GetFile(const QString& remoteName);

    // The local address of the connection (empty when not connected), and
    // the local host name.
    QString LocalAddress() const;
    static QString LocalHostName();

signals:
    void customConnect(velmora::ClientSocket* socket);
    void connected();
    // A refused login ends the connection: disconnected comes first, then
    // loginAttempt(false).
    void loginAttempt(bool verified);
    void codedMessage(int id, const QString& text);
    void disconnected();

private:
    struct Pending {
        QEventLoop* loop = nullptr;
        std::optional<wire::Message> answer;
        QString failure;  // set when the connection ended first
    };

    void OnConnected();
    void OnReadyRead();
    void OnSocketDisconnected();
    void OnSocketError();
    void HandleMessage(wire::Message message);
    void Send(const wire::Message& message);
    void FailAll(const QString& reason);
    void EndConnection(const QString& reason);
    void DeliverHeld();
    void WaitUntilLoggedIn();
    wire::Message Request(wire::Message request, wire::RequestId id);
    wire::RequestId NextId() { return ++next_id_; }

    QString host_;
    int port_ = kDefaultPort;
    QString application_name_;
    QString application_version_ = QStringLiteral("1,400");
    QString user_name_;
    QString password_;
    QString transaction_start_;
    QString transaction_end_;
    QString stamp_begin_;
    QString stamp_end_;
    QString date_mask_ = QStringLiteral("dd/mm/yyyy");
    QString date_time_mask_ = QStringLiteral("dd/mm/yyyy hh:nn:ss");
    SqlLiteralHook custom_sql_syntax_ = ACS1CustomSQLSyntax;
    QTcpSocket* socket_;
    const wire::TrafficCipher* cipher_ = nullptr;
    const wire::TrafficCipher* active_cipher_ = nullptr;
    TrafficMode enc_mode_ = TrafficMode::Plain;
    int statement_timeout_ms_ = kDefaultStatementTimeoutMs;
    QList<QPair<QString, QString>> client_params_;
    std::unique_ptr<wire::FrameDecoder> decoder_;
    wire::RequestId next_id_ = 0;
    wire::RequestId login_id_ = 0;
    bool connecting_ = false;
    bool logged_in_ = false;
    bool login_answered_ = false;
    QString last_error_;
    std::map<wire::RequestId, Pending*> pending_;
    int blocking_depth_ = 0;
    std::deque<wire::CodedMessage> held_;
    QEventLoop* login_wait_ = nullptr;
};

}  // namespace velmora
