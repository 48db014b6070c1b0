/*
 * Holds one car's figures as plain fields, whose initial values together make a complete default
 * car, with accessors on top. MaxHealth, RepairCostPerHealth and BrokenEffectScale also raise
 * values that are too low, so code that relies on those floors must call them and not read the
 * fields.
 */
#pragma once
// Read-only data of one car, authored in the "Car Catalog" asset.
#include <cstdint>
#include <string>

#include "platform/core/mathf.h"

namespace rl {

struct CarDefinition {
    // The catalogue reader adds a car built from these initial values when the asset holds none,
    // and it expects the first car to have this id.
    std::string id = "default";
    std::string persianDisplayName = "پیکان";
    int32_t priceCoins = 0;
    bool alwaysOwned = false;
    float speedMultiplier = 1.0f;
    float coinCollectionRange = 0.65f;
    float steeringMultiplier = 1.0f;
    bool infiniteHealth = false;
    int32_t maxHealth = 4;
    int32_t repairCostPerHealth = 5;
    bool nitro = false;
    bool shield = false;
    bool revive = false;
    bool fly = false;
    // Body models are built in code and found by name (see CarBodyLibrary).
    std::string displayTemplate;
    Vector3 previewEulerAngles{0.0f, 150.0f, 0.0f};
    std::string brokenEffectTemplate;
    Vector3 brokenEffectLocalPosition{0.0f, 0.8f, 0.0f};
    float brokenEffectScale = 1.0f;

    const std::string& Id() const { return id; }
    const std::string& PersianDisplayName() const { return persianDisplayName; }
    int32_t PriceCoins() const { return priceCoins; }
    float SpeedMultiplier() const { return speedMultiplier; }
    float CoinCollectionRange() const { return coinCollectionRange; }
    float SteeringMultiplier() const { return steeringMultiplier; }
    bool InfiniteHealth() const { return infiniteHealth; }
    bool HasNitro() const { return nitro; }
    bool HasShield() const { return shield; }
    bool HasRevive() const { return revive; }
    bool HasFly() const { return fly; }
    const std::string& DisplayTemplate() const { return displayTemplate; }
    const Vector3& PreviewEulerAngles() const { return previewEulerAngles; }
    const std::string& BrokenEffectTemplate() const { return brokenEffectTemplate; }
    const Vector3& BrokenEffectLocalPosition() const { return brokenEffectLocalPosition; }
    // Anything under 2 gives 1, so 0 and -3 both count as one point of health, while 4 stays 4.
    int32_t MaxHealth() const { return maxHealth < 2 ? 1 : maxHealth; }
    // A negative cost counts as 0, which keeps this factor of the repair price from turning
    // negative.
    int32_t RepairCostPerHealth() const { return repairCostPerHealth < 0 ? 0 : repairCostPerHealth; }
    // The floor equals the lower limit the catalogue reader passes for this field, and also covers
    // a car whose fields were set in code: a scale of 0 gives 0.01.
    float BrokenEffectScale() const { return brokenEffectScale < 0.01f ? 0.01f : brokenEffectScale; }
    // Modern cars let the player choose their speed (see CarSelectionService).
    bool IsModern() const;
};

}  // namespace rl
