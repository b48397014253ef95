#pragma once
// Values between the wire and the datasets. On the wire texts are
// Windows-1253 bytes and dates carry no zone; in the datasets a value is a
// QVariant: QString, qlonglong, double or QDateTime, and an invalid QVariant
// is NULL.

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <vector>

#include "wire/messages.h"

namespace velmora {

QVariant CellToVariant(const wire::Cell& cell);
// Texts are sent as Windows-1253; a bool goes as 1/0, a QDate as midnight.
// An invalid QVariant (or a null date) is NULL.
wire::Cell VariantToCell(const QVariant& value);

QDateTime WireToDateTime(const wire::DateTime& dt);
wire::DateTime DateTimeToWire(const QDateTime& dt);

std::string ToWireText(const QString& text);
QString FromWireText(const std::string& bytes);

}  // namespace velmora
