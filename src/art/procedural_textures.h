#pragma once
// Small textures the game paints in code at load: the road's asphalt, one atlas for
// everything the road carries (so a whole prop still draws with one shared material and
// instances well), and the glow at the tube's far end. Every texture is made once and
// shared; the same pixels come out on every run (no global random numbers are drawn).
#include <memory>

#include "platform/core/mathf.h"

namespace rl {

class Texture2D;

namespace ProceduralTextures {

// The atlas's tiles. Plain is pure white, so vertex colours alone show through it.
enum class Tile {
    Plain,
    Concrete,     // pale speckled cement
    Wood,         // three planks with grain
    Chevrons,     // red and white arrows, for barriers
    Hazard,       // yellow and black diagonal bands
    GateStripes,  // green and white diagonal bands
    Metal,        // brushed steel
    ConeBands,    // orange plastic with a reflective white band across the middle
    Rubber,       // a tyre's tread and sidewall
    Grille,       // dark slats
    Count
};

struct UVRect {
    Vector2 min{0.0f}, max{0.0f};
    Vector2 At(float u, float v) const { return Vector2(min.x + (max.x - min.x) * u, min.y + (max.y - min.y) * v); }
    Vector2 Center() const { return At(0.5f, 0.5f); }
};

// Where a tile lies in the atlas, inset from its edges so the first mipmap levels do not
// bleed a neighbour's colour in.
UVRect TileRect(Tile tile);
std::shared_ptr<Texture2D> RoadItemAtlas();

// Asphalt for the tube: two lanes across and four rows along (the material scales its
// coordinates to match). Grain in three sizes, aggregate, worn lane paint, tyre tracks,
// cracks and a steel expansion joint across the road every four rows, so the speed reads.
inline constexpr int AsphaltLanes = 2;
inline constexpr int AsphaltRows = 4;
std::shared_ptr<Texture2D> Asphalt();

// A round soft glow, white in the middle fading to clear at the rim (alpha).
std::shared_ptr<Texture2D> FarGlow();

// Tileable value noise in 0..1 with `cells` cells across a period of 1 in each axis.
float TileNoise(float u, float v, int cells, unsigned seed);

}  // namespace ProceduralTextures
}  // namespace rl
