#pragma once
// A garage panel wired as the menu scene wires it, over a small catalogue made in code.
#include <memory>

#include "analytics/analytics_events.h"
#include "engine_fixture.h"
#include "garage/garage_abilities_row.h"
#include "garage/garage_car_carousel.h"
#include "garage/garage_controller.h"
#include "platform/core/engine.h"
#include "platform/render/primitives.h"
#include "platform/tween/tween_module.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/layout_element.h"
#include "platform/ui/layout_group.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/rtl_label.h"
#include "platform/ui/slider.h"
#include "profile/car_catalog.h"
#include "profile/car_selection_service.h"
#include "profile/coin_wallet.h"
#include "profile/daily_mission_service.h"
#include "profile/player_profile.h"
#include "services/game_services.h"

namespace rl::test {

// The order of the cars matters wherever they are reached by index or by paging: 0 is the default
// car, 1 the taxi, 2 the hatch, 3 the coupe. Each entry sets just the fields in which it departs
// from a plain CarDefinition.
inline std::shared_ptr<CarCatalog> SmallCatalog() {
    auto c = std::make_shared<CarCatalog>();
    CarDefinition d;  // the default car
    d.displayTemplate = "Classic Sedan";
    c->cars.push_back(d);
    CarDefinition taxi;
    taxi.id = "taxi";
    taxi.persianDisplayName = "تاکسی";
    taxi.alwaysOwned = true;
    taxi.maxHealth = 4;
    taxi.displayTemplate = "Taxi";
    taxi.brokenEffectTemplate = "Smoke";  // the hatch names none
    c->cars.push_back(taxi);
    CarDefinition hatch;
    hatch.id = "hatch";
    hatch.persianDisplayName = "هاچ‌بک";
    hatch.priceCoins = 300;
    hatch.maxHealth = 3;
    hatch.repairCostPerHealth = 5;
    hatch.displayTemplate = "City Hatch";
    c->cars.push_back(hatch);
    CarDefinition coupe;
    coupe.id = "sc01_coupe";
    coupe.persianDisplayName = "کوپه";
    coupe.priceCoins = 3000;
    coupe.speedMultiplier = 1.0f;
    // The coupe alone sets the four ability flags here, one for each chip that Build puts in the
    // abilities row.
    coupe.nitro = coupe.shield = coupe.revive = coupe.fly = true;
    coupe.displayTemplate = "Sports Coupe";
    c->cars.push_back(coupe);
    return c;
}

// Build is not part of SetUp, so a test can first change the profile, the wallet or the catalogue.
// Until Build has run, garage, panel and abilities are null and the helpers below must not be
// used.
class GarageTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The tween module joins after the base has set the engine up and leaves before the base
        // takes it down; keep the two orders mirrored.
        Engine::AddModule(TweenModule::Instance());
        catalog = SmallCatalog();
    }
    void TearDown() override {
        Engine::RemoveModule(TweenModule::Instance());
        EngineTest::TearDown();
    }

    static RtlLabel* Label(const char* name, Transform* parent) {
        return CreateUiObject(name, parent)->AddComponent<RtlLabel>();
    }
    static Button* MakeButton(const char* name, Transform* parent, RtlLabel** label = nullptr) {
        GameObject* go = CreateUiObject(name, parent);
        auto* b = go->AddComponent<Button>();
        // The child label is created only when the caller asks for it; a plain button stays
        // without text.
        if (label) *label = Label("Label", go->transform());
        return b;
    }
    static Slider* MakeSlider(const char* name, Transform* parent) {
        GameObject* go = CreateUiObject(name, parent);
        return go->AddComponent<Slider>();
    }
    // The outer object is what the row is given; the LayoutElement sits on the child, not on the
    // chip itself.
    static GameObject* Chip(const char* name, Transform* row) {
        GameObject* chip = CreateUiObject(name, row);
        GameObject* icon = CreateUiObject("Icon", chip->transform());
        icon->AddComponent<LayoutElement>();
        return chip;
    }

    // Builds the panel; with a carousel the cars' models are plain cubes.
    void Build(bool withCarousel = true) {
        // Lives until Build returns, so all the wiring below, including switching the panel off,
        // happens inside this scope.
        ConstructionScope scope;
        GameObject* canvas = CreateUiObject("Canvas");
        canvas->AddComponent<Canvas>();
        Transform* c = canvas->transform();
        panel = CreateUiObject("Garage Panel", c);
        GameObject* card = CreateUiObject("Card", panel->transform());
        // A fixed size gives stretched children something definite to measure against, such as the
        // health bar below.
        EnsureRectTransform(card)->SetSizeDelta({1000, 800});
        GameObject* speedRow = CreateUiObject("Speed Row", card->transform());
        // The controller has an object of its own outside the panel, so switching the panel off
        // does not switch the controller off with it.
        garage = GameObject::Create("Garage")->AddComponent<GarageController>();
        garage->catalog = catalog;
        garage->garagePanel = panel;
        garage->openButton = MakeButton("Open", c);
        garage->closeButton = MakeButton("Close", panel->transform());
        garage->previousButton = MakeButton("Previous", panel->transform());
        garage->nextButton = MakeButton("Next", panel->transform());
        // MakeButton writes through a plain RtlLabel pointer, so the label passes through a local
        // before the controller's field receives it.
        RtlLabel* actionLabel = nullptr;
        garage->actionButton = MakeButton("Action", card->transform(), &actionLabel);
        garage->actionLabel = actionLabel;
        garage->actionSelectedIcon = CreateUiObject("Selected Icon", card->transform());
        garage->carNameLabel = Label("Name", card->transform());
        garage->speedLabel = Label("Speed", speedRow->transform());
        garage->collectionRangeLabel = Label("Range", card->transform());
        garage->steeringLabel = Label("Steering", card->transform());
        garage->speedSlider = MakeSlider("Speed Bar", speedRow->transform());
        garage->collectionRangeSlider = MakeSlider("Range Bar", card->transform());
        garage->steeringSlider = MakeSlider("Steering Bar", card->transform());
        garage->healthLabel = Label("Health", card->transform());
        Slider* health = MakeSlider("Health Bar", card->transform());
        RectTransform* hr = health->GetComponent<RectTransform>();
        // Anchored along the card's whole top edge: the width is the card's 1000 less 80, so 920,
        // and the bar's top lies 372 below the card's top.
        hr->SetAnchors({0, 1}, {1, 1});
        hr->SetPivot({0.5f, 1});
        hr->SetSizeDelta({-80, 24});
        hr->SetAnchoredPosition({0, -372});
        garage->healthSlider = health;
        garage->priceLabel = Label("Price", card->transform());
        RtlLabel* repairLabel = nullptr;
        garage->repairButton = MakeButton("Repair", card->transform(), &repairLabel);
        garage->repairLabel = repairLabel;
        garage->repairPriceLabel = Label("Repair Price", card->transform());
        garage->statusLabel = Label("Status", card->transform());
        GameObject* row = CreateUiObject("Abilities", card->transform());
        EnsureRectTransform(row)->SetSizeDelta({600, 90});
        // Four chips have three gaps, so spacing takes 30 of the row's 600 units.
        row->AddComponent<HorizontalLayoutGroup>()->spacing = 10;
        abilities = row->AddComponent<GarageAbilitiesRow>();
        abilities->nitroChip = Chip("Nitro", row->transform());
        abilities->shieldChip = Chip("Shield", row->transform());
        abilities->reviveChip = Chip("Revive", row->transform());
        abilities->flyChip = Chip("Fly", row->transform());
        garage->abilitiesRow = abilities;
        if (withCarousel) {
            carousel = GameObject::Create("Showroom")->AddComponent<GarageCarCarousel>();
            // The definition is ignored, so each car gets the same box, 1.8 wide, 1.2 high and 4
            // long, and no display template has to exist. The scale is set after parenting, as a
            // local value.
            carousel->modelFactory = [](const CarDefinition&, Transform* parent) {
                GameObject* go = Primitives::Create(PrimitiveType::Cube, "Body");
                go->transform()->SetParent(parent, false);
                go->transform()->SetLocalScale(Vector3(1.8f, 1.2f, 4.0f));
                return go;
            };
            carousel->brokenEffectFactory = [](const CarDefinition&, Transform* parent) {
                GameObject* go = GameObject::Create("Smoke");
                go->transform()->SetParent(parent, false);
                return go;
            };
            // Handed over once both factories are in place. Without a carousel this field is left
            // as it was, which tests the panel alone.
            garage->showroom = carousel;
        }
        // The panel starts closed, so a test has to open the garage itself.
        panel->SetActive(false);
    }

    const CarDefinition* Car(const char* id) const { return Services().carSelection().Catalog()->Find(id); }
    // Compares definitions by address, so the garage must be showing the service's catalogue, and
    // the id must be a car that NextCar can reach, or the loop does not end.
    void View(const char* id) {
        while (garage->ViewedCar() != Car(id)) garage->NextCar();
    }
    std::string Action() const { return garage->actionLabel->text(); }
    std::string Status() const { return garage->statusLabel->text(); }

    std::shared_ptr<CarCatalog> catalog;
    // Plain pointers that own nothing: the objects belong to the engine and are not to be used
    // after TearDown. The carousel stays null after Build(false).
    GameObject* panel = nullptr;
    GarageController* garage = nullptr;
    GarageAbilitiesRow* abilities = nullptr;
    GarageCarCarousel* carousel = nullptr;
};

}  // namespace rl::test
