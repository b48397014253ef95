/*
 * Keeps one row as "NAME=value" lines in field order. LoadFromDataSet copies the current row
 * through FieldText, and TETInfoOb fetches the row for a key from its table, skipping the server
 * when the same key was the last one loaded. Reads scan the lines in order and return the first
 * match.
 */
#include "data/info_object.h"

#include "data/field_access.h"
#include "data/statements.h"
#include "util/dates.h"
#include "util/strings.h"

namespace velmora {

TETBaseInfoOb::TETBaseInfoOb(const QString& keyField) : key_field_(keyField.trimmed().toUpper()) {}
TETBaseInfoOb::~TETBaseInfoOb() = default;

void TETBaseInfoOb::AfterLoad() {}

bool TETBaseInfoOb::LoadFromDataSet(const Dataset* dataset) {
    values_.clear();
    if (dataset == nullptr || dataset->FieldCount() == 0) return false;
    // Without a current row every field still gets a line with an empty value, so reads answer
    // empty rather than fail to find the name.
    const bool hasRow = dataset->Active() && dataset->RecNo() >= 0;
    for (int i = 0; i < dataset->FieldCount(); ++i) {
        values_.append(dataset->Field(i).name.toUpper() + QLatin1Char('=') +
                       (hasRow ? FieldText(*dataset, i) : QString()));
    }
    AfterLoad();
    return true;
}

// Appends rather than replaces, so setting a name that is already loaded has no effect on
// GetValue.
void TETBaseInfoOb::SetValue(const QString& name, const QString& text) {
    values_.append(name.trimmed().toUpper() + QLatin1Char('=') + text);
}

void TETBaseInfoOb::SetDateValue(const QString& name, const QDate& date) { SetValue(name, DateStr(date)); }

QString TETBaseInfoOb::GetValue(const QString& name) const {
    const QString key = name.trimmed().toUpper();
    for (const auto& line : values_) {
        // Splits at the first '=', so a value that itself holds '=' comes back whole.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq >= 0 && line.left(eq) == key) return line.mid(eq + 1);
    }
    return QString();
}

QDate TETBaseInfoOb::GetDate(const QString& name) const { return ParseDateOr0(GetValue(name).left(10)); }

TETInfoOb::TETInfoOb(const QString& table, const QString& keyField) : TETBaseInfoOb(keyField) {
    SetTable(table, keyField);
}
TETInfoOb::~TETInfoOb() = default;

void TETInfoOb::SetTable(const QString& table, const QString& keyField) {
    SetKeyField(keyField);
    ClearValues();
    last_key_.clear();
    table_ = table.trimmed().toUpper();
}

bool TETInfoOb::LoadFromDataSetOb(const Dataset* dataset) {
    last_key_.clear();
    return LoadFromDataSet(dataset);
}

// The cache check compares the raw key, so a key differing only in spaces or case is fetched
// again. The key is set only after LoadFromDataSetOb, which clears it first, so this order is what
// keeps the new key.
bool TETInfoOb::LoadByKey(const Session& session, const QString& key, bool force) {
    if (key == last_key_ && !force) return true;
    auto query = NewQuery(session);
    OpenSQL(*query, QStringLiteral("select * from ") + table_ + QStringLiteral(" where ") + keyField() +
                        QLatin1Char('=') + SQLQuote(key));
    LoadFromDataSetOb(query.get());
    last_key_ = key;
    return true;
}

}  // namespace velmora
