#include <gtest/gtest.h>

#include "ads/ad_reward_offer_panel.h"
#include "garage_fixture.h"
#include "profile/nut_wallet.h"

namespace rl::test {
namespace {

TEST_F(GarageTest, BrowsingWrapsBothWaysAndOneCarStaysPut) {
    Build();
    Step();
    garage->OpenGarage();
    EXPECT_EQ(garage->viewedCarIndex(), 0);
    garage->PreviousCar();
    EXPECT_EQ(garage->viewedCarIndex(), 3);
    garage->NextCar();
    EXPECT_EQ(garage->viewedCarIndex(), 0);

    catalog->cars.resize(1);
    CarSelectionService::ResetRuntimeState();
    Engine::ResetForTests();
    Build();
    Step();
    garage->OpenGarage();
    garage->NextCar();
    garage->PreviousCar();
    EXPECT_EQ(garage->viewedCarIndex(), 0);
}

TEST_F(GarageTest, TheSelectedDefaultCarIsActiveWithUnlimitedHealth) {
    Build();
    Step();
    garage->OpenGarage();
    EXPECT_EQ(Action(), "انتخاب شده");
    EXPECT_FALSE(garage->actionButton->interactable());
    EXPECT_TRUE(garage->actionSelectedIcon->activeSelf());
    EXPECT_EQ(garage->repairLabel->text(), "نامحدود");
    EXPECT_EQ(garage->healthLabel->text(), "سلامت: نامحدود");
    EXPECT_FALSE(garage->repairButton->gameObject()->activeSelf());
    EXPECT_EQ(Status(), "خودروی فعال");
    EXPECT_EQ(garage->carNameLabel->text(), "پیکان");
    EXPECT_EQ(garage->priceLabel->text(), "");
}

TEST_F(GarageTest, BuyingWithoutEnoughCoinsIsRefusedThenSucceedsWithThem) {
    Build();
    Step();
    garage->OpenGarage();
    View("hatch");
    EXPECT_EQ(Action(), "قفل");
    EXPECT_FALSE(garage->actionButton->interactable());
    EXPECT_EQ(Status(), "برای خرید پولک بیشتری لازم است");
    EXPECT_EQ(garage->priceLabel->text(), "قیمت: 300 پولک");
    garage->UseAction();
    EXPECT_EQ(Status(), "پولک کافی نیست");
    EXPECT_EQ(PlayerProfile::Data().selectedCarId, "default");

    CoinWallet::AddCoins(350);
    EXPECT_EQ(Action(), "خرید");  // a profile change refreshes the panel
    EXPECT_TRUE(garage->actionButton->interactable());
    garage->UseAction();
    EXPECT_EQ(Status(), "خودرو خریداری و انتخاب شد");
    EXPECT_EQ(CoinWallet::TotalCoins(), 50);
    EXPECT_EQ(PlayerProfile::Data().selectedCarId, "hatch");
    EXPECT_EQ(Action(), "انتخاب شده");

    // Browsing clears the message; selecting an owned car says so.
    View("taxi");
    EXPECT_EQ(Status(), "خریداری شده");
    garage->UseAction();
    EXPECT_EQ(Status(), "خودرو انتخاب شد");
    EXPECT_EQ(PlayerProfile::Data().selectedCarId, "taxi");
}

TEST_F(GarageTest, ShortOfCoinsWithAnOfferPanelOpensTheOfferInstead) {
    Build();
    GameObject* offerGo = GameObject::Create("Offer");
    offerGo->SetActive(false);
    auto* offer = offerGo->AddComponent<AdRewardOfferPanel>();
    garage->adOfferPanel = offer;
    Step();
    garage->OpenGarage();
    View("hatch");
    EXPECT_EQ(Action(), "خرید");
    EXPECT_TRUE(garage->actionButton->interactable());
    const std::string before = Status();
    garage->UseAction();
    EXPECT_TRUE(offer->IsOpen());
    EXPECT_EQ(offer->currentType(), RewardedAdType::Coins);
    EXPECT_EQ(Status(), before);
    bool offered = false;
    for (const auto& e : AnalyticsEvents::Recorded()) offered |= e.name == "AdOffered";
    EXPECT_TRUE(offered);
}

TEST_F(GarageTest, RepairRefusalsAndABrokenSelectedCar) {
    Build();
    Step();
    garage->OpenGarage();
    View("taxi");
    garage->RepairViewedCar();
    EXPECT_EQ(Status(), "سلامت خودرو کامل است");
    EXPECT_EQ(garage->repairLabel->text(), "سلامت کامل");
    View("hatch");
    garage->RepairViewedCar();
    EXPECT_EQ(Status(), "ابتدا خودرو را خریداری کنید");

    // The taxi, selected and worn down to nothing, is broken: it smokes in the showroom.
    View("taxi");
    garage->UseAction();
    PlayerProfile::SetCarHealth("taxi", 0);
    garage->CloseGarage();
    garage->OpenGarage();
    carousel->RefreshState();
    EXPECT_EQ(Action(), "خراب");
    EXPECT_EQ(Status(), "خودرو خراب است؛ برای استفاده آن را تعمیر کنید");
    EXPECT_TRUE(garage->repairButton->gameObject()->activeSelf());
    EXPECT_EQ(garage->repairPriceLabel->text(), "هزینه تعمیر: 20 مهره");
    EXPECT_EQ(garage->repairLabel->text(), "مهره ناکافی");
    GameObject* front = carousel->ViewInSlot(carousel->TargetSlot());
    ASSERT_NE(front, nullptr);
    auto smoke = [&] {
        for (Transform* t : front->transform()->children())
            if (t->gameObject()->name == "Broken Smoke" && t->gameObject()->IsAlive()) return true;
        return false;
    };
    EXPECT_TRUE(smoke());
    garage->RepairViewedCar();
    EXPECT_EQ(Status(), "مهره کافی برای تعمیر ندارید");

    PlayerProfile::AddNuts(25);
    garage->RepairViewedCar();
    Step();  // the old smoke goes at the end of the frame
    EXPECT_EQ(Status(), "خودرو کاملاً تعمیر شد");
    EXPECT_EQ(NutWallet::TotalNuts(), 5);
    EXPECT_FALSE(smoke());

    // A broken car whose catalogue entry names no effect does not smoke.
    ASSERT_TRUE(PlayerProfile::UnlockCar("hatch"));
    PlayerProfile::SetCarHealth("hatch", 0);
    View("hatch");
    carousel->RefreshState();
    front = carousel->ViewInSlot(carousel->TargetSlot());
    ASSERT_NE(front, nullptr);
    EXPECT_EQ(Action(), "خراب");
    EXPECT_FALSE(smoke());
}

TEST_F(GarageTest, AModernCarGetsASpeedControlAndItsAbilitiesWrap) {
    Build();
    Step();
    garage->OpenGarage();
    EXPECT_EQ(garage->SpeedControl(), nullptr);
    View("sc01_coupe");
    ASSERT_NE(garage->SpeedControl(), nullptr);
    EXPECT_TRUE(garage->SpeedControl()->activeSelf());
    EXPECT_FALSE(garage->SpeedControlSlider()->interactable());
    EXPECT_EQ(garage->SpeedControlMaxLabel()->text(), "1×");
    const Vector2 card = garage->speedSlider->transform()->parent()->parent()->gameObject()
                             ->GetComponent<RectTransform>()->sizeDelta();
    EXPECT_FLOAT_EQ(card.y, 800.0f + GarageController::SpeedPanelHeight);

    // Four abilities with three to a line: two lines of two, filled from the right.
    EXPECT_EQ(abilities->shownCount(), 4);
    EXPECT_FALSE(abilities->GetComponent<HorizontalLayoutGroup>()->enabled());
    const Vector2 p0 = abilities->nitroChip->GetComponent<RectTransform>()->anchoredPosition();
    const Vector2 p1 = abilities->shieldChip->GetComponent<RectTransform>()->anchoredPosition();
    const Vector2 p2 = abilities->reviveChip->GetComponent<RectTransform>()->anchoredPosition();
    EXPECT_FLOAT_EQ(p0.x, 0.0f);
    EXPECT_LT(p1.x, 0.0f);
    EXPECT_GT(p0.y, 0.0f);
    EXPECT_FLOAT_EQ(p2.y, 0.0f);
    EXPECT_FLOAT_EQ(p2.x, 0.0f);

    // Back on an ordinary car the block hides and the card shrinks again.
    View("default");
    EXPECT_FALSE(garage->SpeedControl()->activeSelf());
    EXPECT_FALSE(abilities->gameObject()->activeSelf());
}

// The Persian decimal separator (U+066B); the digits turn Persian on screen.
TEST(GarageSpeedFormat, AtMostTwoDecimalsWithoutTrailingZeros) {
    struct Case {
        float v;
        const char* text;
    };
    for (Case c : {Case{1.0f, "1×"}, {1.25f, "1٫25×"}, {1.5f, "1٫5×"}, {1.333f, "1٫33×"}, {2.0f, "2×"}})
        EXPECT_EQ(GarageController::FormatSpeed(c.v), c.text) << c.v;
}

}  // namespace
}  // namespace rl::test
