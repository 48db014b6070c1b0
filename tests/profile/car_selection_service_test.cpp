/*
 * Checks the rules for buying, selecting, wearing down, repairing and tuning cars, and how the car
 * catalogue is looked up, loaded and cleaned of bad entries. The service tests configure the
 * shared car service with a small catalogue built in memory, often write the player profile
 * directly to set up a situation, then call the service and compare its result code with the
 * profile, the recorded analytics events and the save count. The catalogue tests need no service:
 * they fill a catalogue by hand or read one from an asset or inline JSON, and treat the captured
 * warnings as part of the result.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "analytics/analytics_events.h"
#include "platform/core/log.h"
#include "platform/storage/asset_reader.h"
#include "platform/storage/player_prefs.h"
#include "profile/car_selection_service.h"
#include "profile/coin_wallet.h"
#include "profile/nut_wallet.h"
#include "profile/player_profile.h"
#include "services/game_services.h"

namespace rl {
namespace {

// The catalogue holds one car for each rule under test. Most are copies of "hatch" with a field or
// two changed, so they also inherit its price of 300 coins, its 4 health and its repair cost of 5
// a point unless these are overridden.
class CarServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto c = std::make_shared<CarCatalog>();
        CarDefinition def;  // the default car
        c->cars.push_back(def);
        CarDefinition bought;
        bought.id = "hatch";
        bought.priceCoins = 300;
        bought.maxHealth = 4;
        bought.repairCostPerHealth = 5;
        c->cars.push_back(bought);
        // Keeps the price of 300, so a test can tell "always owned" apart from "costs nothing".
        CarDefinition free = bought;
        free.id = "taxi";
        free.alwaysOwned = true;
        c->cars.push_back(free);
        CarDefinition tough = bought;
        tough.id = "tank";
        tough.infiniteHealth = true;
        c->cars.push_back(tough);
        CarDefinition cheap = bought;
        cheap.id = "cheap_fix";
        cheap.priceCoins = 0;
        cheap.repairCostPerHealth = 0;
        c->cars.push_back(cheap);
        CarDefinition modern = bought;
        modern.id = "sc01_fast";
        modern.speedMultiplier = 1.4f;
        c->cars.push_back(modern);
        // A modern car whose own top speed lies below 1, the odd case for the speed setting's
        // range.
        CarDefinition slowModern = modern;
        slowModern.id = "sc02_slow";
        slowModern.speedMultiplier = 0.8f;
        c->cars.push_back(slowModern);
        CarDefinition slow = bought;
        slow.id = "slow";
        slow.speedMultiplier = 0.8f;
        c->cars.push_back(slow);
        // Published as const once it is complete. Car() hands out pointers into the vector, and
        // adding a car later could move the elements and leave those pointers dangling.
        catalog = c;
        Services().carSelection().Configure(catalog);
        Services().profile().Data();
    }
    // Gives the catalogue's own entry, not a copy. The purchase test shows that the service tells
    // the two apart by address. Null if the id is unknown.
    const CarDefinition* Car(const char* id) const { return catalog->Find(id); }
    // Counts over everything recorded so far, not since the last call, so expected numbers add up
    // in the course of a test.
    static int Events(const char* name) {
        int n = 0;
        for (const auto& r : Services().analytics().Recorded()) n += r.name == name;
        return n;
    }
    // Writes the profile directly instead of going through the wallet. The lifetime total is
    // raised with the balance where needed, so it never ends up below it, and it is not lowered
    // when a smaller balance is set.
    static void SetCoins(int coins) {
        Services().profile().Data().totalCoins = coins;
        Services().profile().Data().lifetimeCoins = std::max(Services().profile().Data().lifetimeCoins, coins);
    }
    std::shared_ptr<const CarCatalog> catalog;
};

TEST_F(CarServiceTest, PurchaseNeedsTheWholePriceAndSelectsTheCar) {
    // One coin short of the price: the purchase is refused and nothing is deducted.
    SetCoins(299);
    EXPECT_EQ(Services().carSelection().PurchaseAndSelect(Car("hatch")), CarPurchaseResult::NotEnoughCoins);
    EXPECT_EQ(Services().profile().Data().totalCoins, 299);
    SetCoins(300);
    int lifetime = Services().profile().Data().lifetimeCoins;
    int balances = 0;
    // Counts only announcements of a zero balance, which is what 300 - 300 leaves. One is
    // expected, so the payment must be announced exactly once with the final total.
    Services().coins().BalanceChanged().Subscribe([&](int total, int) { balances += total == 0; });
    EXPECT_EQ(Services().carSelection().PurchaseAndSelect(Car("hatch")), CarPurchaseResult::PurchasedAndSelected);
    EXPECT_EQ(Services().profile().Data().totalCoins, 0);
    // Spending lowers the balance but not the lifetime total.
    EXPECT_EQ(Services().profile().Data().lifetimeCoins, lifetime);
    EXPECT_TRUE(Services().carSelection().IsOwned(Car("hatch")));
    EXPECT_TRUE(Services().carSelection().IsSelected(Car("hatch")));
    EXPECT_EQ(Services().carSelection().GetCurrentHealth(Car("hatch")), 4) << "a new car is whole";
    EXPECT_EQ(balances, 1);
    EXPECT_EQ(Events("CarPurchased"), 1);

    // The balance is now 0, so these results also show that ownership is looked at before the
    // price: "taxi" costs 300 and still answers that it is owned.
    EXPECT_EQ(Services().carSelection().PurchaseAndSelect(Car("hatch")), CarPurchaseResult::AlreadyOwned);
    EXPECT_EQ(Services().carSelection().PurchaseAndSelect(Car("default")), CarPurchaseResult::AlreadyOwned);
    EXPECT_EQ(Services().carSelection().PurchaseAndSelect(Car("taxi")), CarPurchaseResult::AlreadyOwned);
    CarDefinition stranger = *Car("hatch");
    stranger.id = "nowhere";
    EXPECT_EQ(Services().carSelection().PurchaseAndSelect(&stranger), CarPurchaseResult::InvalidCar);
    // The id is known and the fields are equal, but the address is not the catalogue's, and that
    // alone makes the car invalid.
    CarDefinition copy = *Car("tank");
    EXPECT_EQ(Services().carSelection().PurchaseAndSelect(&copy), CarPurchaseResult::InvalidCar) << "not the catalogue's own";
    EXPECT_EQ(Services().carSelection().PurchaseAndSelect(nullptr), CarPurchaseResult::InvalidCar);
}

TEST_F(CarServiceTest, SelectionRules) {
    EXPECT_EQ(Services().carSelection().Select(Car("default")), CarPurchaseResult::Selected);
    // Taken after the first call, so only the repeated selection is measured.
    int saves = Services().profile().saveCount();
    EXPECT_EQ(Services().carSelection().Select(Car("default")), CarPurchaseResult::Selected);
    EXPECT_EQ(Services().profile().saveCount(), saves) << "already selected: nothing saved";
    EXPECT_EQ(Events("CarSelected"), 0);
    EXPECT_EQ(Services().carSelection().Select(Car("hatch")), CarPurchaseResult::InvalidCar) << "not owned";

    std::string announced;
    Services().carSelection().SelectionChanged = [&](const CarDefinition& c) { announced = c.id; };
    EXPECT_EQ(Services().carSelection().Select(Car("taxi")), CarPurchaseResult::Selected);
    // Selecting an always-owned car also writes its id to the owned list, though it was never
    // bought.
    EXPECT_EQ(Services().profile().Data().ownedCarIds, (std::vector<std::string>{"default", "taxi"}));
    EXPECT_EQ(Services().profile().Data().selectedCarId, "taxi");
    EXPECT_EQ(announced, "taxi");
    EXPECT_EQ(Events("CarSelected"), 1);

    // Health 0 means broken. Another car is selected first, so that choosing the broken one is a
    // real change, which must be refused.
    Services().profile().SetCarHealth("taxi", 0);
    EXPECT_EQ(Services().carSelection().Select(Car("default")), CarPurchaseResult::Selected);
    EXPECT_EQ(Services().carSelection().Select(Car("taxi")), CarPurchaseResult::Broken);
    // Writes the selection behind the service's back, as a stored profile might hold it.
    // EnsureUsableSelection has to replace it and store the default car, not merely return it.
    Services().profile().Data().selectedCarId = "taxi";
    EXPECT_EQ(Services().carSelection().EnsureUsableSelection(), Car("default"));
    EXPECT_EQ(Services().profile().Data().selectedCarId, "default");
    // The two ways an id can be unusable: "ghost" is owned but not in the catalogue, while "hatch"
    // below is in the catalogue but not owned.
    Services().profile().Data().ownedCarIds.push_back("ghost");
    Services().profile().Data().selectedCarId = "ghost";
    EXPECT_EQ(Services().carSelection().EnsureUsableSelection(), Car("default")) << "not in the catalogue";
    Services().profile().Data().selectedCarId = "hatch";
    EXPECT_EQ(Services().carSelection().EnsureUsableSelection(), Car("default")) << "not owned";
}

TEST_F(CarServiceTest, CrashesWearACarDownUntilItBreaks) {
    SetCoins(300);
    ASSERT_EQ(Services().carSelection().PurchaseAndSelect(Car("hatch")), CarPurchaseResult::PurchasedAndSelected);
    std::string announced;
    Services().carSelection().SelectionChanged = [&](const CarDefinition& c) { announced = c.id; };
    // The car starts with 4 health and loses one point a crash. Down to the last point it stays
    // the selected car.
    for (int expected : {3, 2, 1}) {
        EXPECT_TRUE(Services().carSelection().ApplyCrashDamageToSelectedCar());
        EXPECT_EQ(Services().carSelection().GetCurrentHealth(Car("hatch")), expected);
        EXPECT_EQ(Services().profile().Data().selectedCarId, "hatch");
    }
    EXPECT_EQ(Events("CarBroken"), 0);
    // The fourth crash takes health from 1 to 0. It still counts as damage applied, and in the
    // same call the car is reported broken, the default car is selected and the change is
    // announced.
    EXPECT_TRUE(Services().carSelection().ApplyCrashDamageToSelectedCar());
    EXPECT_TRUE(Services().carSelection().IsBroken(Car("hatch")));
    EXPECT_EQ(Events("CarBroken"), 1);
    EXPECT_EQ(Services().profile().Data().selectedCarId, "default");
    EXPECT_EQ(announced, "default");

    // The default car and cars with infinite health never wear.
    int saves = Services().profile().saveCount();
    EXPECT_FALSE(Services().carSelection().ApplyCrashDamageToSelectedCar());
    Services().profile().Data().ownedCarIds.push_back("tank");
    Services().profile().Data().selectedCarId = "tank";
    EXPECT_FALSE(Services().carSelection().ApplyCrashDamageToSelectedCar());
    EXPECT_EQ(Services().profile().saveCount(), saves);
    EXPECT_EQ(Services().carSelection().GetCurrentHealth(Car("tank")), 4);
    EXPECT_EQ(Services().carSelection().Repair(Car("tank")), CarRepairResult::InfiniteHealth);
    EXPECT_EQ(Services().carSelection().Repair(Car("default")), CarRepairResult::InfiniteHealth);
}

TEST_F(CarServiceTest, RepairIsAlwaysWholeAndPaidInNuts) {
    Services().profile().Data().ownedCarIds.push_back("hatch");
    Services().profile().SetCarHealth("hatch", 1);
    // Three of the 4 points are missing, at 5 nuts each: 3 * 5 = 15.
    EXPECT_EQ(Services().carSelection().GetRepairPrice(Car("hatch")), 15);
    // One nut short. There is no partial repair for the 14 that are there, and they stay in the
    // balance.
    Services().profile().Data().totalNuts = Services().profile().Data().lifetimeNuts = 14;
    EXPECT_EQ(Services().carSelection().Repair(Car("hatch")), CarRepairResult::NotEnoughNuts);
    EXPECT_EQ(Services().profile().Data().totalNuts, 14);
    Services().profile().Data().totalNuts = 15;
    EXPECT_EQ(Services().carSelection().Repair(Car("hatch")), CarRepairResult::Repaired);
    EXPECT_EQ(Services().profile().Data().totalNuts, 0);
    EXPECT_EQ(Services().carSelection().GetCurrentHealth(Car("hatch")), 4);
    // The nuts are used up, yet the answer is full health and not a lack of nuts, so health is
    // checked before payment.
    EXPECT_EQ(Services().carSelection().Repair(Car("hatch")), CarRepairResult::FullHealth);
    // The refused attempts before and after the successful repair record no event.
    EXPECT_EQ(Events("CarRepaired"), 1);

    EXPECT_EQ(Services().carSelection().Repair(Car("taxi")), CarRepairResult::FullHealth) << "always owned";
    EXPECT_EQ(Services().carSelection().Repair(Car("sc01_fast")), CarRepairResult::NotOwned);
    Services().profile().Data().ownedCarIds.push_back("cheap_fix");
    // Two points missing at a cost of 0 make a price of 0, so the repair goes through with an
    // empty balance.
    Services().profile().SetCarHealth("cheap_fix", 2);
    EXPECT_EQ(Services().carSelection().Repair(Car("cheap_fix")), CarRepairResult::Repaired) << "for nothing";
    EXPECT_EQ(Services().carSelection().GetCurrentHealth(Car("cheap_fix")), 4);
    EXPECT_EQ(Services().carSelection().Repair(nullptr), CarRepairResult::InvalidCar);
}

TEST_F(CarServiceTest, StoredHealthAndPricesStayInRange) {
    // A stored value above the car's maximum reads back as the maximum, 7 as 4, and one below zero
    // as 0.
    Services().profile().SetCarHealth("hatch", 7);
    EXPECT_EQ(Services().profile().GetCarHealth("hatch", 4), 4);
    Services().profile().Data().carHealth.back().currentHealth = -2;
    EXPECT_EQ(Services().profile().GetCarHealth("hatch", 4), 0);
    // Nothing is stored for this id, so the car counts as whole, and a maximum below 1 is taken as
    // 1.
    EXPECT_EQ(Services().profile().GetCarHealth("nothing", 0), 1);
    EXPECT_EQ(PlayerProfile::CalculateRepairPrice(-3, 5), 0);
    // The product, 10,000,000,000, does not fit in a 32-bit int. The price stops at the largest
    // int rather than wrapping to a small or negative amount.
    EXPECT_EQ(PlayerProfile::CalculateRepairPrice(100000, 100000), 2147483647);
    CarDefinition d;
    d.maxHealth = 0;
    // The fields may hold anything; the accessors of the same name apply the limits, at least 1
    // for health and at least 0 for the repair cost.
    EXPECT_EQ(d.MaxHealth(), 1);
    d.maxHealth = -3;
    EXPECT_EQ(d.MaxHealth(), 1);
    d.repairCostPerHealth = -2;
    EXPECT_EQ(d.RepairCostPerHealth(), 0);
}

TEST_F(CarServiceTest, SpeedSettingOfModernCars) {
    EXPECT_FLOAT_EQ(Services().carSelection().GetSpeedMultiplier(Car("sc01_fast")), 1.4f) << "nothing stored: the top";
    struct Case {
        float set, stored;
    };
    // The setting is held between 1.0 and the car's own multiplier, here 1.4, and the limited
    // value is what gets stored. The order matters: the last case leaves 1.2 behind, which the
    // check after the loop expects to find.
    for (Case c : {Case{2.0f, 1.4f}, Case{0.5f, 1.0f}, Case{1.2f, 1.2f}}) {
        Services().carSelection().SetSpeedMultiplier(Car("sc01_fast"), c.set);
        EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("Garage.Speed.sc01_fast"), c.stored);
        EXPECT_FLOAT_EQ(Services().carSelection().GetSpeedMultiplier(Car("sc01_fast")), c.stored);
    }
    // Comparisons with NaN are false, so a plain range limit could let it through. It has to be
    // turned away, with the stored 1.2 left as it was.
    Services().carSelection().SetSpeedMultiplier(Car("sc01_fast"), std::nanf(""));
    EXPECT_FLOAT_EQ(Services().carSelection().GetSpeedMultiplier(Car("sc01_fast")), 1.2f) << "not a number is ignored";
    // The top of 0.8 lies below the lower limit of 1.0. The limit wins, and setting a higher speed
    // changes nothing.
    EXPECT_FLOAT_EQ(Services().carSelection().GetSpeedMultiplier(Car("sc02_slow")), 1.0f);
    Services().carSelection().SetSpeedMultiplier(Car("sc02_slow"), 1.3f);
    EXPECT_FLOAT_EQ(Services().carSelection().GetSpeedMultiplier(Car("sc02_slow")), 1.0f);
    // Not a modern id, so the car keeps its catalogue speed, even below 1, and a setting is not
    // stored.
    EXPECT_FLOAT_EQ(Services().carSelection().GetSpeedMultiplier(Car("slow")), 0.8f);
    Services().carSelection().SetSpeedMultiplier(Car("slow"), 1.3f);
    EXPECT_FALSE(PlayerPrefs::HasKey("Garage.Speed.slow"));
    EXPECT_FLOAT_EQ(Services().carSelection().GetSpeedMultiplier(nullptr), 1.0f);
    // Preferences are shared state; the key is removed so the stored speed doesn't reach another
    // test.
    PlayerPrefs::DeleteKey("Garage.Speed.sc01_fast");
}

TEST(CarCatalogTest, LookupsAndModernIds) {
    CarCatalog c;
    EXPECT_EQ(c.DefaultCar(), nullptr);
    c.cars.resize(2);
    c.cars[1].id = "b";
    // An index just outside either end gives null, so callers need not check the range first.
    EXPECT_EQ(c.GetAt(-1), nullptr);
    EXPECT_EQ(c.GetAt(c.Count()), nullptr);
    EXPECT_EQ(c.Find("b"), &c.cars[1]);
    // Ids match exactly: case counts, and an empty or blank id finds nothing.
    for (const char* miss : {"", "   ", "B"}) EXPECT_EQ(c.Find(miss), nullptr) << miss;
    EXPECT_EQ(c.IndexOf("b"), 1);
    struct Case {
        const char* id;
        bool modern;
    };
    // The pattern is a lower-case "sc", two digits, an underscore and at least one more character.
    // Each failing id breaks one part of it, such as "sc12_" with nothing after the underscore.
    // Two ids outside the pattern count as modern as well.
    for (Case m : {Case{"sc12_a", true}, {"sc12a", false}, {"sc1x_abc", false}, {"SC12_abc", false},
                   {"tesla_roadster", true}, {"batmobile", true}, {"sc12_", false}, {"default", false}}) {
        CarDefinition d;
        d.id = m.id;
        EXPECT_EQ(d.IsModern(), m.modern) << m.id;
    }
}

TEST(CarCatalogTest, TheAssetHasSixOrMoreDistinctCarsAndEveryAbility) {
    LogCapture log;
    auto c = CarCatalog::Load();
    // The reader reports faulty entries as warnings, so none at all means the asset was taken as
    // written.
    EXPECT_EQ(log.Count(LogLevel::Warning), 0);
    ASSERT_GE(c->Count(), 6);
    EXPECT_EQ(c->DefaultCar()->id, "default");
    EXPECT_EQ(c->DefaultCar()->persianDisplayName, "پیکان");
    // Each ability is gathered over the whole list; it is enough that one car has it.
    bool nitro = false, shield = false, revive = false, fly = false;
    for (const auto& car : c->cars) {
        nitro |= car.nitro;
        shield |= car.shield;
        revive |= car.revive;
        fly |= car.fly;
        EXPECT_FALSE(car.displayTemplate.empty()) << car.id;
        // If two cars shared an id, Find could return only one of their addresses and the check
        // would fail for the other.
        EXPECT_EQ(c->Find(car.id), &car) << "ids are unique: " << car.id;
    }
    EXPECT_TRUE(nitro && shield && revive && fly);
}

TEST(CarCatalogTest, AuthoringFaultsAreReportedAndLimited) {
    LogCapture log;
    // Five entries with different faults: numbers out of range, an id with spaces around it and a
    // blank display name, no id, a repeated id, and a number where an object belongs. Only the
    // last is dropped, which leaves four.
    AssetReader asset("Car Catalog", nlohmann::json::parse(R"({"cars": [
        {"id": "default", "speedMultiplier": 0.01, "maxHealth": 0, "priceCoins": -5},
        {"id": "  fast  ", "persianDisplayName": " ", "name": "Fast One"},
        {"name": "Nameless"},
        {"id": "fast"},
        7
    ]})"));
    auto c = CarCatalog::Read(asset);
    ASSERT_EQ(c->Count(), 4);
    EXPECT_FLOAT_EQ(c->cars[0].speedMultiplier, 0.1f);
    EXPECT_EQ(c->cars[0].maxHealth, 1);
    EXPECT_EQ(c->cars[0].priceCoins, 0);
    EXPECT_EQ(c->cars[1].id, "fast");
    EXPECT_EQ(c->cars[1].persianDisplayName, "Fast One");
    EXPECT_EQ(c->cars[2].id, "default") << "a missing id keeps the default";
    // After trimming, entries 1 and 3 are both "fast", and entries 0 and 2 both "default". The
    // warnings name the earlier of each pair, and the repeats stay in the list.
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Car Catalog has a missing or duplicate entry at index 1."));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Car Catalog has a missing or duplicate entry at index 0."));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Car Catalog.json: cars[0].speedMultiplier"));

    AssetReader empty("Car Catalog", nlohmann::json::parse(R"({"cars": []})"));
    auto fallback = CarCatalog::Read(empty);
    ASSERT_EQ(fallback->Count(), 1);
    EXPECT_EQ(fallback->DefaultCar()->id, "default");

    // Drops the warnings of the reads above, so the count below belongs to the missing asset
    // alone.
    log.Clear();
    auto missing = CarCatalog::Read(AssetReader::Load("No Such Car Catalog"));
    ASSERT_EQ(missing->Count(), 1) << "a missing asset still gives the default car";
    EXPECT_EQ(log.Count(LogLevel::Warning), 1) << "reported once";
}

// A catalogue far too long, or of the wrong type: the garage gets the first 256 cars (or
// the default car alone) and the log a line or two, not one per entry.
TEST(CarCatalogTest, HostileListsAreCutOrReplacedWithFewLines) {
    using nlohmann::json;
    json manyCars = json::array();
    // The ids are all different and the first is the default car, so the cut at 256 is the only
    // thing left to report.
    for (int i = 0; i < 5000; ++i) manyCars.push_back({{"id", i ? "car" + std::to_string(i) : "default"}});
    struct Case {
        const char* what;
        json cars;
        int kept;
        std::vector<std::string> warnings;
    };
    // The cut comes before the entries are looked at. Of 100000 numbers 256 remain, the first
    // three get a line each and the other 256 - 3 = 253 share one. No car is left after that, so
    // the default car is put in.
    const Case cases[] = {
        {"five thousand cars", manyCars, 256, {"Car Catalog.json: cars has 5000 entries, more than 256; the rest are skipped"}},
        {"a text", "all of them", 1,
         {"Car Catalog.json: cars = \"all of them\" is a text, not a list; using none",
          "Car Catalog.json: cars holds no cars; using the default car alone"}},
        {"numbers", json(std::vector<int>(100000, 7)), 1,
         {"Car Catalog.json: cars has 100000 entries, more than 256; the rest are skipped",
          "Car Catalog.json: cars[0] = 7 is a number, not an object; skipped",
          "Car Catalog.json: cars[1] = 7 is a number, not an object; skipped",
          "Car Catalog.json: cars[2] = 7 is a number, not an object; skipped",
          "Car Catalog.json: cars has 253 more bad entries; skipped",
          "Car Catalog.json: cars holds no cars; using the default car alone"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh capture for each case, so its lines don't mix with those of the case before.
        LogCapture log;
        auto catalog = CarCatalog::Read(AssetReader("Car Catalog", json{{"cars", c.cars}}));
        EXPECT_EQ(catalog->Count(), c.kept);
        EXPECT_EQ(catalog->cars.front().id, "default");
        std::vector<std::string> lines;
        for (const LogEntry& e : log.entries()) lines.push_back(e.message);
        // Compares the whole list, so an extra line, a lost one or a different order fails as well
        // as a changed wording.
        EXPECT_EQ(lines, c.warnings);
    }
}

}  // namespace
}  // namespace rl
