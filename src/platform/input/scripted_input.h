#pragma once
// Input played from a script, frame by frame (frames as Time::frameCount() counts them), for
// tests and headless runs. Deterministic: the same script gives the same input every run.
//
// Script text (one command per line; '#' starts a comment; frames are whole numbers from 0
// to 2147483646; a NUL byte anywhere outside a comment is refused):
//   touch N M X Y [ID]           finger ID (default 0) down at pixel (X, Y) on frame N, held
//                                through frame M, lifted on frame M+1
//   drag N M X0 Y0 X1 Y1 [ID]    as touch, moving in a straight line from (X0,Y0) on frame N
//                                to (X1,Y1) on frame M
//   key N M NAME                 key NAME (Return, Space, LeftShift, Escape, LeftArrow,
//                                RightArrow, UpArrow, DownArrow, A..Z, Alpha0..Alpha9, F1..F12)
//                                held from frame N through M, released on frame M+1
// Pixels have their origin at the bottom left of the screen.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/mathf.h"
#include "platform/input/input.h"

namespace rl {

// Quoted for a message, control bytes spelled out so the message prints whole.
std::string Quoted(const std::string& s);

class ScriptedInput final : public EngineModule {
public:
    // Added to the engine's modules while it lives unless told otherwise (the app adds it itself).
    explicit ScriptedInput(bool addToEngine = true);
    ~ScriptedInput() override;
    ScriptedInput(const ScriptedInput&) = delete;
    ScriptedInput& operator=(const ScriptedInput&) = delete;

    const char* ModuleName() const override { return "input"; }
    void BeginFrame() override;
    void SceneUnloaded() override {}

    void Touch(int frame, int endFrame, const Vector2& pixels, int fingerId = 0);
    void Drag(int frame, int endFrame, const Vector2& from, const Vector2& to, int fingerId = 0);
    void Key(KeyCode key, int frame, int endFrame);
    void Clear();

    // Adds the commands of a script; false with a message naming the line on the first bad one
    // (the good lines before it are kept).
    bool Parse(const std::string& text, std::string& error);
    // As Parse, reading the file line by line (platform/storage/line_file.h: only a regular
    // file, of bounded size and line length).
    bool LoadFile(const std::string& path, std::string& error);

    // The app loads --input-script once, before anything starts (a bad one is refused up
    // front), and leaves it here for the input backend, which would otherwise read the file.
    static void SetStartupScript(std::unique_ptr<ScriptedInput> script);
    static std::unique_ptr<ScriptedInput> TakeStartupScript();

    // Queues this frame's scripted events (without starting the frame); BeginFrame does both.
    void Feed(int frame);

private:
    bool ParseLine(std::string_view line, int lineNo, std::string& error);

    struct Entry {
        enum class Kind { Touch, Key } kind = Kind::Touch;
        int frame = 0, endFrame = 0;
        Vector2 from{0.0f}, to{0.0f};
        int fingerId = 0;
        KeyCode key = KeyCode::None;
    };
    std::vector<Entry> entries_;
    bool added_ = false;
};

}  // namespace rl
