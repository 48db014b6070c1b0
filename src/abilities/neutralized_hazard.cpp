/*
 * Resolves a touched part to its hazard, then makes that hazard harmless with a short pop until
 * its object is disabled. The static functions find and guard, Apply records the colliders and
 * scale it changes, and OnDisable restores from that record. The two must stay in step: anything
 * new that Apply switches off needs undoing in OnDisable.
 */
#include "abilities/neutralized_hazard.h"

#include "platform/physics/collider.h"
#include "platform/tween/tween.h"
#include "world/obstacle.h"
#include "world/ai_car.h"

namespace rl {

namespace {
// Reused for every neutralisation, so absorbing a hit stays off the heap once warmed up.
std::vector<Collider*> g_found;
}  // namespace

GameObject* NeutralizedHazard::FindHazardRoot(const GameObject* part) {
    if (!part) return nullptr;
    // A traffic car anywhere up the chain wins over an obstacle marker below it.
    if (AICar* car = part->GetComponentInParent<AICar>(true)) return car->gameObject();
    if (Obstacle* obstacle = part->GetComponentInParent<Obstacle>(true)) return obstacle->gameObject();
    return nullptr;
}

GameObject* NeutralizedHazard::FindHazardRoot(const Component* part) {
    return part ? FindHazardRoot(part->gameObject()) : nullptr;
}

bool NeutralizedHazard::IsNeutralized(const GameObject* hazard) {
    if (!hazard) return false;
    const auto* n = hazard->GetComponent<NeutralizedHazard>();
    return n && n->neutralized;
}

void NeutralizedHazard::Neutralize(GameObject* hazard, float popDuration) {
    if (!hazard || !hazard->activeInHierarchy()) return;
    auto* n = hazard->GetComponent<NeutralizedHazard>();
    if (!n) n = hazard->AddComponent<NeutralizedHazard>();
    n->Apply(popDuration);
}

void NeutralizedHazard::Apply(float popDuration) {
    if (neutralized) return;
    neutralized = true;
    disabledColliders.clear();
    g_found.clear();
    gameObject()->GetComponentsInChildren<Collider>(g_found, false);
    for (Collider* c : g_found) {
        // Colliders that were already off stay out of the list, so OnDisable does not switch on
        // something that was off before the hit.
        if (!c->enabled()) continue;
        c->SetEnabled(false);
        disabledColliders.emplace_back(c);
    }
    g_found.clear();
    Transform* t = transform();
    originalScale = t->localScale();
    Tweens::Kill(t, false);
    const Vector3 swell = originalScale * 1.15f;
    // The two stages share popDuration: at 0.5 s the swell takes 0.15 s and the shrink 0.35 s.
    const float shrinkTime = popDuration * 0.7f;
    Ref<Transform> ref = t;
    Tweens::Scale(t, swell, popDuration * 0.3f).SetEase(Ease::OutQuad).OnComplete([ref, shrinkTime] {
        if (Transform* tr = ref.get()) Tweens::Scale(tr, Vector3(0.0f), shrinkTime).SetEase(Ease::InBack);
    });
}

void NeutralizedHazard::OnDisable() {
    // Without this guard, an object disabled before any hit would have its scale overwritten by
    // the default originalScale of 1.
    if (!neutralized) return;
    neutralized = false;
    Transform* t = transform();
    // A pop still running would go on writing the scale after it is restored, so it has to stop
    // first.
    Tweens::Kill(t, false);
    t->SetLocalScale(originalScale);
    for (auto& c : disabledColliders)
        if (Collider* col = c.get()) col->SetEnabled(true);
    disabledColliders.clear();
}

}  // namespace rl
