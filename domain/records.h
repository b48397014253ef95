#pragma once
// The department and student records the client keeps for a session, and
// the domain's start-up and connection steps.
//
// Fields other windows read: department REG_PERIOD (current registration
// period, digit form), HMERDHL and HMERDHL2 (first and last day of
// declarations), IDRYMA, SXOLH, TMHMA (names for page headers); student
// PEREISAG (entry period, letter form).

#include <QString>

#include <functional>

#include "data/info_object.h"
#include "data/lookup_tables.h"
#include "data/session.h"

namespace velmora {

// DEPT by its text key ID.
class TDeptOb : public TETInfoOb {
public:
    TDeptOb();
};

// STUD by its text key ID.
class TStudOb : public TETInfoOb {
public:
    TStudOb();
};

// The session's records, made by Init_DMALL. Throws std::logic_error before it.
TDeptOb& DeptOb(const Session& session);
TStudOb& StudOb(const Session& session);
bool DomainRecordsCreated(const Session& session);

// Start-up of the domain: makes the session's two records (once; later
// calls keep the loaded ones) and then the shared data module through the
// given step when there is one.
void Init_DMALL(Session& session, const std::function<void()>& createSharedDataModule = {});

// Connection step: registers the in-memory table "STAFF" (ID, DSC) in the
// session's collection.
void Load_Common_IMCs(TAMemCol& tables);

}  // namespace velmora
