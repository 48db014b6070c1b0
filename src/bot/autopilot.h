#pragma once
// The autopilot: drives the player's car like a player, through the same touches a player
// makes (a finger on the left or right half of the screen), so it plays by the game's rules.
// Each frame it looks ahead through the traffic grids of the road pieces (the boxes of the
// traffic cars and obstacles), and tries out finger plans: hold one side for a while and let
// go, and then perhaps the other side after a pause. It plays each plan out frame by frame
// with the car's own steering response (the touches already on their way first), and keeps
// the plan that stays clear longest with the most room, passing coins on the way; the plan
// it follows keeps a small advantage, so it does not change its mind over nothing. Lower
// levels see less far, react later, misjudge where things are, weigh fewer second moves (a
// beginner none) and now and then look away, so the levels span a beginner to an expert.
// ROADLOOM_AUTOPILOT_TRACE=1 prints what it saw and decided, a line a frame.
//
// It uses its car's abilities as a player does: it holds the nitro button with a second
// finger while the road ahead is clear, and the fly button when a crash is coming that it
// cannot steer out of; shield and revive work by themselves. After a game over it takes the
// revive offer when an advertisement is ready (tapping its button), watches the advertisement
// to its end and closes it, and closes the offer when there is none or the one it tried did
// not revive the car; then it taps on to the next run. In the menu it presses Return to start
// one. A lesson of the tutorial it reads for a moment and answers as a player does: it presses
// the button the lesson points at, or taps the screen.
#include <array>
#include <cstdint>

#include "platform/core/engine.h"
#include "platform/core/object.h"
#include "platform/core/random.h"

namespace rl {

class Car;
class AbilityHud;
class AICar;
class Button;
class ButtonController;
class CarAbilities;
class CoinPool;
class NitroButton;
class GameManager;
class WorldGenerator;

// An engine module, not a scene object: it adds nothing to the scenes it drives, so a
// recording of its run replays without it to the same end.
class Autopilot final : public EngineModule {
public:
    struct Skill {
        const char* name;
        float reactionSeconds;   // how old the decision is that the finger follows
        float lookahead;         // metres of road it takes into account
        float misjudge;          // metres a hazard's sideways position may be off
        float margin;            // metres of room it wants beside a hazard
        float coinGreed;         // how much a coin on the way is worth
        float lapsesPerMinute;   // moments it looks away
        float lapseSeconds;
    };
    static constexpr int kLevels = 4;
    static const Skill& SkillOf(int level);

    // Process-wide: every scene gets an autopilot from now on; `runs` > 0 quits the process
    // after that many completed runs.
    static void Configure(int level, int runs);
    static int ConfiguredLevel() { return configuredLevel_; }
    static Autopilot* Active();

    int level = 2;
    Ref<Car> car;
    Ref<WorldGenerator> generator;
    Ref<CoinPool> coins;
    Ref<GameManager> manager;
    Ref<CarAbilities> abilities;
    Ref<AbilityHud> hud;
    Ref<ButtonController> buttons;

    // -1 left, 0 none, +1 right: what the finger does now.
    int steering = 0;

    const char* ModuleName() const override { return "autopilot"; }
    // After the frame's updates and routines, as the last Update would run.
    void AfterRoutines() override;
    void SceneUnloaded() override;
    // A scene was loaded: find the car, the road, the coins and the run controller in it.
    void Start();

    struct Hazard {
        float nearZ, farZ;     // metres ahead of the car
        float offset;          // sideways, metres along the curve
        float halfWidth;
        float closing;         // metres per second it comes towards the car
        float drift;           // metres per second it moves sideways (a car changing lanes)
        float driftSeconds;    // for how long more
    };
    static constexpr int kMaxHazards = 256;
    static constexpr int kMaxCoins = 128;
    static constexpr int kMaxSteps = 300;   // frames a plan looks ahead

    // A finger plan, in frames from the first frame it decides: side `a` for `n1` frames,
    // nothing for `gap`, side `b` for `n2`, then nothing.
    struct Plan {
        int a = 0, n1 = 0, gap = 0, b = 0, n2 = 0;
        int At(int frame) const;
        void Advance();
        bool operator==(const Plan& o) const = default;
    };
    struct Outcome {
        int clearFrames = 0;     // frames until the first touch with a hazard (steps + 1: none)
        float room = 0.0f;       // least room beside anything passed before that, metres
        float value = -1e30f;
    };

private:
    void Perceive();
    int Decide();
    Outcome Evaluate(const Plan& plan, int steps, float dt);
    float MaxLateralSpeed() const;
    float YawRampSeconds() const;
    void Steer(int side);
    void UseAbilities(const Outcome& best, float dt);
    void HoldButton(NitroButton* button, bool hold, int& finger, bool& down);
    static bool PointOn(const NitroButton* button, Vector2& at);
    void AfterGameOver();
    bool WatchAdvertisement();
    bool AnswerLesson();
    void Tap(Button* button);
    void TapAt(Vector2 at);
    void Trace(int decision) const;

    std::array<Hazard, kMaxHazards> hazards_{};
    int hazardCount_ = 0;
    std::array<Hazard, kMaxCoins> coinsAhead_{};
    int coinCount_ = 0;
    std::array<float, kMaxSteps + 1> path_{};
    std::array<float, kMaxSteps + 1> width_{};
    // Per hazard: the frames in which it is beside the car.
    std::array<int16_t, kMaxHazards> first_{}, last_{};
    // Decisions waiting out the reaction time.
    std::array<int8_t, 64> decisions_{};
    int decisionHead_ = 0;
    int previousFinger_ = 0;    // what the finger did two frames ago (a lifted one still steers a frame)
    Plan plan_{};
    int planDelay_ = 0;         // frames before a decision made now reaches the finger
    float planU0_ = 0.0f;
    bool steeringLocked_ = false;
    int nitroFinger_ = 11, flyFinger_ = 13;
    bool nitroDown_ = false, flyDown_ = false;
    float flyHold_ = 0.0f;
    float maxRadius_ = 0.0f;       // the car's distance from the road's axis
    static constexpr int kTapFinger = 15;
    int tapFrames_ = 0;
    int framesInRun_ = 0;
    Vector2 tapAt_{0.0f};
    bool trace_ = false;
    int lastClear_ = -1;
    // Traffic changing lanes, and its angle on its piece, this frame and last.
    std::array<const AICar*, 64> cars_{}, lastCars_{};
    std::array<float, 64> carAngles_{}, lastCarAngles_{};
    int lastCarCount_ = 0;
    float lateralSpeed_ = 0.0f;    // metres per second along the road's curve (+: the right touch)
    float maxLateralSpeed_ = 0.0f;
    const void* lastPiece_ = nullptr;
    float lastAngle_ = 0.0f;
    float lapseLeft_ = 0.0f;
    bool fingerDown_ = false;
    int finger_ = 9;
    int gameOverFrames_ = 0;
    int watchTaps_ = 0;             // presses of the offer's watch button since the last crash
    // The lesson step on screen, and when it was first seen (or last answered), unscaled.
    const void* lessonSeen_ = nullptr;
    int lessonStepSeen_ = -1;
    float lessonSince_ = 0.0f;
    Rng rng_{0};
    bool started_ = false;

    static inline int configuredLevel_ = -1;
    static inline int runsToPlay_ = 0;
    static inline int runsPlayed_ = 0;
};

}  // namespace rl
