/*
 * Shapes a six-vertex strip once per Lay and fades it by age on each update. The vertices and the
 * streak's end are kept in the object's local space, so a mark that moves with its parent stays in
 * place on the road and End still gives the current world point to continue from. The fade goes
 * through a property block, and the renderer is off while the alpha is zero.
 */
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
// Vertices go in left and right pairs: 0 and 1 at the start, 2 and 3 in the middle, 4 and 5 at the
// end. Two triangles join each pair to the next.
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
    // The renderer keeps a copy of the block: made here, so laying the mark reuses it.
    block.SetFloat(Shader::AlphaId(), 0.0f);
    if (MeshRenderer* r = meshRenderer.get()) r->SetPropertyBlock(block);
}

void SkidMark::OnEnable() {
    age = 0.0f;
    // A reused mark may still hold peakAlpha; -1 makes SetAlpha see a change and push the value.
    alpha = -1.0f;
    SetAlpha(peakAlpha);
}

void SkidMark::Lay(const SurfacePoint (&edges)[6], const SurfacePoint& end) {
    if (!mesh) return;
    const Transform* t = transform();
    std::vector<Vector3>& v = mesh->MutableVertices();
    for (size_t i = 0; i < 6; ++i)
        v[i] = t->InverseTransformPoint(edges[i].point + glm::normalize(edges[i].normal) * surfaceLift);
    mesh->MarkVerticesChanged();
    mesh->RecalculateNormals();
    mesh->RecalculateBounds();
    endLocal = t->InverseTransformPoint(end.point);
    endNormalLocal = t->InverseTransformDirection(glm::normalize(end.normal));
    age = 0.0f;
    SetAlpha(peakAlpha);
}

SkidMark::SurfacePoint SkidMark::End() const {
    const Transform* t = transform();
    return {t->TransformPoint(endLocal), glm::normalize(t->TransformDirection(endNormalLocal))};
}

void SkidMark::Update() {
    age += Time::deltaTime();
    // With the defaults, age 0.55 gives k = 0.5 and an alpha of 0.75 * 0.75 = 0.5625. A fadeTime
    // of zero cuts straight to nothing after the hold.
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
