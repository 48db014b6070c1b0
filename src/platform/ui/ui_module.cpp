/*
 * Runs the user interface once per frame for all registered canvases. BeginFrame clears the old
 * draw list, makes sure an event system exists and feeds it input; Render lays out the canvases
 * and draws their graphics. Drawing and raycasting share the same steps: sort the root canvases,
 * lay out each tree, then flatten it into a list in drawing order. Draw reads that list forwards
 * and Raycast backwards, so the graphic drawn last is hit first.
 */
#include "platform/ui/ui_module.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/device/backends.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic.h"
#include "platform/ui/layout_group.h"
#include "platform/ui/safe_area_fitter.h"
#include "platform/ui/ui_input.h"

namespace rl {

// Reads the game's input; defined beside the input bindings.
UiInputSource& DefaultUiInput();

UiModule& UiModule::Instance() {
    static UiModule m;
    return m;
}

void UiModule::RegisterCanvas(Canvas* c) {
    // A canvas listed twice would be walked, and so drawn, twice.
    if (std::find(canvases_.begin(), canvases_.end(), c) == canvases_.end()) canvases_.push_back(c);
}

void UiModule::UnregisterCanvas(Canvas* c) { std::erase(canvases_, c); }

void UiModule::SceneUnloaded() {
    // Destroyed canvases leave in OnDisable; anything left is from a torn-down test.
    canvases_.clear();
    // These lists hold plain pointers into the scene, so they must not outlive it.
    sorted_.clear();
    entries_.clear();
    // Its batches point at the textures of the scene that just went.
    OverlayDrawList::Current().Clear();
}

void UiModule::SortCanvases() {
    sorted_.clear();
    // Only roots are listed, because everything below them is reached by walking their children.
    for (Canvas* c : canvases_)
        if (c->isActiveAndEnabled() && c->isRootCanvas()) sorted_.push_back(c);
    // Insertion sort: tiny list, stable, and no temporary buffer.
    for (size_t i = 1; i < sorted_.size(); ++i) {
        Canvas* c = sorted_[i];
        size_t j = i;
        auto before = [](const Canvas* a, const Canvas* b) {
            return a->sortingOrder != b->sortingOrder ? a->sortingOrder < b->sortingOrder
                                                      : a->enableSeq() < b->enableSeq();
        };
        // With sorting orders 0, 5, 2, the 5 shifts right and the 2 takes its place. Equal sorting
        // orders fall back to enableSeq, so the canvas with the lower number is drawn first.
        while (j > 0 && before(c, sorted_[j - 1])) {
            sorted_[j] = sorted_[j - 1];
            --j;
        }
        sorted_[j] = c;
    }
}

// Works from parent to child, since a child's rectangle depends on its parent's. On each object
// the safe area sets the anchors first, then the rectangle is applied, and then the layout group
// arranges before the children are visited. An inactive object skips its whole subtree.
void UiModule::LayoutTree(Transform* t) {
    GameObject* go = t->gameObject();
    if (!go->activeSelf()) return;
    if (SafeAreaFitter* f = go->GetComponent<SafeAreaFitter>(); f && f->enabled()) f->Refresh();
    if (RectTransform* rt = go->GetComponent<RectTransform>()) rt->ApplyToTransform();
    if (auto* g = go->GetComponent<HorizontalOrVerticalLayoutGroup>(); g && g->enabled()) g->Arrange();
    for (Transform* c : t->children()) LayoutTree(c);
}

void UiModule::UpdateLayout() {
    SortCanvases();
    for (Canvas* c : sorted_) {
        c->FitToScreen();
        LayoutTree(c->transform());
    }
}

void UiModule::Walk(Transform* t, float alpha, bool raycasts) {
    GameObject* go = t->gameObject();
    if (!go->activeSelf()) return;
    if (const CanvasGroup* g = go->GetComponent<CanvasGroup>(); g && g->enabled()) {
        // Alpha multiplies down the tree: a 0.5 group inside another 0.5 group gives 0.25. With
        // ignoreParentGroups the group starts again from its own values, so it can be visible or
        // clickable under a parent that is not.
        alpha = g->ignoreParentGroups ? g->alpha() : alpha * g->alpha();
        raycasts = g->ignoreParentGroups ? g->blocksRaycasts : raycasts && g->blocksRaycasts;
    }
    for (const auto& comp : go->components()) {
        if (!comp->enabled() || !comp->IsAlive()) continue;
        if (auto* gr = dynamic_cast<Graphic*>(comp.get())) {
            entries_.push_back({gr, alpha, raycasts && gr->raycastTarget});
            // An object contributes one graphic at most, the first that is enabled and alive.
            break;
        }
    }
    // Children are added after their parent, which draws them on top of it.
    for (Transform* c : t->children()) Walk(c, alpha, raycasts);
}

void UiModule::Collect() {
    entries_.clear();
    for (Canvas* c : sorted_) Walk(c->transform(), 1.0f, true);
}

// Lays out and collects again on every call, so the test uses current positions rather than those
// of the last drawn frame. Alpha plays no part, so a fully faded graphic can still be hit unless
// its raycast flag is off.
GameObject* UiModule::Raycast(const Vector2& p) {
    UpdateLayout();
    Collect();
    // Testing before the decrement lets the unsigned index stop at 0 and handles an empty list.
    for (size_t i = entries_.size(); i-- > 0;) {
        const Entry& e = entries_[i];
        if (!e.raycast) continue;
        Graphic* g = e.graphic;
        if (!RectTransformUtility::RectangleContainsScreenPoint(g->rectTransform(), p)) continue;
        if (!g->IsRaycastLocationValid(p)) continue;
        return g->gameObject();
    }
    return nullptr;
}

void UiModule::Draw(OverlayDrawList& list) {
    UpdateLayout();
    Collect();
    int drawn = 0;
    for (const Entry& e : entries_) {
        // Fully transparent graphics are neither rebuilt nor counted as drawn.
        if (e.alpha <= 0.0f) continue;
        Graphic* g = e.graphic;
        const int before = g->rebuildCount();
        g->UpdateGeometry();
        // Adds only the rebuilds this call caused: a count going from 7 to 8 adds 1, and an
        // unchanged mesh adds nothing.
        meshRebuilds_ += static_cast<uint64_t>(g->rebuildCount() - before);
        g->Draw(list, e.alpha);
        ++drawn;
    }
    graphicsDrawn_ = drawn;
}

void UiModule::EnsureEventSystem() {
    // Without a canvas no event system is created, so a program that shows no interface gets no
    // extra object.
    if (EventSystem::current() || canvases_.empty()) return;
    GameObject::Create("EventSystem")->AddComponent<EventSystem>();
}

void UiModule::BeginFrame() {
    // Whatever the renderer did not take last frame (headless runs) is dropped here.
    OverlayDrawList::Current().Clear();
    EnsureEventSystem();
    EventSystem* es = EventSystem::current();
    if (!es) return;
    // Reused between frames; the source's Read is expected to clear it before filling it.
    static UiInputFrame frame;
    UiInputSource* src = EventSystem::inputSource();
    (src ? *src : DefaultUiInput()).Read(frame);
    es->Process(frame);
}

void UiModule::Render() { Draw(OverlayDrawList::Current()); }

namespace {

// The app owns its backends; this one only forwards to the shared instance so tests and
// the app drive the same state.
class UiBackend final : public EngineModule {
public:
    const char* ModuleName() const override { return "ui"; }
    void BeginFrame() override { UiModule::Instance().BeginFrame(); }
    void Render() override { UiModule::Instance().Render(); }
    void SceneUnloaded() override { UiModule::Instance().SceneUnloaded(); }
};

std::unique_ptr<EngineModule> MakeUiBackend(const AppOptions&, std::string&) {
    Application::AddStatsReporter([] {
        char line[128];
        std::snprintf(line, sizeof line, "ui: %d graphics drawn in the last frame, %llu mesh rebuilds in total",
                      UiModule::Instance().graphicsDrawn(),
                      static_cast<unsigned long long>(UiModule::Instance().meshRebuilds()));
        // Copies the text into a string, as the buffer ends with this call.
        return std::string(line);
    });
    return std::make_unique<UiBackend>();
}

}  // namespace

RL_REGISTER_BACKEND(40, "ui", MakeUiBackend);

}  // namespace rl
