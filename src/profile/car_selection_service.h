#pragma once
// Which cars the player owns and drives: purchase, selection, health, crash damage, repair
// and the speed setting of modern cars. Ownership and health live in the profile.
#include <functional>
#include <memory>

#include "profile/car_catalog.h"
#include "profile/car_definition.h"
#include "platform/core/event.h"

namespace rl {

enum class CarPurchaseResult { PurchasedAndSelected = 0, Selected = 1, NotEnoughCoins = 2, AlreadyOwned = 3, Broken = 4, InvalidCar = 5 };
enum class CarRepairResult { Repaired = 0, FullHealth = 1, NotEnoughNuts = 2, InfiniteHealth = 3, NotOwned = 4, InvalidCar = 5 };

class CarSelectionService {
public:
    // The catalogue in use; the "Car Catalog" asset is loaded whenever none is set.
    static const CarCatalog* Catalog();
    static void Configure(std::shared_ptr<const CarCatalog> configuredCatalog);

    static const CarDefinition* SelectedCar();
    static float SelectedSpeedMultiplier();
    static float SelectedSteeringMultiplier();
    static float GetCollectionRange(float fallback);

    static bool IsOwned(const CarDefinition* car);
    static bool IsSelected(const CarDefinition* car);
    static bool HasInfiniteHealth(const CarDefinition* car);
    static int GetCurrentHealth(const CarDefinition* car);
    static bool IsBroken(const CarDefinition* car);
    static int GetRepairPrice(const CarDefinition* car);

    static CarPurchaseResult PurchaseAndSelect(const CarDefinition* car);
    static CarPurchaseResult Select(const CarDefinition* car);
    static CarRepairResult Repair(const CarDefinition* car);
    // One point of damage to the selected car when a run ends in a game over.
    static bool ApplyCrashDamageToSelectedCar();
    // Makes the selection an owned, unbroken catalogue car (else the default car).
    static const CarDefinition* EnsureUsableSelection();

    static float GetSpeedMultiplier(const CarDefinition* car);
    static void SetSpeedMultiplier(const CarDefinition* car, float speed);

    // Raised when the selection changes through this service.
    static std::function<void(const CarDefinition&)> SelectionChanged;
    // Raised as the garage's deals go through, for the reports kept above the profile; the
    // one who subscribes unsubscribes (a new process does not clear them).
    static Event<const std::string&, int>& CarPurchased();  // (car, price in coins)
    static Event<const std::string&>& CarSelected();
    static Event<const std::string&, int>& CarRepaired();  // (car, price in nuts)
    static Event<const std::string&>& CarBroken();
    static void ResetRuntimeState();
};

}  // namespace rl
