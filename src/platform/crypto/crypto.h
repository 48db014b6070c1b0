#pragma once
// Cryptographic primitives for the game (OpenSSL's libcrypto stays behind this header):
// AES-256-CBC with PKCS#7 padding, HMAC-SHA256, secure random bytes, Base64 and wiping.
// Every call makes its own cipher or MAC context and frees it before returning.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rl {

using Bytes = std::vector<uint8_t>;

class Crypto {
public:
    static constexpr size_t kAesKeySize = 32;
    static constexpr size_t kAesBlockSize = 16;
    static constexpr size_t kHmacSha256Size = 32;

    // Fills out with bytes from the system's cryptographically secure generator.
    static bool SecureRandom(uint8_t* out, size_t size);
    // MAC of data under key; false only if the library fails.
    static bool HmacSha256(const uint8_t* key, size_t keySize, const uint8_t* data, size_t dataSize,
                           uint8_t out[kHmacSha256Size]);
    // AES-256-CBC with PKCS#7 padding. key is 32 bytes, iv 16. Decrypt is false for a
    // cipher text that is not whole blocks or whose padding does not check out.
    static bool AesCbcEncrypt(const uint8_t* key, const uint8_t* iv, const uint8_t* plain, size_t plainSize, Bytes& out);
    static bool AesCbcDecrypt(const uint8_t* key, const uint8_t* iv, const uint8_t* cipher, size_t cipherSize, Bytes& out);

    // Standard alphabet with "=" padding and no line breaks.
    static std::string Base64Encode(const uint8_t* data, size_t size);
    // Strict: only the standard alphabet, length a multiple of 4, padding only at the end.
    static bool Base64Decode(std::string_view text, Bytes& out);

    // Zeroes memory in a way the optimiser cannot drop.
    static void Wipe(void* data, size_t size);
};

}  // namespace rl
