/*
 * Converts between the wire's cells and the datasets' QVariants. Texts cross as Windows-1253 bytes
 * through ToWireText and FromWireText. Date-times cross as plain fields from year down to second.
 * An empty cell maps to an invalid QVariant and back.
 */
#include "data/wire_values.h"

#include <QByteArray>
#include <QDate>
#include <QTime>

#include <type_traits>

#include "util/codepage.h"

namespace velmora {

std::string ToWireText(const QString& text) { return EncodeWin1253(text).toStdString(); }

QString FromWireText(const std::string& bytes) {
    return DecodeWin1253(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

QDateTime WireToDateTime(const wire::DateTime& dt) {
    // The QDateTime is built in local time, since the wire fields carry no zone.
    return QDateTime(QDate(dt.year, dt.month, dt.day), QTime(dt.hour, dt.minute, dt.second));
}

wire::DateTime DateTimeToWire(const QDateTime& dt) {
    wire::DateTime out;
    const QDate d = dt.date();
    const QTime t = dt.time();
    // Each part is narrowed by a cast. Milliseconds are dropped, so 10:00:00.750 goes out as
    // 10:00:00.
    out.year = static_cast<std::int16_t>(d.year());
    out.month = static_cast<std::uint8_t>(d.month());
    out.day = static_cast<std::uint8_t>(d.day());
    out.hour = static_cast<std::uint8_t>(t.hour());
    out.minute = static_cast<std::uint8_t>(t.minute());
    out.second = static_cast<std::uint8_t>(t.second());
    return out;
}

QVariant CellToVariant(const wire::Cell& cell) {
    // An empty cell is NULL, which is an invalid QVariant.
    if (!cell) return QVariant();
    return std::visit(
        [](const auto& v) -> QVariant {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::string>) {
                return FromWireText(v);
            } else if constexpr (std::is_same_v<T, std::int64_t>) {
                return QVariant::fromValue<qlonglong>(v);
            } else if constexpr (std::is_same_v<T, double>) {
                return v;
            } else {
                return WireToDateTime(v);
            }
        },
        *cell);
}

wire::Cell VariantToCell(const QVariant& value) {
    if (!value.isValid() || value.isNull()) return std::nullopt;
    switch (value.typeId()) {
        // Booleans are sent as the integers 1 and 0.
        case QMetaType::Bool: return wire::Value{std::int64_t{value.toBool() ? 1 : 0}};
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::Long: return wire::Value{static_cast<std::int64_t>(value.toLongLong())};
        case QMetaType::Double:
        case QMetaType::Float: return wire::Value{value.toDouble()};
        case QMetaType::QDate: {
            const QDate d = value.toDate();
            // An invalid date is sent as NULL rather than as a date value.
            if (!d.isValid()) return std::nullopt;
            return wire::Value{DateTimeToWire(QDateTime(d, QTime(0, 0)))};
        }
        case QMetaType::QDateTime: {
            const QDateTime dt = value.toDateTime();
            // The same holds for an invalid date-time.
            if (!dt.isValid()) return std::nullopt;
            return wire::Value{DateTimeToWire(dt)};
        }
        // Every other type is sent as its text, so a type not listed above reaches the server as a
        // string.
        default: return wire::Value{ToWireText(value.toString())};
    }
}

}  // namespace velmora
