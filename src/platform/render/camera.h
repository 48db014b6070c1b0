#pragma once
// A camera looks along its object's +z, with x right and y up. Screen points are
// pixels with their origin at the bottom left of the screen; their z is the
// distance in front of the camera. Viewport points run 0..1 over the camera's rect.
#include <vector>

#include "platform/core/app.h"
#include "platform/core/color.h"
#include "platform/core/mathf.h"
#include "platform/core/object.h"

namespace rl {

enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };

class Camera final : public Component {
public:
    Camera() = default;
    Camera(const Camera& o);
    ~Camera() override;
    bool WantsFrameCallbacks() const override { return false; }

    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
    // Skybox clears to a vertical gradient of the background colour; SolidColor to the colour.
    CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
    float depth = 0.0f;          // cameras draw in increasing depth order
    int cullingMask = ~0;        // layers this camera draws
    Rect rect{0.0f, 0.0f, 1.0f, 1.0f};  // normalised part of the screen
    bool orthographic = false;
    float orthographicSize = 5.0f;      // half the view height in world units

    // The first enabled camera tagged "MainCamera", else the first enabled camera.
    static Camera* main();
    // Every enabled camera on an active object, in creation order.
    static const std::vector<Camera*>& allCameras();

    Rect pixelRect() const;
    int pixelWidth() const;
    int pixelHeight() const;
    float aspect() const;

    // World to camera space, in the graphics convention (the camera looks along -z).
    Matrix4 worldToCameraMatrix() const;
    Matrix4 projectionMatrix() const;
    Matrix4 cameraToWorldMatrix() const;

    Vector3 WorldToScreenPoint(const Vector3& p) const;
    Vector3 WorldToViewportPoint(const Vector3& p) const;
    Vector3 ScreenToWorldPoint(const Vector3& p) const;
    Vector3 ViewportToWorldPoint(const Vector3& p) const;
    Vector3 ScreenToViewportPoint(const Vector3& p) const;
    Vector3 ViewportToScreenPoint(const Vector3& p) const;
    // A ray from the near plane through the point (z is ignored).
    Ray ScreenPointToRay(const Vector3& p) const;
    Ray ScreenPointToRay(const Vector2& p) const { return ScreenPointToRay(Vector3(p, 0.0f)); }
    Ray ViewportPointToRay(const Vector3& p) const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void Unregister();
    bool registered_ = false;
};

}  // namespace rl
