/*
 * Keeps one shared list of tutorial targets and looks them up by id. Targets enter it on Awake, or
 * when a search that includes hidden ones walks the objects, and leave it on OnDestroy; dead
 * references are also swept out while registering and collecting. Ids are compared at lookup, so a
 * target may be given its id after it has registered.
 */
#include "tutorial/tutorial_target.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/ui/rect_transform.h"

namespace rl {

std::vector<Ref<TutorialTarget>>& TutorialTarget::registered() {
    static std::vector<Ref<TutorialTarget>> list;
    return list;
}

TutorialTarget* TutorialTarget::Add(GameObject* go, const std::string& id, bool focusChildren) {
    if (!go) return nullptr;
    auto* t = go->AddComponent<TutorialTarget>();
    t->id = id;
    t->focusChildren = focusChildren;
    return t;
}

RectTransform* TutorialTarget::GetRectTransform() const { return GetComponent<RectTransform>(); }

void TutorialTarget::Register() {
    auto& list = registered();
    // Awake and Collect can both register the same target, so a repeated call must change nothing.
    for (const auto& r : list)
        if (r.get() == this) return;
    // Entries of destroyed targets are dropped here rather than left to pile up.
    std::erase_if(list, [](const Ref<TutorialTarget>& r) { return !r; });
    list.emplace_back(this);
}

void TutorialTarget::Awake() { Register(); }

void TutorialTarget::OnDestroy() {
    std::erase_if(registered(), [this](const Ref<TutorialTarget>& r) { return !r || r.get() == this; });
}

bool TutorialTarget::AnyVisible(const std::string& id) {
    for (const auto& r : registered()) {
        const TutorialTarget* t = r.get();
        if (t && t->id == id && t->IsVisible()) return true;
    }
    return false;
}

void TutorialTarget::Collect(const std::string& id, std::vector<TutorialTarget*>& results, bool includeHidden) {
    if (id.empty()) return;
    auto& list = registered();
    if (includeHidden) {
        // Targets under objects that were never active have not registered themselves yet.
        Engine::ForEachObject([](GameObject* go) {
            for (const auto& c : go->components())
                if (auto* t = dynamic_cast<TutorialTarget*>(c.get()); t && !c->state().destroyPending) t->Register();
        });
    }
    // Walking backwards means an erase shifts just the entries already visited. The size is read
    // after the object walk above, which may have lengthened the list.
    for (size_t i = list.size(); i-- > 0;) {
        TutorialTarget* t = list[i].get();
        if (!t) {
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        if (t->id != id) continue;
        if (includeHidden || t->IsVisible()) results.push_back(t);
    }
}

void TutorialTarget::CollectFocusRects(std::vector<RectTransform*>& results) const {
    if (!focusChildren) {
        if (RectTransform* rt = GetRectTransform()) results.push_back(rt);
        return;
    }
    // If no child is active nothing is appended; there is no fallback to the container's own
    // rectangle.
    for (Transform* child : transform()->children()) {
        GameObject* go = child->gameObject();
        if (!go->activeInHierarchy()) continue;
        if (RectTransform* rt = go->GetComponent<RectTransform>()) results.push_back(rt);
    }
}

}  // namespace rl
