/*
 * Gives shader property names small integer ids and maps shader kinds to render queues and display
 * names. One registry, built on first use, serves all lookups; an unknown name gets the next free
 * id, so ids depend on the order of first use.
 */
#include "platform/render/shader.h"

#include <unordered_map>
#include <vector>

namespace rl {

namespace {
struct Registry {
    std::unordered_map<std::string, int> ids;
    std::vector<std::string> names;
    Registry() {
        // Must come first: in the empty list it gets id 0, which BaseColorId() returns as a
        // constant. The alias goes into ids alone, so the next new name gets id 1.
        Add("_BaseColor");
        ids["_Color"] = 0;  // both names address the main colour
    }
    int Add(std::string_view name) {
        // An existing entry is kept, so names grows only with a new id and each id stays the index
        // of its name.
        auto [it, fresh] = ids.emplace(std::string(name), static_cast<int>(names.size()));
        if (fresh) names.emplace_back(name);
        return it->second;
    }
};
Registry& R() {
    static Registry r;
    return r;
}
}  // namespace

int Shader::PropertyToID(std::string_view name) {
    Registry& r = R();
    auto it = r.ids.find(std::string(name));
    if (it != r.ids.end()) return it->second;
    return r.Add(name);
}

const std::string& Shader::IDToName(int id) {
    static const std::string none;
    Registry& r = R();
    return id >= 0 && id < static_cast<int>(r.names.size()) ? r.names[static_cast<size_t>(id)] : none;
}

int Shader::DefaultRenderQueue(ShaderKind kind) {
    switch (kind) {
        case ShaderKind::Lit:
        case ShaderKind::Unlit: return RenderQueue::Geometry;
        // A kind not listed above counts as transparent.
        default: return RenderQueue::Transparent;
    }
}

const char* Shader::Name(ShaderKind kind) {
    switch (kind) {
        case ShaderKind::Lit: return "Lit";
        case ShaderKind::Unlit: return "Unlit";
        case ShaderKind::Transparent: return "Transparent";
        case ShaderKind::UnlitTransparent: return "Unlit Transparent";
        case ShaderKind::AdditiveParticles: return "Additive Particles";
        case ShaderKind::AlphaParticles: return "Alpha Particles";
        case ShaderKind::Shield: return "Shield";
    }
    return "?";
}

int Shader::BaseColorId() { return 0; }
int Shader::MainTexId() {
    // The name is looked up once; later calls return the stored id.
    static int id = PropertyToID("_MainTex");
    return id;
}
int Shader::EmissionColorId() {
    static int id = PropertyToID("_EmissionColor");
    return id;
}
int Shader::AlphaId() {
    static int id = PropertyToID("_Alpha");
    return id;
}
int Shader::FlashId() {
    static int id = PropertyToID("_Flash");
    return id;
}
int Shader::SmoothnessId() {
    static int id = PropertyToID("_Smoothness");
    return id;
}

}  // namespace rl
