// Particle simulation: explicit emits, rates, lifetimes, spaces and the curves
// over a particle's life. No graphics device is needed.
#include <gtest/gtest.h>

#include "engine_fixture.h"
#include "platform/core/object.h"
#include "platform/core/time.h"
#include "platform/render/particle_system.h"
#include "platform/render/particle_system_renderer.h"

namespace rl::test {
namespace {

// Exercises particle simulation on the CPU and reads the results back as counts, positions,
// velocities and colours. Make builds a quiet system, a test switches on just the modules it
// examines, and particles enter through explicit emits or by playing the system. Time then
// advances either by Simulate on that one system or by Step, which runs engine frames and so also
// covers the time scale. Curves and gradients, which drive the values over a particle's life, are
// evaluated on their own at the end without the engine fixture.
class ParticleTest : public EngineTest {
protected:
    // Emission and shape start disabled, so the particle count and spawn positions come only from
    // what the test emits until it enables them.
    ParticleSystem* Make(bool world = true) {
        GameObject* go = GameObject::Create("Particles");
        auto* ps = go->AddComponent<ParticleSystem>();
        ps->main.playOnAwake = false;
        ps->main.simulationSpace = world ? ParticleSystemSimulationSpace::World : ParticleSystemSimulationSpace::Local;
        ps->emission.enabled = false;
        ps->shape.enabled = false;
        return ps;
    }
    // Leaves startColor at its default; tests that check colour or another size overwrite the
    // fields before emitting.
    static EmitParams At(const Vector3& pos, const Vector3& vel, float life = 1.0f) {
        EmitParams p;
        p.position = pos;
        p.velocity = vel;
        p.startLifetime = life;
        p.startSize = 1.0f;
        return p;
    }
};

TEST_F(ParticleTest, ExplicitEmitUsesTheGivenValuesAndMovesWithGravity) {
    ParticleSystem* ps = Make();
    ps->main.gravityModifier = 2.0f;
    EmitParams p = At({1, 2, 3}, {0, 0, 4});
    p.startColor = Color(1, 0, 0, 0.5f);
    p.startSize = 0.3f;
    ps->Emit(p, 1);
    ASSERT_EQ(ps->particleCount(), 1);
    // A reference into the system's own list, so the checks after Simulate read the moved
    // particle. It stays usable because nothing is emitted and the one-second life outlasts the
    // half-second step.
    const Particle& q = ps->particles()[0];
    EXPECT_EQ(q.position, Vector3(1, 2, 3));
    EXPECT_EQ(q.startColor, Color(1, 0, 0, 0.5f));
    EXPECT_FLOAT_EQ(q.size, 0.3f);
    ps->Simulate(0.5f);
    EXPECT_NEAR(q.velocity.y, -9.81f, 1e-3f);  // 2 x gravity for half a second
    // Gravity leaves z alone: 3 + 4 x 0.5 = 5. The fall in y is only bounded, since its exact size
    // depends on how the step is integrated.
    EXPECT_NEAR(q.position.z, 5.0f, 1e-4f);
    EXPECT_LT(q.position.y, 2.0f);
}

TEST_F(ParticleTest, ParticlesDieAtTheEndOfTheirLifetimeAndTheCapHolds) {
    ParticleSystem* ps = Make();
    ps->main.maxParticles = 5;
    ps->Emit(At({0, 0, 0}, {0, 0, 0}, 0.5f), 3);
    // Three slots of five are taken, so only two of these ten fit. After 0.6 s the three
    // short-lived ones are gone and these two remain; at 2.6 s they have passed their 2 s as well.
    ps->Emit(At({0, 0, 0}, {0, 0, 0}, 2.0f), 10);
    EXPECT_EQ(ps->particleCount(), 5);
    ps->Simulate(0.6f);
    EXPECT_EQ(ps->particleCount(), 2);
    ps->Simulate(2.0f);
    EXPECT_EQ(ps->particleCount(), 0);
    // A lifetime of zero (or a bad one) never takes a slot.
    ps->Emit(At({0, 0, 0}, {0, 0, 0}, 0.0f), 1);
    EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(ParticleTest, RateOverTimeEmitsOnlyWhilePlaying) {
    struct Case {
        float rate;
        float seconds;
        int expected;
    } cases[] = {{10.0f, 1.0f, 10}, {40.0f, 0.5f, 20}, {0.0f, 2.0f, 0}, {2.5f, 2.0f, 5}};
    for (const Case& c : cases) {
        ParticleSystem* ps = Make();
        ps->emission.enabled = true;
        ps->emission.rateOverTime = c.rate;
        // Far longer than the test runs, so no particle dies and the count equals the number
        // emitted.
        ps->main.startLifetime = 100.0f;
        ps->main.loop = true;
        ps->Play();
        // Small steps make the system carry fractions over: at rate 10 a step of 0.01 s is worth a
        // tenth of a particle. The tolerance of one allows for rounding in that sum.
        for (int i = 0; i < 100; ++i) ps->Simulate(c.seconds / 100.0f);
        EXPECT_NEAR(ps->particleCount(), c.expected, 1) << c.rate;
        ps->Stop();
        EXPECT_FALSE(ps->isPlaying());
        int before = ps->particleCount();
        ps->Simulate(1.0f);
        EXPECT_EQ(ps->particleCount(), before) << "stopped systems keep their particles but emit no more";
        ps->Stop(ParticleSystemStopBehavior::StopEmittingAndClear);
        EXPECT_EQ(ps->particleCount(), 0);
        // Playing again after a stop starts emitting again.
        ps->Play();
        ps->Simulate(1.0f);
        // The rate of 2.5 truncates to 2 here, and the tolerance accepts 1 to 3.
        EXPECT_NEAR(ps->particleCount(), int(c.rate), 1);
    }
}

TEST_F(ParticleTest, OneShotSystemStopsEmittingAfterItsDurationAndThenStops) {
    ParticleSystem* ps = Make();
    ps->emission.enabled = true;
    ps->emission.rateOverTime = 10.0f;
    ps->main.loop = false;
    ps->main.duration = 1.0f;
    ps->main.startLifetime = 0.5f;
    ps->Play();
    // Runs to 1.2 s: past the one-second duration, but before particles born near its end reach
    // their half-second life. The next loop runs to 2.2 s, when all have died and the system may
    // stop.
    for (int i = 0; i < 120; ++i) ps->Simulate(0.01f);
    EXPECT_FALSE(ps->isEmitting());
    EXPECT_TRUE(ps->isPlaying());  // its last particles still live
    for (int i = 0; i < 100; ++i) ps->Simulate(0.01f);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->isPlaying());
}

TEST_F(ParticleTest, SimulationSpaceDecidesWhetherParticlesFollowTheSystem) {
    struct Case {
        bool world;
        Vector3 expectedWorld;
    } cases[] = {{true, {0, 0, 0}}, {false, {10, 0, 0}}};
    for (const Case& c : cases) {
        ParticleSystem* ps = Make(c.world);
        ps->Emit(At({0, 0, 0}, {0, 0, 0}, 5.0f), 1);
        // Moving the system after the emit separates the spaces: a world particle stays at x = 0,
        // a local one is carried to x = 10.
        ps->transform()->SetPosition(Vector3(10, 0, 0));
        ps->Simulate(0.1f);
        Vector3 w = Vector3(ps->simulationToWorld() * Vector4(ps->particles()[0].position, 1.0f));
        EXPECT_NEAR(w.x, c.expectedWorld.x, 1e-4f) << (c.world ? "world" : "local");
        // With a single particle the centre of the bounds is the particle itself, and it is
        // expected in world space for both settings.
        EXPECT_NEAR(ps->bounds().center.x, c.expectedWorld.x, 1e-3f);
    }
}

TEST_F(ParticleTest, SizeAndColourFollowTheirCurvesOverLife) {
    ParticleSystem* ps = Make();
    ps->sizeOverLifetime.enabled = true;
    // The curve falls from 1 to 0 over normalised life and scales the start size: a quarter
    // through, 4 x 0.75 = 3; three quarters through, 4 x 0.25 = 1.
    ps->sizeOverLifetime.size = MinMaxCurve(1.0f, AnimationCurve::Linear(0, 1, 1, 0));
    ps->colorOverLifetime.enabled = true;
    ps->colorOverLifetime.color = MinMaxGradient(Gradient({{Color(1, 1, 1), 0}, {Color(1, 0, 0), 1}}, {{1, 0}, {0, 1}}));
    EmitParams p = At({0, 0, 0}, {0, 0, 0}, 2.0f);
    p.startSize = 4.0f;
    p.startColor = Color(1, 1, 1, 1);
    ps->Emit(p, 1);
    ps->Simulate(0.5f);  // a quarter of its life
    const Particle& q = ps->particles()[0];
    EXPECT_NEAR(q.size, 3.0f, 1e-4f);
    EXPECT_NEAR(q.color.g, 0.75f, 1e-4f);
    EXPECT_NEAR(q.color.a, 0.75f, 1e-4f);
    ps->Simulate(1.0f);  // three quarters
    EXPECT_NEAR(q.size, 1.0f, 1e-4f);
    EXPECT_NEAR(q.color.a, 0.25f, 1e-4f);
}

TEST_F(ParticleTest, LimitVelocityAndExtraWorldVelocity) {
    ParticleSystem* ps = Make();
    ps->limitVelocityOverLifetime.enabled = true;
    ps->limitVelocityOverLifetime.limit = 2.0f;
    ps->limitVelocityOverLifetime.dampen = 1.0f;  // clamp at once
    ps->velocityOverLifetime.enabled = true;
    ps->velocityOverLifetime.space = ParticleSystemSimulationSpace::World;
    ps->velocityOverLifetime.z = -3.0f;
    ps->Emit(At({0, 0, 0}, {10, 0, 0}, 5.0f), 1);
    ps->Simulate(1.0f);
    const Particle& q = ps->particles()[0];
    // The stored velocity is cut from 10 to 2 and excludes the extra -3 along z, which moves the
    // particle without being limited. Position x = 2 shows the limit applies before the move.
    EXPECT_NEAR(glm::length(q.velocity), 2.0f, 1e-3f);
    EXPECT_NEAR(q.position.x, 2.0f, 1e-3f);
    EXPECT_NEAR(q.position.z, -3.0f, 1e-3f);
}

TEST_F(ParticleTest, ConeShapeEmitsWithinItsAngleAlongLocalForward) {
    ParticleSystem* ps = Make();
    ps->shape.enabled = true;
    ps->shape.shapeType = ParticleSystemShapeType::Cone;
    ps->shape.angle = 10.0f;
    ps->shape.radius = 0.1f;
    ps->main.startSpeed = 5.0f;
    ps->main.startLifetime = 1.0f;
    ps->transform()->SetRotation(Euler(0, 90, 0));  // local forward is world +x
    // Emitting by count takes speed and lifetime from main and direction and position from the
    // shape. No Simulate follows, so the loop sees the particles as they were spawned.
    ps->Emit(200);
    ASSERT_EQ(ps->particleCount(), 200);
    for (const Particle& p : ps->particles()) {
        float angle = Angle(p.velocity, Vector3(1, 0, 0));
        // The extra hundredth of a degree absorbs floating-point rounding at the cone's edge.
        EXPECT_LE(angle, 10.01f);
        EXPECT_NEAR(glm::length(p.velocity), 5.0f, 1e-3f);
        EXPECT_LE(glm::length(p.position), 0.1001f);
    }
}

TEST_F(ParticleTest, EngineFramesSimulateInScaledTime) {
    ParticleSystem* ps = Make();
    ps->Emit(At({0, 0, 0}, {1, 0, 0}, 10.0f), 1);
    Step(30, 1.0f / 60.0f);
    float x = ps->particles()[0].position.x;
    // Thirty frames make half a second, so x should be near 0.5; the lower bound leaves room for a
    // few frames.
    EXPECT_GT(x, 0.4f);
    Time::SetTimeScale(0.0f);
    Step(30, 1.0f / 60.0f);
    EXPECT_FLOAT_EQ(ps->particles()[0].position.x, x);
    // The time scale is global, so it goes back to 1; the checks above do not abort the test, so
    // this line is reached even when they fail.
    Time::SetTimeScale(1.0f);
}

TEST_F(ParticleTest, SystemsGetARendererAndPlayOnAwake) {
    GameObject* go = GameObject::Create("Auto");
    auto* ps = go->AddComponent<ParticleSystem>();
    EXPECT_NE(go->GetComponent<ParticleSystemRenderer>(), nullptr);
    EXPECT_TRUE(ps->isPlaying());
    // Built inactive, then switched on, stopped and cleared: quiet until told.
    GameObject* quiet = GameObject::Create("Quiet");
    // Deactivating before adding the component lets playOnAwake be cleared before the object
    // wakes; on an active object the system is already playing when AddComponent returns.
    quiet->SetActive(false);
    auto* q = quiet->AddComponent<ParticleSystem>();
    q->main.playOnAwake = false;
    quiet->SetActive(true);
    q->Stop();
    q->Clear();
    Step(10);
    EXPECT_FALSE(q->isPlaying());
    EXPECT_EQ(q->particleCount(), 0);
}

TEST(ParticleCurves, CurvesAndGradientsEvaluate) {
    struct Case {
        AnimationCurve curve;
        float t, expected;
    } cases[] = {
        {AnimationCurve::Linear(0, 1, 1, 0), 0.25f, 0.75f},
        {AnimationCurve::Linear(0, 1, 1, 0), -1.0f, 1.0f},   // held before the first key
        {AnimationCurve::Linear(0, 1, 1, 0), 2.0f, 0.0f},    // and after the last
        {AnimationCurve::EaseInOut(0, 0.4f, 1, 1.3f), 0.5f, 0.85f},
        {AnimationCurve::EaseInOut(0, 0.4f, 1, 1.3f), 0.1f, 0.4f + 0.9f * 0.028f},
        {AnimationCurve::Constant(0, 1, 3.0f), 0.7f, 3.0f},
        {AnimationCurve(), 0.5f, 0.0f},
    };
    // The ease follows 3t² - 2t³: at t = 0.1 that is 0.03 - 0.002 = 0.028 of the 0.9 rise, and at
    // 0.5 exactly half, giving 0.85. A curve without keys evaluates to 0.
    for (const Case& c : cases) EXPECT_NEAR(c.curve.Evaluate(c.t), c.expected, 1e-4f) << c.t;
    AnimationCurve keyed;
    // Keys go in out of time order on purpose; evaluation must still find each one at its own
    // time.
    keyed.AddKey(1.0f, 0.15f);
    keyed.AddKey(0.0f, 0.7f);
    keyed.AddKey(0.3f, 1.0f);
    EXPECT_NEAR(keyed.Evaluate(0.0f), 0.7f, 1e-6f);
    EXPECT_NEAR(keyed.Evaluate(0.3f), 1.0f, 1e-6f);
    EXPECT_NEAR(keyed.Evaluate(1.0f), 0.15f, 1e-6f);

    // Colour and alpha keys have separate times. Alpha at 0.2 lies midway between 1 at 0 and 0.9
    // at 0.4, hence 0.95, and past the last key it holds at 0.
    Gradient g({{Color(1, 1, 1), 0.0f}, {Color(0.2f, 0.65f, 1), 0.35f}, {Color(0.1f, 0.2f, 1), 1.0f}}, {{1, 0}, {0.9f, 0.4f}, {0, 1}});
    EXPECT_NEAR(g.Evaluate(0.35f).r, 0.2f, 1e-5f);
    EXPECT_NEAR(g.Evaluate(0.2f).a, 0.95f, 1e-5f);
    EXPECT_NEAR(g.Evaluate(1.5f).a, 0.0f, 1e-5f);
    // Without keys a gradient gives opaque white, which leaves a colour unchanged when multiplied
    // in.
    Gradient empty({}, {});
    EXPECT_EQ(empty.Evaluate(0.5f), Color::white());
}

}  // namespace
}  // namespace rl::test
