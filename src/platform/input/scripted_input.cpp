#include "platform/input/scripted_input.h"

#include <charconv>
#include <fstream>
#include <sstream>

#include "platform/core/log.h"
#include "platform/core/time.h"

namespace rl {

ScriptedInput::ScriptedInput(bool addToEngine) : added_(addToEngine) {
    entries_.reserve(16);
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
    Feed(Time::frameCount());
    Input::NewFrame(Time::unscaledDeltaTime());
}

void ScriptedInput::Touch(int frame, int endFrame, const Vector2& pixels, int fingerId) {
    Drag(frame, endFrame, pixels, pixels, fingerId);
}

void ScriptedInput::Drag(int frame, int endFrame, const Vector2& from, const Vector2& to, int fingerId) {
    Entry e;
    e.kind = Entry::Kind::Touch;
    e.frame = frame;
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

void ScriptedInput::Feed(int frame) {
    for (const Entry& e : entries_) {
        if (frame < e.frame || frame > e.endFrame + 1) continue;
        if (e.kind == Entry::Kind::Key) {
            if (frame == e.frame) Input::QueueKey(e.key, true);
            else if (frame == e.endFrame + 1) Input::QueueKey(e.key, false);
            continue;
        }
        float span = float(e.endFrame - e.frame);
        float t = span > 0.0f ? Mathf::Clamp01(float(frame - e.frame) / span) : 1.0f;
        Vector2 pos = e.from + (e.to - e.from) * t;
        if (frame == e.frame) Input::QueuePointer(e.fingerId, PointerEvent::Down, e.from);
        else if (frame == e.endFrame + 1) Input::QueuePointer(e.fingerId, PointerEvent::Up, e.to);
        else if (e.from != e.to) Input::QueuePointer(e.fingerId, PointerEvent::Move, pos);
    }
}

namespace {
template <class T>
bool Num(const std::string& s, T& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}
}  // namespace

bool ScriptedInput::Parse(const std::string& text, std::string& error) {
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        if (auto hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string s; words >> s;) w.push_back(s);
        if (w.empty()) continue;
        auto fail = [&](const std::string& why) {
            error = "input script line " + std::to_string(lineNo) + ": " + why;
            return false;
        };
        int n = 0, m = 0, id = 0;
        if (w[0] == "touch" || w[0] == "drag") {
            bool drag = w[0] == "drag";
            size_t coords = drag ? 4 : 2;
            if (w.size() != 3 + coords && w.size() != 4 + coords)
                return fail(drag ? "expected: drag N M X0 Y0 X1 Y1 [ID]" : "expected: touch N M X Y [ID]");
            float c[4] = {};
            if (!Num(w[1], n) || !Num(w[2], m) || n < 0 || m < n) return fail("frames must be whole numbers with N <= M");
            for (size_t i = 0; i < coords; ++i)
                if (!Num(w[3 + i], c[i]) || !std::isfinite(c[i])) return fail("pixel positions must be numbers");
            if (w.size() == 4 + coords && (!Num(w[3 + coords], id) || id < 0)) return fail("finger id must be a whole number >= 0");
            if (drag) Drag(n, m, Vector2(c[0], c[1]), Vector2(c[2], c[3]), id);
            else Touch(n, m, Vector2(c[0], c[1]), id);
        } else if (w[0] == "key") {
            if (w.size() != 4) return fail("expected: key N M NAME");
            if (!Num(w[1], n) || !Num(w[2], m) || n < 0 || m < n) return fail("frames must be whole numbers with N <= M");
            KeyCode k = Input::KeyFromName(w[3]);
            if (k == KeyCode::None) return fail("unknown key \"" + w[3] + "\"");
            Key(k, n, m);
        } else {
            return fail("unknown command \"" + w[0] + "\" (touch, drag or key)");
        }
    }
    return true;
}

bool ScriptedInput::LoadFile(const std::string& path, std::string& error) {
    std::ifstream f(path);
    if (!f) {
        error = "cannot read input script \"" + path + "\"";
        return false;
    }
    std::stringstream ss;
    ss << f.rdbuf();
    return Parse(ss.str(), error);
}

}  // namespace rl
