// Messages of the client/server wire protocol (docs/protocol.md). Each frame
// payload is one message: a type byte followed by the message's fields.
// Texts are raw bytes (the client sends Windows-1253); nothing here looks
// inside them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "wire/wire_error.h"

namespace velmora::wire {

using RequestId = std::uint32_t;

// Type bytes; fixed by the protocol, never renumber.
enum class MessageType : std::uint8_t {
    kLoginRequest = 0x01,
    kLoginAnswer = 0x02,
    kCodedMessage = 0x03,
    kParamListRequest = 0x04,
    kParamListAnswer = 0x05,
    kOpenRequest = 0x06,
    kOpenAnswer = 0x07,
    kExecRequest = 0x08,
    kExecAnswer = 0x09,
    kPutFileRequest = 0x0A,
    kPutFileAnswer = 0x0B,
    kGetFileRequest = 0x0C,
    kGetFileAnswer = 0x0D,
    kErrorAnswer = 0x0E,
    kKeepAlive = 0x0F,
    kClose = 0x10,
};

// Column types of a result set; the numbers double as the cell tags.
enum class ColumnType : std::uint8_t {
    kText = 1,
    kInteger = 2,
    kReal = 3,
    kDateTime = 4,
};

// A calendar date and time of day, without zone (the server's local time).
struct DateTime {
    std::int16_t year = 0;
    std::uint8_t month = 1;   // 1..12
    std::uint8_t day = 1;     // 1..31
    std::uint8_t hour = 0;    // 0..23
    std::uint8_t minute = 0;  // 0..59
    std::uint8_t second = 0;  // 0..59
    friend bool operator==(const DateTime&, const DateTime&) = default;
};

// A non-null value; its alternative fixes its ColumnType (see ColumnTypeOf).
using Value = std::variant<std::string, std::int64_t, double, DateTime>;
// A cell or parameter value; std::nullopt is SQL NULL.
using Cell = std::optional<Value>;

ColumnType ColumnTypeOf(const Value& value);

struct Column {
    std::string name;
    ColumnType type = ColumnType::kText;
    std::int32_t size = 0;  // characters for text, 0 when not meaningful
    friend bool operator==(const Column&, const Column&) = default;
};

// Rows have one cell per column; a non-null cell has its column's type.
struct ResultSet {
    std::vector<Column> columns;
    std::vector<std::vector<Cell>> rows;
    friend bool operator==(const ResultSet&, const ResultSet&) = default;
};

struct NamedValue {
    std::string name;
    std::string value;
    friend bool operator==(const NamedValue&, const NamedValue&) = default;
};

struct Parameter {
    std::string name;  // without the leading ':'
    Cell value;
    friend bool operator==(const Parameter&, const Parameter&) = default;
};

// Client -> server, first message of a connection.
struct LoginRequest {
    RequestId request_id = 0;
    std::string application;  // e.g. "QV3STUD"
    std::string version;      // e.g. "1,400"
    std::string user;
    std::string password;
    std::vector<NamedValue> client_params;  // e.g. MYVERSION=1,400
    friend bool operator==(const LoginRequest&, const LoginRequest&) = default;
};

inline constexpr std::string_view kLoginRefusedText = "not verified";

struct LoginAnswer {
    RequestId request_id = 0;
    bool accepted = false;
    std::string text;  // kLoginRefusedText when refused
    friend bool operator==(const LoginAnswer&, const LoginAnswer&) = default;
};

// Either direction, unanswered as a message: a reply, if any, is another
// coded message with its own id (3001 -> 13001).
struct CodedMessage {
    std::int32_t id = 0;
    std::string text;
    friend bool operator==(const CodedMessage&, const CodedMessage&) = default;
};

struct ParamListRequest {
    RequestId request_id = 0;
    std::int32_t id = 0;
    std::vector<std::string> values;
    friend bool operator==(const ParamListRequest&, const ParamListRequest&) = default;
};

// The answering list; a listing (27001) also carries its rows as a table.
struct ParamListAnswer {
    RequestId request_id = 0;
    std::int32_t id = 0;
    std::vector<std::string> values;
    std::optional<ResultSet> table;
    friend bool operator==(const ParamListAnswer&, const ParamListAnswer&) = default;
};

struct OpenRequest {
    RequestId request_id = 0;
    std::string sql;
    std::vector<Parameter> params;
    friend bool operator==(const OpenRequest&, const OpenRequest&) = default;
};

struct OpenAnswer {
    RequestId request_id = 0;
    ResultSet result;
    friend bool operator==(const OpenAnswer&, const OpenAnswer&) = default;
};

struct ExecRequest {
    RequestId request_id = 0;
    std::string sql;
    std::vector<Parameter> params;
    friend bool operator==(const ExecRequest&, const ExecRequest&) = default;
};

struct ExecAnswer {
    RequestId request_id = 0;
    std::string text;
    friend bool operator==(const ExecAnswer&, const ExecAnswer&) = default;
};

struct PutFileRequest {
    RequestId request_id = 0;
    std::string remote_name;
    std::string content;
    friend bool operator==(const PutFileRequest&, const PutFileRequest&) = default;
};

struct PutFileAnswer {
    RequestId request_id = 0;
    friend bool operator==(const PutFileAnswer&, const PutFileAnswer&) = default;
};

struct GetFileRequest {
    RequestId request_id = 0;
    std::string remote_name;
    friend bool operator==(const GetFileRequest&, const GetFileRequest&) = default;
};

struct GetFileAnswer {
    RequestId request_id = 0;
    std::string content;
    friend bool operator==(const GetFileAnswer&, const GetFileAnswer&) = default;
};

// The refusal of any request (statement error, unknown parameter list id,
// file not delivered ...); `text` is shown to the user.
struct ErrorAnswer {
    RequestId request_id = 0;
    std::string text;
    friend bool operator==(const ErrorAnswer&, const ErrorAnswer&) = default;
};

// Either direction, unanswered; keeps idle connections alive.
struct KeepAlive {
    friend bool operator==(const KeepAlive&, const KeepAlive&) = default;
};

// Either direction: the sender sends nothing more and closes.
struct Close {
    std::string reason;
    friend bool operator==(const Close&, const Close&) = default;
};

using Message = std::variant<LoginRequest, LoginAnswer, CodedMessage, ParamListRequest, ParamListAnswer, OpenRequest,
                             OpenAnswer, ExecRequest, ExecAnswer, PutFileRequest, PutFileAnswer, GetFileRequest,
                             GetFileAnswer, ErrorAnswer, KeepAlive, Close>;

MessageType MessageTypeOf(const Message& message);
std::string_view MessageTypeName(MessageType type);
// The request id of a request or answer; none for coded, keep-alive, close.
std::optional<RequestId> RequestIdOf(const Message& message);

// The type of an encoded message without decoding it, so a peer can refuse
// a message it never accepts (a client sending answers) before paying for
// its decoding; none for an empty payload or an unknown type byte.
std::optional<MessageType> PeekMessageType(std::string_view payload);

// Throws std::invalid_argument for a result set whose rows do not match its
// columns (a row of the wrong width, a cell of another type), or for a text
// longer than 4 GiB - 1.
std::string EncodeMessage(const Message& message);

struct DecodedMessage {
    std::optional<Message> message;  // set on success
    WireError error;                 // code kNone on success
    explicit operator bool() const { return message.has_value(); }
};

// Never throws on bad input; every count and length is checked against the
// bytes that remain before anything is reserved.
DecodedMessage DecodeMessage(std::string_view payload);

}  // namespace velmora::wire
