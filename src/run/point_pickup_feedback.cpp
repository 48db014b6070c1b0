/*
 * Plays the celebration for a passed gate: a burst of sparks and a flash at the car, streaks
 * across the HUD, and a kick and shake of the camera. Start clamps the settings and builds the
 * particle systems and the streak pool once; PlayGate then reuses them for each gate. The particle
 * systems run by themselves after Emit, while Update moves the streaks by hand from the flight
 * records that PlaySpeedLines fills. A missing camera, canvas, car or particle system drops or
 * simplifies its own part and leaves the rest playing.
 */
#include "run/point_pickup_feedback.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "car/camera_follow.h"
#include "car/car.h"
#include "car/speed_lines.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/render/material.h"
#include "platform/render/particle_system.h"
#include "platform/render/particle_system_renderer.h"
#include "platform/render/texture.h"
#include "platform/tween/ease.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "run/game_manager.h"
#include "world/world_generator.h"

namespace rl {

namespace {
float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
}  // namespace

void PointPickupFeedback::Start() {
    if (!particleMaterial)
        Log::Warning(
            "PointPickupFeedback: particle material is missing. Run Roadloom > Effects > Install Point Pickup Effect.");
    // Clamped before anything is built, since the pool is sized from speedLineCount. The floor on
    // speedLineTime also keeps the divisions in Fly away from zero.
    gateSparks = std::max(0, gateSparks);
    gateFlashSize = std::max(0.0f, gateFlashSize);
    shakeTime = std::max(0.0f, shakeTime);
    speedLineCount = std::max(0, speedLineCount);
    speedLineTime = std::max(0.05f, speedLineTime);
    BuildParticles();
    BuildSpeedLines();
}

void PointPickupFeedback::OnDestroy() { lineTexture.reset(); }

void PointPickupFeedback::PlayGate() {
    EmitGateBurst(CarCenter());
    PlaySpeedLines();
    if (CameraFollow* cam = cameraFollow.get()) {
        cam->KickFov(fovPunch);
        if (shakeStrength > 0.0f) cam->Shake(shakeStrength, shakeTime);
    }
}

// Without a manager or a car the burst falls back to this object's own position.
Vector3 PointPickupFeedback::CarCenter() const {
    const GameManager* gm = manager.get();
    const Car* car = gm ? gm->car.get() : nullptr;
    if (!car) return transform()->position();
    return car->transform()->position() + Vector3(0.0f, 1.0f, 0.0f) * burstHeight;
}

Vector3 PointPickupFeedback::WorldDrift(float amount) const {
    const GameManager* gm = manager.get();
    const WorldGenerator* gen = gm ? gm->worldGenerator.get() : nullptr;
    if (!gen) return Vector3(0.0f);
    // A share of the road's speed along negative z: at globalSpeed 20, an amount of 0.45 gives
    // sparks a drift of 9, and 0.3 gives the flash 6.
    return Vector3(0.0f, 0.0f, -1.0f) * gen->globalSpeed * amount;
}

void PointPickupFeedback::EmitGateBurst(const Vector3& center) {
    ParticleSystem* s = sparks.get();
    if (!s) return;
    const Vector3 drift = WorldDrift(0.45f);
    for (int i = 0; i < gateSparks; ++i) {
        // Spreads the sparks evenly round a circle, with a little jitter to hide the pattern. With
        // 12 sparks they sit about 0.52 radians apart, each moved by up to 0.15.
        const float theta =
            Mathf::PI * 2.0f * static_cast<float>(i) / static_cast<float>(gateSparks) + rng.Range(-0.15f, 0.15f);
        // The upward part is at least 0.35, so every spark starts out rising and the vector can't
        // have zero length when normalised.
        const Vector3 dir = glm::normalize(Vector3(std::cos(theta), rng.Range(0.35f, 1.0f), 0.6f * std::sin(theta)));
        EmitParams p;
        p.position = center + dir * 0.4f;
        p.velocity = drift + dir * rng.Range(5.0f, 9.0f);
        p.startSize = rng.Range(0.1f, 0.2f);
        p.startLifetime = rng.Range(0.45f, 0.75f);
        // Sparks 0, 5, 10 and so on are white among the gate colour.
        p.startColor = i % 5 == 0 ? Color::white() : gateColor;
        s->Emit(p, 1);
    }
    ParticleSystem* f = flash.get();
    if (f && gateFlashSize > 0.0f) {
        EmitParams p;
        p.position = center;
        p.velocity = WorldDrift(0.3f);
        p.startSize = gateFlashSize;
        p.startLifetime = 0.22f;
        p.startColor = flashColor;
        f->Emit(p, 1);
    }
}

void PointPickupFeedback::BuildParticles() {
    GameObject* root = GameObject::Create("Gate Pickup Effects");
    root->transform()->SetParent(transform(), false);
    ParticleSystem* s = CreateSystem("Gate Sparks", root->transform(), 64);
    s->main.gravityModifier = 1.4f;
    s->sizeOverLifetime.enabled = true;
    // Each spark shrinks to nothing over its life, so it doesn't vanish at full size.
    s->sizeOverLifetime.size = MinMaxCurve(1.0f, AnimationCurve::Linear(0.0f, 1.0f, 1.0f, 0.0f));
    ParticleSystemRenderer* sr = s->renderer();
    sr->renderMode = ParticleSystemRenderMode::Stretch;
    sr->lengthScale = 1.5f;
    sr->velocityScale = 0.05f;
    sparks = s;

    ParticleSystem* f = CreateSystem("Gate Flash", root->transform(), 4);
    f->colorOverLifetime.enabled = true;
    f->colorOverLifetime.color =
        MinMaxGradient(Gradient({{Color::white(), 0.0f}, {Color::white(), 1.0f}}, {{1.0f, 0.0f}, {0.0f, 1.0f}}));
    f->sizeOverLifetime.enabled = true;
    // The flash grows as it fades: a gateFlashSize of 2 starts at 0.8 and ends at 2.6.
    f->sizeOverLifetime.size = MinMaxCurve(1.0f, AnimationCurve::EaseInOut(0.0f, 0.4f, 1.0f, 1.3f));
    flash = f;
}

ParticleSystem* PointPickupFeedback::CreateSystem(const char* name, Transform* parent, int maxParticles) {
    GameObject* go = GameObject::Create(name);
    // Kept inactive until it is configured, so that playOnAwake is already off when the system
    // first wakes.
    go->SetActive(false);
    go->transform()->SetParent(parent, false);
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->main.playOnAwake = false;
    ps->main.loop = false;
    ps->main.duration = 1.0f;
    ps->main.maxParticles = maxParticles;
    // Emitted positions and velocities are in world space, so particles in flight don't follow
    // this object.
    ps->main.simulationSpace = ParticleSystemSimulationSpace::World;
    // With shape and emission off, particles come only from the Emit calls, which set position and
    // velocity themselves.
    ps->shape.enabled = false;
    ps->emission.enabled = false;
    ParticleSystemRenderer* r = ps->renderer();
    if (particleMaterial) r->SetSharedMaterial(particleMaterial);
    r->shadowCastingMode = ShadowCastingMode::Off;
    r->receiveShadows = false;
    go->SetActive(true);
    ps->Stop(ParticleSystemStopBehavior::StopEmittingAndClear);
    ps->Clear();
    return ps;
}

uint8_t PointPickupFeedback::LineTextureAlpha(int r, int k) { return SpeedLines::StreakAlpha(r, k); }

void PointPickupFeedback::BuildSpeedLines() {
    RectTransform* canvas = hudCanvas.get();
    if (!canvas || speedLineCount <= 0) return;
    // Flight i belongs to line i; PlaySpeedLines and Fly rely on the two lists sharing this index.
    flights.assign(static_cast<size_t>(speedLineCount), Flight{});
    SpeedLines::BuildStreakPool(canvas, drawUnder.get(), "Gate Speed Lines", "Line", speedLineCount,
                                SpeedLines::MakeStreakSprite("Gate Speed Line", lineTexture), lines);
}

void PointPickupFeedback::PlaySpeedLines() {
    RectTransform* canvas = hudCanvas.get();
    if (lines.empty() || !canvas) return;
    const Rect r = canvas->rect();
    const float halfW = r.width * 0.5f, halfH = r.height * 0.5f;
    // Each line gets its own slice of the circle. With 12 lines a slice is 30 degrees and the
    // jitter at most 12 either way, so neighbours stay at least 6 degrees apart.
    const float step = 360.0f / static_cast<float>(lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        Image* img = lines[i].get();
        if (!img) continue;
        // A line still flying from the last gate starts again from the beginning.
        Flight& f = flights[i];
        const float angle = step * static_cast<float>(i) + rng.Range(-0.4f * step, 0.4f * step);
        const float inner = rng.Range(speedLineInner, std::min(speedLineInner + 0.25f, 1.0f));
        f.delay = rng.Range(0.0f, 0.06f);
        f.time = 0.0f;
        f.flying = true;
        const float rad = angle * Mathf::Deg2Rad;
        // Scaling by half the width and half the height puts the starts on an ellipse that fits
        // the canvas. On a canvas 1000 wide, a line at angle 0 with inner 0.6 flies from x 300 to
        // 575, past the edge at 500.
        f.from = Vector2(inner * halfW * std::cos(rad), inner * halfH * std::sin(rad));
        f.to = Vector2((inner + 0.55f) * halfW * std::cos(rad), (inner + 0.55f) * halfH * std::sin(rad));
        RectTransform* rt = img->rectTransform();
        rt->SetAnchoredPosition(f.from);
        rt->transform()->SetLocalRotation(Euler(0.0f, 0.0f, angle));
        rt->SetSizeDelta(Vector2(speedLineLength * rng.Range(0.7f, 1.25f), speedLineThickness * rng.Range(0.7f, 1.3f)));
        rt->transform()->SetLocalScale(Vector3(0.2f, 1.0f, 1.0f));
        // Fully transparent, because the line is active through its delay and Fly leaves it
        // untouched until that is over.
        img->SetColor(Color(speedLineColor.r, speedLineColor.g, speedLineColor.b, 0.0f));
        img->gameObject()->SetActive(true);
    }
}

void PointPickupFeedback::Update() {
    const float dt = Time::deltaTime();
    for (size_t i = 0; i < flights.size(); ++i)
        if (flights[i].flying) Fly(i, dt);
}

// The flight: after its delay the line moves out (out-cubic), stretches (out-quad) and
// fades in over the first fifth; from 45 % of the flight it fades out (in-quad).
void PointPickupFeedback::Fly(size_t i, float dt) {
    Flight& f = flights[i];
    Image* img = i < lines.size() ? lines[i].get() : nullptr;
    // Ends the flight of a line whose image is gone, so Update stops calling for it.
    if (!img) {
        f.flying = false;
        return;
    }
    f.time += dt;
    const float T = speedLineTime;
    const float t = f.time - f.delay;
    if (t < 0.0f) return;
    RectTransform* rt = img->rectTransform();
    const float move = EvaluateEase(Ease::OutCubic, Clamp01(t / T));
    rt->SetAnchoredPosition(f.from + (f.to - f.from) * move);
    // Stretching takes only the first half of the flight, from 0.2 to 1.3 of the line's length;
    // the movement goes on to the end.
    const float stretch = EvaluateEase(Ease::OutQuad, Clamp01(t / (T * 0.5f)));
    rt->transform()->SetLocalScale(Vector3(0.2f + (1.3f - 0.2f) * stretch, 1.0f, 1.0f));
    const float peak = speedLineColor.a;
    float alpha = peak * Clamp01(t / (T * 0.2f));
    // With T at 0.5 the line is at its peak from 0.1 to 0.225 seconds. At 0.3625 the fade is half
    // way, in-quad gives 0.25, and three quarters of the peak remain.
    if (t >= T * 0.45f) alpha = peak * (1.0f - EvaluateEase(Ease::InQuad, Clamp01((t - T * 0.45f) / (T * 0.55f))));
    img->SetColor(Color(speedLineColor.r, speedLineColor.g, speedLineColor.b, alpha));
    // The clamped fade has already reached zero here, so switching the object off causes no
    // visible jump. It waits in the pool for the next gate.
    if (t >= T) {
        f.flying = false;
        img->gameObject()->SetActive(false);
    }
}

}  // namespace rl
