// The real "MainMenu" scene in this process: the consent card, the sound switch, starting a
// game by tap, Return and the play button, and Escape closing panels before anything else.
#include <gtest/gtest.h>

#include "ads/ad_manager.h"
#include "analytics/analytics_events.h"
#include "garage/daily_missions_controller.h"
#include "garage/garage_controller.h"
#include "menu/main_menu.h"
#include "menu/main_menu_ui_preset.h"
#include "menu/profile_stats_controller.h"
#include "menu_scene_fixture.h"
#include "platform/audio/audio_source.h"
#include "platform/core/app.h"
#include "platform/input/scripted_input.h"
#include "platform/storage/player_prefs.h"
#include "platform/tween/tween_module.h"
#include "platform/ui/event_system.h"
#include "platform/ui/image.h"
#include "platform/ui/rtl_label.h"
#include "platform/ui/ui_module.h"
#include "profile/car_selection_service.h"
#include "profile/coin_wallet.h"
#include "profile/daily_mission_service.h"
#include "profile/player_profile.h"
#include "services/game_services.h"

namespace rl::test {
namespace {

// Load stands for starting the game: a test may call it again to see what survives a restart,
// since the saved preferences are left as they are. After each call the menu and preset pointers
// are new, and any taken earlier from the old scene are stale.
class MainMenuTest : public MenuSceneTest {
protected:
    void SetUp() override {
        MenuSceneTest::SetUp();
        // The pixel positions written out in the tests, such as {270, 900}, are meant for this
        // screen size.
        Screen::SetSize(540, 960);
        // The volume is static and outlives a scene. It is reset on both sides because the muting
        // tests change it.
        AudioListener::volume = 1.0f;
    }
    void TearDown() override {
        MenuSceneTest::TearDown();
        AudioListener::volume = 1.0f;
    }
    MainMenu* Load() {
        Engine::ResetForTests();
        // Scripted input is tied to frame numbers, so what was planned for the previous run must
        // not reach the new one.
        input.Clear();
        SceneManager::LoadScene("MainMenu");
        Step(3);
        // Looked up only after a few frames, when the scene is in place. A null result is passed
        // on, and the first test checks for it.
        menu = GameObject::FindFirstObjectByType<MainMenu>();
        preset = GameObject::FindFirstObjectByType<MainMenuUIPreset>();
        return menu;
    }
    // A tap (one frame down) at a pixel, starting on the next frame.
    void Tap(const Vector2& pixels) {
        // At frame 40 the touch is down in frame 41 alone, and the three steps also cover the
        // frames after it, in which the release can act as a click.
        const int f = Time::frameCount() + 1;
        input.Touch(f, f, pixels);
        Step(3);
    }
    // Gives screen pixels, the unit Tap takes: a rect at x 100 with width 80 yields 140. The
    // component's object must have a RectTransform.
    static Vector2 Centre(Component* c) {
        const Rect r = c->GetComponent<RectTransform>()->screenRect();
        return {r.x + r.width * 0.5f, r.y + r.height * 0.5f};
    }
    ScriptedInput input;
    MainMenu* menu = nullptr;
    MainMenuUIPreset* preset = nullptr;
};

TEST_F(MainMenuTest, ConsentIsAskedOnceAndNeverAgain) {
    ASSERT_NE(Load(), nullptr);
    EXPECT_TRUE(menu->IsConsentOpen());
    Step(40);  // the card has grown to its size
    // While the question is open a tap on the backdrop starts nothing.
    Tap({270, 900});
    EXPECT_FALSE(menu->isLoadingGame);
    Tap(Centre(menu->ConsentFalseButton.get()));
    EXPECT_FALSE(menu->IsConsentOpen());
    EXPECT_TRUE(PlayerPrefs::HasKey("UserConsent"));
    // The fallback of -1 tells a saved refusal, 0, from no answer at all.
    EXPECT_EQ(PlayerPrefs::GetInt("UserConsent", -1), 0);
    // Drops the values held in memory, so the next check has to find the answer in storage.
    PlayerPrefs::Unload();
    EXPECT_TRUE(PlayerPrefs::HasKey("UserConsent"));
    // A refusal counts as an answer too: the second start must not ask again.
    Load();
    EXPECT_FALSE(menu->IsConsentOpen());
    EXPECT_FALSE(menu->personalizedADBG->gameObject()->activeSelf());
}

// Walks one keyboard session from the consent card through the garage to the start of a game. Each
// part relies on where the previous one left the focus.
TEST_F(MainMenuTest, KeysStayInTheCardInFrontAndReturnPressesTheFocusedControl) {
    Load();
    Step(40);
    auto press = [&](KeyCode key) {
        input.Key(key, Time::frameCount() + 1, Time::frameCount() + 1);
        Step(3);
    };
    EventSystem* es = EventSystem::current();
    ASSERT_NE(es, nullptr);
    press(KeyCode::DownArrow);
    GameObject* sel = es->currentSelectedGameObject();
    ASSERT_NE(sel, nullptr);
    // Either answer may take the focus first; what matters is that it does not land on a menu
    // button behind the card.
    EXPECT_TRUE(sel == menu->ConsentTrueButton->gameObject() || sel == menu->ConsentFalseButton->gameObject())
        << sel->name;
    press(KeyCode::Return);
    EXPECT_FALSE(menu->IsConsentOpen());
    EXPECT_TRUE(PlayerPrefs::HasKey("UserConsent"));
    EXPECT_FALSE(menu->isLoadingGame);  // that Return answered the card, it started nothing
    // On the menu the focus lands on play; the garage opens from the keyboard too.
    Step(30);
    EXPECT_EQ(es->currentSelectedGameObject(), preset->playButton->gameObject());
    // The focus is set directly, so the test does not depend on which arrow keys lead from play to
    // the garage button.
    es->SetSelectedGameObject(preset->garageButton->gameObject());
    press(KeyCode::Return);
    EXPECT_TRUE(menu->garage->IsOpen());
    GameObject* inGarage = es->currentSelectedGameObject();
    ASSERT_NE(inGarage, nullptr);
    bool inside = false;
    // Climbs from the focused object to the root; the focus is inside if the garage panel is met
    // on the way.
    for (Transform* t = inGarage->transform(); t; t = t->parent()) inside |= t->gameObject() == menu->garage->garagePanel.get();
    EXPECT_TRUE(inside) << inGarage->name;
    // Left and right turn the showroom.
    press(KeyCode::RightArrow);
    // A new profile starts on the first car, index 0, so one press leads to 1.
    EXPECT_EQ(menu->garage->viewedCarIndex(), 1);
    press(KeyCode::Escape);
    EXPECT_FALSE(menu->garage->IsOpen());
    EXPECT_EQ(es->currentSelectedGameObject(), preset->playButton->gameObject());
    press(KeyCode::Return);
    EXPECT_TRUE(menu->isLoadingGame);
}

TEST_F(MainMenuTest, MutingIsKeptAcrossRestarts) {
    // The answer is saved beforehand so that the consent card does not catch the taps.
    PlayerPrefs::SetInt("UserConsent", 1);
    Load();
    EXPECT_EQ(AudioListener::volume, 1.0f);
    EXPECT_FALSE(menu->muteButtonLine->activeSelf());
    Tap(Centre(preset->soundButton.get()));
    EXPECT_EQ(AudioListener::volume, 0.0f);
    EXPECT_TRUE(menu->muteButtonLine->activeSelf());
    EXPECT_FALSE(menu->isLoadingGame);  // the tap was the button's alone
    PlayerPrefs::Unload();
    // Put back by hand because the static volume would otherwise still be 0. Silence after the
    // second Load can then come only from the saved setting.
    AudioListener::volume = 1.0f;
    Load();
    EXPECT_EQ(AudioListener::volume, 0.0f);
    EXPECT_TRUE(menu->muteButtonLine->activeSelf());
}

TEST_F(MainMenuTest, TheSoundButtonShowsASpeakerOnOrCrossedOut) {
    // Exactly one of the two icons shows, drawn art, over the button's word (hidden).
    auto expectShows = [this](bool muted) {
        GameObject* on = menu->soundOnIcon.get();
        GameObject* off = menu->muteButtonLine.get();
        // An ASSERT inside a lambda leaves just the lambda, so after a failure here the loop below
        // still goes on.
        ASSERT_TRUE(on && off);
        EXPECT_EQ(on->activeInHierarchy(), !muted);
        EXPECT_EQ(off->activeInHierarchy(), muted);
        GameObject* shown = muted ? off : on;
        const Image* image = shown->GetComponent<Image>();
        ASSERT_TRUE(image && image->sprite() && image->sprite()->texture);
        EXPECT_EQ(image->sprite()->texture->name, muted ? "Sound Off Icon" : "Sound On Icon");
        EXPECT_GT(image->sprite()->texture->width(), 0);
        const RtlLabel* word = preset->soundButton->GetComponentInChildren<RtlLabel>();
        ASSERT_TRUE(word);
        EXPECT_FALSE(word->enabled()) << "the word shows through the icon";
    };
    // Starts from both saved states and taps twice, so each round ends where it began: with sound,
    // muted, with sound, or the reverse.
    for (bool savedMuted : {false, true}) {
        SCOPED_TRACE(savedMuted ? "saved muted" : "saved with sound");
        PlayerPrefs::SetInt("UserConsent", 1);
        PlayerPrefs::SetInt(MainMenu::AudioKey, savedMuted ? 1 : 0);
        Load();
        expectShows(savedMuted);
        Tap(Centre(preset->soundButton.get()));
        expectShows(!savedMuted);
        Tap(Centre(preset->soundButton.get()));
        expectShows(savedMuted);
    }
}

TEST_F(MainMenuTest, TapsOnButtonsOpenTheirPanelsAndEscapeClosesThemFirst) {
    PlayerPrefs::SetInt("UserConsent", 1);
    Load();
    GarageController* garage = menu->garage.get();
    Tap(Centre(preset->garageButton.get()));
    EXPECT_TRUE(garage->IsOpen());
    EXPECT_FALSE(menu->isLoadingGame);
    // The menu's buttons step aside, so a tap on the showroom starts nothing.
    EXPECT_FALSE(menu->menuButtons->activeSelf());
    Tap({270, 700});
    EXPECT_FALSE(menu->isLoadingGame);
    input.Key(KeyCode::Escape, Time::frameCount() + 1, Time::frameCount() + 1);
    Step(3);
    EXPECT_FALSE(garage->IsOpen());
    // The Escape that closed the garage must not also count as leaving the game.
    EXPECT_FALSE(Engine::quitRequested());
    EXPECT_TRUE(menu->menuButtons->activeSelf());

    Tap(Centre(preset->missionsButton.get()));
    EXPECT_TRUE(menu->missions->IsOpen());
    input.Key(KeyCode::Escape, Time::frameCount() + 1, Time::frameCount() + 1);
    Step(3);
    EXPECT_FALSE(menu->missions->IsOpen());
    EXPECT_FALSE(menu->isLoadingGame);
    EXPECT_FALSE(Engine::quitRequested());
    // On the bare menu, Escape leaves the game.
    input.Key(KeyCode::Escape, Time::frameCount() + 1, Time::frameCount() + 1);
    Step(2);
    EXPECT_TRUE(Engine::quitRequested());
}

TEST_F(MainMenuTest, ReturnOrPlayStartTheGameOnceAndTheBackgroundOnlyWithoutAPlayButton) {
    PlayerPrefs::SetInt("UserConsent", 1);
    struct Case {
        const char* how;
        bool backgroundStarts;  // the menu's switch: off on this menu, which has a play button
        bool starts;
    };
    // The background appears twice, with the switch off and on, to show that the switch alone
    // decides whether such a tap starts the game.
    for (const Case& c : {Case{"background", false, false}, Case{"background", true, true},
                          Case{"return", false, true}, Case{"play twice", false, true}}) {
        SCOPED_TRACE(std::string(c.how) + (c.backgroundStarts ? ", background starts" : ""));
        Load();
        // Checks the value the scene loads with before the case overwrites it.
        EXPECT_FALSE(menu->startOnBackgroundInput);
        menu->startOnBackgroundInput = c.backgroundStarts;
        const std::string h = c.how;
        if (h == "background") {
            Tap({40, 640});  // beside the car on show (a tap on it honks instead)
        } else if (h == "return") {
            input.Key(KeyCode::Return, Time::frameCount() + 1, Time::frameCount() + 1);
            Step(3);
        } else {
            // Both clicks come with no frame between them, so the second meets a menu that is
            // already starting the game.
            preset->playButton->onClick.Invoke();
            preset->playButton->onClick.Invoke();
            Step();
        }
        EXPECT_EQ(menu->isLoadingGame, c.starts);
        // isLoadingGame would look the same after a double start; the number of running routines
        // would not.
        EXPECT_EQ(Engine::RunningRoutineCount(menu), c.starts ? 1 : 0);
        EXPECT_EQ(menu->UIAnimator->IsInState("Leaving"), c.starts);
    }
}

TEST_F(MainMenuTest, StatisticsOfAProfileWithoutRunsShowZeros) {
    PlayerPrefs::SetInt("UserConsent", 1);
    Load();
    ProfileStatsController* stats = menu->stats.get();
    stats->Open();
    EXPECT_EQ(stats->bestScoreLabel->text(), "0");
    EXPECT_EQ(stats->longestRunLabel->text(), "00:00");
    EXPECT_EQ(stats->bestDistanceLabel->text(), "0 متر");
    EXPECT_EQ(stats->lastRunRightLabel->text(), "امتیاز: 0\n\nزمان: 00:00\n\nفاصله: 0 متر\n\nدروازه: 0");
    EXPECT_EQ(stats->lastRunLeftLabel->text(), "لایی ریسکی: 0\n\nامتیاز لایی: 0\n\nپولک / مهره: 0 / 0");
    // A reward paid while the panel is open shows at once, with thousands grouping.
    Services().coins().AddCoins(12345);
    // AddCoins raises both the balance and the lifetime total, hence the same number twice. The
    // label holds other lines as well, so the pair is searched for, and no frame is stepped before
    // reading it.
    EXPECT_NE(stats->lifetimeStatsLeftLabel->text().find("12٬345 / 12٬345"), std::string::npos);
}

}  // namespace
}  // namespace rl::test
