#pragma once
// The Game scene with a chosen car, on an empty road, and handles to what the ability tests look at.
#include <gtest/gtest.h>

#include "abilities/ability_hud.h"
#include "abilities/car_abilities.h"
#include "abilities/car_ability_effects.h"
#include "abilities/nitro_button.h"
#include "car/car.h"
#include "engine_fixture.h"
#include "platform/core/app.h"
#include "platform/core/random.h"
#include "platform/input/input.h"
#include "platform/physics/box_collider.h"
#include "profile/player_profile.h"
#include "run/game_manager.h"
#include "world/obstacle.h"
#include "world/world_generator.h"
#include "fresh_services.h"
#include "services/game_services.h"

namespace rl::test {

class AbilityGameTest : public EngineTest {
protected:
    void TearDown() override {
        Input::Reset();
        EngineTest::TearDown();
    }

    // carId nullptr keeps the default car (no abilities).
    void Load(const char* carId) {
        Engine::ResetForTests();
        Input::Reset();
        test::FreshInstall();
        Screen::SetSize(540, 960);
        Random::InitState(1);
        if (carId) {
            ASSERT_TRUE(Services().profile().UnlockCar(carId));
            ASSERT_TRUE(Services().profile().SelectCar(carId));
        }
        ASSERT_TRUE(SceneManager::LoadScene("Game"));
        Step(2);  // the scene loads, then its components start
        gen = GameObject::FindFirstObjectByType<WorldGenerator>();
        ASSERT_NE(gen, nullptr);
        // Only the hazards a test places itself.
        gen->obstacleSpawnCount = gen->maxObstacleSpawnCount = 0;
        gen->aiCarSpawnCount = gen->maxAICarSpawnCount = 0;
        for (const Ref<GameObject>& piece : gen->pieces)
            if (GameObject* p = piece.get()) gen->ReleaseItemsForPiece(p->transform());
        car = GameObject::FindFirstObjectByType<Car>();
        ASSERT_NE(car, nullptr);
        abilities = car->GetComponent<CarAbilities>();
        ASSERT_NE(abilities, nullptr);
        hud = GameObject::FindFirstObjectByType<AbilityHud>(true);
        ASSERT_NE(hud, nullptr);
        gm = GameObject::FindFirstObjectByType<GameManager>();
        ASSERT_NE(gm, nullptr);
        baseSpeed = gen->baseSpeed;
    }

    // A small barrier far from the car unless placed otherwise.
    static GameObject* Hazard(const Vector3& position, float size = 0.5f) {
        GameObject* h = GameObject::Create("Test barrier");
        h->AddComponent<Obstacle>();
        h->AddComponent<BoxCollider>()->size = Vector3(size);
        h->transform()->SetPosition(position);
        return h;
    }
    Vector3 Far(float x) const { return car->transform()->position() + Vector3(x, 0.0f, 40.0f); }

    float SpeedScale() const { return gen->globalSpeed / baseSpeed; }

    WorldGenerator* gen = nullptr;
    Car* car = nullptr;
    CarAbilities* abilities = nullptr;
    AbilityHud* hud = nullptr;
    GameManager* gm = nullptr;
    float baseSpeed = 1.0f;
};

}  // namespace rl::test
