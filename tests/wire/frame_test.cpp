/*
 * Tests the framing layer. EncodeFrame puts a four-byte big-endian length in front of a payload,
 * and that payload is enciphered first when a TrafficCipher is given. FrameDecoder takes raw bytes
 * through Feed and returns whole payloads through Next, which reports kFrame, kNeedMore or kError.
 * The tests cover frames split across reads and several frames in one read. They also cover the
 * payload limit, which includes the limit itself, and header checks that fail before any body
 * bytes arrive. Once set, an error stays and the decoder's buffer is emptied.
 */
#include "wire/frame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora::wire {
namespace {

using namespace std::string_literals;
using Status = FrameDecoder::Status;

// Writes the length most significant byte first, shifting by 24, 16, 8 and 0, and the char cast
// keeps only the low eight bits: 17 becomes 00 00 00 11 and 0xffffffff becomes four 0xff bytes.
std::string Header(std::uint32_t length) {
    std::string header;
    for (int shift = 24; shift >= 0; shift -= 8) header.push_back(static_cast<char>(length >> shift));
    return header;
}

// Drains every complete payload the decoder holds.
std::vector<std::string> Drain(FrameDecoder& decoder) {
    std::vector<std::string> payloads;
    std::string payload;
    while (decoder.Next(payload) == Status::kFrame) payloads.push_back(payload);
    return payloads;
}

TEST(Frame, IsABigEndianLengthThenThePayload) {
    EXPECT_EQ(EncodeFrame("abc"), "\x00\x00\x00\x03"s + "abc");
    const std::string big(0x010203, 'b');
    // A 0x010203-byte payload gives three distinct non-zero length bytes, so each one is checked
    // in its position.
    EXPECT_EQ(EncodeFrame(big), "\x00\x01\x02\x03"s + big);
}

TEST(Frame, EncipheredFrameCountsTheEncipheredBytes) {
    TrafficCipher cipher("frame key");
    const std::string payload = EncodeMessage(CodedMessage{3001, "S1234;pw;QV3STUD;1,400"});
    const std::string frame = EncodeFrame(payload, &cipher);
    const std::string body = frame.substr(kFrameHeaderSize);
    // The header counts the enciphered body, not the plaintext payload, since it is compared
    // against body.size().
    EXPECT_EQ(frame.substr(0, kFrameHeaderSize), Header(static_cast<std::uint32_t>(body.size())));
    EXPECT_EQ(body, cipher.Encrypt(payload));
    // The plaintext user text must not show through the enciphered body.
    EXPECT_EQ(body.find("S1234"), std::string::npos);
}

TEST(FrameDecoder, SeveralFramesInOneRead) {
    const std::vector<std::string> payloads = {"one", "two", std::string(1000, 'x'), "\0\1"s};
    std::string stream;
    for (const auto& p : payloads) stream += EncodeFrame(p);
    FrameDecoder decoder;
    decoder.Feed(stream);
    EXPECT_EQ(Drain(decoder), payloads);
    EXPECT_EQ(decoder.buffered(), 0u);
    std::string payload;
    // Once the buffer is drained, Next keeps answering kNeedMore and gives back neither a stale
    // frame nor an error.
    EXPECT_EQ(decoder.Next(payload), Status::kNeedMore);
}

TEST(FrameDecoder, FrameSplitAcrossManyReads) {
    TrafficCipher split_cipher("split");
    // The body runs once without a cipher and once with one, and the decoder must be given the
    // same cipher as the encoder.
    const TrafficCipher* const ciphers[] = {nullptr, &split_cipher};
    for (const TrafficCipher* cipher : ciphers) {
        const std::string payload = EncodeMessage(OpenRequest{5, "select ID from STUD where ID=:id", {{"id", "S1"s}}});
        const std::string frame = EncodeFrame(payload, cipher);
        FrameDecoder decoder(kDefaultMaxFramePayload, cipher);
        std::string out;
        // Feeds every byte but the last one at a time, so every partial header and partial body
        // must give kNeedMore.
        for (std::size_t i = 0; i + 1 < frame.size(); ++i) {
            decoder.Feed(frame.substr(i, 1));
            ASSERT_EQ(decoder.Next(out), Status::kNeedMore) << "after byte " << i;
        }
        decoder.Feed(frame.substr(frame.size() - 1));
        ASSERT_EQ(decoder.Next(out), Status::kFrame);
        EXPECT_EQ(out, payload);
    }
}

TEST(FrameDecoder, ManySmallFramesInOddChunksComeOutInOrder) {
    TrafficCipher cipher("chunks");
    const TrafficCipher* const ciphers[] = {nullptr, &cipher};
    for (const TrafficCipher* c : ciphers) {
        std::string stream;
        for (int i = 0; i < 500; ++i) stream += EncodeMessageFrame(CodedMessage{i, std::string(i % 40, 'm')}, c);
        FrameDecoder decoder(kDefaultMaxFramePayload, c);
        std::vector<std::string> payloads;
        // Frame sizes vary with i % 40, so 7-byte chunks cut through headers and bodies at varying
        // points, and substr clamps the last, shorter chunk.
        for (std::size_t at = 0; at < stream.size(); at += 7) {
            decoder.Feed(std::string_view(stream).substr(at, 7));
            // Drains after each Feed because one chunk can complete several small frames.
            for (auto& p : Drain(decoder)) payloads.push_back(std::move(p));
        }
        ASSERT_EQ(payloads.size(), 500u);
        for (int i = 0; i < 500; ++i) {
            const DecodedMessage decoded = DecodeMessage(payloads[i]);
            ASSERT_TRUE(decoded) << decoded.error.text;
            EXPECT_TRUE((*decoded.message == Message{CodedMessage{i, std::string(i % 40, 'm')}})) << i;
        }
        EXPECT_EQ(decoder.buffered(), 0u);
    }
}

TEST(FrameDecoder, PayloadOfExactlyTheLimitIsAccepted) {
    // The limit is inclusive: a 100-byte payload is accepted, while the case with 101 below is
    // refused.
    FrameDecoder decoder(100);
    decoder.Feed(EncodeFrame(std::string(100, 'l')));
    std::string out;
    EXPECT_EQ(decoder.Next(out), Status::kFrame);
    EXPECT_EQ(out.size(), 100u);
}

TEST(FrameDecoder, BadHeadersFailBeforeThePayloadArrives) {
    TrafficCipher cipher("headers");
    struct Case {
        const char* what;
        std::string header;
        const TrafficCipher* cipher;
        WireErrorCode code;
    };
    // Each case feeds only a header. With a cipher, a nonzero length can still be refused: 15 and
    // 17 both give kBadCipherLength.
    const Case cases[] = {
        {"zero length", Header(0), nullptr, WireErrorCode::kEmptyFrame},
        {"one above the limit", Header(101), nullptr, WireErrorCode::kFrameTooLarge},
        {"largest length", Header(0xffffffffu), nullptr, WireErrorCode::kFrameTooLarge},
        {"enciphered zero length", Header(0), &cipher, WireErrorCode::kEmptyFrame},
        {"enciphered partial block", Header(17), &cipher, WireErrorCode::kBadCipherLength},
        {"enciphered short block", Header(15), &cipher, WireErrorCode::kBadCipherLength},
    };
    for (const Case& c : cases) {
        FrameDecoder decoder(100, c.cipher);
        decoder.Feed(c.header);
        // The sentinel shows that Next leaves its output argument unchanged on error.
        std::string out = "untouched";
        EXPECT_EQ(decoder.Next(out), Status::kError) << c.what;
        EXPECT_EQ(decoder.error().code, c.code) << c.what;
        EXPECT_FALSE(decoder.error().text.empty()) << c.what;
        EXPECT_EQ(out, "untouched") << c.what;
        // On error the decoder throws away what it had buffered.
        EXPECT_EQ(decoder.buffered(), 0u) << c.what;

        // The error lasts: a good frame afterwards is not read.
        decoder.Feed(EncodeFrame("fine", c.cipher));
        EXPECT_EQ(decoder.Next(out), Status::kError) << c.what;
        EXPECT_EQ(decoder.buffered(), 0u) << c.what;
    }
}

TEST(FrameDecoder, GoodFramesBeforeABadOneAreStillDelivered) {
    FrameDecoder decoder(100);
    // The third header claims 5000 bytes, above the limit of 100, but only four bytes follow it.
    // The size check therefore has to work from the header alone.
    decoder.Feed(EncodeFrame("first") + EncodeFrame("second") + Header(5000) + "junk");
    std::string out;
    ASSERT_EQ(decoder.Next(out), Status::kFrame);
    EXPECT_EQ(out, "first");
    ASSERT_EQ(decoder.Next(out), Status::kFrame);
    EXPECT_EQ(out, "second");
    // The error only shows up after both earlier frames have been handed out.
    EXPECT_EQ(decoder.Next(out), Status::kError);
    EXPECT_EQ(decoder.error().code, WireErrorCode::kFrameTooLarge);
}

TEST(FrameDecoder, EncipheredMessagesRoundTripThroughFrames) {
    TrafficCipher cipher("round trip");
    // EncodeMessageFrame encodes the message and frames it in one call, so the decoder's payload
    // goes straight into DecodeMessage.
    const Message sent = LoginRequest{1, "QV3STUD", "1,400", "S1234", "secret", {{"MYVERSION", "1,400"}}};
    FrameDecoder decoder(kDefaultMaxFramePayload, &cipher);
    decoder.Feed(EncodeMessageFrame(sent, &cipher));
    std::string payload;
    ASSERT_EQ(decoder.Next(payload), Status::kFrame);
    const DecodedMessage decoded = DecodeMessage(payload);
    ASSERT_TRUE(decoded) << decoded.error.text;
    EXPECT_TRUE(*decoded.message == sent);
}

}  // namespace
}  // namespace velmora::wire
