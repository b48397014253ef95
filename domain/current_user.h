#pragma once
// The current user's record object of a session (who is logged in is in the
// session context, data/session.h).

#include <QString>

#include "data/info_object.h"
#include "data/session.h"

namespace velmora {

// The current user's row: STAFF, STUD or ST_MISC by category, keyed by ID,
// with the computed values "_Kat" (category text) and "_Name".
class TQV3InfoOb : public TETInfoOb {
public:
    TQV3InfoOb();

    // Chooses the table by the session's UserCategory, loads the row, then
    // adds "_Kat" and "_Name". A category without a table loads nothing and
    // leaves both computed values empty.
    bool LoadByKey(const Session& session, const QString& key, bool force) override;

    // The table of a category (empty for a category without one).
    static QString TableOf(Category category);
    static QString CategoryText(Category category);
};

// The session's object (the shell makes it when it reads the connection
// settings); null before.
TQV3InfoOb* QV3InfoOb(const Session& session);
void CreateQV3InfoOb(Session& session);

// After a complete login: loads the user's row (forced) and, for a student,
// the department record of the first two characters of the login (forced).
// False, doing nothing, without a user category. A failing statement
// throws DbError.
bool LoadUserInfo(Session& session);

}  // namespace velmora
