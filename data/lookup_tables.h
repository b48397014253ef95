#pragma once
// Client-side copies of small server tables and the shared lookup lists.
//
// In-memory tables: registered by name with the statement that fills them,
// loaded on first use and kept for the session. Shared lookup lists: the
// item lists ("display<TAB>stored value") that the mapped combo boxes copy,
// filled from the server once per session. Both belong to the session
// context (data/session.h).

#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <vector>

#include "data/query_dataset.h"

namespace velmora {

class Session;

class TAstaTab {
public:
    // An empty statement means "select * from " + name; an empty key field
    // means "ID".
    TAstaTab(const QString& name, const QString& statement, const QString& keyField);

    const QString& name() const { return name_; }
    const QString& statement() const { return statement_; }
    const QString& keyField() const { return key_field_; }
    const QStringList& fieldNames() const { return field_names_; }
    bool loaded() const { return loaded_; }
    TETASTADS& rows() { return rows_; }

    // Loads the rows (a failed statement shows
    // "IMC. The SQL Statement Failed.Continuing." and leaves the table empty
    // and loaded).
    void Load(const Session& session);
    // Moves to the row with the key; false for an empty or unknown key.
    bool Locate(const Session& session, const QString& key);
    // The field of the row with the key, as text; empty for an empty or
    // unknown key. A field that was not loaded is read from the server.
    QString Lookup(const Session& session, const QString& key, const QString& field);

private:
    QString name_;
    QString statement_;
    QString key_field_;
    QStringList field_names_;
    bool loaded_ = false;
    TETASTADS rows_;
};

// A session's collection of tables.
class TAMemCol {
public:
    // Does nothing when the name is registered already.
    void RegisterIMC(const QString& name, const QString& statement, const QString& keyField);
    TAstaTab* Find(const QString& name);
    int Count() const { return static_cast<int>(tables_.size()); }
    void Clear();

private:
    QStringList names_;
    std::vector<std::unique_ptr<TAstaTab>> tables_;
};

// Empty for a table name never registered.
QString IMCLookupText(const Session& session, TAMemCol& tables, const QString& name, const QString& key,
                      const QString& field);

// ---- Shared lookup lists

// Fills items with column 1, a tab and column 0 of every row (a single
// column on both sides); a failing statement leaves the list empty without
// a message. The list may be null.
void FillItemsFromSQL(const Session& session, QStringList* items, const QString& sql);

struct LookupListDef {
    QString name;       // e.g. "dbc_DEPT1"
    QString statement;  // empty for a fixed list
    QStringList fixedItems;
};

// The master lists, in their order.
const std::vector<LookupListDef>& LookupListDefs();

// The lists of one session. A new one counts as not loaded, with the fixed
// lists filled.
class LookupLists {
public:
    LookupLists();
    // Fills every server-filled list once; later calls send nothing.
    void Load(const Session& session);
    bool Loaded() const { return loaded_; }
    // As at the creation of the shared data module: not loaded again, the
    // fixed lists filled at once.
    void MarkNotLoaded();
    // The items of a list, for a combo box to copy; empty for an unknown name.
    QStringList Items(const QString& name) const;

private:
    void FillFixed();
    bool loaded_ = false;
    std::map<QString, QStringList> items_;
};

}  // namespace velmora
