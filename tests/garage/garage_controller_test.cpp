/*
 * Plays the garage screen as a player would: browse, select, buy, repair, and read what the labels
 * and buttons say. Build sets up the scene, optional panels are attached to the garage before the
 * first Step, and OpenGarage starts the visit. From there View picks a car by id, UseAction
 * presses the main button, and the results are checked both on screen and in the profile and
 * wallets. Those services are shared state, so balances carry over from one step of a test to the
 * next.
 */
#include <gtest/gtest.h>

#include "ads/ad_reward_offer_panel.h"
#include "garage_fixture.h"
#include "garage/purchase_celebration.h"
#include "garage/purchase_confirm_panel.h"
#include "platform/ui/image.h"
#include "profile/nut_wallet.h"
#include "fresh_services.h"
#include "services/game_services.h"
#include "ads/advertising.h"

namespace rl::test {
namespace {

// The catalogue holds four cars, so stepping back from index 0 lands on 3 and stepping forward
// from 3 returns to 0.
TEST_F(GarageTest, BrowsingWrapsBothWaysAndOneCarStaysPut) {
    Build();
    Step();
    garage->OpenGarage();
    EXPECT_EQ(garage->viewedCarIndex(), 0);
    garage->PreviousCar();
    EXPECT_EQ(garage->viewedCarIndex(), 3);
    garage->NextCar();
    EXPECT_EQ(garage->viewedCarIndex(), 0);

    // The catalogue is cut to one entry before the second Build. With a single car, next and
    // previous both wrap onto index 0.
    catalog->cars.resize(1);
    test::FreshInstall();
    Engine::ResetForTests();
    Build();
    Step();
    garage->OpenGarage();
    garage->NextCar();
    garage->PreviousCar();
    EXPECT_EQ(garage->viewedCarIndex(), 0);
}

// The default car has no health to wear down, so the repair button is hidden rather than disabled,
// and the price stays empty because there is nothing to buy.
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
    // With no offer panel attached, a car beyond the player's means reads as locked and its button
    // is disabled. The next test attaches a panel and gets an enabled buy button for the same car.
    EXPECT_EQ(Action(), "قفل");
    EXPECT_FALSE(garage->actionButton->interactable());
    EXPECT_EQ(Status(), "برای خرید پولک بیشتری لازم است");
    EXPECT_EQ(garage->priceLabel->text(), "قیمت: 300 پولک");
    // Called directly, past the disabled button: the refusal has to come from the purchase itself,
    // and the selected car must not change.
    garage->UseAction();
    EXPECT_EQ(Status(), "پولک کافی نیست");
    EXPECT_EQ(Services().profile().Data().selectedCarId, "default");

    Services().coins().AddCoins(350);
    EXPECT_EQ(Action(), "خرید");  // a profile change refreshes the panel
    EXPECT_TRUE(garage->actionButton->interactable());
    garage->UseAction();
    EXPECT_EQ(Status(), "خودرو خریداری و انتخاب شد");
    // 350 coins less the price of 300.
    EXPECT_EQ(Services().coins().TotalCoins(), 50);
    EXPECT_EQ(Services().profile().Data().selectedCarId, "hatch");
    EXPECT_EQ(Action(), "انتخاب شده");

    // Browsing clears the message; selecting an owned car says so.
    View("taxi");
    EXPECT_EQ(Status(), "خریداری شده");
    garage->UseAction();
    EXPECT_EQ(Status(), "خودرو انتخاب شد");
    EXPECT_EQ(Services().profile().Data().selectedCarId, "taxi");
}

// With an offer panel attached, being short of coins leads to a rewarded ad offer instead of a
// refusal, so the status line must keep the text it had before the press.
TEST_F(GarageTest, ShortOfCoinsWithAnOfferPanelOpensTheOfferInstead) {
    Build();
    GameObject* offerGo = GameObject::Create("Offer");
    offerGo->SetActive(false);
    auto* offer = offerGo->AddComponent<AdRewardOfferPanel>(Services().advertising());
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
    // One matching event is enough; others recorded along the way do not matter.
    for (const auto& e : Services().analytics().Recorded()) offered |= e.name == "AdOffered";
    EXPECT_TRUE(offered);
}

// The question before a purchase: no coins move before yes, no leaves everything as it
// was, and yes buys once, however often it is pressed; the showroom stays put meanwhile.
TEST_F(GarageTest, APurchaseWaitsForYesAndBuysOnce) {
    Build();
    GameObject* confirmGo = CreateUiObject("Confirm", panel->transform()->parent());
    confirmGo->SetActive(false);
    auto* confirm = confirmGo->AddComponent<PurchaseConfirmPanel>();
    RtlLabel* price = Label("Price", confirmGo->transform());
    RtlLabel* after = Label("After", confirmGo->transform());
    Button* yes = MakeButton("Yes", confirmGo->transform());
    Button* no = MakeButton("No", confirmGo->transform());
    confirm->priceLabel = price;
    confirm->balanceLabel = after;
    confirm->yesButton = yes;
    confirm->noButton = no;
    garage->confirmPanel = confirm;
    // The celebration sits on its own object, outside the confetti root that it shows and hides,
    // so hiding the root does not switch off the component that runs it.
    auto* party = GameObject::Create("Party")->AddComponent<PurchaseCelebration>();
    GameObject* partyRoot = CreateUiObject("Confetti", panel->transform()->parent());
    party->pieces.push_back(CreateUiObject("Piece", partyRoot->transform())->AddComponent<Image>());
    party->root = partyRoot;
    partyRoot->SetActive(false);
    garage->celebration = party;
    Step();
    Services().coins().AddCoins(350);
    garage->OpenGarage();
    View("hatch");
    const int index = garage->viewedCarIndex();

    struct Case {
        const char* answer;
        // Each lambda has its own type, so std::function is what lets both answers share one
        // table.
        std::function<void()> press;
    };
    for (const Case& c : {Case{"no", [&] { no->onClick.Invoke(); }}, Case{"back", [&] { confirm->Cancel(); }}}) {
        SCOPED_TRACE(c.answer);
        // With a confirm panel attached, this press asks the question and does not buy. The
        // balance shown is a forecast, 350 - 300 = 50, while the wallet still holds 350.
        garage->UseAction();
        ASSERT_TRUE(confirm->IsOpen());
        EXPECT_EQ(confirm->carId(), "hatch");
        EXPECT_EQ(price->text(), "قیمت: 300 پولک");
        EXPECT_EQ(after->text(), "بعد از خرید: 50 پولک");
        EXPECT_EQ(Services().coins().TotalCoins(), 350) << "no coins before yes";
        garage->NextCar();
        EXPECT_EQ(garage->viewedCarIndex(), index) << "the showroom waits for the answer";
        c.press();
        EXPECT_FALSE(confirm->IsOpen());
        EXPECT_EQ(Services().coins().TotalCoins(), 350);
        EXPECT_FALSE(Services().carSelection().IsOwned(garage->ViewedCar()));
        EXPECT_EQ(Services().profile().Data().selectedCarId, "default");
        EXPECT_FALSE(party->IsPlaying());
    }

    garage->UseAction();
    yes->onClick.Invoke();
    yes->onClick.Invoke();
    garage->ConfirmPurchase();  // a late answer for a car already bought
    EXPECT_FALSE(confirm->IsOpen());
    EXPECT_EQ(Services().coins().TotalCoins(), 50);
    EXPECT_EQ(Services().profile().Data().selectedCarId, "hatch");
    // The extra presses must not replace the success message with a refusal either: with 50 coins
    // left, a second attempt at the 300 coin price could not be paid.
    EXPECT_EQ(Status(), "خودرو خریداری و انتخاب شد");
    EXPECT_TRUE(party->IsPlaying());
    EXPECT_TRUE(partyRoot->activeSelf());
    // Ninety frames outlast the celebration, which must then hide its root by itself.
    Step(90);
    EXPECT_FALSE(party->IsPlaying());
    EXPECT_FALSE(partyRoot->activeSelf());

    // A car the player cannot pay for asks nothing (and moves nothing).
    View("sc01_coupe");
    garage->UseAction();
    EXPECT_FALSE(confirm->IsOpen());
    EXPECT_EQ(Status(), "پولک کافی نیست");
    EXPECT_EQ(Services().coins().TotalCoins(), 50);
}

// An unaffordable car looks it: a dimmed buy button and its price in red, even while the
// button still opens the coin offer; an affordable one keeps the designed colours.
TEST_F(GarageTest, UnaffordableCarsShowTheirButtonDimmedAndPriceInRed) {
    Build();
    Image* button = garage->actionButton->gameObject()->AddComponent<Image>();
    const Color designed(0.16f, 0.7f, 0.36f, 1.0f), gold(1.0f, 0.83f, 0.28f, 1.0f);
    button->SetColor(designed);
    // The scene's own price label, in its designed gold.
    garage->priceLabel = Label("Gold Price", garage->actionButton->transform()->parent());
    garage->priceLabel->SetColor(gold);
    GameObject* offerGo = GameObject::Create("Offer");
    offerGo->SetActive(false);
    garage->adOfferPanel = offerGo->AddComponent<AdRewardOfferPanel>(Services().advertising());
    Step();
    Services().coins().AddCoins(350);
    garage->OpenGarage();
    struct Case {
        const char* car;
        bool unaffordable;
    };
    // The order matters: with 350 coins the hatch at 300 is affordable, the coupe is not, and the
    // return to the hatch proves that the designed colours are put back after being replaced. The
    // taxi is already owned, so its price cannot make it unaffordable.
    for (Case c : {Case{"hatch", false}, Case{"sc01_coupe", true}, Case{"hatch", false}, Case{"taxi", false}}) {
        SCOPED_TRACE(c.car);
        View(c.car);
        EXPECT_EQ(garage->ViewedCarUnaffordable(), c.unaffordable);
        EXPECT_EQ(button->color(), c.unaffordable ? garage->unaffordableButtonColor : designed);
        EXPECT_EQ(garage->priceLabel->color(), c.unaffordable ? garage->unaffordablePriceColor : gold);
        if (c.unaffordable) {
            EXPECT_TRUE(garage->actionButton->interactable()) << "it still opens the coin offer";
        }
    }
}

// Walks through the repair answers in turn: full health, not owned, too few nuts, and finally a
// paid repair. The smoke in the showroom must follow the car's health.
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
    // Health is written straight into the profile, so the garage is reopened and the carousel
    // refreshed before the broken state is read.
    Services().profile().SetCarHealth("taxi", 0);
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
    // Looks for the effect by name among the direct children of the front car. A removed effect
    // can stay listed until the frame ends, hence the check that it is alive. The capture is by
    // reference, so once front is reassigned below, the same lambda inspects the hatch.
    auto smoke = [&] {
        for (Transform* t : front->transform()->children())
            if (t->gameObject()->name == "Broken Smoke" && t->gameObject()->IsAlive()) return true;
        return false;
    };
    EXPECT_TRUE(smoke());
    garage->RepairViewedCar();
    EXPECT_EQ(Status(), "مهره کافی برای تعمیر ندارید");

    // 25 nuts cover the repair price of 20 and leave 5.
    Services().profile().AddNuts(25);
    garage->RepairViewedCar();
    Step();  // the old smoke goes at the end of the frame
    EXPECT_EQ(Status(), "خودرو کاملاً تعمیر شد");
    EXPECT_EQ(Services().nuts().TotalNuts(), 5);
    EXPECT_FALSE(smoke());

    // A broken car whose catalogue entry names no effect does not smoke.
    ASSERT_TRUE(Services().profile().UnlockCar("hatch"));
    Services().profile().SetCarHealth("hatch", 0);
    View("hatch");
    carousel->RefreshState();
    // The view has to be looked up again, because another car now stands in the target slot.
    front = carousel->ViewInSlot(carousel->TargetSlot());
    ASSERT_NE(front, nullptr);
    // Confirms that the car really is broken; otherwise the missing smoke would prove nothing.
    EXPECT_EQ(Action(), "خراب");
    EXPECT_FALSE(smoke());
}

TEST_F(GarageTest, AModernCarGetsASpeedControlAndItsAbilitiesWrap) {
    Build();
    Step();
    garage->OpenGarage();
    // The control does not exist until a car that needs it is viewed, and afterwards it is hidden
    // rather than destroyed, as the end of the test shows.
    EXPECT_EQ(garage->SpeedControl(), nullptr);
    View("sc01_coupe");
    ASSERT_NE(garage->SpeedControl(), nullptr);
    EXPECT_TRUE(garage->SpeedControl()->activeSelf());
    EXPECT_FALSE(garage->SpeedControlSlider()->interactable());
    EXPECT_EQ(garage->SpeedControlMaxLabel()->text(), "1×");
    // The card is two parents above the slider. It must grow from its height of 800 by exactly the
    // speed panel's height.
    const Vector2 card = garage->speedSlider->transform()->parent()->parent()->gameObject()
                             ->GetComponent<RectTransform>()->sizeDelta();
    EXPECT_FLOAT_EQ(card.y, 800.0f + GarageController::SpeedPanelHeight);

    // Four abilities with three to a line: two lines of two, filled from the right.
    EXPECT_EQ(abilities->shownCount(), 4);
    // The layout group has to be off, or it would arrange the chips in one row again and overwrite
    // the wrapped positions.
    EXPECT_FALSE(abilities->GetComponent<HorizontalLayoutGroup>()->enabled());
    const Vector2 p0 = abilities->nitroChip->GetComponent<RectTransform>()->anchoredPosition();
    const Vector2 p1 = abilities->shieldChip->GetComponent<RectTransform>()->anchoredPosition();
    const Vector2 p2 = abilities->reviveChip->GetComponent<RectTransform>()->anchoredPosition();
    // Positions are measured from the right edge: the first chip sits at x 0 on the upper line,
    // the second to its left, and the third starts the lower line back at x 0. Four chips split 2
    // and 2, not 3 and 1.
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
    // 1.333 is cut to two decimals, 1.5 loses its trailing zero, and whole numbers lose the
    // separator too.
    for (Case c : {Case{1.0f, "1×"}, {1.25f, "1٫25×"}, {1.5f, "1٫5×"}, {1.333f, "1٫33×"}, {2.0f, "2×"}})
        EXPECT_EQ(GarageController::FormatSpeed(c.v), c.text) << c.v;
}

}  // namespace
}  // namespace rl::test
