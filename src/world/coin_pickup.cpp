/*
 * Runs one pickup through its cycle of placing, collecting and idling. Activate sets its values,
 * places it on a road piece and arms the trigger; Update then spins it and hops the model; a touch
 * by the player pays out and hands it back to the pool. Deactivate parks it under the pool root.
 * The collected flag is true from the first touch or from Deactivate until the next Activate, and
 * blocks further payment.
 */
#include "world/coin_pickup.h"

#include <cmath>
#include <vector>

#include "audio/gameplay_audio.h"
#include "platform/core/engine.h"
#include "platform/core/random.h"
#include "platform/physics/sphere_collider.h"
#include "platform/render/mesh_filter.h"
#include "profile/car_selection_service.h"
#include "profile/coin_wallet.h"
#include "services/game_services.h"
#include "world/coin_pool.h"
#include "services/game_services.h"

namespace rl {

void CoinPickup::Awake() {
    // The model hops inside the pickup, so the trigger stays where the pickup was placed.
    MeshFilter* filter = gameObject()->GetComponentInChildren<MeshFilter>(true);
    // A mesh on the pickup's own object leaves visual empty, so ApplyHop does nothing and the
    // trigger isn't moved.
    if (filter && filter->gameObject() != gameObject()) {
        Transform* v = filter->transform();
        visual = v;
        visualRestPosition = v->localPosition();
        Transform* parent = v->parent();
        Vector3 up = transform()->up();
        // SetLocalPosition works in the parent's space, so the axis is converted into it.
        visualHopAxis = parent ? parent->InverseTransformDirection(up) : up;
    }
}

float CoinPickup::HopHeight(float amplitude, float speed, float phase, float time) {
    if (!(amplitude > 0.0f) || !(speed > 0.0f)) return 0.0f;
    // 1 - cos runs from 0 to 2, so the offset never goes below rest: an amplitude of 0.12 peaks at
    // 0.12 * 2.66 * 2, about 0.64.
    return amplitude * 2.66f * (1.0f - std::cos(time * speed + phase));
}

void CoinPickup::ApplyHop() {
    if (Transform* v = visual.get())
        v->SetLocalPosition(visualRestPosition + visualHopAxis * HopHeight(bobAmplitude, bobSpeed, bobPhase, Time::time()));
}

void CoinPickup::Update() {
    transform()->Rotate(Vector3(0.0f, spinSpeed * Time::deltaTime(), 0.0f), false);
    ApplyHop();
}

void CoinPickup::Activate(CoinPool* owningPool, Transform* worldPiece, const Vector3& localPosition,
                          const Quaternion& localRotation, int coinValue, bool isRisky, float rotationSpeed,
                          float verticalBobAmplitude, float verticalBobSpeed, float collectionRadius) {
    pool = owningPool;
    owningWorldPiece = worldPiece;
    value = std::max(coinValue, 1);
    risky = isRisky;
    spinSpeed = rotationSpeed;
    bobAmplitude = std::max(verticalBobAmplitude, 0.0f);
    bobSpeed = std::max(verticalBobSpeed, 0.0f);
    collected = false;
    // A random start in the cycle keeps neighbouring pickups from hopping in step.
    bobPhase = Random::Range(0.0f, Mathf::PI * 2.0f);
    Transform* t = transform();
    t->SetParent(worldPiece, false);
    t->SetLocalPosition(localPosition);
    t->SetLocalRotation(localRotation);
    ApplyHop();
    EnsureTrigger(collectionRadius);
    gameObject()->SetActive(true);
}

void CoinPickup::Deactivate(Transform* poolRoot) {
    collected = true;
    owningWorldPiece = nullptr;
    gameObject()->SetActive(false);
    transform()->SetParent(poolRoot, false);
}

void CoinPickup::EnsureTrigger(float collectionRadius) {
    SphereCollider* sphere = trigger.get();
    // The search and the disabling of other colliders run only while trigger is empty; a reused
    // pickup just gets its radius refreshed.
    if (!sphere) {
        sphere = GetComponent<SphereCollider>();
        if (!sphere) sphere = gameObject()->AddComponent<SphereCollider>();
        trigger = sphere;
        // Only the sphere collects; colliders of the model would push the car.
        std::vector<Collider*> others;
        gameObject()->GetComponentsInChildren<Collider>(others, true);
        for (Collider* c : others)
            if (c != sphere) c->SetEnabled(false);
    }
    sphere->isTrigger = true;
    sphere->radius = std::max(Services().carSelection().GetCollectionRange(collectionRadius), 0.05f);
    sphere->SetEnabled(true);
}

void CoinPickup::OnTriggerEnter(Collider& other) {
    if (collected) return;
    Transform* root = other.transform()->root();
    if (!root || !root->gameObject()->CompareTag("Player")) return;
    // Set before paying, so a second collider of the car can't collect the same pickup again.
    collected = true;
    Services().coins().Collect(value, risky);
    GameplayAudio::PlayPickup(Services().audio(), risky);
    if (CoinPool* p = pool.get()) p->Recycle(this);
}

}  // namespace rl
