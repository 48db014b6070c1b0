/*
 * Simulates particles on the CPU and works out the box they fill. Each frame LateUpdate passes a
 * scaled time step to Simulate, which emits new particles through EmitOne, then ages, moves and
 * removes them. Two flags steer this: playing_ lets the clock and emission run, and emitting_ ends
 * when a system that does not loop reaches its duration, while living particles carry on
 * regardless. Positions and velocities are kept in the simulation space, so local ones still need
 * simulationToWorld.
 */
#include "platform/render/particle_system.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system_renderer.h"

namespace rl {

namespace {
// Particles move after the game's own late updates, just before the frame is drawn.
[[maybe_unused]] const bool kOrderSet = (SetExecutionOrder<ParticleSystem>(32000), true);
constexpr int kParticleCap = 100000;
// Each system takes the next number as its seed, copies included, so two systems created together
// do not play the same sequence.
uint32_t g_seedCounter = 0x5eed;
}  // namespace

float MinMaxCurve::Evaluate(float t, float r) const {
    switch (mode) {
        case ParticleSystemCurveMode::Constant: return constantMax;
        // r blends between the two constants: 2 and 6 with r = 0.25 give 3.
        case ParticleSystemCurveMode::TwoConstants: return constantMin + (constantMax - constantMin) * r;
        case ParticleSystemCurveMode::Curve: return curve.Evaluate(t) * curveMultiplier;
    }
    return constantMax;
}

float MinMaxCurve::MaxValue() const {
    switch (mode) {
        case ParticleSystemCurveMode::Constant: return constantMax;
        case ParticleSystemCurveMode::TwoConstants: return std::max(constantMin, constantMax);
        case ParticleSystemCurveMode::Curve: {
            float m = 0.0f;
            for (const Keyframe& k : curve.keys()) m = std::max(m, k.value);
            return m * curveMultiplier;
        }
    }
    return constantMax;
}

Color MinMaxGradient::Evaluate(float t, float r) const {
    switch (mode) {
        case ParticleSystemGradientMode::Color: return colorMax;
        case ParticleSystemGradientMode::TwoColors: return Color::LerpUnclamped(colorMin, colorMax, r);
        case ParticleSystemGradientMode::Gradient: return gradient.Evaluate(t);
    }
    return colorMax;
}

ParticleSystem::ParticleSystem() : rng_(g_seedCounter++) {}

// Only the settings are carried over; the original's living particles are not.
ParticleSystem::ParticleSystem(const ParticleSystem& o)
    : Component(o), main(o.main), emission(o.emission), shape(o.shape), velocityOverLifetime(o.velocityOverLifetime),
      limitVelocityOverLifetime(o.limitVelocityOverLifetime), sizeOverLifetime(o.sizeOverLifetime),
      colorOverLifetime(o.colorOverLifetime), rng_(g_seedCounter++) {}

ParticleSystemRenderer* ParticleSystem::renderer() {
    if (!gameObject()) return nullptr;
    if (auto* r = GetComponent<ParticleSystemRenderer>()) return r;
    return gameObject()->AddComponent<ParticleSystemRenderer>();
}

void ParticleSystem::OnEnable() {
    // Called for its side effect: it adds a renderer to the object if there is none.
    renderer();
    if (main.playOnAwake) Play();
}

void ParticleSystem::LateUpdate() {
    // One step per frame even if something calls LateUpdate twice.
    if (lastFrame_ == Time::frameCount()) return;
    lastFrame_ = Time::frameCount();
    float dt = main.useUnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime();
    // A negative speed counts as 0, and Simulate ignores a zero step, so the particles stand
    // still.
    Simulate(dt * std::max(0.0f, main.simulationSpeed));
}

void ParticleSystem::Reserve() {
    // EmitOne relies on this clamp: it casts the limit to an unsigned type, where a negative
    // number would become huge.
    main.maxParticles = std::clamp(main.maxParticles, 0, kParticleCap);
    if (particles_.capacity() < static_cast<size_t>(main.maxParticles)) particles_.reserve(static_cast<size_t>(main.maxParticles));
}

void ParticleSystem::Play() {
    // Calling Play on a system that is already playing keeps its clock and only turns emission
    // back on.
    if (!playing_) {
        time_ = 0.0f;
        emitAccumulator_ = 0.0f;
    }
    playing_ = true;
    emitting_ = true;
    Reserve();
}

void ParticleSystem::Stop(ParticleSystemStopBehavior behavior) {
    playing_ = false;
    emitting_ = false;
    // Without the clear, particles already out live on, because the particle loop in Simulate does
    // not ask for playing_.
    if (behavior == ParticleSystemStopBehavior::StopEmittingAndClear) Clear();
}

void ParticleSystem::Clear() { particles_.clear(); }

Matrix4 ParticleSystem::simulationToWorld() const {
    // World particles are already stored in world coordinates.
    if (main.simulationSpace == ParticleSystemSimulationSpace::World || !transform()) return Matrix4(1.0f);
    return transform()->localToWorldMatrix();
}

void ParticleSystem::ShapePoint(Vector3& pos, Vector3& dir) {
    const float r = std::max(0.0f, shape.radius);
    const float thick = Mathf::Clamp01(shape.radiusThickness);
    switch (shape.shapeType) {
        case ParticleSystemShapeType::Cone: {
            float u = rng_.value() * 2.0f * Mathf::PI;
            float inner = 1.0f - thick;
            // The square root spreads points evenly over the ring's area instead of crowding the
            // centre. With thickness 0.5, f runs from 0.5 to 1; with thickness 0 it is 1, the rim.
            float f = std::sqrt(inner * inner + (1.0f - inner * inner) * rng_.value());
            float rr = r * f;
            pos = Vector3(rr * std::cos(u), rr * std::sin(u), 0.0f);
            // Particles from the rim leave at the full cone angle, the centre straight ahead.
            float tilt = Mathf::Clamp(shape.angle, 0.0f, 90.0f) * Mathf::Deg2Rad * (r > 0.0f ? f : rng_.value());
            // The cone opens along z: a tilt of 0 gives (0, 0, 1), and 90 degrees lies flat in the
            // xy plane.
            dir = Vector3(std::cos(u) * std::sin(tilt), std::sin(u) * std::sin(tilt), std::cos(tilt));
            break;
        }
        case ParticleSystemShapeType::Sphere:
        case ParticleSystemShapeType::Hemisphere: {
            dir = rng_.onUnitSphere();
            // Folds the lower half of the sphere onto the upper one.
            if (shape.shapeType == ParticleSystemShapeType::Hemisphere) dir.z = std::fabs(dir.z);
            // At full thickness the cube root fills the volume evenly; at thickness 0 each point
            // lies on the surface.
            float f = (1.0f - thick) + thick * std::cbrt(rng_.value());
            pos = dir * r * f;
            break;
        }
        case ParticleSystemShapeType::Circle: {
            float u = rng_.value() * 2.0f * Mathf::PI;
            float f = (1.0f - thick) + thick * std::sqrt(rng_.value());
            dir = Vector3(std::cos(u), std::sin(u), 0.0f);
            pos = dir * r * f;
            break;
        }
        case ParticleSystemShapeType::Box: {
            // The scale is the full edge length: 4 on an axis spans -2 to 2.
            pos = Vector3(rng_.value() - 0.5f, rng_.value() - 0.5f, rng_.value() - 0.5f) * shape.scale;
            dir = Vector3(0, 0, 1);
            break;
        }
    }
    // Replaces the direction only; the position within the shape stays.
    if (shape.randomDirection) dir = rng_.onUnitSphere();
}

void ParticleSystem::EmitOne(const EmitParams* params) {
    // At the limit new particles are dropped; old ones are not replaced.
    if (particles_.size() >= static_cast<size_t>(main.maxParticles)) return;
    // Place within the current cycle, from 0 to 1: time 7 with duration 5 gives 0.4. A zero
    // duration stays at 0 and avoids the division.
    const float cycle = main.duration > 0.0f ? std::fmod(time_, main.duration) / main.duration : 0.0f;
    Particle p;
    // Kept for the particle's whole life, so a value between two constants stays put instead of
    // flickering from step to step.
    p.random = rng_.value();

    Vector3 pos(0.0f), dir(0.0f, 0.0f, 1.0f);
    // An explicit position turns the shape off, including its direction, unless the caller asks
    // for both.
    bool wantShape = shape.enabled && (!params || !params->position || params->applyShapeToPosition);
    if (wantShape) ShapePoint(pos, dir);
    Vector3 vel = dir * main.startSpeed.Evaluate(cycle, rng_.value());

    const bool world = main.simulationSpace == ParticleSystemSimulationSpace::World;
    Transform* t = transform();
    if (world && t) {
        // The shape lives in the system's own space; world particles are placed once.
        Quaternion rot = t->rotation();
        // The given position is already in world space, so only the shape's offset is rotated.
        if (params && params->position) pos = *params->position + (wantShape ? rot * pos : Vector3(0.0f));
        else pos = t->TransformPoint(pos);
        vel = rot * vel;
    } else if (params && params->position) {
        pos = *params->position + (wantShape ? pos : Vector3(0.0f));
    }
    // Replaces the velocity after the rotation above, so the caller gives it in simulation space.
    if (params && params->velocity) vel = *params->velocity;

    p.position = pos;
    p.velocity = vel;
    p.startSize = params && params->startSize ? *params->startSize : main.startSize.Evaluate(cycle, rng_.value());
    p.startLifetime = params && params->startLifetime ? *params->startLifetime : main.startLifetime.Evaluate(cycle, rng_.value());
    p.startColor = params && params->startColor ? *params->startColor : main.startColor.Evaluate(cycle, rng_.value());
    p.rotation = params && params->rotation ? *params->rotation : main.startRotation.Evaluate(cycle, rng_.value());
    p.size = p.startSize;
    p.color = p.startColor;
    // A particle that could never be seen is not worth a slot.
    if (!(p.startLifetime > 0.0f)) return;
    // The lifetime is above zero here, which Simulate needs when it divides the age by it.
    particles_.push_back(p);
}

void ParticleSystem::Emit(int count) {
    Reserve();
    for (int i = 0; i < count; ++i) EmitOne(nullptr);
}

void ParticleSystem::Emit(const EmitParams& params, int count) {
    Reserve();
    for (int i = 0; i < count; ++i) EmitOne(&params);
}

void ParticleSystem::Simulate(float dt) {
    // Written as a negation so that NaN is refused along with zero and negative steps.
    if (!(dt > 0.0f) || !std::isfinite(dt)) return;
    Reserve();
    if (playing_) {
        time_ += dt;
        if (emitting_ && emission.enabled) {
            float cycle = main.duration > 0.0f ? std::fmod(time_, main.duration) / main.duration : 0.0f;
            // Fractions carry over between steps: a rate of 10 with steps of 0.05 adds 0.5 each
            // time, so one particle appears every second step.
            emitAccumulator_ += std::max(0.0f, emission.rateOverTime.Evaluate(cycle, rng_.value())) * dt;
            int n = static_cast<int>(emitAccumulator_);
            emitAccumulator_ -= static_cast<float>(n);
            // These particles also pass through the loop below, so they age and move by dt in this
            // same call.
            for (int i = 0; i < n; ++i) EmitOne(nullptr);
        }
        // Tested after emission, so the step that crosses the end still emits.
        if (!main.loop && time_ >= main.duration) emitting_ = false;
    }

    const bool world = main.simulationSpace == ParticleSystemSimulationSpace::World;
    Transform* t = transform();
    Quaternion rot = t ? t->rotation() : IdentityRotation();
    Vector3 g = gravity * main.gravityModifier;
    // Gravity is a world direction; local particles need it turned into the system's own axes.
    if (!world) g = glm::inverse(rot) * g;

    for (size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.age += dt;
        if (p.age >= p.startLifetime) {
            // Fills the gap with the last particle, so removal is cheap but order is not kept. The
            // index stays where it is, because the particle moved in has not been updated yet.
            p = particles_.back();
            particles_.pop_back();
            continue;
        }
        float life = p.age / p.startLifetime;
        p.velocity += g * dt;
        if (limitVelocityOverLifetime.enabled) {
            float speed = glm::length(p.velocity);
            float lim = std::max(0.0f, limitVelocityOverLifetime.limit.Evaluate(life, p.random));
            if (speed > lim && speed > 0.0f) {
                // The power makes damping independent of the frame rate: dampen 0.5 keeps half the
                // excess speed over 1/30 second, in one step or two. With limit 2 and speed 6,
                // that leaves 4.
                float keep = std::pow(1.0f - Mathf::Clamp01(limitVelocityOverLifetime.dampen), dt * 30.0f);
                p.velocity *= (lim + (speed - lim) * keep) / speed;
            }
        }
        Vector3 extra(0.0f);
        if (velocityOverLifetime.enabled) {
            // Added to the movement but not stored in p.velocity; otherwise it would build up with
            // each step.
            extra = Vector3(velocityOverLifetime.x.Evaluate(life, p.random), velocityOverLifetime.y.Evaluate(life, p.random),
                            velocityOverLifetime.z.Evaluate(life, p.random));
            bool moduleWorld = velocityOverLifetime.space == ParticleSystemSimulationSpace::World;
            if (moduleWorld != world) extra = world ? rot * extra : glm::inverse(rot) * extra;
        }
        p.position += (p.velocity + extra) * dt;
        // Computed from the start size each time, so the curve's factors do not multiply up.
        p.size = p.startSize * (sizeOverLifetime.enabled ? sizeOverLifetime.size.Evaluate(life, p.random) : 1.0f);
        p.color = sizeOverLifetime.enabled || colorOverLifetime.enabled
                      ? p.startColor * (colorOverLifetime.enabled ? colorOverLifetime.color.Evaluate(life, p.random)
                                                                  : Color::white())
                      : p.startColor;
        ++i;
    }
    // A finished system counts as playing until its last particle is gone.
    if (playing_ && !emitting_ && particles_.empty()) playing_ = false;
}

Bounds ParticleSystem::bounds() const {
    if (particles_.empty()) return {transform() ? transform()->position() : Vector3(0.0f), Vector3(0.0f)};
    Vector3 mn(Mathf::Infinity), mx(-Mathf::Infinity);
    for (const Particle& p : particles_) {
        // Half the size is added on each side, since the position is the particle's centre.
        float h = std::fabs(p.size) * 0.5f;
        mn = glm::min(mn, p.position - Vector3(h));
        mx = glm::max(mx, p.position + Vector3(h));
    }
    Bounds b = Bounds::FromMinMax(mn, mx);
    if (main.simulationSpace == ParticleSystemSimulationSpace::Local && transform())
        b = TransformBounds(b, transform()->localToWorldMatrix());
    return b;
}

// ---- renderer ----

ParticleSystem* ParticleSystemRenderer::system() const {
    if (!system_ && gameObject()) system_ = GetComponent<ParticleSystem>();
    return system_.get();
}

Bounds ParticleSystemRenderer::bounds() const {
    ParticleSystem* ps = system();
    if (!ps) return {transform() ? transform()->position() : Vector3(0.0f), Vector3(0.0f)};
    Bounds b = ps->bounds();
    if (renderMode == ParticleSystemRenderMode::Stretch) {
        // Stretched quads reach further than their size along their velocity.
        float grow = 0.0f;
        // The longest reach widens the box on all axes: size 1, lengthScale 3, speed 4 and
        // velocityScale 0.5 give 1 + 1 = 2.
        for (const Particle& p : ps->particles())
            grow = std::max(grow, std::fabs(p.size) * std::max(0.0f, lengthScale - 1.0f) * 0.5f +
                                      glm::length(p.velocity) * std::fabs(velocityScale) * 0.5f);
        b.extents += Vector3(grow);
    }
    return b;
}

}  // namespace rl
