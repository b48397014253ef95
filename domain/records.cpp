/*
 * Creates the session's department and student record objects and looks them up again by name.
 * Init_DMALL must run before DeptOb or StudOb: it stores each record only when none is there yet,
 * then runs the optional shared-module step. The accessors cast the stored object back to its
 * class and throw std::logic_error when it is missing or of another class.
 */
#include "domain/records.h"

#include <memory>
#include <stdexcept>

#include "data/lookup_tables.h"
#include "util/startup.h"

namespace velmora {

namespace {

const QString kDeptRecord = QStringLiteral("DEPT");
const QString kStudRecord = QStringLiteral("STUD");

}  // namespace

TDeptOb::TDeptOb() : TETInfoOb(QStringLiteral("DEPT"), QStringLiteral("ID")) {}

TStudOb::TStudOb() : TETInfoOb(QStringLiteral("STUD"), QStringLiteral("ID")) {}

TDeptOb& DeptOb(const Session& session) {
    // dynamic_cast returns null both for a missing object and for one of another class, so both
    // cases throw.
    auto* record = dynamic_cast<TDeptOb*>(session.RecordObject(kDeptRecord));
    if (record == nullptr) throw std::logic_error("the department record is used before Init_DMALL");
    return *record;
}

TStudOb& StudOb(const Session& session) {
    auto* record = dynamic_cast<TStudOb*>(session.RecordObject(kStudRecord));
    if (record == nullptr) throw std::logic_error("the student record is used before Init_DMALL");
    return *record;
}

bool DomainRecordsCreated(const Session& session) {
    return session.RecordObject(kDeptRecord) != nullptr && session.RecordObject(kStudRecord) != nullptr;
}

void Init_DMALL(Session& session, const std::function<void()>& createSharedDataModule) {
    Trace(QStringLiteral("START Init_DMALL"));
    Trace(QStringLiteral("Init_DMALL P01"));
    // An existing record is kept, so a repeated start-up does not discard data already loaded. The
    // session receives the new object through the unique_ptr.
    if (session.RecordObject(kDeptRecord) == nullptr) session.SetRecordObject(kDeptRecord, std::make_unique<TDeptOb>());
    if (session.RecordObject(kStudRecord) == nullptr) session.SetRecordObject(kStudRecord, std::make_unique<TStudOb>());
    Trace(QStringLiteral("Init_DMALL P02"));
    Trace(QStringLiteral("Init_DMALL P03"));
    // An empty std::function is skipped. When the step is given, it runs after both records exist.
    if (createSharedDataModule) createSharedDataModule();
    Trace(QStringLiteral("END Init_DMALL"));
}

void Load_Common_IMCs(TAMemCol& tables) {
    // The table is registered under the name "STAFF", with ID as its key column.
    tables.RegisterIMC(QStringLiteral("STAFF"), QStringLiteral("select ID,DSC from STAFF"), QStringLiteral("ID"));
}

}  // namespace velmora
