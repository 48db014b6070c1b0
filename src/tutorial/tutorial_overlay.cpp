/*
 * Puts a tutorial step on screen over the game and turns input into a tap event or a button press.
 * ShowStep fills in text, targets and hole, Retarget swaps only the targets, and Hide merely sets
 * the fade goal: LateUpdate walks the alpha there and switches the object off at zero. So
 * targetAlpha_ is the wanted state and the group's alpha the visible one. Targets are measured
 * again each frame while a step shows, which lets the hole follow them. Event system navigation is
 * borrowed for that time and handed back by Hide or OnDisable.
 */
#include "tutorial/tutorial_overlay.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/orientation_layout.h"
#include "platform/core/engine.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/render/texture.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/event_system.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/rtl_label.h"
#include "platform/ui/safe_area_fitter.h"
#include "platform/ui/ui_kit.h"
#include "tutorial/tutorial_spotlight.h"

namespace rl {

namespace {
Vector3 g_corners[4];  // reused for every corner look-up
}

// Turns false as soon as Hide is called, although the panel can still be seen until the fade ends.
bool TutorialOverlay::IsShowing() const { return gameObject()->activeSelf() && targetAlpha_ > 0.0f; }

void TutorialOverlay::Awake() {
    // The refs are assigned after AddComponent in BuildTutorialOverlay, so this relies on its
    // ConstructionScope delaying Awake; run earlier, it would find them null and never subscribe.
    if (TutorialSpotlight* s = spotlight.get()) {
        s->Clicked.Subscribe([this] { Tapped.Invoke(); }, this);
    }
    if (RectTransform* c = character.get() ? character->rectTransform() : nullptr) {
        // LateUpdate sways the character around this resting place, so it must be read before the
        // first sway.
        characterBase_ = c->anchoredPosition();
        if (mirrorCharacter) c->transform()->SetLocalScale(Vector3(-1.0f, 1.0f, 1.0f));
    }
}

// Covers both the end of a fade and a switch-off from outside without Hide. After Hide it finds
// nothing left to restore.
void TutorialOverlay::OnDisable() { RestoreNavigation(); }

void TutorialOverlay::OnDestroy() {
    if (TutorialSpotlight* s = spotlight.get()) s->Clicked.Unsubscribe(this);
}

void TutorialOverlay::ShowStep(const TutorialStep& step, const std::vector<RectTransform*>& focusRects,
                               const std::vector<Button*>& pressTargets) {
    // Read before the lines below change both values. An overlay still fading out counts as hidden
    // too, so its next hole closes in from afar instead of gliding.
    const bool wasHidden = !gameObject()->activeSelf() || targetAlpha_ <= 0.0f;
    if (!gameObject()->activeSelf()) {
        // The fade has to start from nothing, whatever alpha the group was left with.
        if (CanvasGroup* g = canvasGroup.get()) g->SetAlpha(0.0f);
        gameObject()->SetActive(true);
    }
    // A layer that was hidden has not been laid out for this screen yet.
    if (wasHidden) Canvas::ForceUpdateCanvases();
    targetAlpha_ = 1.0f;
    if (CanvasGroup* g = canvasGroup.get()) g->blocksRaycasts = true;
    BlockNavigation();
    if (RtlLabel* m = messageLabel.get()) m->SetText(step.text);
    // An empty or unknown name matches no pose and leaves the sprite of the step before.
    if (!step.character.empty())
        for (const auto& [name, sprite] : poses)
            if (name == step.character)
                if (Image* c = character.get()) c->SetSprite(sprite);
    ApplyTargets(step, focusRects, pressTargets, wasHidden);
    // Restarts the panel's pop-in, which LateUpdate plays.
    popTime_ = 0.0f;
    // HandleKeys ignores this frame, or the Return that ended the previous step would answer this
    // one as well.
    shownFrame_ = Time::frameCount();
    UpdateHole();
}

void TutorialOverlay::Retarget(const TutorialStep& step, const std::vector<RectTransform*>& focusRects,
                               const std::vector<Button*>& pressTargets) {
    // After Hide this does nothing, so a late change of targets can't restore the allowed buttons
    // and hole that Hide has given up.
    if (!IsShowing()) return;
    ApplyTargets(step, focusRects, pressTargets, false);
    UpdateHole();
}

// Only prepares the hole. Both callers follow with UpdateHole, which draws it from the focus_,
// holeVisible_ and currentPadding_ set here.
void TutorialOverlay::ApplyTargets(const TutorialStep& step, const std::vector<RectTransform*>& focusRects,
                                   const std::vector<Button*>& pressTargets, bool wasHidden) {
    focus_.clear();
    for (RectTransform* r : focusRects)
        if (r) focus_.emplace_back(r);
    // Chooses the default hint and decides in HandleKeys whether Return taps or submits a button.
    forcedAction_ = !pressTargets.empty();
    if (TutorialSpotlight* s = spotlight.get()) s->SetAllowedTargets(&pressTargets);
    keyTargets_.clear();
    for (Button* b : pressTargets)
        if (b) keyTargets_.emplace_back(b);
    // -1 means that no arrow has been used yet: the first arrow then picks button 0 in either
    // direction, and Return alone falls back to button 0.
    keyFocus_ = -1;
    if (RtlLabel* h = hintLabel.get())
        h->SetText(!step.hintOverride.empty() ? step.hintOverride : forcedAction_ ? pressHint : tapHint);

    Rect rect{};
    // Needs focus_ filled above. It also fails without a spotlight, so the branch below can count
    // on one.
    const bool hasHole = TryGetFocusRect(step.focusPadding, rect);
    if (hasHole) {
        if (wasHidden || !holeVisible_) {
            // A first hole closes in from far around its target.
            Rect sr{};
            if (TutorialSpotlight* s = spotlight.get()) sr = s->rectTransform()->rect();
            // On a 1080 x 1920 spotlight e is 0.35 * 1920 = 672, so a 200 x 100 target starts with
            // a hole of 1544 x 1444 around the same centre.
            const float e = 0.35f * std::max(sr.width, sr.height);
            currentHole_ = {rect.x - e, rect.y - e, rect.width + 2 * e, rect.height + 2 * e};
        }
        // If a hole was already open, currentHole_ still holds its old place and UpdateHole glides
        // from there.
        holeVisible_ = true;
        if (TutorialFocusFrame* f = focusFrame.get()) f->gameObject()->SetActive(true);
    } else {
        holeVisible_ = false;
        if (TutorialFocusFrame* f = focusFrame.get()) f->gameObject()->SetActive(false);
        if (TutorialSpotlight* s = spotlight.get()) s->ClearHole();
    }
    PlaceDialog(step.placement, hasHole, rect);
    currentPadding_ = step.focusPadding;
}

// The object stays active for the fade, but raycasts stop at once so that the game can be pressed
// meanwhile. holeVisible_ is left alone: LateUpdate no longer calls UpdateHole, so the emptied
// focus_ doesn't close the hole before the picture has faded.
void TutorialOverlay::Hide() {
    targetAlpha_ = 0.0f;
    if (CanvasGroup* g = canvasGroup.get()) g->blocksRaycasts = false;
    if (TutorialSpotlight* s = spotlight.get()) s->SetAllowedTargets(nullptr);
    focus_.clear();
    keyTargets_.clear();
    forcedAction_ = false;
    RestoreNavigation();
}

// Finds one box around all active targets, in the spotlight's local space, and writes rect only on
// success. Targets spanning x 100 to 200 and 300 to 400, both y 50 to 90, with padding 10 give x
// 90, y 40, width 320, height 60.
bool TutorialOverlay::TryGetFocusRect(float padding, Rect& rect) const {
    TutorialSpotlight* s = spotlight.get();
    if (!s) return false;
    const RectTransform* space = s->rectTransform();
    // Starts inside out, so that the first corner replaces both limits.
    Vector2 mn(1e30f), mx(-1e30f);
    bool any = false;
    for (const auto& ref : focus_) {
        // A target may have been destroyed or hidden since the step opened; it simply stops
        // counting.
        RectTransform* r = ref.get();
        if (!r || !r->gameObject()->activeInHierarchy()) continue;
        // Every canvas of the game is a screen overlay: world corners are screen pixels.
        r->GetWorldCorners(g_corners);
        for (const Vector3& c : g_corners) {
            Vector2 local;
            if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(space, Vector2(c.x, c.y), local)) continue;
            mn = glm::min(mn, local);
            mx = glm::max(mx, local);
            any = true;
        }
    }
    if (!any) return false;
    rect = {mn.x - padding, mn.y - padding, mx.x - mn.x + 2 * padding, mx.y - mn.y + 2 * padding};
    return true;
}

// Auto puts the panel in the half opposite the hole's centre. With a spotlight from y -960 to 960,
// a hole at y 300 with height 200 has its centre at 400, above 0, so the panel goes to the bottom.
// A hole exactly in the middle sends it to the top, and no hole to the bottom.
void TutorialOverlay::PlaceDialog(TutorialPanelPlacement placement, bool hasHole, const Rect& hole) {
    RectTransform* d = dialog.get();
    TutorialSpotlight* s = spotlight.get();
    if (!d) return;
    TutorialPanelPlacement p = placement;
    if (p == TutorialPanelPlacement::Auto) {
        p = TutorialPanelPlacement::Bottom;
        if (hasHole && s) {
            const Rect sr = s->rectTransform()->rect();
            const float holeMid = hole.y + hole.height * 0.5f;
            const float screenMid = sr.y + sr.height * 0.5f;
            p = holeMid > screenMid ? TutorialPanelPlacement::Bottom : TutorialPanelPlacement::Top;
        }
    }
    // Using the same value for anchor and pivot lays the panel's own edge on the parent's edge, so
    // the offsets below are plain margins: by default 40 from the bottom, but 140 from the top to
    // leave room for the character rising above the panel.
    const float a = p == TutorialPanelPlacement::Top ? 1.0f : p == TutorialPanelPlacement::Center ? 0.5f : 0.0f;
    d->SetAnchors(Vector2(0.5f, a), Vector2(0.5f, a));
    d->SetPivot(Vector2(0.5f, a));
    const RectTransform* parent = d->parentRect();
    const float parentWidth = parent ? parent->rect().width : 0.0f;
    // With the defaults a parent 1080 wide gives 1000, and one 1920 wide is capped at 1440. The
    // height is passed through because the orientation callback sets it.
    d->SetSizeDelta(Vector2(std::min(maxDialogWidth, parentWidth - 2.0f * dialogMargin), d->sizeDelta().y));
    d->SetAnchoredPosition(p == TutorialPanelPlacement::Top      ? Vector2(0.0f, -(dialogMargin + characterOverhang))
                           : p == TutorialPanelPlacement::Center ? Vector2(0.0f, 0.0f)
                                                                 : Vector2(0.0f, dialogMargin));
}

void TutorialOverlay::UpdateHole() {
    TutorialSpotlight* s = spotlight.get();
    if (!s || !holeVisible_) return;
    Rect target{};
    // Once closed here, the hole stays closed even if a target comes back, until ApplyTargets runs
    // again.
    if (!TryGetFocusRect(currentPadding_, target)) {
        // Every target went away: dim the whole screen rather than light up nothing.
        holeVisible_ = false;
        s->ClearHole();
        if (TutorialFocusFrame* f = focusFrame.get()) f->gameObject()->SetActive(false);
        return;
    }
    // Exponential approach keeps the glide equally fast at any frame rate. At sharpness 14, a 1/60
    // s frame covers about 21% of the remaining way; two of them cover about 37%, the same as a
    // single 1/30 s frame.
    const float k = std::clamp(1.0f - std::exp(-holeSharpness * Time::unscaledDeltaTime()), 0.0f, 1.0f);
    currentHole_.x += (target.x - currentHole_.x) * k;
    currentHole_.y += (target.y - currentHole_.y) * k;
    currentHole_.width += (target.width - currentHole_.width) * k;
    currentHole_.height += (target.height - currentHole_.height) * k;
    s->SetHole(currentHole_);
    if (TutorialFocusFrame* f = focusFrame.get()) {
        RectTransform* fr = f->rectTransform();
        const Rect sr = s->rectTransform()->rect();
        fr->SetAnchors(Vector2(0.5f), Vector2(0.5f));
        fr->SetPivot(Vector2(0.5f));
        // The hole is in spotlight coordinates, while the frame is anchored to its parent's
        // centre. Subtracting the spotlight's centre converts between them, which holds because
        // the spotlight is stretched over that same parent.
        fr->SetAnchoredPosition(Vector2(currentHole_.x + currentHole_.width * 0.5f - (sr.x + sr.width * 0.5f),
                                        currentHole_.y + currentHole_.height * 0.5f - (sr.y + sr.height * 0.5f)));
        fr->SetSizeDelta(Vector2(currentHole_.width, currentHole_.height));
    }
}

void TutorialOverlay::LateUpdate() {
    const float dt = Time::unscaledDeltaTime();
    const float t = Time::unscaledTime();
    if (CanvasGroup* g = canvasGroup.get()) {
        // A duration of zero jumps straight to the goal instead of dividing by zero.
        const float step = fadeDuration > 0.0f ? dt / fadeDuration : 1.0f;
        const float a = g->alpha();
        // Clamped to the goal from either side, so a long frame can't overshoot and make the alpha
        // swing back and forth.
        g->SetAlpha(a < targetAlpha_ ? std::min(targetAlpha_, a + step) : std::max(targetAlpha_, a - step));
        // Both tests are needed: a fade-in also begins at alpha 0, but with a goal of 1.
        if (targetAlpha_ <= 0.0f && g->alpha() <= 0.0f) {
            holeVisible_ = false;
            if (TutorialSpotlight* s = spotlight.get()) s->ClearHole();
            gameObject()->SetActive(false);
            return;
        }
    }
    if (popTime_ < 1.0f) {
        // The panel grows from 0.92 to full size in 0.28 s, fast at first and slowing down:
        // halfway through, u is 0.5 and the scale already 0.99.
        popTime_ = std::min(1.0f, popTime_ + dt / 0.28f);
        const float u = 1.0f - popTime_;
        if (RectTransform* d = dialog.get()) d->transform()->SetLocalScale(Vector3(0.92f + 0.08f * (1.0f - u * u * u)));
    }
    // Computed from the resting place each time rather than added to the last position, so the
    // sway can't drift.
    if (Image* c = character.get())
        c->rectTransform()->SetAnchoredPosition(characterBase_ + Vector2(0.0f, 5.0f * std::sin(2.2f * t)));
    // Swings between 0.2 and 0.9, so the hint never disappears completely.
    if (CanvasGroup* h = hintGroup.get()) h->SetAlpha(0.55f + 0.35f * std::sin(4.0f * t));
    if (TutorialFocusFrame* f = focusFrame.get(); f && f->gameObject()->activeSelf())
        f->SetColor(f->color().WithAlpha(0.6f + 0.4f * std::sin(5.0f * t)));
    // While fading out the hole stands still and keys no longer answer the step.
    if (targetAlpha_ > 0.0f) {
        UpdateHole();
        HandleKeys();
    }
}

// Works only if this overlay itself switched navigation off. Otherwise the event system may still
// handle the same keys, and one Return could count twice.
void TutorialOverlay::HandleKeys() {
    // With navigation off, the keyboard still answers the step: Return taps, and while a
    // button must be pressed the arrows move only between the focused buttons.
    if (shownFrame_ == Time::frameCount() || !navigationBlocked_) return;
    EventSystem* es = blockedEventSystem_.get();
    if (!forcedAction_) {
        if (Input::GetKeyDown(KeyCode::Return)) Tapped.Invoke();
        return;
    }
    const int n = static_cast<int>(keyTargets_.size());
    if (n == 0) return;
    int dir = 0;
    if (Input::GetKeyDown(KeyCode::RightArrow) || Input::GetKeyDown(KeyCode::DownArrow) || Input::GetKeyDown(KeyCode::Tab))
        dir = 1;
    if (Input::GetKeyDown(KeyCode::LeftArrow) || Input::GetKeyDown(KeyCode::UpArrow)) dir = -1;
    if (dir != 0) {
        // Adding n keeps the remainder from going negative, so focus wraps at both ends: with
        // three buttons, 0 - 1 gives 2 and 2 + 1 gives 0.
        keyFocus_ = keyFocus_ < 0 ? 0 : (keyFocus_ + dir + n) % n;
        if (Button* b = keyTargets_[static_cast<size_t>(keyFocus_)].get(); b && es)
            es->SetSelectedGameObject(b->gameObject());
    }
    if (Input::GetKeyDown(KeyCode::Return)) {
        Button* b = keyTargets_[static_cast<size_t>(std::max(keyFocus_, 0))].get();
        // A focused button can be destroyed, disabled or locked while the step shows; Return is
        // then ignored.
        if (b && b->isActiveAndEnabled() && b->IsInteractable()) {
            BaseEventData e;
            e.eventSystem = es;
            ExecuteEvents::Submit(b->gameObject(), e);
        }
    }
}

void TutorialOverlay::BlockNavigation() {
    // Later steps of a lesson come through here again and must keep the first record.
    if (navigationBlocked_) return;
    EventSystem* es = EventSystem::current();
    // If navigation is already off it isn't claimed, so RestoreNavigation won't switch on what
    // someone else switched off.
    if (!es || !es->sendNavigationEvents) return;
    blockedEventSystem_ = es;
    navigationBlocked_ = true;
    es->sendNavigationEvents = false;
    // Drops the selection, which could otherwise stay on a button beneath the overlay.
    es->SetSelectedGameObject(nullptr);
}

void TutorialOverlay::RestoreNavigation() {
    // Goes back to the event system that was changed, which need not be the current one any more.
    // The flag is cleared even if that system is gone, so the next step can block afresh.
    if (navigationBlocked_)
        if (EventSystem* es = blockedEventSystem_.get()) {
            es->sendNavigationEvents = true;
            es->SetSelectedGameObject(nullptr);
        }
    navigationBlocked_ = false;
    blockedEventSystem_ = nullptr;
}

// ---- the overlay as the directors build it ----

namespace {

// The guide: a round-faced driver in a helmet, looking to the right (the overlay mirrors
// him to face the text). Poses change the mouth and the eyes.
std::shared_ptr<Sprite> CharacterSprite(const std::string& pose) {
    const int n = 160;
    auto tex = std::make_shared<Texture2D>(n, n);
    tex->name = "Tutorial Guide " + pose;
    const Color helmet(0.95f, 0.42f, 0.16f, 1.0f), stripe(1.0f, 0.86f, 0.3f, 1.0f), skin(1.0f, 0.82f, 0.62f, 1.0f),
        visor(0.16f, 0.2f, 0.3f, 1.0f), ink(0.12f, 0.1f, 0.12f, 1.0f), white(1, 1, 1, 1), cheek(1.0f, 0.55f, 0.5f, 1.0f);
    // Mixes the colour by a but keeps the larger alpha, so soft edges painted on the opaque head
    // don't make it see-through.
    auto over = [](Color base, Color top, float a) {
        return Color(base.r + (top.r - base.r) * a, base.g + (top.g - base.g) * a, base.b + (top.b - base.b) * a,
                     std::max(base.a, a * top.a));
    };
    // Gives edges a one-pixel ramp: for radius 70, distance 69.5 is fully covered, 70 half and
    // 70.5 not at all.
    auto cover = [](float d, float r) { return std::clamp(r - d + 0.5f, 0.0f, 1.0f); };
    const bool happy = pose == "happy", surprised = pose == "surprised";
    // Each pixel is painted from back to front, so the order of the over calls decides what hides
    // what. Rows count upwards: the stripe has high y, the mouth low y.
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const float px = float(x) + 0.5f, py = float(y) + 0.5f;
            Color c(0, 0, 0, 0);
            const float head = std::hypot(px - 80.0f, py - 76.0f);
            c = over(c, helmet, cover(head, 70.0f));
            // The helmet's stripe over the top and the face below it.
            if (py > 100.0f && std::abs(px - 80.0f) < 10.0f) c = over(c, stripe, cover(head, 70.0f));
            // Dividing by 0.92 flattens the circle: radius 50 reaches 50 pixels sideways but 46 up
            // and down.
            const float face = std::hypot((px - 88.0f) / 1.0f, (py - 62.0f) / 0.92f);
            c = over(c, skin, cover(face, 50.0f));
            // Visor band above the eyes.
            if (py > 92.0f && py < 104.0f && face < 56.0f) c = over(c, visor, cover(face, 56.0f));
            for (float ex : {76.0f, 110.0f}) {
                const float eye = std::hypot(px - ex, py - 70.0f);
                c = over(c, white, cover(eye, surprised ? 11.0f : 9.0f));
                c = over(c, ink, cover(std::hypot(px - ex - 3.0f, py - 70.0f), happy ? 4.0f : 5.0f));
            }
            for (float cx : {66.0f, 120.0f}) c = over(c, cheek, 0.5f * cover(std::hypot(px - cx, py - 50.0f), 7.0f));
            // Mouth: a smile, a wide grin or an "o".
            const float mx = px - 94.0f;
            if (surprised) {
                c = over(c, ink, cover(std::hypot(mx, py - 42.0f), 7.0f));
            } else {
                const float cy = happy ? 56.0f : 54.0f, r = happy ? 18.0f : 14.0f;
                const float ring = std::hypot(mx, py - cy);
                // Keeps only the bottom arc of a ring. For the default pose that is y below 54 -
                // 14 * 0.45 = 47.7, inked fully within 1.6 pixels of the radius and fading out at
                // 2.6.
                if (py < cy - r * 0.45f) c = over(c, ink, std::clamp((happy ? 3.2f : 2.6f) - std::abs(ring - r), 0.0f, 1.0f));
            }
            tex->SetPixel(x, y, c);
        }
    tex->Apply();
    return Sprite::Create(tex, 0, 0, float(n), float(n));
}

}  // namespace

TutorialOverlay* BuildTutorialOverlay() {
    // Wired first, awakened together when the scope closes.
    ConstructionScope scope;
    GameObject* root = CreateUiObject("Tutorial Overlay");
    auto* canvas = root->AddComponent<Canvas>();
    canvas->sortingOrder = 100;  // over every panel of the game
    auto* scaler = root->AddComponent<CanvasScaler>();
    scaler->referenceResolution = Vector2(1080.0f, 1920.0f);
    scaler->matchWidthOrHeight = 0.5f;
    auto* group = root->AddComponent<CanvasGroup>();

    GameObject* spotGo = CreateUiObject("Spotlight", root->transform());
    EnsureRectTransform(spotGo)->StretchToParent();
    auto* spot = spotGo->AddComponent<TutorialSpotlight>();
    spot->SetColor(Color(0.02f, 0.03f, 0.07f, 0.74f));

    GameObject* frameGo = CreateUiObject("Focus Frame", root->transform());
    ui::Place(frameGo, Vector2(0.5f), Vector2(0.5f), Vector2(0.0f), Vector2(100.0f));
    auto* frame = frameGo->AddComponent<TutorialFocusFrame>();
    frame->SetColor(Color(1.0f, 0.84f, 0.3f, 1.0f));
    // Stays off until ApplyTargets finds a hole; UpdateHole then replaces the size given above.
    frameGo->SetActive(false);

    GameObject* safe = CreateUiObject("Safe Area", root->transform());
    EnsureRectTransform(safe)->StretchToParent();
    safe->AddComponent<SafeAreaFitter>();

    auto rounded = Sprite::RoundedRect(36, "Tutorial Rounded");
    Image* card = ui::Plate("Dialog", safe->transform(), rounded, Color(0.11f, 0.14f, 0.25f, 0.97f));
    RectTransform* dialog = ui::Place(card, Vector2(0.5f, 0.0f), Vector2(0.5f, 0.0f), Vector2(0.0f, 40.0f),
                                      Vector2(1000.0f, 410.0f), Vector2(0.5f, 0.0f));
    card->raycastTarget = false;  // every press belongs to the spotlight
    GameObject* dialogGo = card->gameObject();

    Image* accent = ui::Plate("Accent", dialogGo->transform(), nullptr, Color(1.0f, 0.84f, 0.3f, 0.9f));
    // Between stretched anchors a width of -72 means 36 less on each side, matching the 36 passed
    // for the card's rounding.
    ui::Place(accent, Vector2(0.0f, 1.0f), Vector2(1.0f, 1.0f), Vector2(0.0f), Vector2(-72.0f, 8.0f),
              Vector2(0.5f, 1.0f));
    accent->raycastTarget = false;

    // The guide stands at the panel's right edge, where Persian lines begin, and rises above it.
    GameObject* charGo = CreateUiObject("Character", dialogGo->transform());
    ui::Place(charGo, Vector2(1.0f, 1.0f), Vector2(1.0f, 1.0f), Vector2(-120.0f, -40.0f), Vector2(230.0f, 230.0f));
    auto* charImg = charGo->AddComponent<Image>();
    charImg->SetPreserveAspect(true);
    charImg->raycastTarget = false;

    GameObject* msgGo = CreateUiObject("Message", dialogGo->transform());
    RectTransform* msgRt = EnsureRectTransform(msgGo);
    msgRt->SetAnchors(Vector2(0.0f), Vector2(1.0f));
    // The 90 at the bottom clears the hint, which ends at 22 + 56 = 78; the 250 on the right
    // leaves room for the 230-wide guide.
    msgRt->SetOffsetMin(Vector2(44.0f, 90.0f));
    msgRt->SetOffsetMax(Vector2(-250.0f, -28.0f));
    auto* msg = msgGo->AddComponent<RtlLabel>();
    msg->fontSize = 44.0f;
    msg->alignment = TextAlignH::Right;
    msg->wrap = true;
    msg->lineSpacing = 0.95f;
    msg->SetColor(Color::white());

    GameObject* hintGo = CreateUiObject("Hint", dialogGo->transform());
    ui::Place(hintGo, Vector2(0.0f, 0.0f), Vector2(1.0f, 0.0f), Vector2(0.0f, 22.0f), Vector2(-88.0f, 56.0f),
              Vector2(0.5f, 0.0f));
    auto* hintGroup = hintGo->AddComponent<CanvasGroup>();
    auto* hint = hintGo->AddComponent<RtlLabel>();
    hint->fontSize = 34.0f;
    hint->alignment = TextAlignH::Center;
    hint->wrap = false;
    hint->SetColor(Color(1.0f, 0.88f, 0.55f, 1.0f));

    // A landscape screen is short: a lower panel, whose wider lines hold the same texts,
    // leaves room for the panel beside a spotlight in the middle of the screen.
    Ref<RectTransform> dialogRef = dialog;
    // Changes only the height, as PlaceDialog changes only the width, so the two can run in either
    // order. The captured Ref copes with a dialog that is already gone.
    root->AddComponent<OrientationLayout>()->OnOrientation([dialogRef](bool landscape) {
        if (RectTransform* d = dialogRef.get()) d->SetSizeDelta(Vector2(d->sizeDelta().x, landscape ? 300.0f : 410.0f));
    });

    auto* overlay = root->AddComponent<TutorialOverlay>();
    overlay->canvasGroup = group;
    overlay->spotlight = spot;
    overlay->focusFrame = frame;
    overlay->dialog = dialog;
    overlay->character = charImg;
    overlay->messageLabel = msg;
    overlay->hintLabel = hint;
    overlay->hintGroup = hintGroup;
    // These names are what a step's character is compared with in ShowStep; the first is the
    // starting look.
    for (const char* pose : {"default", "happy", "surprised"}) overlay->poses.emplace_back(pose, CharacterSprite(pose));
    charImg->SetSprite(overlay->poses.front().second);
    return overlay;
}

}  // namespace rl
