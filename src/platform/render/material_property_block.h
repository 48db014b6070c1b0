#pragma once
// Per-renderer overrides of material properties, so one shared material can show
// different values on different renderers without being copied.
#include <string_view>
#include <vector>

#include "platform/core/color.h"
#include "platform/core/mathf.h"

namespace rl {

class MaterialPropertyBlock {
public:
    void SetColor(std::string_view name, const Color& c);
    void SetColor(int id, const Color& c);
    void SetFloat(std::string_view name, float v);
    void SetFloat(int id, float v);
    void SetVector(int id, const Vector4& v);
    Color GetColor(int id) const;
    Color GetColor(std::string_view name) const;
    float GetFloat(int id) const;
    float GetFloat(std::string_view name) const;
    bool HasProperty(int id) const;
    bool isEmpty() const { return props_.empty(); }
    // Keeps its storage, so a block rewritten every frame does not allocate.
    void Clear() { props_.clear(); }

    bool TryGet(int id, Vector4& out) const;
    struct Prop {
        int id;
        Vector4 value;
    };
    const std::vector<Prop>& properties() const { return props_; }

private:
    std::vector<Prop> props_;
};

}  // namespace rl
