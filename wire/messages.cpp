/*
 * Encodes each protocol message as a type byte followed by its fields, and decodes such payloads
 * back with bounds checks. Writer appends big-endian integers, raw double bit patterns and
 * length-prefixed byte strings. Reader consumes the same shapes from a view, keeping the first
 * error it meets. Each Write and Read pair lists its fields in the same order. DecodeBody rejects
 * any byte left after the last field. The variant index of a Message plus one is its type byte,
 * and a static_assert ties this to MessageType.
 */
#include "wire/messages.h"

#include <bit>
#include <limits>
#include <stdexcept>
#include <type_traits>

namespace velmora::wire {

namespace {

// Smallest encodings, used to check a count against the remaining bytes
// before anything is reserved.
constexpr std::size_t kMinBytesField = 4;                   // length only
// A column takes at least 9 bytes: an empty name (its 4-byte length), a type byte and a 4-byte
// size.
constexpr std::size_t kMinColumn = kMinBytesField + 1 + 4;  // name, type, size
constexpr std::size_t kMinCell = 1;                         // null tag
// A named value is two length-prefixed texts, so at least 8 bytes. A parameter is a name plus at
// least a null-tag cell, so at least 5 bytes.
constexpr std::size_t kMinNamedValue = 2 * kMinBytesField;
constexpr std::size_t kMinParameter = kMinBytesField + kMinCell;
// Tag 0 marks a NULL cell. A non-null cell carries its ColumnType byte as the tag.
constexpr std::uint8_t kNullTag = 0;

// Checks the byte against the numeric range from kText to kDateTime, inclusive.
bool IsColumnType(std::uint8_t tag) {
    return tag >= static_cast<std::uint8_t>(ColumnType::kText) &&
           tag <= static_cast<std::uint8_t>(ColumnType::kDateTime);
}

// Only month, day and time of day are bounded. The year is not checked, and the day is not matched
// to the month, so 31 February passes.
bool DateTimeInRange(const DateTime& t) {
    return t.month >= 1 && t.month <= 12 && t.day >= 1 && t.day <= 31 && t.hour <= 23 && t.minute <= 59 &&
           t.second <= 59;
}

// Builds a message body in one string. Every multi-byte value goes out most significant byte
// first.
class Writer {
public:
    void U8(std::uint8_t v) { out_.push_back(static_cast<char>(v)); }
    void U16(std::uint16_t v) {
        U8(static_cast<std::uint8_t>(v >> 8));
        U8(static_cast<std::uint8_t>(v));
    }
    void U32(std::uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) U8(static_cast<std::uint8_t>(v >> shift));
    }
    void U64(std::uint64_t v) {
        for (int shift = 56; shift >= 0; shift -= 8) U8(static_cast<std::uint8_t>(v >> shift));
    }
    // Signed values are written as their two's-complement bit pattern, so -1 becomes FF FF FF FF.
    void I32(std::int32_t v) { U32(static_cast<std::uint32_t>(v)); }
    void I64(std::int64_t v) { U64(static_cast<std::uint64_t>(v)); }
    // A double travels as its raw 64-bit pattern, and Reader::F64 restores it with the same
    // bit_cast.
    void F64(double v) { U64(std::bit_cast<std::uint64_t>(v)); }
    void Bool(bool v) { U8(v ? 1 : 0); }
    // Counts and byte lengths share this 4-byte field, so more than 2^32-1 elements throws instead
    // of wrapping.
    void Count(std::size_t n) {
        if (n > std::numeric_limits<std::uint32_t>::max()) throw std::invalid_argument("wire: too many elements");
        U32(static_cast<std::uint32_t>(n));
    }
    void Bytes(std::string_view bytes) {
        Count(bytes.size());
        out_.append(bytes);
    }
    // Moves the encoded body out; it is called after the last field.
    std::string Take() { return std::move(out_); }

private:
    std::string out_;
};

// Reads fields from a view of the payload and copies only when a string is assigned. Each read
// checks the remaining bytes first and answers false once a failure is recorded.
class Reader {
public:
    explicit Reader(std::string_view data) : data_(data) {}

    std::size_t remaining() const { return data_.size() - pos_; }

    // The field name is used only in error texts.
    bool U8(std::uint8_t& v, const char* field) {
        if (!Need(1, field)) return false;
        v = static_cast<std::uint8_t>(data_[pos_++]);
        return true;
    }
    bool U16(std::uint16_t& v, const char* field) {
        // Shorter integers go through Unsigned with a 64-bit accumulator and are narrowed
        // afterwards. Unsigned reads exactly the given number of bytes, so the narrowing loses
        // nothing.
        std::uint64_t wide = 0;
        if (!Unsigned(2, wide, field)) return false;
        v = static_cast<std::uint16_t>(wide);
        return true;
    }
    bool U32(std::uint32_t& v, const char* field) {
        std::uint64_t wide = 0;
        if (!Unsigned(4, wide, field)) return false;
        v = static_cast<std::uint32_t>(wide);
        return true;
    }
    bool I32(std::int32_t& v, const char* field) {
        std::uint32_t raw = 0;
        if (!U32(raw, field)) return false;
        v = static_cast<std::int32_t>(raw);
        return true;
    }
    bool I64(std::int64_t& v, const char* field) {
        std::uint64_t raw = 0;
        if (!Unsigned(8, raw, field)) return false;
        v = static_cast<std::int64_t>(raw);
        return true;
    }
    bool F64(double& v, const char* field) {
        std::uint64_t raw = 0;
        if (!Unsigned(8, raw, field)) return false;
        v = std::bit_cast<double>(raw);
        return true;
    }
    bool Bool(bool& v, const char* field) {
        std::uint8_t raw = 0;
        if (!U8(raw, field)) return false;
        // Any byte other than 0 or 1 is rejected rather than read as true, so each flag has
        // exactly one encoding.
        if (raw > 1) return Fail(WireErrorCode::kBadValue, std::string("flag '") + field + "' is neither 0 nor 1");
        v = raw == 1;
        return true;
    }
    bool Bytes(std::string& v, const char* field) {
        std::uint32_t length = 0;
        // Need compares the declared length with the bytes left, so a length of 4 billion in a
        // short payload fails as truncated before anything is copied.
        if (!U32(length, field) || !Need(length, field)) return false;
        v.assign(data_.substr(pos_, length));
        pos_ += length;
        return true;
    }
    // Reads a count whose elements take at least `min_size` bytes each.
    bool Count(std::uint32_t& n, std::size_t min_size, const char* field) {
        // Bounding n by remaining()/min_size keeps a forged count from reserving memory. For
        // example, with 40 bytes left and a 4-byte minimum, any count above 10 fails before the
        // caller resizes.
        if (!U32(n, field)) return false;
        if (n > remaining() / min_size) {
            return Fail(WireErrorCode::kBadCount,
                        std::string("count of '") + field + "' (" + std::to_string(n) + ") exceeds the payload");
        }
        return true;
    }
    bool Fail(WireErrorCode code, std::string text) {
        // Only the first error is kept, because later reads fail as a consequence of it.
        if (!error_) error_ = WireError{code, std::move(text)};
        return false;
    }
    WireError TakeError() { return std::move(error_); }

private:
    // Reports kTruncated together with the field name, so the error says which part of the message
    // ran short.
    bool Need(std::size_t n, const char* field) {
        if (remaining() < n) return Fail(WireErrorCode::kTruncated, std::string("truncated field '") + field + "'");
        return true;
    }
    // Assembles the bytes big-endian: bytes 01 02 read with size 2 give 0x0102.
    bool Unsigned(int size, std::uint64_t& v, const char* field) {
        if (!Need(static_cast<std::size_t>(size), field)) return false;
        v = 0;
        for (int i = 0; i < size; ++i) v = (v << 8) | static_cast<std::uint8_t>(data_[pos_++]);
        return true;
    }

    std::string_view data_;
    std::size_t pos_ = 0;
    WireError error_;
};

// ---- values ----

void WriteValue(Writer& w, const Value& value) {
    // Chooses the encoding from the type the variant holds. A date-time is a 2-byte year followed
    // by five single bytes, 7 bytes in all.
    std::visit(
        [&w](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::string>) {
                w.Bytes(v);
            } else if constexpr (std::is_same_v<T, std::int64_t>) {
                w.I64(v);
            } else if constexpr (std::is_same_v<T, double>) {
                w.F64(v);
            } else {
                // Throwing here means no encoded message carries a date-time that ReadValue would
                // reject.
                if (!DateTimeInRange(v)) throw std::invalid_argument("wire: date-time field out of range");
                // The year goes out as the 16-bit pattern of its value, and ReadValue casts it
                // back to a signed 16-bit year.
                w.U16(static_cast<std::uint16_t>(v.year));
                w.U8(v.month);
                w.U8(v.day);
                w.U8(v.hour);
                w.U8(v.minute);
                w.U8(v.second);
            }
        },
        value);
}

// A cell is one tag byte, followed by a value only when the cell holds one. The tag comes from
// ColumnTypeOf, so it names the shape that WriteValue writes.
void WriteCell(Writer& w, const Cell& cell) {
    if (!cell) {
        w.U8(kNullTag);
        return;
    }
    w.U8(static_cast<std::uint8_t>(ColumnTypeOf(*cell)));
    WriteValue(w, *cell);
}

// Reads the value shape that the type names. ReadCell has already checked the tag, so the final
// Fail is reached only for a type value with no case here.
bool ReadValue(Reader& r, ColumnType type, Value& value) {
    switch (type) {
        case ColumnType::kText: {
            std::string text;
            if (!r.Bytes(text, "text value")) return false;
            value = std::move(text);
            return true;
        }
        case ColumnType::kInteger: {
            std::int64_t number = 0;
            if (!r.I64(number, "integer value")) return false;
            value = number;
            return true;
        }
        case ColumnType::kReal: {
            double number = 0;
            if (!r.F64(number, "real value")) return false;
            value = number;
            return true;
        }
        case ColumnType::kDateTime: {
            std::uint16_t year = 0;
            DateTime t;
            if (!r.U16(year, "date-time value") || !r.U8(t.month, "date-time value") ||
                !r.U8(t.day, "date-time value") || !r.U8(t.hour, "date-time value") ||
                !r.U8(t.minute, "date-time value") || !r.U8(t.second, "date-time value")) {
                return false;
            }
            t.year = static_cast<std::int16_t>(year);
            // Read values get the same range check as written ones, so a decoded DateTime has
            // month 1..12, day 1..31 and a valid time of day.
            if (!DateTimeInRange(t)) return r.Fail(WireErrorCode::kBadValue, "date-time value out of range");
            value = t;
            return true;
        }
    }
    return r.Fail(WireErrorCode::kBadValue, "unknown value type");
}

// `expected` limits the tag to NULL or that type (result cells).
bool ReadCell(Reader& r, Cell& cell, std::optional<ColumnType> expected) {
    std::uint8_t tag = 0;
    if (!r.U8(tag, "cell tag")) return false;
    if (tag == kNullTag) {
        cell.reset();
        return true;
    }
    // The tag is checked before the cast, so an unknown byte never becomes a ColumnType.
    if (!IsColumnType(tag)) return r.Fail(WireErrorCode::kBadValue, "unknown cell tag " + std::to_string(tag));
    const auto type = static_cast<ColumnType>(tag);
    // In a result cell, a non-null value must match its column's type. Parameters pass nullopt and
    // accept any type.
    if (expected && type != *expected) return r.Fail(WireErrorCode::kBadValue, "cell type differs from its column");
    Value value;
    if (!ReadValue(r, type, value)) return false;
    cell = std::move(value);
    return true;
}

// ---- lists ----

void WriteStrings(Writer& w, const std::vector<std::string>& values) {
    // A string list is a 4-byte count followed by that many length-prefixed strings.
    w.Count(values.size());
    for (const auto& v : values) w.Bytes(v);
}

bool ReadStrings(Reader& r, std::vector<std::string>& values, const char* field) {
    std::uint32_t n = 0;
    if (!r.Count(n, kMinBytesField, field)) return false;
    // Count has already shown that at least 4 bytes per element remain, which bounds this resize.
    // If a later read fails, the vector keeps the strings read so far, followed by empty ones.
    values.resize(n);
    for (auto& v : values) {
        if (!r.Bytes(v, field)) return false;
    }
    return true;
}

// Each parameter is a name followed by a cell, and a NULL cell takes only its tag byte.
void WriteParams(Writer& w, const std::vector<Parameter>& params) {
    w.Count(params.size());
    for (const auto& p : params) {
        w.Bytes(p.name);
        WriteCell(w, p.value);
    }
}

bool ReadParams(Reader& r, std::vector<Parameter>& params) {
    std::uint32_t n = 0;
    if (!r.Count(n, kMinParameter, "parameters")) return false;
    params.resize(n);
    for (auto& p : params) {
        if (!r.Bytes(p.name, "parameter name") || !ReadCell(r, p.value, std::nullopt)) return false;
    }
    return true;
}

void WriteResultSet(Writer& w, const ResultSet& rs) {
    w.Count(rs.columns.size());
    for (const auto& c : rs.columns) {
        w.Bytes(c.name);
        w.U8(static_cast<std::uint8_t>(c.type));
        w.I32(c.size);
    }
    // Rows with no columns would encode as zero bytes each, and ReadResultSet refuses that case,
    // so it is refused here too.
    if (rs.columns.empty() && !rs.rows.empty()) throw std::invalid_argument("wire: rows without columns");
    w.Count(rs.rows.size());
    for (const auto& row : rs.rows) {
        // Each row must have one cell per column, and each non-null cell must have its column's
        // type. These match the checks ReadResultSet makes, so a set that writes without an
        // exception can be read back.
        if (row.size() != rs.columns.size()) throw std::invalid_argument("wire: row width differs from the columns");
        for (std::size_t i = 0; i < row.size(); ++i) {
            if (row[i] && ColumnTypeOf(*row[i]) != rs.columns[i].type) {
                throw std::invalid_argument("wire: cell type differs from column '" + rs.columns[i].name + "'");
            }
            WriteCell(w, row[i]);
        }
    }
}

bool ReadResultSet(Reader& r, ResultSet& rs) {
    std::uint32_t ncolumns = 0;
    // A column is its name, a type byte and a signed 4-byte size. The type byte is checked only
    // after all three have been read.
    if (!r.Count(ncolumns, kMinColumn, "columns")) return false;
    rs.columns.resize(ncolumns);
    for (auto& c : rs.columns) {
        std::uint8_t type = 0;
        if (!r.Bytes(c.name, "column name") || !r.U8(type, "column type") || !r.I32(c.size, "column size"))
            return false;
        if (!IsColumnType(type)) return r.Fail(WireErrorCode::kBadValue, "unknown column type " + std::to_string(type));
        c.type = static_cast<ColumnType>(type);
    }
    std::uint32_t nrows = 0;
    // The row count is read raw, because its bound depends on the column count and Count takes a
    // fixed minimum.
    if (!r.U32(nrows, "rows")) return false;
    // Rows of no columns would take no bytes, so no count check could bound them.
    if (ncolumns == 0) {
        if (nrows != 0) return r.Fail(WireErrorCode::kBadCount, "rows without columns");
        return true;
    }
    // Each row needs at least one tag byte per column. With 3 columns and 30 bytes left, at most
    // 10 rows are accepted.
    if (nrows > r.remaining() / (kMinCell * ncolumns)) {
        return r.Fail(WireErrorCode::kBadCount, "count of 'rows' (" + std::to_string(nrows) + ") exceeds the payload");
    }
    rs.rows.resize(nrows);
    for (auto& row : rs.rows) {
        row.resize(ncolumns);
        for (std::uint32_t i = 0; i < ncolumns; ++i) {
            if (!ReadCell(r, row[i], rs.columns[i].type)) return false;
        }
    }
    return true;
}

// ---- messages ----

void Write(Writer& w, const LoginRequest& m) {
    w.U32(m.request_id);
    w.Bytes(m.application);
    w.Bytes(m.version);
    w.Bytes(m.user);
    w.Bytes(m.password);
    // Client parameters go out as a count followed by name and value pairs. Read bounds that count
    // by kMinNamedValue, 8 bytes per pair.
    w.Count(m.client_params.size());
    for (const auto& p : m.client_params) {
        w.Bytes(p.name);
        w.Bytes(p.value);
    }
}
bool Read(Reader& r, LoginRequest& m) {
    std::uint32_t n = 0;
    if (!r.U32(m.request_id, "request id") || !r.Bytes(m.application, "application") ||
        !r.Bytes(m.version, "version") || !r.Bytes(m.user, "user") || !r.Bytes(m.password, "password") ||
        !r.Count(n, kMinNamedValue, "client parameters")) {
        return false;
    }
    m.client_params.resize(n);
    for (auto& p : m.client_params) {
        if (!r.Bytes(p.name, "client parameter name") || !r.Bytes(p.value, "client parameter value")) return false;
    }
    return true;
}

void Write(Writer& w, const LoginAnswer& m) {
    w.U32(m.request_id);
    w.Bool(m.accepted);
    w.Bytes(m.text);
}
bool Read(Reader& r, LoginAnswer& m) {
    // The && chain stops at the first failed field, and Reader keeps that field's error.
    return r.U32(m.request_id, "request id") && r.Bool(m.accepted, "accepted") && r.Bytes(m.text, "text");
}

void Write(Writer& w, const CodedMessage& m) {
    // The id here is a signed 32-bit field, unlike the unsigned request id.
    w.I32(m.id);
    w.Bytes(m.text);
}
bool Read(Reader& r, CodedMessage& m) { return r.I32(m.id, "id") && r.Bytes(m.text, "text"); }

void Write(Writer& w, const ParamListRequest& m) {
    w.U32(m.request_id);
    w.I32(m.id);
    WriteStrings(w, m.values);
}
bool Read(Reader& r, ParamListRequest& m) {
    return r.U32(m.request_id, "request id") && r.I32(m.id, "id") && ReadStrings(r, m.values, "values");
}

void Write(Writer& w, const ParamListAnswer& m) {
    w.U32(m.request_id);
    w.I32(m.id);
    WriteStrings(w, m.values);
    // A presence flag comes before the optional table. Read accepts only 0 or 1, and a 1 must be
    // followed by a whole result set.
    w.Bool(m.table.has_value());
    if (m.table) WriteResultSet(w, *m.table);
}
bool Read(Reader& r, ParamListAnswer& m) {
    bool has_table = false;
    if (!r.U32(m.request_id, "request id") || !r.I32(m.id, "id") || !ReadStrings(r, m.values, "values") ||
        !r.Bool(has_table, "has table")) {
        return false;
    }
    if (!has_table) {
        m.table.reset();
        return true;
    }
    // emplace builds an empty ResultSet in place for ReadResultSet to fill. On failure the partly
    // filled table stays in m, and DecodeBody returns no message.
    return ReadResultSet(r, m.table.emplace());
}

// Open and exec requests share one layout: request id, SQL text, then parameters whose cells may
// have any type.
void Write(Writer& w, const OpenRequest& m) {
    w.U32(m.request_id);
    w.Bytes(m.sql);
    WriteParams(w, m.params);
}
bool Read(Reader& r, OpenRequest& m) {
    return r.U32(m.request_id, "request id") && r.Bytes(m.sql, "sql") && ReadParams(r, m.params);
}

// The whole result set follows the request id, and ReadResultSet checks each cell against its
// column.
void Write(Writer& w, const OpenAnswer& m) {
    w.U32(m.request_id);
    WriteResultSet(w, m.result);
}
bool Read(Reader& r, OpenAnswer& m) { return r.U32(m.request_id, "request id") && ReadResultSet(r, m.result); }

void Write(Writer& w, const ExecRequest& m) {
    w.U32(m.request_id);
    w.Bytes(m.sql);
    WriteParams(w, m.params);
}
bool Read(Reader& r, ExecRequest& m) {
    return r.U32(m.request_id, "request id") && r.Bytes(m.sql, "sql") && ReadParams(r, m.params);
}

void Write(Writer& w, const ExecAnswer& m) {
    w.U32(m.request_id);
    w.Bytes(m.text);
}
bool Read(Reader& r, ExecAnswer& m) { return r.U32(m.request_id, "request id") && r.Bytes(m.text, "text"); }

// File content is one length-prefixed field. It is therefore limited by the 32-bit length and by
// the maximum frame payload that the decoder enforces.
void Write(Writer& w, const PutFileRequest& m) {
    w.U32(m.request_id);
    w.Bytes(m.remote_name);
    w.Bytes(m.content);
}
bool Read(Reader& r, PutFileRequest& m) {
    return r.U32(m.request_id, "request id") && r.Bytes(m.remote_name, "remote name") && r.Bytes(m.content, "content");
}

// The put-file answer is only the request id.
void Write(Writer& w, const PutFileAnswer& m) { w.U32(m.request_id); }
bool Read(Reader& r, PutFileAnswer& m) { return r.U32(m.request_id, "request id"); }

void Write(Writer& w, const GetFileRequest& m) {
    w.U32(m.request_id);
    w.Bytes(m.remote_name);
}
bool Read(Reader& r, GetFileRequest& m) {
    return r.U32(m.request_id, "request id") && r.Bytes(m.remote_name, "remote name");
}

void Write(Writer& w, const GetFileAnswer& m) {
    w.U32(m.request_id);
    w.Bytes(m.content);
}
bool Read(Reader& r, GetFileAnswer& m) { return r.U32(m.request_id, "request id") && r.Bytes(m.content, "content"); }

void Write(Writer& w, const ErrorAnswer& m) {
    w.U32(m.request_id);
    w.Bytes(m.text);
}
bool Read(Reader& r, ErrorAnswer& m) { return r.U32(m.request_id, "request id") && r.Bytes(m.text, "text"); }

// KeepAlive has no fields: its payload is the type byte alone, and DecodeBody then finds no byte
// left over.
void Write(Writer&, const KeepAlive&) {}
bool Read(Reader&, KeepAlive&) { return true; }

// Close carries only a reason text.
void Write(Writer& w, const Close& m) { w.Bytes(m.reason); }
bool Read(Reader& r, Close& m) { return r.Bytes(m.reason, "reason"); }

template <typename T>
DecodedMessage DecodeBody(Reader& r) {
    T m{};
    if (!Read(r, m)) return {std::nullopt, r.TakeError()};
    if (r.remaining() != 0) {
        return {std::nullopt,
                {WireErrorCode::kTrailingBytes, std::to_string(r.remaining()) + " bytes after the last field"}};
    }
    return {Message{std::move(m)}, {}};
}

}  // namespace

// Maps by variant index rather than by the held type, so it relies on Value listing text, integer,
// real and date-time in that order. Any index from 3 up gives kDateTime.
ColumnType ColumnTypeOf(const Value& value) {
    switch (value.index()) {
        case 0: return ColumnType::kText;
        case 1: return ColumnType::kInteger;
        case 2: return ColumnType::kReal;
        default: return ColumnType::kDateTime;
    }
}

// The variant's alternatives are listed in type-byte order from 0x01.
template <MessageType type, typename M>
constexpr bool kAlternativeFor =
    std::is_same_v<std::variant_alternative_t<static_cast<std::size_t>(type) - 1, Message>, M>;
// Compilation fails if a Message alternative is moved, added or removed without the matching
// MessageType value. MessageTypeOf, EncodeMessage and DecodeMessage all depend on this order.
static_assert(kAlternativeFor<MessageType::kLoginRequest, LoginRequest> &&
              kAlternativeFor<MessageType::kLoginAnswer, LoginAnswer> &&
              kAlternativeFor<MessageType::kCodedMessage, CodedMessage> &&
              kAlternativeFor<MessageType::kParamListRequest, ParamListRequest> &&
              kAlternativeFor<MessageType::kParamListAnswer, ParamListAnswer> &&
              kAlternativeFor<MessageType::kOpenRequest, OpenRequest> &&
              kAlternativeFor<MessageType::kOpenAnswer, OpenAnswer> &&
              kAlternativeFor<MessageType::kExecRequest, ExecRequest> &&
              kAlternativeFor<MessageType::kExecAnswer, ExecAnswer> &&
              kAlternativeFor<MessageType::kPutFileRequest, PutFileRequest> &&
              kAlternativeFor<MessageType::kPutFileAnswer, PutFileAnswer> &&
              kAlternativeFor<MessageType::kGetFileRequest, GetFileRequest> &&
              kAlternativeFor<MessageType::kGetFileAnswer, GetFileAnswer> &&
              kAlternativeFor<MessageType::kErrorAnswer, ErrorAnswer> &&
              kAlternativeFor<MessageType::kKeepAlive, KeepAlive> && kAlternativeFor<MessageType::kClose, Close> &&
              std::variant_size_v<Message> == 16);

// Variant index 0 gives type byte 1, the login request.
MessageType MessageTypeOf(const Message& message) { return static_cast<MessageType>(message.index() + 1); }

std::string_view MessageTypeName(MessageType type) {
    switch (type) {
        case MessageType::kLoginRequest: return "login request";
        case MessageType::kLoginAnswer: return "login answer";
        case MessageType::kCodedMessage: return "coded message";
        case MessageType::kParamListRequest: return "parameter list request";
        case MessageType::kParamListAnswer: return "parameter list answer";
        case MessageType::kOpenRequest: return "open request";
        case MessageType::kOpenAnswer: return "open answer";
        case MessageType::kExecRequest: return "execute request";
        case MessageType::kExecAnswer: return "execute answer";
        case MessageType::kPutFileRequest: return "put file request";
        case MessageType::kPutFileAnswer: return "put file answer";
        case MessageType::kGetFileRequest: return "get file request";
        case MessageType::kGetFileAnswer: return "get file answer";
        case MessageType::kErrorAnswer: return "error answer";
        case MessageType::kKeepAlive: return "keep-alive";
        case MessageType::kClose: return "close";
    }
    return "unknown";
}

// The requires-expression lets every message type with a request_id member report it, while the
// others report nullopt. No per-type list is needed.
std::optional<RequestId> RequestIdOf(const Message& message) {
    return std::visit(
        [](const auto& m) -> std::optional<RequestId> {
            if constexpr (requires { m.request_id; }) {
                return m.request_id;
            } else {
                return std::nullopt;
            }
        },
        message);
}

// Looks only at the type byte and accepts the numeric range from kLoginRequest to kClose. The body
// is not checked.
std::optional<MessageType> PeekMessageType(std::string_view payload) {
    if (payload.empty()) return std::nullopt;
    const auto type = static_cast<std::uint8_t>(payload.front());
    if (type < static_cast<std::uint8_t>(MessageType::kLoginRequest) ||
        type > static_cast<std::uint8_t>(MessageType::kClose)) {
        return std::nullopt;
    }
    return static_cast<MessageType>(type);
}

// The type byte comes from the variant index, and then the Write overload for the held type writes
// the fields. Writer throws for counts over 32 bits, and WriteValue and WriteResultSet throw for
// invalid content.
std::string EncodeMessage(const Message& message) {
    Writer w;
    w.U8(static_cast<std::uint8_t>(MessageTypeOf(message)));
    std::visit([&w](const auto& m) { Write(w, m); }, message);
    return w.Take();
}

DecodedMessage DecodeMessage(std::string_view payload) {
    Reader r(payload);
    std::uint8_t type = 0;
    // Reading the type byte fails only when the payload is empty.
    if (!r.U8(type, "message type")) return {std::nullopt, {WireErrorCode::kTruncated, "empty payload"}};
    // A byte that matches no case falls through to the kUnknownType result below.
    switch (static_cast<MessageType>(type)) {
        case MessageType::kLoginRequest: return DecodeBody<LoginRequest>(r);
        case MessageType::kLoginAnswer: return DecodeBody<LoginAnswer>(r);
        case MessageType::kCodedMessage: return DecodeBody<CodedMessage>(r);
        case MessageType::kParamListRequest: return DecodeBody<ParamListRequest>(r);
        case MessageType::kParamListAnswer: return DecodeBody<ParamListAnswer>(r);
        case MessageType::kOpenRequest: return DecodeBody<OpenRequest>(r);
        case MessageType::kOpenAnswer: return DecodeBody<OpenAnswer>(r);
        case MessageType::kExecRequest: return DecodeBody<ExecRequest>(r);
        case MessageType::kExecAnswer: return DecodeBody<ExecAnswer>(r);
        case MessageType::kPutFileRequest: return DecodeBody<PutFileRequest>(r);
        case MessageType::kPutFileAnswer: return DecodeBody<PutFileAnswer>(r);
        case MessageType::kGetFileRequest: return DecodeBody<GetFileRequest>(r);
        case MessageType::kGetFileAnswer: return DecodeBody<GetFileAnswer>(r);
        case MessageType::kErrorAnswer: return DecodeBody<ErrorAnswer>(r);
        case MessageType::kKeepAlive: return DecodeBody<KeepAlive>(r);
        case MessageType::kClose: return DecodeBody<Close>(r);
    }
    return {std::nullopt, {WireErrorCode::kUnknownType, "unknown message type " + std::to_string(type)}};
}

}  // namespace velmora::wire
