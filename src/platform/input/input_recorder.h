#pragma once
// Run recordings: every input event of a process, frame by frame, written in the text of
// input scripts (scripted_input.h) with a header and a few more commands, and played back
// exactly. A run is reproducible from its seed, its frame times and its input, so a replay
// meets the same traffic and ends with the same summary.
//
//   roadloom-recording 1          the recording format; a build reads only the formats it knows
//   game 0.1.0                    the game's version: another version's runs differ and are refused
//   seed 12                       the process's seed
//   frame-time 0.0166667          the fixed frame time, or "real": dt lines give each frame's
//   scene Game                    the first scene (empty: the build's first)
//   size 540x960                  the screen in pixels
//   car default                   the selected car (set by the game)
//   env NAME VALUE                a switch of the environment that changes how a run goes
//                                 (ROADLOOM_TUTORIAL, ROADLOOM_ADS_*); the replay sets the same
//   touch N M X Y [ID]            as in input scripts: down on frame N, up on frame M+1
//   key N M NAME                  as in input scripts: pressed on N, released on M+1
//   down|move|up|cancel F ID X Y  one touch event on frame F (touches that moved, say)
//   press|release F NAME          one key event
//   mouse F X Y                   the mouse moved
//   button F B down|up            a mouse button
//   axes F H V                    the game-pad stick from frame F on
//   dt F S                        the frame time from frame F on
//   summary F TEXT                a run completed on frame F with this summary
//   final F TEXT                  the game's state when the recording ended on frame F
// Lines of one frame apply in file order; '#' starts a comment.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/input/input.h"

namespace rl {

struct InputRecording {
    static constexpr int kFormat = 1;

    struct Event {
        int frame = 0;
        InputEvent event;
    };
    struct FrameValue {
        int frame = 0;
        float a = 0.0f, b = 0.0f;
    };
    struct Note {
        int frame = 0;
        std::string text;
    };

    int format = kFormat;
    std::string game;
    uint32_t seed = 0;
    float frameTime = 0.0f;  // 0: real frame times, in dts
    std::string scene;
    int width = 540, height = 960;
    std::string car;
    std::vector<std::pair<std::string, std::string>> env;
    std::vector<Event> events;      // in the order they were applied
    std::vector<FrameValue> axes;   // a: horizontal, b: vertical; changes only
    std::vector<FrameValue> dts;    // a: frame time; changes only
    std::vector<Note> summaries;
    Note final;
    int endFrame = 0;

    std::string ToText() const;
    // False with a message naming the line. `incompatible` is set when the file is a
    // recording of another format or game version (it is then not read further).
    bool Parse(const std::string& text, std::string& error, bool& incompatible);
    // As Parse, reading the file line by line (platform/storage/line_file.h: only a regular
    // file, of bounded size and line length).
    bool LoadFile(const std::string& path, std::string& error, bool& incompatible);

    // The environment switches that change a run: the tutorial's and the stand-in ads'.
    // Nothing else is kept (no paths, no keys).
    static bool IsRunSwitch(const std::string& name);
    // The switches of this process, and making this process's the recorded ones.
    void CaptureEnvironment();
    void ApplyEnvironment() const;
};

// What the game says about itself at the end of a run or a recording; set by the game.
using RecordingStateText = std::function<std::string()>;

class InputRecorder final : public InputTap {
public:
    // Taps the input from now on; the header values are those of this process.
    InputRecorder(uint32_t seed, float fixedFrameTime, const std::string& scene, int width, int height);
    ~InputRecorder() override;
    InputRecorder(const InputRecorder&) = delete;
    InputRecorder& operator=(const InputRecorder&) = delete;
    static InputRecorder* Active();

    void SetCar(const std::string& car) { rec_.car = car; }
    void SetFinalState(RecordingStateText text) { finalState_ = std::move(text); }
    // The frame time of the frame about to run (only kept for real-time recordings).
    void NoteFrameTime(int frame, float dt);
    void AddSummary(const std::string& text);
    // Everything so far, ending on the current frame.
    bool Save(const std::string& path, std::string& error);
    // F9 was pressed since the last call.
    bool TakeSaveRequest();
    const InputRecording& recording() const { return rec_; }

    void Axes(float& horizontal, float& vertical) override;
    void Applied(const InputEvent& event) override;

private:
    InputRecording rec_;
    RecordingStateText finalState_;
    bool saveRequested_ = false;
};

class InputReplay final : public InputTap {
public:
    explicit InputReplay(InputRecording recording);
    ~InputReplay() override;
    InputReplay(const InputReplay&) = delete;
    InputReplay& operator=(const InputReplay&) = delete;
    static InputReplay* Active();

    const InputRecording& recording() const { return rec_; }
    float FrameTime(int frame) const;
    void SetFinalState(RecordingStateText text) { finalState_ = std::move(text); }
    // A run completed in the replay: held against the recorded summary of the same run.
    void CheckSummary(const std::string& text);
    // After the last frame: true when every run and the final state came out as recorded;
    // `report` says what differs, or what was compared.
    bool Finish(std::string& report);

    bool DropLiveEvents() override { return true; }
    void Inject() override;
    void Axes(float& horizontal, float& vertical) override;

private:
    InputRecording rec_;
    RecordingStateText finalState_;
    size_t nextEvent_ = 0;
    size_t nextAxes_ = 0;
    float axisH_ = 0.0f, axisV_ = 0.0f;
    size_t checked_ = 0;
    std::vector<std::string> differences_;
};

}  // namespace rl
