/*
 * Holds override values in a list searched by id; setters end in SetVector and getters in TryGet.
 * Unlike a Material, an id that was not set reads as zero instead of the shader default, so
 * callers need TryGet or HasProperty to tell unset from zero.
 */
#include "platform/render/material_property_block.h"

#include "platform/render/shader.h"

namespace rl {

void MaterialPropertyBlock::SetVector(int id, const Vector4& v) {
    // Overwriting in place keeps each id in the list at most once.
    for (Prop& p : props_)
        if (p.id == id) {
            p.value = v;
            return;
        }
    props_.push_back({id, v});
}

void MaterialPropertyBlock::SetColor(std::string_view name, const Color& c) { SetColor(Shader::PropertyToID(name), c); }
void MaterialPropertyBlock::SetColor(int id, const Color& c) { SetVector(id, c.ToVec4()); }
void MaterialPropertyBlock::SetFloat(std::string_view name, float v) { SetFloat(Shader::PropertyToID(name), v); }
void MaterialPropertyBlock::SetFloat(int id, float v) { SetVector(id, Vector4(v, 0, 0, 0)); }

bool MaterialPropertyBlock::TryGet(int id, Vector4& out) const {
    for (const Prop& p : props_)
        if (p.id == id) {
            // Written only on a hit, so the zero that GetColor and GetFloat start from survives a
            // miss.
            out = p.value;
            return true;
        }
    return false;
}

bool MaterialPropertyBlock::HasProperty(int id) const {
    Vector4 v;
    return TryGet(id, v);
}

Color MaterialPropertyBlock::GetColor(int id) const {
    Vector4 v(0.0f);
    TryGet(id, v);
    return {v.x, v.y, v.z, v.w};
}
Color MaterialPropertyBlock::GetColor(std::string_view name) const { return GetColor(Shader::PropertyToID(name)); }

float MaterialPropertyBlock::GetFloat(int id) const {
    Vector4 v(0.0f);
    TryGet(id, v);
    return v.x;
}
float MaterialPropertyBlock::GetFloat(std::string_view name) const { return GetFloat(Shader::PropertyToID(name)); }

}  // namespace rl
