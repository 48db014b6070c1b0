/*
 * Answers which car is driven and carries out buying, selecting, repairing and crash damage. Each
 * deal checks the car first, then asks the profile to make the change, and raises its events only
 * after the profile has agreed. The profile alters coins and nuts directly, so the wallets are
 * told to refresh their balances afterwards. Catalogue entries are handed around as pointers, and
 * a deal accepts only pointers into the catalogue now in use.
 */
#include "profile/car_selection_service.h"

#include <cmath>
#include <map>
#include <string>

#include "platform/storage/player_prefs.h"
#include "profile/coin_wallet.h"
#include "profile/nut_wallet.h"
#include "profile/player_profile.h"

namespace rl {

namespace {
// A multiplier below 1 counts as 1, so the range from 1 to the top speed is never reversed;
// std::clamp needs its low bound not above its high one.
float TopSpeed(const CarDefinition& car) { return car.speedMultiplier < 1.0f ? 1.0f : car.speedMultiplier; }
}  // namespace

void CarSelectionService::RaiseSelectionChanged(const CarDefinition& car) {
    if (SelectionChanged) SelectionChanged(car);
}

// Compares addresses, not ids: a copy with the right id fails, and so does a pointer kept from a
// catalogue that Configure has since replaced.
bool CarSelectionService::InCatalog(const CarDefinition* car) {
    const CarCatalog* c = Catalog();
    return car && c && c->Find(car->id) == car;
}

const CarCatalog* CarSelectionService::Catalog() {
    // Loaded on first need. If loading gives nothing, the next call tries again, so callers must
    // handle null.
    if (!catalog_) catalog_ = CarCatalog::Load();
    return catalog_.get();
}

void CarSelectionService::Configure(std::shared_ptr<const CarCatalog> configuredCatalog) {
    // Null leaves the present catalogue in place.
    if (configuredCatalog) catalog_ = std::move(configuredCatalog);
}

const CarDefinition* CarSelectionService::SelectedCar() {
    const CarCatalog* c = Catalog();
    if (!c) return nullptr;
    const CarDefinition* car = c->Find(profile_.Data().selectedCarId);
    // An unknown saved id yields the default car here without touching the profile;
    // EnsureUsableSelection is the one that writes the correction.
    return car ? car : c->DefaultCar();
}

float CarSelectionService::SelectedSpeedMultiplier() { return GetSpeedMultiplier(SelectedCar()); }

float CarSelectionService::SelectedSteeringMultiplier() {
    const CarDefinition* car = SelectedCar();
    return car ? car->steeringMultiplier : 1.0f;
}

float CarSelectionService::GetCollectionRange(float fallback) {
    const CarDefinition* car = SelectedCar();
    return car ? car->coinCollectionRange : fallback;
}

bool CarSelectionService::IsOwned(const CarDefinition* car) {
    return car && (car->alwaysOwned || profile_.OwnsCar(car->id));
}

bool CarSelectionService::IsSelected(const CarDefinition* car) {
    return car && profile_.Data().selectedCarId == car->id;
}

// The default car never wears out, even without the flag, so there is a car to fall back on when
// another breaks. It is matched by id, so a copy of it counts too.
bool CarSelectionService::HasInfiniteHealth(const CarDefinition* car) {
    if (!car) return false;
    if (car->infiniteHealth) return true;
    const CarCatalog* c = Catalog();
    return c && c->DefaultCar() && c->DefaultCar()->id == car->id;
}

int CarSelectionService::GetCurrentHealth(const CarDefinition* car) {
    if (!car) return 0;
    if (HasInfiniteHealth(car)) return car->MaxHealth();
    return profile_.GetCarHealth(car->id, car->MaxHealth());
}

bool CarSelectionService::IsBroken(const CarDefinition* car) {
    return car && !HasInfiniteHealth(car) && GetCurrentHealth(car) <= 0;
}

int CarSelectionService::GetRepairPrice(const CarDefinition* car) {
    if (!car || HasInfiniteHealth(car)) return 0;
    // Stored health above the maximum counts as nothing missing: with a maximum of 3 and 5 stored,
    // max(0, -2) gives 0.
    int missing = std::max(0, car->MaxHealth() - GetCurrentHealth(car));
    return profile_.CalculateRepairPrice(missing, car->RepairCostPerHealth());
}

CarPurchaseResult CarSelectionService::PurchaseAndSelect(const CarDefinition* car) {
    if (!InCatalog(car)) return CarPurchaseResult::InvalidCar;
    if (IsOwned(car)) return CarPurchaseResult::AlreadyOwned;
    if (coins_.TotalCoins() < car->priceCoins) return CarPurchaseResult::NotEnoughCoins;
    if (profile_.TryPurchaseCar(car->id, car->priceCoins)) {
        // The profile took the coins without going through the wallet, so the wallet must announce
        // the new balance itself.
        coins_.RefreshBalance();
        carPurchased_.Invoke(car->id, car->priceCoins);
        RaiseSelectionChanged(*car);
        return CarPurchaseResult::PurchasedAndSelected;
    }
    // The profile refused although the first check passed, so the balance is read again to choose
    // the reason.
    return coins_.TotalCoins() < car->priceCoins ? CarPurchaseResult::NotEnoughCoins : CarPurchaseResult::InvalidCar;
}

CarPurchaseResult CarSelectionService::Select(const CarDefinition* car) {
    if (!InCatalog(car) || !IsOwned(car)) return CarPurchaseResult::InvalidCar;
    if (IsBroken(car)) return CarPurchaseResult::Broken;
    // Choosing the current car again succeeds without raising any event.
    if (IsSelected(car)) return CarPurchaseResult::Selected;
    // A car owned through its definition may be unknown to the profile, so it is unlocked there
    // before being selected.
    if (car->alwaysOwned && !profile_.OwnsCar(car->id)) profile_.UnlockCar(car->id);
    if (!profile_.SelectCar(car->id)) return CarPurchaseResult::InvalidCar;
    carSelected_.Invoke(car->id);
    RaiseSelectionChanged(*car);
    return CarPurchaseResult::Selected;
}

CarRepairResult CarSelectionService::Repair(const CarDefinition* car) {
    if (!InCatalog(car)) return CarRepairResult::InvalidCar;
    if (HasInfiniteHealth(car)) return CarRepairResult::InfiniteHealth;
    if (!IsOwned(car)) return CarRepairResult::NotOwned;
    int price = GetRepairPrice(car);
    // A price of 0 is not enough to call the car whole: one with health missing but nothing to pay
    // still goes on to be repaired.
    if (price <= 0 && GetCurrentHealth(car) >= car->MaxHealth()) return CarRepairResult::FullHealth;
    if (nuts_.TotalNuts() < price) return CarRepairResult::NotEnoughNuts;
    int charged = 0;
    if (!profile_.TryRepairCar(car->id, car->MaxHealth(), car->RepairCostPerHealth(), charged))
        return nuts_.TotalNuts() < price ? CarRepairResult::NotEnoughNuts : CarRepairResult::InvalidCar;
    nuts_.RefreshBalance();
    carRepaired_.Invoke(car->id, price);
    return CarRepairResult::Repaired;
}

bool CarSelectionService::ApplyCrashDamageToSelectedCar() {
    const CarDefinition* car = SelectedCar();
    const CarCatalog* c = Catalog();
    const CarDefinition* fallback = c ? c->DefaultCar() : nullptr;
    if (!car || HasInfiniteHealth(car)) return false;
    // The car may be the profile's selection only by fallback; the id is what counts.
    const std::string id = car->id;
    int remaining = 0;
    if (!profile_.ApplyCarCrashDamage(id, car->MaxHealth(), fallback ? fallback->id : "default", remaining))
        return false;
    // With health left, the selection stands and no event is raised. At zero, listeners hear of
    // the broken car first and of the default car second.
    if (remaining > 0) return true;
    carBroken_.Invoke(id);
    if (fallback) RaiseSelectionChanged(*fallback);
    return true;
}

const CarDefinition* CarSelectionService::EnsureUsableSelection() {
    const CarCatalog* c = Catalog();
    if (!c) return nullptr;
    // Looks up the saved id itself, not SelectedCar(), whose fallback would hide an unknown id.
    const CarDefinition* car = c->Find(profile_.Data().selectedCarId);
    if (car && IsOwned(car) && !IsBroken(car)) return car;
    const CarDefinition* def = c->DefaultCar();
    if (!def) return nullptr;
    // If the default car is already the saved choice, nothing is written or announced, so repeated
    // calls stay quiet.
    if (profile_.Data().selectedCarId != def->id) {
        profile_.SelectCar(def->id);
        RaiseSelectionChanged(*def);
    }
    return def;
}

float CarSelectionService::GetSpeedMultiplier(const CarDefinition* car) {
    if (!car) return 1.0f;
    if (!car->IsModern()) return car->speedMultiplier;
    const float top = TopSpeed(*car);
    auto& cache = speedSettings_;
    auto it = cache.find(car->id);
    // The saved setting is read once per car id and cached as it was stored; a car never adjusted
    // starts at its top speed.
    if (it == cache.end()) it = cache.emplace(car->id, PlayerPrefs::GetFloat("Garage.Speed." + car->id, top)).first;
    float v = it->second;
    // NaN fails both comparisons below and would be returned as a speed, so it is caught first.
    // With a top of 1.5, a stored 0.8 gives 1, 2.0 gives 1.5 and 1.2 stays.
    if (std::isnan(v)) return top;
    if (v < 1.0f) return 1.0f;
    if (v > top) return top;
    return v;
}

void CarSelectionService::SetSpeedMultiplier(const CarDefinition* car, float speed) {
    if (!car || !car->IsModern() || std::isnan(speed)) return;
    float v = std::clamp(speed, 1.0f, TopSpeed(*car));
    // The cache and the preference change together, under the same key GetSpeedMultiplier reads;
    // otherwise the old cached value would hide the new one.
    speedSettings_[car->id] = v;
    PlayerPrefs::SetFloat("Garage.Speed." + car->id, v);
}

}  // namespace rl
