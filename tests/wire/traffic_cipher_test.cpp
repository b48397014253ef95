/*
 * Tests TrafficCipher against AES-128 run straight through OpenSSL, pinning its exact format. The
 * key text is folded into 16 bytes, and each 16-byte block is enciphered alone with no chaining.
 * Non-empty text always gains padding, and Decrypt unpads leniently from the last block only. Bad
 * lengths and key sizes throw CipherError with fixed texts. Further tests cover the enciphered
 * port range, key-text unscrambling and the scrambled key held by the shipped server and client
 * settings.
 */
#include "wire/traffic_cipher.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <array>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

namespace velmora::wire {
namespace {

// Two hex digits per byte; an odd trailing digit is ignored, and std::stoi throws on a pair that
// is not hex.
std::string FromHex(std::string_view hex) {
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    }
    return bytes;
}

// Lowercase, high nibble first; comparing hex strings makes a failure print readable bytes.
std::string ToHex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char c : bytes) {
        hex.push_back(kDigits[c >> 4]);
        hex.push_back(kDigits[c & 15]);
    }
    return hex;
}

// One AES-128 block straight through OpenSSL, independent of TrafficCipher.
std::string RawAesBlock(std::string_view key, std::string_view block) {
    // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
    // returning void.
    EXPECT_EQ(key.size(), 16u);
    EXPECT_EQ(block.size(), 16u);
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    std::string out(16, '\0');
    int written = 0;
    EXPECT_EQ(EVP_EncryptInit_ex(context, EVP_aes_128_ecb(), nullptr,
                                 reinterpret_cast<const unsigned char*>(key.data()), nullptr),
              1);
    // With padding off, one block in gives exactly one block out, so callers control every byte.
    EVP_CIPHER_CTX_set_padding(context, 0);
    EXPECT_EQ(EVP_EncryptUpdate(context, reinterpret_cast<unsigned char*>(out.data()), &written,
                                reinterpret_cast<const unsigned char*>(block.data()), 16),
              1);
    EXPECT_EQ(written, 16);
    EVP_CIPHER_CTX_free(context);
    return out;
}

const std::string kFipsKey = FromHex("000102030405060708090a0b0c0d0e0f");
const std::string kFipsPlain = FromHex("00112233445566778899aabbccddeeff");
const std::string kFipsCipher = FromHex("69c4e0d86a7b0430d8cdb78070b4c55a");

TEST(TrafficCipher, SixteenByteKeyTextIsTheAesKeyItself) {
    // FIPS-197 appendix C.1: the first block of Encrypt is the known answer.
    TrafficCipher cipher(kFipsKey);
    // A 16-byte key text folds to itself, so block one is plain AES of the FIPS plaintext; the
    // total is 32 because a full block gains a whole padding block.
    const std::string enciphered = cipher.Encrypt(kFipsPlain);
    ASSERT_EQ(enciphered.size(), 32u);
    EXPECT_EQ(ToHex(enciphered.substr(0, 16)), ToHex(kFipsCipher));
}

TEST(TrafficCipher, FullBlockGetsAWholeBlockOfPaddingSixteen) {
    TrafficCipher cipher(kFipsKey);
    const std::string enciphered = cipher.Encrypt("0123456789abcdef");
    ASSERT_EQ(enciphered.size(), 32u);
    EXPECT_EQ(ToHex(enciphered.substr(0, 16)), ToHex(RawAesBlock(kFipsKey, "0123456789abcdef")));
    // The padding block enciphers exactly as it does alone, so nothing chains it to the first
    // block.
    EXPECT_EQ(ToHex(enciphered.substr(16)), ToHex(RawAesBlock(kFipsKey, std::string(16, '\x10'))));
}

TEST(TrafficCipher, ShortTextIsPaddedWithItsPadCount) {
    TrafficCipher cipher(kFipsKey);
    const std::string enciphered = cipher.Encrypt("abc");
    ASSERT_EQ(enciphered.size(), 16u);
    // Three bytes need 13 more to fill the block, and each pad byte holds that count, 0x0d.
    EXPECT_EQ(ToHex(enciphered), ToHex(RawAesBlock(kFipsKey, "abc" + std::string(13, '\x0d'))));
}

TEST(TrafficCipher, RoundTripsEveryLengthUpTo100) {
    TrafficCipher cipher("a key text");
    for (std::size_t length = 0; length <= 100; ++length) {
        std::string plain;
        for (std::size_t i = 0; i < length; ++i) plain.push_back(static_cast<char>((i * 37 + length) & 0xff));
        const std::string enciphered = cipher.Encrypt(plain);
        // Lengths 1 to 15 give 16, 16 gives 32 and 100 gives 112: a multiple of 16 gains a whole
        // block, while empty text gains none.
        const std::size_t expected_size = length == 0 ? 0 : (length / 16 + 1) * 16;
        EXPECT_EQ(enciphered.size(), expected_size) << "length " << length;
        EXPECT_EQ(cipher.Decrypt(enciphered), plain) << "length " << length;
    }
}

TEST(TrafficCipher, EmptyTextStaysEmptyBothWays) {
    TrafficCipher cipher("k");
    // Empty input escapes padding, and Decrypt accepts it although other lengths under 16 are
    // refused.
    EXPECT_EQ(cipher.Encrypt(""), "");
    EXPECT_EQ(cipher.Decrypt(""), "");
}

TEST(TrafficCipher, LenientUnpaddingRemovesOneByteForAnOutOfRangeLastByte) {
    TrafficCipher cipher(kFipsKey);
    struct Case {
        unsigned char last;
        std::size_t kept;
    };
    // A last byte of 1 to 16 is taken as a count and drops that many bytes; any other value drops
    // one. The other pad bytes are never checked: 0x05 drops five bytes though four of them are
    // letters.
    const Case cases[] = {{0x00, 15}, {0x11, 15}, {0xff, 15}, {0x01, 15}, {0x10, 0}, {0x05, 11}};
    for (const Case& c : cases) {
        std::string block = "ABCDEFGHIJKLMNO";
        block.push_back(static_cast<char>(c.last));
        const std::string plain = cipher.Decrypt(RawAesBlock(kFipsKey, block));
        EXPECT_EQ(plain, block.substr(0, c.kept)) << "last byte " << int(c.last);
    }
    // The FIPS plaintext ends in 0xff: deciphering its block alone drops one byte.
    EXPECT_EQ(ToHex(cipher.Decrypt(kFipsCipher)), ToHex(kFipsPlain.substr(0, 15)));
}

TEST(TrafficCipher, PaddingIsOnlyReadFromTheLastBlock) {
    TrafficCipher cipher(kFipsKey);
    // Two blocks, the last ending in 16: the whole last block goes, the first stays.
    const std::string first = "first block 0123";
    const std::string enciphered = RawAesBlock(kFipsKey, first) + RawAesBlock(kFipsKey, std::string(16, '\x10'));
    EXPECT_EQ(cipher.Decrypt(enciphered), first);
}

TEST(TrafficCipher, RefusesBadInputWithItsOwnText) {
    TrafficCipher cipher("k");
    struct Case {
        std::string input;
        std::string message;
    };
    // Lengths 1 to 15 are too short and 17 or 47 are not multiples of 16; zero is absent because
    // it decrypts to empty text.
    const Case cases[] = {
        {std::string(1, 'x'), "Rijndael: Input not valid - too short"},
        {std::string(15, 'x'), "Rijndael: Input not valid - too short"},
        {std::string(17, 'x'), "Rijndael: Input not valid - length is not a multiple of 16"},
        {std::string(47, 'x'), "Rijndael: Input not valid - length is not a multiple of 16"},
    };
    for (const Case& c : cases) {
        try {
            cipher.Decrypt(c.input);
            ADD_FAILURE() << "accepted " << c.input.size() << " bytes";
        } catch (const CipherError& e) {
            EXPECT_EQ(std::string(e.what()), c.message) << c.input.size() << " bytes";
        }
    }
}

TEST(TrafficCipher, KeyTextMustHoldOneTo255Bytes) {
    // Sizes 0, 256 and 1000 throw in the constructor, while 1, 11 and 255 below round-trip.
    for (std::size_t size : {std::size_t{0}, std::size_t{256}, std::size_t{1000}}) {
        try {
            TrafficCipher cipher(std::string(size, 'k'));
            ADD_FAILURE() << "accepted a key text of " << size << " bytes";
        } catch (const CipherError& e) {
            EXPECT_STREQ(e.what(), "Rijndael: Key must be between 1 and 255 bytes");
        }
    }
    for (std::size_t size : {std::size_t{1}, std::size_t{11}, std::size_t{255}}) {
        TrafficCipher cipher(std::string(size, 'k'));
        EXPECT_EQ(cipher.Decrypt(cipher.Encrypt("hello")), "hello") << size;
    }
    static_assert(std::is_base_of_v<std::runtime_error, CipherError>);
}

TEST(TrafficCipher, FoldXorsTheKeyTextIntoSixteenBytes) {
    // Byte i of the key text is XORed into key byte i mod 16, so three bytes set the first three
    // and leave the rest zero.
    CipherKey expected_short{};
    expected_short[0] = 'a';
    expected_short[1] = 'b';
    expected_short[2] = 'c';
    EXPECT_EQ(FoldKeyText("abc"), expected_short);

    // Byte 16 lands on key byte 0 again.
    CipherKey expected_wrap{};
    for (int i = 0; i < 16; ++i) expected_wrap[i] = static_cast<std::uint8_t>(i);
    // kFipsKey holds 0x00 to 0x0f, and its seventeenth byte 'A' (0x41) folds onto byte 0.
    expected_wrap[0] ^= 0x41;
    EXPECT_EQ(FoldKeyText(kFipsKey + "A"), expected_wrap);

    // A text repeated twice cancels itself out.
    EXPECT_EQ(FoldKeyText(kFipsKey + kFipsKey), CipherKey{});

    // The fold is what the cipher uses: equal folds encipher alike.
    TrafficCipher twice(kFipsKey + kFipsKey);
    // That fold equals the key RawAesBlock gets here, and 15 bytes take one pad byte 0x01, so the
    // single output block must match.
    EXPECT_EQ(twice.Encrypt(std::string(15, 'z')), RawAesBlock(std::string(16, '\0'), std::string(15, 'z') + '\x01'));
    // A trailing zero byte XORs nothing in, so this text folds to kFipsKey and gives the FIPS
    // answer.
    TrafficCipher with_zero_tail(kFipsKey + std::string(1, '\0'));
    EXPECT_EQ(ToHex(with_zero_tail.Encrypt(kFipsPlain).substr(0, 16)), ToHex(kFipsCipher));
}

TEST(TrafficCipher, DifferentKeysDoNotRoundTrip) {
    TrafficCipher one("key one");
    TrafficCipher other("key two");
    const std::string text = "a message of some thirty bytes";
    // The 30-byte text enciphers to 32 bytes, a valid length, and lenient unpadding takes any last
    // byte, so the wrong key yields wrong text, not an exception.
    EXPECT_NE(other.Decrypt(one.Encrypt(text)), text);
}

TEST(TrafficCipher, SharedObjectWorksFromSeveralThreads) {
    // Const, so Encrypt and Decrypt must be callable on a const object; each thread counts into
    // its own failures slot, so no counter is shared.
    const TrafficCipher cipher("shared key");
    std::vector<std::thread> threads;
    std::array<int, 4> failures{};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&cipher, &failures, t] {
            for (int i = 0; i < 500; ++i) {
                const std::string text(static_cast<std::size_t>(i % 70), static_cast<char>('a' + t));
                if (cipher.Decrypt(cipher.Encrypt(text)) != text) ++failures[t];
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(failures, (std::array<int, 4>{}));
}

TEST(TrafficCipher, LargeTextRoundTrips) {
    TrafficCipher cipher("k");
    std::string text(1 << 20, '\0');
    for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>(i * 7);
    EXPECT_EQ(cipher.Decrypt(cipher.Encrypt(text)), text);
}

TEST(EncipheredPorts, SevenSevenSevenOneToNineOnly) {
    struct Case {
        int port;
        bool enciphered;
    };
    const Case cases[] = {{7768, false}, {7770, false}, {7771, true}, {7774, true},
                          {7779, true},  {7780, false}, {0, false},   {-7774, false}};
    for (const Case& c : cases) {
        // Only 7771 to 7779 inclusive are enciphered; EncModeForPort gives 2 for exactly those and
        // 0 for the rest, zero and negatives included.
        EXPECT_EQ(PortIsEnciphered(c.port), c.enciphered) << c.port;
        EXPECT_EQ(EncModeForPort(c.port), c.enciphered ? 2 : 0) << c.port;
    }
}

TEST(KeyText, UnscrambleXorsCharacterIWithIMod15) {
    EXPECT_EQ(UnscrambleKeyText(""), "");
    // Characters 1..16 of sixteen zero bytes give 1..14, 0, 1.
    std::string expected;
    for (int i = 1; i <= 16; ++i) expected.push_back(static_cast<char>(i % 15));
    EXPECT_EQ(UnscrambleKeyText(std::string(16, '\0')), expected);
    // '@' is 0x40, and XOR with positions 1, 2 and 3 gives 0x41 to 0x43.
    EXPECT_EQ(UnscrambleKeyText("@@@"), "ABC");
    // Scrambling is its own inverse.
    EXPECT_EQ(UnscrambleKeyText(UnscrambleKeyText("any text at all")), "any text at all");
}

// key = value (server) and NAME=VALUE (client) files; ';' and '#' comments.
std::map<std::string, std::string> ReadSettings(const std::string& path) {
    std::map<std::string, std::string> settings;
    std::ifstream in(path);
    // A missing file is reported but not fatal here; the empty map then fails the caller's ASSERT
    // on the key.
    EXPECT_TRUE(in) << path;
    auto trim = [](std::string s) {
        const auto first = s.find_first_not_of(" \t\r");
        const auto last = s.find_last_not_of(" \t\r");
        return first == std::string::npos ? std::string() : s.substr(first, last - first + 1);
    };
    // Lines are trimmed of spaces, tabs and CR, then split at the first '=', so values may hold
    // '='; names stay case-sensitive, and emplace keeps the first of duplicate names.
    for (std::string line; std::getline(in, line);) {
        line = trim(line);
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        const auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        settings.emplace(trim(line.substr(0, eq)), trim(line.substr(eq + 1)));
    }
    return settings;
}

TEST(KeyText, ShippedClientAndServerSettingsGiveTheSameElevenCharacterKey) {
    const auto server = ReadSettings(std::string(VELMORA_SOURCE_DIR) + "/config/velmora-server.conf");
    const auto client = ReadSettings(std::string(VELMORA_SOURCE_DIR) + "/config/NParams.dat");
    ASSERT_TRUE(server.count("cipher_key"));
    ASSERT_TRUE(client.count("QV3EP_ASTA_CipherKey"));
    // Both files must carry the same scrambled text under their own names; only after
    // UnscrambleKeyText is it the 11-byte key text.
    EXPECT_EQ(server.at("cipher_key"), client.at("QV3EP_ASTA_CipherKey"));

    const std::string key_text = UnscrambleKeyText(server.at("cipher_key"));
    EXPECT_EQ(key_text.size(), 11u);
    TrafficCipher cipher(key_text);
    EXPECT_EQ(cipher.Decrypt(cipher.Encrypt("3001 text")), "3001 text");
}

}  // namespace
}  // namespace velmora::wire
