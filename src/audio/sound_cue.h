#pragma once
#include <cstdint>

namespace rl {

// The game's sound cues. The numbers are stored in the audio library's data: keep them.
enum class SoundCue : int32_t {
    None = 0,
    Click = 1,
    Back = 2,
    PanelOpen = 3,
    PanelClose = 4,
    CarSwipe = 5,
    Purchase = 6,
    Select = 7,
    Denied = 8,
    Claim = 9,
    Repair = 10,
    Pause = 11,
    Resume = 12,
    Toggle = 13,
    RevivePanel = 14,
    GameOverPanel = 15,
    TutorialPopup = 16,
    Coin = 40,
    Nut = 41,
    Gate = 42,
    Points = 43,
    NearMiss = 44,
    Crash = 45,
    NitroStart = 46,
    ShieldUp = 47,
    ShieldDown = 48,
    ShieldBreak = 49,
    ReviveHit = 50,
    FlyTakeOff = 51,
    FlyLand = 52,
    FlyEmpty = 53,
    NitroWhoosh = 54,
};

// One past the largest cue value, for tables indexed by cue.
constexpr int kSoundCueSlots = 55;

// True for the values listed above.
constexpr bool IsKnownSoundCue(int value) {
    return (value >= 0 && value <= 16) || (value >= 40 && value <= 54);
}

// The cue's name as written above ("" for a value that is not a cue).
constexpr const char* SoundCueName(SoundCue cue) {
    constexpr const char* kUi[] = {"None",     "Click",  "Back",   "PanelOpen", "PanelClose",  "CarSwipe",
                                   "Purchase", "Select", "Denied", "Claim",     "Repair",      "Pause",
                                   "Resume",   "Toggle", "RevivePanel", "GameOverPanel", "TutorialPopup"};
    constexpr const char* kRun[] = {"Coin",       "Nut",        "Gate",       "Points",      "NearMiss",
                                    "Crash",      "NitroStart", "ShieldUp",   "ShieldDown",  "ShieldBreak",
                                    "ReviveHit",  "FlyTakeOff", "FlyLand",    "FlyEmpty",    "NitroWhoosh"};
    const int v = static_cast<int>(cue);
    if (v >= 0 && v <= 16) return kUi[v];
    if (v >= 40 && v <= 54) return kRun[v - 40];
    return "";
}

}  // namespace rl
