#pragma once
// Read-only data of one car.
#include <cstdint>
#include <string>

#include "platform/core/mathf.h"

namespace rl {

struct CarDefinition {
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
    Vector3 previewEulerAngles{0.0f, 150.0f, 0.0f};
    Vector3 brokenEffectLocalPosition{0.0f, 0.8f, 0.0f};
    float brokenEffectScale = 1.0f;

    const std::string& Id() const { return id; }
    bool HasNitro() const { return nitro; }
    bool HasShield() const { return shield; }
    bool HasRevive() const { return revive; }
    bool HasFly() const { return fly; }
    int32_t MaxHealth() const { return maxHealth < 2 ? 1 : maxHealth; }
    int32_t RepairCostPerHealth() const { return repairCostPerHealth < 0 ? 0 : repairCostPerHealth; }
};

}  // namespace rl
