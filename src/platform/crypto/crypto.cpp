/*
 * Wraps libcrypto calls in bool-returning functions and converts bytes to and from Base64. Both
 * AES directions share RunCipher, which owns the context, sizes the output and discards it on
 * failure. Sizes are checked before they are narrowed to the int parameters the library takes.
 */
#include "platform/crypto/crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <climits>
#include <memory>

namespace rl {

namespace {
struct CipherCtxFree {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree>;

// Clears out first, so every failure leaves it empty. out must not be the vector that in points
// into, since clearing and resizing would disturb the input.
bool RunCipher(bool encrypt, const uint8_t* key, const uint8_t* iv, const uint8_t* in, size_t inSize, Bytes& out) {
    out.clear();
    // Leaves room for one block of padding, so the total output length also fits in an int.
    if (inSize > static_cast<size_t>(INT_MAX) - Crypto::kAesBlockSize) return false;
    CipherCtx ctx(EVP_CIPHER_CTX_new());
    if (!ctx) return false;
    if (EVP_CipherInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, key, iv, encrypt ? 1 : 0) != 1) return false;
    EVP_CIPHER_CTX_set_padding(ctx.get(), 1);  // PKCS#7
    // Padding adds 1 to 16 bytes: 5 bytes of plain text become 16, and 16 become 32. The vector is
    // cut to the real length afterwards.
    out.resize(inSize + Crypto::kAesBlockSize);
    int written = 0, tail = 0;
    if (EVP_CipherUpdate(ctx.get(), out.data(), &written, in, static_cast<int>(inSize)) != 1 ||
        EVP_CipherFinal_ex(ctx.get(), out.data() + written, &tail) != 1) {
        // When decrypting, plain text may already be in the buffer by the time the final step
        // rejects the padding, so it is erased before being dropped.
        Crypto::Wipe(out.data(), out.size());
        out.clear();
        return false;
    }
    out.resize(static_cast<size_t>(written + tail));
    return true;
}

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int DecodeChar(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}
}  // namespace

bool Crypto::SecureRandom(uint8_t* out, size_t size) {
    if (size > static_cast<size_t>(INT_MAX)) return false;
    return RAND_bytes(out, static_cast<int>(size)) == 1;
}

bool Crypto::HmacSha256(const uint8_t* key, size_t keySize, const uint8_t* data, size_t dataSize,
                        uint8_t out[kHmacSha256Size]) {
    if (keySize > static_cast<size_t>(INT_MAX)) return false;
    unsigned int len = 0;
    // HMAC() with a caller buffer keeps no state of its own between calls.
    static const uint8_t kEmpty = 0;
    // Empty data may come as a null pointer with size 0; the library then gets a valid address
    // from which nothing is read.
    if (!HMAC(EVP_sha256(), key, static_cast<int>(keySize), data ? data : &kEmpty, dataSize, out, &len)) return false;
    return len == kHmacSha256Size;
}

bool Crypto::AesCbcEncrypt(const uint8_t* key, const uint8_t* iv, const uint8_t* plain, size_t plainSize, Bytes& out) {
    static const uint8_t kEmpty = 0;
    return RunCipher(true, key, iv, plain ? plain : &kEmpty, plainSize, out);
}

bool Crypto::AesCbcDecrypt(const uint8_t* key, const uint8_t* iv, const uint8_t* cipher, size_t cipherSize, Bytes& out) {
    // Padded cipher text has at least one block, so empty input is refused here along with partial
    // blocks.
    if (cipherSize == 0 || cipherSize % kAesBlockSize != 0) {
        out.clear();
        return false;
    }
    return RunCipher(false, key, iv, cipher, cipherSize, out);
}

std::string Crypto::Base64Encode(const uint8_t* data, size_t size) {
    std::string out;
    // Rounds up to whole groups of three: 4 bytes need 2 groups, hence 8 characters.
    out.reserve((size + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= size; i += 3) {
        uint32_t v = (uint32_t{data[i]} << 16) | (uint32_t{data[i + 1]} << 8) | data[i + 2];
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    // One leftover byte fills two characters, the second padded with zero bits: 0x4D splits into
    // 19 and 16, giving "TQ==".
    if (size - i == 1) {
        uint32_t v = uint32_t{data[i]} << 16;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += "==";
    } else if (size - i == 2) {
        uint32_t v = (uint32_t{data[i]} << 16) | (uint32_t{data[i + 1]} << 8);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

// Empty text decodes to empty output and succeeds. On false, out may still hold bytes from earlier
// groups, so use it only on true.
bool Crypto::Base64Decode(std::string_view text, Bytes& out) {
    out.clear();
    if (text.size() % 4 != 0) return false;
    out.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        int pad = 0;
        // Padding is recognised in the last group only; an "=" anywhere else reaches DecodeChar
        // and fails.
        if (last && text[i + 3] == '=') pad = text[i + 2] == '=' ? 2 : 1;
        uint32_t v = 0;
        for (int k = 0; k < 4; ++k) {
            int d = 0;
            if (k >= 4 - pad) {
                if (text[i + static_cast<size_t>(k)] != '=') return false;
            } else {
                d = DecodeChar(text[i + static_cast<size_t>(k)]);
                if (d < 0) return false;
            }
            // Padding counts as zero bits. "TQ==" gives 0x4D0000 and yields 0x4D, while "TR=="
            // gives 0x4D1000 and is refused below.
            v = (v << 6) | static_cast<uint32_t>(d);
        }
        // Bits below the padding must be zero, so each byte string has exactly one text.
        if ((pad == 2 && (v & 0xFFFFu) != 0) || (pad == 1 && (v & 0xFFu) != 0)) return false;
        out.push_back(static_cast<uint8_t>(v >> 16));
        if (pad < 2) out.push_back(static_cast<uint8_t>(v >> 8));
        if (pad < 1) out.push_back(static_cast<uint8_t>(v));
    }
    return true;
}

void Crypto::Wipe(void* data, size_t size) {
    if (data && size) OPENSSL_cleanse(data, size);
}

}  // namespace rl
