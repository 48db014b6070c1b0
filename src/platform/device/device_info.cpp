/*
 * Gathers the device facts from SDL, the renderer and, on the web, the page, unless an override is
 * set, which then replaces them all. The override arrives through a backend factory that runs at
 * start-up, parses the option and stores the result without creating a module. Facts are collected
 * anew on each Get, so a later call can see a renderer that an earlier one could not.
 */
#include "platform/device/device_info.h"

#include <SDL.h>

#include <charconv>
#include <optional>
#include <vector>

#include "platform/core/log.h"
#include "platform/device/backends.h"
#include "platform/render/graphics.h"
#ifdef __EMSCRIPTEN__
#include "platform/device/web_page.h"
#endif

namespace rl {

namespace {

std::optional<DeviceFacts>& Override() {
    static std::optional<DeviceFacts> o;
    return o;
}

// Strips spaces only, and the number must fill the rest: " 6000 " passes, while "6000MB", "+8" and
// a value too large for int fail. out may be written even on failure, as with "6000MB".
bool ParseInt(const std::string& s, int& out) {
    size_t b = s.find_first_not_of(' '), e = s.find_last_not_of(' ');
    if (b == std::string::npos) return false;
    auto [p, ec] = std::from_chars(s.data() + b, s.data() + e + 1, out);
    return ec == std::errc() && p == s.data() + e + 1;
}

std::string Trimmed(const std::string& s) {
    size_t b = s.find_first_not_of(' '), e = s.find_last_not_of(' ');
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

int ProcessorCount() { return SDL_GetCPUCount(); }

// Applies --device before anything asks; it needs no module of its own.
std::unique_ptr<EngineModule> ApplyDeviceOption(const AppOptions& options, std::string& error) {
    if (options.device.empty()) return nullptr;
    DeviceFacts facts;
    // ParseOverride has filled error here, and that is what turns the nullptr into a failed
    // start-up.
    if (!SystemInfo::ParseOverride(options.device, facts, error)) return nullptr;
    SystemInfo::SetOverride(facts);
    Log::Info("Device facts from --device: " + facts.graphicsDeviceName + ", " + std::to_string(facts.systemMemoryMB) + " MB, " +
              std::to_string(facts.processorCount) + " processors");
    return nullptr;
}

}  // namespace

RL_REGISTER_BACKEND(1, "device", ApplyDeviceOption);

DeviceFacts SystemInfo::Get() {
    if (Override()) return *Override();
    DeviceFacts f;
    f.platform = SDL_GetPlatform();
    f.mobile = f.platform == "Android" || f.platform == "iOS";
    f.systemMemoryMB = std::max(0, SDL_GetSystemRAM());
    f.processorCount = ProcessorCount();
    f.graphicsDeviceName = Graphics::deviceName();
#if defined(__ANDROID__)
    f.androidVersion = SDL_GetAndroidSDKVersion();
#elif defined(__EMSCRIPTEN__)
    // What the browser tells of the device: SDL's answers describe the page's own heap.
    f.mobile = WebPage::Mobile();
    f.systemMemoryMB = WebPage::DeviceMemoryMB();
#endif
    return f;
}

bool SystemInfo::ParseOverride(const std::string& text, DeviceFacts& out, std::string& error) {
    std::vector<std::string> parts;
    size_t start = 0;
    // Keeps empty fields, so "X,6000," yields three parts and is refused for its blank core count.
    while (true) {
        size_t comma = text.find(',', start);
        parts.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    const char* usage = "--device needs \"NAME,MEMORY_MB[,CORES]\": a graphics device name, memory from 0 to 1048576 MB "
                        "and 1 to 256 processors, for example \"Adreno (TM) 640,6000,8\"";
    DeviceFacts f;
    f.platform = "Android";
    f.mobile = true;
    f.overridden = true;
    // This machine's own count, kept when the text has no third field.
    f.processorCount = ProcessorCount();
    // The count of parts is tested first, so parts[1] and parts[2] are read only when present.
    // Numbers land in the local f, which leaves out untouched on a refusal.
    if (parts.size() < 2 || parts.size() > 3 || Trimmed(parts[0]).empty() || !ParseInt(parts[1], f.systemMemoryMB) ||
        f.systemMemoryMB < 0 || f.systemMemoryMB > 1048576 ||
        (parts.size() == 3 && (!ParseInt(parts[2], f.processorCount) || f.processorCount < 1 || f.processorCount > 256))) {
        error = usage;
        return false;
    }
    f.graphicsDeviceName = Trimmed(parts[0]);
    out = f;
    return true;
}

void SystemInfo::SetOverride(const DeviceFacts& facts) { Override() = facts; }
void SystemInfo::ClearOverride() { Override().reset(); }

}  // namespace rl
