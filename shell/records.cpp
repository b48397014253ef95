#include "shell/records.h"

#include "data/session.h"
#include "shell/connection.h"

namespace velmora {

TDMALLF::TDMALLF(Session& session, QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("DMALLF"));
    session.Lists().MarkNotLoaded();
}

TDMALLF* CreateDMALLF(ClientSession& session) { return session.CreateDMALLF(); }

}  // namespace velmora
