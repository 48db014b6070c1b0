#pragma once
// The UI's place in the frame: after input it lays the canvases out and feeds the event
// system; after LateUpdate it lays them out again and fills the overlay draw list, which
// the renderer draws over the 3-D view.
#include <cstdint>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/mathf.h"
#include "platform/render/overlay.h"

namespace rl {

class Canvas;
class Graphic;
class EventSystem;
class UiInputSource;
struct UiInputFrame;

class UiModule final : public EngineModule {
public:
    // The one instance; the app registers it as a backend, tests add it with Engine::AddModule.
    static UiModule& Instance();

    const char* ModuleName() const override { return "ui"; }
    void BeginFrame() override;
    void Render() override;
    void SceneUnloaded() override;

    void RegisterCanvas(Canvas* c);
    void UnregisterCanvas(Canvas* c);

    // Fits the canvases to the screen and runs safe areas, layout groups and rectangles.
    void UpdateLayout();
    // The topmost raycast target under a screen point (pixels, origin bottom left), or nullptr.
    GameObject* Raycast(const Vector2& screenPoint);
    // Lays out and appends every visible graphic to `list`, canvases in sorting order.
    void Draw(OverlayDrawList& list);

    // Last frame's figures for the stats report.
    int graphicsDrawn() const { return graphicsDrawn_; }
    uint64_t meshRebuilds() const { return meshRebuilds_; }

private:
    UiModule() = default;
    struct Entry {
        Graphic* graphic;
        float alpha;
        bool raycast;
    };
    void SortCanvases();
    void Collect();
    void Walk(Transform* t, float alpha, bool raycasts);
    void LayoutTree(Transform* t);
    void EnsureEventSystem();

    std::vector<Canvas*> canvases_;
    std::vector<Canvas*> sorted_;
    std::vector<Entry> entries_;
    int graphicsDrawn_ = 0;
    uint64_t meshRebuilds_ = 0;
};

}  // namespace rl
