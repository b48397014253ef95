// Traffic cipher of the enciphered server ports: AES-128 in ECB mode over the
// raw bytes of each message, with our own padding rules on top.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace velmora::wire {

// Raised for a refused key text, a refused input or an OpenSSL failure.
class CipherError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr std::size_t kCipherBlockSize = 16;
inline constexpr int kFirstEncipheredPort = 7771;
inline constexpr int kLastEncipheredPort = 7779;

// Traffic is enciphered (both ways) exactly on ports 7771..7779.
bool PortIsEnciphered(int port);
// The connection's encryption mode: 2 on an enciphered port, otherwise 0.
int EncModeForPort(int port);

// The key text is stored scrambled (configuration values `cipher_key` and
// `QV3EP_ASTA_CipherKey`); character i, counted from 1, is XOR (i mod 15).
// The operation is its own inverse.
std::string UnscrambleKeyText(std::string_view scrambled);

using CipherKey = std::array<std::uint8_t, kCipherBlockSize>;

// Folds a key text of 1..255 bytes into the 16-byte AES key: byte k of the
// text is XORed into key byte k mod 16. Throws CipherError otherwise.
CipherKey FoldKeyText(std::string_view key_text);

// Encrypt: appends n = 16 - len % 16 bytes of value n (1..16) and enciphers
// every block on its own. Decrypt: deciphers every block, then removes v
// bytes when the last byte v is 1..16, otherwise only the last byte.
// Empty input gives empty output both ways.
//
// Thread safety: all operations are const and may run concurrently on one
// object. Each call borrows an OpenSSL context, keyed once, from a small
// pool kept by the object (one context per call running at the same time);
// nothing is allocated per block. A moved-from cipher may only be assigned
// to or destroyed.
class TrafficCipher {
public:
    explicit TrafficCipher(std::string_view key_text);
    ~TrafficCipher();
    TrafficCipher(const TrafficCipher&) = delete;
    TrafficCipher& operator=(const TrafficCipher&) = delete;
    TrafficCipher(TrafficCipher&&) noexcept;
    TrafficCipher& operator=(TrafficCipher&&) noexcept;

    std::string Encrypt(std::string_view plain) const;
    // Throws CipherError "Rijndael: Input not valid - too short" below 16
    // bytes and "Rijndael: Input not valid - length is not a multiple of 16".
    std::string Decrypt(std::string_view enciphered) const;

private:
    class ContextPool;
    std::unique_ptr<ContextPool> encrypt_pool_;
    std::unique_ptr<ContextPool> decrypt_pool_;
};

}  // namespace velmora::wire
