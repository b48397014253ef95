#pragma once
// Record objects: one server row kept as "NAME=value" lines so windows can
// read single fields without asking the server again.

#include <QDate>
#include <QString>
#include <QStringList>

#include "data/dataset.h"

namespace velmora {

class Session;

class TETBaseInfoOb {
public:
    explicit TETBaseInfoOb(const QString& keyField = QString());
    virtual ~TETBaseInfoOb();

    // The lines of the current row, in field order.
    const QStringList& values() const { return values_; }
    const QString& keyField() const { return key_field_; }
    void SetKeyField(const QString& keyField) { key_field_ = keyField.trimmed().toUpper(); }
    void ClearValues() { values_.clear(); }

    // Replaces the values by the current row of the dataset (empty values
    // when it has no row); false, with no values, for a dataset without
    // fields. Calls AfterLoad.
    bool LoadFromDataSet(const Dataset* dataset);

    // Appends a line; the first line of a name is the one reads see.
    void SetValue(const QString& name, const QString& text);
    void SetDateValue(const QString& name, const QDate& date);
    QString GetValue(const QString& name) const;
    // The first 10 characters of the value as a date (null when empty).
    QDate GetDate(const QString& name) const;

protected:
    virtual void AfterLoad();

private:
    QStringList values_;
    QString key_field_;
};

class TETInfoOb : public TETBaseInfoOb {
public:
    TETInfoOb(const QString& table, const QString& keyField);
    ~TETInfoOb() override;

    void SetTable(const QString& table, const QString& keyField);
    const QString& table() const { return table_; }
    const QString& lastKey() const { return last_key_; }

    virtual bool LoadFromDataSetOb(const Dataset* dataset);
    // Loads "select * from TABLE where KEY='key'" unless the key is the last
    // one loaded and force is off. A failing statement throws DbError and
    // leaves the values and the last key as they were.
    virtual bool LoadByKey(const Session& session, const QString& key, bool force);

private:
    QString table_;
    QString last_key_;
};

}  // namespace velmora
