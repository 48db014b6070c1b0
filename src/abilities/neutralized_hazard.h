#pragma once
// Makes a hazard harmless at once and pops it away: every enabled collider of the hazard
// is switched off, the object swells a little and shrinks to nothing. Deactivating the
// object (its pool taking it back) undoes all of it, so a pooled hazard comes back whole.
// The component is added to a hazard the first time it is neutralised and then reused.
#include <vector>

#include "platform/core/mathf.h"
#include "platform/core/object.h"

namespace rl {

class Collider;

class NeutralizedHazard final : public Component {
public:
    std::vector<Ref<Collider>> disabledColliders;  // switched off by this component, in the order found
    Vector3 originalScale{1.0f};
    bool neutralized = false;

    // The hazard a part belongs to: the nearest traffic car on the part's object or its
    // ancestors, else the nearest obstacle there; nothing if neither (or no part).
    static GameObject* FindHazardRoot(const Component* part);
    static GameObject* FindHazardRoot(const GameObject* part);
    static bool IsNeutralized(const GameObject* hazard);
    // Ignored for a missing hazard or one that is not active in the hierarchy.
    static void Neutralize(GameObject* hazard, float popDuration);

    // The first neutralisation and its pop stand; a second call changes nothing.
    void Apply(float popDuration);

    bool WantsFrameCallbacks() const override { return false; }
    void OnDisable() override;
};

}  // namespace rl
