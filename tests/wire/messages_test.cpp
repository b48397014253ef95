/*
 * Tests the message codec. Every alternative of the Message variant encodes to a payload whose
 * first byte is its MessageType, and DecodeMessage returns a DecodedMessage that holds either the
 * message or a WireErrorCode with text. SampleMessages feeds round-trip, truncation, trailing-byte
 * and byte-garbling tests. Bytes builds expected payloads by hand to pin the exact layout and to
 * write malformed inputs. The encoder is also checked to throw std::invalid_argument for result
 * sets the decoder would refuse.
 */
#include "wire/messages.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace velmora::wire {
namespace {

using namespace std::string_literals;

// Builds payloads by hand, byte by byte, the way docs/protocol.md lays them out.
class Bytes {
public:
    Bytes& U8(std::uint8_t v) {
        s_.push_back(static_cast<char>(v));
        return *this;
    }
    // Big-endian, as in the frame header: 0x01020304 becomes 01 02 03 04.
    Bytes& U32(std::uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) U8(static_cast<std::uint8_t>(v >> shift));
        return *this;
    }
    // A text is its byte count as U32 followed by the raw bytes, with no terminator, so embedded
    // nulls and non-ASCII bytes pass through.
    Bytes& Text(std::string_view text) {
        U32(static_cast<std::uint32_t>(text.size()));
        s_.append(text);
        return *this;
    }
    Bytes& Raw(std::string_view raw) {
        s_.append(raw);
        return *this;
    }
    std::string str() const { return s_; }

private:
    std::string s_;
};

// Covers an empty text cell, a zero integer and a null date-time cell next to a present one.
ResultSet SampleListing() {
    ResultSet rs;
    rs.columns = {{"FullPath", ColumnType::kText, 255},
                  {"FileName", ColumnType::kText, 255},
                  {"Attributes", ColumnType::kText, 8},
                  {"Size", ColumnType::kInteger, 0},
                  {"DateTime", ColumnType::kDateTime, 0}};
    rs.rows = {
        {"P1234\\"s, "notes.txt"s, ""s, std::int64_t{1536}, DateTime{2026, 12, 13, 9, 5, 59}},
        {"P1234\\"s, "old"s, "D"s, std::int64_t{0}, std::nullopt},
    };
    return rs;
}

// Edge values: non-ASCII text bytes, a row that is all nulls, negative zero, the smallest int64,
// and date-times in years -4712 and 9999.
ResultSet SampleGrades() {
    ResultSet rs;
    rs.columns = {{"ID", ColumnType::kText, 6},
                  {"DEG", ColumnType::kReal, 0},
                  {"SEM", ColumnType::kInteger, 0},
                  {"DTEND", ColumnType::kDateTime, 0}};
    rs.rows = {
        {"\xc1\xc2\xc3"s, 7.5, std::int64_t{-3299}, DateTime{-4712, 1, 1, 0, 0, 0}},
        {std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {""s, -0.0, std::numeric_limits<std::int64_t>::min(), DateTime{9999, 12, 31, 23, 59, 59}},
    };
    return rs;
}

// Every message type, several with the edge values that matter: empty and
// binary texts, nulls, every column type, extreme numbers.
std::vector<Message> SampleMessages() {
    // The s suffix and the explicit length of 11 keep embedded null bytes that a plain C string
    // would cut off.
    return {
        LoginRequest{1, "QV3STUD", "1,400", "S1234", "pa\0ss"s, {{"MYVERSION", "1,400"}, {"", ""}}},
        LoginRequest{0, "", "", "", "", {}},
        LoginAnswer{1, true, ""},
        LoginAnswer{0xffffffffu, false, std::string(kLoginRefusedText)},
        CodedMessage{3001, "S1234;secret;QV3STUD;1,400"},
        CodedMessage{13001, "1;0;x;y;2;;z"},
        CodedMessage{-1, ""},
        ParamListRequest{7, 27001, {"0", "P1234\\"}},
        ParamListRequest{8, 27088, {}},
        ParamListAnswer{7, 27001, {"listing"}, SampleListing()},
        ParamListAnswer{7, 27001, {"Current"}, std::nullopt},
        ParamListAnswer{9, 27088, {}, ResultSet{}},
        OpenRequest{10,
                    "select * from CLASSD where ID=:id and DT>:dt",
                    {{"id", "S1234"s},
                     {"dt", DateTime{2026, 2, 28, 0, 0, 0}},
                     {"n", std::int64_t{5}},
                     {"x", 2.25},
                     {"nothing", std::nullopt}}},
        OpenRequest{11, "select 1 from DUAL", {}},
        OpenAnswer{10, SampleGrades()},
        OpenAnswer{11, ResultSet{{{"X", ColumnType::kInteger, 0}}, {}}},
        ExecRequest{12, "begin P1.USRID:='S1234'; commit; end;", {}},
        ExecRequest{13, "update T set A=:a", {{"a", std::nullopt}}},
        ExecAnswer{12, "1 row processed"},
        PutFileRequest{14, "NETPOST\\page.htm", std::string("\0\1\2<html>\xff", 11)},
        PutFileRequest{15, "empty.txt", ""},
        PutFileAnswer{14},
        GetFileRequest{16, "P1234\\notes.txt"},
        GetFileAnswer{16, std::string(70000, 'g')},
        ErrorAnswer{10, "ORA-00942: table or view does not exist"},
        KeepAlive{},
        Close{},
        Close{"idle"},
    };
}

TEST(Messages, EveryTypeRoundTrips) {
    std::set<MessageType> covered;
    for (const Message& message : SampleMessages()) {
        const MessageType type = MessageTypeOf(message);
        covered.insert(type);
        const std::string payload = EncodeMessage(message);
        ASSERT_FALSE(payload.empty());
        // Cast to uint8_t because char may be signed, which would make type bytes from 0x80 up
        // compare wrong.
        EXPECT_EQ(static_cast<std::uint8_t>(payload[0]), static_cast<std::uint8_t>(type));
        EXPECT_EQ(PeekMessageType(payload), type);
        const DecodedMessage decoded = DecodeMessage(payload);
        ASSERT_TRUE(decoded) << MessageTypeName(type) << ": " << decoded.error.text;
        EXPECT_FALSE(decoded.error);
        EXPECT_TRUE(*decoded.message == message) << MessageTypeName(type);
    }
    // Adding a Message alternative without a sample message makes this count check fail.
    EXPECT_EQ(covered.size(), std::variant_size_v<Message>);
}

TEST(Messages, CodedMessageHasTheDocumentedLayout) {
    // Layout: type byte 0x03, the code as U32, then the text.
    const std::string expected = Bytes().U8(0x03).U32(13003).Text("ID=42").str();
    EXPECT_EQ(EncodeMessage(CodedMessage{13003, "ID=42"}), expected);
}

TEST(Messages, ResultSetHasTheDocumentedLayout) {
    OpenAnswer answer{0x01020304, ResultSet{{{"A", ColumnType::kText, 5}, {"N", ColumnType::kInteger, 0}},
                                            {{"xy"s, std::nullopt}, {std::nullopt, std::int64_t{258}}}}};
    // Traced layout: type 0x07, request id, column count 2, then per column its name, a type byte
    // (1 text, 2 integer) and the size. Then row count 2, and per cell a tag byte. The tag is 0
    // for null with nothing after it, or the column's type code followed by the value. The integer
    // 258 takes eight big-endian bytes, written here as U32(0) then U32(258).
    const std::string expected = Bytes()
                                     .U8(0x07)
                                     .U32(0x01020304)
                                     .U32(2)
                                     .Text("A")
                                     .U8(1)
                                     .U32(5)
                                     .Text("N")
                                     .U8(2)
                                     .U32(0)
                                     .U32(2)
                                     .U8(1)
                                     .Text("xy")
                                     .U8(0)
                                     .U8(0)
                                     .U8(2)
                                     .U32(0)
                                     .U32(258)
                                     .str();
    EXPECT_EQ(EncodeMessage(answer), expected);
}

TEST(Messages, RequestIdsPairRequestsWithAnswers) {
    // Requests and their answers carry an id, while CodedMessage, KeepAlive and Close give
    // nullopt.
    EXPECT_EQ(RequestIdOf(OpenRequest{42, "select 1 from DUAL", {}}), 42u);
    EXPECT_EQ(RequestIdOf(ErrorAnswer{42, "no"}), 42u);
    EXPECT_EQ(RequestIdOf(PutFileAnswer{9}), 9u);
    EXPECT_EQ(RequestIdOf(CodedMessage{3001, ""}), std::nullopt);
    EXPECT_EQ(RequestIdOf(KeepAlive{}), std::nullopt);
    EXPECT_EQ(RequestIdOf(Close{}), std::nullopt);
}

TEST(Messages, EveryTruncationIsACleanError) {
    for (const Message& message : SampleMessages()) {
        const std::string payload = EncodeMessage(message);
        // Every strict prefix, the empty one included, must fail. kBadCount shows up where a count
        // was read whole but the remaining bytes cannot hold that many items.
        for (std::size_t length = 0; length < payload.size(); ++length) {
            const DecodedMessage decoded = DecodeMessage(std::string_view(payload).substr(0, length));
            ASSERT_FALSE(decoded) << MessageTypeName(MessageTypeOf(message)) << " cut at " << length;
            EXPECT_TRUE(decoded.error.code == WireErrorCode::kTruncated ||
                        decoded.error.code == WireErrorCode::kBadCount)
                << WireErrorCodeName(decoded.error.code);
            EXPECT_FALSE(decoded.error.text.empty());
        }
    }
}

TEST(Messages, TrailingBytesAreRefused) {
    for (const Message& message : SampleMessages()) {
        // A single extra byte after any complete message is refused as kTrailingBytes.
        const DecodedMessage decoded = DecodeMessage(EncodeMessage(message) + "x");
        EXPECT_FALSE(decoded);
        EXPECT_EQ(decoded.error.code, WireErrorCode::kTrailingBytes) << MessageTypeName(MessageTypeOf(message));
    }
}

TEST(Messages, MalformedPayloadsGiveTheirError) {
    struct Case {
        const char* what;
        std::string payload;
        WireErrorCode code;
    };
    // The largest U32, used as a length or count to check that each is compared with the bytes
    // left: texts fail as kTruncated, counts as kBadCount.
    const std::uint32_t kHuge = 0xffffffffu;
    const Case cases[] = {
        {"empty payload", "", WireErrorCode::kTruncated},
        {"type byte 0", Bytes().U8(0x00).str(), WireErrorCode::kUnknownType},
        {"type byte past the last", Bytes().U8(0x11).str(), WireErrorCode::kUnknownType},
        {"type byte 0xff", Bytes().U8(0xff).U32(0).str(), WireErrorCode::kUnknownType},
        {"login answer flag 2", Bytes().U8(0x02).U32(1).U8(2).Text("").str(), WireErrorCode::kBadValue},
        {"text longer than the payload", Bytes().U8(0x03).U32(1).U32(kHuge).Raw("abc").str(),
         WireErrorCode::kTruncated},
        {"text one byte short", Bytes().U8(0x03).U32(1).U32(4).Raw("abc").str(), WireErrorCode::kTruncated},
        {"value count beyond the payload", Bytes().U8(0x04).U32(1).U32(27001).U32(kHuge).Text("0").str(),
         WireErrorCode::kBadCount},
        {"client parameter count beyond the payload",
         Bytes().U8(0x01).U32(1).Text("A").Text("V").Text("U").Text("P").U32(2).Text("N").Text("V").str(),
         WireErrorCode::kBadCount},
        {"column count beyond the payload", Bytes().U8(0x07).U32(1).U32(kHuge).str(), WireErrorCode::kBadCount},
        {"rows without columns", Bytes().U8(0x07).U32(1).U32(0).U32(kHuge).str(), WireErrorCode::kBadCount},
        {"one row without columns", Bytes().U8(0x07).U32(1).U32(0).U32(1).str(), WireErrorCode::kBadCount},
        {"row count beyond the payload", Bytes().U8(0x07).U32(1).U32(1).Text("A").U8(1).U32(0).U32(kHuge).U8(0).str(),
         WireErrorCode::kBadCount},
        {"unknown column type", Bytes().U8(0x07).U32(1).U32(1).Text("A").U8(9).U32(0).U32(0).str(),
         WireErrorCode::kBadValue},
        {"column type 0", Bytes().U8(0x07).U32(1).U32(1).Text("A").U8(0).U32(0).U32(0).str(), WireErrorCode::kBadValue},
        {"cell of another type than its column",
         Bytes().U8(0x07).U32(1).U32(1).Text("A").U8(1).U32(0).U32(1).U8(2).U32(0).U32(7).str(),
         WireErrorCode::kBadValue},
        {"unknown parameter tag", Bytes().U8(0x06).U32(1).Text("select").U32(1).Text("p").U8(7).str(),
         WireErrorCode::kBadValue},
        {"parameter count beyond the payload", Bytes().U8(0x08).U32(1).Text("x").U32(kHuge).Text("p").U8(0).str(),
         WireErrorCode::kBadCount},
        {"month 13",
         Bytes()
             .U8(0x06)
             .U32(1)
             .Text("s")
             .U32(1)
             .Text("d")
             .U8(4)
             .U8(0x07)
             .U8(0xea)
             .U8(13)
             .U8(1)
             .U8(0)
             .U8(0)
             .U8(0)
             .str(),
         WireErrorCode::kBadValue},
        {"day 0",
         Bytes().U8(0x06).U32(1).Text("s").U32(1).Text("d").U8(4).U8(0x07).U8(0xea).U8(1).U8(0).U8(0).U8(0).U8(0).str(),
         WireErrorCode::kBadValue},
        {"second 60",
         Bytes()
             .U8(0x06)
             .U32(1)
             .Text("s")
             .U32(1)
             .Text("d")
             .U8(4)
             .U8(0x07)
             .U8(0xea)
             .U8(1)
             .U8(1)
             .U8(0)
             .U8(0)
             .U8(60)
             .str(),
         WireErrorCode::kBadValue},
        {"table flag 2", Bytes().U8(0x05).U32(1).U32(27001).U32(0).U8(2).str(), WireErrorCode::kBadValue},
        {"keep-alive with a body", Bytes().U8(0x0f).U8(0).str(), WireErrorCode::kTrailingBytes},
    };
    // Each case expects a specific code and non-empty text. The zero-column cases show that even
    // one row with no columns is refused as kBadCount. In the date-time cases, parameter tag 4 is
    // followed by seven bytes, and only the field named in the case is out of range.
    for (const Case& c : cases) {
        const DecodedMessage decoded = DecodeMessage(c.payload);
        EXPECT_FALSE(decoded) << c.what;
        EXPECT_EQ(decoded.error.code, c.code) << c.what << ": " << decoded.error.text;
        EXPECT_FALSE(decoded.error.text.empty()) << c.what;
    }
}

// Peeking checks only the first byte against known types, so a valid type byte followed by garbage
// is still reported.
TEST(Messages, PeekRefusesUnknownTypes) {
    EXPECT_EQ(PeekMessageType(""), std::nullopt);
    // The s suffix is needed: without it the literal would stop at the null byte and be empty.
    EXPECT_EQ(PeekMessageType("\x00"s), std::nullopt);
    EXPECT_EQ(PeekMessageType("\x11"), std::nullopt);
    EXPECT_EQ(PeekMessageType("\x06garbage"), MessageType::kOpenRequest);
}

TEST(Messages, GarbledPayloadsDecodeCleanlyOrCanonically) {
    // Whatever a byte is changed to, decoding either refuses the payload or
    // gives a message that encodes back to exactly the same bytes.
    for (const Message& message : SampleMessages()) {
        const std::string payload = EncodeMessage(message);
        // Skips the 70000-byte file answer: every byte is tried with ten values, so large payloads
        // would make the test slow.
        if (payload.size() > 4096) continue;
        for (std::size_t i = 0; i < payload.size(); ++i) {
            for (std::uint8_t value : {0x00, 0x01, 0x02, 0x04, 0x0d, 0x3c, 0x7f, 0x80, 0xfe, 0xff}) {
                std::string garbled = payload;
                garbled[i] = static_cast<char>(value);
                const DecodedMessage decoded = DecodeMessage(garbled);
                if (decoded) {
                    // An accepted garbled payload must encode back to the same bytes, so no two
                    // distinct byte strings decode to the same message.
                    EXPECT_EQ(EncodeMessage(*decoded.message), garbled) << "byte " << i;
                } else {
                    EXPECT_NE(decoded.error.code, WireErrorCode::kNone);
                }
            }
        }
    }
}

TEST(Messages, EncoderRefusesResultSetsItsPeerWouldRefuse) {
    // The encoder refuses wrong row widths, a cell whose type differs from its column, rows
    // without columns and an invalid date-time, all by throwing rather than emitting bytes.
    const ResultSet bad_sets[] = {
        ResultSet{{{"A", ColumnType::kText, 0}}, {{"x"s, "y"s}}},                         // row too wide
        ResultSet{{{"A", ColumnType::kText, 0}, {"B", ColumnType::kText, 0}}, {{}}},      // row too narrow
        ResultSet{{{"A", ColumnType::kInteger, 0}}, {{"12"s}}},                           // text in an integer column
        ResultSet{{}, {{}}},                                                              // a row without columns
        ResultSet{{{"D", ColumnType::kDateTime, 0}}, {{DateTime{2026, 0, 1, 0, 0, 0}}}},  // month 0
    };
    for (const ResultSet& rs : bad_sets) {
        EXPECT_THROW(EncodeMessage(OpenAnswer{1, rs}), std::invalid_argument);
    }
}

}  // namespace
}  // namespace velmora::wire
