/*
 * Holds session copies of small server tables and the shared combo lists. A TAstaTab loads its
 * rows into a TETASTADS once, on the first Locate or Lookup, and answers later lookups from that
 * copy. It goes back to the server only for a field the copy lacks. TAMemCol keeps the tables
 * under upper-case names in registration order. LookupLists fills the fixed lists when created and
 * the statement-backed lists on the first Load of a session.
 */
#include "data/lookup_tables.h"

#include <map>

#include "data/data_hooks.h"
#include "data/db_error.h"
#include "data/field_access.h"
#include "data/sql_helpers.h"
#include "data/sql_literal.h"
#include "data/statements.h"
#include "util/startup.h"
#include "util/strings.h"

namespace velmora {

// ---- TAstaTab

TAstaTab::TAstaTab(const QString& name, const QString& statement, const QString& keyField)
    : name_(name.trimmed().toUpper()),
      statement_(statement.isEmpty() ? QStringLiteral("select * from ") + name_ : statement),
      key_field_(keyField.trimmed().isEmpty() ? QStringLiteral("ID") : keyField.trimmed().toUpper()) {}

// Even after a failed statement the rows are copied from the query and loaded_ is set, so a
// failing table is not tried again for the rest of the session.
void TAstaTab::Load(const Session& session) {
    auto query = NewQuery(session);
    try {
        OpenSQL(*query, statement_);
    } catch (const DbError&) {
        DataShowMess(QStringLiteral("IMC. The SQL Statement Failed.Continuing."));
    }
    rows_.CopyFrom(*query);
    field_names_ = rows_.FieldNames();
    loaded_ = true;
}

bool TAstaTab::Locate(const Session& session, const QString& key) {
    if (!loaded_) Load(session);
    // If the loaded columns lack the key field, every lookup fails quietly instead of searching.
    if (key.isEmpty() || rows_.FindField(key_field_) < 0) return false;
    return rows_.Locate(key_field_, key);
}

QString TAstaTab::Lookup(const Session& session, const QString& key, const QString& field) {
    if (key.isEmpty()) return QString();
    if (!loaded_) Load(session);
    const int keyIndex = rows_.FindField(key_field_);
    if (keyIndex < 0) return QString();
    // Stays on the current row when it already holds the key, so repeated lookups of one key need
    // no search.
    const bool atKey = rows_.RecNo() >= 0 && FieldText(rows_, keyIndex) == key;
    if (!atKey && !Locate(session, key)) return QString();
    const QString wanted = field.trimmed().toUpper();
    if (field_names_.contains(wanted)) return FieldStr(rows_, wanted);
    // The key is written from the row found, so it is a value of the key
    // field and never text the caller passed through.
    const FieldDef& keyDef = rows_.Field(keyIndex);
    // A numeric key goes through DefaultSqlLiteral on its stored value; any other key is quoted
    // from its display text.
    const QString literal = IsNumericField(keyDef.type) ? DefaultSqlLiteral(keyDef, rows_.Value(keyIndex))
                                                        : SQLQuote(FieldText(rows_, keyIndex));
    return VarStr(SelectValue(session, QStringLiteral("select ") + field + QStringLiteral(" from ") + name_ +
                                  QStringLiteral(" where ") + key_field_ + QLatin1Char('=') + literal,
                              QStringLiteral("0")));
}

// ---- TAMemCol

void TAMemCol::RegisterIMC(const QString& name, const QString& statement, const QString& keyField) {
    // names_ and tables_ grow together, so a name's index in names_ is also its table's index in
    // tables_.
    const QString key = name.trimmed().toUpper();
    if (names_.contains(key)) return;
    names_.append(key);
    tables_.push_back(std::make_unique<TAstaTab>(key, statement, keyField));
}

TAstaTab* TAMemCol::Find(const QString& name) {
    const qsizetype index = names_.indexOf(name.trimmed().toUpper());
    return index < 0 ? nullptr : tables_[static_cast<std::size_t>(index)].get();
}

void TAMemCol::Clear() {
    names_.clear();
    tables_.clear();
}

QString IMCLookupText(const Session& session, TAMemCol& tables, const QString& name, const QString& key,
                      const QString& field) {
    TAstaTab* table = tables.Find(name);
    if (table == nullptr) return QString();
    return table->Lookup(session, key, field);
}

// ---- Shared lookup lists

void FillItemsFromSQL(const Session& session, QStringList* items, const QString& sql) {
    if (items == nullptr) return;
    // The list is cleared before the statement runs, so a failure leaves it empty rather than
    // holding earlier items.
    items->clear();
    auto query = NewQuery(session);
    try {
        OpenSQL(*query, sql);
    } catch (const DbError&) {
        return;
    }
    if (!query->Active() || query->FieldCount() == 0) return;
    // With one column, both sides are column 0. With two, a row (7, "7-X") gives "7-X\t7".
    const int display = query->FieldCount() > 1 ? 1 : 0;
    for (int row = 0; row < query->RecordCount(); ++row) {
        items->append(CellText(*query, row, display) + QLatin1Char('\t') + CellText(*query, row, 0));
    }
}

const std::vector<LookupListDef>& LookupListDefs() {
    static const std::vector<LookupListDef> defs = {
        {QStringLiteral("dbc_ANAK_AFORA_TYPE"),
         QString(),
         {QStringLiteral("Μάθημα\t1"), QStringLiteral("Τμήμα\t2"), QStringLiteral("Εκπαιδ.Προσωπικό\t3"),
          QStringLiteral("Σπουδαστές\t4"), QStringLiteral("Προσωπικό ΤΕΙ\t5")}},
        {QStringLiteral("dbc_DEPT1"),
         QStringLiteral("select ID,ID||'-'||NAME from DEPT where TYPSXOLH<>9 order by TYPSXOLH,ID "),
         {}},
        {QStringLiteral("dcb_CLASS_STATE"), QStringLiteral("select ID,DSC from QCLASS_STATE order by ID "), {}},
        {QStringLiteral("dcb_YPHKOOT"), QStringLiteral("select c1.ID,c1.ID from LU_YPHKOOT c1 order by c1.ID  "), {}},
        {QStringLiteral("dcb_QEDUG"),
         QStringLiteral("select c1.ID,c1.ID||'-'||c1.DSC from QEDUG c1 order by c1.ID "),
         {}},
        {QStringLiteral("dcb_QEDUT"),
         QStringLiteral("select c1.ID,c1.ID||'-'||c1.DSC from QEDUT c1 order by c1.ID "),
         {}},
        {QStringLiteral("dcb_QASFAL"),
         QStringLiteral("select c1.ID,c1.ID||'-'||c1.DSC from QASFAL c1 order by c1.ID "),
         {}},
    };
    return defs;
}

// Only lists without a statement are filled here; the statement lists have no entry until Load.
LookupLists::LookupLists() { FillFixed(); }

void LookupLists::FillFixed() {
    for (const auto& def : LookupListDefs()) {
        if (def.statement.isEmpty()) items_[def.name] = def.fixedItems;
    }
}

// Clearing items_ also drops the server-filled lists; FillFixed then puts back only the fixed
// ones.
void LookupLists::MarkNotLoaded() {
    loaded_ = false;
    items_.clear();
    FillFixed();
}

void LookupLists::Load(const Session& session) {
    if (loaded_) return;
    FillFixed();
    for (const auto& def : LookupListDefs()) {
        if (def.statement.isEmpty()) continue;
        // operator[] creates the entry, so after Load every statement list has one, empty when its
        // statement failed.
        FillItemsFromSQL(session, &items_[def.name], def.statement);
    }
    loaded_ = true;
}

// A fixed list still answers from its definition when items_ has no entry for it; a statement list
// answers empty until it is loaded.
QStringList LookupLists::Items(const QString& name) const {
    const auto it = items_.find(name);
    if (it != items_.end()) return it->second;
    for (const auto& def : LookupListDefs()) {
        if (def.name == name && def.statement.isEmpty()) return def.fixedItems;
    }
    return {};
}

}  // namespace velmora
