#pragma once
// The graphics tier: chosen once at start from the saved "graphics_quality" setting or, on
// automatic, from what the device reports; it selects the engine quality level of the same
// name and the frame-rate target. Nothing in the game changes it later. The services' owner
// holds the one instance and applies it before the first scene loads.
#include <string>

#include "platform/device/device_info.h"

namespace rl {

class GraphicsQuality {
public:
    enum class Tier { Low = 0, High = 1 };
    enum class Setting { Auto = 0, Low = 1, High = 2 };

    Tier Current() const { return current_; }
    bool IsHigh() const { return current_ == Tier::High; }
    // The preferences integer "graphics_quality", clamped to 0..2 (0 when absent).
    static Setting SavedSetting();

    // Run before the first scene loads: Apply(SavedSetting()).
    void ApplyAtStartup();
    void Apply(Setting setting);
    // The --stats line: the tier, the setting it came from and the device it was read on.
    std::string StatsLine() const;
    static bool IsCapableDevice();
    static bool IsCapableDevice(const DeviceFacts& device);
    // Index of the engine quality level with exactly this name, -1 if there is none.
    static int FindLevel(const std::string& levelName);
    // The first run of decimal digits after the first `marker` in `text`, 0 if none.
    static int NumberAfter(const std::string& text, const std::string& marker);

    static const char* TierName(Tier t) { return t == Tier::High ? "High" : "Low"; }

private:
    Tier current_ = Tier::High;
    // What the last Apply was given, for the --stats line.
    Setting lastSetting_ = Setting::Auto;
    DeviceFacts lastDevice_;
};

}  // namespace rl
