#include "tutorial/tutorial_director.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "analytics/analytics_events.h"
#include "audio/audio_manager.h"
#include "platform/core/alloc_counter.h"
#include "platform/core/app.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/ui/button.h"
#include "platform/ui/rect_transform.h"
#include "profile/player_profile.h"
#include "services/game_services.h"
#include "tutorial/tutorial_overlay.h"
#include "tutorial/tutorial_spotlight.h"
#include "tutorial/tutorial_target.h"
#include "services/game_services.h"

namespace rl {

namespace {
// Holds raw pointers, entered in Awake and taken out in OnDestroy. The local static is built on
// first use, so it doesn't depend on the initialization order of other files.
std::vector<TutorialDirector*>& Directors() {
    static std::vector<TutorialDirector*> list;
    return list;
}

// What --stats tells about the lessons of the process: which were played to their end, and
// the heap allocations per frame once a step has been on screen for a second.
struct LessonReport {
    std::string completed;
    int interrupted = 0;
    long steadyFrames = 0;
    uint64_t steadyAllocs = 0, worst = 0, last = 0;
    // True when the previous Update was steady too; only then is the difference from last the cost
    // of one steady frame.
    bool counting = false;
};
LessonReport g_report;

// The static initializer runs once per process, so several directors still add a single reporter.
// It reads g_report when the statistics are asked for, not when it is added.
void AddLessonReport() {
    static const bool added = [] {
        Application::AddStatsReporter([] {
            const LessonReport& r = g_report;
            char buf[200];
            std::snprintf(buf, sizeof buf,
                          "; %d interrupted; heap allocations per frame while a step shows: mean %.2f max %llu over %ld frames",
                          r.interrupted,
                          r.steadyFrames ? static_cast<double>(r.steadyAllocs) / static_cast<double>(r.steadyFrames) : 0.0,
                          static_cast<unsigned long long>(r.worst), r.steadyFrames);
            return "tutorial: completed " + (r.completed.empty() ? std::string("none") : r.completed) + buf;
        });
        return true;
    }();
    (void)added;
}
}  // namespace

TutorialDirector::TutorialDirector() = default;
// A copy starts idle: nothing of a running sequence comes with it.
TutorialDirector::TutorialDirector(const TutorialDirector& o)
    : Component(o), sequences(o.sequences), overlayTemplate(o.overlayTemplate), tapCooldown(o.tapCooldown),
      pollInterval(o.pollInterval) {}

TutorialOverlay* TutorialDirector::GetOverlay() const { return overlay.get(); }

bool TutorialDirector::AnyRunning() {
    for (const TutorialDirector* d : Directors())
        if (d->running) return true;
    return false;
}

TutorialDirector* TutorialDirector::FirstRunning() {
    for (TutorialDirector* d : Directors())
        if (d->running) return d;
    return nullptr;
}

bool TutorialDirector::AnyFreezingGame() {
    for (const TutorialDirector* d : Directors())
        if (d->running && d->pausedGame) return true;
    return false;
}

Button* TutorialDirector::PressTarget() const {
    for (const auto& ref : pressRefs)
        if (Button* b = ref.get(); b && b->isActiveAndEnabled()) return b;
    return nullptr;
}

void TutorialDirector::Awake() {
    Directors().push_back(this);
    AddLessonReport();
    // Room for a step's targets up front, so showing a step in a steady frame takes nothing new.
    targetBuffer.reserve(16);
    focusBuffer.reserve(16);
    revealed.reserve(8);
    pressButtons.reserve(8);
    pressRefs.reserve(8);
    shownTargets.reserve(16);
}

void TutorialDirector::OnDestroy() { std::erase(Directors(), this); }

bool TutorialDirector::CanStart(const TutorialSequence* s) {
    if (!s || s->steps.empty()) return false;
    if (Services().profile().HasCompletedTutorial(s->id)) return false;
    for (const auto& weak : s->prerequisites) {
        const auto pre = weak.lock();
        if (pre && !Services().profile().HasCompletedTutorial(pre->id)) return false;
    }
    for (const std::string& id : s->requireVisibleTargets)
        if (!TutorialTarget::AnyVisible(id)) return false;
    for (const std::string& id : s->blockWhileVisibleTargets)
        if (TutorialTarget::AnyVisible(id)) return false;
    return true;
}

void TutorialDirector::Update() {
    // Each Update closes the frame before it; a step that has shown for a second is steady.
    LessonReport& report = g_report;
    // The frame a step is answered in belongs to whatever the answer does (a press may open a
    // screen), not to the step.
    const bool steady = running && stepIndex >= 0 && !stepDone && Time::unscaledTime() - stepShownAt > 1.0f;
    const uint64_t allocs = AllocCounter::Count();
    // Counts only between two steady frames in a row: with totals of 500 and then 503, this frame
    // adds 3. The first steady frame only sets the base.
    if (steady && report.counting) {
        const uint64_t used = allocs - report.last;
        report.steadyAllocs += used;
        report.worst = std::max(report.worst, used);
        ++report.steadyFrames;
    }
    report.counting = steady;
    report.last = allocs;
    if (running && stepIndex >= 0 && current) {
        const TutorialStep& step = current->steps[static_cast<size_t>(stepIndex)];
        const bool wanted = SuspendWanted();
        if (wanted && !suspended) {
            suspended = true;
            if (TutorialOverlay* o = overlay.get()) o->Hide();
        } else if (!wanted && suspended) {
            // Back from the pause: the same step again, with a fresh cool-down.
            suspended = false;
            // GatherTargets subscribes again and clears pressRefs, so the old handlers must go
            // first, while the list still names their buttons.
            for (const auto& ref : pressRefs)
                if (Button* b = ref.get()) b->onClick.Unsubscribe(this);
            // Reveals nothing a second time; objects shown by OpenStep stay listed in revealed
            // until CleanUpStep.
            GatherTargets(step, false);
            stepShownAt = Time::unscaledTime();
            Resubscribe(step);
            if (TutorialOverlay* o = overlay.get()) o->ShowStep(step, focusBuffer, pressButtons);
        }
        if (suspended) return;
    }
    if (running) {
        // Targets that show late or go away while their step is open: the hole and the
        // buttons follow, and a step whose buttons are all gone can still be answered by a tap.
        if (stepIndex >= 0 && current && Time::unscaledTime() >= nextTargetCheck) {
            nextTargetCheck = Time::unscaledTime() + pollInterval;
            const TutorialStep& step = current->steps[static_cast<size_t>(stepIndex)];
            if (!step.focusTargets.empty() && TargetsChanged(step)) {
                for (const auto& ref : pressRefs)
                    if (Button* b = ref.get()) b->onClick.Unsubscribe(this);
                GatherTargets(step, false);
                Resubscribe(step);
                // Unlike the return from a suspension, this leaves stepShownAt alone, so a changed
                // target doesn't restart the tap cool-down.
                if (TutorialOverlay* o = overlay.get()) o->Retarget(step, focusBuffer, pressButtons);
            }
        }
        return;
    }
    // A long frame counts for at most 0.1 s, so a two-second loading hitch can't use up a start
    // delay at once.
    pendingElapsed += std::min(Time::unscaledDeltaTime(), 0.1f);
    const float now = Time::unscaledTime();
    if (now < nextPoll) return;
    nextPoll = now + pollInterval;
    TutorialSequenceRef candidate;
    for (const auto& s : sequences)
        if (CanStart(s.get())) {
            candidate = s;
            break;
        }
    // Another candidate, or none, starts the wait afresh, so the conditions must hold at every
    // poll through the delay. Among several that could start, the first in the list wins.
    if (candidate != pending) {
        pending = candidate;
        pendingElapsed = 0.0f;
    }
    if (pending && pendingElapsed >= pending->startDelay) StartCoroutine(Play(pending));
}

Routine TutorialDirector::Play(TutorialSequenceRef sequence) {
    pending = nullptr;
    running = true;
    current = sequence;
    if (!overlay && overlayTemplate) {
        overlay = overlayTemplate();
        if (TutorialOverlay* o = overlay.get()) {
            o->gameObject()->SetActive(false);
            if (TutorialSpotlight* s = o->spotlight.get())
                for (const std::string& id : passThroughTargets) {
                    targetBuffer.clear();
                    TutorialTarget::Collect(id, targetBuffer, true);
                    for (TutorialTarget* t : targetBuffer)
                        if (Button* b = t->GetComponent<Button>()) s->passThrough.emplace_back(b);
                }
        }
    }
    Services().analytics().TutorialStarted(sequence->id);
    pausedGame = sequence->pauseGame;
    if (pausedGame) {
        previousTimeScale = Time::timeScale();
        Time::SetTimeScale(0.0f);
    }
    for (size_t i = 0; i < sequence->steps.size(); ++i) {
        stepIndex = static_cast<int>(i);
        OpenStep(sequence->steps[i]);
        while (!stepDone) co_await NextFrame{};
        CleanUpStep();
    }
    stepIndex = -1;
    suspended = false;
    Services().profile().MarkTutorialCompleted(sequence->id);
    g_report.completed += (g_report.completed.empty() ? "" : ", ") + sequence->id;
    Services().analytics().TutorialCompleted(sequence->id);
    if (TutorialOverlay* o = overlay.get()) o->Hide();
    if (pausedGame) RestoreTimeScale();
    pausedGame = false;
    running = false;
    current = nullptr;
    nextPoll = 0.0f;
}

// Back to the time scale from before the lesson. While the game's own pause shows, it keeps
// the game frozen and sets the scale itself when the player resumes; and a 0 from before
// the lesson was such a pause's, so a lesson never leaves the game frozen behind it.
void TutorialDirector::RestoreTimeScale() {
    if (SuspendWanted()) return;
    Time::SetTimeScale(previousTimeScale > 0.0f ? previousTimeScale : 1.0f);
}

// Rebuilds the lists of the open step from its target ids. It also subscribes to buttons, so
// callers running it again within a step must unsubscribe the old ones first.
void TutorialDirector::GatherTargets(const TutorialStep& step, bool reveal) {
    focusBuffer.clear();
    pressButtons.clear();
    pressRefs.clear();
    shownTargets.clear();
    for (const std::string& id : step.focusTargets) {
        targetBuffer.clear();
        TutorialTarget::Collect(id, targetBuffer, reveal);
        for (TutorialTarget* t : targetBuffer) {
            GameObject* go = t->gameObject();
            if (reveal && !go->activeSelf()) {
                Transform* parent = go->transform()->parent();
                // A hidden target under a hidden parent stays hidden.
                if (parent && parent->gameObject()->activeInHierarchy()) {
                    go->SetActive(true);
                    // Remembered so that CleanUpStep hides exactly what was shown here and leaves
                    // alone what was already active.
                    revealed.emplace_back(go);
                }
            }
            if (!go->activeInHierarchy()) continue;
            shownTargets.push_back(t);
            t->CollectFocusRects(focusBuffer);
            if (step.advance == TutorialAdvance::PressFocusedButton)
                if (Button* b = go->GetComponent<Button>(); b && b->isActiveAndEnabled()) {
                    b->onClick.Subscribe([this] { OnPressed(); }, this);
                    // The plain pointers go to the overlay; the Refs beside them are for later
                    // frames, when a button may have been destroyed.
                    pressButtons.push_back(b);
                    pressRefs.emplace_back(b);
                }
        }
    }
}

// Walks the visible targets in the order GatherTargets stored them. With two stored and only the
// first still visible, n ends at 1 and the sizes differ. Stored pointers are only compared, not
// followed, so a destroyed target does no harm here.
bool TutorialDirector::TargetsChanged(const TutorialStep& step) {
    size_t n = 0;
    for (const std::string& id : step.focusTargets) {
        targetBuffer.clear();
        TutorialTarget::Collect(id, targetBuffer, false);
        for (TutorialTarget* t : targetBuffer) {
            if (!t->gameObject()->activeInHierarchy()) continue;
            if (n >= shownTargets.size() || shownTargets[n] != t) return true;
            ++n;
        }
    }
    if (n != shownTargets.size()) return true;
    // A focused button that went inactive or uninteractable can no longer answer the step.
    for (const auto& ref : pressRefs) {
        const Button* b = ref.get();
        if (!b || !b->isActiveAndEnabled()) return true;
    }
    return false;
}

void TutorialDirector::OpenStep(const TutorialStep& step) {
    stepDone = false;
    stepShownAt = Time::unscaledTime();
    nextTargetCheck = stepShownAt + pollInterval;
    GatherTargets(step, step.revealHiddenTargets);
    if (step.advance == TutorialAdvance::PressFocusedButton && pressButtons.empty())
        Log::Warning("Tutorial step \"" + step.text +
                     "\" waits for a button press, but none of its focus targets has a visible Button. Tapping will "
                     "continue instead.");
    TutorialOverlay* o = overlay.get();
    if (o) {
        Resubscribe(step);
        // A step that opens during the game's pause waits behind it.
        suspended = SuspendWanted();
        if (!suspended) o->ShowStep(step, focusBuffer, pressButtons);
    } else {
        // Without an overlay nothing could answer the step.
        stepDone = true;
    }
    Services().audio().Play(SoundCue::TutorialPopup, 1.0f, 1.0f);
}

bool TutorialDirector::SuspendWanted() const {
    for (const std::string& id : suspendWhileVisibleTargets)
        if (TutorialTarget::AnyVisible(id)) return true;
    return false;
}

// Taps answer the step unless one of its buttons must be pressed; subscribed at most once.
void TutorialDirector::Resubscribe(const TutorialStep&) {
    TutorialOverlay* o = overlay.get();
    if (!o) return;
    o->Tapped.Unsubscribe(this);
    tapSubscribed = false;
    if (pressButtons.empty()) {
        o->Tapped.Subscribe([this] { OnTapped(); }, this);
        tapSubscribed = true;
    }
}

// Ignores taps right after a step appears, so the tap that closed one step doesn't also skip the
// next. With 0.35 s, a step shown at 10.0 ignores a tap at 10.2 and takes one at 10.4. Button
// presses have no such wait.
void TutorialDirector::OnTapped() {
    if (Time::unscaledTime() - stepShownAt >= tapCooldown) stepDone = true;
}

void TutorialDirector::OnPressed() { stepDone = true; }

// Undoes what OpenStep and GatherTargets set up. It runs after each step and from OnDisable, where
// no step may be open; the lists are then empty and nothing happens.
void TutorialDirector::CleanUpStep() {
    if (TutorialOverlay* o = overlay.get()) o->Tapped.Unsubscribe(this);
    tapSubscribed = false;
    for (const auto& ref : pressRefs)
        if (Button* b = ref.get()) b->onClick.Unsubscribe(this);
    pressButtons.clear();
    pressRefs.clear();
    shownTargets.clear();
    for (const auto& ref : revealed)
        if (GameObject* go = ref.get()) go->SetActive(false);
    revealed.clear();
}

void TutorialDirector::OnDisable() {
    StopAllCoroutines();
    CleanUpStep();
    if (running && pausedGame) RestoreTimeScale();
    if (running) ++g_report.interrupted;
    g_report.counting = false;
    pausedGame = false;
    running = false;
    current = nullptr;
    stepIndex = -1;
    suspended = false;
    pending = nullptr;
    pendingElapsed = 0.0f;
    nextPoll = 0.0f;
    if (TutorialOverlay* o = overlay.get()) o->Hide();
}

}  // namespace rl
