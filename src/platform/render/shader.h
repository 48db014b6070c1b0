#pragma once
// The shader kinds the renderer knows and the property names they read.
//
// Every kind reads "_BaseColor" (also reachable as "_Color"), "_MainTex",
// "_EmissionColor", "_Alpha" (multiplies the alpha, default 1) and "_Flash"
// (blends the colour towards white, default 0). The lit kinds also read
// "_Smoothness" (specular highlight, default 0.2).
#include <cstdint>
#include <string>
#include <string_view>

namespace rl {

enum class ShaderKind : uint8_t {
    Lit,                // opaque, lit by the sun, point lights and ambient, receives shadows
    Unlit,              // opaque, flat colour times texture
    Transparent,        // lit, alpha blended, drawn back to front
    UnlitTransparent,   // flat colour, alpha blended
    AdditiveParticles,  // particles added onto the scene; a soft dot when there is no texture
    AlphaParticles,     // alpha-blended particles (smoke); a soft dot when there is no texture
    Shield,             // translucent bubble: glowing facet edges from per-corner vertex colours
};

// Default render queues, as the usual engine numbers them.
namespace RenderQueue {
inline constexpr int Geometry = 2000;
inline constexpr int AlphaTest = 2450;
inline constexpr int Transparent = 3000;
inline constexpr int Overlay = 4000;
}  // namespace RenderQueue

class Shader {
public:
    // The same name always gives the same id; "_Color" and "_BaseColor" share one.
    static int PropertyToID(std::string_view name);
    static const std::string& IDToName(int id);
    static int DefaultRenderQueue(ShaderKind kind);
    static bool IsTransparent(ShaderKind kind) { return DefaultRenderQueue(kind) >= RenderQueue::Transparent; }
    static const char* Name(ShaderKind kind);

    static int BaseColorId();
    static int MainTexId();
    static int EmissionColorId();
    static int AlphaId();
    static int FlashId();
    static int SmoothnessId();
};

}  // namespace rl
