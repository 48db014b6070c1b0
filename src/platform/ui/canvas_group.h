#pragma once
// Fades and gates a whole subtree: alpha multiplies into everything drawn below it,
// interactable switches off the selectables below it, blocksRaycasts lets pointer
// presses fall through it. Nested groups multiply (alpha) and combine (the flags),
// unless a group ignores its parents.
#include "platform/core/object.h"

namespace rl {

class CanvasGroup final : public Component {
public:
    bool WantsFrameCallbacks() const override { return false; }

    float alpha() const { return alpha_; }
    void SetAlpha(float a) { alpha_ = Mathf::Clamp01(a); }
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    // What the enabled groups on `go` and its ancestors add up to.
    static float EffectiveAlpha(const GameObject* go);
    static bool AllowsInteraction(const GameObject* go);
    static bool AllowsRaycasts(const GameObject* go);

private:
    float alpha_ = 1.0f;
};

}  // namespace rl
