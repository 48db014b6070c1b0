#pragma once
// Keeps the run's pop-ups off the road ahead: the praise sits above the tube's far centre on
// a tall screen and beside it on a wide one, the points beside it, wherever the camera puts
// that centre on this screen. They follow it smoothly as the view widens with speed.
#include "platform/core/object.h"

namespace rl {

class Camera;
class RectTransform;

class PopUpPlacement final : public Component {
public:
    Ref<Camera> viewCamera;
    Ref<RectTransform> area;  // the pop-ups' parent
    Ref<RectTransform> praise, points, bigPoints;
    // Offsets of the pop-ups' middles from the centre, in the area's units.
    Vector2 praiseAbove{0.0f, 230.0f};
    Vector2 praiseBeside{-540.0f, 40.0f};
    // The praise is smaller beside the centre: a wide screen has less height to give it.
    float praiseFontAbove = 68.0f;
    float praiseFontBeside = 60.0f;
    Vector2 pointsBeside{300.0f, 0.0f};
    Vector2 pointsBesideWide{420.0f, 0.0f};
    float followRate = 12.0f;  // per second

    // Where the pop-ups belong now (area units, from its middle), and whether the praise
    // goes beside the centre rather than above it.
    bool Wide() const;
    Vector2 PraiseTarget() const;
    Vector2 PointsTarget() const;

    void Start() override { Place(true); }
    void LateUpdate() override { Place(false); }
    void Place(bool snap);
};

}  // namespace rl
