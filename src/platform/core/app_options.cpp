#include "platform/core/app_options.h"

#include <charconv>
#include <cmath>

namespace rl {

namespace {
template <class T>
bool ParseNumber(const std::string& s, T& out) {
    const char* b = s.data();
    const char* e = s.data() + s.size();
    auto [p, ec] = std::from_chars(b, e, out);
    return ec == std::errc() && p == e;
}
}  // namespace

const char* AppUsage() {
    return "usage: roadloom [options]\n"
           "  --help              show this help and exit\n"
           "  --version           print the version and exit\n"
           "  --headless          run with no window, no sound and scripted input\n"
           "  --frames N          stop after N frames\n"
           "  --fixed-dt S        advance every frame by S seconds (reproducible runs)\n"
           "  --seed N            seed the random generator\n"
           "  --data-dir D        keep saves and preferences in D (also $ROADLOOM_DATA_DIR)\n"
           "  --scene NAME        start in scene NAME instead of the first one\n"
           "  --stats             print frame statistics at exit\n"
           "  --screenshot PATH   write a PNG of the last frame at exit\n"
           "  --size WxH          window or offscreen size in pixels (default 540x960)\n"
           "  --safe-area x,y,w,h simulate a phone's safe area, in pixels from the bottom left\n"
           "  --input-script PATH play touches and keys from a script (see scripted_input.h)\n";
}

ParseResult ParseAppOptions(const std::vector<std::string>& args, AppOptions& o) {
    auto fail = [](std::string msg) { return ParseResult{false, std::move(msg)}; };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& v) {
            if (i + 1 >= args.size()) return false;
            v = args[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") o.help = true;
        else if (a == "--version") o.version = true;
        else if (a == "--headless") o.headless = true;
        else if (a == "--stats") o.stats = true;
        else if (a == "--frames") {
            if (!value(v) || !ParseNumber(v, o.frames) || o.frames < 0) return fail("--frames needs a whole number of frames");
        } else if (a == "--fixed-dt") {
            if (!value(v) || !ParseNumber(v, o.fixedDt) || !(o.fixedDt > 0.0f) || o.fixedDt > 1.0f)
                return fail("--fixed-dt needs a frame time in seconds, above 0 and at most 1");
        } else if (a == "--seed") {
            uint32_t s = 0;
            if (!value(v) || !ParseNumber(v, s)) return fail("--seed needs a non-negative whole number");
            o.seed = s;
        } else if (a == "--data-dir") {
            if (!value(v) || v.empty()) return fail("--data-dir needs a folder");
            o.dataDir = v;
        } else if (a == "--scene") {
            if (!value(v) || v.empty()) return fail("--scene needs a scene name");
            o.scene = v;
        } else if (a == "--screenshot") {
            if (!value(v) || v.empty()) return fail("--screenshot needs a file path");
            o.screenshot = v;
        } else if (a == "--size") {
            auto x = value(v) ? v.find('x') : std::string::npos;
            if (x == std::string::npos || !ParseNumber(v.substr(0, x), o.width) || !ParseNumber(v.substr(x + 1), o.height) ||
                o.width < 16 || o.height < 16 || o.width > 8192 || o.height > 8192)
                return fail("--size needs WIDTHxHEIGHT, for example 1280x720");
        } else if (a == "--safe-area") {
            if (!value(v)) return fail("--safe-area needs x,y,w,h");
            o.safeArea = v;
        } else if (a == "--input-script") {
            if (!value(v) || v.empty()) return fail("--input-script needs a file path");
            o.inputScript = v;
        } else {
            return fail("unknown option: " + a);
        }
    }
    return {};
}

}  // namespace rl
