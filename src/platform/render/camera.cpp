/*
 * Converts points between world, viewport and screen space and keeps the list of enabled cameras.
 * A world point passes through the view and projection matrices to viewport values, then over
 * pixelRect to pixels. The way back rebuilds the point from the field of view and its distance
 * instead of inverting a matrix. Fields and screen size are read at each call, so a change to them
 * needs no notice.
 */
#include "platform/render/camera.h"

#include <algorithm>

#include "platform/core/transform.h"

namespace rl {

// Defined by the GL renderer; reading it here links the renderer into every program with a camera.
extern const bool kGlRendererLinked;

namespace {
// Built on first use, so it exists whatever order the program's static objects start in.
std::vector<Camera*>& Registry() {
    static std::vector<Camera*> r;
    return r;
}
}  // namespace

// registered_ is left false on purpose: the copy is not in the list until its own OnEnable puts it
// there.
Camera::Camera(const Camera& o)
    : Component(o), fieldOfView(o.fieldOfView), nearClipPlane(o.nearClipPlane), farClipPlane(o.farClipPlane),
      backgroundColor(o.backgroundColor), clearFlags(o.clearFlags), depth(o.depth), cullingMask(o.cullingMask),
      rect(o.rect), orthographic(o.orthographic), orthographicSize(o.orthographicSize) {}

Camera::~Camera() { Unregister(); }

void Camera::OnEnable() {
    if (registered_ || !kGlRendererLinked) return;
    registered_ = true;
    Registry().push_back(this);
}
void Camera::OnDisable() { Unregister(); }
void Camera::Unregister() {
    if (!registered_) return;
    registered_ = false;
    std::erase(Registry(), this);
}

const std::vector<Camera*>& Camera::allCameras() { return Registry(); }

Camera* Camera::main() {
    for (Camera* c : Registry())
        if (c->CompareTag("MainCamera")) return c;
    return Registry().empty() ? nullptr : Registry().front();
}

Rect Camera::pixelRect() const {
    float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    float x0 = Mathf::Clamp01(rect.x), y0 = Mathf::Clamp01(rect.y);
    // The edges are clamped, not the width: x -0.25 with width 1 covers 0 to 0.75, which is 600
    // pixels of an 800-pixel screen.
    float x1 = Mathf::Clamp01(rect.x + rect.width), y1 = Mathf::Clamp01(rect.y + rect.height);
    return {x0 * w, y0 * h, std::max(0.0f, x1 - x0) * w, std::max(0.0f, y1 - y0) * h};
}
int Camera::pixelWidth() const { return static_cast<int>(pixelRect().width + 0.5f); }
int Camera::pixelHeight() const { return static_cast<int>(pixelRect().height + 0.5f); }
float Camera::aspect() const {
    Rect r = pixelRect();
    return r.height > 0.0f ? r.width / r.height : 1.0f;
}

Matrix4 Camera::cameraToWorldMatrix() const {
    // Scale is ignored, and z is flipped: camera space looks along -z.
    Transform* t = transform();
    Matrix4 m = glm::translate(Matrix4(1.0f), t->position()) * glm::mat4_cast(t->rotation());
    return m * glm::scale(Matrix4(1.0f), Vector3(1.0f, 1.0f, -1.0f));
}

Matrix4 Camera::worldToCameraMatrix() const {
    Transform* t = transform();
    // The inverse of a turn followed by a move: first move back, then turn back. The z flip comes
    // last, matching cameraToWorldMatrix, where it comes first.
    Matrix4 inv = glm::mat4_cast(glm::inverse(t->rotation())) * glm::translate(Matrix4(1.0f), -t->position());
    return glm::scale(Matrix4(1.0f), Vector3(1.0f, 1.0f, -1.0f)) * inv;
}

Matrix4 Camera::projectionMatrix() const {
    // Keeps near above zero and far beyond near, which the projection divides by.
    float n = std::max(nearClipPlane, 1e-4f), f = std::max(farClipPlane, n + 1e-3f);
    if (orthographic) {
        float hh = orthographicSize, hw = orthographicSize * aspect();
        return glm::ortho(-hw, hw, -hh, hh, n, f);
    }
    float fov = Mathf::Clamp(fieldOfView, 0.01f, 179.0f);
    return glm::perspective(fov * Mathf::Deg2Rad, aspect(), n, f);
}

Vector3 Camera::WorldToViewportPoint(const Vector3& p) const {
    Vector4 v = worldToCameraMatrix() * Vector4(p, 1.0f);
    Vector4 c = projectionMatrix() * v;
    float w = c.w != 0.0f ? c.w : 1e-7f;
    return {(c.x / w) * 0.5f + 0.5f, (c.y / w) * 0.5f + 0.5f, -v.z};
}

Vector3 Camera::ViewportToScreenPoint(const Vector3& p) const {
    Rect r = pixelRect();
    return {r.x + p.x * r.width, r.y + p.y * r.height, p.z};
}

Vector3 Camera::ScreenToViewportPoint(const Vector3& p) const {
    Rect r = pixelRect();
    return {r.width > 0 ? (p.x - r.x) / r.width : 0.0f, r.height > 0 ? (p.y - r.y) / r.height : 0.0f, p.z};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& p) const { return ViewportToScreenPoint(WorldToViewportPoint(p)); }

Vector3 Camera::ViewportToWorldPoint(const Vector3& p) const {
    float nx = p.x * 2.0f - 1.0f, ny = p.y * 2.0f - 1.0f;
    // Half the view's height at distance p.z: with 60 degrees and p.z 10 it is about 5.77. An
    // orthographic view has the same height at every distance.
    float halfH = orthographic ? orthographicSize : std::tan(Mathf::Clamp(fieldOfView, 0.01f, 179.0f) * 0.5f * Mathf::Deg2Rad) * p.z;
    Vector3 local(nx * halfH * aspect(), ny * halfH, p.z);
    Transform* t = transform();
    return t->position() + t->rotation() * local;
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& p) const { return ViewportToWorldPoint(ScreenToViewportPoint(p)); }

Ray Camera::ViewportPointToRay(const Vector3& p) const {
    float n = std::max(nearClipPlane, 1e-4f);
    Vector3 nearPoint = ViewportToWorldPoint(Vector3(p.x, p.y, n));
    if (orthographic) return Ray(nearPoint, transform()->forward());
    // Perspective rays fan out from the camera's position, while orthographic ones above all run
    // along its forward axis.
    return Ray(nearPoint, nearPoint - transform()->position());
}

Ray Camera::ScreenPointToRay(const Vector3& p) const { return ViewportPointToRay(ScreenToViewportPoint(p)); }

}  // namespace rl
