#pragma once
// Protects the save file's JSON: AES-256-CBC under one key and an HMAC-SHA256 seal under
// another, as the one-line text "PRS1:" + Base64(vector | cipher text | seal). The two
// keys come from two 32-byte tables and two labels kept in a setting (the "Save
// Protection" asset, or the file named by $ROADLOOM_SAVE_PROTECTION for a deployment);
// they are never logged.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rl {

enum class ReadResult { Valid = 0, PlainJson = 1, Tampered = 2 };

class SaveProtector {
public:
    static constexpr std::string_view kPrefix = "PRS1:";
    static constexpr std::string_view kFormatTag = "PRS1";
    static constexpr size_t kIvSize = 16;
    static constexpr size_t kSealSize = 32;

    // Encrypts and seals. Throws std::runtime_error when it cannot (no usable keys, a
    // library failure); the save reports it.
    std::string Protect(const std::string& json);
    // Never throws: every problem is Tampered with no JSON.
    ReadResult TryRead(const std::string* text, std::optional<std::string>& json);
    ReadResult TryRead(const std::string& text, std::optional<std::string>& json) { return TryRead(&text, json); }
    static bool LooksProtected(const std::string* text);
    // Derives the keys once per process; false when the setting gave no usable keys.
    bool EnsureKeys();
    std::array<uint8_t, kSealSize> ComputeSeal(const uint8_t* iv, const uint8_t* cipher, size_t cipherSize);
    // Looks at every byte; the time does not depend on where the first difference lies.
    static bool SameBytes(const uint8_t* a, size_t aSize, const uint8_t* b, size_t bSize);

    SaveProtector();
    // The key bytes are wiped as the keys go.
    ~SaveProtector();
    SaveProtector(const SaveProtector&) = delete;
    SaveProtector& operator=(const SaveProtector&) = delete;

    struct Keys;  // the derived keys (save_protector.cpp)

private:
    std::unique_ptr<Keys> keys_;
};

}  // namespace rl
