#pragma once
// Named engine quality levels: each is a set of renderer settings that the GL renderer
// turns into compiled shader variants and frame buffer sizes (nothing is switched per
// pixel by a uniform). The game picks a level once at start by name.
#include <cstdint>
#include <string>
#include <vector>

namespace rl {

// How the sun's shadow is sampled. A light's own shadow mode can lower this, never raise it.
enum class ShadowTechnique { None = 0, SingleTap = 1, Soft = 2 };

// The most a mesh's texture is filtered: its nearest texel without mipmaps, one mipmap level
// filtered, or two levels blended. A texture asking for point sampling always gets it; the
// interface and particles are always filtered.
enum class TextureFilter { Point = 0, Bilinear = 1, Trilinear = 2 };

struct QualityLevel {
    std::string name;
    int antiAliasing = 4;        // multisamples of the 3-D view: 0, 2 or 4 (none on a software rasteriser)
    ShadowTechnique shadows = ShadowTechnique::Soft;
    int shadowResolution = 2048; // texels on a side of the sun's shadow map
    float shadowDistance = 60.0f; // metres of view the shadows reach at most (the scene may ask for less)
    int pixelLightCount = 4;     // point lights lit per pixel (0..4); the rest are lit per vertex
    float renderScale = 1.0f;    // size of the 3-D view against the screen; the interface stays native
    bool specular = true;        // the sun's highlight on smooth materials
    TextureFilter textureFilter = TextureFilter::Trilinear;
    bool perPixelSun = true;     // the sun lit per pixel; per vertex it costs a fraction and flat faces look the same
    bool glow = true;            // a soft halo around small emissive parts (lamps, head- and tail-lights)
};

class QualitySettings {
public:
    // The levels in order, lowest first: "Low", then "High".
    static const std::vector<QualityLevel>& levels();
    static std::vector<std::string> names();
    static int GetQualityLevel() { return current_; }
    static const QualityLevel& current();
    // Makes a level active; an index out of range is ignored. The renderer compiles the
    // new level's programs before its next frame either way (nothing else is deferred).
    static void SetQualityLevel(int index, bool applyExpensiveChanges = true);
    // Replaces a level's settings (benchmarks and tests try variations).
    static void SetLevelSettings(int index, const QualityLevel& level);
    // Goes up on every change, so the renderer can tell when to rebuild.
    static uint64_t version() { return version_; }
    // Back to the built-in levels with "High" active.
    static void Reset();

    // The sanitised form of a level: samples 0/2/4, lights 0..4, scale 0.25..1, shadow map 256..4096.
    static QualityLevel Clamped(const QualityLevel& level);

private:
    static inline int current_ = 1;
    static inline uint64_t version_ = 1;
};

const char* ShadowTechniqueName(ShadowTechnique t);
// What the frames drew for shadows, for the --stats report: the technique and map size of
// the frames that had a map and how many did, or that none did and what the level allows.
std::string ShadowsDrawnSummary(const QualityLevel& level, ShadowTechnique drawn, int resolution, long framesWithMap, long frames);
const char* TextureFilterName(TextureFilter f);

}  // namespace rl
