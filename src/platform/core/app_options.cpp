/*
 * Turns the command line into an AppOptions and refuses what cannot work, in two passes that both
 * answer with a ParseResult. ParseAppOptions looks at the words alone: it walks them left to
 * right, then checks the rules that span several options. CheckAppPaths takes the filled options
 * and asks the file system about the paths they name, without creating anything. ChosenDataDir
 * settles which data folder wins, and the path check relies on that same answer. The first fault
 * found ends a pass, so a message speaks of one problem at a time.
 */
#include "platform/core/app_options.h"

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/device/device_info.h"
#include "platform/sdk/queued_analytics.h"

namespace rl {

namespace fs = std::filesystem;

namespace {
// True only when the whole text is one number that fits T. from_chars skips no blanks and stops at
// the first character it cannot use, so "12x" stores 12 in out but returns false because p stands
// before e. Empty text fails too. Use out only after a true result.
template <class T>
bool ParseNumber(const std::string& s, T& out) {
    const char* b = s.data();
    const char* e = s.data() + s.size();
    auto [p, ec] = std::from_chars(b, e, out);
    return ec == std::errc() && p == e;
}

// "x,y,w,h": four finite numbers, the area inside the screen and not empty.
bool ParseSafeArea(const std::string& text, int width, int height, Rect& out) {
    float v[4];
    size_t start = 0;
    for (int i = 0; i < 4; ++i) {
        // The fourth field runs to the end of the text, so a surplus number stays in it and fails
        // to parse: "0,0,540,960,1" leaves "960,1" for v[3].
        size_t comma = i < 3 ? text.find(',', start) : text.size();
        // The finite check is needed because from_chars accepts "inf" and "nan" for a float.
        if (comma == std::string::npos || !ParseNumber(text.substr(start, comma - start), v[i]) || !std::isfinite(v[i]))
            return false;
        start = comma + 1;
    }
    out = {v[0], v[1], v[2], v[3]};
    // The far edges may touch the screen's edges: on a width of 540, x 40 with w 500 passes and x
    // 41 with w 500 does not.
    return out.x >= 0 && out.y >= 0 && out.width > 0 && out.height > 0 && out.x + out.width <= float(width) &&
           out.y + out.height <= float(height);
}

// Quoted for a message, with control bytes (a NUL would end the line early) spelled out.
std::string Quoted(const std::string& s) {
    std::string q = "\"";
    // Read as unsigned, so the bytes of UTF-8 text (0x80 and up) are not taken for negative values
    // below 0x20; they pass through unchanged.
    for (unsigned char c : s) {
        if (c < 0x20 || c == 0x7f) {
            // An escape is four characters and the closing NUL: byte 0x1b becomes \x1b.
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            q += buf;
        } else {
            q += static_cast<char>(c);
        }
    }
    return q + "\"";
}
}  // namespace

// One static string, so the caller has nothing to free. Its defaults are typed by hand: 540x960
// repeats AppOptions and "advanced" repeats the level ParseAppOptions stores, so change them
// together.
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
           "  --overlay           show the performance overlay (F3 toggles it in a window)\n"
           "  --screenshot PATH   write a PNG of the last frame at exit (not with --headless;\n"
           "                      SDL_VIDEODRIVER=offscreen draws without a display)\n"
           "  --size WxH          window or offscreen size in pixels (default 540x960)\n"
           "  --safe-area x,y,w,h simulate a phone's safe area, in pixels from the bottom left\n"
           "  --input-script PATH play touches and keys from a script (see scripted_input.h);\n"
           "                      scripts and recordings: regular files up to 64 MiB, lines up to 4096 bytes\n"
           "  --record FILE       write what was played (input, seed, frame times, runs) to FILE at exit;\n"
           "                      in a window F9 saves it so far into the data folder's recordings/\n"
           "  --replay FILE       play a recording back (headless or in a window) and say whether its\n"
           "                      runs end as recorded; exit 1 if not, 2 if it cannot be (another\n"
           "                      version, a car this build does not have)\n"
           "  --autopilot [LEVEL] let the game drive: beginner, intermediate, advanced or expert\n"
           "                      (default advanced); it restarts after each game over\n"
           "  --runs N            with --autopilot: quit after N completed runs\n"
           "  --car ID            drive the catalogue's car ID: the profile in the data folder gets it\n"
           "                      and selects it (a broken one is repaired); use a scratch --data-dir\n"
           "  --analytics-url URL upload analytics events to this http(s) collector\n"
           "  --analytics-log PATH write the analytics event queue to PATH\n"
           "  --device \"NAME,MEMORY_MB[,CORES]\"\n"
           "                      act as a phone with that graphics device, memory and processor count\n"
           "                      when choosing the graphics quality\n"
           "Exit status: 0 done, 1 failed while running, 2 a wrong option or file.\n";
}

// The position in the table is the level, so "expert" and "3" both give 3. The comparison is
// exact: "Expert" and "03" give -1.
int AutopilotLevelFromName(const std::string& name) {
    static const char* const names[] = {"beginner", "intermediate", "advanced", "expert"};
    for (int i = 0; i < 4; ++i)
        if (name == names[i] || name == std::to_string(i)) return i;
    return -1;
}

const char* AutopilotLevelName(int level) {
    // Same order as the table in AutopilotLevelFromName; the two must change together or a level
    // would be reported under another name.
    static const char* const names[] = {"beginner", "intermediate", "advanced", "expert"};
    return level >= 0 && level < 4 ? names[level] : "off";
}

// Writes into o as it goes, so after a failure o holds whatever the earlier words set. When an
// option is repeated, the last one wins. --help and --version only set a flag: the words after
// them are still checked.
ParseResult ParseAppOptions(const std::vector<std::string>& args, AppOptions& o) {
    auto fail = [](std::string msg) { return ParseResult{false, std::move(msg)}; };
    std::string safeArea;
    bool hasSafeArea = false;
    bool hasSize = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next word and moves i onto it, so the loop does not read it again as an
        // option. At the end of args it returns false and leaves i alone.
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
        else if (a == "--overlay") o.overlay = true;
        else if (a == "--frames") {
            // The frame counter is an int: a longer run would wrap it.
            if (!value(v) || !ParseNumber(v, o.frames) || o.frames < 0 || o.frames > INT_MAX)
                return fail("--frames needs a whole number of frames from 0 to " + std::to_string(INT_MAX));
        } else if (a == "--fixed-dt") {
            // Written as !(x > 0) so that "nan", which compares false with everything, is refused
            // as well.
            if (!value(v) || !ParseNumber(v, o.fixedDt) || !(o.fixedDt > 0.0f) || o.fixedDt > 1.0f)
                return fail("--fixed-dt needs a frame time in seconds, above 0 and at most 1");
        } else if (a == "--seed") {
            // The unsigned 32-bit type does the range check: "-1" and "4294967296" both fail to
            // parse.
            uint32_t s = 0;
            if (!value(v) || !ParseNumber(v, s)) return fail("--seed needs a whole number from 0 to 4294967295");
            // Stored in an optional, so --seed 0 differs from no seed at all.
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
            // A missing value becomes npos, so it shares the message for a missing "x". For
            // "1280x720" the x is at 4: the first four characters are the width and the rest from
            // 5 is the height.
            auto x = value(v) ? v.find('x') : std::string::npos;
            if (x == std::string::npos || !ParseNumber(v.substr(0, x), o.width) || !ParseNumber(v.substr(x + 1), o.height) ||
                o.width < 16 || o.height < 16 || o.width > 8192 || o.height > 8192)
                return fail("--size needs WIDTHxHEIGHT from 16 to 8192, for example 1280x720");
            // Width and height have defaults, so the values cannot tell whether --size was given;
            // the replay check below needs to know.
            hasSize = true;
        } else if (a == "--safe-area") {
            if (!value(v)) return fail("--safe-area needs x,y,w,h");
            // Kept as text for now, because a later --size may still change the screen it must
            // fit.
            safeArea = v;
            hasSafeArea = true;
        } else if (a == "--input-script") {
            if (!value(v) || v.empty()) return fail("--input-script needs a file path");
            o.inputScript = v;
        } else if (a == "--record") {
            if (!value(v) || v.empty()) return fail("--record needs a file path");
            o.record = v;
        } else if (a == "--replay") {
            if (!value(v) || v.empty()) return fail("--replay needs a recording file");
            o.replay = v;
        } else if (a == "--autopilot") {
            o.autopilot = 2;
            // The level is optional: a next word that starts with "--" is left for the loop.
            // "--autopilot --stats" therefore keeps level 2 and still turns on the statistics,
            // while "--autopilot fast" takes "fast" as the level and fails.
            if (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) {
                o.autopilot = AutopilotLevelFromName(args[++i]);
                if (o.autopilot < 0)
                    return fail("--autopilot " + Quoted(args[i]) + ": the level is beginner, intermediate, advanced or expert");
            }
        } else if (a == "--runs") {
            if (!value(v) || !ParseNumber(v, o.runs) || o.runs < 1) return fail("--runs needs a whole number of runs, 1 or more");
        } else if (a == "--car") {
            // Unlike the other options that take a name, this one refuses a word that starts with
            // "--", so "--car --stats" reports the missing id.
            if (!value(v) || v.empty() || v.rfind("--", 0) == 0) return fail("--car needs a car id of the catalogue, such as default");
            o.car = v;
        } else if (a == "--analytics-url") {
            if (!value(v) || !AnalyticsOptions::ValidUrl(v))
                return fail("--analytics-url needs an http:// or https:// URL without spaces");
            o.analyticsUrl = v;
        } else if (a == "--analytics-log") {
            if (!value(v) || v.empty()) return fail("--analytics-log needs a file path");
            o.analyticsLog = v;
        } else if (a == "--device") {
            // Parsed here only to report a bad value early; the facts are dropped and the text
            // itself is kept in o.
            DeviceFacts facts;
            std::string error;
            if (!value(v)) return fail("--device needs \"NAME,MEMORY_MB[,CORES]\"");
            if (!SystemInfo::ParseOverride(v, facts, error)) return fail(error);
            o.device = v;
        } else {
            return fail("unknown option " + Quoted(a) + "; roadloom --help lists the options");
        }
    }
    // Checked once --size is known, wherever it stood.
    if (hasSafeArea) {
        Rect r;
        if (!ParseSafeArea(safeArea, o.width, o.height, r))
            return fail("--safe-area " + Quoted(safeArea) + " needs x,y,w,h: finite pixels, x and y >= 0, w and h > 0, inside the " +
                        std::to_string(o.width) + "x" + std::to_string(o.height) + " screen");
        o.safeArea = r;
    }
    // A replay takes its seed, frame times, scene, size and input from the recording.
    if (!o.replay.empty()) {
        // Names the first clash in this order. Each test compares with the default in AppOptions
        // that means "not given", so --frames 0 counts as given because the default is -1. Giving
        // such an option a new default means changing its test here.
        const char* clash = o.seed ? "--seed" : o.fixedDt > 0.0f ? "--fixed-dt" : !o.scene.empty() ? "--scene"
                          : !o.inputScript.empty() ? "--input-script" : !o.record.empty() ? "--record"
                          : o.autopilot >= 0 ? "--autopilot" : o.frames >= 0 ? "--frames" : hasSize ? "--size"
                          : !o.car.empty() ? "--car" : nullptr;
        if (clash) return fail(std::string("--replay plays the recording as it was; leave out ") + clash);
    }
    // --runs accepts nothing below 1, so 0 here means the option was not given.
    if (o.runs > 0 && o.autopilot < 0) return fail("--runs counts the autopilot's runs; give --autopilot too");
    // A headless run draws nothing, so there would be no picture to write.
    if (o.headless && !o.screenshot.empty())
        return fail("--screenshot needs a drawn frame and --headless draws none; leave out --headless "
                    "(SDL_VIDEODRIVER=offscreen draws without a display)");
    return {};
}

// Each lookup passes ec, so a path that cannot be read gives a status or false to act on instead
// of an exception.
ParseResult CheckAppPaths(const AppOptions& o) {
    auto fail = [](std::string msg) { return ParseResult{false, std::move(msg)}; };
    std::error_code ec;
    if (!o.screenshot.empty()) {
        fs::path path(o.screenshot);
        // A path that ends in a slash, such as "shots/", has no file name, even if no such folder
        // exists.
        if (fs::is_directory(path, ec) || !path.has_filename())
            return fail("--screenshot " + Quoted(o.screenshot) + " is a folder; give the picture's file name");
        // A bare name such as "last.png" has an empty parent; it stands for the current folder.
        fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
        fs::file_status st = fs::status(folder, ec);
        // The type none means the lookup itself failed, for example for lack of permission on a
        // folder above. ec still holds the reason, so this comes before the next lookup that
        // reuses it.
        if (st.type() == fs::file_type::none)
            return fail("--screenshot " + Quoted(o.screenshot) + ": cannot look at the folder " +
                        Quoted(folder.string()) + " (" + ec.message() + ")");
        if (st.type() == fs::file_type::not_found) {
            // Under a plain file the lookup fails part-way; say which part is the file.
            for (fs::path up = folder; !up.empty() && up != up.root_path(); up = up.parent_path())
                if (fs::is_regular_file(up, ec))
                    return fail("--screenshot " + Quoted(o.screenshot) + ": " + Quoted(up.string()) +
                                " is a file, not a folder");
            // Reached when the climb met no plain file: the folder, or one above it, is just
            // missing.
            return fail("--screenshot " + Quoted(o.screenshot) + ": the folder " + Quoted(folder.string()) +
                        " does not exist");
        }
        if (st.type() != fs::file_type::directory)
            return fail("--screenshot " + Quoted(o.screenshot) + ": " + Quoted(folder.string()) + " is not a folder");
        // Making a new entry in a folder takes both write and search permission on it.
        if (::access(folder.c_str(), W_OK | X_OK) != 0)
            return fail("--screenshot " + Quoted(o.screenshot) + ": cannot write into the folder " +
                        Quoted(folder.string()) + " (" + std::strerror(errno) + ")");
        // A picture that does not exist yet is fine; only one that would be overwritten must be
        // writable.
        if (fs::exists(path, ec) && ::access(path.c_str(), W_OK) != 0)
            return fail("--screenshot " + Quoted(o.screenshot) + ": cannot replace the file (" + std::strerror(errno) + ")");
    }
    if (!o.inputScript.empty()) {
        fs::file_status st = fs::status(o.inputScript, ec);
        if (st.type() == fs::file_type::directory)
            return fail("--input-script " + Quoted(o.inputScript) + " is a folder, not a script file");
        if (st.type() == fs::file_type::not_found)
            return fail("--input-script " + Quoted(o.inputScript) + " does not exist");
    }
    if (!o.replay.empty()) {
        fs::file_status st = fs::status(o.replay, ec);
        if (st.type() == fs::file_type::directory)
            return fail("--replay " + Quoted(o.replay) + " is a folder, not a recording");
        if (st.type() == fs::file_type::not_found) return fail("--replay " + Quoted(o.replay) + " does not exist");
    }
    // The file need not exist, since the recording is written at exit; only a folder in its place
    // is refused.
    if (!o.record.empty() && fs::is_directory(o.record, ec))
        return fail("--record " + Quoted(o.record) + " is a folder; give the recording's file name");
    // An empty path stands for the per-user folder, which the user did not name, so there is
    // nothing to check.
    if (const DataDirChoice data = ChosenDataDir(o); !data.path.empty()) {
        // Names where the path came from, so a bad environment variable is not blamed on an
        // option.
        const std::string named = std::string(data.source) + " " + Quoted(data.path);
        fs::file_status st = fs::status(data.path, ec);
        if (st.type() != fs::file_type::not_found && st.type() != fs::file_type::none &&
            st.type() != fs::file_type::directory)
            return fail(named + " is not a folder");
        // A folder yet to be made: under a plain file it never can be.
        if (st.type() == fs::file_type::not_found)
            for (fs::path up = fs::path(data.path).parent_path(); !up.empty(); up = up.parent_path()) {
                // Climbs to the nearest ancestor that exists. For "/tmp/notes.txt/saves" with
                // notes.txt a plain file, the first step finds the file and fails; had it been
                // missing too, the climb would go on to /tmp and stop there content.
                const fs::file_type t = fs::status(up, ec).type();
                if (t == fs::file_type::directory || t == fs::file_type::none) break;
                if (t != fs::file_type::not_found) return fail(named + ": " + Quoted(up.string()) + " is a file, not a folder");
                // The parent of "/" is "/" again, so without this an absolute path might never end
                // the loop. A relative one ends when its parent is empty.
                if (up == up.root_path()) break;
            }
    }
    return {};
}

DataDirChoice ChosenDataDir(const AppOptions& o) {
    if (!o.dataDir.empty()) return {o.dataDir, "--data-dir"};
    const char* env = std::getenv("ROADLOOM_DATA_DIR");
    // A variable set to nothing counts as unset. A replay ignores the variable, so it touches the
    // usual data folder only when --data-dir names it outright.
    if (o.replay.empty() && env && *env) return {env, "ROADLOOM_DATA_DIR"};
    return {};
}

}  // namespace rl
