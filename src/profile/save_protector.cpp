/*
 * Turns save JSON into a sealed, encrypted one-line text and back, using two keys derived from a
 * configured setting. Protect and TryRead both go through EnsureKeys, which runs DeriveKeys at the
 * first need and keeps the outcome in the shared Keys struct. Writing encrypts first and then
 * seals the result; reading checks the seal first and then decrypts. Protect reports failure by
 * throwing, whereas TryRead folds failures into ReadResult::Tampered.
 */
#include "profile/save_protector.h"

#include <cctype>
#include <cstdlib>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "platform/core/log.h"
#include "platform/crypto/crypto.h"
#include "platform/storage/asset_reader.h"
#include "platform/storage/files.h"
#include "platform/storage/resources.h"

namespace rl {

// ready has meaning once attempted is true. The key arrays are zero until DeriveKeys fills them,
// and are wiped again if it fails.
struct SaveProtector::Keys {
    bool attempted = false;
    bool ready = false;
    std::array<uint8_t, 32> encryptionKey{};
    std::array<uint8_t, 32> sealKey{};
};

namespace {

constexpr const char* kSettingAsset = "Save Protection";
constexpr const char* kSettingEnv = "ROADLOOM_SAVE_PROTECTION";

using Keys = SaveProtector::Keys;

// Gives 0 to 15, or -1 for any other character: 'b' is 98 - 97 + 10 = 11.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Two digits make one byte, high digit first: "1f" gives 1 * 16 + 15 = 31. On a bad digit the
// bytes before it are already in out, so the result counts only when this returns true.
bool ParseTable(const std::string& hex, std::array<uint8_t, 32>& out) {
    if (hex.size() != 64) return false;
    for (size_t i = 0; i < 32; ++i) {
        int hi = HexDigit(hex[2 * i]), lo = HexDigit(hex[2 * i + 1]);
        if (hi < 0 || lo < 0) return false;
        out[i] = static_cast<uint8_t>(hi * 16 + lo);
    }
    return true;
}

// Space (0x20) passes; an empty text, a tab or any byte of a multi-byte UTF-8 character fails.
bool IsAsciiLabel(const std::string& s) {
    if (s.empty()) return false;
    for (unsigned char c : s)
        if (c < 0x20 || c > 0x7e) return false;
    return true;
}

// Reads the setting and derives both keys. Values never reach a message: the warnings
// name the file and the field only.
bool DeriveKeys(Keys& k) {
    nlohmann::json root;
    std::string name = kSettingAsset;
    const char* env = std::getenv(kSettingEnv);
    // A variable that is set but empty counts as unset, so the asset is used. Once it names a
    // file, a problem with that file does not fall back to the asset.
    if (env && *env) {
        std::string text;
        name = env;
        if (!Files::ReadAllText(env, text)) {
            Log::Error(std::string("Save protection setting '") + env + "' (from " + kSettingEnv +
                       ") could not be read; saves stay unprotected and are not written.");
            return false;
        }
        try {
            root = nlohmann::json::parse(text);
        } catch (const std::exception& e) {
            // ParseProblem stands in for e.what(), because the JSON library's own message can
            // quote the text it last read.
            Log::Error(std::string("Save protection setting '") + env + "' is not valid JSON (" +
                       Resources::ParseProblem(e) + "); saves are not written.");
            return false;
        }
    } else {
        std::string problem;
        switch (Resources::ReadJson(kSettingAsset, root, problem)) {
            case AssetStatus::Loaded: break;
            case AssetStatus::Missing:
                Log::Error("Save protection setting \"Save Protection\" is missing (" + Resources::PathOf(kSettingAsset) +
                           "); saves are not written.");
                return false;
            case AssetStatus::Malformed:
                // The parse problem says where, never the text there (it may be a secret).
                Log::Error(problem + "; saves are not written.");
                return false;
        }
    }
    // Type problems are reported here, without the value, before the reader sees them.
    // The reader adds ".json" to the names it reports; a deployment's file has its own.
    std::string probeName = name;
    // "prod.json" is reported under the name "prod". A name that is just ".json" is left whole,
    // since cutting it would leave nothing.
    if (probeName.size() > 5 && probeName.compare(probeName.size() - 5, 5, ".json") == 0)
        probeName.resize(probeName.size() - 5);
    AssetReader probe(probeName, nlohmann::json::object());
    bool usable = root.is_object();
    if (!usable) probe.Warn("", "the top level is not an object");
    const char* fields[] = {"secretA", "secretB", "encryptionLabel", "sealLabel"};
    std::string values[4];
    // Ends at the first missing or non-text field, so one bad setting gives one warning here. The
    // later checks all test usable first and are skipped as well.
    for (int i = 0; usable && i < 4; ++i) {
        auto it = root.find(fields[i]);
        if (it == root.end() || !it->is_string()) {
            probe.Warn(fields[i], it == root.end() ? "is missing" : "is not a text");
            usable = false;
            continue;
        }
        values[i] = it->get<std::string>();
    }
    std::array<uint8_t, 32> a{}, b{};
    if (usable && !ParseTable(values[0], a)) usable = false, probe.Warn(fields[0], "must be 64 hexadecimal digits");
    if (usable && !ParseTable(values[1], b)) usable = false, probe.Warn(fields[1], "must be 64 hexadecimal digits");
    if (usable && (!IsAsciiLabel(values[2]) || !IsAsciiLabel(values[3]))) {
        usable = false;
        probe.Warn("encryptionLabel", "and sealLabel must be printable ASCII texts");
    }
    // Both keys are made from the same master, so the label is the one thing that separates them;
    // equal labels would give equal keys.
    if (usable && values[2] == values[3]) {
        usable = false;
        probe.Warn("sealLabel", "must differ from encryptionLabel");
    }
    if (!usable) {
        Log::Error("Save protection setting " + name + " is unusable; saves are not written.");
    } else {
        std::array<uint8_t, 32> master{};
        // Both tables are needed to form the master: bytes 0x0f and 0x05 give 0x0a. Changing
        // either table changes both keys, and saves sealed before then no longer match.
        for (size_t i = 0; i < 32; ++i) master[i] = a[i] ^ b[i];
        const auto& encLabel = values[2];
        const auto& sealLabel = values[3];
        usable = Crypto::HmacSha256(master.data(), master.size(), reinterpret_cast<const uint8_t*>(encLabel.data()),
                                    encLabel.size(), k.encryptionKey.data()) &&
                 Crypto::HmacSha256(master.data(), master.size(), reinterpret_cast<const uint8_t*>(sealLabel.data()),
                                    sealLabel.size(), k.sealKey.data());
        Crypto::Wipe(master.data(), master.size());
        if (!usable) Log::Error("Save protection keys could not be derived; saves are not written.");
    }
    Crypto::Wipe(a.data(), a.size());
    Crypto::Wipe(b.data(), b.size());
    // values holds copies, so the strings inside root need a wipe of their own; get_ref below
    // reaches those in place, where get would make another copy.
    for (auto& v : values) Crypto::Wipe(v.data(), v.size());
    if (root.is_object())
        for (const char* f : fields)
            if (auto it = root.find(f); it != root.end() && it->is_string()) {
                auto& s = it->get_ref<std::string&>();
                Crypto::Wipe(s.data(), s.size());
            }
    return usable;
}

// The cast matters: isspace is undefined for a negative char, which a non-ASCII byte can be.
bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

}  // namespace

// Constructor and destructor are defined here because unique_ptr needs the complete Keys type to
// create and delete it.
SaveProtector::SaveProtector() : keys_(std::make_unique<Keys>()) {}

SaveProtector::~SaveProtector() {
    Crypto::Wipe(keys_->encryptionKey.data(), keys_->encryptionKey.size());
    Crypto::Wipe(keys_->sealKey.data(), keys_->sealKey.size());
}

bool SaveProtector::EnsureKeys() {
    Keys& k = *keys_;
    if (k.attempted) return k.ready;
    // Set before the derivation, so a failure is remembered too: the errors are logged once, and a
    // corrected setting is picked up by a new SaveProtector, not this one.
    k.attempted = true;
    k.ready = DeriveKeys(k);
    if (!k.ready) {
        Crypto::Wipe(k.encryptionKey.data(), k.encryptionKey.size());
        Crypto::Wipe(k.sealKey.data(), k.sealKey.size());
    }
    return k.ready;
}

// Uses sealKey as it stands, so EnsureKeys must have returned true beforehand. The seal covers
// tag, vector and cipher text. The vector has to be included because in CBC a changed vector
// changes the first decrypted block. Tag and vector have fixed sizes, so the joined bytes split in
// one way only.
std::array<uint8_t, SaveProtector::kSealSize> SaveProtector::ComputeSeal(const uint8_t* iv, const uint8_t* cipher,
                                                                        size_t cipherSize) {
    std::array<uint8_t, kSealSize> seal{};
    std::vector<uint8_t> message;
    message.reserve(kFormatTag.size() + kIvSize + cipherSize);
    message.insert(message.end(), kFormatTag.begin(), kFormatTag.end());
    message.insert(message.end(), iv, iv + kIvSize);
    message.insert(message.end(), cipher, cipher + cipherSize);
    if (!Crypto::HmacSha256(keys_->sealKey.data(), keys_->sealKey.size(), message.data(), message.size(), seal.data()))
        throw std::runtime_error("the seal could not be computed");
    return seal;
}

bool SaveProtector::SameBytes(const uint8_t* a, size_t aSize, const uint8_t* b, size_t bSize) {
    if (aSize != bSize) return false;
    // Differences are gathered with OR rather than returned early, and volatile keeps the compiler
    // from ending the loop once one is found.
    volatile uint8_t diff = 0;
    for (size_t i = 0; i < aSize; ++i) diff = static_cast<uint8_t>(diff | (a[i] ^ b[i]));
    return diff == 0;
}

// Null gives false, and a text shorter than the prefix simply compares unequal. The prefix must
// stand at the very start, with no space before it.
bool SaveProtector::LooksProtected(const std::string* text) {
    return text && text->compare(0, kPrefix.size(), kPrefix) == 0;
}

std::string SaveProtector::Protect(const std::string& json) {
    if (!EnsureKeys()) throw std::runtime_error("save protection keys are not available");
    // A new random vector for each call makes the same JSON encrypt to a different text each time.
    uint8_t iv[kIvSize];
    if (!Crypto::SecureRandom(iv, sizeof iv)) throw std::runtime_error("no secure random bytes for the vector");
    Bytes cipher;
    if (!Crypto::AesCbcEncrypt(keys_->encryptionKey.data(), iv, reinterpret_cast<const uint8_t*>(json.data()), json.size(),
                               cipher))
        throw std::runtime_error("encryption failed");
    auto seal = ComputeSeal(iv, cipher.data(), cipher.size());
    Bytes all;
    all.reserve(kIvSize + cipher.size() + kSealSize);
    // TryRead finds the parts by size alone, so this order and its offsets must change together.
    all.insert(all.end(), iv, iv + kIvSize);
    all.insert(all.end(), cipher.begin(), cipher.end());
    all.insert(all.end(), seal.begin(), seal.end());
    return std::string(kPrefix) + Crypto::Base64Encode(all.data(), all.size());
}

ReadResult SaveProtector::TryRead(const std::string* text, std::optional<std::string>& json) {
    json.reset();
    if (!text) return ReadResult::Tampered;
    size_t first = 0;
    while (first < text->size() && IsSpace((*text)[first])) ++first;
    // Null, empty and blank texts all end as Tampered.
    if (first == text->size()) return ReadResult::Tampered;
    if (LooksProtected(text)) {
        try {
            // Tampered therefore also covers a setting without usable keys, not just an altered
            // save.
            if (!EnsureKeys()) return ReadResult::Tampered;
            std::string_view payload(*text);
            payload.remove_prefix(kPrefix.size());
            while (!payload.empty() && IsSpace(payload.front())) payload.remove_prefix(1);
            while (!payload.empty() && IsSpace(payload.back())) payload.remove_suffix(1);
            Bytes bytes;
            if (!Crypto::Base64Decode(payload, bytes)) return ReadResult::Tampered;
            const size_t length = bytes.size();
            // Vector and seal take 16 + 32 = 48 bytes, itself a multiple of 16, so this leaves the
            // cipher text whole 16-byte blocks and at least one of them. The shortest accepted
            // length is 64.
            if (length < kIvSize + kSealSize + 1 || length % 16 != 0) return ReadResult::Tampered;
            const uint8_t* iv = bytes.data();
            const uint8_t* cipher = iv + kIvSize;
            const size_t cipherSize = length - kIvSize - kSealSize;
            const uint8_t* stored = cipher + cipherSize;
            auto seal = ComputeSeal(iv, cipher, cipherSize);
            // Must come before decryption, so that altered bytes never reach the cipher.
            if (!SameBytes(seal.data(), seal.size(), stored, kSealSize)) return ReadResult::Tampered;
            Bytes plain;
            if (!Crypto::AesCbcDecrypt(keys_->encryptionKey.data(), iv, cipher, cipherSize, plain))
                return ReadResult::Tampered;
            json.emplace(plain.begin(), plain.end());
            return ReadResult::Valid;
        } catch (const std::exception&) {
            json.reset();
            return ReadResult::Tampered;
        }
    }
    // Just the first non-space character is tested. The text is handed back whole, leading space
    // included, and whether it parses is left to the caller.
    if ((*text)[first] == '{') {
        json = *text;
        return ReadResult::PlainJson;
    }
    return ReadResult::Tampered;
}

}  // namespace rl
