/*
 * Builds the hidden module that keeps one master combo box per shared lookup list, each box named
 * after its definition in LookupListDefs. The constructor marks the session's lists not loaded and
 * fills the boxes once. LoadLookupLists loads the lists through the session and fills the boxes
 * again.
 */
#include "shell/records.h"

#include "controls/mapped_combo.h"
#include "data/lookup_tables.h"
#include "data/session.h"
#include "shell/connection.h"

#include <QVBoxLayout>

namespace velmora {

namespace {

constexpr int kDropDownRows = 8;

}  // namespace

TDMALLF::TDMALLF(Session& session, QWidget* parent) : QWidget(parent), session_(session) {
    setObjectName(QStringLiteral("DMALLF"));
    // WA_DontShowOnScreen together with hide() keeps the module off screen while it still owns the
    // boxes.
    setAttribute(Qt::WA_DontShowOnScreen);
    auto* layout = new QVBoxLayout(this);
    for (const LookupListDef& def : LookupListDefs()) {
        auto* box = new TETwwDBCBox1(this);
        box->setObjectName(def.name);
        box->SetMapList(true);
        box->SetDropDownList(true);
        box->setMaxVisibleItems(kDropDownRows);
        layout->addWidget(box);
        // boxes_ holds one entry per definition. FillBoxes looks up each name with at(), which
        // relies on this map.
        boxes_[def.name] = box;
    }
    session_.Lists().MarkNotLoaded();
    FillBoxes();
    hide();
}

TETwwDBCBox1* TDMALLF::MasterBox(const QString& name) const {
    const auto found = boxes_.find(name);
    return found == boxes_.end() ? nullptr : found->second;
}

void TDMALLF::LoadLookupLists() {
    session_.Lists().Load(session_);
    FillBoxes();
}

void TDMALLF::FillBoxes() {
    for (const LookupListDef& def : LookupListDefs()) {
        TETwwDBCBox1* box = boxes_.at(def.name);
        const QStringList items = session_.Lists().Items(def.name);
        // A box whose items already match is skipped, so its current selection survives a refill.
        if (items == box->Items()) continue;
        box->SetItems(items);
        // A box that copies its master takes the selected item too: the
        // first of a fixed list, none of a list from the server.
        box->setCurrentIndex(def.statement.isEmpty() && !items.isEmpty() ? 0 : -1);
    }
}

TDMALLF* CreateDMALLF(ClientSession& session) { return session.CreateDMALLF(); }

}  // namespace velmora
