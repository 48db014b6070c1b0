#pragma once
// A material: a shader kind and the values it draws with. Materials are shared
// through std::shared_ptr; copying one gives a run-time copy with the same values
// that shares nothing mutable with the original (textures are shared, as assets).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/color.h"
#include "platform/core/mathf.h"
#include "platform/render/shader.h"

namespace rl {

class Texture2D;

class Material {
public:
    explicit Material(ShaderKind kind = ShaderKind::Lit, std::string name = "Material");
    Material(const Material& other);
    Material& operator=(const Material&) = delete;
    static std::shared_ptr<Material> Create(ShaderKind kind, const std::string& name = "Material");

    std::string name;

    ShaderKind shaderKind() const { return kind_; }
    // Changing the kind resets the render queue to that kind's default, as a shader change does.
    void SetShaderKind(ShaderKind kind);
    int renderQueue() const { return renderQueue_; }
    void SetRenderQueue(int queue) { renderQueue_ = queue < 0 ? Shader::DefaultRenderQueue(kind_) : queue; }

    // The main colour ("_BaseColor", also "_Color").
    Color color() const { return GetColor(Shader::BaseColorId()); }
    void SetColor(const Color& c) { SetColor(Shader::BaseColorId(), c); }

    void SetColor(std::string_view name, const Color& c) { SetColor(Shader::PropertyToID(name), c); }
    void SetColor(int id, const Color& c);
    Color GetColor(std::string_view name) const { return GetColor(Shader::PropertyToID(name)); }
    Color GetColor(int id) const;
    void SetFloat(std::string_view name, float v) { SetFloat(Shader::PropertyToID(name), v); }
    void SetFloat(int id, float v);
    float GetFloat(std::string_view name) const { return GetFloat(Shader::PropertyToID(name)); }
    float GetFloat(int id) const;
    void SetVector(int id, const Vector4& v);
    Vector4 GetVector(int id) const;
    // True for every property the shaders read and for anything set on this material.
    bool HasProperty(std::string_view name) const { return HasProperty(Shader::PropertyToID(name)); }
    bool HasProperty(int id) const;

    std::shared_ptr<Texture2D> mainTexture;
    Vector2 mainTextureScale{1.0f, 1.0f};
    Vector2 mainTextureOffset{0.0f, 0.0f};
    // Multiply the colour by the mesh's vertex colours (particles always do).
    bool vertexColors = false;
    // Draw both sides of each triangle (the back side lit as if facing the viewer).
    bool doubleSided = false;
    // Let the renderer draw many renderers of this material and one mesh in one call.
    bool enableInstancing = true;

    // Identity for sorting and batching; unique per material object.
    uint64_t sortId() const { return sortId_; }
    // Bumped on every change, so cached uniform values can be compared.
    uint64_t version() const { return version_; }

    struct Prop {
        int id;
        Vector4 value;
    };
    const std::vector<Prop>& properties() const { return props_; }

private:
    const Prop* Find(int id) const;
    ShaderKind kind_;
    int renderQueue_;
    uint64_t sortId_;
    uint64_t version_ = 1;
    std::vector<Prop> props_;
};

}  // namespace rl
