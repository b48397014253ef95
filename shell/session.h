#pragma once
// Who is logged in: the session values every window reads, the current-user
// record object and the server's help texts.

#include <QString>

#include "data/info_object.h"

namespace velmora {

// Categories of a user as the server sends them.
constexpr int kCategoryStaff = 0;
constexpr int kCategoryStudent = 1;
constexpr int kCategoryOther = 8;
// No user yet: main window shown, logged out, or login accepted but no user
// information yet.
constexpr int kNoUserCategory = -1234;
// After a disconnect or an empty user-information answer.
constexpr int kLostUserCategory = -1;

// Session values, set anew by every login.
extern QString LoginUser;      // upper case; empty when nobody is logged in
extern int UserCategory;       // see the constants above; NoInt when unreadable
extern bool LoggedIn;          // true only after a complete login
extern QString RemoteDirName;  // the user's folder on the server; empty for none

// The current user's row: STAFF, STUD or ST_MISC by category, keyed by ID,
// with the computed values "_Kat" (category text) and "_Name".
class TQV3InfoOb : public TETInfoOb {
public:
    TQV3InfoOb();

    // Chooses the table by UserCategory, loads the row, then adds "_Kat" and
    // "_Name". A category without a table loads nothing and leaves both
    // computed values empty.
    bool LoadByKey(const QString& key, bool force) override;

    // The table of a category (empty for a category without one).
    static QString TableOf(int category);
    static QString CategoryText(int category);
};

// The object of the run (created by ReadConnectionSettings); null before.
TQV3InfoOb* QV3InfoOb();
void CreateQV3InfoOb();

// The "_Name" value of the current user; empty without one.
QString UserFullName();

// After a complete login: loads the user's row (forced) and, for a student,
// the department record of the first two characters of the login (forced).
// False, doing nothing, when UserCategory is below 0. A failing statement
// throws DbError.
bool LoadUserInfo();

// The five help texts the server keeps for the client, numbered 1..5.
QString ServerText(int number);
// The statement that reads them.
QString ServerTextsStatement();
// Reads the five texts; a failed statement throws DbError and leaves the
// previous texts.
void LoadServerTexts();
// Shows text 1..5 in the message window (an empty window for an empty text).
void ShowServerText(int number);

}  // namespace velmora
