// What the client makes of a server's answer: any payload that decodes as a
// result-set answer has its cells turned into the datasets' values
// (Windows-1253 texts, numbers, dates without zone) and, where the value
// stands for itself, back into the same cell.

#include "data/wire_values.h"
#include "fuzz_check.h"
#include "util/codepage.h"
#include "wire/messages.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

using namespace velmora;

namespace {

// Converts one cell and checks the result by wire type. A null cell must give an invalid QVariant,
// and text, integer, real and date cells must keep their value.
void CheckCell(const wire::Cell& cell) {
    const QVariant value = CellToVariant(cell);
    if (!cell) {
        FUZZ_CHECK(!value.isValid());
        return;
    }
    if (const auto* text = std::get_if<std::string>(&*cell)) {
        const QString decoded = value.toString();
        // The code page is single-byte, so each byte decodes to one character, and encoding again
        // must give back the same length.
        FUZZ_CHECK(decoded.size() == static_cast<qsizetype>(text->size()));
        const std::string back = ToWireText(decoded);
        FUZZ_CHECK(back.size() == text->size());
        // Bytes the code page cannot map decode to the replacement character; only at those
        // positions may the bytes on the way back differ.
        for (std::size_t i = 0; i < text->size(); ++i)
            FUZZ_CHECK(back[i] == (*text)[i] || decoded[static_cast<qsizetype>(i)].unicode() == kReplacementChar);
    } else if (const auto* number = std::get_if<std::int64_t>(&*cell)) {
        // An integer must survive both ways: into the QVariant and back into an integer cell with
        // the same value.
        FUZZ_CHECK(value.toLongLong() == *number);
        const wire::Cell back = VariantToCell(value);
        FUZZ_CHECK(back && std::get<std::int64_t>(*back) == *number);
    } else if (const auto* real = std::get_if<double>(&*cell)) {
        const double shown = value.toDouble();
        // The comparison is bitwise, so NaN payloads and the sign of zero must survive as well;
        // reals are not converted back.
        FUZZ_CHECK(std::memcmp(&shown, real, sizeof shown) == 0);
    } else {
        const auto& dt = std::get<wire::DateTime>(*cell);
        const QDateTime when = value.toDateTime();
        // An impossible date (31 February, month 0) is no date at all, never
        // another day.
        if (when.isValid()) {
            // A valid date must keep every field down to the second and convert back into an equal
            // wire date.
            FUZZ_CHECK(when.date().year() == dt.year && when.date().month() == dt.month &&
                       when.date().day() == dt.day && when.time().hour() == dt.hour &&
                       when.time().minute() == dt.minute && when.time().second() == dt.second);
            const wire::Cell back = VariantToCell(value);
            FUZZ_CHECK(back && std::get<wire::DateTime>(*back) == dt);
        }
    }
}

void CheckRows(const wire::ResultSet& rs) {
    for (const auto& row : rs.rows) {
        // Every row must hold exactly one cell per column.
        FUZZ_CHECK(row.size() == rs.columns.size());
        for (const auto& cell : row) CheckCell(cell);
    }
    // Column names go through the same single-byte decoding and must keep their length.
    for (const auto& column : rs.columns) FUZZ_CHECK(FromWireText(column.name).size() == static_cast<qsizetype>(column.name.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto decoded = wire::DecodeMessage(std::string_view(reinterpret_cast<const char*>(data), size));
    // Payloads that do not decode are skipped; only decodable answers are checked.
    if (!decoded) return 0;
    // The open answer, the parameter-list answer and the error answer are examined; any other
    // message passes without checks.
    if (const auto* open = std::get_if<wire::OpenAnswer>(&*decoded.message)) CheckRows(open->result);
    if (const auto* list = std::get_if<wire::ParamListAnswer>(&*decoded.message)) {
        // A parameter list may carry a table, checked like an open result, plus plain texts whose
        // decoded length must match their byte count.
        if (list->table) CheckRows(*list->table);
        for (const auto& v : list->values) FUZZ_CHECK(FromWireText(v).size() == static_cast<qsizetype>(v.size()));
    }
    if (const auto* error = std::get_if<wire::ErrorAnswer>(&*decoded.message))
        FUZZ_CHECK(FromWireText(error->text).size() == static_cast<qsizetype>(error->text.size()));
    return 0;
}
