/*
 * Turns the car asset into an ordered list of cars and looks cars up in it by id. Read fills one
 * CarDefinition per item and tidies its texts, then checks the whole list for repeated ids, for
 * emptiness and for the id of the first car. Load runs Read on the catalogue's resource path. The
 * result is shared and const, and the pointers that lookups give out point into it, so they are
 * good only while the catalogue is kept alive.
 */
#include "profile/car_catalog.h"

#include <set>

#include "platform/core/log.h"
#include "platform/storage/asset_reader.h"

namespace rl {

namespace {
// Text of nothing but white space gives an empty string. For " ab " the first kept index is 1 and
// the last is 2, so two characters remain.
std::string Trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r\n\v\f");
    if (a == std::string::npos) return {};
    size_t b = s.find_last_not_of(" \t\r\n\v\f");
    return s.substr(a, b - a + 1);
}

constexpr float kMaxFactor = 10.0f;
constexpr int kMaxCoins = 100000000;
}  // namespace

bool CarDefinition::IsModern() const {
    if (id == "batmobile" || id == "tesla_roadster") return true;
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    // Matches "sc", two digits, an underscore and at least one more character: "sc12_x" passes,
    // "sc12_" is too short. The size test comes first to keep the indexing in range.
    return id.size() >= 6 && id[0] == 's' && id[1] == 'c' && digit(id[2]) && digit(id[3]) && id[4] == '_';
}

const CarDefinition* CarCatalog::Find(const std::string& carId) const {
    int i = IndexOf(carId);
    return i < 0 ? nullptr : &cars[static_cast<size_t>(i)];
}

int CarCatalog::IndexOf(const std::string& carId) const {
    // A blank id is refused before the search, so it can't match a car whose own id is blank.
    if (carId.find_first_not_of(" \t\r\n\v\f") == std::string::npos) return -1;
    // The comparison is exact, and with a repeated id the earliest car wins.
    for (size_t i = 0; i < cars.size(); ++i)
        if (cars[i].id == carId) return static_cast<int>(i);
    return -1;
}

std::shared_ptr<const CarCatalog> CarCatalog::Read(const AssetReader& asset) {
    auto catalog = std::make_shared<CarCatalog>();
    asset.Items(
        "cars",
        [&](AssetReader e, size_t index) {
            CarDefinition c;
            // The asset's own name stands in for a blank id or display name.
            std::string name = "car " + std::to_string(index);
            e.String("name", name, false);
            e.String("id", c.id);
            // Trimming comes before the blank test, so an id of spaces counts as blank. It also
            // matters for lookups, which don't trim the ids they compare.
            c.id = Trim(c.id);
            if (c.id.empty()) c.id = name;
            e.String("persianDisplayName", c.persianDisplayName);
            c.persianDisplayName = Trim(c.persianDisplayName);
            if (c.persianDisplayName.empty()) c.persianDisplayName = name;
            e.Int("priceCoins", c.priceCoins, 0, kMaxCoins);
            e.Bool("alwaysOwned", c.alwaysOwned);
            e.Float("speedMultiplier", c.speedMultiplier, 0.1f, kMaxFactor);
            e.Float("coinCollectionRange", c.coinCollectionRange, 0.05f, 20.0f);
            e.Float("steeringMultiplier", c.steeringMultiplier, 0.1f, kMaxFactor);
            e.Bool("infiniteHealth", c.infiniteHealth);
            e.Int("maxHealth", c.maxHealth, 1, 1000);
            e.Int("repairCostPerHealth", c.repairCostPerHealth, 0, kMaxCoins);
            e.Bool("nitro", c.nitro);
            e.Bool("shield", c.shield);
            e.Bool("revive", c.revive);
            e.Bool("fly", c.fly);
            e.String("displayTemplate", c.displayTemplate);
            e.Vector3("previewEulerAngles", c.previewEulerAngles, -360.0f, 360.0f);
            e.String("brokenEffectTemplate", c.brokenEffectTemplate);
            e.Vector3("brokenEffectLocalPosition", c.brokenEffectLocalPosition, -100.0f, 100.0f);
            e.Float("brokenEffectScale", c.brokenEffectScale, 0.01f, 100.0f);
            catalog->cars.push_back(std::move(c));
        },
        256);
    // Reported, not removed: the garage shows what was authored.
    std::set<std::string> seen;
    // Walks from the back, so the earlier of two equal ids is the one reported: ids a, b, a log
    // index 0. The test runs before the decrement, which lets the unsigned index stop at 0 and an
    // empty list skip the loop.
    for (size_t i = catalog->cars.size(); i-- > 0;)
        if (!seen.insert(catalog->cars[i].id).second)
            Log::Warning("Car Catalog has a missing or duplicate entry at index " + std::to_string(i) + ".");
    if (catalog->cars.empty()) {
        // A missing or unreadable file has been reported already, once.
        if (asset.IsObject()) asset.Warn("cars", "holds no cars; using the default car alone");
        // A car with the struct's initial values has the id "default", so the returned list has at
        // least one car and DefaultCar finds it.
        catalog->cars.push_back(CarDefinition{});
    } else if (catalog->cars.front().id != "default") {
        asset.Warn("cars[0].id", "of the first car (the default car) should be \"default\", the id every profile owns");
    }
    return catalog;
}

std::shared_ptr<const CarCatalog> CarCatalog::Load() { return Read(AssetReader::Load(kResourcePath)); }

}  // namespace rl
