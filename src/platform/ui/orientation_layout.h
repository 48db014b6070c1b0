#pragma once
// One screen laid out for a phone held upright and for one on its side. Each rectangle
// added keeps the placement it was built with for the upright screen and takes another
// while the screen is wider than it is tall; the switch happens in the frame the screen
// turns (and at once when a rectangle is added).
#include <functional>
#include <vector>

#include "platform/core/mathf.h"
#include "platform/core/object.h"

namespace rl {

class RectTransform;

class OrientationLayout final : public Component {
public:
    struct Placement {
        Vector2 anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f}, pivot{0.5f, 0.5f};
        Vector2 anchoredPosition{0.0f, 0.0f}, sizeDelta{100.0f, 100.0f};

        static Placement Of(const RectTransform& rect);
        void ApplyTo(RectTransform& rect) const;
    };

    // The rectangle's placement now is its upright one; `landscape` is the other.
    void Add(RectTransform* rect, const Placement& landscape);
    // Called with true for landscape, false for portrait, now and at every turn.
    void OnOrientation(std::function<void(bool landscape)> handler);

    // Wider than tall; a screen without a size counts as upright.
    static bool IsLandscape();
    bool landscape() const { return landscape_; }
    // Puts every rectangle where the current orientation wants it.
    void Apply();

protected:
    void Awake() override;
    void Update() override;

private:
    struct Entry {
        Ref<RectTransform> rect;
        Placement portrait, landscape;
    };
    std::vector<Entry> entries_;
    std::vector<std::function<void(bool)>> handlers_;
    bool landscape_ = false;
};

}  // namespace rl
