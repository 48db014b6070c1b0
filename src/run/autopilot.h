#pragma once
// The autopilot: drives the player's car like a player, through the same touches a player
// makes (a finger on the left or right half of the screen), so it plays by the game's rules.
// Each frame it looks ahead through the traffic grids of the road pieces (the boxes of the
// traffic cars and obstacles), works out where the car will be when each of them arrives,
// picks the sideways offset that stays clear longest (and passes coins on the way), and
// steers towards it. Lower levels see less far, react later, misjudge where things are and
// now and then look away, so the levels span a beginner to an expert.
//
// After a game over it declines the revive offer and taps on to the next run; in the menu it
// presses Return to start one.
#include <array>
#include <cstdint>

#include "platform/core/engine.h"
#include "platform/core/object.h"
#include "platform/core/random.h"

namespace rl {

class Car;
class CoinPool;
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

    // Sideways offset it is heading for, metres along the road's curve (+: the right touch).
    float targetOffset = 0.0f;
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
    };
    static constexpr int kMaxHazards = 256;
    static constexpr int kMaxCoins = 128;
    static constexpr float kStep = 1.0f / 30.0f;   // the plan's time step, seconds
    static constexpr int kMaxSteps = 160;

private:
    void Perceive();
    int Decide();
    int Law(float error, float speed) const;
    float MaxLateralSpeed() const;
    void Simulate(float offset, int steps);
    float YawRampSeconds() const;
    void Steer(int side);
    void AfterGameOver();

    std::array<Hazard, kMaxHazards> hazards_{};
    int hazardCount_ = 0;
    std::array<Hazard, kMaxCoins> coinsAhead_{};
    int coinCount_ = 0;
    std::array<float, kMaxSteps> path_{};
    std::array<float, kMaxSteps> width_{};
    // Decisions waiting out the reaction time.
    std::array<int8_t, 64> decisions_{};
    int decisionHead_ = 0;
    float lateralSpeed_ = 0.0f;    // metres per second, sign as targetOffset
    float maxLateralSpeed_ = 0.0f;
    const void* lastPiece_ = nullptr;
    float lastAngle_ = 0.0f;
    float lapseLeft_ = 0.0f;
    bool fingerDown_ = false;
    int finger_ = 9;
    int gameOverFrames_ = 0;
    Rng rng_{0};
    bool started_ = false;

    static inline int configuredLevel_ = -1;
    static inline int runsToPlay_ = 0;
    static inline int runsPlayed_ = 0;
};

}  // namespace rl
