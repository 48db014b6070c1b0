/*
 * Stores a material's values as a short list of ids with four floats each; the colour and float
 * accessors all pass through SetVector and GetVector. A read falls back to the shader default when
 * the id was never set, so reading alone does not tell the two cases apart.
 */
#include "platform/render/material.h"

#include "platform/render/texture.h"

namespace rl {

namespace {
uint64_t g_nextMaterialId = 1;

// What an unset property reads as; the shaders use the same values.
bool ShaderDefault(int id, Vector4& out) {
    // Scalars sit in x, where SetFloat and GetFloat keep them. An unknown id leaves out untouched.
    if (id == Shader::BaseColorId()) out = Vector4(1.0f);
    else if (id == Shader::AlphaId()) out = Vector4(1, 0, 0, 0);
    else if (id == Shader::FlashId()) out = Vector4(0.0f);
    else if (id == Shader::SmoothnessId()) out = Vector4(0.2f, 0, 0, 0);
    else if (id == Shader::EmissionColorId()) out = Vector4(0, 0, 0, 1);
    else if (id == Shader::MainTexId()) out = Vector4(0.0f);
    else return false;
    return true;
}
}  // namespace

Material::Material(ShaderKind kind, std::string n)
    : name(std::move(n)), kind_(kind), renderQueue_(Shader::DefaultRenderQueue(kind)), sortId_(g_nextMaterialId++) {}

// The copy takes a new sort id and its version starts at 1 again, so a cache that compared
// versions alone could mistake it for another material.
Material::Material(const Material& o)
    : name(o.name), mainTexture(o.mainTexture), mainTextureScale(o.mainTextureScale),
      mainTextureOffset(o.mainTextureOffset), vertexColors(o.vertexColors), doubleSided(o.doubleSided),
      enableInstancing(o.enableInstancing), kind_(o.kind_), renderQueue_(o.renderQueue_),
      sortId_(g_nextMaterialId++), props_(o.props_) {}

std::shared_ptr<Material> Material::Create(ShaderKind kind, const std::string& n) {
    return std::make_shared<Material>(kind, n);
}

void Material::SetShaderKind(ShaderKind kind) {
    kind_ = kind;
    renderQueue_ = Shader::DefaultRenderQueue(kind);
    ++version_;
}

const Material::Prop* Material::Find(int id) const {
    for (const Prop& p : props_)
        if (p.id == id) return &p;
    return nullptr;
}

void Material::SetVector(int id, const Vector4& v) {
    // Raised even when the value stays the same.
    ++version_;
    for (Prop& p : props_)
        if (p.id == id) {
            p.value = v;
            return;
        }
    props_.push_back({id, v});
}

Vector4 Material::GetVector(int id) const {
    if (const Prop* p = Find(id)) return p->value;
    // Zero is the answer for an id that is neither set nor known to the shaders.
    Vector4 d(0.0f);
    ShaderDefault(id, d);
    return d;
}

void Material::SetColor(int id, const Color& c) { SetVector(id, c.ToVec4()); }
Color Material::GetColor(int id) const {
    Vector4 v = GetVector(id);
    return {v.x, v.y, v.z, v.w};
}
void Material::SetFloat(int id, float v) { SetVector(id, Vector4(v, 0, 0, 0)); }
float Material::GetFloat(int id) const { return GetVector(id).x; }

bool Material::HasProperty(int id) const {
    Vector4 d;
    return Find(id) || ShaderDefault(id, d);
}

}  // namespace rl
