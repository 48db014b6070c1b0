#include "run/resume_countdown.h"

#include <cmath>
#include <cstdio>

#include "audio/audio_manager.h"
#include "platform/core/time.h"
#include "platform/tween/tween.h"
#include "platform/ui/rtl_label.h"
#include "services/game_services.h"

namespace rl {

void ResumeCountdown::Begin(float timeScale) {
    target = timeScale > 0.0f ? timeScale : 1.0f;
    counting = true;
    elapsed = 0.0f;
    shown = 0;
    Time::SetTimeScale(0.0f);
    Show(from);
}

void ResumeCountdown::Cancel() {
    if (!counting) return;
    counting = false;
    if (RtlLabel* l = label.get()) Tweens::Kill(l->transform(), false);
    if (GameObject* p = plate.get()) p->SetActive(false);
    else if (RtlLabel* l = label.get()) l->gameObject()->SetActive(false);
}

void ResumeCountdown::Show(int digit) {
    if (digit == shown) return;
    shown = digit;
    RtlLabel* l = label.get();
    if (!l) return;
    char text[8];
    std::snprintf(text, sizeof text, "%d", digit);
    l->SetText(text);
    l->gameObject()->SetActive(true);
    if (GameObject* p = plate.get()) p->SetActive(true);
    // Each digit lands big and settles, on real time: the game's clock is stopped.
    Tweens::Kill(l->transform(), false);
    l->transform()->SetLocalScale(Vector3(1.7f));
    Tweens::Scale(l->transform(), Vector3(1.0f), 0.35f).SetEase(Ease::OutBack).SetUpdate(true);
    Services().audio().Play(SoundCue::Click, 1.0f, 1.0f);
}

void ResumeCountdown::Update() {
    if (!counting) return;
    // Something else (a lesson ending meanwhile) must not start the road under the count.
    if (Time::timeScale() != 0.0f) Time::SetTimeScale(0.0f);
    elapsed += Time::unscaledDeltaTime();
    const float step = secondsPerDigit > 0.0f ? secondsPerDigit : 0.01f;
    const int left = from - static_cast<int>(std::floor(elapsed / step));
    if (left <= 0) Finish();
    else Show(left);
}

void ResumeCountdown::Finish() {
    Cancel();
    // A lesson that opened during the count keeps the game frozen; it restores the scale itself.
    Time::SetTimeScale(heldFrozen && heldFrozen() ? 0.0f : target);
}

void ResumeCountdown::OnDestroy() {
    // Leaving the scene mid-count must not leave the next one frozen.
    if (counting) Time::SetTimeScale(1.0f);
    counting = false;
}

}  // namespace rl
