#pragma once
// Particle systems built and configured at run time. Particles come from explicit
// Emit calls and, while playing, from a rate over time through an emitter shape.
// Live particles are simulated every frame (scaled time) whether or not the
// system is playing, so a stopped system lets its last particles fade out.
// Drawing is done by the ParticleSystemRenderer on the same object.
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/core/color.h"
#include "platform/core/mathf.h"
#include "platform/core/object.h"
#include "platform/core/random.h"
#include "platform/render/animation_curve.h"
#include "platform/render/gradient.h"
#include "platform/render/mesh.h"

namespace rl {

class ParticleSystemRenderer;

enum class ParticleSystemCurveMode { Constant, Curve, TwoConstants };
enum class ParticleSystemGradientMode { Color, Gradient, TwoColors };
enum class ParticleSystemSimulationSpace { Local, World };
enum class ParticleSystemScalingMode { Hierarchy, Local, Shape };
enum class ParticleSystemShapeType { Sphere, Hemisphere, Cone, Circle, Box };
enum class ParticleSystemStopBehavior { StopEmittingAndClear, StopEmitting };

// A value that is a constant, a random pick between two constants, or a curve
// over the particle's normalised age (or the system's cycle) times a multiplier.
struct MinMaxCurve {
    ParticleSystemCurveMode mode = ParticleSystemCurveMode::Constant;
    float constantMin = 0.0f;
    float constantMax = 0.0f;
    AnimationCurve curve;
    float curveMultiplier = 1.0f;

    MinMaxCurve() = default;
    MinMaxCurve(float constant) : constantMin(constant), constantMax(constant) {}
    MinMaxCurve(float min, float max) : mode(ParticleSystemCurveMode::TwoConstants), constantMin(min), constantMax(max) {}
    MinMaxCurve(float multiplier, AnimationCurve c)
        : mode(ParticleSystemCurveMode::Curve), curve(std::move(c)), curveMultiplier(multiplier) {}
    float constant() const { return constantMax; }
    // t: normalised time 0..1; random01: the particle's own random number.
    float Evaluate(float t, float random01) const;
    float MaxValue() const;
};

struct MinMaxGradient {
    ParticleSystemGradientMode mode = ParticleSystemGradientMode::Color;
    Color colorMin = Color::white();
    Color colorMax = Color::white();
    Gradient gradient;

    MinMaxGradient() = default;
    MinMaxGradient(const Color& c) : colorMin(c), colorMax(c) {}
    MinMaxGradient(const Color& a, const Color& b) : mode(ParticleSystemGradientMode::TwoColors), colorMin(a), colorMax(b) {}
    MinMaxGradient(Gradient g) : mode(ParticleSystemGradientMode::Gradient), gradient(std::move(g)) {}
    Color color() const { return colorMax; }
    Color Evaluate(float t, float random01) const;
};

struct Particle {
    Vector3 position{0.0f};   // in the simulation space
    Vector3 velocity{0.0f};
    Color startColor = Color::white();
    Color color = Color::white();  // current, after colour over lifetime
    float startSize = 1.0f;
    float size = 1.0f;             // current, after size over lifetime
    float rotation = 0.0f;         // radians
    float startLifetime = 1.0f;
    float age = 0.0f;
    float random = 0.0f;           // 0..1, fixed for the particle's life
};

// Values for Emit; the ones left empty come from the main module and the shape.
struct EmitParams {
    std::optional<Vector3> position;  // in the simulation space
    std::optional<Vector3> velocity;
    std::optional<float> startSize;
    std::optional<float> startLifetime;
    std::optional<Color> startColor;
    std::optional<float> rotation;    // radians
    bool applyShapeToPosition = false;  // offset the given position by the shape
};

class ParticleSystem final : public Component {
public:
    struct MainModule {
        float duration = 5.0f;
        bool loop = true;
        bool playOnAwake = true;
        MinMaxCurve startLifetime{5.0f};
        MinMaxCurve startSpeed{5.0f};
        MinMaxCurve startSize{1.0f};
        MinMaxCurve startRotation{0.0f};  // radians
        MinMaxGradient startColor{Color::white()};
        float gravityModifier = 0.0f;
        ParticleSystemSimulationSpace simulationSpace = ParticleSystemSimulationSpace::Local;
        float simulationSpeed = 1.0f;
        ParticleSystemScalingMode scalingMode = ParticleSystemScalingMode::Local;
        int maxParticles = 1000;
        bool useUnscaledTime = false;
    };
    struct EmissionModule {
        bool enabled = true;
        MinMaxCurve rateOverTime{10.0f};  // per second; a curve runs over the cycle
    };
    struct ShapeModule {
        bool enabled = true;
        ParticleSystemShapeType shapeType = ParticleSystemShapeType::Cone;
        float angle = 25.0f;   // cone half-angle, degrees
        float radius = 1.0f;
        float radiusThickness = 1.0f;  // 0 emits from the rim only, 1 from the whole volume
        Vector3 scale{1.0f};   // box size
        bool randomDirection = false;
    };
    struct VelocityOverLifetimeModule {
        bool enabled = false;
        MinMaxCurve x{0.0f}, y{0.0f}, z{0.0f};
        ParticleSystemSimulationSpace space = ParticleSystemSimulationSpace::Local;
    };
    struct LimitVelocityOverLifetimeModule {
        bool enabled = false;
        MinMaxCurve limit{1.0f};
        float dampen = 0.0f;  // share of the excess speed removed per 1/30 s
    };
    struct SizeOverLifetimeModule {
        bool enabled = false;
        MinMaxCurve size{1.0f};
    };
    struct ColorOverLifetimeModule {
        bool enabled = false;
        MinMaxGradient color{Color::white()};
    };

    ParticleSystem();
    ParticleSystem(const ParticleSystem& o);  // settings only; the copy starts empty

    MainModule main;
    EmissionModule emission;
    ShapeModule shape;
    VelocityOverLifetimeModule velocityOverLifetime;
    LimitVelocityOverLifetimeModule limitVelocityOverLifetime;
    SizeOverLifetimeModule sizeOverLifetime;
    ColorOverLifetimeModule colorOverLifetime;
    // Gravity the gravity modifier scales (world units per second squared).
    static inline Vector3 gravity{0.0f, -9.81f, 0.0f};

    void Play();
    void Stop(ParticleSystemStopBehavior behavior = ParticleSystemStopBehavior::StopEmitting);
    void Clear();
    void Emit(int count);
    void Emit(const EmitParams& params, int count);
    // Advances the simulation by dt seconds now (the engine does this every frame).
    void Simulate(float dt);

    bool isPlaying() const { return playing_; }
    bool isEmitting() const { return playing_ && emitting_; }
    bool isStopped() const { return !playing_ && particles_.empty(); }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    float time() const { return time_; }
    const std::vector<Particle>& particles() const { return particles_; }
    // World-space box around the live particles (sizes included).
    Bounds bounds() const;
    // The renderer on this object, added when missing.
    ParticleSystemRenderer* renderer();
    // Local-to-world matrix of the simulation space (identity for world space).
    Matrix4 simulationToWorld() const;

    void SetRandomSeed(uint32_t seed) { rng_.InitState(seed); }

protected:
    void OnEnable() override;
    void LateUpdate() override;

private:
    void EmitOne(const EmitParams* params);
    void ShapePoint(Vector3& position, Vector3& direction);
    void Reserve();

    std::vector<Particle> particles_;
    Rng rng_;
    float time_ = 0.0f;
    float emitAccumulator_ = 0.0f;
    bool playing_ = false;
    bool emitting_ = false;
    int lastFrame_ = -1;
};

}  // namespace rl
