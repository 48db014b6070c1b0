#pragma once
// Screen-space overlay canvases, drawn over the 3-D view.
//
// A root canvas covers the window: its rectangle is the screen divided by its scale
// factor and its world space is screen pixels, so everything below it lays out in
// canvas units and lands on screen pixels. Canvases draw in sortingOrder (lower first,
// ties by the order they were enabled); inside a canvas, hierarchy order is draw order.
#include <cstdint>

#include "platform/core/object.h"
#include "platform/ui/rect_transform.h"

namespace rl {

class Canvas final : public Component {
public:
    bool WantsFrameCallbacks() const override { return false; }

    int sortingOrder = 0;

    // Canvas units to screen pixels (from a CanvasScaler beside it, else 1).
    float scaleFactor() const;
    bool isRootCanvas() const;
    // The outermost canvas this one sits in (itself for a root).
    Canvas* rootCanvas() const;
    RectTransform* rectTransform() const;

    // Places a root canvas over the current screen; the UI pass does this every frame.
    void FitToScreen();

    // Brings every canvas's layout up to date now (layout groups, rectangles), instead of
    // waiting for the UI pass of the next frame.
    static void ForceUpdateCanvases();

    uint64_t enableSeq() const { return enableSeq_; }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    uint64_t enableSeq_ = 0;
};

class CanvasScaler final : public Component {
public:
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };
    bool WantsFrameCallbacks() const override { return false; }

    ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
    // Layout size the screens are designed at (portrait phone).
    Vector2 referenceResolution{1080.0f, 1920.0f};
    // 0 follows the width, 1 the height, in between blends them (logarithmically).
    float matchWidthOrHeight = 0.5f;
    // Used by ConstantPixelSize.
    float scaleFactor = 1.0f;

    // The scale for a screen of the given size.
    float ComputeScale(float screenWidth, float screenHeight) const;
};

}  // namespace rl
