/*
 * Builds and plays the visuals of the car's abilities: exhaust flames, the shield bubble, fly
 * jets, impact bursts and body blinking. Build must come first, because it measures the car and
 * the other builders place and scale their parts from that size. Afterwards the controller drives
 * the looping effects through setters with a strength from 0 to 1, and fires one-shot effects at
 * single moments. The shield works through shared values: tweens change alpha and flash, and
 * LateUpdate writes them to the renderer. Calls for an effect that was not built do nothing.
 */
#include "abilities/car_ability_effects.h"

#include <algorithm>
#include <cmath>

#include "abilities/shield_mesh.h"
#include "car/car.h"
#include "car/car_visual_variant.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/render/material.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/render/particle_system_renderer.h"
#include "world/world_generator.h"

namespace rl {

namespace {
// The property name is looked up on the first call and its id reused after that, since the shield
// writes it each frame.
int AlphaId() {
    static const int id = Shader::PropertyToID("_Alpha");
    return id;
}
int FlashId() {
    static const int id = Shader::PropertyToID("_Flash");
    return id;
}

// Blends three colours while the opacity goes from 1 through alphaMid to 0. The middle colour sits
// at 0.35 of the lifetime whatever midTime is, so colour and opacity can peak at different times.
Gradient ThreeColors(const Color& a, const Color& b, const Color& c, float alphaMid, float midTime) {
    return Gradient({{a, 0.0f}, {b, 0.35f}, {c, 1.0f}}, {{1.0f, 0.0f}, {alphaMid, midTime}, {0.0f, 1.0f}});
}
}  // namespace

float CarAbilityEffects::CarScale() const { return std::clamp(2.0f * CarLocalBounds.extents.z / 2.2f, 0.8f, 1.6f); }

// Zero without a world, so effects then simply do not drift backwards. Smoke and bursts use it
// because the scenery moves past the car.
float CarAbilityEffects::WorldSpeed() const {
    const WorldGenerator* w = World.get();
    return w ? w->globalSpeed : 0.0f;
}

void CarAbilityEffects::Build(Car* owner, bool nitro, bool shieldEnabled, bool anyAbility, bool fly) {
    car = owner;
    Transform* carT = owner ? owner->transform() : transform();
    GameObject* r = GameObject::Create("Ability Effects");
    r->transform()->SetParent(carT, false);
    root = r->transform();
    // Published so that other code can tell effect objects from the car's body and attach to the
    // same root.
    if (owner) owner->AbilityEffectsRoot = root;

    // A missing material is reported but does not stop the build.
    if (!particleMaterial || (shieldEnabled && !shieldMaterial))
        Log::Warning("CarAbilityEffects: ability materials are missing. Run Roadloom > Abilities > Install Car Abilities.");
    if (fly && !smokeMaterial)
        Log::Warning("CarAbilityEffects: the fly smoke material is missing. Run Roadloom > Abilities > Install Fly Ability.");

    // The body's renderers, for sizing and blinking.
    carRenderers.clear();
    std::vector<Renderer*> found;
    Transform* visual = owner ? owner->VisualRoot() : carT;
    visual->gameObject()->GetComponentsInChildren<Renderer>(found, false);
    bool any = false;
    Vector3 mn(0.0f), mx(0.0f);
    for (Renderer* rd : found) {
        // Particles and the effects themselves must not count as bodywork: they would enlarge the
        // measured car and be hidden with it when it blinks.
        if (dynamic_cast<ParticleSystemRenderer*>(rd) || rd->transform()->IsChildOf(root.get())) continue;
        // Registered before the mesh check below, so other kinds of renderer blink with the body
        // although they do not affect its measured size.
        carRenderers.emplace_back(rd);
        if (!dynamic_cast<MeshRenderer*>(rd)) continue;
        // World-aligned bounds are turned into the car's frame corner by corner, because
        // converting just the minimum and maximum would give a wrong box for a rotated car.
        const Bounds b = rd->bounds();
        for (int i = 0; i < 8; ++i) {
            const Vector3 corner(i & 1 ? b.max().x : b.min().x, i & 2 ? b.max().y : b.min().y,
                                 i & 4 ? b.max().z : b.min().z);
            const Vector3 p = carT->InverseTransformPoint(corner);
            if (!any) mn = mx = p;
            mn = glm::min(mn, p);
            mx = glm::max(mx, p);
            any = true;
        }
    }
    // Without any mesh the car is taken to be 0.8 wide, 0.6 high and 2 long, so the builders below
    // still have a usable size.
    CarLocalBounds = any ? Bounds::FromMinMax(mn, mx) : Bounds{Vector3(0.0f), Vector3(0.4f, 0.3f, 1.0f)};

    // The selected body's own exhausts, when its model names them.
    if (exhausts.empty() && owner)
        if (const CarVisualVariant* v = owner->gameObject()->GetComponentInChildren<CarVisualVariant>(false))
            for (const Ref<Transform>& ex : v->Exhausts())
                if (const Transform* t = ex.get()) exhausts.push_back(carT->InverseTransformPoint(t->position()));
    // These need both the measured bounds and the exhaust points found above, so they come last.
    if (nitro) BuildFlames();
    if (shieldEnabled) BuildShield();
    if (fly) BuildThrusters();
    if (anyAbility) BuildBursts();
}

// Makes a system that is silent until SetRate gives it a rate or a caller emits particles itself.
// Without a material of its own it uses the common particle material.
ParticleSystem* CarAbilityEffects::CreateSystem(const char* name, Transform* parent, int maxParticles,
                                                const std::shared_ptr<Material>& material) {
    GameObject* go = GameObject::Create(name);
    // Kept inactive while it is configured, so that it does not begin to run with default
    // settings.
    go->SetActive(false);
    go->transform()->SetParent(parent, false);
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->main.playOnAwake = false;
    ps->main.loop = true;
    ps->main.duration = 1.0f;
    ps->main.maxParticles = maxParticles;
    // Lets the scale of the parent objects apply to the particles as well.
    ps->main.scalingMode = ParticleSystemScalingMode::Hierarchy;
    ps->shape.enabled = false;
    ps->emission.rateOverTime = MinMaxCurve(0.0f);
    ParticleSystemRenderer* rd = ps->renderer();
    rd->SetSharedMaterial(material ? material : particleMaterial);
    rd->shadowCastingMode = ShadowCastingMode::Off;
    rd->receiveShadows = false;
    go->SetActive(true);
    ps->Stop(ParticleSystemStopBehavior::StopEmittingAndClear);
    return ps;
}

// Switching off only ends the emission; particles already in the air live out their time, so
// flames and smoke fade instead of vanishing. Play and Stop are called just on a change of state.
void CarAbilityEffects::SetRate(ParticleSystem* system, float rate, bool on) {
    if (!system) return;
    system->emission.rateOverTime = MinMaxCurve(rate);
    if (on && !system->isPlaying()) system->Play();
    else if (!on && system->isPlaying()) system->Stop(ParticleSystemStopBehavior::StopEmitting);
}

// ---- nitro ----

void CarAbilityEffects::BuildFlames() {
    const Vector3 c = CarLocalBounds.center, e = CarLocalBounds.extents;
    const float s = CarScale();
    // Exhaust points that were set or found on the model take priority; the guess from the body's
    // size is used only when there are none.
    std::vector<Vector3> points = exhausts;
    if (points.empty()) {
        // exhaustHeight is a share of the body's height measured from its bottom: 0.25 on a body
        // 0.6 high gives 0.15 above the underside.
        const float y = c.y - e.y + 2.0f * e.y * exhaustHeight;
        const float z = c.z - e.z + 0.02f;
        const float dx = 2.0f * e.x * exhaustSpread;
        // With almost no spread, two flames would lie on top of each other and look twice as
        // bright, so a single central one is used.
        if (dx < 0.01f) points.push_back({c.x, y, z});
        else {
            points.push_back({c.x - dx, y, z});
            points.push_back({c.x + dx, y, z});
        }
    }
    for (const Vector3& p : points) {
        GameObject* ex = GameObject::Create("Nitro Exhaust");
        ex->transform()->SetParent(root.get(), false);
        ex->transform()->SetLocalPosition(p);
        // Turned around so that the cone, which emits along its forward axis, points behind the
        // car.
        ex->transform()->SetLocalRotation(Euler(0.0f, 180.0f, 0.0f));

        ParticleSystem* f = CreateSystem("Flame", ex->transform(), 48, nullptr);
        f->main.simulationSpace = ParticleSystemSimulationSpace::Local;
        // Length is controlled by lifetime, while speed and size follow the car's scale. At a
        // flameLength of 1 and the full rate of 70 per second, at most 14 particles are alive,
        // well within the limit of 48.
        f->main.startLifetime = MinMaxCurve(flameLength * 0.12f, flameLength * 0.2f);
        f->main.startSpeed = MinMaxCurve(s * 7.0f, s * 10.0f);
        f->main.startSize = MinMaxCurve(s * flameWidth * 0.75f, s * flameWidth * 1.15f);
        f->main.startColor = MinMaxGradient(flameCore);
        f->shape.enabled = true;
        f->shape.shapeType = ParticleSystemShapeType::Cone;
        f->shape.angle = 5.0f;
        f->shape.radius = 0.025f;
        f->colorOverLifetime.enabled = true;
        f->colorOverLifetime.color = MinMaxGradient(ThreeColors(flameCore, flameMid, flameTail, flameMid.a, 0.4f));
        f->sizeOverLifetime.enabled = true;
        f->sizeOverLifetime.size = MinMaxCurve(1.0f, AnimationCurve{{0.0f, 0.7f}, {0.3f, 1.0f}, {1.0f, 0.15f}});
        ParticleSystemRenderer* fr = f->renderer();
        // Stretched along their motion, the particles read as tongues of flame rather than
        // separate dots.
        fr->renderMode = ParticleSystemRenderMode::Stretch;
        fr->lengthScale = 1.2f;
        fr->velocityScale = flameLength * 0.07f;
        flames.emplace_back(f);

        // A soft, short-lived halo at the nozzle. It lives 0.09 s, so even at its full rate of
        // 31.5 per second about three particles exist at once.
        ParticleSystem* g = CreateSystem("Glow", ex->transform(), 12, nullptr);
        g->main.simulationSpace = ParticleSystemSimulationSpace::Local;
        g->main.startLifetime = MinMaxCurve(0.09f);
        g->main.startSpeed = MinMaxCurve(0.6f);
        g->main.startSize = MinMaxCurve(s * flameWidth * 2.0f, s * flameWidth * 2.6f);
        g->main.startColor = MinMaxGradient(flameMid.WithAlpha(0.45f));
        g->colorOverLifetime.enabled = true;
        g->colorOverLifetime.color =
            MinMaxGradient(Gradient({{Color::white(), 0.0f}, {Color::white(), 1.0f}}, {{1.0f, 0.0f}, {0.0f, 1.0f}}));
        glows.emplace_back(g);
    }
}

// Called each frame with the wanted strength. The controller sends either 0 or a value from 0.6 to
// 1, which becomes 42 to 70 particles per second.
void CarAbilityEffects::SetNitro(float amount) {
    if (flames.empty()) return;
    const float target = std::clamp(amount, 0.0f, 1.0f) * 70.0f;
    const bool on = amount > 0.02f;
    // Skips changes below one particle per second unless the flames switch on or off. The
    // comparison is with the last applied rate, so small steps add up: from 42, a target of 42.7
    // is skipped and 43.4 is applied.
    if (std::fabs(target - nitroEmission) < 1.0f && on == (nitroEmission > 0.0f)) return;
    nitroEmission = on ? target : 0.0f;
    for (auto& f : flames) SetRate(f.get(), nitroEmission, on);
    for (auto& g : glows) SetRate(g.get(), 0.45f * nitroEmission, on);
}

// A single puff of eight larger particles per flame marks the moment of ignition, on top of the
// steady flame.
void CarAbilityEffects::NitroIgnite() {
    EmitParams p;
    p.startSize = flameWidth * 1.8f * CarScale();
    p.startLifetime = 0.25f;
    for (auto& f : flames)
        if (ParticleSystem* ps = f.get()) ps->Emit(p, 8);
}

// ---- shield ----

void CarAbilityEffects::BuildShield() {
    const Vector3 e = CarLocalBounds.extents;
    GameObject* go = GameObject::Create("Shield");
    go->transform()->SetParent(root.get(), false);
    go->transform()->SetLocalPosition(CarLocalBounds.center);
    // Minimum width and height keep the bubble from becoming a thin shell around a small or flat
    // car; the length simply follows the body.
    shieldScale = Vector3(std::max(e.x * shieldPadding.x, 0.7f), std::max(e.y * shieldPadding.y, 0.6f),
                          e.z * shieldPadding.z);
    // Starts invisible in three ways, by scale, opacity and activity, so nothing shows before
    // ShowShield.
    go->transform()->SetLocalScale(Vector3(0.0f));
    go->AddComponent<MeshFilter>()->sharedMesh = ShieldMesh::Get();
    auto* mr = go->AddComponent<MeshRenderer>();
    mr->SetSharedMaterial(shieldMaterial);
    mr->shadowCastingMode = ShadowCastingMode::Off;
    mr->receiveShadows = false;
    // A property block changes these values for this renderer alone and leaves the shared material
    // as it is.
    shieldBlock.SetFloat(AlphaId(), 0.0f);
    shieldBlock.SetFloat(FlashId(), 0.0f);
    mr->SetPropertyBlock(shieldBlock);
    shieldRenderer = mr;
    shield = go;
    go->SetActive(false);
}

// Must run before a new shield animation starts. Otherwise a hide still in progress would finish
// later and switch off a shield that has just been raised, and two tweens would fight over the
// same values.
void CarAbilityEffects::KillShieldTweens() {
    if (GameObject* s = shield.get()) Tweens::Kill(s->transform(), false);
    shieldScaleTween.Kill();
    shieldValueTween.Kill();
    shieldValueTween2.Kill();
}

void CarAbilityEffects::ShowShield() {
    GameObject* s = shield.get();
    // Already shown means nothing to do; restarting would shrink the bubble visibly. BreakShield
    // and HideShield clear this flag, so a new shield can appear while the old one is still
    // fading.
    if (!s || shieldShown) return;
    shieldShown = true;
    shieldWarning = 0.0f;
    KillShieldTweens();
    s->SetActive(true);
    s->transform()->SetLocalScale(shieldScale * 0.3f);
    // Grows from 30 percent and overshoots slightly before it settles, because of the OutBack
    // easing.
    shieldScaleTween = Tweens::Scale(s->transform(), shieldScale, shieldAppearTime).SetEase(Ease::OutBack);
    shieldAlpha = 0.0f;
    shieldFlash = 0.8f;
    // The bubble becomes opaque in 0.6 of the appear time while its flash takes 1.5 times as long
    // to fade, so a glow lingers after the shape is complete.
    shieldValueTween = Tweens::Value(0.0f, 1.0f, 0.6f * shieldAppearTime, [this](float v) { shieldAlpha = v; })
                           .SetLink(gameObject());
    shieldValueTween2 = Tweens::Value(0.8f, 0.0f, 1.5f * shieldAppearTime, [this](float v) { shieldFlash = v; })
                            .SetLink(gameObject());
}

void CarAbilityEffects::HideShield() {
    GameObject* s = shield.get();
    if (!s || !shieldShown) return;
    shieldShown = false;
    shieldWarning = 0.0f;
    KillShieldTweens();
    shieldScaleTween = Tweens::Scale(s->transform(), shieldScale * 0.85f, shieldHideTime).SetEase(Ease::InQuad);
    Ref<GameObject> ref = s;
    // Fades from the current opacity, not from 1, so hiding during the appearance does not make
    // the shield jump to full brightness.
    shieldValueTween = Tweens::Value(shieldAlpha, 0.0f, shieldHideTime, [this](float v) { shieldAlpha = v; })
                           .SetLink(gameObject())
                           .OnComplete([ref] {
                               if (GameObject* g = ref.get()) g->SetActive(false);
                           });
}

// Unlike HideShield this does not require the shield to be marked as shown, and it activates the
// object itself, so the burst plays even if the bubble was fading.
void CarAbilityEffects::BreakShield(const Vector3& hitPoint) {
    GameObject* s = shield.get();
    if (!s) return;
    shieldShown = false;
    shieldWarning = 0.0f;
    KillShieldTweens();
    s->SetActive(true);
    shieldFlash = 1.0f;
    shieldScaleTween = Tweens::Scale(s->transform(), shieldScale * 1.45f, 0.3f).SetEase(Ease::OutCubic);
    Ref<GameObject> ref = s;
    // Opacity and flash fall together over 0.3 s while the bubble swells to 1.45 times its size;
    // the object is switched off when the fade completes.
    shieldValueTween = Tweens::Value(1.0f, 0.0f, 0.3f, [this](float v) { shieldAlpha = shieldFlash = v; })
                           .SetLink(gameObject())
                           .OnComplete([ref] {
                               if (GameObject* g = ref.get()) g->SetActive(false);
                           });
    // Shards start around the bubble's centre, spread out with its size, while the white sparks
    // and the flash mark the point of contact.
    const Vector3 centre = s->transform()->position();
    EmitBurst(centre, 34, shardColor, 3.5f, 7.5f, 0.06f, 0.13f, 0.35f, 0.7f, 0.45f * glm::length(shieldScale));
    EmitBurst(hitPoint, 14, Color::white(), 4.0f, 9.0f, 0.04f, 0.08f, 0.15f, 0.35f, 0.1f);
    EmitFlash(hitPoint, shardColor, 1.6f);
}

// Runs after the frame's updates, so the values and the warning set by the controller are shown in
// the same frame.
void CarAbilityEffects::LateUpdate() {
    GameObject* s = shield.get();
    MeshRenderer* mr = shieldRenderer.get();
    if (!s || !mr || !s->activeInHierarchy()) return;
    // Works on a copy: the warning dims what is drawn without disturbing the value that the tweens
    // animate. At a warning of 1, an opacity of 1 drops to 0.2 in the dim half of each cycle.
    float alpha = shieldAlpha;
    // Flickers about six times a second before it switches off; it only ever dims.
    if (shieldWarning > 0.0f && std::sin(38.0f * Time::time()) <= 0.0f)
        alpha *= 1.0f - 0.8f * std::clamp(shieldWarning, 0.0f, 1.0f);
    shieldBlock.SetFloat(AlphaId(), alpha);
    shieldBlock.SetFloat(FlashId(), shieldFlash);
    mr->SetPropertyBlock(shieldBlock);
}

// ---- fly ----

void CarAbilityEffects::BuildThrusters() {
    // Four main jets sit under the corners of the body and two weaker ones at its sides, all
    // placed as shares of the measured size so that they fit different cars.
    const Vector3 c = CarLocalBounds.center, e = CarLocalBounds.extents;
    const float s = CarScale();
    struct Jet {
        const char* name;
        Vector3 pos;
        Quaternion rot;
        float rate, speed;
        bool core;
    };
    // Heights are counted up from the underside in half-heights: with a half-height of 0.3, the
    // lower jets sit 0.072 above it and the side jets 0.18.
    const float yUnder = c.y - e.y + 0.24f * e.y, ySide = c.y - e.y + 0.6f * e.y;
    const Quaternion down = Euler(90.0f, 0.0f, 0.0f);
    // The two numbers after each rotation scale the smoke's rate and speed; the last flag adds a
    // bright core and a narrower cone.
    const Jet jets[6] = {
        {"Jet Front Left", {c.x - 0.6f * e.x, yUnder, c.z + 0.55f * e.z}, down, 1.0f, 1.0f, true},
        {"Jet Front Right", {c.x + 0.6f * e.x, yUnder, c.z + 0.55f * e.z}, down, 1.0f, 1.0f, true},
        {"Jet Back Left", {c.x - 0.6f * e.x, yUnder, c.z - 0.55f * e.z}, down, 1.0f, 1.0f, true},
        {"Jet Back Right", {c.x + 0.6f * e.x, yUnder, c.z - 0.55f * e.z}, down, 1.0f, 1.0f, true},
        {"Jet Side Left", {c.x - e.x, ySide, c.z}, Euler(0.0f, -90.0f, 0.0f) * Euler(8.0f, 0.0f, 0.0f), 0.5f, 0.6f,
         false},
        {"Jet Side Right", {c.x + e.x, ySide, c.z}, Euler(0.0f, 90.0f, 0.0f) * Euler(8.0f, 0.0f, 0.0f), 0.5f, 0.6f,
         false},
    };
    for (const Jet& j : jets) {
        GameObject* go = GameObject::Create(j.name);
        go->transform()->SetParent(root.get(), false);
        go->transform()->SetLocalPosition(j.pos);
        go->transform()->SetLocalRotation(j.rot);
        // Rate times lifetime is the number of puffs alive in steady thrust, and a small margin is
        // added. A rate of 40 with a lifetime of 1.5 s gives 64 for a main jet and 34 for a side
        // jet.
        const int maxP = static_cast<int>(std::ceil(smokeRate * j.rate * smokeLifetime)) + 4;
        ParticleSystem* sm = CreateSystem("Smoke", go->transform(), maxP, smokeMaterial);
        // Smoke stays where it was released instead of turning and bobbing with the car; the
        // bright cores further down use local space because they belong to the nozzle.
        sm->main.simulationSpace = ParticleSystemSimulationSpace::World;
        sm->main.startLifetime = MinMaxCurve(smokeLifetime * 0.8f, smokeLifetime);
        const float top = s * smokeSpeed * j.speed;
        sm->main.startSpeed = MinMaxCurve(top * 0.85f, top);
        sm->main.startSize = MinMaxCurve(s * smokeSize * 0.8f, s * smokeSize);
        sm->main.startRotation = MinMaxCurve(0.0f, 2.0f * Mathf::PI);
        sm->main.startColor = MinMaxGradient(smokeColor);
        sm->shape.enabled = true;
        sm->shape.shapeType = ParticleSystemShapeType::Cone;
        sm->shape.angle = j.core ? 5.0f : 10.0f;
        sm->shape.radius = 0.05f * s;
        sm->limitVelocityOverLifetime.enabled = true;
        // Puffs leave fast and are then braked towards about a third of their top speed, which
        // makes the smoke billow instead of shooting away.
        sm->limitVelocityOverLifetime.limit = MinMaxCurve(0.35f * top);
        sm->limitVelocityOverLifetime.dampen = j.core ? 0.05f : 0.12f;
        // Carries the backward drift, which SetFlySmoke sets later from the world's speed.
        sm->velocityOverLifetime.enabled = true;
        sm->velocityOverLifetime.space = ParticleSystemSimulationSpace::World;
        sm->sizeOverLifetime.enabled = true;
        sm->sizeOverLifetime.size = MinMaxCurve(1.0f, AnimationCurve{{0.0f, 0.8f}, {0.3f, 1.7f}, {1.0f, 3.2f}});
        sm->colorOverLifetime.enabled = true;
        sm->colorOverLifetime.color = MinMaxGradient(Gradient({{Color::white(), 0.0f}, {Color(0.88f, 0.9f, 0.94f), 1.0f}},
                                                              {{0.4f, 0.0f}, {1.0f, 0.12f}, {0.75f, 0.6f}, {0.0f, 1.0f}}));
        thrusters.emplace_back(sm);
        // Kept at the same index as its thruster, since SetFlySmoke reads both lists side by side.
        thrusterRates.push_back(j.rate);
        if (!j.core) continue;
        // At the full rate of 45 per second and a lifetime of up to 0.14 s, about six core
        // particles are alive, so a limit of 10 is enough.
        ParticleSystem* cr = CreateSystem("Core", go->transform(), 10, nullptr);
        cr->main.simulationSpace = ParticleSystemSimulationSpace::Local;
        cr->main.startLifetime = MinMaxCurve(0.08f, 0.14f);
        cr->main.startSpeed = MinMaxCurve(s * 6.0f, s * 8.0f);
        cr->main.startSize = MinMaxCurve(s * 0.16f, s * 0.22f);
        cr->main.startColor = MinMaxGradient(jetCoreColor);
        cr->shape.enabled = true;
        cr->shape.shapeType = ParticleSystemShapeType::Cone;
        cr->shape.angle = 3.0f;
        cr->shape.radius = 0.02f;
        cr->colorOverLifetime.enabled = true;
        cr->colorOverLifetime.color = MinMaxGradient(Gradient(
            {{Color::white(), 0.0f}, {jetCoreColor, 0.4f}, {jetCoreColor, 1.0f}}, {{1.0f, 0.0f}, {0.7f, 0.5f}, {0.0f, 1.0f}}));
        ParticleSystemRenderer* rr = cr->renderer();
        rr->renderMode = ParticleSystemRenderMode::Stretch;
        rr->lengthScale = 2.0f;
        rr->velocityScale = 0.06f;
        jetCores.emplace_back(cr);
    }
}

void CarAbilityEffects::SetFlySmoke(float amount) {
    if (thrusters.empty()) return;
    // The car stays in place while the world moves towards it, so smoke has to be pushed back
    // along z to look left behind.
    const float drift = -(WorldSpeed() * smokeDrift);
    // Done before the early return below, so a change of world speed reaches the smoke even when
    // its rate stays the same. Changes up to 0.5 are ignored.
    if (std::fabs(drift - smokeDriftApplied) > 0.5f) {
        smokeDriftApplied = drift;
        for (auto& t : thrusters)
            if (ParticleSystem* ps = t.get()) ps->velocityOverLifetime.z = MinMaxCurve(drift);
    }
    const bool on = amount > 0.02f;
    const float rate = on ? smokeRate * amount : 0.0f;
    const ParticleSystem* first = thrusters[0].get();
    // Also compares the real play state of the first thruster, so that smoke is switched again if
    // it was stopped or started by something other than this method.
    if (std::fabs(rate - smokeEmission) < 1.0f && on == (smokeEmission > 0.0f) && first && first->isPlaying() == on)
        return;
    smokeEmission = rate;
    for (size_t i = 0; i < thrusters.size(); ++i) SetRate(thrusters[i].get(), rate * thrusterRates[i], on);
    // The cores follow the same strength: at 0.35, the most the controller sends without thrust,
    // they emit about 16 particles per second.
    for (auto& c : jetCores) SetRate(c.get(), on ? 45.0f * amount : 0.0f, on);
}

// Five oversized puffs from each thruster at once mark the take-off from the ground.
void CarAbilityEffects::FlyBlast() {
    EmitParams p;
    p.startSize = smokeSize * 2.5f * CarScale();
    p.startLifetime = smokeLifetime;
    for (auto& t : thrusters)
        if (ParticleSystem* ps = t.get()) ps->Emit(p, 5);
}

// ---- bursts ----

void CarAbilityEffects::BuildBursts() {
    // The limit of 120 holds a broken shield's 48 particles and a revive's 50 at the same time.
    ParticleSystem* b = CreateSystem("Burst", root.get(), 120, nullptr);
    b->main.simulationSpace = ParticleSystemSimulationSpace::World;
    b->main.gravityModifier = 1.2f;
    b->main.loop = false;
    // No steady emission: particles come solely from EmitBurst, and gravity then pulls them down.
    b->emission.enabled = false;
    b->sizeOverLifetime.enabled = true;
    b->sizeOverLifetime.size = MinMaxCurve(1.0f, AnimationCurve::Linear(0.0f, 1.0f, 1.0f, 0.0f));
    ParticleSystemRenderer* br = b->renderer();
    br->renderMode = ParticleSystemRenderMode::Stretch;
    br->lengthScale = 1.5f;
    br->velocityScale = 0.05f;
    burst = b;

    ParticleSystem* f = CreateSystem("Flash", root.get(), 4, nullptr);
    f->main.simulationSpace = ParticleSystemSimulationSpace::World;
    f->main.loop = false;
    f->emission.enabled = false;
    f->colorOverLifetime.enabled = true;
    f->colorOverLifetime.color =
        MinMaxGradient(Gradient({{Color::white(), 0.0f}, {Color::white(), 1.0f}}, {{1.0f, 0.0f}, {0.0f, 1.0f}}));
    f->sizeOverLifetime.enabled = true;
    // The flash swells from half to 1.3 times its size while it fades out.
    f->sizeOverLifetime.size = MinMaxCurve(1.0f, AnimationCurve::EaseInOut(0.0f, 0.5f, 1.0f, 1.3f));
    flash = f;
}

// Throws count particles outwards from a point, each with random speed, size and lifetime within
// the given ranges. A missing system or a count of zero or less emits nothing.
void CarAbilityEffects::EmitBurst(const Vector3& position, int count, const Color& color, float minSpeed,
                                  float maxSpeed, float minSize, float maxSize, float minLife, float maxLife,
                                  float radius) {
    ParticleSystem* b = burst.get();
    if (!b || count <= 0) return;
    // Half the world's speed is added towards the rear, so the fragments appear to fall behind the
    // car: at a speed of 20 they get -10 along z.
    const float back = -0.5f * WorldSpeed();
    for (int i = 0; i < count; ++i) {
        Vector3 d = Random::onUnitSphere();
        // Folds the lower half of the sphere upwards and keeps y between 0.2 and 1, so no fragment
        // is launched down into the road.
        d.y = std::fabs(d.y) * 0.8f + 0.2f;  // always upward
        const float len = glm::length(d);
        const Vector3 n = len > 0.00001f ? d / len : Vector3(0.0f);
        EmitParams p;
        // Starts on a shell around the point, up to about radius away, so that the fragments do
        // not all appear from one spot.
        p.position = position + d * radius;
        p.velocity = n * Random::Range(minSpeed, maxSpeed) + Vector3(0.0f, 0.0f, back);
        p.startSize = Random::Range(minSize, maxSize);
        p.startLifetime = Random::Range(minLife, maxLife);
        p.startColor = color;
        b->Emit(p, 1);
    }
}

// One large particle for 0.22 s. It trails the car more gently than the fragments, so it stays
// near the impact: at a speed of 20 it moves about 1.3 back.
void CarAbilityEffects::EmitFlash(const Vector3& position, const Color& color, float size) {
    ParticleSystem* f = flash.get();
    if (!f) return;
    EmitParams p;
    p.position = position;
    p.velocity = Vector3(0.0f, 0.0f, -0.3f * WorldSpeed());
    p.startSize = size;
    p.startLifetime = 0.22f;
    p.startColor = color;
    f->Emit(p, 1);
}

// Two layers make the hit: many fast coloured sparks and a few larger, slower white ones, with a
// flash bigger than the shield's.
void CarAbilityEffects::ReviveImpact(const Vector3& hitPoint) {
    EmitBurst(hitPoint, 40, sparkColor, 4.0f, 10.0f, 0.04f, 0.1f, 0.25f, 0.6f, 0.25f);
    EmitBurst(hitPoint, 10, Color::white(), 2.0f, 5.0f, 0.08f, 0.16f, 0.15f, 0.3f, 0.2f);
    EmitFlash(hitPoint, flashColor, 2.4f);
}

// Affects just the body renderers gathered in Build, so flames, smoke and shield stay visible
// while the car blinks. The last call of a blink must pass true, or the body stays hidden.
void CarAbilityEffects::SetBlink(bool visible) {
    for (auto& r : carRenderers)
        if (Renderer* rd = r.get(); rd && rd->enabled() != visible) rd->SetEnabled(visible);
}

// The tween callbacks capture this object, so they must not outlive it.
void CarAbilityEffects::OnDestroy() { KillShieldTweens(); }

}  // namespace rl
