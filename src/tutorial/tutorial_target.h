#pragma once
// Marks a piece of the interface a lesson can point at, by a short id, so that lessons
// name what they show and never hold references into a scene.
#include <string>
#include <vector>

#include "platform/core/object.h"

namespace rl {

class RectTransform;

class TutorialTarget final : public Component {
public:
    std::string id;
    // Spotlight the visible direct children instead of this rectangle (stretched containers).
    bool focusChildren = false;

    // Every target that has been created and not yet destroyed, in order of creation.
    static std::vector<Ref<TutorialTarget>>& registered();

    const std::string& Id() const { return id; }
    RectTransform* GetRectTransform() const;
    bool IsVisible() const { return IsAlive() && isActiveAndEnabled(); }

    // True when an existing target with this id is active and enabled.
    static bool AnyVisible(const std::string& id);
    // Appends the targets with this id, newest first; with includeHidden also the inactive
    // ones (found in the loaded scenes and registered on the way).
    static void Collect(const std::string& id, std::vector<TutorialTarget*>& results, bool includeHidden);
    // The rectangles to spotlight for this target.
    void CollectFocusRects(std::vector<RectTransform*>& results) const;

    // Adds a target with an id to an object (returns the target).
    static TutorialTarget* Add(GameObject* go, const std::string& id, bool focusChildren = false);
    // The same for the object of a wired reference; one the scene left empty marks nothing.
    template <class T>
    static void Mark(const Ref<T>& ref, const char* id, bool focusChildren = false) {
        if (T* c = ref.get()) Add(c->gameObject(), id, focusChildren);
    }
    static void Mark(const Ref<GameObject>& ref, const char* id, bool focusChildren = false) {
        if (GameObject* go = ref.get()) Add(go, id, focusChildren);
    }

protected:
    bool WantsFrameCallbacks() const override { return false; }
    void Awake() override;
    void OnDestroy() override;

private:
    void Register();
};

}  // namespace rl
