#pragma once
// The client's session context: who is logged in, the state of the
// connection, the socket, the connection log and the session's caches (the
// in-memory tables, the shared lookup lists, the server's help texts). The
// program makes one and hands it to its windows and routines; a test makes
// its own. Nothing of a login is kept program-wide, so two sessions (two
// tests) never see each other's values. The old names stay as accessors.

#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <map>
#include <memory>

#include "data/info_object.h"
#include "data/lookup_tables.h"
#include "data/session_states.h"

namespace velmora {

class ClientSocket;
class Session;

// Routines that live above the window libraries and reach them through the
// session: the print-outs (print/) and the server's document codes (the
// shell's coded-message exchange). The program (app/) installs them; a
// session made without them (a test, a build without printing) has them
// empty, and the caller tells the user that the print-out is not available.
struct DocumentServices {
    // The declaration print-out of a registration: validated (the server's
    // identification code, straight to the printer) or plain (the void mark,
    // in preview).
    std::function<void(const Session& session, const QString& student, const QString& registration, bool validated)>
        showDeclPrint;
    // The grade sheet of a class: sheet kind 1 draft, 2 definitive.
    std::function<void(const Session& session, const QString& classCode, int sheetKind)> printGradeSheet;
    // Coded message 3003 with a|b|c|d; the 13003 answer, empty when none
    // came in time.
    std::function<QString(const QString& a, const QString& b, const QString& c, const QString& d)> requestServerCode;
};

// The windows of other libraries that a window library opens (the staff
// windows open the announcement window and the staff list). The program
// installs them; a session made without them has them empty, and the caller
// falls back to its own window or tells the user that the window is not
// available.
struct WindowServices {
    // The new-announcement window about a course of a class.
    std::function<void(Session& session, const QString& login, const QString& course, const QString& classCode)>
        newClassAnnouncement;
    // The staff list as a picker: the chosen staff code, empty when none.
    std::function<QString(Session& session)> pickStaff;
};

class Session {
public:
    Session();
    virtual ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // ---- Login, set anew by every login
    const QString& LoginUser() const { return login_user_; }  // upper case; empty when nobody
    void SetLoginUser(const QString& login) { login_user_ = login; }
    Category UserCategory() const { return category_; }
    void SetUserCategory(Category category) { category_ = category; }
    bool IsStudent() const { return category_ == Category::Student; }
    bool LoggedIn() const { return logged_in_; }  // true only after a complete login
    void SetLoggedIn(bool on) { logged_in_ = on; }
    const QString& RemoteDirName() const { return remote_dir_; }  // the user's folder on the server
    void SetRemoteDirName(const QString& dir) { remote_dir_ = dir; }
    // Nobody logged in: login, folder and category cleared.
    void ClearLogin();

    // ---- Connection state
    TrafficMode EncMode() const { return enc_mode_; }
    void SetEncMode(TrafficMode mode) { enc_mode_ = mode; }
    LoginAnswer LoginState() const { return login_state_; }
    void SetLoginState(LoginAnswer state) { login_state_ = state; }
    // The socket of the current login; null when none (not owned).
    ClientSocket* Socket() const { return socket_.data(); }
    void SetSocket(ClientSocket* socket);

    // ---- The connection log: "dd/mm/yyyy hh:mm:ss-" + text per line
    void AddConnLog(const QString& text);
    QString ConnLog() const;  // the lines joined by "\n"; empty when nothing was logged
    static QString ConnLogLine(const QString& text);

    // ---- The current user's record (STAFF, STUD or ST_MISC); null before
    // the first login made it.
    TETInfoOb* UserRecord() const { return user_record_.get(); }
    void SetUserRecord(std::unique_ptr<TETInfoOb> record) { user_record_ = std::move(record); }
    // Its "_Name" value; empty without one.
    QString UserFullName() const;

    // ---- The five help texts the server keeps for the client, 1..5
    QString ServerText(int number) const;
    void SetServerTexts(const std::array<QString, 5>& texts) { server_texts_ = texts; }

    // ---- Record objects the session keeps by name (the department and
    // student records of domain/records.h); null for one not made yet.
    TETInfoOb* RecordObject(const QString& name) const;
    TETInfoOb& SetRecordObject(const QString& name, std::unique_ptr<TETInfoOb> record);

    // ---- Caches of the session
    // The server's date as last read (invalid before the first read).
    const QDateTime& CachedServerDate() const { return server_date_; }
    void SetCachedServerDate(const QDateTime& date) { server_date_ = date; }
    TAMemCol& MemCol() { return mem_col_; }
    LookupLists& Lists() { return lists_; }
    const LookupLists& Lists() const { return lists_; }

    // ---- What the program installs (see DocumentServices, WindowServices)
    const DocumentServices& Services() const { return services_; }
    DocumentServices& Services() { return services_; }
    const WindowServices& Windows() const { return windows_; }
    WindowServices& Windows() { return windows_; }

private:
    QString login_user_;
    Category category_ = Category::NoUser;
    bool logged_in_ = false;
    QString remote_dir_;
    TrafficMode enc_mode_ = TrafficMode::Plain;
    LoginAnswer login_state_ = LoginAnswer::Awaited;
    QPointer<ClientSocket> socket_;
    QStringList conn_log_;
    std::unique_ptr<TETInfoOb> user_record_;
    std::map<QString, std::unique_ptr<TETInfoOb>> records_;
    std::array<QString, 5> server_texts_;
    QDateTime server_date_;
    TAMemCol mem_col_;
    LookupLists lists_;
    DocumentServices services_;
    WindowServices windows_;
};

}  // namespace velmora
