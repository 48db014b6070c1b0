/*
 * Checks how protected save text is built, classified and refused. Protect turns JSON into a
 * prefixed Base64 line, and TryRead sorts a text into valid, plain JSON or tampered; the helpers
 * here take such a line apart into raw bytes and put it together again, so that tests can damage
 * chosen spots. The last two tests swap the protection setting itself and rebuild the services
 * around each swap, since the keys belong to the services. They have to restore the normal setting
 * at the end, because the tests share one process-wide set of services.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/crypto/crypto.h"
#include "platform/storage/files.h"
#include "platform/storage/resources.h"
#include "profile/save_protector.h"
#include "fresh_services.h"
#include "services/game_services.h"

namespace rl {
namespace {

const std::string kJson = "{\n  \"totalCoins\": 1250,\n  \"selectedCarId\": \"default\"\n}";

std::string Payload(const std::string& protectedText) { return protectedText.substr(SaveProtector::kPrefix.size()); }

// Goes from protected text to the raw bytes of vector, cipher text and seal. It returns a value,
// so it can only use EXPECT, and after a failed decode the caller still gets whatever is in b.
Bytes Decode(const std::string& protectedText) {
    Bytes b;
    EXPECT_TRUE(Crypto::Base64Decode(Payload(protectedText), b));
    return b;
}

// The reverse of Decode. It computes no new seal, so bytes changed in between keep the old one.
std::string Encode(const Bytes& b) { return std::string(SaveProtector::kPrefix) + Crypto::Base64Encode(b.data(), b.size()); }

// Wraps TryRead so that every text read through it is also checked for the rule that a tampered
// result hands out no JSON. Callers that only care about the verdict leave jsonOut null.
ReadResult Read(const std::string& text, std::optional<std::string>* jsonOut = nullptr) {
    std::optional<std::string> json;
    ReadResult r = Services().saveProtector().TryRead(text, json);
    if (r == ReadResult::Tampered) {
        EXPECT_FALSE(json.has_value()) << "a tampered text gives no JSON";
    }
    if (jsonOut) *jsonOut = json;
    return r;
}

TEST(SaveProtectorTest, ProtectUsesAFreshVectorAndReadsBack) {
    std::string a = Services().saveProtector().Protect(kJson);
    std::string b = Services().saveProtector().Protect(kJson);
    // Equal input must not give equal output, otherwise two saves would show that their contents
    // match.
    EXPECT_NE(a, b);
    EXPECT_TRUE(SaveProtector::LooksProtected(&a));
    EXPECT_EQ(a.find('\n'), std::string::npos) << "one line";
    for (const std::string& text : {a, b}) {
        std::optional<std::string> json;
        ASSERT_EQ(Read(text, &json), ReadResult::Valid);
        EXPECT_EQ(*json, kJson);
        Bytes raw = Decode(text);
        EXPECT_EQ(raw.size() % 16, 0u);
        // The padding adds at least one byte, hence the + 1 even for whole blocks. kJson has 54
        // bytes: 54 / 16 + 1 = 4 blocks or 64 bytes, and 16 + 64 + 32 = 112.
        EXPECT_EQ(raw.size(), 16 + (kJson.size() / 16 + 1) * 16 + 32) << "vector, padded cipher text, seal";
    }
}

TEST(SaveProtectorTest, EveryChangedBitOrCharacterIsTampered) {
    const std::string text = Services().saveProtector().Protect("{\"a\":1}");
    const Bytes raw = Decode(text);
    // Seven bytes of JSON pad to one block, so 16 + 16 + 32 = 64. The loops below then flip each
    // of the 512 bits once, across vector, cipher text and seal.
    ASSERT_EQ(raw.size(), 64u);
    for (size_t i = 0; i < raw.size(); ++i)
        for (int bit = 0; bit < 8; ++bit) {
            Bytes changed = raw;
            changed[i] = static_cast<uint8_t>(changed[i] ^ (1u << bit));
            EXPECT_EQ(Read(Encode(changed)), ReadResult::Tampered) << "byte " << i << " bit " << bit;
        }
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=";
    for (size_t i = SaveProtector::kPrefix.size(); i < text.size(); ++i) {
        std::string changed = text;
        // The shift runs from 1 to 7 and the alphabet has 65 characters, so the replacement always
        // differs from the original. With '=' in the alphabet, padding is both replaced and put in
        // wrong places.
        changed[i] = alphabet[(alphabet.find(text[i]) + 1 + i % 7) % alphabet.size()];
        EXPECT_EQ(Read(changed), ReadResult::Tampered) << "character " << i;
    }
}

TEST(SaveProtectorTest, DecodedLengthsOutsideTheLayoutAreTampered) {
    // 48 leaves no cipher text; 63 and 65 are not whole blocks; 64 passes the shape check
    // and then fails only its seal.
    for (size_t length : {0u, 16u, 47u, 48u, 63u, 64u, 65u, 80u}) {
        // Zero bytes carry no matching seal, so a length with a possible shape must be refused as
        // well: 80 would be 16 + 32 + 32.
        Bytes zeros(length, 0);
        EXPECT_EQ(Read(Encode(zeros)), ReadResult::Tampered) << length;
    }
    // An empty JSON text encrypts to one block: 64 bytes in all, and valid.
    std::string empty = Services().saveProtector().Protect("");
    EXPECT_EQ(Decode(empty).size(), 64u);
    std::optional<std::string> json;
    EXPECT_EQ(Read(empty, &json), ReadResult::Valid);
    EXPECT_EQ(json, std::string());
}

TEST(SaveProtectorTest, ClassifiesTextsByTheirStart) {
    const std::string good = Services().saveProtector().Protect(kJson);
    struct Case {
        std::string text;
        ReadResult expected;
        const char* why;
    };
    // The entry with a zero byte passes its length of 9 explicitly; built from the bare literal,
    // the string would end at the colon and repeat the case without a payload.
    const Case cases[] = {
        {good + "\n", ReadResult::Valid, "a trailing line break"},
        {good + "  \r\n\t", ReadResult::Valid, "trailing white space"},
        {" " + good, ReadResult::Tampered, "a leading space hides the prefix"},
        {"prs1:" + Payload(good), ReadResult::Tampered, "the prefix is case-sensitive"},
        {"  {\"totalCoins\": 5}", ReadResult::PlainJson, "plain JSON after white space"},
        {"{}", ReadResult::PlainJson, "plain JSON"},
        {"", ReadResult::Tampered, "empty"},
        {" \n\t ", ReadResult::Tampered, "only white space"},
        {"PRS1:", ReadResult::Tampered, "no payload"},
        {"PRS1:!!!not base64!!!", ReadResult::Tampered, "not Base64"},
        {"PRS1:QQ", ReadResult::Tampered, "Base64 without its padding"},
        {"PRS1:" + Payload(good).insert(20, "\n"), ReadResult::Tampered, "a line break inside the payload"},
        {"[1, 2]", ReadResult::Tampered, "JSON that is not an object"},
        {std::string("PRS1:\0AAA", 9), ReadResult::Tampered, "a zero byte"},
    };
    for (const Case& c : cases) {
        std::optional<std::string> json;
        EXPECT_EQ(Read(c.text, &json), c.expected) << c.why;
        // Plain JSON is handed back untouched, so leading white space is still there for the
        // parser to skip.
        if (c.expected == ReadResult::PlainJson) {
            EXPECT_EQ(json, c.text) << "the whole text, white space included";
        }
        if (c.expected == ReadResult::Valid) {
            EXPECT_EQ(json, kJson) << c.why;
        }
    }
    std::optional<std::string> json;
    // Calls TryRead directly because Read takes a string reference and can't pass null.
    EXPECT_EQ(Services().saveProtector().TryRead(nullptr, json), ReadResult::Tampered);
    EXPECT_FALSE(SaveProtector::LooksProtected(nullptr));
}

TEST(SaveProtectorTest, SameBytesComparesWholeBuffers) {
    // b differs from a in the last byte and c in the first, so a comparison that misses either end
    // is caught.
    const uint8_t a[] = {1, 2, 3, 4}, b[] = {1, 2, 3, 5}, c[] = {0, 2, 3, 4};
    EXPECT_TRUE(SaveProtector::SameBytes(a, 4, a, 4));
    EXPECT_FALSE(SaveProtector::SameBytes(a, 4, b, 4));
    EXPECT_FALSE(SaveProtector::SameBytes(a, 4, c, 4));
    EXPECT_FALSE(SaveProtector::SameBytes(a, 4, a, 3));
    // With length zero no byte is compared, so two different buffers count as equal.
    EXPECT_TRUE(SaveProtector::SameBytes(a, 0, b, 0));
}

TEST(SaveProtectorTest, Base64HasOneTextPerByteString) {
    Bytes out;
    EXPECT_TRUE(Crypto::Base64Decode("QQ==", out));
    EXPECT_EQ(out, Bytes{'A'});
    // Q is 010000 and R is 010001. "QQ==" gives the byte 01000001, 'A', with four zero bits left
    // over; "QR==" gives the same byte but leaves 0001. Accepting both would let a save's text
    // change without changing its bytes.
    EXPECT_FALSE(Crypto::Base64Decode("QR==", out)) << "bits below the padding set";
    EXPECT_FALSE(Crypto::Base64Decode("QUI=QUI=", out)) << "padding in the middle";
    // One character holds six bits, too few for a byte.
    EXPECT_FALSE(Crypto::Base64Decode("Q===", out));
    // Lengths 0 to 39 cover every remainder by three, so encodings with no, one and two padding
    // characters all occur.
    for (size_t n = 0; n < 40; ++n) {
        Bytes b(n);
        // The cast wraps at 256, as for i = 7, where 270 becomes 14, so longer inputs also reach
        // high byte values.
        for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i * 37 + 11);
        ASSERT_TRUE(Crypto::Base64Decode(Crypto::Base64Encode(b.data(), b.size()), out));
        EXPECT_EQ(out, b);
    }
}

// A setting that is missing or broken leaves the game without keys: nothing protected
// reads as valid and no save is written, so what is on the disk stays as it is.
TEST(SaveProtectorTest, AnUnusableSettingDisablesProtectionWithoutLoggingSecrets) {
    // Made while the keys still work, so its refusal below comes from the setting and not from the
    // text.
    const std::string good = Services().saveProtector().Protect(kJson);
    struct Case {
        std::string content;
        const char* fragment;
    };
    // One digit short on purpose. Cases that need a full-length value append a "0", and the log
    // search below matches either form because it looks for these 63 digits.
    const std::string secret = "00112233445566778899aabbccddeeff00112233445566778899aabbccddeef";  // 63 digits
    const Case cases[] = {
        {"{\"secretA\": \"" + secret + "\", \"secretB\": \"" + secret + "0\", \"encryptionLabel\": \"e\", \"sealLabel\": \"s\"}",
         "secretA must be 64 hexadecimal digits"},
        {"{\"secretA\": \"" + secret + "0\", \"secretB\": \"" + secret + "0\", \"encryptionLabel\": \"x\", \"sealLabel\": \"x\"}",
         "must differ"},
        {"{\"secretA\": 5}", "secretA is not a text"},
        {"not json", "not valid JSON"},
    };
    const std::string file = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/protection-test.json";
    for (const Case& c : cases) {
        FILE* f = std::fopen(file.c_str(), "wb");
        ASSERT_TRUE(f);
        std::fwrite(c.content.data(), 1, c.content.size(), f);
        std::fclose(f);
        setenv("ROADLOOM_SAVE_PROTECTION", file.c_str(), 1);
        // Has to follow setenv, so that the new services meet the changed setting.
        test::FreshInstall();
        // Capture starts after the services are rebuilt, so the expected message has to come from
        // the read or the write below.
        LogCapture log;
        EXPECT_EQ(Read(good), ReadResult::Tampered);
        // Throwing leaves the caller with no text at all, so an unprotected or empty save can't be
        // written by mistake.
        EXPECT_THROW(Services().saveProtector().Protect(kJson), std::runtime_error);
        bool found = false;
        for (const LogEntry& e : log.entries()) {
            found = found || e.message.find(c.fragment) != std::string::npos;
            EXPECT_EQ(e.message.find(secret), std::string::npos) << "a secret reached the log: " << e.message;
        }
        EXPECT_TRUE(found) << c.fragment;
    }
    unsetenv("ROADLOOM_SAVE_PROTECTION");
    std::remove(file.c_str());
    // The variable is cleared before the rebuild; the other way round, the new services could
    // still pick up the test file.
    test::FreshInstall();
    EXPECT_EQ(Read(good), ReadResult::Valid) << "the asset's keys again";
}

// The game's own setting file, missing or cut short: one error that says which, with the
// file and where it breaks but none of its text, and no protection (so no save is written).
TEST(SaveProtectorTest, AMissingOrMalformedSettingAssetIsReportedAsSuch) {
    // The test works by moving the assets directory, which has no effect on the setting if the
    // variable already names another file.
    ASSERT_EQ(std::getenv("ROADLOOM_SAVE_PROTECTION"), nullptr);
    test::FreshInstall();
    const std::string good = Services().saveProtector().Protect(kJson);  // under the game's own setting
    const std::string assets = Resources::AssetsDir();
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "save-protection-setting";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // The directory is process-wide state, so the old value is kept above and put back before the
    // final rebuild.
    Resources::SetAssetsDir(dir.string());
    const std::string secret = "348bdf9f1255eaf7203c6f0b3f815bda";
    struct Case {
        const char* what;
        std::string content;  // empty: no file
        std::string error;
    };
    const Case cases[] = {
        {"missing", "", "Save protection setting \"Save Protection\" is missing (" + (dir / "Save Protection.json").string()},
        {"cut in a key", "{\n  \"secretA\": \"" + secret,
         "Asset " + (dir / "Save Protection.json").string() + " is malformed: parse error at line 2, column"},
        {"cut after a key", "{\"secretA\": \"" + secret + "\",", "is malformed: parse error at line 1, column"},
        {"not JSON", "secretA=" + secret, "is malformed: parse error at line 1, column 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the file of the previous case; without this the outcome would depend on the order
        // of the table.
        std::filesystem::remove(dir / "Save Protection.json");
        if (!c.content.empty()) {
            ASSERT_TRUE(Files::WriteAllText((dir / "Save Protection.json").string(), c.content));
        }
        test::FreshInstall();
        LogCapture log;
        EXPECT_EQ(Read(good), ReadResult::Tampered);
        EXPECT_THROW(Services().saveProtector().Protect(kJson), std::runtime_error);
        // Both the read and the write above run into the missing keys, yet the log holds one
        // entry, so the failure is reported once and not per call.
        ASSERT_EQ(log.entries().size(), 1u) << "said once";
        const std::string& line = log.entries()[0].message;
        EXPECT_EQ(log.Count(LogLevel::Error), 1);
        EXPECT_NE(line.find(c.error), std::string::npos) << line;
        EXPECT_NE(line.find("saves are not written"), std::string::npos) << line;
        // Searches for the first eight digits only, because a parser's message may quote just part
        // of the text it stopped at.
        EXPECT_EQ(line.find(secret.substr(0, 8)), std::string::npos) << "a secret reached the log: " << line;
    }
    Resources::SetAssetsDir(assets);
    std::filesystem::remove_all(dir);
    test::FreshInstall();
    EXPECT_EQ(Read(good), ReadResult::Valid) << "the asset's keys again";
}

}  // namespace
}  // namespace rl
