#pragma once
// Builds one low-poly mesh from coloured primitive parts (vertex colours), so a whole
// traffic car or obstacle draws with one shared material and instances well. Parts can
// also take a tile of the road items' texture atlas; untextured parts sit on its plain tile.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/color.h"
#include "platform/core/mathf.h"
#include "platform/render/mesh.h"
#include "platform/render/primitives.h"
#include "art/procedural_textures.h"

namespace rl {

class ModelBuilder {
public:
    // Everything added later is taken through `m` first (a model's frame into its object's).
    void SetFrame(const Matrix4& m) { frame_ = m; }
    // Parts added later are mapped onto this tile of the atlas (each face across the whole
    // tile); Plain, the default, leaves only the vertex colours.
    void SetTile(ProceduralTextures::Tile tile) { uv_ = ProceduralTextures::TileRect(tile); }
    // A built-in shape (unit cube, cylinder 2 tall and 1 wide...) placed by `m`.
    void Add(PrimitiveType type, const Matrix4& m, const Color& c);
    void Box(const Vector3& center, const Vector3& size, const Color& c, const Vector3& eulerDegrees = Vector3(0.0f));
    // A cylinder between two points. Small items need few sides: every triangle costs a
    // software rasteriser about as much as a patch of pixels, however small it is on screen.
    void Cylinder(const Vector3& a, const Vector3& b, float radius, const Color& c, int segments = 12, bool caps = true);
    // A flat disc facing along `normal` (a wheel's hub seen from outside).
    void Disc(const Vector3& center, const Vector3& normal, float radius, const Color& c, int segments = 12);
    // An upright cone on its base centre (along +y of the model frame); the base is left
    // out where it stands on something.
    void Cone(const Vector3& base, float radius, float height, const Color& c, int segments = 12, bool closed = true);
    // The upper half of a disc facing along `normal`, its straight edge level (a wheel arch
    // on a body's side, seen from outside).
    void HalfDisc(const Vector3& center, const Vector3& normal, float radius, const Color& c, int segments = 6);
    // A box with its edges and corners cut at 45 degrees, `bevel` deep: the low-poly look
    // of a pressed panel, 44 triangles against a plain box's 12.
    void BevelBox(const Vector3& center, const Vector3& size, float bevel, const Color& c,
                  const Vector3& eulerDegrees = Vector3(0.0f));
    bool empty() const { return v_.empty(); }
    std::shared_ptr<Mesh> Build(const std::string& name) const;

private:
    void Tri(uint32_t a, uint32_t b, uint32_t c);
    uint32_t Vert(const Vector3& p, const Vector3& n, const Color& c, const Vector2& uv = Vector2(0.5f));
    Matrix4 frame_{1.0f};
    ProceduralTextures::UVRect uv_ = ProceduralTextures::TileRect(ProceduralTextures::Tile::Plain);
    std::vector<Vector3> v_, n_;
    std::vector<Vector2> uvs_;
    std::vector<Color> c_;
    std::vector<uint32_t> t_;
};

// How far along the view a road item switches to its far form (fewer sides, no small parts).
inline constexpr float RoadItemLodDistance = 30.0f;

// Model frame (x across, y up, z along the road) to the frame of a road item, whose local
// z points away from the surface and whose x runs along the road.
Matrix4 RoadItemFrame();

}  // namespace rl
