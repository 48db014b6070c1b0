// The tier rules on a table of phones, the saved setting overriding them, and the
// --device facts they can be tried with.
#include "services/game_services.h"
#include "settings/graphics_quality.h"

#include <gtest/gtest.h>

#include <climits>

#include "platform/render/frame_pacer.h"
#include "platform/render/quality_settings.h"
#include "platform/storage/player_prefs.h"

namespace rl {
namespace {

// Builds made-up phones and checks how graphics strength is decided from them, first through the
// pure rules and then through the running service. The rule tests pass facts straight to
// GraphicsQuality and touch no shared state. The fixture tests instead install a phone with
// SystemInfo::SetOverride, write the preference, call ApplyAtStartup and read back the tier, the
// quality level and the frame rate. The last test covers the text form from which such facts are
// parsed.
DeviceFacts Phone(const std::string& gpu, int memoryMB, int cores = 8) {
    DeviceFacts f;
    f.platform = "Android";
    f.mobile = true;
    f.graphicsDeviceName = gpu;
    f.systemMemoryMB = memoryMB;
    f.processorCount = cores;
    return f;
}

// Neighbouring rows pin the limits: an Adreno 640 passes at 3500 MB and fails at 3499, while a 618
// fails at 4096 MB but passes at 8192, so a middling processor needs more memory. Zero memory
// means unknown, which a strong processor survives but an unrecognised name does not. Rows without
// a core count get 8, so cores cannot be what fails them.
TEST(GraphicsQualityRules, ATableOfDevices) {
    struct Case {
        DeviceFacts device;
        bool capable;
    } cases[] = {
        {Phone("Adreno (TM) 618", 4096), false},
        {Phone("Adreno (TM) 618", 8192), true},
        {Phone("Adreno (TM) 640", 3500), true},
        {Phone("Adreno (TM) 640", 12288), true},
        {Phone("Adreno (TM) 640", 3499), false},   // too little memory whatever the processor
        {Phone("Adreno (TM) 617", 8192), false},
        {Phone("ADRENO (TM) 660", 0), true},       // unknown memory: the processor decides
        {Phone("Mali-G68 MC4", 8192), true},
        {Phone("Mali-G68 MC4", 4096), false},
        {Phone("Mali-G57 MC2", 8192), false},
        {Phone("Mali-G710 MC10", 8192), true},
        {Phone("Mali-G78 MP14", 0), true},
        {Phone("Mali-G76 MP10", 4096), true},
        {Phone("Mali-G72 MP3", 8192), false},
        {Phone("Mali-T880", 8192, 8), true},       // no Mali-G number: the general rule
        {Phone("Adreno (TM) 740", 3072), false},   // 3 GB is low whatever the graphics
        {Phone("Samsung Xclipse 920", 4096), true},
        {Phone("Immortalis-G715", 4096), true},
        {Phone("Apple A15 GPU", 4096), true},
        {Phone("PowerVR Rogue GE8320", 8192), false},
        {Phone("Maleoon 910", 8192, 8), true},
        {Phone("Maleoon 910", 8192, 6), false},
        {Phone("Maleoon 910", 5999, 8), false},
        {Phone("Maleoon 910", 0, 8), false},       // unknown memory is not 6000
        {Phone("", 0, 4), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GraphicsQuality::IsCapableDevice(c.device), c.capable)
            << c.device.graphicsDeviceName << ", " << c.device.systemMemoryMB << " MB, " << c.device.processorCount << " cores";

    // A phone with this little memory would be refused, since the table already turns down 3499
    // MB. Phone() sets mobile, so it has to be cleared before the check.
    DeviceFacts desktop = Phone("llvmpipe (LLVM 15.0.6, 256 bits)", 1024, 2);
    desktop.mobile = false;
    desktop.platform = "Linux";
    EXPECT_TRUE(GraphicsQuality::IsCapableDevice(desktop));  // not a phone: capable
}

// The number is the first run of digits after the first marker, with anything between skipped:
// "adreno (tm) 640" gives 640, and "mali-g78 mp14" stops at 78. Zero stands both for a missing
// marker and for no digits after it, and a number too large for an int becomes INT_MAX instead of
// wrapping.
TEST(GraphicsQualityRules, NumberAfterAMarker) {
    struct Case {
        const char* text;
        const char* marker;
        int number;
    } cases[] = {
        {"adreno (tm) 640", "adreno", 640}, {"mali-g78 mp14", "mali-g", 78}, {"adreno", "adreno", 0},
        {"adreno (tm)", "adreno", 0},       {"mali-t880", "mali-g", 0},      {"x adreno 6 adreno 7", "adreno", 6},
        {"adreno 99999999999999", "adreno", INT_MAX},
    };
    for (const Case& c : cases) EXPECT_EQ(GraphicsQuality::NumberAfter(c.text, c.marker), c.number) << c.text;
}

// These settings are shared by the whole process, so each is put back after a test, even one that
// stopped at a failed assertion. Otherwise a later test would inherit the fake phone or its frame
// rate.
class GraphicsQualityApply : public ::testing::Test {
protected:
    void TearDown() override {
        PlayerPrefs::DeleteKey("graphics_quality");
        SystemInfo::ClearOverride();
        QualitySettings::Reset();
        FramePacer::targetFrameRate = -1;
    }
};

// The weak phone gives Low by itself, so High can come only from the saved value. Values outside 0
// to 2 are still accepted: 7 reads as High and -1 as Auto.
TEST_F(GraphicsQualityApply, TheSavedSettingOverridesTheDeviceAndPicksTheLevelAndFrameRate) {
    SystemInfo::SetOverride(Phone("Mali-G57 MC2", 4096));  // a weak phone
    struct Case {
        int saved;  // absent when below -10
        GraphicsQuality::Setting setting;
        GraphicsQuality::Tier tier;
    } cases[] = {
        {-100, GraphicsQuality::Setting::Auto, GraphicsQuality::Tier::Low},
        {0, GraphicsQuality::Setting::Auto, GraphicsQuality::Tier::Low},
        {1, GraphicsQuality::Setting::Low, GraphicsQuality::Tier::Low},
        {2, GraphicsQuality::Setting::High, GraphicsQuality::Tier::High},
        {7, GraphicsQuality::Setting::High, GraphicsQuality::Tier::High},
        {-1, GraphicsQuality::Setting::Auto, GraphicsQuality::Tier::Low},
    };
    for (const Case& c : cases) {
        // Only -100 removes the key; -1 is really stored, so a missing value and a negative one
        // are tested separately.
        if (c.saved < -10) PlayerPrefs::DeleteKey("graphics_quality");
        else PlayerPrefs::SetInt("graphics_quality", c.saved);
        EXPECT_EQ(GraphicsQuality::SavedSetting(), c.setting) << c.saved;
        // The preference must be written first, because the tier, level and frame rate checked
        // below are those this call leaves behind.
        Services().quality().ApplyAtStartup();
        EXPECT_EQ(Services().quality().Current(), c.tier) << c.saved;
        const char* level = c.tier == GraphicsQuality::Tier::High ? "High" : "Low";
        EXPECT_EQ(QualitySettings::current().name, level) << c.saved;
        EXPECT_EQ(FramePacer::targetFrameRate, c.tier == GraphicsQuality::Tier::High ? 60 : 30) << c.saved;
    }
    // A saved Low holds on a capable phone too.
    SystemInfo::SetOverride(Phone("Adreno (TM) 740", 12288));
    PlayerPrefs::SetInt("graphics_quality", 1);
    Services().quality().ApplyAtStartup();
    EXPECT_FALSE(Services().quality().IsHigh());
    // With the key gone the same phone decides for itself, which shows that the earlier Low came
    // from the preference and did not stick.
    PlayerPrefs::DeleteKey("graphics_quality");
    Services().quality().ApplyAtStartup();
    EXPECT_TRUE(Services().quality().IsHigh());
    EXPECT_EQ(GraphicsQuality::FindLevel("High"), 1);
    EXPECT_EQ(GraphicsQuality::FindLevel("high"), -1);  // exact names only
}

// The form is name, memory in MB and an optional core count. Zero is valid for memory, where it
// means unknown, but not for cores.
TEST(DeviceOverride, ParsesNameMemoryAndCoresAndRefusesTheRest) {
    DeviceFacts f;
    std::string error;
    ASSERT_TRUE(SystemInfo::ParseOverride("Adreno (TM) 640,6000,8", f, error)) << error;
    EXPECT_EQ(f.graphicsDeviceName, "Adreno (TM) 640");
    EXPECT_EQ(f.systemMemoryMB, 6000);
    EXPECT_EQ(f.processorCount, 8);
    EXPECT_TRUE(f.mobile);
    EXPECT_TRUE(f.overridden);
    ASSERT_TRUE(SystemInfo::ParseOverride("Mali-G57,0", f, error)) << error;
    EXPECT_EQ(f.systemMemoryMB, 0);
    EXPECT_GT(f.processorCount, 0);  // this machine's count
    for (const char* bad : {"", "Mali-G57", ",4000", "Mali-G57,lots", "Mali-G57,-1", "Mali-G57,4000,0", "Mali-G57,4000,8,9",
                            "Mali-G57,4000,x", "Mali-G57,99999999"}) {
        // Cleared each time so that a message left by the previous bad string cannot satisfy the
        // check below.
        error.clear();
        EXPECT_FALSE(SystemInfo::ParseOverride(bad, f, error)) << bad;
        EXPECT_NE(error.find("--device"), std::string::npos) << bad;
    }
}

}  // namespace
}  // namespace rl
