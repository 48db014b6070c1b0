/*
 * Plays touches, drags and key presses on chosen frames, given by calls or read from a small text
 * format. Parsed lines go through the same Touch, Drag and Key methods a caller uses, and these
 * store entries. On each BeginFrame, Feed compares the entries with the frame number and queues
 * the matching events into Input. A script can also be parked in a single process-wide slot until
 * it is taken out. Quoted, which makes words printable for messages, serves the run recordings
 * too.
 */
#include "platform/input/scripted_input.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string_view>

#include "platform/core/time.h"
#include "platform/storage/line_file.h"

namespace rl {

ScriptedInput::ScriptedInput(bool addToEngine) : added_(addToEngine) {
    entries_.reserve(16);
    // Input is reset before the script starts feeding, so nothing held earlier mixes with it; the
    // destructor resets it again so that nothing the script pressed stays down.
    if (added_) {
        Input::Reset();
        Engine::AddModule(this);
    }
}

ScriptedInput::~ScriptedInput() {
    if (added_) {
        Engine::RemoveModule(this);
        Input::Reset();
    }
}

void ScriptedInput::BeginFrame() {
    // Feed comes first so that this frame's events are already queued when Input::NewFrame is
    // called.
    Feed(Time::frameCount());
    Input::NewFrame(Time::unscaledDeltaTime());
}

void ScriptedInput::Touch(int frame, int endFrame, const Vector2& pixels, int fingerId) {
    // With equal end points Feed sees no movement and sends only the down and the up.
    Drag(frame, endFrame, pixels, pixels, fingerId);
}

void ScriptedInput::Drag(int frame, int endFrame, const Vector2& from, const Vector2& to, int fingerId) {
    Entry e;
    e.kind = Entry::Kind::Touch;
    e.frame = frame;
    // An end before the start is raised to the start, which gives a touch of one frame.
    e.endFrame = std::max(frame, endFrame);
    e.from = from;
    e.to = to;
    e.fingerId = fingerId;
    entries_.push_back(e);
}

void ScriptedInput::Key(KeyCode key, int frame, int endFrame) {
    if (key == KeyCode::None) return;
    Entry e;
    e.kind = Entry::Kind::Key;
    e.frame = frame;
    e.endFrame = std::max(frame, endFrame);
    e.key = key;
    entries_.push_back(e);
}

void ScriptedInput::Clear() { entries_.clear(); }

// Meant to be called once per frame: downs and ups go out on an exact frame match, so a second
// call for the same frame would queue them again. Played entries stay in the list until Clear.
void ScriptedInput::Feed(int frame) {
    for (const Entry& e : entries_) {
        // An entry is active one frame past its end, because that is when the release is sent.
        if (frame < e.frame || frame > e.endFrame + 1) continue;
        if (e.kind == Entry::Kind::Key) {
            if (frame == e.frame) Input::QueueKey(e.key, true);
            else if (frame == e.endFrame + 1) Input::QueueKey(e.key, false);
            continue;
        }
        float span = float(e.endFrame - e.frame);
        // A drag from x 0 to 100 over frames 10 to 14 goes down at 0, is at 50 on frame 12,
        // reaches 100 on frame 14 and is lifted there on frame 15. A span of 0 would divide by
        // zero, so t is set to 1.
        float t = span > 0.0f ? Mathf::Clamp01(float(frame - e.frame) / span) : 1.0f;
        Vector2 pos = e.from + (e.to - e.from) * t;
        if (frame == e.frame) Input::QueuePointer(e.fingerId, PointerEvent::Down, e.from);
        else if (frame == e.endFrame + 1) Input::QueuePointer(e.fingerId, PointerEvent::Up, e.to);
        else if (e.from != e.to) Input::QueuePointer(e.fingerId, PointerEvent::Move, pos);
    }
}

namespace {
template <class T>
bool Num(std::string_view s, T& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

// The last frame a script may name: an entry also acts on the frame after its end.
constexpr long long kLastFrame = std::numeric_limits<int>::max() - 1;

// N and M of a command: whole frame numbers, 0 <= N <= M <= kLastFrame.
bool Frames(std::string_view first, std::string_view last, int& n, int& m, std::string& why) {
    // Wider than int, so that a number just past the int range can still be read and reported as
    // too large.
    long long v[2];
    const std::string_view words[2] = {first, last};
    for (int i = 0; i < 2; ++i) {
        const std::string_view w = words[i];
        auto [p, ec] = std::from_chars(w.data(), w.data() + w.size(), v[i]);
        bool digits = p == w.data() + w.size() && !w.empty();
        // Even a number too long for long long gets the fitting message: from_chars has consumed
        // all its digits, so 99999999999999999999 becomes kLastFrame + 1 and a negative one
        // becomes -1, and the range tests below refuse them.
        if (ec == std::errc::result_out_of_range && digits) v[i] = w[0] == '-' ? -1 : kLastFrame + 1;
        else if (ec != std::errc() || !digits) {
            why = "frame " + Quoted(std::string(w)) + " is not a whole number";
            return false;
        }
        if (v[i] < 0) {
            why = "frame " + std::string(w) + " is negative; frames count from 0";
            return false;
        }
        if (v[i] > kLastFrame) {
            why = "frame " + std::string(w) + " is too large; frames go up to " + std::to_string(kLastFrame);
            return false;
        }
    }
    if (v[1] < v[0]) {
        why = "the end frame " + std::string(last) + " comes before the start frame " + std::string(first);
        return false;
    }
    n = static_cast<int>(v[0]);
    m = static_cast<int>(v[1]);
    return true;
}

// The words of a line, split at the white space the C locale knows. The longest command has
// eight words, so a few more are kept only to be counted.
struct Words {
    static constexpr size_t kKept = 10;
    std::string_view w[kKept];
    size_t count = 0;
    explicit Words(std::string_view line) {
        constexpr std::string_view space = " \t\n\v\f\r";
        for (size_t at = line.find_first_not_of(space); at != std::string_view::npos; at = line.find_first_not_of(space, at)) {
            size_t to = std::min(line.find_first_of(space, at), line.size());
            // Words past the tenth are counted but not stored, so the index must stay below kKept
            // as well as below size. The views point into the line, which has to outlive them.
            if (count < kKept) w[count] = line.substr(at, to - at);
            ++count;
            at = to;
        }
    }
    size_t size() const { return count; }
    std::string_view operator[](size_t i) const { return w[i]; }
};
}  // namespace

// Adds to the entries already present, and stops at the first bad line; commands from the lines
// before it stay in the list.
bool ScriptedInput::Parse(const std::string& text, std::string& error) {
    std::string_view rest(text);
    for (int lineNo = 1; !rest.empty(); ++lineNo) {
        const size_t nl = rest.find('\n');
        if (!ParseLine(rest.substr(0, nl), lineNo, error)) return false;
        rest.remove_prefix(nl == std::string_view::npos ? rest.size() : nl + 1);
    }
    return true;
}

bool ScriptedInput::ParseLine(std::string_view line, int lineNo, std::string& error) {
    if (auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    auto fail = [&](const std::string& why) {
        error = "input script line " + std::to_string(lineNo) + ": " + why;
        return false;
    };
    if (line.find('\0') != std::string_view::npos) return fail("holds a NUL byte; a script is plain text");
    const Words w(line);
    if (w.size() == 0) return true;
    std::string why;
    int n = 0, m = 0, id = 0;
    if (w[0] == "touch" || w[0] == "drag") {
        bool drag = w[0] == "drag";
        size_t coords = drag ? 4 : 2;
        // Without the ID a touch has 5 words and a drag 7; with it, one more. The ID then sits at
        // index 3 + coords, and when left out it stays 0.
        if (w.size() != 3 + coords && w.size() != 4 + coords)
            return fail(drag ? "expected: drag N M X0 Y0 X1 Y1 [ID]" : "expected: touch N M X Y [ID]");
        float c[4] = {};
        if (!Frames(w[1], w[2], n, m, why)) return fail(why);
        for (size_t i = 0; i < coords; ++i)
            if (!Num(w[3 + i], c[i]) || !std::isfinite(c[i])) return fail("pixel positions must be numbers");
        if (w.size() == 4 + coords && (!Num(w[3 + coords], id) || id < 0)) return fail("finger id must be a whole number >= 0");
        if (drag) Drag(n, m, Vector2(c[0], c[1]), Vector2(c[2], c[3]), id);
        else Touch(n, m, Vector2(c[0], c[1]), id);
    } else if (w[0] == "key") {
        if (w.size() != 4) return fail("expected: key N M NAME");
        if (!Frames(w[1], w[2], n, m, why)) return fail(why);
        KeyCode k = Input::KeyFromName(w[3]);
        if (k == KeyCode::None) return fail("unknown key " + Quoted(std::string(w[3])));
        Key(k, n, m);
    } else {
        return fail("unknown command " + Quoted(std::string(w[0])) + " (touch, drag or key)");
    }
    return true;
}

bool ScriptedInput::LoadFile(const std::string& path, std::string& error) {
    // Line by line: the script is never held whole, only the commands it gives.
    return LineFile::ForEachLine(path, "input script " + Quoted(path),
                                 [&](std::string_view line, int lineNo) { return ParseLine(line, lineNo, error); }, error);
}

namespace {
// A static inside the function is created on first use, so the slot works even if called while
// other globals are still being set up.
std::unique_ptr<ScriptedInput>& StartupScript() {
    static std::unique_ptr<ScriptedInput> script;
    return script;
}
}  // namespace

void ScriptedInput::SetStartupScript(std::unique_ptr<ScriptedInput> script) { StartupScript() = std::move(script); }

// Moving out leaves the slot empty, so a second call returns null until another script is set.
std::unique_ptr<ScriptedInput> ScriptedInput::TakeStartupScript() { return std::move(StartupScript()); }

std::string Quoted(const std::string& s) {
    std::string q = "\"";
    // Read as unsigned so that bytes from 0x80 up are not taken for negative control values; UTF-8
    // text passes through unchanged. A line break comes out as \x0a, which keeps a message on one
    // line.
    for (unsigned char c : s) {
        if (c < 0x20 || c == 0x7f) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            q += buf;
        } else {
            q += static_cast<char>(c);
        }
    }
    return q + "\"";
}

}  // namespace rl
