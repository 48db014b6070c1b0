#pragma once
// Frame time. Scaled time stops at a time scale of 0; unscaled time never does.
// Inside FixedUpdate, deltaTime reads the fixed step.
namespace rl {

class Time {
public:
    static float deltaTime() { return inFixedStep_ ? fixedDeltaTime_ : deltaTime_; }
    static float unscaledDeltaTime() { return unscaledDeltaTime_; }
    static float time() { return inFixedStep_ ? fixedTime_ : time_; }
    static float unscaledTime() { return unscaledTime_; }
    static float fixedDeltaTime() { return fixedDeltaTime_; }
    static float fixedTime() { return fixedTime_; }
    static float timeScale() { return timeScale_; }
    static void SetTimeScale(float s) { timeScale_ = s < 0.0f ? 0.0f : s; }
    static int frameCount() { return frameCount_; }
    static bool inFixedTimeStep() { return inFixedStep_; }
    // Longest frame the simulation accounts for; longer frames are cut to this.
    static float maximumDeltaTime() { return maximumDeltaTime_; }
    static void SetFixedDeltaTime(float s) { fixedDeltaTime_ = s > 0.0001f ? s : 0.0001f; }
    static void SetMaximumDeltaTime(float s) { maximumDeltaTime_ = s; }
    // Back to the state of a freshly started process.
    static void Reset();

private:
    friend class Engine;
    static inline float deltaTime_ = 0.0f;
    static inline float unscaledDeltaTime_ = 0.0f;
    static inline float time_ = 0.0f;
    static inline float unscaledTime_ = 0.0f;
    static inline float fixedDeltaTime_ = 0.02f;
    static inline float fixedTime_ = 0.0f;
    static inline float timeScale_ = 1.0f;
    static inline float maximumDeltaTime_ = 1.0f / 3.0f;
    static inline int frameCount_ = 0;
    static inline bool inFixedStep_ = false;
};

inline void Time::Reset() {
    deltaTime_ = unscaledDeltaTime_ = time_ = unscaledTime_ = fixedTime_ = 0.0f;
    fixedDeltaTime_ = 0.02f;
    timeScale_ = 1.0f;
    maximumDeltaTime_ = 1.0f / 3.0f;
    frameCount_ = 0;
    inFixedStep_ = false;
}

}  // namespace rl
