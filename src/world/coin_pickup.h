#pragma once
// A coin or nut lying on the road: it spins about the surface normal, hops, and is
// collected by a trigger sphere whose radius follows the selected car's range.
#include "platform/core/object.h"

namespace rl {

class CoinPool;
class SphereCollider;

class CoinPickup final : public Component {
public:
    Ref<CoinPool> pool;
    Ref<Transform> owningWorldPiece;
    Ref<Transform> visual;
    Vector3 visualRestPosition{0.0f};
    Vector3 visualHopAxis{0.0f, 1.0f, 0.0f};
    float spinSpeed = 180.0f;
    float bobAmplitude = 0.12f;
    float bobSpeed = 3.0f;
    float bobPhase = 0.0f;
    int value = 1;
    bool risky = false;
    bool collected = false;

    Transform* OwningWorldPiece() const { return owningWorldPiece.get(); }
    bool IsRisky() const { return risky; }

    void Activate(CoinPool* owningPool, Transform* worldPiece, const Vector3& localPosition,
                  const Quaternion& localRotation, int coinValue, bool isRisky, float rotationSpeed,
                  float verticalBobAmplitude, float verticalBobSpeed, float collectionRadius);
    void Deactivate(Transform* poolRoot);

    void Awake() override;
    void Update() override;
    void OnTriggerEnter(Collider& other) override;

    // The height of the hop at a game time: from the rest position up to 5.32 x amplitude.
    static float HopHeight(float amplitude, float speed, float phase, float time);

private:
    void ApplyHop();
    void EnsureTrigger(float collectionRadius);
    Ref<SphereCollider> trigger;
};

}  // namespace rl
