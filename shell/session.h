#pragma once
// The server's help texts of a session; the current user's record object is
// in domain/current_user.h, who is logged in in data/session.h.

#include <QString>

#include "data/session.h"
#include "domain/current_user.h"

namespace velmora {

// Reads the five help texts (1..5) into the session; a failed statement
// throws DbError and leaves the previous texts.
void LoadServerTexts(Session& session);
// Shows text 1..5 in the message window (an empty window for an empty text).
void ShowServerText(const Session& session, int number);

}  // namespace velmora
