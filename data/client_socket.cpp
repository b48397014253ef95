/*
 * Runs a blocking request-and-answer client over a QTcpSocket. Activate starts an asynchronous
 * connect, and OnConnected sends the login. OnReadyRead decodes frames, enciphered when the port's
 * mode asks for it, into messages that HandleMessage routes. Request tags a message with a fresh
 * id, registers it in pending_ and spins a local event loop until the matching answer, a failure
 * or the statement timeout. The typed methods wrap Request and check the answer type, and
 * EndConnection fails every waiting request and wakes a login wait.
 */
#include "data/client_socket.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QHostInfo>
#include <QMetaObject>
#include <QTcpSocket>
#include <QTimer>

#include <type_traits>

#include "data/db_error.h"
#include "data/wire_values.h"
#include "util/startup.h"
#include "wire/traffic_cipher.h"

namespace velmora {

namespace {

QString NotConnectedText() { return QStringLiteral("Δεν υπάρχει σύνδεση με τον διακομιστή."); }

QString DroppedText(const QString& reason) {
    QString text = QStringLiteral("Η σύνδεση με τον διακομιστή διακόπηκε.");
    if (!reason.isEmpty()) text += QLatin1Char(' ') + reason;
    return text;
}

}  // namespace

ClientSocket::ClientSocket(QObject* parent) : QObject(parent), socket_(new QTcpSocket(this)) {
    connect(socket_, &QTcpSocket::connected, this, &ClientSocket::OnConnected);
    connect(socket_, &QTcpSocket::readyRead, this, &ClientSocket::OnReadyRead);
    connect(socket_, &QTcpSocket::disconnected, this, &ClientSocket::OnSocketDisconnected);
    connect(socket_, &QTcpSocket::errorOccurred, this, &ClientSocket::OnSocketError);
}

// Signals are cut first so the abort below cannot call back into this object. Any waiting request
// is failed and its loop quit.
ClientSocket::~ClientSocket() {
    socket_->disconnect(this);
    FailAll(DroppedText(QString()));
    socket_->abort();
}

// Names match case-insensitively. The first match is updated; otherwise the pair is appended,
// which keeps the order in which names were first set.
void ClientSocket::SetClientParam(const QString& name, const QString& value) {
    for (auto& param : client_params_) {
        if (param.first.compare(name, Qt::CaseInsensitive) == 0) {
            param.second = value;
            return;
        }
    }
    client_params_.append({name, value});
}

QString ClientSocket::ClientParam(const QString& name) const {
    for (const auto& param : client_params_) {
        if (param.first.compare(name, Qt::CaseInsensitive) == 0) return param.second;
    }
    return QString();
}

// Counts as active from connectToHost on, before the socket reports connected.
bool ClientSocket::IsActive() const { return connecting_ || socket_->state() == QAbstractSocket::ConnectedState; }

void ClientSocket::Activate() {
    if (IsActive()) return;
    // Host, port and user name are read only after this signal, so the values a handler sets are
    // the ones used.
    emit customConnect(this);
    enc_mode_ = static_cast<TrafficMode>(wire::EncModeForPort(port_));
    active_cipher_ = nullptr;
    if (enc_mode_ == TrafficMode::Enciphered) {
        active_cipher_ = cipher_;
        if (active_cipher_ == nullptr) {
            last_error_ = QStringLiteral("Λείπει το κλειδί κρυπτογράφησης της σύνδεσης (QV3EP_ASTA_CipherKey).");
            throw DbError(last_error_);
        }
    }
    // Once a lost connection has cleared the login's credentials, a new
    // login could only be refused: the statement that asked fails here with
    // one plain message instead of a refused login and a second lost
    // connection.
    if (user_name_.trimmed().isEmpty()) {
        last_error_ = NotConnectedText();
        throw DbError(last_error_);
    }
    // Makes a fresh decoder per connection, so bytes left from an earlier connection never join
    // the new stream.
    decoder_ = std::make_unique<wire::FrameDecoder>(wire::kDefaultMaxFramePayload, active_cipher_);
    last_error_.clear();
    logged_in_ = false;
    login_answered_ = false;
    connecting_ = true;
    // Connecting is asynchronous: the login goes out in OnConnected, and Request waits for its
    // answer.
    socket_->connectToHost(host_, static_cast<quint16>(port_));
}

void ClientSocket::Deactivate() {
    if (!IsActive()) return;
    // Close is sent only on a live connection. It is flushed because the abort in EndConnection
    // drops unwritten data.
    if (socket_->state() == QAbstractSocket::ConnectedState) {
        Send(wire::Close{});
        socket_->flush();
    }
    EndConnection(QString());
}

void ClientSocket::EndConnection(const QString& reason) {
    // The first reason is kept. was_active is read before the flags are cleared, so disconnected
    // is emitted only by the call that ends an active connection.
    if (!reason.isEmpty() && last_error_.isEmpty()) last_error_ = reason;
    const bool was_active = IsActive();
    connecting_ = false;
    logged_in_ = false;
    socket_->abort();
    FailAll(DroppedText(last_error_));
    if (login_wait_ != nullptr) login_wait_->quit();
    if (was_active) emit disconnected();
}

void ClientSocket::OnConnected() {
    wire::LoginRequest login;
    // The login takes its own request id; a login answer with any other id ends the connection.
    login_id_ = NextId();
    login.request_id = login_id_;
    login.application = ToWireText(application_name_);
    login.version = ToWireText(application_version_);
    login.user = ToWireText(user_name_);
    login.password = ToWireText(password_);
    for (const auto& param : client_params_) {
        login.client_params.push_back({ToWireText(param.first), ToWireText(param.second)});
    }
    Send(login);
    emit connected();
}

void ClientSocket::OnSocketDisconnected() {
    // Ignores the disconnect that follows an EndConnection when no request is still waiting.
    if (!IsActive() && pending_.empty()) return;
    EndConnection(socket_->errorString());
}

void ClientSocket::OnSocketError() {
    // A refused or failed connect never raises QTcpSocket::disconnected.
    if (socket_->error() == QAbstractSocket::RemoteHostClosedError) return;
    EndConnection(socket_->errorString());
}

void ClientSocket::Send(const wire::Message& message) {
    const std::string frame = wire::EncodeMessageFrame(message, active_cipher_);
    socket_->write(frame.data(), static_cast<qint64>(frame.size()));
}

void ClientSocket::OnReadyRead() {
    // All available bytes are fed in, then every complete frame is handled. A framing or decoding
    // error ends the connection.
    if (!decoder_) return;
    const QByteArray bytes = socket_->readAll();
    decoder_->Feed(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    std::string payload;
    for (;;) {
        const auto status = decoder_->Next(payload);
        if (status == wire::FrameDecoder::Status::kNeedMore) return;
        if (status == wire::FrameDecoder::Status::kError) {
            EndConnection(QString::fromStdString(decoder_->error().text));
            return;
        }
        auto decoded = wire::DecodeMessage(payload);
        if (!decoded) {
            EndConnection(QString::fromStdString(decoded.error.text));
            return;
        }
        HandleMessage(std::move(*decoded.message));
        if (!decoder_ || !IsActive()) return;
    }
}

void ClientSocket::HandleMessage(wire::Message message) {
    if (auto* login = std::get_if<wire::LoginAnswer>(&message)) {
        // Only one login answer, carrying login_id_, is accepted; a second or mismatched one ends
        // the connection.
        if (login->request_id != login_id_ || login_answered_) {
            EndConnection(QStringLiteral("Απρόσμενη απάντηση σύνδεσης."));
            return;
        }
        login_answered_ = true;
        logged_in_ = login->accepted;
        if (login_wait_ != nullptr) login_wait_->quit();
        const bool accepted = login->accepted;
        // The server closes a refused connection; ending it here first keeps
        // the order of the events fixed: disconnected, then the refusal.
        if (!accepted) EndConnection(FromWireText(login->text));
        // Raised from the event loop, not from inside the read handler, so
        // the handler may wait or show windows while data keeps arriving.
        QMetaObject::invokeMethod(
            this, [this, accepted] { emit loginAttempt(accepted); }, Qt::QueuedConnection);
        return;
    }
    if (auto* coded = std::get_if<wire::CodedMessage>(&message)) {
        // Coded messages wait in held_ and are delivered later from the event loop. They are not
        // delivered while a Request is blocking; the end of that Request schedules them instead.
        held_.push_back(std::move(*coded));
        if (blocking_depth_ == 0) {
            QMetaObject::invokeMethod(
                this, [this] { DeliverHeld(); }, Qt::QueuedConnection);
        }
        return;
    }
    if (std::holds_alternative<wire::KeepAlive>(message)) return;
    if (auto* close = std::get_if<wire::Close>(&message)) {
        EndConnection(FromWireText(close->reason));
        return;
    }
    // Everything else must be one of the answer types and carry a request id; any other message
    // ends the connection.
    const auto id = wire::RequestIdOf(message);
    const auto type = wire::MessageTypeOf(message);
    const bool is_answer = type == wire::MessageType::kParamListAnswer || type == wire::MessageType::kOpenAnswer ||
                           type == wire::MessageType::kExecAnswer || type == wire::MessageType::kPutFileAnswer ||
                           type == wire::MessageType::kGetFileAnswer || type == wire::MessageType::kErrorAnswer;
    if (!is_answer || !id) {
        EndConnection(QStringLiteral("Απρόσμενο μήνυμα από τον διακομιστή."));
        return;
    }
    const auto it = pending_.find(*id);
    if (it == pending_.end()) return;  // the answer of a request that timed out
    // The answer reaches the waiting Request by being stored in its Pending, after which its loop
    // is quit.
    it->second->answer = std::move(message);
    it->second->loop->quit();
}

void ClientSocket::DeliverHeld() {
    // blocking_depth_ is rechecked on each pass because a codedMessage handler may itself call
    // Request. Messages left over then wait for that Request to end.
    while (blocking_depth_ == 0 && !held_.empty()) {
        wire::CodedMessage coded = std::move(held_.front());
        held_.pop_front();
        emit codedMessage(coded.id, FromWireText(coded.text));
    }
}

void ClientSocket::FailAll(const QString& reason) {
    for (auto& [id, pending] : pending_) {
        // An answer already received or an earlier failure is kept. Entries stay in pending_ until
        // their own Request erases them.
        if (!pending->answer && pending->failure.isEmpty()) pending->failure = reason;
        pending->loop->quit();
    }
}

void ClientSocket::SendCodedMessage(int id, const QString& text) {
    if (!logged_in_) throw DbError(NotConnectedText());
    Send(wire::CodedMessage{id, ToWireText(text)});
}

void ClientSocket::WaitUntilLoggedIn() {
    // Returns at once when logged in, not connecting, or already answered. Otherwise it waits for
    // the answer, the end of the connection or the statement timeout, with user input held back.
    if (logged_in_ || !connecting_ || login_answered_) return;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(statement_timeout_ms_);
    login_wait_ = &loop;
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    login_wait_ = nullptr;
}

wire::Message ClientSocket::Request(wire::Message request, wire::RequestId id) {
    WaitUntilLoggedIn();
    if (!logged_in_ || socket_->state() != QAbstractSocket::ConnectedState) {
        throw DbError(last_error_.isEmpty() ? NotConnectedText() : DroppedText(last_error_));
    }
    // pending and loop live on this stack frame; pending_ holds a pointer to them only until the
    // erase below.
    Pending pending;
    QEventLoop loop;
    pending.loop = &loop;
    QTimer timer;
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    pending_[id] = &pending;
    Send(request);
    timer.start(statement_timeout_ms_);
    // blocking_depth_ counts the Requests waiting at once. The local loop still runs queued calls
    // and timers, which may start another Request.
    ++blocking_depth_;
    // The wait is skipped when an answer or a failure is already recorded.
    if (!pending.answer && pending.failure.isEmpty()) loop.exec(QEventLoop::ExcludeUserInputEvents);
    --blocking_depth_;
    // The entry is removed before any throw, so a late answer to this id finds no entry and is
    // dropped.
    pending_.erase(id);
    if (blocking_depth_ == 0 && !held_.empty()) {
        QMetaObject::invokeMethod(
            this, [this] { DeliverHeld(); }, Qt::QueuedConnection);
    }
    // The outcome is checked in this order: a connection failure, then a timeout (no answer), then
    // an error answer from the server.
    if (!pending.failure.isEmpty()) throw DbError(pending.failure);
    if (!pending.answer) throw DbError(QStringLiteral("Ο διακομιστής δεν απάντησε εγκαίρως."));
    if (auto* error = std::get_if<wire::ErrorAnswer>(&*pending.answer)) throw DbError(FromWireText(error->text));
    return std::move(*pending.answer);
}

namespace {

// Any answer of a type other than the one asked for is turned into a DbError.
template <typename Answer>
Answer Expect(wire::Message message) {
    if (auto* answer = std::get_if<Answer>(&message)) return std::move(*answer);
    throw DbError(QStringLiteral("Απρόσμενη απάντηση του διακομιστή."));
}

}  // namespace

ParamListResult ClientSocket::SendParamList(int id, const QStringList& values) {
    wire::ParamListRequest request;
    request.request_id = NextId();
    request.id = id;
    for (const auto& value : values) request.values.push_back(ToWireText(value));
    auto answer = Expect<wire::ParamListAnswer>(Request(request, request.request_id));
    ParamListResult result;
    for (const auto& value : answer.values) result.values.append(FromWireText(value));
    result.table = std::move(answer.table);
    return result;
}

wire::ResultSet ClientSocket::OpenStatement(const QString& sql, const std::vector<wire::Parameter>& params) {
    wire::OpenRequest request;
    request.request_id = NextId();
    request.sql = ToWireText(sql);
    request.params = params;
    return Expect<wire::OpenAnswer>(Request(request, request.request_id)).result;
}

QString ClientSocket::ExecuteStatement(const QString& sql, const std::vector<wire::Parameter>& params) {
    wire::ExecRequest request;
    request.request_id = NextId();
    request.sql = ToWireText(sql);
    request.params = params;
    return FromWireText(Expect<wire::ExecAnswer>(Request(request, request.request_id)).text);
}

void ClientSocket::PutFile(const QString& remoteName, const QByteArray& content) {
    wire::PutFileRequest request;
    request.request_id = NextId();
    request.remote_name = ToWireText(remoteName);
    request.content.assign(content.constData(), static_cast<std::size_t>(content.size()));
    Expect<wire::PutFileAnswer>(Request(request, request.request_id));
}

QByteArray ClientSocket::GetFile(const QString& remoteName) {
    wire::GetFileRequest request;
    request.request_id = NextId();
    request.remote_name = ToWireText(remoteName);
    const auto answer = Expect<wire::GetFileAnswer>(Request(request, request.request_id));
    return QByteArray(answer.content.data(), static_cast<qsizetype>(answer.content.size()));
}

QString ClientSocket::LocalAddress() const {
    if (socket_->state() != QAbstractSocket::ConnectedState) return QString();
    QHostAddress address = socket_->localAddress();
    bool ok = false;
    const quint32 v4 = address.toIPv4Address(&ok);
    if (ok) address = QHostAddress(v4);
    return address.toString();
}

QString ClientSocket::LocalHostName() { return QHostInfo::localHostName(); }

}  // namespace velmora
