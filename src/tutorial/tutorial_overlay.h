#pragma once
// The tutorial's screen layer: the dimming spotlight with its hole, a pulsing frame round
// the hole, and the speech panel with the tutorial character, the step's text and a hint.
// It fades in and out, lets the hole glide between targets, keeps the panel clear of the
// hole and holds the input while it shows. All timing is unscaled, so it works while the
// game is frozen.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/app.h"
#include "platform/core/event.h"
#include "platform/core/object.h"
#include "texts/game_texts.h"
#include "tutorial/tutorial_sequence.h"

namespace rl {

class Button;
class CanvasGroup;
class EventSystem;
class Image;
class RectTransform;
class RtlLabel;
struct Sprite;
class TutorialFocusFrame;
class TutorialSpotlight;

class TutorialOverlay final : public Component {
public:
    Ref<CanvasGroup> canvasGroup;
    Ref<TutorialSpotlight> spotlight;
    Ref<TutorialFocusFrame> focusFrame;
    Ref<RectTransform> dialog;
    Ref<Image> character;
    Ref<RtlLabel> messageLabel;
    Ref<RtlLabel> hintLabel;
    Ref<CanvasGroup> hintGroup;
    std::string tapHint = GameTexts::Get(TextId::TutorialTapHint);
    std::string pressHint = GameTexts::Get(TextId::TutorialPressHint);
    float dialogMargin = 40.0f;
    float maxDialogWidth = 1440.0f;
    float characterOverhang = 100.0f;
    bool mirrorCharacter = true;
    float fadeDuration = 0.22f;
    float holeSharpness = 14.0f;
    // The character's poses by name; a step names one (or keeps the one before).
    std::vector<std::pair<std::string, std::shared_ptr<Sprite>>> poses;

    Event<> Tapped;

    bool IsShowing() const;
    bool forcedAction() const { return forcedAction_; }
    const Rect& currentHole() const { return currentHole_; }
    bool holeVisible() const { return holeVisible_; }

    void ShowStep(const TutorialStep& step, const std::vector<RectTransform*>& focusRects,
                  const std::vector<Button*>& pressTargets);
    // New targets for the step on screen (one showed late or went away): the hole glides
    // there and the hint follows, without the panel popping in again.
    void Retarget(const TutorialStep& step, const std::vector<RectTransform*>& focusRects,
                  const std::vector<Button*>& pressTargets);
    void Hide();

    bool TryGetFocusRect(float padding, Rect& rect) const;
    void PlaceDialog(TutorialPanelPlacement placement, bool hasHole, const Rect& hole);

protected:
    void Awake() override;
    void OnDisable() override;
    void OnDestroy() override;
    void LateUpdate() override;

private:
    void ApplyTargets(const TutorialStep& step, const std::vector<RectTransform*>& focusRects,
                      const std::vector<Button*>& pressTargets, bool wasHidden);
    void UpdateHole();
    void BlockNavigation();
    void RestoreNavigation();
    void HandleKeys();

    std::vector<Ref<RectTransform>> focus_;
    std::vector<Ref<Button>> keyTargets_;
    Rect currentHole_{};
    bool holeVisible_ = false;
    bool forcedAction_ = false;
    bool navigationBlocked_ = false;
    Ref<EventSystem> blockedEventSystem_;
    float currentPadding_ = 0.0f;
    float targetAlpha_ = 0.0f;
    float popTime_ = 1.0f;
    Vector2 characterBase_{0.0f};
    int keyFocus_ = -1;
    int shownFrame_ = -1;
};

// Builds the overlay the directors use: its own canvas over every other, the spotlight,
// the frame, the speech panel and a procedurally drawn character. Inactive until shown.
TutorialOverlay* BuildTutorialOverlay();

}  // namespace rl
