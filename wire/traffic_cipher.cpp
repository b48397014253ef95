/*
 * Implements the traffic cipher: a key text is folded into a 16-byte AES-128 key, which keys two
 * pools of OpenSSL ECB contexts, one for each direction. Encrypt pads the input to whole blocks
 * and runs the body and the padded last block through a borrowed context. Decrypt runs every block
 * back and strips the padding. Each call takes a context from its pool under a mutex, creating one
 * when none is free, and returns it when done, so concurrent calls never share a context.
 */
#include "wire/traffic_cipher.h"

#include <openssl/err.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

namespace velmora::wire {

namespace {

constexpr std::size_t kMaxKeyTextBytes = 255;
// EVP takes int lengths; big texts go through in whole-block chunks.
constexpr std::size_t kMaxChunk = std::size_t{1} << 30;

// Appends the first queued OpenSSL error, if any, then clears the queue so that a later failure
// does not report a stale error.
[[noreturn]] void ThrowOpenSslError(const char* what) {
    std::string text = std::string("Rijndael: ") + what;
    if (unsigned long code = ERR_get_error(); code != 0) {
        char buffer[256];
        ERR_error_string_n(code, buffer, sizeof buffer);
        text += ": ";
        text += buffer;
    }
    ERR_clear_error();
    throw CipherError(text);
}

}  // namespace

// Both ends are inclusive: 7771 and 7779 are enciphered, 7780 is not.
bool PortIsEnciphered(int port) { return port >= kFirstEncipheredPort && port <= kLastEncipheredPort; }

int EncModeForPort(int port) { return PortIsEnciphered(port) ? 2 : 0; }

std::string UnscrambleKeyText(std::string_view scrambled) {
    std::string text(scrambled);
    // Byte i is XORed with (i + 1) mod 15, so the 15th, 30th, ... bytes stay unchanged and the XOR
    // value runs 1..14, then restarts.
    for (std::size_t i = 0; i < text.size(); ++i) {
        text[i] = static_cast<char>(static_cast<unsigned char>(text[i]) ^ ((i + 1) % 15));
    }
    return text;
}

CipherKey FoldKeyText(std::string_view key_text) {
    if (key_text.empty() || key_text.size() > kMaxKeyTextBytes) {
        throw CipherError("Rijndael: Key must be between 1 and 255 bytes");
    }
    CipherKey key{};
    // E.g. with a 20-byte text, bytes 16..19 are XORed over key bytes 0..3; a text under 16 bytes
    // leaves the later key bytes zero.
    for (std::size_t k = 0; k < key_text.size(); ++k) {
        key[k % kCipherBlockSize] ^= static_cast<std::uint8_t>(key_text[k]);
    }
    return key;
}

// Contexts keyed once for one direction. ECB with padding off keeps no state
// between whole-block updates, so a context can serve any number of calls.
class TrafficCipher::ContextPool {
public:
    ContextPool(const CipherKey& key, bool encrypt) : key_(key), encrypt_(encrypt) {
        // The first context is parked in the pool, so a bad OpenSSL set-up throws from the
        // constructor.
        Release(Create());  // fail early on a broken OpenSSL set-up
    }
    ~ContextPool() {
        for (EVP_CIPHER_CTX* context : free_) EVP_CIPHER_CTX_free(context);
    }
    ContextPool(const ContextPool&) = delete;
    ContextPool& operator=(const ContextPool&) = delete;

    // Runs whole blocks from `in` to `out` (may be the same buffer).
    void Run(const unsigned char* in, unsigned char* out, std::size_t length) {
        // The guard returns the context to the pool even when an update throws.
        EVP_CIPHER_CTX* context = Acquire();
        struct Return {
            ContextPool* pool;
            EVP_CIPHER_CTX* context;
            ~Return() { pool->Release(context); }
        } give_back{this, context};
        while (length > 0) {
            // kMaxChunk is a multiple of 16, so each chunk stays whole blocks and its length fits
            // in int.
            const std::size_t chunk = std::min(length, kMaxChunk);
            int written = 0;
            const int ok = encrypt_ ? EVP_EncryptUpdate(context, out, &written, in, static_cast<int>(chunk))
                                    : EVP_DecryptUpdate(context, out, &written, in, static_cast<int>(chunk));
            // With padding off, an update of whole blocks must write exactly its input length.
            if (ok != 1 || static_cast<std::size_t>(written) != chunk) ThrowOpenSslError("cipher update failed");
            in += chunk;
            out += chunk;
            length -= chunk;
        }
    }

private:
    EVP_CIPHER_CTX* Create() const {
        EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
        if (context == nullptr) ThrowOpenSslError("cannot create a cipher context");
        const int ok = encrypt_ ? EVP_EncryptInit_ex(context, EVP_aes_128_ecb(), nullptr, key_.data(), nullptr)
                                : EVP_DecryptInit_ex(context, EVP_aes_128_ecb(), nullptr, key_.data(), nullptr);
        if (ok != 1 || EVP_CIPHER_CTX_set_padding(context, 0) != 1) {
            EVP_CIPHER_CTX_free(context);
            ThrowOpenSslError("cannot set up AES-128");
        }
        return context;
    }

    EVP_CIPHER_CTX* Acquire() {
        {
            std::lock_guard lock(mutex_);
            if (!free_.empty()) {
                EVP_CIPHER_CTX* context = free_.back();
                free_.pop_back();
                return context;
            }
        }
        return Create();
    }

    void Release(EVP_CIPHER_CTX* context) noexcept {
        std::lock_guard lock(mutex_);
        // If the vector cannot grow, the context is freed rather than leaked, which keeps Release
        // noexcept for the guard's destructor.
        try {
            free_.push_back(context);
        } catch (...) {
            EVP_CIPHER_CTX_free(context);
        }
    }

    const CipherKey key_;
    const bool encrypt_;
    std::mutex mutex_;
    std::vector<EVP_CIPHER_CTX*> free_;
};

TrafficCipher::TrafficCipher(std::string_view key_text) {
    CipherKey key = FoldKeyText(key_text);
    encrypt_pool_ = std::make_unique<ContextPool>(key, true);
    decrypt_pool_ = std::make_unique<ContextPool>(key, false);
    // Each pool keeps its own copy of the key; this local copy is wiped once both pools are built.
    OPENSSL_cleanse(key.data(), key.size());
}

TrafficCipher::~TrafficCipher() = default;
TrafficCipher::TrafficCipher(TrafficCipher&&) noexcept = default;
TrafficCipher& TrafficCipher::operator=(TrafficCipher&&) noexcept = default;

std::string TrafficCipher::Encrypt(std::string_view plain) const {
    if (plain.empty()) return {};
    // E.g. 20 bytes give whole = 16, pad = 12 and 32 bytes of output; a 32-byte input gives pad =
    // 16, so a padding block is always added.
    const std::size_t whole = plain.size() - plain.size() % kCipherBlockSize;
    const std::size_t pad = kCipherBlockSize - plain.size() % kCipherBlockSize;
    std::string out(whole + kCipherBlockSize, '\0');
    auto* out_bytes = reinterpret_cast<unsigned char*>(out.data());

    // The last block holds the 0..15 leftover plain bytes, then pad bytes that each hold the value
    // pad.
    unsigned char last[kCipherBlockSize];
    std::memcpy(last, plain.data() + whole, kCipherBlockSize - pad);
    std::memset(last + (kCipherBlockSize - pad), static_cast<int>(pad), pad);

    encrypt_pool_->Run(reinterpret_cast<const unsigned char*>(plain.data()), out_bytes, whole);
    encrypt_pool_->Run(last, out_bytes + whole, kCipherBlockSize);
    return out;
}

std::string TrafficCipher::Decrypt(std::string_view enciphered) const {
    if (enciphered.empty()) return {};
    if (enciphered.size() < kCipherBlockSize) throw CipherError("Rijndael: Input not valid - too short");
    if (enciphered.size() % kCipherBlockSize != 0) {
        throw CipherError("Rijndael: Input not valid - length is not a multiple of 16");
    }
    std::string out(enciphered.size(), '\0');
    decrypt_pool_->Run(reinterpret_cast<const unsigned char*>(enciphered.data()),
                       reinterpret_cast<unsigned char*>(out.data()), out.size());
    // Lenient unpadding: a last byte outside 1..16 drops just that byte.
    const auto last = static_cast<unsigned char>(out.back());
    // E.g. a last byte of 12 removes 12 bytes; a last byte of 0 or 200 removes just one.
    std::size_t remove = (last >= 1 && last <= kCipherBlockSize) ? last : 1;
    remove = std::min(remove, out.size());
    out.resize(out.size() - remove);
    return out;
}

}  // namespace velmora::wire
