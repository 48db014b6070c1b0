#include "profile/car_selection_service.h"

#include <cmath>
#include <map>
#include <string>

#include "platform/core/engine.h"
#include "platform/storage/player_prefs.h"
#include "profile/coin_wallet.h"
#include "profile/nut_wallet.h"
#include "profile/player_profile.h"

namespace rl {

namespace {
struct ServiceState {
    std::shared_ptr<const CarCatalog> catalog;
    std::map<std::string, float> speedSettings;
};
ServiceState& S() {
    static ServiceState s;
    return s;
}

void RaiseSelectionChanged(const CarDefinition& car) {
    if (CarSelectionService::SelectionChanged) CarSelectionService::SelectionChanged(car);
}

// The catalogue's own entry for this car, so a stale copy is never bought or selected.
bool InCatalog(const CarDefinition* car) {
    const CarCatalog* c = CarSelectionService::Catalog();
    return car && c && c->Find(car->id) == car;
}

float TopSpeed(const CarDefinition& car) { return car.speedMultiplier < 1.0f ? 1.0f : car.speedMultiplier; }
}  // namespace

std::function<void(const CarDefinition&)> CarSelectionService::SelectionChanged;

// Heard by the services' owner, which unsubscribes as it goes, possibly at the process's
// exit: these outlive every static.
Event<const std::string&, int>& CarSelectionService::CarPurchased() {
    static auto* e = new Event<const std::string&, int>;
    return *e;
}
Event<const std::string&>& CarSelectionService::CarSelected() {
    static auto* e = new Event<const std::string&>;
    return *e;
}
Event<const std::string&, int>& CarSelectionService::CarRepaired() {
    static auto* e = new Event<const std::string&, int>;
    return *e;
}
Event<const std::string&>& CarSelectionService::CarBroken() {
    static auto* e = new Event<const std::string&>;
    return *e;
}

RL_STARTUP_HOOK(SubsystemRegistration, [] { CarSelectionService::ResetRuntimeState(); });

const CarCatalog* CarSelectionService::Catalog() {
    if (!S().catalog) S().catalog = CarCatalog::Load();
    return S().catalog.get();
}

void CarSelectionService::Configure(std::shared_ptr<const CarCatalog> configuredCatalog) {
    if (configuredCatalog) S().catalog = std::move(configuredCatalog);
}

const CarDefinition* CarSelectionService::SelectedCar() {
    const CarCatalog* c = Catalog();
    if (!c) return nullptr;
    const CarDefinition* car = c->Find(PlayerProfile::Data().selectedCarId);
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
    return car && (car->alwaysOwned || PlayerProfile::OwnsCar(car->id));
}

bool CarSelectionService::IsSelected(const CarDefinition* car) {
    return car && PlayerProfile::Data().selectedCarId == car->id;
}

bool CarSelectionService::HasInfiniteHealth(const CarDefinition* car) {
    if (!car) return false;
    if (car->infiniteHealth) return true;
    const CarCatalog* c = Catalog();
    return c && c->DefaultCar() && c->DefaultCar()->id == car->id;
}

int CarSelectionService::GetCurrentHealth(const CarDefinition* car) {
    if (!car) return 0;
    if (HasInfiniteHealth(car)) return car->MaxHealth();
    return PlayerProfile::GetCarHealth(car->id, car->MaxHealth());
}

bool CarSelectionService::IsBroken(const CarDefinition* car) {
    return car && !HasInfiniteHealth(car) && GetCurrentHealth(car) <= 0;
}

int CarSelectionService::GetRepairPrice(const CarDefinition* car) {
    if (!car || HasInfiniteHealth(car)) return 0;
    int missing = std::max(0, car->MaxHealth() - GetCurrentHealth(car));
    return PlayerProfile::CalculateRepairPrice(missing, car->RepairCostPerHealth());
}

CarPurchaseResult CarSelectionService::PurchaseAndSelect(const CarDefinition* car) {
    if (!InCatalog(car)) return CarPurchaseResult::InvalidCar;
    if (IsOwned(car)) return CarPurchaseResult::AlreadyOwned;
    if (CoinWallet::TotalCoins() < car->priceCoins) return CarPurchaseResult::NotEnoughCoins;
    if (PlayerProfile::TryPurchaseCar(car->id, car->priceCoins)) {
        CoinWallet::RefreshBalance();
        CarPurchased().Invoke(car->id, car->priceCoins);
        RaiseSelectionChanged(*car);
        return CarPurchaseResult::PurchasedAndSelected;
    }
    return CoinWallet::TotalCoins() < car->priceCoins ? CarPurchaseResult::NotEnoughCoins : CarPurchaseResult::InvalidCar;
}

CarPurchaseResult CarSelectionService::Select(const CarDefinition* car) {
    if (!InCatalog(car) || !IsOwned(car)) return CarPurchaseResult::InvalidCar;
    if (IsBroken(car)) return CarPurchaseResult::Broken;
    if (IsSelected(car)) return CarPurchaseResult::Selected;
    if (car->alwaysOwned && !PlayerProfile::OwnsCar(car->id)) PlayerProfile::UnlockCar(car->id);
    if (!PlayerProfile::SelectCar(car->id)) return CarPurchaseResult::InvalidCar;
    CarSelected().Invoke(car->id);
    RaiseSelectionChanged(*car);
    return CarPurchaseResult::Selected;
}

CarRepairResult CarSelectionService::Repair(const CarDefinition* car) {
    if (!InCatalog(car)) return CarRepairResult::InvalidCar;
    if (HasInfiniteHealth(car)) return CarRepairResult::InfiniteHealth;
    if (!IsOwned(car)) return CarRepairResult::NotOwned;
    int price = GetRepairPrice(car);
    if (price <= 0 && GetCurrentHealth(car) >= car->MaxHealth()) return CarRepairResult::FullHealth;
    if (NutWallet::TotalNuts() < price) return CarRepairResult::NotEnoughNuts;
    int charged = 0;
    if (!PlayerProfile::TryRepairCar(car->id, car->MaxHealth(), car->RepairCostPerHealth(), charged))
        return NutWallet::TotalNuts() < price ? CarRepairResult::NotEnoughNuts : CarRepairResult::InvalidCar;
    NutWallet::RefreshBalance();
    CarRepaired().Invoke(car->id, price);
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
    if (!PlayerProfile::ApplyCarCrashDamage(id, car->MaxHealth(), fallback ? fallback->id : "default", remaining))
        return false;
    if (remaining > 0) return true;
    CarBroken().Invoke(id);
    if (fallback) RaiseSelectionChanged(*fallback);
    return true;
}

const CarDefinition* CarSelectionService::EnsureUsableSelection() {
    const CarCatalog* c = Catalog();
    if (!c) return nullptr;
    const CarDefinition* car = c->Find(PlayerProfile::Data().selectedCarId);
    if (car && IsOwned(car) && !IsBroken(car)) return car;
    const CarDefinition* def = c->DefaultCar();
    if (!def) return nullptr;
    if (PlayerProfile::Data().selectedCarId != def->id) {
        PlayerProfile::SelectCar(def->id);
        RaiseSelectionChanged(*def);
    }
    return def;
}

float CarSelectionService::GetSpeedMultiplier(const CarDefinition* car) {
    if (!car) return 1.0f;
    if (!car->IsModern()) return car->speedMultiplier;
    const float top = TopSpeed(*car);
    auto& cache = S().speedSettings;
    auto it = cache.find(car->id);
    if (it == cache.end()) it = cache.emplace(car->id, PlayerPrefs::GetFloat("Garage.Speed." + car->id, top)).first;
    float v = it->second;
    if (std::isnan(v)) return top;
    if (v < 1.0f) return 1.0f;
    if (v > top) return top;
    return v;
}

void CarSelectionService::SetSpeedMultiplier(const CarDefinition* car, float speed) {
    if (!car || !car->IsModern() || std::isnan(speed)) return;
    float v = std::clamp(speed, 1.0f, TopSpeed(*car));
    S().speedSettings[car->id] = v;
    PlayerPrefs::SetFloat("Garage.Speed." + car->id, v);
}

void CarSelectionService::ResetRuntimeState() {
    S().catalog.reset();
    S().speedSettings.clear();
    SelectionChanged = nullptr;
}

}  // namespace rl
