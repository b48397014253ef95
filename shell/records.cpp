#include "shell/records.h"

#include <QCoreApplication>
#include <QPointer>

#include "data/lookup_tables.h"

namespace velmora {

namespace {

QPointer<TDMALLF>& DmallRef() {
    static QPointer<TDMALLF> module;
    return module;
}

}  // namespace

TDMALLF::TDMALLF(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("DMALLF"));
    MarkLookupListsNotLoaded();
}

TDMALLF* DMALLF() { return DmallRef().data(); }

TDMALLF* CreateDMALLF() {
    if (DmallRef().isNull()) DmallRef() = new TDMALLF(QCoreApplication::instance());
    return DmallRef().data();
}

}  // namespace velmora
