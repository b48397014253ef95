#pragma once
// Shared helpers of the data-layer tests: one application object for the
// event loop, readable Qt values in failure messages, and small datasets.

#include <QCoreApplication>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <ostream>

#include "data/dataset.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

inline void PrintTo(const QStringList& list, std::ostream* os) {
    *os << '[';
    for (qsizetype i = 0; i < list.size(); ++i) *os << (i ? ", " : "") << '"' << list[i].toStdString() << '"';
    *os << ']';
}

inline void PrintTo(const QVariant& v, std::ostream* os) {
    if (!v.isValid() || v.isNull()) {
        *os << "NULL";
    } else {
        *os << v.typeName() << ":" << v.toString().toStdString();
    }
}

inline QCoreApplication& TestApp() {
    static int argc = 1;
    static char name[] = "data_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

inline QVariant Int(qlonglong n) { return QVariant::fromValue<qlonglong>(n); }
inline QVariant Null() { return QVariant(); }

// ID integer, NAME text(20), GRADE real, SEEN date-time; open with the rows.
inline void MakeStudents(velmora::Dataset& ds, const QList<QVariantList>& rows) {
    using velmora::FieldDef;
    using velmora::FieldType;
    ds.AddField(FieldDef("ID", FieldType::kInteger));
    ds.AddField(FieldDef("NAME", FieldType::kText, 20));
    ds.AddField(FieldDef("GRADE", FieldType::kReal));
    ds.AddField(FieldDef("SEEN", FieldType::kDateTime));
    for (const auto& row : rows) ds.AppendRowValues(row);
    ds.Open();
}
