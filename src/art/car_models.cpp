/*
 * Builds a car body as a set of simple meshes under one new object. Build looks a name up in a
 * table of plain functions and runs the match on the new object's transform; that function makes a
 * Kit, which is the root plus a fresh set of materials, and places parts through the Kit's
 * helpers. Positions are local to the root, with +z towards the front. The numbers depend on one
 * another: arches, lamps, bumpers and cabins are placed to fit the chassis, so a change to its
 * size or centre must be carried through by hand.
 */
#include "art/car_models.h"

#include <functional>
#include <memory>
#include <tuple>

#include "platform/core/object.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/primitives.h"
#include "profile/car_definition.h"
#include "platform/render/mesh_filter.h"
#include "art/model_builder.h"

namespace rl {

namespace {

using MaterialPtr = std::shared_ptr<Material>;

MaterialPtr Lit(const Color& c, const char* name) {
    auto m = Material::Create(ShaderKind::Lit, name);
    m->SetColor("_BaseColor", c);
    return m;
}

MaterialPtr Lit(const Color& c, const char* name, float smoothness) {
    auto m = Lit(c, name);
    m->SetFloat("_Smoothness", smoothness);
    return m;
}

// Lamps light themselves: unlit, with emission for the bloom of the high tier.
MaterialPtr Glow(const Color& c, const char* name) {
    auto m = Material::Create(ShaderKind::Unlit, name);
    m->SetColor("_BaseColor", c);
    m->SetColor("_EmissionColor", Color(c.r * 0.6f, c.g * 0.6f, c.b * 0.6f, 1.0f));
    return m;
}

// Where the player car's wheels sit along the body (they are the car's own, not the model's).
constexpr float kAxleZ = 1.3f;

// Holds the parent and the palette while one body is put together. The root is borrowed and must
// outlive the Kit. The helpers are const because they add to the scene and leave the Kit itself
// unchanged.
struct Kit {
    Transform* root;
    MaterialPtr paint, trim, glass, dark, chrome, tail, head, arch;
    void Box(const char* name, const Vector3& pos, const Vector3& size, const MaterialPtr& mat,
             const Vector3& euler = Vector3(0.0f)) const {
        Shape(PrimitiveType::Cube, name, pos, size, mat, euler);
    }
    // A part built to its own size (a bevel keeps its depth however the part is sized).
    GameObject* Built(const char* name, const std::function<void(ModelBuilder&)>& shapes, const Vector3& pos,
                      const MaterialPtr& mat, const Vector3& euler = Vector3(0.0f)) const {
        // Generates the mesh at its final size and sets no scale, unlike Shape, which stretches a
        // ready primitive. The callback runs before Built returns, so it may capture the caller's
        // locals by reference.
        ModelBuilder b;
        shapes(b);
        GameObject* go = GameObject::Create(name);
        go->transform()->SetParent(root, false);
        go->transform()->SetLocalPosition(pos);
        go->transform()->SetLocalEulerAngles(euler);
        go->AddComponent<MeshFilter>()->sharedMesh = b.Build(name);
        go->AddComponent<MeshRenderer>()->SetSharedMaterial(mat);
        return go;
    }
    void Bevel(const char* name, const Vector3& pos, const Vector3& size, float bevel, const MaterialPtr& mat,
               const Vector3& euler = Vector3(0.0f)) const {
        Built(name, [&](ModelBuilder& b) { b.BevelBox(Vector3(0.0f), size, bevel, Color::white()); }, pos, mat, euler);
    }
    // Dark wheel arches on both sides of a body halfWidth wide whose sills are at `bottom`.
    void Arches(float halfWidth, float bottom, float radius = 0.46f) const {
        // All four half discs go into one mesh at the root's origin. They stand 0.006 outside the
        // flank so as not to share its plane: halfWidth 0.88 puts them at x = -0.886 and 0.886.
        Built("Wheel arches",
              [&](ModelBuilder& b) {
                  for (float z : {kAxleZ, -kAxleZ})
                      for (float side : {-1.0f, 1.0f})
                          b.HalfDisc(Vector3(side * (halfWidth + 0.006f), bottom, z), Vector3(side, 0, 0), radius, Color::white(), 8);
              },
              Vector3(0.0f), arch)
            ->GetComponent<MeshRenderer>()
            ->shadowCastingMode = ShadowCastingMode::Off;  // inside the body's own shadow
    }
    // Here size is the primitive's scale, so it equals the finished dimensions when the primitive
    // is one unit across. It applies along the part's own axes, before the turn by euler.
    void Shape(PrimitiveType type, const char* name, const Vector3& pos, const Vector3& size, const MaterialPtr& mat,
               const Vector3& euler = Vector3(0.0f)) const {
        GameObject* go = Primitives::Create(type, name);
        go->transform()->SetParent(root, false);
        go->transform()->SetLocalPosition(pos);
        go->transform()->SetLocalScale(size);
        go->transform()->SetLocalEulerAngles(euler);
        if (auto* r = go->GetComponent<MeshRenderer>()) r->SetSharedMaterial(mat);
    }
    // Lamps front and back at the given height and half-spacing.
    // Lamps front and back at the given height and half-spacing: each pair one mesh, so the
    // car spends one draw on each and the lamps add nothing to its shadow.
    void Lamps(float y, float x, float front, float back) const {
        // The lamps are 0.06 deep and centred on z, so a z just past the chassis end leaves them
        // partly sunk: with the end at 2.0 and front at 2.01 they reach from 1.98 to 2.04.
        for (auto [name, z, mat] : {std::tuple{"Head lamps", front, head}, std::tuple{"Tail lamps", back, tail}}) {
            GameObject* go = Built(name,
                                   [&](ModelBuilder& b) {
                                       for (float side : {-1.0f, 1.0f})
                                           b.BevelBox({side * x, 0.0f, 0.0f}, {0.36f, 0.13f, 0.06f}, 0.02f, Color::white());
                                   },
                                   {0.0f, y, z}, mat);
            go->GetComponent<MeshRenderer>()->shadowCastingMode = ShadowCastingMode::Off;
        }
    }
    // A cabin with glass all round: a glass core slightly inside a painted roof.
    void Cabin(float y, float z, float width, float height, float length, float roofThickness = 0.08f) const {
        // y and z are the centre of the glass. With y 1.06 and height 0.48 the glass ends at 1.30,
        // and the 0.08 roof straddles that, from 1.26 to 1.34.
        Box("Cabin glass", {0.0f, y, z}, {width, height, length}, glass);
        Box("Roof", {0.0f, y + height * 0.5f, z}, {width + 0.04f, roofThickness, length + 0.04f}, paint);
        // Pillars are 0.1 long and set in by half of that, so their outer ends are flush with the
        // glass: for z -0.25 and length 2.0 the front pillar covers 0.65 to 0.75.
        Box("Pillar front L", {-width * 0.5f, y, z + length * 0.5f - 0.05f}, {0.06f, height, 0.1f}, paint);
        Box("Pillar front R", {width * 0.5f, y, z + length * 0.5f - 0.05f}, {0.06f, height, 0.1f}, paint);
        Box("Pillar rear L", {-width * 0.5f, y, z - length * 0.5f + 0.05f}, {0.06f, height, 0.1f}, paint);
        Box("Pillar rear R", {width * 0.5f, y, z - length * 0.5f + 0.05f}, {0.06f, height, 0.1f}, paint);
    }
};

// The initialiser is positional and must follow the order of Kit's members. The eight materials
// share one type, so two swapped lines would still compile and colour the wrong parts.
Kit MakeKit(Transform* root, const Color& paint, const Color& trim) {
    // Paint with a clear-coat shine, glass darker and smoother still, chrome the brightest.
    Kit k{root,
          Lit(paint, "Car paint", 0.6f),
          Lit(trim, "Car trim", 0.3f),
          Lit(Color(0.04f, 0.055f, 0.085f), "Car glass", 0.95f),
          Lit(Color(0.06f, 0.06f, 0.07f), "Car black", 0.15f),
          Lit(Color(0.75f, 0.76f, 0.8f), "Car chrome", 0.85f),
          Glow(Color(1.0f, 0.1f, 0.05f), "Tail lamp"),
          Glow(Color(1.0f, 0.95f, 0.75f), "Head lamp"),
          Lit(Color(0.025f, 0.025f, 0.03f), "Wheel arch", 0.0f)};
    return k;
}

// The boxy saloon everyone's uncle drove: long bonnet and boot, upright cabin.
void ClassicSedan(Transform* root) {
    Kit k = MakeKit(root, Color(0.85f, 0.18f, 0.12f), Color(0.7f, 0.7f, 0.72f));
    // The arches take their numbers from this box: half of 1.76 is 0.88, and 0.58 - 0.25 puts the
    // sills at 0.33. The top is at 0.83, so the cabin glass, starting at 0.82, leaves no gap.
    k.Bevel("Chassis", {0.0f, 0.58f, 0.0f}, {1.76f, 0.5f, 4.0f}, 0.1f, k.paint);
    k.Arches(0.88f, 0.33f);
    k.Cabin(1.06f, -0.25f, 1.46f, 0.48f, 2.0f);
    k.Box("Bumper front", {0.0f, 0.4f, 2.02f}, {1.8f, 0.14f, 0.1f}, k.chrome);
    k.Box("Bumper rear", {0.0f, 0.4f, -2.02f}, {1.8f, 0.14f, 0.1f}, k.chrome);
    k.Box("Grille", {0.0f, 0.62f, 2.01f}, {0.9f, 0.2f, 0.04f}, k.dark);
    k.Lamps(0.68f, 0.62f, 2.01f, -2.01f);
}

// A small hatchback: short, tall, with the cabin running to the back.
void CityHatch(Transform* root) {
    Kit k = MakeKit(root, Color(0.95f, 0.95f, 0.93f), Color(0.2f, 0.2f, 0.22f));
    // Centred at z 0.05, the body runs from -1.75 to 1.85, hence the uneven 1.86 and -1.76 of the
    // bumpers and lamps.
    k.Bevel("Chassis", {0.0f, 0.58f, 0.05f}, {1.7f, 0.52f, 3.6f}, 0.12f, k.paint);
    k.Arches(0.85f, 0.32f, 0.44f);
    k.Cabin(1.1f, -0.45f, 1.5f, 0.56f, 2.3f);
    k.Box("Bumper front", {0.0f, 0.4f, 1.86f}, {1.72f, 0.16f, 0.12f}, k.trim);
    k.Box("Bumper rear", {0.0f, 0.4f, -1.76f}, {1.72f, 0.16f, 0.12f}, k.trim);
    k.Box("Stripe", {0.0f, 0.7f, 0.05f}, {1.72f, 0.08f, 3.4f}, Lit(Color(0.1f, 0.35f, 0.8f), "Stripe"));
    k.Lamps(0.7f, 0.6f, 1.86f, -1.76f);
}

// A rounder family car: sloping glass front and back, a spoiler lip.
void FamilySedan(Transform* root) {
    Kit k = MakeKit(root, Color(0.12f, 0.28f, 0.55f), Color(0.55f, 0.56f, 0.6f));
    k.Bevel("Chassis", {0.0f, 0.6f, 0.0f}, {1.78f, 0.5f, 4.05f}, 0.12f, k.paint);
    k.Arches(0.89f, 0.35f);
    k.Box("Bonnet", {0.0f, 0.86f, 1.35f}, {1.7f, 0.08f, 1.2f}, k.paint, {4.0f, 0.0f, 0.0f});
    k.Cabin(1.08f, -0.3f, 1.5f, 0.44f, 1.8f);
    // The cabin's own glass stays upright, ending at z 0.6 and -1.2. These two panes, tilted in
    // opposite directions just beyond those ends, give the sloping outline.
    k.Box("Windscreen", {0.0f, 1.02f, 0.78f}, {1.44f, 0.42f, 0.06f}, k.glass, {-40.0f, 0.0f, 0.0f});
    k.Box("Rear screen", {0.0f, 1.02f, -1.38f}, {1.44f, 0.4f, 0.06f}, k.glass, {38.0f, 0.0f, 0.0f});
    k.Box("Lip", {0.0f, 0.9f, -1.98f}, {1.5f, 0.05f, 0.14f}, k.trim);
    k.Box("Sill L", {-0.9f, 0.38f, 0.0f}, {0.06f, 0.12f, 2.4f}, k.chrome);
    k.Box("Sill R", {0.9f, 0.38f, 0.0f}, {0.06f, 0.12f, 2.4f}, k.chrome);
    k.Lamps(0.7f, 0.64f, 2.03f, -2.03f);
}

// A working pickup: tall cab at the front and an open bed with a tailgate.
void Pickup(Transform* root) {
    Kit k = MakeKit(root, Color(0.2f, 0.45f, 0.22f), Color(0.15f, 0.15f, 0.16f));
    k.Bevel("Chassis", {0.0f, 0.56f, 0.05f}, {1.8f, 0.42f, 4.1f}, 0.08f, k.paint);
    k.Arches(0.9f, 0.35f);
    k.Bevel("Cab", {0.0f, 1.0f, 0.7f}, {1.72f, 0.5f, 1.3f}, 0.1f, k.paint);
    k.Cabin(1.42f, 0.65f, 1.6f, 0.42f, 1.2f);
    k.Box("Bed floor", {0.0f, 0.8f, -1.05f}, {1.68f, 0.06f, 1.9f}, k.trim);
    k.Box("Bed side L", {-0.87f, 0.98f, -1.05f}, {0.06f, 0.36f, 1.9f}, k.paint);
    k.Box("Bed side R", {0.87f, 0.98f, -1.05f}, {0.06f, 0.36f, 1.9f}, k.paint);
    k.Box("Tailgate", {0.0f, 0.98f, -2.0f}, {1.8f, 0.36f, 0.06f}, k.paint);
    k.Box("Crate", {0.2f, 1.02f, -1.2f}, {0.6f, 0.4f, 0.6f}, Lit(Color(0.6f, 0.42f, 0.2f), "Crate"), {0.0f, 20.0f, 0.0f});
    k.Box("Bull bar", {0.0f, 0.62f, 2.14f}, {1.5f, 0.36f, 0.08f}, k.chrome);
    k.Lamps(0.7f, 0.66f, 2.11f, -2.04f);
}

// A low wedge with a big wing: the first of the modern cars.
void SportCoupe(Transform* root) {
    Kit k = MakeKit(root, Color(0.98f, 0.72f, 0.08f), Color(0.08f, 0.08f, 0.09f));
    k.Bevel("Chassis", {0.0f, 0.5f, 0.0f}, {1.86f, 0.36f, 4.1f}, 0.1f, k.paint);
    k.Arches(0.93f, 0.32f, 0.42f);
    k.Box("Nose", {0.0f, 0.56f, 1.6f}, {1.8f, 0.1f, 1.1f}, k.paint, {-7.0f, 0.0f, 0.0f});
    k.Cabin(0.86f, -0.35f, 1.36f, 0.34f, 1.6f, 0.06f);
    k.Box("Windscreen", {0.0f, 0.84f, 0.6f}, {1.3f, 0.36f, 0.05f}, k.glass, {-55.0f, 0.0f, 0.0f});
    k.Box("Wing", {0.0f, 1.12f, -1.85f}, {1.8f, 0.05f, 0.36f}, k.trim);
    k.Box("Wing post L", {-0.6f, 0.9f, -1.85f}, {0.06f, 0.4f, 0.12f}, k.trim);
    k.Box("Wing post R", {0.6f, 0.9f, -1.85f}, {0.06f, 0.4f, 0.12f}, k.trim);
    k.Box("Intake L", {-0.93f, 0.55f, -0.6f}, {0.04f, 0.18f, 0.6f}, k.dark);
    k.Box("Intake R", {0.93f, 0.55f, -0.6f}, {0.04f, 0.18f, 0.6f}, k.dark);
    k.Box("Splitter", {0.0f, 0.33f, 2.08f}, {1.86f, 0.04f, 0.2f}, k.trim);
    k.Lamps(0.58f, 0.66f, 2.06f, -2.06f);
}

// A racer with short wings and a tail fin, ready to take off.
void JetRacer(Transform* root) {
    Kit k = MakeKit(root, Color(0.62f, 0.66f, 0.72f), Color(0.2f, 0.55f, 0.95f));
    k.Bevel("Chassis", {0.0f, 0.52f, 0.0f}, {1.6f, 0.4f, 4.2f}, 0.1f, k.paint);
    k.Arches(0.8f, 0.32f, 0.42f);
    // The turn of 90 degrees about x lays the capsule's long y axis along the car, so 1.9 scales
    // its length and 0.8 its height. The nozzle cylinders are turned the same way.
    k.Shape(PrimitiveType::Capsule, "Fuselage", {0.0f, 0.8f, -0.1f}, {1.1f, 1.9f, 0.8f}, k.paint, {90.0f, 0.0f, 0.0f});
    k.Shape(PrimitiveType::Sphere, "Canopy", {0.0f, 1.05f, 0.2f}, {0.8f, 0.5f, 1.4f}, k.glass);
    k.Box("Wing L", {-1.15f, 0.62f, -0.3f}, {0.9f, 0.06f, 1.1f}, k.trim, {0.0f, -18.0f, -6.0f});
    k.Box("Wing R", {1.15f, 0.62f, -0.3f}, {0.9f, 0.06f, 1.1f}, k.trim, {0.0f, 18.0f, 6.0f});
    k.Box("Tail fin", {0.0f, 1.25f, -1.75f}, {0.08f, 0.7f, 0.7f}, k.trim, {-20.0f, 0.0f, 0.0f});
    k.Shape(PrimitiveType::Cylinder, "Nozzle", {0.0f, 0.72f, -2.15f}, {0.5f, 0.12f, 0.5f}, k.dark, {90.0f, 0.0f, 0.0f});
    k.Shape(PrimitiveType::Cylinder, "Nozzle glow", {0.0f, 0.72f, -2.28f}, {0.34f, 0.02f, 0.34f},
            Glow(Color(0.35f, 0.75f, 1.0f), "Nozzle glow"), {90.0f, 0.0f, 0.0f});
    k.Lamps(0.6f, 0.55f, 2.11f, -2.11f);
}

// The city taxi: the classic saloon in yellow with a roof sign and a chequered band.
void Taxi(Transform* root) {
    Kit k = MakeKit(root, Color(0.98f, 0.8f, 0.1f), Color(0.1f, 0.1f, 0.1f));
    // Chassis, arches, cabin and lamps repeat ClassicSedan's numbers as a separate copy; a change
    // made there does not reach the taxi.
    k.Bevel("Chassis", {0.0f, 0.58f, 0.0f}, {1.76f, 0.5f, 4.0f}, 0.1f, k.paint);
    k.Arches(0.88f, 0.33f);
    k.Cabin(1.06f, -0.25f, 1.46f, 0.48f, 2.0f);
    k.Box("Roof sign", {0.0f, 1.4f, -0.15f}, {0.7f, 0.18f, 0.3f}, Glow(Color(1.0f, 1.0f, 0.9f), "Taxi sign"));
    // Eight tiles spaced by their own length of 0.46 make an unbroken band, with centres from -1.6
    // to 1.62. Even tiles take the trim and odd ones the paint, alike on both flanks.
    for (int i = 0; i < 8; ++i) {
        float z = -1.6f + 0.46f * static_cast<float>(i);
        const MaterialPtr& m = i % 2 ? k.paint : k.trim;
        k.Box("Check L", {-0.885f, 0.62f, z}, {0.02f, 0.12f, 0.46f}, m);
        k.Box("Check R", {0.885f, 0.62f, z}, {0.02f, 0.12f, 0.46f}, m);
    }
    k.Box("Bumper front", {0.0f, 0.4f, 2.02f}, {1.8f, 0.14f, 0.1f}, k.trim);
    k.Box("Bumper rear", {0.0f, 0.4f, -2.02f}, {1.8f, 0.14f, 0.1f}, k.trim);
    k.Lamps(0.68f, 0.62f, 2.01f, -2.01f);
}

struct Entry {
    const char* name;
    void (*build)(Transform*);
};
// Names are matched exactly, case included, so renaming an entry sends cars that still carry the
// old name to the fallback. Names() returns them in this order.
const Entry kModels[] = {
    {"Classic Sedan", ClassicSedan}, {"City Hatch", CityHatch}, {"Family Sedan", FamilySedan}, {"Pickup", Pickup},
    {"Sport Coupe", SportCoupe},     {"Jet Racer", JetRacer},   {"Taxi", Taxi},
};

}  // namespace

GameObject* CarModels::Build(const std::string& modelName, Transform* parent) {
    GameObject* model = GameObject::Create("Model");
    model->transform()->SetParent(parent, false);
    // The fallback is set before the search, so "taxi" in lower case still builds a body, the
    // classic sedan. The loop has no early exit: of two equal names the later would win.
    void (*build)(Transform*) = ClassicSedan;
    for (const Entry& e : kModels)
        if (modelName == e.name) build = e.build;
    build(model->transform());
    return model;
}

GameObject* CarModels::Build(const CarDefinition* car, Transform* parent) {
    // A null car is accepted: it passes an empty name, which matches no entry and gives the
    // fallback.
    return Build(car ? car->displayTemplate : std::string(), parent);
}

const std::vector<std::string>& CarModels::Names() {
    // Filled on the first call and kept until the program ends, so the returned reference stays
    // valid for callers.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (const Entry& e : kModels) n.emplace_back(e.name);
        return n;
    }();
    return names;
}

}  // namespace rl
