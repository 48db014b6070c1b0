// The save file's layout checked from outside with the openssl command-line tool: a save
// of the game opens with the documented steps, and a save built by the tool loads.
//   "PRS1:" + Base64(iv[16] | AES-256-CBC/PKCS#7 cipher text | HMAC-SHA256 seal[32])
//   master = secretA XOR secretB; key = HMAC-SHA256(master, encryptionLabel);
//   seal key = HMAC-SHA256(master, sealLabel); seal over "PRS1" | iv | cipher text.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/storage/resources.h"
#include "profile_test_util.h"
#include "fresh_services.h"
#include "services/game_services.h"

namespace rl {
namespace {

namespace fs = std::filesystem;

// Returns what the command prints, without trailing line breaks, so binary results have to go
// through files instead. A non-zero exit fails the test but the output is still returned; if the
// pipe can't be opened the result is empty.
std::string Shell(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    EXPECT_EQ(pclose(p), 0) << command;
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

std::string Hex(const std::string& bytes) {
    static const char* d = "0123456789abcdef";
    std::string h;
    // The unsigned type matters: with a signed char, a byte above 127 would give a negative index
    // into the digit table.
    for (unsigned char c : bytes) {
        h += d[c >> 4];
        h += d[c & 15];
    }
    return h;
}

// Bytes as printf octal escapes, which every POSIX shell's printf understands.
std::string Octal(const std::string& hex) {
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        char buf[8];
        // "1b" becomes \033. Three digits each time keep a digit that follows from being read as
        // part of the escape.
        std::snprintf(buf, sizeof buf, "\\%03o", std::stoi(hex.substr(i, 2), nullptr, 16));
        out += buf;
    }
    return out;
}

// Derives both keys without the game's crypto code, so a mistake shared by the game's own writing
// and reading can't hide. Working files live in a directory named after the process, which keeps
// parallel test processes apart.
class SaveFormatOpensslTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The skip returns from SetUp before dir or the clock is set, but gtest still runs
        // TearDown, which has to cope with an empty path.
        if (std::system("openssl version >/dev/null 2>&1") != 0) GTEST_SKIP() << "the openssl command-line tool is missing";
        UtcClock::SetOverride(test::Utc(2025, 3, 1));
        dir = fs::path(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") / ("openssl-" + std::to_string(getpid()));
        fs::create_directories(dir);
        // The keys, derived from the setting the way the layout says.
        nlohmann::json s;
        ASSERT_TRUE(Resources::LoadJson("Save Protection", s));
        std::string a = s["secretA"], b = s["secretB"], master;
        // Two hex digits make one byte, so 64 digits give 32 bytes: "0f" and "f0" combine to "ff".
        // The %02x keeps leading zeros, without which the master key would come out short.
        for (size_t i = 0; i < 64; i += 2) {
            int x = std::stoi(a.substr(i, 2), nullptr, 16) ^ std::stoi(b.substr(i, 2), nullptr, 16);
            char buf[3];
            std::snprintf(buf, sizeof buf, "%02x", x);
            master += buf;
        }
        key = Mac(master, s["encryptionLabel"].get<std::string>());
        sealKey = Mac(master, s["sealLabel"].get<std::string>());
        // 64 hex digits are the 32 bytes of an HMAC-SHA256 result, which is also the key length
        // AES-256 needs.
        ASSERT_EQ(key.size(), 64u);
        ASSERT_NE(key, sealKey);
    }
    void TearDown() override {
        std::error_code ec;
        // The overload with an error code keeps a failed cleanup from throwing out of TearDown.
        fs::remove_all(dir, ec);
        UtcClock::SetOverride(std::nullopt);
    }
    std::string Mac(const std::string& hexKey, const std::string& text) {
        std::string f = (dir / "mac-input").string();
        // The temporary stream closes at the end of this statement, so the tool finds the whole
        // text on disk. Going through a file also spares quoting the label for the shell.
        std::ofstream(f, std::ios::binary) << text;
        return MacOfFile(hexKey, f);
    }
    std::string MacOfFile(const std::string& hexKey, const std::string& file) {
        // -r prints "<hex> *<file>".
        std::string out = Shell("openssl dgst -sha256 -mac HMAC -macopt hexkey:" + hexKey + " -r '" + file + "'");
        // Keeps the digest and cuts the file name after the first space.
        return out.substr(0, out.find(' '));
    }
    std::string File(const char* name) const { return (dir / name).string(); }
    fs::path dir;
    // Both are hex text, the form in which the tool takes keys on its command line.
    std::string key, sealKey;
};

TEST_F(SaveFormatOpensslTest, TheToolOpensAGameSave) {
    Services().profile().AddCoins(1234);
    const std::string text = test::ReadFile(PlayerProfile::SavePath());
    ASSERT_EQ(text.rfind("PRS1:", 0), 0u);
    std::ofstream(File("payload.b64"), std::ios::binary) << text.substr(5);
    Shell("openssl base64 -d -A -in '" + File("payload.b64") + "' -out '" + File("raw.bin") + "'");
    const std::string raw = Hex(test::ReadFile(File("raw.bin")));
    // The least a save can hold is 16 bytes of vector, one 16-byte block and 32 bytes of seal; the
    // factor 2 is for hex digits.
    ASSERT_GE(raw.size(), 2u * 64);
    const std::string iv = raw.substr(0, 32);
    // Offsets count hex digits, two per byte: 32 for the vector in front and 64 for the seal at
    // the end.
    const std::string cipherHex = raw.substr(32, raw.size() - 32 - 64);
    const std::string seal = raw.substr(raw.size() - 64);
    const auto total = fs::file_size(File("raw.bin"));
    // tail counts from one, so +17 starts right after the 16-byte vector. Of the total, 48 bytes
    // are vector and seal: a file of 96 leaves 48 of cipher text.
    Shell("tail -c +17 '" + File("raw.bin") + "' | head -c " + std::to_string(total - 48) + " > '" + File("cipher.bin") + "'");
    // The sealed tag is PRS1 without the colon that the text prefix carries.
    Shell("{ printf PRS1; head -c 16 '" + File("raw.bin") + "'; cat '" + File("cipher.bin") + "'; } > '" + File("sealed.bin") + "'");
    EXPECT_EQ(MacOfFile(sealKey, File("sealed.bin")), seal) << "the seal covers the tag, the vector and the cipher text";
    const std::string json =
        Shell("openssl enc -d -aes-256-cbc -K " + key + " -iv " + iv + " -in '" + File("cipher.bin") + "'");
    // The ordered type keeps keys as they stand in the text; the plain json type sorts them by
    // name, which would make the check of the first key meaningless.
    nlohmann::ordered_json j = nlohmann::ordered_json::parse(json);
    EXPECT_EQ(j["totalCoins"], 1234);
    EXPECT_EQ(j.begin().key(), "version") << "keys keep their declared order";
    EXPECT_EQ(j["version"], 5);
    EXPECT_EQ(cipherHex.size() % 32, 0u);
}

TEST_F(SaveFormatOpensslTest, AGameLoadsASaveMadeByTheTool) {
    Services().profile().Data();  // this device has protected a save before
    // The Data() call further down has to read the file built here, not a profile already held in
    // memory.
    test::RestartProcess();
    std::ofstream(File("profile.json"), std::ios::binary)
        << R"({"version": 5, "profileId": "00000000000000000000000000000042", "totalCoins": 777, "lifetimeCoins": 800,
              "ownedCarIds": ["default"], "daily": {"lastLoginDateUtc": "2025-02-28", "loginStreak": 6}})";
    const std::string iv = Shell("openssl rand -hex 16");
    Shell("openssl enc -aes-256-cbc -K " + key + " -iv " + iv + " -in '" + File("profile.json") + "' -out '" +
        File("cipher.bin") + "'");
    // The bytes travel as escapes because a shell argument can't hold a zero byte, which a random
    // vector may contain.
    Shell("printf '" + Octal(iv) + "' > '" + File("iv.bin") + "'");
    Shell("{ printf PRS1; cat '" + File("iv.bin") + "' '" + File("cipher.bin") + "'; } > '" + File("sealed.bin") + "'");
    // The seal is taken over tag, vector and cipher text before the payload is joined, in the same
    // order the game checks.
    std::string sealHex = MacOfFile(sealKey, File("sealed.bin"));
    Shell("printf '" + Octal(sealHex) + "' > '" + File("seal.bin") + "'");
    const std::string b64 = Shell("cat '" + File("iv.bin") + "' '" + File("cipher.bin") + "' '" + File("seal.bin") +
                                "' | openssl base64 -A");
    // The line break at the end is deliberate: a save edited or made by a tool may end with one
    // and must still load.
    test::WriteFile(PlayerProfile::SavePath(), "PRS1:" + b64 + "\n");

    const PlayerProfileData& d = Services().profile().Data();
    EXPECT_EQ(d.totalCoins, 777);
    EXPECT_EQ(d.profileId, "00000000000000000000000000000042");
    // The clock is set to 1 March 2025, the day after the stored login of 28 February, so loading
    // raises the streak from 6 to 7.
    EXPECT_EQ(d.daily.loginStreak, 7);
}

}  // namespace
}  // namespace rl
