/*
 * Turns a saved preference or the device's own facts into a tier, then pushes that tier to the
 * engine's quality level and the frame pacer. Apply is where it all meets: an explicit setting
 * decides directly, and Auto asks IsCapableDevice, which reads model numbers out of the GPU name
 * with NumberAfter. Apply also keeps its inputs, so StatsLine must follow it to report real ones.
 */
#include "settings/graphics_quality.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>

#include "platform/core/log.h"
#include "platform/render/frame_pacer.h"
#include "platform/render/quality_settings.h"
#include "platform/storage/player_prefs.h"

namespace rl {

namespace {

constexpr const char* kPreference = "graphics_quality";

const char* SettingName(GraphicsQuality::Setting s) {
    switch (s) {
        case GraphicsQuality::Setting::Low: return "Low";
        case GraphicsQuality::Setting::High: return "High";
        default: return "Auto";
    }
}

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

// The clamp keeps the cast within the enum: a stored 7 becomes High and a stored -1 becomes Auto.
GraphicsQuality::Setting GraphicsQuality::SavedSetting() {
    int v = std::clamp(PlayerPrefs::GetInt(kPreference, 0), 0, 2);
    return static_cast<Setting>(v);
}

void GraphicsQuality::ApplyAtStartup() { Apply(SavedSetting()); }

void GraphicsQuality::Apply(Setting setting) {
    if (setting == Setting::High) current_ = Tier::High;
    else if (setting == Setting::Low) current_ = Tier::Low;
    else current_ = IsCapableDevice() ? Tier::High : Tier::Low;

    int level = FindLevel(TierName(current_));
    // With no level of that name, or with it already active, the engine's level stays as it is;
    // the frame-rate target below is set either way.
    if (level >= 0 && level != QualitySettings::GetQualityLevel()) QualitySettings::SetQualityLevel(level, true);
    FramePacer::targetFrameRate = current_ == Tier::High ? 60 : 30;

    lastSetting_ = setting;
    lastDevice_ = SystemInfo::Get();
}

std::string GraphicsQuality::StatsLine() const {
    char line[320];
    std::snprintf(line, sizeof line, "graphics quality: tier %s from setting %s, %d fps target (device %s%s, %d MB, %d processors)",
                  TierName(current_), SettingName(lastSetting_), FramePacer::targetFrameRate,
                  lastDevice_.graphicsDeviceName.empty() ? "unknown" : lastDevice_.graphicsDeviceName.c_str(),
                  lastDevice_.overridden ? " from --device" : "", lastDevice_.systemMemoryMB, lastDevice_.processorCount);
    return line;
}

bool GraphicsQuality::IsCapableDevice() { return IsCapableDevice(SystemInfo::Get()); }

// The first rule that matches decides. A memory size of 0 or less does not fail the 3499 MB check
// but cannot meet the 6000 MB ones.
bool GraphicsQuality::IsCapableDevice(const DeviceFacts& device) {
    if (!device.mobile) return true;
    const int memory = std::max(0, device.systemMemoryMB);
    const std::string gpu = Lower(device.graphicsDeviceName);
    if (memory >= 1 && memory <= 3499) return false;
    int adreno = NumberAfter(gpu, "adreno");
    // A recognized Adreno is settled here: 640 passes with 4000 MB, 630 needs 6000 MB, and 610
    // fails with any amount.
    if (adreno >= 1) return adreno > 639 || (memory >= 6000 && adreno > 617);
    for (const char* name : {"immortalis", "xclipse", "apple"})
        if (gpu.find(name) != std::string::npos) return true;
    int mali = NumberAfter(gpu, "mali-g");
    if (mali >= 1) return mali > 75 || (mali == 68 && memory >= 6000);
    return memory >= 6000 && gpu.find("powervr") == std::string::npos && device.processorCount > 7;
}

int GraphicsQuality::FindLevel(const std::string& levelName) {
    const auto names = QualitySettings::names();
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == levelName) return static_cast<int>(i);
    return -1;
}

// Skips what stands between the marker and the digits: "adreno (tm) 640" with "adreno" gives 640.
// Callers take 0 as "not this GPU family", and the text must already be in the marker's case.
int GraphicsQuality::NumberAfter(const std::string& text, const std::string& marker) {
    size_t at = text.find(marker);
    if (at == std::string::npos) return 0;
    size_t i = at + marker.size();
    while (i < text.size() && !std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
    long long value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
        value = std::min<long long>(value * 10 + (text[i] - '0'), INT_MAX);  // a run of digits cannot wrap
    return static_cast<int>(value);
}

}  // namespace rl
