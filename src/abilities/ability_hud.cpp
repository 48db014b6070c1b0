/*
 * Puts ability state on screen by editing widgets reached through references that may be empty, so
 * a missing widget is skipped. Setup chooses which widgets are active; after that the shield and
 * gas setters ignore a hidden chip or bar and write only values that changed. One-off events
 * instead start tweens: a chip punch, a bar shake or the shared pop-up. Earlier tweens on a target
 * are killed before new ones start, and OnDestroy stops those still running.
 */
#include "abilities/ability_hud.h"

#include <cmath>

#include "abilities/nitro_button.h"
#include "platform/core/mathf.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/tween/tween.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/rtl_label.h"
#include "platform/ui/ui_tweens.h"

namespace rl {

namespace {
void SetActive(Component* c, bool on) {
    if (c && c->gameObject()->activeSelf() != on) c->gameObject()->SetActive(on);
}
bool ActiveSelf(const Component* c) { return c && c->gameObject()->activeSelf(); }
}  // namespace

void AbilityHud::Setup(bool nitro, bool shield, bool revive, bool reviveAvailable, bool fly) {
    SetActive(nitroButton.get(), nitro);
    SetActive(flyButton.get(), fly);
    SetActive(flyGasBar.get(), fly);
    SetActive(shieldChip.get(), shield);
    SetActive(reviveChip.get(), revive);
    SetActive(popupText.get(), false);
    if (Image* icon = reviveIcon.get()) icon->SetColor(reviveAvailable ? reviveReadyColor : reviveUsedColor);
}

void AbilityHud::Punch(RectTransform* chip) {
    Transform* t = chip->transform();
    Tweens::Kill(t, true);
    // Back to full size first, so a punch that interrupts another doesn't take a half-swollen chip
    // as its base.
    t->SetLocalScale(Vector3(1.0f));
    Tweens::PunchScale(t, Vector3(0.25f), 0.35f, 6, 0.6f);
}

void AbilityHud::SetShieldState(bool shieldUp, float fill) {
    RectTransform* chip = shieldChip.get();
    // Returning here leaves shieldWasActive untouched, so it keeps the state last shown on a
    // visible chip.
    if (!ActiveSelf(chip)) return;
    const Color& color = shieldUp ? shieldActiveColor : shieldChargingColor;
    if (Image* ring = shieldRing.get()) {
        if (ring->fillAmount() != fill) ring->SetFillAmount(fill);
        if (ring->color() != color) ring->SetColor(color);
    }
    if (Image* icon = shieldIcon.get(); icon && icon->color() != color) icon->SetColor(color);
    // Punches only on the change from charging to up, not on each call while the shield stays up.
    if (shieldUp && !shieldWasActive) Punch(chip);
    shieldWasActive = shieldUp;
}

void AbilityHud::SetFlyState(float gas, float minToTakeOff, bool canTakeOff, bool empty, bool flying) {
    Image* fill = flyGasFill.get();
    if (!fill || !ActiveSelf(flyGasBar.get())) return;
    if (fill->fillAmount() != gas) fill->SetFillAmount(gas);
    Color c;
    if (empty) {
        // A red pulse, three half-cycles a second, while the bar waits after running dry.
        const float p = 1.0f - std::fabs(std::fmod(3.0f * Time::unscaledTime(), 2.0f) - 1.0f);
        // p is a triangle wave: 0 at 0 s, 1 at 1/3 s, 0 again at 2/3 s. Alpha thus swings between
        // 45% and 100% of the colour's own.
        c = flyGasEmptyColor.WithAlpha(flyGasEmptyColor.a * (0.45f + 0.55f * p));
    } else {
        // In flight the normal colour stays even below the take-off minimum, which matters only on
        // the ground.
        c = canTakeOff || flying ? flyGasColor : flyGasLowColor;
    }
    if (fill->color() != c) fill->SetColor(c);
    // flyMinShown starts at -1, so the first real threshold places the mark. Equal anchors make
    // the threshold a fraction of the parent's height: 0.25 sits a quarter of the way up. At 0.01
    // or less the mark is hidden.
    if (RectTransform* mark = flyGasMinMark.get(); mark && !Mathf::Approximately(minToTakeOff, flyMinShown)) {
        flyMinShown = minToTakeOff;
        mark->SetAnchorMin(Vector2(mark->anchorMin().x, minToTakeOff));
        mark->SetAnchorMax(Vector2(mark->anchorMax().x, minToTakeOff));
        mark->SetAnchoredPosition(Vector2(mark->anchoredPosition().x, 0.0f));
        mark->gameObject()->SetActive(minToTakeOff > 0.01f);
    }
}

void AbilityHud::ShowFlyDenied() {
    if (RectTransform* bar = flyGasBar.get(); ActiveSelf(bar)) {
        Tweens::Kill(bar, true);
        UiTweens::ShakeAnchorPos(bar, Vector2(6.0f, 0.0f), 0.3f, 30, 0.0f);
    }
    ShowPopup(flyNoGasText, flyGasEmptyColor);
}

void AbilityHud::SetReviveAvailable(bool available) {
    // The icon is recoloured even while its chip is hidden; only the punch needs it visible.
    if (Image* icon = reviveIcon.get()) icon->SetColor(available ? reviveReadyColor : reviveUsedColor);
    if (!available && ActiveSelf(reviveChip.get())) Punch(reviveChip.get());
}

void AbilityHud::ShowShieldSaved() {
    ShowPopup(shieldSavedText, shieldActiveColor);
    if (ActiveSelf(shieldChip.get())) Punch(shieldChip.get());
}

void AbilityHud::ShowReviveUsed() {
    ShowPopup(reviveUsedText, reviveReadyColor);
    SetReviveAvailable(false);
}

void AbilityHud::ShowPopup(const std::string& text, const Color& color) {
    RtlLabel* label = popupText.get();
    if (!label) return;
    Transform* t = label->transform();
    // Fades target the label and scaling targets its transform, so both are killed. Otherwise the
    // previous pop-up's delayed fade would hide the new text early.
    Tweens::Kill(label, false);
    Tweens::Kill(t, false);
    label->SetText(text);
    label->SetColor(color.WithAlpha(0.0f));
    t->SetLocalScale(Vector3(0.4f));
    t->SetLocalRotation(Euler(0.0f, 0.0f, Random::Range(-6.0f, 6.0f)));
    label->gameObject()->SetActive(true);
    UiTweens::Fade(label, 1.0f, 0.15f);
    Tweens::Scale(t, Vector3(1.0f), 0.35f).SetEase(Ease::OutBack);
    Ref<RtlLabel> ref = label;
    // Fade-out runs from 0.9 s to 1.25 s, then the label is deactivated. The callback holds a Ref
    // and checks it, since the label may be gone by then.
    UiTweens::Fade(label, 0.0f, 0.35f).SetDelay(0.9f).OnComplete([ref] {
        if (RtlLabel* l = ref.get()) l->gameObject()->SetActive(false);
    });
}

void AbilityHud::OnDestroy() {
    if (RtlLabel* l = popupText.get()) {
        Tweens::Kill(l, false);
        Tweens::Kill(l->transform(), false);
    }
    if (RectTransform* c = shieldChip.get()) Tweens::Kill(c->transform(), false);
    if (RectTransform* c = reviveChip.get()) Tweens::Kill(c->transform(), false);
    if (RectTransform* b = flyGasBar.get()) Tweens::Kill(b, false);
}

}  // namespace rl
