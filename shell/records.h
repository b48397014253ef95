#pragma once
// The hidden shared data module of the program. The department and student
// records and the domain's start-up live in domain/records.h.

#include <QObject>

namespace velmora {

class ClientSession;
class Session;

// Its lookup lists live in the session and count as not loaded when it is
// made.
class TDMALLF : public QObject {
    Q_OBJECT
public:
    explicit TDMALLF(Session& session, QObject* parent = nullptr);
};

// The session's module; made when it does not exist yet (the program entry
// does this first).
TDMALLF* CreateDMALLF(ClientSession& session);

}  // namespace velmora
