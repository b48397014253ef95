/*
 * Clears a login, writes time-stamped connection-log lines, keeps record objects by name and gives
 * bounds-checked access to the five server texts.
 */
#include "data/session.h"

#include <QDateTime>

#include "data/client_socket.h"

namespace velmora {

Session::Session() = default;
Session::~Session() = default;

// Only the login fields are reset; the socket, connection log, caches, traffic mode and login
// state stay as they are.
void Session::ClearLogin() {
    logged_in_ = false;
    login_user_.clear();
    remote_dir_.clear();
    category_ = Category::NoUser;
}

void Session::SetSocket(ClientSocket* socket) {
    socket_ = socket;
}

QString Session::ConnLogLine(const QString& text) {
    const QDateTime now = QDateTime::currentDateTime();
    return now.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")) + QLatin1Char('-') + text;
}

void Session::AddConnLog(const QString& text) { conn_log_.append(ConnLogLine(text)); }

QString Session::ConnLog() const { return conn_log_.join(QLatin1Char('\n')); }

TETInfoOb* Session::RecordObject(const QString& name) const {
    const auto found = records_.find(name);
    return found == records_.end() ? nullptr : found->second.get();
}

// operator[] creates the slot when the name is new, and otherwise destroys the object already held
// there. The record must not be null, because the result is dereferenced.
TETInfoOb& Session::SetRecordObject(const QString& name, std::unique_ptr<TETInfoOb> record) {
    auto& slot = records_[name];
    slot = std::move(record);
    return *slot;
}

QString Session::UserFullName() const {
    return user_record_ ? user_record_->GetValue(QStringLiteral("_Name")) : QString();
}

// Numbers outside 1..5 give an empty string; number 3 reads index 2.
QString Session::ServerText(int number) const {
    if (number < 1 || number > 5) return QString();
    return server_texts_[static_cast<std::size_t>(number - 1)];
}

}  // namespace velmora
