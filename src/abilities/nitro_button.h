#pragma once
// An on-screen hold button (nitro, fly). It owns the touches that begin on it and counts as
// held while any of them stays down, so one thumb can hold it while the other steers. It
// claims the fingers it owns in the UI's event system, where the car's steering looks
// before it takes a touch, so an owned finger never steers.
#include <array>
#include <vector>

#include "platform/core/object.h"
#include "platform/input/input.h"

namespace rl {

class Canvas;
class Image;
class RectTransform;

class NitroButton final : public Component {
public:
    Ref<Image> glow;            // ring that glows while held
    Ref<Transform> icon;        // flickers while held
    float touchPadding = 18.0f; // canvas units of extra touch area on every side
    float pressedScale = 0.9f;
    std::vector<KeyCode> keys{KeyCode::Space, KeyCode::LeftShift};

    bool ForceHeld = false;
    bool Usable = true;

    bool IsHeld() const;
    bool Contains(const Vector2& screenPosition) const;
    bool OwnsFinger(int fingerId) const;
    int OwnedFingerCount() const { return ownedCount; }
    float PressVisual() const { return pressVisual; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void Own(int fingerId);
    void Release(int fingerId);
    void ReleaseAll();
    void UpdateVisual();

    std::array<int, Input::kMaxTouches> ownedFingers{};
    int ownedCount = 0;
    Ref<RectTransform> rect;
    Ref<Canvas> canvas;
    bool mouseHeld = false;
    float pressVisual = 0.0f;
};

}  // namespace rl
