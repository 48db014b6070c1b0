#include "car/skid_mark.h"

#include <algorithm>

#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/shader.h"

namespace rl {

namespace {
constexpr uint32_t kTriangles[12] = {0, 2, 1, 1, 2, 3, 2, 4, 3, 3, 4, 5};
}

void SkidMark::Awake() {
    // Every mark shapes its own strip, so it needs its own mesh, made once here.
    MeshFilter* filter = GetComponent<MeshFilter>();
    if (!filter) filter = gameObject()->AddComponent<MeshFilter>();
    mesh = std::make_shared<Mesh>();
    mesh->name = "Skid mark";
    const std::vector<Vector3> zero(6, Vector3(0.0f));
    mesh->SetVertices(zero);
    mesh->SetUVs({{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 0.5f}, {1.0f, 0.5f}, {0.0f, 1.0f}, {1.0f, 1.0f}});
    mesh->SetTriangles(kTriangles, 12);
    mesh->RecalculateNormals();
    mesh->RecalculateBounds();
    filter->sharedMesh = mesh;
    meshRenderer = GetComponent<MeshRenderer>();
    block.SetFloat(Shader::AlphaId(), 0.0f);
}

void SkidMark::OnEnable() {
    age = 0.0f;
    alpha = -1.0f;
    SetAlpha(peakAlpha);
}

void SkidMark::Lay(const SurfacePoint& from, const SurfacePoint& middle, const SurfacePoint& to) {
    if (!mesh) return;
    const Transform* t = transform();
    const SurfacePoint* points[3] = {&from, &middle, &to};
    Vector3 along = to.point - from.point;
    if (glm::dot(along, along) < 1e-8f) along = t->forward();
    std::vector<Vector3>& v = mesh->MutableVertices();
    for (int i = 0; i < 3; ++i) {
        const Vector3 n = glm::normalize(points[i]->normal);
        Vector3 side = glm::cross(n, along);
        const float len = glm::length(side);
        side = len > 1e-6f ? side / len : t->right();
        const Vector3 centre = points[i]->point + n * surfaceLift;
        v[static_cast<size_t>(i * 2)] = t->InverseTransformPoint(centre - side * (width * 0.5f));
        v[static_cast<size_t>(i * 2 + 1)] = t->InverseTransformPoint(centre + side * (width * 0.5f));
    }
    mesh->MarkVerticesChanged();
    mesh->RecalculateNormals();
    mesh->RecalculateBounds();
    endLocal = t->InverseTransformPoint(to.point);
    endNormalLocal = t->InverseTransformDirection(glm::normalize(to.normal));
    age = 0.0f;
    SetAlpha(peakAlpha);
}

SkidMark::SurfacePoint SkidMark::End() const {
    const Transform* t = transform();
    return {t->TransformPoint(endLocal), glm::normalize(t->TransformDirection(endNormalLocal))};
}

void SkidMark::Update() {
    age += Time::deltaTime();
    const float k = fadeTime > 0.0f ? std::clamp((age - holdTime) / fadeTime, 0.0f, 1.0f) : (age > holdTime ? 1.0f : 0.0f);
    SetAlpha(peakAlpha * (1.0f - k * k));
}

void SkidMark::SetAlpha(float a) {
    if (a == alpha) return;
    alpha = a;
    MeshRenderer* r = meshRenderer.get();
    if (!r) return;
    block.SetFloat(Shader::AlphaId(), a);
    r->SetPropertyBlock(block);
    r->SetEnabled(a > 0.0f);
}

}  // namespace rl
