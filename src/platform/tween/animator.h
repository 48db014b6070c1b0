#pragma once
// A small state machine for scene and panel animations: named states, each playing a clip
// built from tweens when it is entered, and triggers that move it from one state to
// another. Panels name their entrance or leaving transition once, and code only sets
// triggers ("Game over", "Start") instead of driving each panel's tweens by hand.
//
//   auto* anim = panel->AddComponent<Animator>();
//   anim->AddState("Hidden");
//   anim->AddState("Shown", [](GameObject& go) { return Tweens::Scale(go.transform(), 1.0f, 0.4f); });
//   anim->AddTransition("Game over", "Shown");
//   anim->SetTrigger("Game over");
#include <functional>
#include <string>
#include <vector>

#include "platform/core/object.h"
#include "platform/tween/tween.h"

namespace rl {

class Animator final : public Component {
public:
    // Builds and starts the state's tweens on the animator's object; an empty clip shows
    // nothing. The returned tween is the one the animator kills when it leaves the state.
    using Clip = std::function<Tween(GameObject&)>;

    // The state entered each time the animator is enabled (the first state added if empty).
    std::string defaultState;
    // Clips run on real time, so they play while the game is paused.
    bool unscaledTime = false;

    void AddState(const std::string& name, Clip clip = {});
    // Setting `trigger` while in `from` (empty: any state) enters `to`.
    void AddTransition(const std::string& trigger, const std::string& to, const std::string& from = {});

    // Takes the first transition that matches at once; while the animator is disabled the
    // trigger waits and is taken when it is enabled. A trigger no transition takes stays
    // set until one does or it is reset, as a latched button press would.
    void SetTrigger(const std::string& trigger);
    void ResetTrigger(const std::string& trigger);
    bool IsTriggerSet(const std::string& trigger) const;
    // Enters a state directly, restarting its clip.
    void Play(const std::string& state);

    const std::string& CurrentState() const { return current_; }
    bool IsInState(const std::string& state) const { return current_ == state; }
    // The current state's clip is still running.
    bool IsPlaying() const { return static_cast<bool>(clip_); }
    int StateCount() const { return static_cast<int>(states_.size()); }

    bool WantsFrameCallbacks() const override { return false; }
    void OnEnable() override;
    void OnDisable() override;

private:
    struct State {
        std::string name;
        Clip clip;
    };
    struct Transition {
        std::string trigger, from, to;
    };
    const State* FindState(const std::string& name) const;
    void Enter(const State& state);
    // Takes pending triggers until none matches (each trigger is taken at most once).
    void TakeTriggers();

    std::vector<State> states_;
    std::vector<Transition> transitions_;
    std::vector<std::string> pending_;
    std::string current_;
    Tween clip_;
};

}  // namespace rl
