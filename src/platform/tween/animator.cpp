/*
 * Keeps named states, ordered transitions and a list of pending triggers, which are matched
 * against the transitions while the component is active. State changes go through Enter, which
 * kills the held clip before building the next. Disabling kills the clip but keeps the current
 * state's name and the pending triggers.
 */
#include "platform/tween/animator.h"

#include <algorithm>

#include "platform/core/log.h"

namespace rl {

void Animator::AddState(const std::string& name, Clip clip) {
    // Re-adding a name swaps the clip in place, so the state keeps its position and a running clip
    // plays on.
    for (State& s : states_) {
        if (s.name == name) {
            s.clip = std::move(clip);
            return;
        }
    }
    states_.push_back({name, std::move(clip)});
}

void Animator::AddTransition(const std::string& trigger, const std::string& to, const std::string& from) {
    transitions_.push_back({trigger, from, to});
}

const Animator::State* Animator::FindState(const std::string& name) const {
    for (const State& s : states_)
        if (s.name == name) return &s;
    return nullptr;
}

void Animator::SetTrigger(const std::string& trigger) {
    if (!IsTriggerSet(trigger)) pending_.push_back(trigger);
    if (isActiveAndEnabled()) TakeTriggers();
}

void Animator::ResetTrigger(const std::string& trigger) { std::erase(pending_, trigger); }

bool Animator::IsTriggerSet(const std::string& trigger) const {
    return std::find(pending_.begin(), pending_.end(), trigger) != pending_.end();
}

void Animator::Play(const std::string& state) {
    const State* s = FindState(state);
    if (!s) {
        Log::Warning("Animator on \"" + gameObject()->name + "\" has no state \"" + state + "\"");
        return;
    }
    Enter(*s);
}

void Animator::Enter(const State& state) {
    clip_.Kill(false);
    clip_ = Tween();
    current_ = state.name;
    if (!state.clip || !gameObject()) return;
    clip_ = state.clip(*gameObject());
    if (clip_) clip_.SetUpdate(unscaledTime);
}

void Animator::TakeTriggers() {
    // Each taken trigger is removed, so this ends after at most one pass per trigger.
    for (bool taken = true; taken && !pending_.empty();) {
        taken = false;
        // The order of transitions decides, not the order of triggers: with A listed before B,
        // pending B then A takes A first. The scan then restarts, because current_ has changed.
        for (const Transition& t : transitions_) {
            if (!t.from.empty() && t.from != current_) continue;
            auto it = std::find(pending_.begin(), pending_.end(), t.trigger);
            if (it == pending_.end()) continue;
            const State* to = FindState(t.to);
            // An unknown target leaves the trigger pending and lets later transitions try it.
            if (!to) continue;
            // Erased before Enter, whose clip callback could change pending_ and invalidate the
            // iterator.
            pending_.erase(it);
            Enter(*to);
            taken = true;
            break;
        }
    }
}

void Animator::OnEnable() {
    // A defaultState that matches no state enters nothing, even if states exist.
    const State* start = defaultState.empty() ? (states_.empty() ? nullptr : &states_.front()) : FindState(defaultState);
    if (start) Enter(*start);
    TakeTriggers();
}

void Animator::OnDisable() {
    clip_.Kill(false);
    clip_ = Tween();
}

}  // namespace rl
