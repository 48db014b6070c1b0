/*
 * Turns a run's input into text and plays that text back. While recording, the tap callbacks add
 * events and stick changes to an InputRecording, which Save writes out through ToText. On the way
 * back a line parser fills the same structure, and its closing step checks and sorts it, so a
 * replay can walk events and axes with cursors that only move forward. The replay queues the
 * events of the current frame into Input, overrides the stick and compares run summaries in order
 * of completion. Time::frameCount ties both sides together, so recording and replay must count
 * frames from the same start.
 */
#include "platform/input/input_recorder.h"
#include "platform/input/scripted_input.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <sstream>
#include <string_view>

#include <unistd.h>

#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/storage/files.h"
#include "platform/storage/line_file.h"

namespace rl {

namespace {

// Neither pointer owns its object: the constructors set them, the destructors clear them, and
// Active returns null while nothing is recording or replaying.
InputRecorder* g_recorder = nullptr;
InputReplay* g_replay = nullptr;

// Shortest text that reads back as the same float.
std::string F(float v) {
    char buf[32];
    // Nine significant digits are enough to tell any two floats apart, so the replay gets the
    // recorded value back exactly: 0.1f is written as 0.100000001.
    std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(v));
    return buf;
}

// The whole string has to be the number, so 12x, a leading space or an empty word is refused
// instead of being read in part. For unsigned types from_chars also refuses a minus sign.
template <class T>
bool Num(const std::string& s, T& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size() && !s.empty();
}

// from_chars reads inf and nan as valid floats, so they have to be turned away separately.
bool Finite(const std::string& s, float& out) { return Num(s, out) && std::isfinite(out); }

// RecordingParser::Line matches these same words for single touch events, so the two lists have to
// change together.
const char* PointerWord(PointerEvent e) {
    switch (e) {
        case PointerEvent::Down: return "down";
        case PointerEvent::Move: return "move";
        case PointerEvent::Up: return "up";
        case PointerEvent::Cancel: return "cancel";
    }
    return "down";
}

// A summary is one line of text; line breaks would end it early.
std::string OneLine(std::string s) {
    for (char& c : s)
        if (c == '\n' || c == '\r') c = ' ';
    return s;
}

}  // namespace

std::string InputRecording::ToText() const {
    std::string out;
    out += "# A recorded run of Roadloom: replay it with  roadloom --replay FILE\n";
    // The parser accepts no other command before this line; only blank lines and comments, such as
    // the one above, may precede it.
    out += "roadloom-recording " + std::to_string(format) + "\n";
    out += "game " + game + "\n";
    out += "seed " + std::to_string(seed) + "\n";
    // A frame time of 0 means real time in memory and is spelled "real" in the file; the parser
    // maps the word back to 0.
    out += "frame-time " + (frameTime > 0.0f ? F(frameTime) : std::string("real")) + "\n";
    out += "scene " + scene + "\n";
    out += "size " + std::to_string(width) + "x" + std::to_string(height) + "\n";
    // The parser refuses a car line without an ID, so an empty car gets no line. A scene line
    // without a name is accepted and reads back as empty.
    if (!car.empty()) out += "car " + car + "\n";
    for (const auto& [name, value] : env) out += "env " + name + " " + OneLine(value) + "\n";

    // Body lines sorted by frame; within a frame, events keep the order they were applied in.
    struct Line {
        int frame;
        int order;
        std::string text;
    };
    std::vector<Line> lines;
    lines.reserve(events.size() + axes.size() + dts.size() + summaries.size());
    // Marks the up and release events already folded into an earlier touch or key line, so the
    // loop does not write them a second time.
    std::vector<char> used(events.size(), 0);
    for (size_t i = 0; i < events.size(); ++i) {
        if (used[i]) continue;
        const Event& ev = events[i];
        const InputEvent& e = ev.event;
        std::string text;
        const std::string f = std::to_string(ev.frame);
        switch (e.kind) {
            case InputEvent::Kind::Pointer: {
                // A touch that stayed where it went down reads as a script's touch line.
                if (e.pointer == PointerEvent::Down) {
                    // Only the next event of the same finger decides. A down on frame 10 and an up
                    // on frame 15 at the same spot become "touch 10 14", because the parser puts
                    // the up on the frame after the end. If a move comes first, the search stops
                    // and each event gets its own line.
                    for (size_t j = i + 1; j < events.size(); ++j) {
                        const InputEvent& n = events[j].event;
                        if (n.kind != InputEvent::Kind::Pointer || n.code != e.code) continue;
                        // The up must fall on a later frame: folded within frame 10 it would give
                        // an end of 9, which the parser refuses as lying before the start.
                        if (n.pointer == PointerEvent::Up && events[j].frame > ev.frame && n.pos == e.pos) {
                            used[j] = 1;
                            text = "touch " + f + " " + std::to_string(events[j].frame - 1) + " " + F(e.pos.x) + " " +
                                   F(e.pos.y) + " " + std::to_string(e.code);
                        }
                        break;
                    }
                }
                if (text.empty())
                    text = std::string(PointerWord(e.pointer)) + " " + f + " " + std::to_string(e.code) + " " +
                           F(e.pos.x) + " " + F(e.pos.y);
                break;
            }
            case InputEvent::Kind::Key: {
                const std::string name(Input::KeyName(static_cast<KeyCode>(e.code)));
                if (e.down) {
                    // Folds as for touches, without a position to compare: a press on 20 and a
                    // release on 23 become "key 20 22". A repeated press before the release ends
                    // the search, and the first press is written alone.
                    for (size_t j = i + 1; j < events.size(); ++j) {
                        const InputEvent& n = events[j].event;
                        if (n.kind != InputEvent::Kind::Key || n.code != e.code) continue;
                        if (!n.down && events[j].frame > ev.frame) {
                            used[j] = 1;
                            text = "key " + f + " " + std::to_string(events[j].frame - 1) + " " + name;
                        }
                        break;
                    }
                }
                if (text.empty()) text = std::string(e.down ? "press " : "release ") + f + " " + name;
                break;
            }
            case InputEvent::Kind::MousePos: text = "mouse " + f + " " + F(e.pos.x) + " " + F(e.pos.y); break;
            case InputEvent::Kind::MouseButton:
                text = "button " + f + " " + std::to_string(e.code) + (e.down ? " down" : " up");
                break;
        }
        lines.push_back({ev.frame, static_cast<int>(i), std::move(text)});
    }
    // With 3 events the order values are 0 to 2 for events, 3 for axes and dt lines and 4 for
    // summaries. The parser keeps these kinds in separate lists, so their order relative to each
    // other shapes the text but not the replay.
    const int late = static_cast<int>(events.size());
    for (const FrameValue& a : axes) lines.push_back({a.frame, late, "axes " + std::to_string(a.frame) + " " + F(a.a) + " " + F(a.b)});
    for (const FrameValue& d : dts) lines.push_back({d.frame, late, "dt " + std::to_string(d.frame) + " " + F(d.a)});
    for (const Note& s : summaries) lines.push_back({s.frame, late + 1, "summary " + std::to_string(s.frame) + " " + OneLine(s.text)});
    std::stable_sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) {
        return a.frame != b.frame ? a.frame < b.frame : a.order < b.order;
    });
    for (const Line& l : lines) out += l.text + "\n";
    // Written after all sorted lines, because the parser takes a recording without a final line as
    // cut short.
    out += "final " + std::to_string(endFrame) + " " + OneLine(final.text) + "\n";
    return out;
}

namespace {
// Reads a recording a line at a time, so that a file need never be held whole.
class RecordingParser {
public:
    // The parser writes straight into the caller's objects, so they must outlive it, and a failed
    // parse leaves the recording partly filled. Format 0 marks that no header has been seen yet; a
    // fresh InputRecording would already claim kFormat.
    RecordingParser(InputRecording& r, std::string& error, bool& incompatible) : r_(r), error_(error), incompatible_(incompatible) {
        r_ = InputRecording{};
        r_.format = 0;
        incompatible_ = false;
    }

    bool Line(std::string_view raw, int lineNo);
    bool Finish();

private:
    InputRecording& r_;
    std::string& error_;
    bool& incompatible_;
    bool sawFinal_ = false, sawFrameTime_ = false;
};

// Takes one line without its line break and stores what it says. True means only that this line
// was acceptable; whether the recording is complete is decided in Finish.
bool RecordingParser::Line(std::string_view raw, int lineNo) {
    auto fail = [&](const std::string& why) {
        error_ = "recording line " + std::to_string(lineNo) + ": " + why;
        return false;
    };
    if (raw.find('\0') != std::string_view::npos) return fail("holds a NUL byte; a recording is plain text");
    std::string line(raw);
    // Summaries are free text up to the end of the line; everything else may carry comments.
    std::istringstream words(line);
    std::vector<std::string> w;
    std::string first;
    words >> first;
    const bool freeText = first == "summary" || first == "final";
    if (!freeText) {
        if (auto hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::istringstream again(line);
        for (std::string s; again >> s;) w.push_back(s);
    } else {
        // Summary and final lines get exactly three entries even when the frame or the text is
        // absent, so w[1] and w[2] can be read below without a size check. Spaces before the text
        // are dropped, those inside it stay.
        w.push_back(first);
        std::string f;
        words >> f;
        w.push_back(f);
        std::string rest;
        std::getline(words, rest);
        size_t b = rest.find_first_not_of(' ');
        w.push_back(b == std::string::npos ? std::string() : rest.substr(b));
    }
    if (w.empty()) return true;
    const std::string& c = w[0];
    // The first command must be the header. Once the format is set this branch is closed, and a
    // second header line ends up as an unknown command.
    if (r_.format == 0) {
        int f = 0;
        if (c != "roadloom-recording" || w.size() != 2 || !Num(w[1], f))
            return fail("not a Roadloom recording (it begins with \"roadloom-recording N\")");
        r_.format = f;
        if (r_.format != InputRecording::kFormat) {
            incompatible_ = true;
            error_ = "it is a recording of format " + w[1] + " and this build reads format " +
                     std::to_string(InputRecording::kFormat);
            return false;
        }
        return true;
    }
    // Frames as in input scripts: an event pair also acts on the frame after its end, which
    // must still be a frame the game can count to.
    auto frameOf = [&](const std::string& s, int& out) { return Num(s, out) && out >= 0 && out < std::numeric_limits<int>::max(); };
    int n = 0, m = 0, id = 0;
    float x = 0.0f, y = 0.0f;
    // Events of one frame apply in file order, whichever line made them: they are sorted by
    // frame, stably, at the end.
    auto add = [&](int frame, const InputEvent& e) { r_.events.push_back({frame, e}); };
    if (c == "game") {
        if (w.size() != 2) return fail("expected: game VERSION");
        r_.game = w[1];
        if (r_.game != ROADLOOM_VERSION) {
            incompatible_ = true;
            error_ = "it was recorded by roadloom " + r_.game + " and this is roadloom " ROADLOOM_VERSION
                     ", whose runs differ; record the run again with this version";
            return false;
        }
    } else if (c == "seed") {
        if (w.size() != 2 || !Num(w[1], r_.seed)) return fail("expected: seed N (0 to 4294967295)");
    } else if (c == "frame-time") {
        if (w.size() != 2) return fail("expected: frame-time SECONDS or frame-time real");
        // Since 0 stands for real time, a written 0 has to be refused, or it would silently change
        // the mode. So 0.0166667 passes, while 0 and 1.5 do not.
        if (w[1] == "real") r_.frameTime = 0.0f;
        else if (!Finite(w[1], r_.frameTime) || !(r_.frameTime > 0.0f) || r_.frameTime > 1.0f)
            return fail("the frame time must be above 0 and at most 1 second, or real");
        sawFrameTime_ = true;
    } else if (c == "scene") {
        r_.scene = w.size() >= 2 ? w[1] : std::string();
    } else if (c == "size") {
        // A wrong word count is treated like a missing x. For 540x960 the split is at index 3; in
        // 540x960x2 the second part is 960x2, which is not a whole number and is refused.
        auto xpos = w.size() == 2 ? w[1].find('x') : std::string::npos;
        if (xpos == std::string::npos || !Num(w[1].substr(0, xpos), r_.width) || !Num(w[1].substr(xpos + 1), r_.height) ||
            r_.width < 16 || r_.height < 16 || r_.width > 8192 || r_.height > 8192)
            return fail("expected: size WIDTHxHEIGHT from 16 to 8192");
    } else if (c == "car") {
        if (w.size() != 2) return fail("expected: car ID");
        r_.car = w[1];
    } else if (c == "env") {
        // ApplyEnvironment sets every stored pair, so this test is what limits a file to the run
        // switches.
        if (w.size() < 2 || !InputRecording::IsRunSwitch(w[1]))
            return fail("expected: env NAME VALUE, NAME one of ROADLOOM_TUTORIAL and ROADLOOM_ADS_*");
        std::string value;
        // A name with no further words gives an empty value, which is how ToText writes a switch
        // that is set but empty.
        for (size_t i = 2; i < w.size(); ++i) value += (i > 2 ? " " : "") + w[i];
        r_.env.emplace_back(w[1], value);
    } else if (c == "touch") {
        if ((w.size() != 5 && w.size() != 6) || !frameOf(w[1], n) || !frameOf(w[2], m) || m < n ||
            !Finite(w[3], x) || !Finite(w[4], y) || (w.size() == 6 && (!Num(w[5], id) || id < 0)))
            return fail("expected: touch N M X Y [ID] with 0 <= N <= M");
        InputEvent e{InputEvent::Kind::Pointer};
        e.code = id;
        e.pos = Vector2(x, y);
        e.pointer = PointerEvent::Down;
        add(n, e);
        e.pointer = PointerEvent::Up;
        // M is the last frame with the finger down, so "touch 10 14" stores a down on 10 and an up
        // on 15. With N equal to M the touch lasts one frame. The up is appended out of frame
        // order here, and Finish sorts it into place.
        add(m + 1, e);
    } else if (c == "key" || c == "press" || c == "release") {
        const bool pair = c == "key";
        if (w.size() != (pair ? 4u : 3u) || !frameOf(w[1], n) || (pair && (!frameOf(w[2], m) || m < n)))
            return fail(pair ? "expected: key N M NAME with 0 <= N <= M" : "expected: " + c + " F NAME");
        // The name is the last word both in the four-word key form and in the three-word press and
        // release forms.
        KeyCode k = Input::KeyFromName(w.back());
        if (k == KeyCode::None) return fail("unknown key " + Quoted(w.back()));
        InputEvent e{InputEvent::Kind::Key};
        e.code = static_cast<int>(k);
        e.down = c != "release";
        add(n, e);
        if (pair) {
            e.down = false;
            add(m + 1, e);
        }
    } else if (c == "down" || c == "move" || c == "up" || c == "cancel") {
        if (w.size() != 5 || !frameOf(w[1], n) || !Num(w[2], id) || id < 0 || !Finite(w[3], x) || !Finite(w[4], y))
            return fail("expected: " + c + " F ID X Y");
        InputEvent e{InputEvent::Kind::Pointer};
        e.code = id;
        e.pos = Vector2(x, y);
        e.pointer = c == "down" ? PointerEvent::Down : c == "move" ? PointerEvent::Move
                  : c == "up"   ? PointerEvent::Up   : PointerEvent::Cancel;
        add(n, e);
    } else if (c == "mouse") {
        if (w.size() != 4 || !frameOf(w[1], n) || !Finite(w[2], x) || !Finite(w[3], y)) return fail("expected: mouse F X Y");
        InputEvent e{InputEvent::Kind::MousePos};
        e.pos = Vector2(x, y);
        add(n, e);
    } else if (c == "button") {
        if (w.size() != 4 || !frameOf(w[1], n) || !Num(w[2], id) || id < 0 || id > 2 || (w[3] != "down" && w[3] != "up"))
            return fail("expected: button F 0|1|2 down|up");
        InputEvent e{InputEvent::Kind::MouseButton};
        e.code = id;
        e.down = w[3] == "down";
        add(n, e);
    } else if (c == "axes") {
        if (w.size() != 4 || !frameOf(w[1], n) || !Finite(w[2], x) || !Finite(w[3], y)) return fail("expected: axes F H V");
        r_.axes.push_back({n, x, y});
    } else if (c == "dt") {
        // A dt of 0 is allowed, unlike a frame-time of 0, because here it is a plain duration and
        // not a sign for real time.
        if (w.size() != 3 || !frameOf(w[1], n) || !Finite(w[2], x) || !(x >= 0.0f)) return fail("expected: dt F SECONDS");
        r_.dts.push_back({n, x, 0.0f});
    } else if (c == "summary" || c == "final") {
        if (!frameOf(w[1], n)) return fail("expected: " + c + " F TEXT");
        // Summaries keep their file order and are not sorted in Finish, because CheckSummary finds
        // them by position.
        if (c == "summary") r_.summaries.push_back({n, w[2]});
        else {
            // A later final line replaces an earlier one, together with the end frame.
            r_.final = {n, w[2]};
            r_.endFrame = n;
            sawFinal_ = true;
        }
    } else {
        return fail("unknown command " + Quoted(c));
    }
    return true;
}

// Has to run after the last line and before the recording is used. Format, game, frame time and
// final line are required; other header fields keep their defaults when absent, such as seed 0 or
// the 540 by 960 size.
bool RecordingParser::Finish() {
    if (r_.format == 0) {
        error_ = "the file is empty; a recording begins with \"roadloom-recording N\"";
        return false;
    }
    if (r_.game.empty()) {
        error_ = "the recording names no game version (a \"game VERSION\" line)";
        return false;
    }
    if (!sawFrameTime_) {
        error_ = "the recording names no frame time (a \"frame-time\" line)";
        return false;
    }
    if (!sawFinal_) {
        error_ = "the recording has no \"final\" line; it was cut short";
        return false;
    }
    auto eventsByFrame = [](const InputRecording::Event& a, const InputRecording::Event& b) { return a.frame < b.frame; };
    // Paired lines make this necessary: "touch 10 14" stores its up for frame 15 ahead of an event
    // for frame 12 on the next line. Inject walks the events with a forward cursor and would skip
    // the one for 12. The sort is stable, so events of one frame stay in file order.
    std::stable_sort(r_.events.begin(), r_.events.end(), eventsByFrame);
    auto byFrame = [](const InputRecording::FrameValue& a, const InputRecording::FrameValue& b) { return a.frame < b.frame; };
    std::stable_sort(r_.axes.begin(), r_.axes.end(), byFrame);
    // FrameTime does a binary search over dts and needs them ascending.
    std::stable_sort(r_.dts.begin(), r_.dts.end(), byFrame);
    // Without any dt entry FrameTime would return 0 for every frame.
    if (r_.frameTime == 0.0f && r_.dts.empty()) {
        error_ = "a real-time recording needs dt lines";
        return false;
    }
    return true;
}
}  // namespace

// A last line without a line break is still parsed, and a break at the very end adds no empty
// line. Empty text skips the loop and is refused by Finish.
bool InputRecording::Parse(const std::string& text, std::string& error, bool& incompatible) {
    RecordingParser parser(*this, error, incompatible);
    std::string_view rest(text);
    for (int lineNo = 1; !rest.empty(); ++lineNo) {
        const size_t nl = rest.find('\n');
        if (!parser.Line(rest.substr(0, nl), lineNo)) return false;
        rest.remove_prefix(nl == std::string_view::npos ? rest.size() : nl + 1);
    }
    return parser.Finish();
}

bool InputRecording::LoadFile(const std::string& path, std::string& error, bool& incompatible) {
    // Line by line, never held whole (platform/storage/line_file.h).
    RecordingParser parser(*this, error, incompatible);
    // Tells the two kinds of failure apart: it turns false only when the parser refused a line,
    // and stays true when the reader itself failed and has already written its own message.
    bool parsed = true;
    const bool read = LineFile::ForEachLine(path, "recording " + Quoted(path), [&](std::string_view line, int lineNo) {
        return parsed = parser.Line(line, lineNo);
    }, error);
    if (read && parser.Finish()) return true;
    // What the file holds is named with the file; a file that cannot be read names itself.
    if (!read && parsed) return false;
    error = (incompatible ? "cannot replay " : "recording ") + Quoted(path) + ": " + error;
    return false;
}

bool InputRecording::IsRunSwitch(const std::string& name) {
    if (name == "ROADLOOM_TUTORIAL") return true;
    // The prefix is 13 characters long, so the size test refuses the bare prefix and asks for at
    // least one more character.
    if (name.rfind("ROADLOOM_ADS_", 0) != 0 || name.size() <= 13) return false;
    // Capitals, digits and underscores only, so a name holds no space or hash and stays one word
    // on its env line.
    for (char ch : name)
        if (!(ch == '_' || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9'))) return false;
    return true;
}

void InputRecording::CaptureEnvironment() {
    env.clear();
    for (char** e = environ; e && *e; ++e) {
        const std::string entry = *e;
        // The name ends at the first equals sign; further ones belong to the value, so A=b=c
        // splits into A and b=c.
        const size_t eq = entry.find('=');
        if (eq == std::string::npos || !IsRunSwitch(entry.substr(0, eq))) continue;
        env.emplace_back(entry.substr(0, eq), entry.substr(eq + 1));
    }
    // Sorting makes the env lines independent of the order in which the process happens to hold
    // its variables.
    std::sort(env.begin(), env.end());
}

void InputRecording::ApplyEnvironment() const {
    // Names are collected first and removed afterwards, because unsetenv changes the very array
    // this loop walks.
    std::vector<std::string> drop;
    for (char** e = environ; e && *e; ++e) {
        const std::string entry = *e;
        const size_t eq = entry.find('=');
        if (eq != std::string::npos && IsRunSwitch(entry.substr(0, eq))) drop.push_back(entry.substr(0, eq));
    }
    // Switches set here but absent from the recording have to go too, or they would change the
    // replayed run. The recorded ones are then set, overwriting any old value.
    for (const std::string& name : drop) ::unsetenv(name.c_str());
    for (const auto& [name, value] : env) ::setenv(name.c_str(), value.c_str(), 1);
}

// ---- recording ----

InputRecorder::InputRecorder(uint32_t seed, float fixedFrameTime, const std::string& scene, int width, int height) {
    rec_.game = ROADLOOM_VERSION;
    rec_.seed = seed;
    rec_.frameTime = fixedFrameTime;
    rec_.scene = scene;
    rec_.width = width;
    rec_.height = height;
    rec_.CaptureEnvironment();
    // Room for a long session up front, so recording costs the frames nothing.
    rec_.events.reserve(1u << 14);
    // Only real-time recordings store frame times. The 262144 entries reserved would cover about
    // 73 minutes at 60 frames a second even if every frame differed from the one before.
    if (fixedFrameTime <= 0.0f) rec_.dts.reserve(1u << 18);
    rec_.axes.reserve(1u << 10);
    rec_.summaries.reserve(64);
    g_recorder = this;
    // From this call on Input can reach the recorder, so the header and the buffers are prepared
    // first.
    Input::SetTap(this);
}

InputRecorder::~InputRecorder() {
    // A recorder created later takes over the pointer and the tap. Destroying the older one must
    // then leave both alone, hence the comparison.
    if (g_recorder == this) {
        g_recorder = nullptr;
        Input::SetTap(nullptr);
    }
}

InputRecorder* InputRecorder::Active() { return g_recorder; }

void InputRecorder::NoteFrameTime(int frame, float dt) {
    if (rec_.frameTime > 0.0f) return;
    // Stores changes only: 0.016, 0.016 and 0.02 on frames 0 to 2 leave entries for frames 0 and
    // 2, and FrameTime fills the gap. The comparison is exact because the smallest difference
    // would have to be replayed too.
    if (!rec_.dts.empty() && rec_.dts.back().a == dt) return;
    rec_.dts.push_back({frame, dt, 0.0f});
}

void InputRecorder::AddSummary(const std::string& text) { rec_.summaries.push_back({Time::frameCount(), text}); }

void InputRecorder::Axes(float& horizontal, float& vertical) {
    // The parser refuses values that are not finite, so they are stored as 0. A NaN would also
    // differ from itself and add an entry on every call. The caller's values are left as they are.
    const float h = std::isfinite(horizontal) ? horizontal : 0.0f, v = std::isfinite(vertical) ? vertical : 0.0f;
    // The stick counts as centred before the first entry, matching the zeros InputReplay starts
    // with, so a stick at rest records nothing.
    float lastH = 0.0f, lastV = 0.0f;
    if (!rec_.axes.empty()) {
        lastH = rec_.axes.back().a;
        lastV = rec_.axes.back().b;
    }
    if (h != lastH || v != lastV) rec_.axes.push_back({Time::frameCount(), h, v});
}

void InputRecorder::Applied(const InputEvent& event) {
    rec_.events.push_back({Time::frameCount(), event});
    // Only sets a flag; the saving is left to whoever polls TakeSaveRequest. The F9 press itself
    // is stored like any other event.
    if (event.kind == InputEvent::Kind::Key && event.down && event.code == static_cast<int>(KeyCode::F9)) saveRequested_ = true;
}

// Reading the flag clears it, so several presses between two calls count as one request.
bool InputRecorder::TakeSaveRequest() {
    bool r = saveRequested_;
    saveRequested_ = false;
    return r;
}

// Can be called more than once in a session: the events stay in memory, and each call replaces
// only the end frame and the final note before writing everything again.
bool InputRecorder::Save(const std::string& path, std::string& error) {
    rec_.endFrame = Time::frameCount();
    rec_.final = {rec_.endFrame, finalState_ ? finalState_() : std::string()};
    std::error_code ec;
    std::filesystem::path p(path);
    // The error code keeps a failure from throwing; if the directory is still absent, the write
    // below fails and reports it.
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
    const std::string text = rec_.ToText();
    // Written all the same, so nothing is lost, but a replay would refuse it.
    size_t longest = 0;
    for (size_t at = 0; at < text.size();) {
        // Without a further line break find returns npos, and min turns that into the end of the
        // text. For lines of 2 and 3 characters, longest ends as 3.
        const size_t nl = std::min(text.find('\n', at), text.size());
        longest = std::max(longest, nl - at);
        at = nl + 1;
    }
    if (text.size() > LineFile::kMaxBytes || longest > LineFile::kMaxLineBytes)
        Log::Warning("The recording " + Quoted(path) + " is larger than " + std::to_string(LineFile::kMaxBytes >> 20) +
                     " MiB or has a line longer than " + std::to_string(LineFile::kMaxLineBytes) +
                     " bytes; --replay will not read it");
    if (!Files::WriteAllTextAtomic(path, text)) {
        error = "cannot write the recording " + Quoted(path);
        return false;
    }
    return true;
}

// ---- replay ----

InputReplay::InputReplay(InputRecording recording) : rec_(std::move(recording)) {
    // The recording is expected as Finish leaves it, sorted by frame, because FrameTime, Inject
    // and Axes all rely on that order.
    differences_.reserve(8);
    g_replay = this;
    Input::SetTap(this);
}

InputReplay::~InputReplay() {
    if (g_replay == this) {
        g_replay = nullptr;
        Input::SetTap(nullptr);
    }
}

InputReplay* InputReplay::Active() { return g_replay; }

float InputReplay::FrameTime(int frame) const {
    // A fixed time applies to all frames, and dts is not consulted.
    if (rec_.frameTime > 0.0f) return rec_.frameTime;
    // The last change at or before this frame.
    auto it = std::upper_bound(rec_.dts.begin(), rec_.dts.end(), frame,
                               [](int f, const InputRecording::FrameValue& d) { return f < d.frame; });
    // A frame before the first change uses the first recorded time. Otherwise the entry before the
    // one found applies: with changes on frames 0 and 10, frame 9 uses the first and frame 10 the
    // second.
    if (it == rec_.dts.begin()) return rec_.dts.empty() ? 0.0f : rec_.dts.front().a;
    return std::prev(it)->a;
}

void InputReplay::Inject() {
    // Events of frames already gone by are skipped, not applied late. The cursor never moves back,
    // so a second call within the same frame queues nothing more.
    const int frame = Time::frameCount();
    while (nextEvent_ < rec_.events.size() && rec_.events[nextEvent_].frame < frame) ++nextEvent_;
    for (; nextEvent_ < rec_.events.size() && rec_.events[nextEvent_].frame == frame; ++nextEvent_) {
        const InputEvent& e = rec_.events[nextEvent_].event;
        switch (e.kind) {
            case InputEvent::Kind::Key: Input::QueueKey(static_cast<KeyCode>(e.code), e.down); break;
            case InputEvent::Kind::MouseButton: Input::QueueMouseButton(e.code, e.down); break;
            case InputEvent::Kind::MousePos: Input::QueueMousePosition(e.pos); break;
            case InputEvent::Kind::Pointer: Input::QueuePointer(e.code, e.pointer, e.pos); break;
        }
    }
}

// Replaces whatever the caller passed in. Unlike Inject, it catches up on all changes up to the
// current frame, so after a jump in frames the stick still holds its latest recorded value, which
// stays until the next change.
void InputReplay::Axes(float& horizontal, float& vertical) {
    const int frame = Time::frameCount();
    while (nextAxes_ < rec_.axes.size() && rec_.axes[nextAxes_].frame <= frame) {
        axisH_ = rec_.axes[nextAxes_].a;
        axisV_ = rec_.axes[nextAxes_].b;
        ++nextAxes_;
    }
    horizontal = axisH_;
    vertical = axisV_;
}

void InputReplay::CheckSummary(const std::string& text) {
    // Runs are matched by the order in which they complete. The counter also advances for surplus
    // runs, and Finish uses it to find recorded runs that never completed.
    const size_t run = checked_++;
    if (run >= rec_.summaries.size()) {
        differences_.push_back("run " + std::to_string(run + 1) + " completed on frame " + std::to_string(Time::frameCount()) +
                               " but the recording has only " + std::to_string(rec_.summaries.size()) + ": " + text);
        return;
    }
    const InputRecording::Note& want = rec_.summaries[run];
    // The same text on another frame also counts as a difference.
    if (want.text != text || want.frame != Time::frameCount())
        differences_.push_back("run " + std::to_string(run + 1) + ": recorded on frame " + std::to_string(want.frame) + ": " +
                               want.text + "; replayed on frame " + std::to_string(Time::frameCount()) + ": " + text);
}

bool InputReplay::Finish(std::string& report) {
    // Works on a copy, so the differences found at the end do not pile up in differences_ if this
    // is called again.
    std::vector<std::string> diffs = differences_;
    for (size_t run = checked_; run < rec_.summaries.size(); ++run)
        diffs.push_back("run " + std::to_string(run + 1) + " was recorded (" + rec_.summaries[run].text +
                        ") but did not complete in the replay");
    // With no callback set the state is empty text and is still compared, so it matches only a
    // recording whose final text is empty too.
    const std::string state = finalState_ ? finalState_() : std::string();
    if (state != rec_.final.text) diffs.push_back("at the end: recorded " + rec_.final.text + "; replayed " + state);
    if (diffs.empty()) {
        report = "the run summary matches the recording (" + std::to_string(rec_.summaries.size()) + " completed run" +
                 (rec_.summaries.size() == 1 ? "" : "s") + ", " + std::to_string(rec_.endFrame) + " frames; " + state + ")";
        return true;
    }
    report = "the run summary differs from the recording:";
    for (const std::string& d : diffs) report += "\n  " + d;
    return false;
}

}  // namespace rl
