// Every screen of the real scenes as a player reads it, on a phone upright (540 x 960) and
// on its side (1280 x 720): each label that shows is a right-to-left paragraph, spelt right,
// no wider than its box (no taller either, once it wraps) and on the screen; every text a
// label can take is put into it in turn. The run's pop-ups keep clear of the score and of
// each other at their largest.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "abilities/ability_hud.h"
#include "abilities/nitro_button.h"
#include "ads/ad_reward_offer_panel.h"
#include "garage/daily_mission_card.h"
#include "garage/daily_missions_controller.h"
#include "garage/garage_car_carousel.h"
#include "garage/garage_controller.h"
#include "garage/purchase_celebration.h"
#include "garage/purchase_confirm_panel.h"
#include "menu/main_menu.h"
#include "menu/profile_stats_controller.h"
#include "menu/menu_scene_fixture.h"
#include "platform/core/app.h"
#include "platform/core/engine.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/render/mesh.h"
#include "platform/text/text_layout.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/rtl_label.h"
#include "platform/ui/slider.h"
#include "profile/car_catalog.h"
#include "profile/car_selection_service.h"
#include "profile/daily_mission_service.h"
#include "profile/player_profile.h"
#include "run/button_controller.h"
#include "run/distance_progress_bar.h"
#include "run/game_manager.h"
#include "run/player_stats_formatter.h"
#include "run/resume_countdown.h"
#include "texts/game_texts.h"
#include "texts/persian_spelling.h"
#include "tutorial/tutorial_overlay.h"
#include "tutorial/tutorial_spotlight.h"
#include "tutorial/tutorial_sequence.h"
#include "services/game_services.h"

namespace rl::test {
namespace {

struct ScreenSize {
    int width, height;
};

std::string N(long long v) { return PlayerStatsFormatter::GroupThousands(v); }

std::string PathOf(const GameObject* go) {
    std::string path = go->name;
    const Transform* t = go->transform()->parent();
    for (int i = 0; i < 3 && t; ++i, t = t->parent()) path = t->gameObject()->name + "/" + path;
    return path;
}

bool HasLetters(const std::string& s) {
    for (unsigned char c : s)
        if ((c >= 0xD8 && c <= 0xDB) || (c < 0x80 && std::isalpha(c))) return true;
    return false;
}

// Where a label's text stands on the screen, in pixels (its box aligned as the label aligns).
Rect TextOnScreen(RtlLabel* l) {
    const Rect box = l->rectTransform()->screenRect();
    const Rect local = l->rectTransform()->rect();
    const float s = local.width > 0.0f ? box.width / local.width : 1.0f;
    const Vector2 size = l->preferredSize() * s;
    const float x = l->alignment == TextAlignH::Right    ? box.x + box.width - size.x
                    : l->alignment == TextAlignH::Center ? box.x + (box.width - size.x) * 0.5f
                                                         : box.x;
    const float y = l->verticalAlignment == TextAlignV::Top      ? box.y + box.height - size.y
                    : l->verticalAlignment == TextAlignV::Middle ? box.y + (box.height - size.y) * 0.5f
                                                                 : box.y;
    return {x, y, size.x, size.y};
}

bool Overlap(const Rect& a, const Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// How far a point is from a rect turned by `degrees` about its middle (0 inside it).
float DistanceToTurnedRect(const Rect& r, float degrees, Vector2 p) {
    const Vector2 mid(r.x + r.width * 0.5f, r.y + r.height * 0.5f);
    const float a = -degrees * Mathf::Deg2Rad;
    const Vector2 d = p - mid;
    const Vector2 local(d.x * std::cos(a) - d.y * std::sin(a), d.x * std::sin(a) + d.y * std::cos(a));
    const float dx = std::max(0.0f, std::fabs(local.x) - r.width * 0.5f);
    const float dy = std::max(0.0f, std::fabs(local.y) - r.height * 0.5f);
    return std::sqrt(dx * dx + dy * dy);
}

class ScreenTextsTest : public MenuSceneTest, public ::testing::WithParamInterface<ScreenSize> {
protected:
    void SetUp() override {
        MenuSceneTest::SetUp();
        Screen::SetSize(GetParam().width, GetParam().height);
        PlayerPrefs::SetInt("UserConsent", 1);
    }
    void TearDown() override {
        Input::Reset();
        Time::SetTimeScale(1.0f);
        MenuSceneTest::TearDown();
    }
    std::string Size() const { return std::to_string(GetParam().width) + "x" + std::to_string(GetParam().height); }

    // A player some weeks in: thousands everywhere, a broken and a damaged car, missions under way.
    static void SeasonedProfile() {
        PlayerProfileData& p = Services().profile().Data();
        p.totalCoins = 25000;
        p.lifetimeCoins = 129000;
        p.totalNuts = 4500;
        p.lifetimeNuts = 31000;
        p.bestScore = 123456;
        p.longestRunSeconds = 3725.0f;
        p.bestDistance = 123456.0f;
        p.totalRuns = 8765;
        p.totalScore = 9876543;
        p.totalPlaySeconds = 363599.0f;
        p.totalDistance = 9876543.0f;
        p.totalGatesPassed = 150000;
        p.totalNearMisses = 42000;
        p.totalNearMissScore = 96000;
        p.totalCoinsCollected = 129000;
        p.totalNutsCollected = 31000;
        p.lastRun = {};
        p.lastRun.score = 34567;
        p.lastRun.durationSeconds = 3725.0f;
        p.lastRun.distance = 18750.0f;
        p.lastRun.gatesPassed = 2100;
        p.lastRun.nearMisses = 700;
        p.lastRun.nearMissScore = 1500;
        p.lastRun.coinsCollected = 6400;
        p.lastRun.nutsCollected = 300;
        Services().profile().UnlockCar("city_hatch");
        Services().profile().UnlockCar("family_sedan");
        Services().profile().SetCarHealth("city_hatch", 0);
        Services().profile().SetCarHealth("family_sedan", 2);
        p.daily.loginStreak = 1234;
    }

    // Everything wrong with the labels showing now.
    void Check(const std::string& state) {
        state_ = state;
        Scene* scene = SceneManager::GetActiveScene();
        ASSERT_NE(scene, nullptr);
        std::vector<RtlLabel*> labels;
        for (GameObject* root : scene->rootObjects()) {
            std::vector<RtlLabel*> some;
            root->GetComponentsInChildren(some, false);
            labels.insert(labels.end(), some.begin(), some.end());
        }
        for (RtlLabel* l : labels) {
            if (!l->enabled() || l->text().empty() || l->alpha() <= 0.0f) continue;
            ++checked_;
            const std::string where = PathOf(l->gameObject()) + " \"" + l->text() + "\"";
            if (l->direction != TextDirection::RightToLeft && HasLetters(l->text()))
                Report(where, "not a right-to-left paragraph");
            const std::string shown = l->persianDigits ? ToPersianDigits(l->text()) : l->text();
            for (const std::string& problem : PersianSpellingProblems(shown)) Report(where, problem);
            const Rect box = l->rectTransform()->rect();
            const Vector2 size = l->preferredSize();
            if (size.x > box.width + 1.0f)
                Report(where, std::to_string(int(size.x)) + " wide in a box " + std::to_string(int(box.width)) + " wide");
            // One line may stand taller than a tight box (the font's line is generous); more may not.
            if (l->lineCount() > 1 && size.y > box.height + 1.0f)
                Report(where, std::to_string(int(size.y)) + " tall in a box " + std::to_string(int(box.height)) + " tall");
            const Rect s = l->rectTransform()->screenRect();
            if (s.x < -1.0f || s.y < -1.0f || s.x + s.width > float(Screen::width()) + 1.0f ||
                s.y + s.height > float(Screen::height()) + 1.0f)
                Report(where, "its box runs off the screen");
        }
    }
    // Each text in turn in one label, checked as it shows.
    void CheckEach(RtlLabel* label, const std::vector<std::string>& texts, const std::string& state) {
        ASSERT_NE(label, nullptr) << state;
        const std::string before = label->text();
        for (const std::string& t : texts) {
            label->SetText(t);
            Step(2);  // a label that shrinks to fit does so after the frame's updates
            Check(state);
        }
        label->SetText(before);
        Step(2);
    }
    // Each problem once, with the first state it was seen in.
    void Report(const std::string& label, const std::string& problem) {
        const std::string key = label + ": " + problem;
        if (std::find(seen_.begin(), seen_.end(), key) != seen_.end()) return;
        seen_.push_back(key);
        report_ += Size() + ", " + state_ + ", " + key + "\n";
    }
    // The rectangles (buttons, label texts) keep apart on the screen.
    void CheckApart(const std::vector<std::pair<std::string, Rect>>& parts, const std::string& state) {
        state_ = state;
        for (size_t i = 0; i < parts.size(); ++i)
            for (size_t j = i + 1; j < parts.size(); ++j)
                if (Overlap(parts[i].second, parts[j].second)) Report(parts[i].first + " and " + parts[j].first, "overlap");
    }
    static Rect Box(Component* c) { return c->GetComponent<RectTransform>()->screenRect(); }
    void Expect() {
        EXPECT_GT(checked_, 100);
        EXPECT_TRUE(report_.empty()) << report_;
    }

    int checked_ = 0;
    std::string report_, state_;
    std::vector<std::string> seen_;
};

std::vector<std::string> Texts(std::initializer_list<TextId> ids) {
    std::vector<std::string> out;
    for (TextId id : ids) out.push_back(GameTexts::Format(id, {N(12345), N(67890)}));
    return out;
}

TEST_P(ScreenTextsTest, MenuScreensReadRightAndFitTheirBoxes) {
    SeasonedProfile();
    ASSERT_TRUE(SceneManager::LoadScene("MainMenu"));
    Step(40);
    auto* menu = GameObject::FindFirstObjectByType<MainMenu>();
    ASSERT_NE(menu, nullptr);
    Check("menu");

    GarageController* garage = menu->garage.get();
    garage->OpenGarage();
    Step(40);
    // The front car stands clear of the card: above it upright, beside it on its side.
    {
        Bounds car;
        const CarDefinition* def = nullptr;
        ASSERT_TRUE(garage->showroom->TryGetFrontCar(car, def));
        const Vector3 c = Camera::main()->WorldToScreenPoint(car.center);
        const Rect card = garage->carNameLabel->transform()->parent()->gameObject()->GetComponent<RectTransform>()
                              ->screenRect();
        EXPECT_TRUE(c.y > card.y + card.height || c.x < card.x)
            << Size() << ": the car (" << c.x << ", " << c.y << ") stands behind the card";
    }
    // Every bar fills the way the screen reads.
    for (GameObject* root : SceneManager::GetActiveScene()->rootObjects()) {
        std::vector<Slider*> sliders;
        root->GetComponentsInChildren(sliders, true);
        for (Slider* sl : sliders)
            EXPECT_EQ(sl->direction, Slider::Direction::RightToLeft) << PathOf(sl->gameObject());
    }
    for (int i = 0; i < garage->catalog->Count(); ++i) {
        Check("garage, car " + std::to_string(i + 1));
        garage->NextCar();
        Step(40);
    }
    CheckEach(garage->statusLabel.get(),
              Texts({TextId::GaragePurchasedAndSelected, TextId::GarageSelected, TextId::GarageNotEnoughCoins,
                     TextId::GarageAlreadyOwned, TextId::GarageBrokenCannotSelect, TextId::GarageCarUnavailable,
                     TextId::GarageRepaired, TextId::GarageFullHealth, TextId::GarageNotEnoughNutsForRepair,
                     TextId::GarageNoRepairNeeded, TextId::GarageBuyFirst, TextId::GarageRepairImpossible,
                     TextId::GarageCoinsRewarded, TextId::GarageNutsRewarded, TextId::GarageStatusBroken,
                     TextId::GarageStatusActive, TextId::GarageStatusOwned, TextId::GarageStatusAffordable,
                     TextId::GarageStatusNeedCoins}),
              "garage status");
    CheckEach(garage->actionLabel.get(),
              Texts({TextId::GarageActionMissing, TextId::GarageActionBroken, TextId::GarageActionSelected,
                     TextId::GarageActionSelect, TextId::GarageActionBuy, TextId::GarageActionLocked}),
              "garage action");
    // The damaged family car shows the repair button.
    while (garage->ViewedCar() && garage->ViewedCar()->id != "family_sedan") garage->NextCar();
    Step(40);
    ASSERT_TRUE(garage->repairButton->gameObject()->activeInHierarchy());
    CheckEach(garage->repairLabel.get(),
              Texts({TextId::GarageRepairNotEnoughNuts, TextId::GarageRepairFull, TextId::GarageRepairInfinite,
                     TextId::GarageRepairHealthy, TextId::GarageRepairLocked, TextId::GarageRepairMissing}),
              "garage repair");

    // The question before a purchase, and the celebration after one.
    ASSERT_TRUE(garage->confirmPanel);
    for (int i = 0; i < garage->catalog->Count() && (Services().carSelection().IsOwned(garage->ViewedCar()) ||
                                                     garage->ViewedCarUnaffordable());
         ++i)
        garage->NextCar();
    Step(40);
    garage->UseAction();
    Step(40);
    ASSERT_TRUE(garage->IsConfirming());
    Check("purchase confirmation");
    {
        PurchaseConfirmPanel* q = garage->confirmPanel.get();
        CheckApart({{"title", TextOnScreen(q->titleLabel.get())},
                    {"car name", TextOnScreen(q->carNameLabel.get())},
                    {"price", TextOnScreen(q->priceLabel.get())},
                    {"balance after", TextOnScreen(q->balanceLabel.get())},
                    {"yes", Box(q->yesButton.get())},
                    {"no", Box(q->noButton.get())}},
                   "purchase confirmation");
        for (const CarDefinition& car : garage->catalog->cars) {
            q->carNameLabel->SetText(car.persianDisplayName);
            Step(2);
            Check("purchase confirmation, " + car.id);
        }
        q->Cancel();
    }
    ASSERT_TRUE(garage->celebration);
    garage->celebration->Play();
    Step(8);
    Check("purchase celebration");
    Step(80);

    AdRewardOfferPanel* offer = menu->adOfferPanel.get();
    ASSERT_NE(offer, nullptr);
    for (RewardedAdType type : {RewardedAdType::Coins, RewardedAdType::Nuts}) {
        const std::string state = type == RewardedAdType::Coins ? "coin offer" : "nut offer";
        ASSERT_TRUE(garage->OfferAd(type));
        Step(40);
        Check(state);
        EXPECT_FALSE(offer->iconLabel->gameObject()->activeInHierarchy()) << "the currency has art: no stand-in letter";
        CheckEach(offer->watchLabel.get(),
                  {offer->watchText, offer->loadingText, offer->showingText, offer->skippedText, offer->failedText},
                  state + ", watch button");
        offer->Close();
        Step(30);
    }
    garage->CloseGarage();
    Step(10);

    DailyMissionsController* missions = menu->missions.get();
    missions->Open();
    Step(30);
    Check("missions");
    for (const auto& card : missions->cards) {
        const RectTransform* fill = card->progressFill->rectTransform();
        EXPECT_EQ(fill->anchorMax().x, 1.0f) << "a mission's bar grows from the right";
    }
    for (size_t i = 0; i < missions->cards.size(); ++i) {
        DailyMissionCard* card = missions->cards[i].get();
        const std::string state = "mission card " + std::to_string(i + 1);
        for (const DailyMissionDefinition& d : DailyMissionService::Definitions()) {
            card->Bind({d.id, d.displayName, d.description, d.target * 99 - 1, d.target * 99, d.rewardCoins * 99, false,
                        false});
            Step(2);
            Check(state + ", " + d.id);
        }
        CheckEach(card->feedbackLabel.get(),
                  Texts({TextId::MissionClaimSuccess, TextId::MissionNotComplete, TextId::MissionAlreadyClaimed,
                         TextId::MissionsChanged}),
                  state + ", feedback");
        CheckEach(card->claimLabel.get(), Texts({TextId::MissionClaimed, TextId::MissionInProgress, TextId::MissionClaim}),
                  state + ", claim button");
    }
    missions->Close();

    menu->stats->Open();
    Step(30);
    Check("statistics");
    menu->stats->Close();

    menu->PersonalizedADPanelShowUp();
    Step(40);
    Check("consent");
    menu->PersonalizedADPanelClose();
    Step(30);
    Expect();
}

TEST_P(ScreenTextsTest, EveryLessonFitsItsPanel) {
    ASSERT_TRUE(SceneManager::LoadScene("MainMenu"));
    Step(10);
    TutorialOverlay* overlay = BuildTutorialOverlay();
    ASSERT_NE(overlay, nullptr);
    Step(2);
    for (const TutorialSequenceRef& seq : TutorialLibrary::Get().All())
        for (size_t i = 0; i < seq->steps.size(); ++i) {
            overlay->ShowStep(seq->steps[i], {}, {});
            Step(30);
            Check("lesson " + seq->id + " step " + std::to_string(i + 1));
        }
    Expect();
}

// The garage tour's spotlights: the arrows in one compact hole, the health bar with its
// caption whole, and the lesson's panel clear of each hole.
TEST_P(ScreenTextsTest, TheGarageTourSpotlightsWhatItNamesAndThePanelKeepsClear) {
    SeasonedProfile();
    Services().profile().Data().selectedCarId = "family_sedan";  // damaged: its repair button shows
    ASSERT_TRUE(SceneManager::LoadScene("MainMenu"));
    Step(10);
    GarageController* garage = GameObject::FindFirstObjectByType<GarageController>();
    ASSERT_NE(garage, nullptr);
    garage->OpenGarage();
    Step(40);
    ASSERT_TRUE(garage->repairButton->gameObject()->activeInHierarchy());
    TutorialOverlay* overlay = BuildTutorialOverlay();
    Step(2);
    const TutorialSequenceRef tour = TutorialLibrary::Get().Find("garage_tour");
    ASSERT_TRUE(tour);
    ASSERT_EQ(tour->steps.size(), 3u);
    const auto rect = [](Component* c) { return c->GetComponent<RectTransform>(); };
    struct Case {
        size_t step;
        std::vector<RectTransform*> focus;
        std::vector<RectTransform*> wholeInside;
    };
    const std::vector<Case> cases = {
        {0, {rect(garage->previousButton.get()), rect(garage->nextButton.get())},
         {rect(garage->previousButton.get()), rect(garage->nextButton.get())}},
        {2, {rect(garage->repairButton.get()), rect(garage->healthSlider.get()), rect(garage->healthLabel.get())},
         {rect(garage->healthSlider.get())}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Size() + ", step " + std::to_string(c.step + 1));
        overlay->ShowStep(tour->steps[c.step], c.focus, {});
        Step(90);  // the hole settles on its targets
        const Rect hole = overlay->focusFrame->rectTransform()->screenRect();
        if (c.step == 0) {
            EXPECT_LT(hole.width, 0.5f * float(Screen::width())) << "a band across the screen";
        }
        for (RectTransform* r : c.wholeInside) {
            const Rect inside = r->screenRect();
            EXPECT_GE(inside.x, hole.x - 1.0f);
            EXPECT_LE(inside.x + inside.width, hole.x + hole.width + 1.0f);
            EXPECT_GE(inside.y, hole.y - 1.0f);
            EXPECT_LE(inside.y + inside.height, hole.y + hole.height + 1.0f);
        }
        if (c.step == 2) {
            const Rect caption = TextOnScreen(garage->healthLabel.get());
            EXPECT_TRUE(caption.y >= hole.y - 1.0f && caption.y + caption.height <= hole.y + hole.height + 1.0f)
                << "the spotlight cuts through the health caption";
        }
        EXPECT_FALSE(Overlap(overlay->dialog->screenRect(), hole)) << "the lesson's panel covers the spotlight";
    }
}

TEST_P(ScreenTextsTest, RunScreensReadRightAndThePopUpsKeepClear) {
    SeasonedProfile();
    ASSERT_TRUE(SceneManager::LoadScene("Game"));
    Step(10);
    GameManager* gm = GameObject::FindFirstObjectByType<GameManager>();
    ASSERT_NE(gm, nullptr);
    auto* hud = GameObject::FindFirstObjectByType<AbilityHud>(true);
    ASSERT_NE(hud, nullptr);
    Check("run");

    RtlLabel* praise = gm->goodJobText.get();
    RtlLabel* points = gm->closeCallPointText.get();
    RtlLabel* popup = hud->popupText.get();
    for (RtlLabel* l : {praise, points, popup}) {
        l->gameObject()->SetActive(true);
        l->SetAlpha(1.0f);
        l->transform()->SetLocalEulerAngles(Vector3(0.0f));
    }
    points->SetText("x10");
    std::vector<std::string> praiseTexts;
    for (std::string_view p : GameTexts::Praise()) praiseTexts.emplace_back(p);
    CheckEach(praise, praiseTexts, "praise");
    CheckEach(popup, {hud->flyNoGasText, hud->shieldSavedText, hud->reviveUsedText}, "ability pop-up");

    // At their largest (the praise and the points grow to one and a half times) nothing covers
    // the score, and the ability pop-up of a revive never covers a praise.
    const std::string widest = "راننده فقط خودت";
    praise->SetText(widest);
    popup->SetText(hud->reviveUsedText);
    praise->transform()->SetLocalScale(Vector3(1.5f));
    points->transform()->SetLocalScale(Vector3(1.5f));
    popup->transform()->SetLocalScale(Vector3(1.0f));
    gm->scoreLabel->SetText("12345");
    Step(2);
    const Rect score = TextOnScreen(gm->scoreLabel.get());
    EXPECT_FALSE(Overlap(TextOnScreen(praise), score)) << Size() << ": the praise covers the score";
    EXPECT_FALSE(Overlap(TextOnScreen(points), score)) << Size() << ": the points cover the score";
    EXPECT_FALSE(Overlap(TextOnScreen(popup), score)) << Size() << ": the ability pop-up covers the score";
    EXPECT_FALSE(Overlap(TextOnScreen(popup), TextOnScreen(praise))) << Size() << ": the pop-up covers the praise";
    EXPECT_FALSE(Overlap(TextOnScreen(popup), TextOnScreen(points))) << Size() << ": the pop-up covers the points";

    // Nor do the praise (every text, at its largest and its steepest tilt) and the points
    // cover the tube's far centre, where the next hazards come from.
    Camera* cam = Camera::main();
    ASSERT_NE(cam, nullptr);
    const Vector3 far = cam->WorldToScreenPoint(cam->transform()->position() + Vector3(0.0f, 0.0f, 1000.0f));
    const Vector2 centre(far.x, far.y);
    const float keepClear = 0.05f * static_cast<float>(Screen::height());
    const float steepest = 25.0f * gm->goodJobTiltScale;
    for (std::string_view text : GameTexts::Praise()) {
        praise->SetText(std::string(text));
        Step(2);
        for (float tilt : {-steepest, 0.0f, steepest}) {
            const float d = DistanceToTurnedRect(TextOnScreen(praise), tilt, centre);
            EXPECT_GE(d, keepClear) << Size() << ": the praise \"" << text << "\" tilted " << tilt << " covers the centre";
        }
    }
    EXPECT_GE(DistanceToTurnedRect(TextOnScreen(points), 0.0f, centre), keepClear) << Size() << ": the points cover the centre";
    for (RtlLabel* l : {praise, points, popup}) l->gameObject()->SetActive(false);

    // The distance bar's car drives from the right, as the screen reads.
    auto* bar = GameObject::FindFirstObjectByType<DistanceProgressBar>();
    ASSERT_NE(bar, nullptr);
    bar->Refresh(1000.0f);
    const float start = bar->carIcon->transform()->position().x;
    bar->Refresh(100000.0f);  // most of the way to the record of 123,456 m
    EXPECT_LT(bar->carIcon->transform()->position().x, start - 50.0f) << Size();

    auto* buttons = GameObject::FindFirstObjectByType<ButtonController>();
    ASSERT_NE(buttons, nullptr);
    buttons->Pause();
    Step(20);
    Check("paused");
    buttons->Resume();
    Step(2);
    ASSERT_TRUE(buttons->resumeCountdown);
    ASSERT_TRUE(buttons->resumeCountdown->IsCounting());
    CheckEach(buttons->resumeCountdown->label.get(), {"3", "2", "1"}, "resume countdown");
    for (int i = 0; i < 300 && buttons->resumeCountdown->IsCounting(); ++i) Step(1);

    gm->ReviveBGPanel->gameObject()->SetActive(true);
    gm->ReviveMainPanel->gameObject()->SetActive(true);
    Step(2);
    Check("revive offer");
    ASSERT_TRUE(buttons->AdReviveButton);
    RtlLabel* watch = buttons->AdReviveButton->GetComponentInChildren<RtlLabel>();
    CheckEach(watch, {gm->adReviveLoadingText, gm->adReviveNotReadyText, gm->adReviveSkippedText}, "revive, watch button");
    ASSERT_TRUE(gm->reviveCountdownLabel);
    CheckEach(gm->reviveCountdownLabel.get(), {"5", "3", "1"}, "revive countdown");
    {
        RtlLabel* title = gm->ReviveMainPanel->transform()->Find("Title")->gameObject()->GetComponent<RtlLabel>();
        RtlLabel* offerText = gm->ReviveMainPanel->transform()->Find("Offer")->gameObject()->GetComponent<RtlLabel>();
        gm->reviveCountdownLabel->SetText("5");
        Step(2);
        CheckApart({{"title", TextOnScreen(title)},
                    {"offer", TextOnScreen(offerText)},
                    {"countdown ring", Box(gm->reviveCountdownLabel->transform()->parent()->gameObject()->GetComponent<RectTransform>())},
                    {"watch button", Box(buttons->AdReviveButton.get())},
                    {"close button", Box(buttons->CloseRevivePanelButton.get())}},
                   "revive offer");
    }
    gm->ReviveBGPanel->gameObject()->SetActive(false);
    gm->ReviveMainPanel->gameObject()->SetActive(false);

    RunSummaryData run = Services().profile().Data().lastRun;
    run.newBestScore = true;
    gm->SetScore(run);
    gm->gameOverAnimator->gameObject()->SetActive(true);
    ASSERT_TRUE(gm->doubleCoinsButton);
    gm->doubleCoinsButton->gameObject()->SetActive(true);
    Step(40);
    Check("game over");
    CheckEach(gm->doubleCoinsLabel.get(),
              {GameTexts::Get(TextId::GameOverDoubleCoins), GameTexts::Format(TextId::GameOverCoinsDoubled, {N(6400)}),
               GameTexts::Get(TextId::OfferShowing), GameTexts::Get(TextId::OfferSkipped),
               GameTexts::Get(TextId::OfferFailed)},
              "game over, double coins button");
    {
        Transform* card = gm->doubleCoinsButton->transform()->parent();
        auto button = [&](const char* name) { return Box(card->Find(name)->gameObject()->GetComponent<RectTransform>()); };
        CheckApart({{"summary", TextOnScreen(gm->runSummaryLabel.get())},
                    {"bests", TextOnScreen(gm->gameOverBestLabel.get())},
                    {"double coins button", button("Double Coins Button")},
                    {"again button", button("Again Button")},
                    {"menu button", button("Menu Button")}},
                   "game over");
    }
    Expect();
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreenTextsTest, ::testing::Values(ScreenSize{540, 960}, ScreenSize{1280, 720}),
                         [](const ::testing::TestParamInfo<ScreenSize>& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace
}  // namespace rl::test
