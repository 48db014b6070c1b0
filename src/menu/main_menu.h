#pragma once
// The menu controller: applies the saved sound switch, asks once about personalised
// advertisements, toggles the sound and starts a game by loading "Game". Escape (and a
// pad's back button) closes the open panel first and leaves the game only from the menu.
#include <string>
#include <vector>

#include "platform/core/mathf.h"
#include "platform/core/object.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/tween/animator.h"

namespace rl {

class Animator;
class Button;
class Image;
class GarageController;
class DailyMissionsController;
class ProfileStatsController;
class AdRewardOfferPanel;

class MainMenu final : public Component {
public:
    static constexpr const char* AudioKey = "Audio";
    static constexpr const char* ConsentKey = "UserConsent";

    Ref<Animator> UIAnimator;
    Ref<GameObject> muteButtonLine;
    // Shown while the sound is on, in the mute line's place.
    Ref<GameObject> soundOnIcon;
    // A tap on the background (not on a control) starts the game; a menu with a play button
    // turns this off. Return on the bare menu starts the game either way.
    bool startOnBackgroundInput = true;
    bool isLoadingGame = false;
    Ref<Image> personalizedADBG;
    Ref<Image> personalizedADPanel;
    Ref<Button> ConsentTrueButton, ConsentFalseButton;

    // The menu's other screens, so a tap or Return on them never starts a game and Escape
    // closes them; the menu's own buttons hide while one is open.
    Ref<GameObject> menuButtons;
    Ref<GarageController> garage;
    Ref<DailyMissionsController> missions;
    Ref<ProfileStatsController> stats;
    Ref<AdRewardOfferPanel> adOfferPanel;
    // Focused by the first arrow key or pad press on the menu.
    Ref<Button> firstSelected;

    void StartGame();
    void Mute();
    void PersonalizedADPanelShowUp();
    void PersonalizedADPanelClose();
    void ConsentTrue();
    void ConsentFalse();
    Routine LoadScene(std::string scene);

    bool IsConsentOpen() const;
    // The garage, missions, statistics or an advertisement offer is on screen.
    bool IsPanelOpen() const;
    // Closes the topmost open panel; false when none was open.
    bool CloseTopPanel();

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void Answer(bool agreed);
    void SyncMenuButtons();
    // Keeps keyboard and pad focus inside whatever is in front: the consent card, the offer,
    // the open panel, or the menu's buttons.
    void SyncFocus(bool keyboardInUse);
    GameObject* FocusRoot() const;
    bool keyboardInUse_ = false;
    Ref<GameObject> focusRoot_;
    Ref<GameObject> focusDefault_;
    std::vector<Selectable*> scratchSelectables_;
    Vector3 consentDesignedScale{1.0f};
    bool consentOpen_ = false;
    bool menuButtonsShown_ = true;
};

}  // namespace rl
