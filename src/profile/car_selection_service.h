#pragma once
// Which cars the player owns and drives: purchase, selection, health, crash damage, repair
// and the speed setting of modern cars. Ownership and health live in the profile; the
// catalogue and the speed settings read are this service's own.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "profile/car_catalog.h"
#include "profile/car_definition.h"
#include "platform/core/event.h"

namespace rl {

class CoinWallet;
class NutWallet;
class PlayerProfile;

enum class CarPurchaseResult { PurchasedAndSelected = 0, Selected = 1, NotEnoughCoins = 2, AlreadyOwned = 3, Broken = 4, InvalidCar = 5 };
enum class CarRepairResult { Repaired = 0, FullHealth = 1, NotEnoughNuts = 2, InfiniteHealth = 3, NotOwned = 4, InvalidCar = 5 };

class CarSelectionService {
public:
    // The catalogue in use; the "Car Catalog" asset is loaded whenever none is set.
    const CarCatalog* Catalog();
    void Configure(std::shared_ptr<const CarCatalog> configuredCatalog);

    const CarDefinition* SelectedCar();
    float SelectedSpeedMultiplier();
    float SelectedSteeringMultiplier();
    float GetCollectionRange(float fallback);

    bool IsOwned(const CarDefinition* car);
    bool IsSelected(const CarDefinition* car);
    bool HasInfiniteHealth(const CarDefinition* car);
    int GetCurrentHealth(const CarDefinition* car);
    bool IsBroken(const CarDefinition* car);
    int GetRepairPrice(const CarDefinition* car);

    CarPurchaseResult PurchaseAndSelect(const CarDefinition* car);
    CarPurchaseResult Select(const CarDefinition* car);
    CarRepairResult Repair(const CarDefinition* car);
    // One point of damage to the selected car when a run ends in a game over.
    bool ApplyCrashDamageToSelectedCar();
    // Makes the selection an owned, unbroken catalogue car (else the default car).
    const CarDefinition* EnsureUsableSelection();

    float GetSpeedMultiplier(const CarDefinition* car);
    void SetSpeedMultiplier(const CarDefinition* car, float speed);

    // Raised when the selection changes through this service.
    std::function<void(const CarDefinition&)> SelectionChanged;
    // Raised as the garage's deals go through, for the reports kept above the profile.
    Event<const std::string&, int>& CarPurchased() { return carPurchased_; }  // (car, price in coins)
    Event<const std::string&>& CarSelected() { return carSelected_; }
    Event<const std::string&, int>& CarRepaired() { return carRepaired_; }  // (car, price in nuts)
    Event<const std::string&>& CarBroken() { return carBroken_; }

    CarSelectionService(PlayerProfile& profile, CoinWallet& coins, NutWallet& nuts)
        : profile_(profile), coins_(coins), nuts_(nuts) {}
    CarSelectionService(const CarSelectionService&) = delete;
    CarSelectionService& operator=(const CarSelectionService&) = delete;

private:
    void RaiseSelectionChanged(const CarDefinition& car);
    // The catalogue's own entry for this car, so a stale copy is never bought or selected.
    bool InCatalog(const CarDefinition* car);

    PlayerProfile& profile_;
    CoinWallet& coins_;
    NutWallet& nuts_;
    std::shared_ptr<const CarCatalog> catalog_;
    std::map<std::string, float> speedSettings_;
    Event<const std::string&, int> carPurchased_;
    Event<const std::string&> carSelected_;
    Event<const std::string&, int> carRepaired_;
    Event<const std::string&> carBroken_;
};

}  // namespace rl
