/*
 * Combines the friction and bounce of two touching surfaces, putting the default material in for a
 * null one and running both values through Combine.
 */
#include "platform/physics/physic_material.h"

#include <algorithm>

namespace rl {

namespace {
const PhysicMaterial& DefaultMaterial() {
    static const PhysicMaterial m("Default");
    return m;
}
float Clean(float v) { return v >= 0.0f ? v : 0.0f; }  // NaN and negatives read as 0
}  // namespace

float PhysicMaterial::Combine(float a, PhysicMaterialCombine modeA, float b, PhysicMaterialCombine modeB) {
    a = Clean(a);
    b = Clean(b);
    // Taking the larger enum value picks the mode, so the numeric order matters: 0.6 under Average
    // and 0.2 under Minimum give 0.2.
    switch (std::max(modeA, modeB)) {
        case PhysicMaterialCombine::Minimum: return std::min(a, b);
        case PhysicMaterialCombine::Multiply: return a * b;
        case PhysicMaterialCombine::Maximum: return std::max(a, b);
        case PhysicMaterialCombine::Average:
        default: return (a + b) * 0.5f;
    }
}

float PhysicMaterial::CombinedFriction(const PhysicMaterial* a, const PhysicMaterial* b) {
    const PhysicMaterial& ma = a ? *a : DefaultMaterial();
    const PhysicMaterial& mb = b ? *b : DefaultMaterial();
    // One friction coefficient per contact: the sliding one, which governs moving bodies.
    return Combine(ma.dynamicFriction, ma.frictionCombine, mb.dynamicFriction, mb.frictionCombine);
}

float PhysicMaterial::CombinedBounciness(const PhysicMaterial* a, const PhysicMaterial* b) {
    const PhysicMaterial& ma = a ? *a : DefaultMaterial();
    const PhysicMaterial& mb = b ? *b : DefaultMaterial();
    // Bounce is capped at 1 after combining, friction is not: two bounciness values of 1.5 average
    // to 1.5 and end as 1.
    return std::min(1.0f, Combine(ma.bounciness, ma.bounceCombine, mb.bounciness, mb.bounceCombine));
}

}  // namespace rl
