/*
 * Overloads gtest's PrintTo hook. QString and QStringList print as quoted text, and QDate prints
 * as an ISO date or a marker when invalid.
 */
#pragma once
// Readable QString / QDate values in test failure messages.

#include <QDate>
#include <QString>
#include <QStringList>

#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

inline void PrintTo(const QStringList& list, std::ostream* os) {
    *os << '[';
    for (qsizetype i = 0; i < list.size(); ++i) *os << (i ? ", " : "") << '"' << list[i].toStdString() << '"';
    *os << ']';
}

inline void PrintTo(const QDate& d, std::ostream* os) {
    *os << (d.isValid() ? d.toString(Qt::ISODate).toStdString() : std::string("<no date>"));
}
