#pragma once
// What the game can tell about the machine it runs on: memory, graphics device,
// processor count, platform and (on a phone) the Android version. A --device
// override stands in for a phone so the quality rules can be tried on a desktop.
#include <string>

namespace rl {

struct DeviceFacts {
    std::string platform;           // "Linux", "Android", ...
    bool mobile = false;
    int systemMemoryMB = 0;         // 0 when unknown
    std::string graphicsDeviceName; // empty when unknown or headless
    int processorCount = 0;
    int androidVersion = 0;         // the Android API level on a phone, otherwise 0
    bool overridden = false;        // the facts came from --device
};

class SystemInfo {
public:
    // The facts of this machine (or the override). The graphics device's name is read
    // from the renderer when one exists, so ask after it has started.
    static DeviceFacts Get();
    // "NAME,MEMORY_MB[,CORES]": a phone with that graphics device, memory and (default 8)
    // processor count. False with a one-line reason for anything else.
    static bool ParseOverride(const std::string& text, DeviceFacts& out, std::string& error);
    static void SetOverride(const DeviceFacts& facts);
    static void ClearOverride();
};

}  // namespace rl
