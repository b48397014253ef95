#include "domain/records.h"

#include <memory>
#include <stdexcept>

#include "data/lookup_tables.h"
#include "util/startup.h"

namespace velmora {

namespace {

std::unique_ptr<TDeptOb>& DeptHolder() {
    static std::unique_ptr<TDeptOb> dept;
    return dept;
}

std::unique_ptr<TStudOb>& StudHolder() {
    static std::unique_ptr<TStudOb> stud;
    return stud;
}

}  // namespace

TDeptOb::TDeptOb() : TETInfoOb(QStringLiteral("DEPT"), QStringLiteral("ID")) {}

TStudOb::TStudOb() : TETInfoOb(QStringLiteral("STUD"), QStringLiteral("ID")) {}

TDeptOb& DeptOb() {
    if (!DeptHolder()) throw std::logic_error("the department record is used before Init_DMALL");
    return *DeptHolder();
}

TStudOb& StudOb() {
    if (!StudHolder()) throw std::logic_error("the student record is used before Init_DMALL");
    return *StudHolder();
}

bool DomainRecordsCreated() { return DeptHolder() && StudHolder(); }

void Init_DMALL(const std::function<void()>& createSharedDataModule) {
    Trace(QStringLiteral("START Init_DMALL"));
    Trace(QStringLiteral("Init_DMALL P01"));
    if (!DeptHolder()) DeptHolder() = std::make_unique<TDeptOb>();
    if (!StudHolder()) StudHolder() = std::make_unique<TStudOb>();
    Trace(QStringLiteral("Init_DMALL P02"));
    Trace(QStringLiteral("Init_DMALL P03"));
    if (createSharedDataModule) createSharedDataModule();
    Trace(QStringLiteral("END Init_DMALL"));
}

void Load_Common_IMCs(TAMemCol& tables) {
    tables.RegisterIMC(QStringLiteral("STAFF"), QStringLiteral("select ID,DSC from STAFF"), QStringLiteral("ID"));
}

void ResetDomainRecordsForTesting() {
    DeptHolder().reset();
    StudHolder().reset();
}

}  // namespace velmora
