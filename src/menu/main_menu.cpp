/*
 * Runs the main menu: sound, the consent question, keyboard focus and the start of a game. Each
 * frame Update first matches the menu's buttons and the focus to whichever panel is on top, then
 * handles Back, and only with no panel or lesson in the way lets a key or tap start a run.
 * StartGame sets a flag that blocks further input, and a coroutine loads the scene after a short
 * delay. The panels keep their own open state, which the menu asks for afresh each time.
 */
#include "menu/main_menu.h"

#include "ads/ad_manager.h"
#include "ads/ad_reward_offer_panel.h"
#include "audio/menu_car_honk.h"
#include "garage/daily_missions_controller.h"
#include "garage/garage_controller.h"
#include "menu/profile_stats_controller.h"
#include "platform/audio/audio_source.h"
#include "platform/core/app.h"
#include "platform/core/engine.h"
#include "platform/core/transform.h"
#include "platform/input/input.h"
#include "platform/storage/player_prefs.h"
#include "platform/tween/animator.h"
#include "platform/tween/tween.h"
#include "platform/ui/button.h"
#include "platform/ui/event_system.h"
#include "platform/ui/image.h"
#include "platform/ui/ui_tweens.h"
#include "profile/car_selection_service.h"
#include "profile/daily_mission_service.h"
#include "profile/player_profile.h"
#include "services/game_services.h"
#include "tutorial/tutorial_director.h"
#include "ads/advertising.h"
#include "services/game_services.h"

namespace rl {

namespace {
// Counted for the whole process, not per menu object, so the totals survive scene changes.
int g_menuStarts = 0;
int g_gamesStarted = 0;

// One line of --stats: where the player ended up and what the profile holds.
void AddMenuStats() {
    // Start runs again whenever a new menu is created; without this guard each one would add
    // another copy of the line.
    static bool added = false;
    if (added) return;
    added = true;
    // Captures nothing and looks everything up when called, so it stays valid after the menu that
    // registered it is gone.
    Application::AddStatsReporter([] {
        const Scene* scene = SceneManager::GetActiveScene();
        const PlayerProfileData& p = Services().profile().Data();
        int done = 0, claimed = 0;
        for (const auto& m : p.daily.missions) {
            // The comparison adds 1 or 0, so progress 5 of target 5 counts as done and 4 of 5 does
            // not.
            done += m.progress >= m.target;
            claimed += m.claimed;
        }
        return "menu: scene " + (scene ? scene->name() : std::string("none")) + ", menu started " +
               std::to_string(g_menuStarts) + " times, games started " + std::to_string(g_gamesStarted) +
               "; selected car " + p.selectedCarId + ", " + std::to_string(p.ownedCarIds.size()) + " owned, " +
               std::to_string(p.totalCoins) + " coins, " + std::to_string(p.totalNuts) + " nuts, " +
               std::to_string(p.totalRuns) + " runs; missions " + std::to_string(done) + " of " +
               std::to_string(p.daily.missions.size()) + " done, " + std::to_string(claimed) + " claimed";
    });
}
}  // namespace

void MainMenu::Start() {
    AddMenuStats();
    ++g_menuStarts;
    (void)Services().profile().Data();
    Services().carSelection().EnsureUsableSelection();

    // A missing key reads as 0, so sound is on until the player mutes it.
    const bool muted = PlayerPrefs::GetInt(AudioKey, 0) != 0;
    AudioListener::volume = muted ? 0.0f : 1.0f;
    if (GameObject* line = muteButtonLine.get()) line->SetActive(muted);
    if (GameObject* on = soundOnIcon.get()) on->SetActive(!muted);

    if (Button* b = ConsentTrueButton.get()) b->onClick.Subscribe([this] { ConsentTrue(); }, this);
    if (Button* b = ConsentFalseButton.get()) b->onClick.Subscribe([this] { ConsentFalse(); }, this);

    // Asked only while no answer is stored, and only if the scene supplies both the backdrop and
    // the card.
    if (!PlayerPrefs::HasKey(ConsentKey) && personalizedADBG && personalizedADPanel) PersonalizedADPanelShowUp();
}

void MainMenu::OnDestroy() {
    if (Button* b = ConsentTrueButton.get()) b->onClick.Unsubscribe(this);
    if (Button* b = ConsentFalseButton.get()) b->onClick.Unsubscribe(this);
}

// The flag drops as soon as closing begins, although the backdrop stays active until its fade
// ends, so input is not held up by the fade.
bool MainMenu::IsConsentOpen() const {
    const Image* bg = personalizedADBG.get();
    return consentOpen_ && bg && bg->gameObject()->activeInHierarchy();
}

// The consent question is not counted here; callers that care about it check IsConsentOpen as
// well.
bool MainMenu::IsPanelOpen() const {
    if (const AdRewardOfferPanel* p = adOfferPanel.get(); p && p->IsOpen()) return true;
    if (const GarageController* g = garage.get(); g && g->IsOpen()) return true;
    if (const DailyMissionsController* m = missions.get(); m && m->IsOpen()) return true;
    if (const ProfileStatsController* s = stats.get(); s && s->IsOpen()) return true;
    return false;
}

// Closes at most one layer per call. With the purchase question open over the garage, the first
// Back answers no and the second closes the garage. False means nothing was open, and Update then
// quits.
bool MainMenu::CloseTopPanel() {
    // The purchase question sits over the garage: Back answers no.
    if (GarageController* g = garage.get(); g && g->CancelConfirmation()) return true;
    if (AdRewardOfferPanel* p = adOfferPanel.get(); p && p->IsOpen()) {
        p->Close();
        return true;
    }
    if (GarageController* g = garage.get(); g && g->IsOpen()) {
        g->CloseGarage();
        return true;
    }
    if (DailyMissionsController* m = missions.get(); m && m->IsOpen()) {
        m->Close();
        return true;
    }
    if (ProfileStatsController* s = stats.get(); s && s->IsOpen()) {
        s->Close();
        return true;
    }
    return false;
}

void MainMenu::SyncMenuButtons() {
    GameObject* buttons = menuButtons.get();
    if (!buttons) return;
    const bool show = !IsPanelOpen();
    // The object's real state is compared along with the remembered one, so buttons switched on or
    // off from elsewhere are put right on the next frame.
    if (show == menuButtonsShown_ && buttons->activeSelf() == show) return;
    menuButtonsShown_ = show;
    buttons->SetActive(show);
    // Back on the menu, the keyboard's focus returns to the menu's buttons.
    if (show)
        if (EventSystem* es = EventSystem::current(); es && es->currentSelectedGameObject() &&
                                                      !es->currentSelectedGameObject()->activeInHierarchy())
            es->SetSelectedGameObject(firstSelected ? firstSelected->gameObject() : nullptr);
}

// The order decides who gets the focus when several are open: the consent question comes before
// everything, and the purchase question before the garage beneath it. The menu's own buttons are
// the fallback.
GameObject* MainMenu::FocusRoot() const {
    if (IsConsentOpen()) return personalizedADPanel ? personalizedADPanel->gameObject() : nullptr;
    if (const AdRewardOfferPanel* p = adOfferPanel.get(); p && p->IsOpen()) return p->gameObject();
    if (const GarageController* g = garage.get(); g && g->IsConfirming()) return g->ConfirmationRoot();
    if (const GarageController* g = garage.get(); g && g->IsOpen()) return g->garagePanel.get();
    if (const DailyMissionsController* m = missions.get(); m && m->IsOpen()) return m->missionsPanel.get();
    if (const ProfileStatsController* s = stats.get(); s && s->IsOpen()) return s->profilePanel.get();
    return menuButtons.get();
}

// Does two jobs each frame: when the top panel changes it picks a new default control, and at all
// times it keeps the selection inside that panel.
void MainMenu::SyncFocus(bool keyboardInUse) {
    EventSystem* es = EventSystem::current();
    if (!es) return;
    GameObject* root = FocusRoot();
    if (root != focusRoot_.get()) {
        focusRoot_ = root;
        GameObject* def = nullptr;
        if (root && root == menuButtons.get() && firstSelected) {
            def = firstSelected->gameObject();
        } else if (root) {
            // A panel names no first control, so the first one in its hierarchy that is
            // interactable and open to navigation is taken. If there is none, the default stays
            // null.
            scratchSelectables_.clear();
            root->GetComponentsInChildren(scratchSelectables_, false);
            for (Selectable* s : scratchSelectables_)
                if (s->IsInteractable() && s->navigation.mode != Navigation::Mode::None) {
                    def = s->gameObject();
                    break;
                }
        }
        focusDefault_ = def;
        es->firstSelectedGameObject = def;
        // Only a player already on the keyboard gets the focus moved for them.
        if (keyboardInUse) es->SetSelectedGameObject(def);
    }
    GameObject* sel = es->currentSelectedGameObject();
    if (!sel || !root) return;
    // Climbs from the selected control to the scene's root; meeting the panel on the way means the
    // focus is where it belongs.
    for (Transform* t = sel->transform(); t; t = t->parent())
        if (t->gameObject() == root) return;
    // Focus outside the top panel goes back to the default, or is cleared when there is none, so
    // keys cannot press a control underneath.
    es->SetSelectedGameObject(focusDefault_.get());
}

void MainMenu::Update() {
    // A player on the keys or a pad keeps a focus as panels come and go (hiding the focused
    // control drops it); a touch or a click ends that.
    if (const EventSystem* current = EventSystem::current(); current && current->currentSelectedGameObject())
        keyboardInUse_ = true;
    // Checked after the selection, so a press wins in its own frame even if a control is still
    // focused.
    if (Input::GetPointerDown()) keyboardInUse_ = false;
    SyncMenuButtons();
    SyncFocus(keyboardInUse_);
    if (isLoadingGame) return;

    if (Input::GetKeyDown(KeyCode::Escape)) {
        // The consent question waits for an answer; anything else closes, then the game quits.
        if (!IsConsentOpen() && !CloseTopPanel()) Engine::Quit();
        // Back uses up the frame, so the press that closes a panel cannot also start a game.
        return;
    }

    if (IsConsentOpen() || IsPanelOpen()) return;
    // While a lesson shows, a bare tap or Return answers the lesson, not the menu.
    if (TutorialDirector::AnyRunning()) return;
    EventSystem* es = EventSystem::current();
    // Return on a focused control presses that control; with nothing focused it starts the
    // game, as the play button would (a keyboard has no background to tap by mistake).
    const bool returnKey = Input::GetKeyDown(KeyCode::Return) && !(es && es->currentSelectedGameObject());
    if (!returnKey) {
        // A tap on the background starts a game only on a menu without a play button.
        if (!startOnBackgroundInput) return;
        // Pointer 0 alone is not enough on a touch screen, where the finger's own id has to be
        // tested too, as is done below.
        const bool free = !es || !es->IsPointerOverGameObject(0);
        if (!(free && Input::GetPointerDown())) return;
        if (Input::touchCount() > 0) {
            const Touch& t = Input::GetTouch(0);
            if (t.phase == TouchPhase::Began && es && es->IsPointerOverGameObject(t.fingerId)) return;
        }
    }
    // A tap on the car on show sounds its horn; it does not also start a run.
    if (Vector2 at; !returnKey && MenuCarHonk::TapThisFrame(at) && MenuCarHonk::AnyOnFrontCar(Services().audio(), at)) return;
    StartGame();
}

// The flag is set before the delay begins, so a second press during the wait neither counts
// another game nor loads the scene twice.
void MainMenu::StartGame() {
    if (isLoadingGame) return;
    // Checked again because the player may have changed the selection in the garage since Start.
    Services().carSelection().EnsureUsableSelection();
    isLoadingGame = true;
    ++g_gamesStarted;
    if (Animator* a = UIAnimator.get()) a->SetTrigger("Start");
    StartCoroutine(LoadScene("Game"));
}

Routine MainMenu::LoadScene(std::string scene) {
    // Gives the "Start" animation time to play before the scene is replaced.
    co_await WaitForSeconds{0.6f};
    SceneManager::LoadScene(scene);
}

// The listener's volume is itself the state, and only 0 counts as muted. Unmuting always goes to
// 1: from 0.4, two presses give 0 and then 1.
void MainMenu::Mute() {
    AudioListener::volume = AudioListener::volume == 0.0f ? 1.0f : 0.0f;
    const bool muted = AudioListener::volume == 0.0f;
    if (GameObject* line = muteButtonLine.get()) line->SetActive(muted);
    if (GameObject* on = soundOnIcon.get()) on->SetActive(!muted);
    PlayerPrefs::SetInt(AudioKey, muted ? 1 : 0);
    PlayerPrefs::Save();
}

void MainMenu::PersonalizedADPanelShowUp() {
    Image* bg = personalizedADBG.get();
    Image* card = personalizedADPanel.get();
    if (!bg || !card) return;
    consentOpen_ = true;
    // A closing fade that is still running would switch the backdrop off when it ended, so it is
    // stopped before the new one starts.
    Tweens::Kill(bg);
    Tweens::Kill(card->transform());
    bg->SetColor(bg->color().WithAlpha(0.0f));
    consentDesignedScale = card->transform()->localScale();
    // Closing shrinks the card to zero, so a second showing would read zero as its designed scale
    // and stay invisible.
    if (consentDesignedScale.x == 0.0f) consentDesignedScale = Vector3(1.0f);
    card->transform()->SetLocalScale(Vector3(0.0f));
    bg->gameObject()->SetActive(true);
    card->gameObject()->SetActive(true);
    UiTweens::Fade(bg, 0.9f, 0.3f).SetUpdate(true);
    Tweens::Scale(card->transform(), consentDesignedScale, 0.5f).SetEase(Ease::OutBack).SetUpdate(true);
}

void MainMenu::PersonalizedADPanelClose() {
    Image* bg = personalizedADBG.get();
    Image* card = personalizedADPanel.get();
    consentOpen_ = false;
    if (card) Tweens::Scale(card->transform(), Vector3(0.0f), 0.2f).SetUpdate(true);
    if (bg) {
        // The fade may outlive the image, so the callback holds a Ref and checks it rather than
        // keeping the raw pointer.
        Ref<Image> bgRef = bg;
        UiTweens::Fade(bg, 0.0f, 0.35f).SetUpdate(true).OnComplete([bgRef] {
            if (Image* b = bgRef.get()) b->gameObject()->SetActive(false);
        });
    }
}

// With an ad manager the answer goes to it; without one it is written under ConsentKey here, which
// keeps Start from asking again. Either way the panel closes.
void MainMenu::Answer(bool agreed) {
    if (ADManager* ads = Services().advertising().adManager()) {
        ads->SetUserConsent(agreed);
    } else {
        PlayerPrefs::SetInt(ConsentKey, agreed ? 1 : 0);
        PlayerPrefs::Save();
    }
    PersonalizedADPanelClose();
}

void MainMenu::ConsentTrue() { Answer(true); }
void MainMenu::ConsentFalse() { Answer(false); }

}  // namespace rl
