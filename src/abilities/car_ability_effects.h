#pragma once
// Every visual effect of the abilities, built procedurally at the start of a run and sized
// to the selected car's body: blue nitro flames with a glow at each exhaust, the faceted
// shield bubble, smoke jets for flying, spark bursts and flashes, and the body's blinking.
#include <memory>
#include <vector>

#include "platform/core/color.h"
#include "platform/core/mathf.h"
#include "platform/core/object.h"
#include "platform/render/material_property_block.h"
#include "platform/render/mesh.h"
#include "platform/tween/tween.h"

namespace rl {

class Car;
class Material;
class MeshRenderer;
class ParticleSystem;
class Renderer;
class WorldGenerator;

class CarAbilityEffects final : public Component {
public:
    std::shared_ptr<Material> particleMaterial;
    std::shared_ptr<Material> shieldMaterial;
    std::shared_ptr<Material> smokeMaterial;
    Color flameCore{0.85f, 0.97f, 1.0f, 1.0f};
    Color flameMid{0.2f, 0.65f, 1.0f, 0.9f};
    Color flameTail{0.1f, 0.2f, 1.0f, 0.0f};
    float flameLength = 1.0f;
    float flameWidth = 0.3f;
    float exhaustHeight = 0.24f;
    float exhaustSpread = 0.27f;
    Vector3 shieldPadding{1.55f, 1.6f, 1.25f};
    float shieldAppearTime = 0.3f;
    float shieldHideTime = 0.25f;
    Color shardColor{1.0f, 0.8f, 0.2f, 1.0f};
    Color smokeColor{1.0f, 1.0f, 1.0f, 0.85f};
    float smokeRate = 40.0f;
    float smokeSize = 0.5f;
    float smokeSpeed = 9.0f;
    float smokeLifetime = 0.9f;
    float smokeDrift = 0.25f;
    Color jetCoreColor{0.55f, 0.8f, 1.0f, 1.0f};
    Color sparkColor{1.0f, 0.55f, 0.15f, 1.0f};
    Color flashColor{1.0f, 0.75f, 0.45f, 0.9f};
    // Exhaust points in the car's frame; the selected body's named exhausts when it has any,
    // else automatic ones on the rear bumper.
    std::vector<Vector3> exhausts;

    Ref<WorldGenerator> World;

    // Run-time state, public so tests can look.
    Ref<Car> car;
    Ref<Transform> root;
    std::vector<Ref<ParticleSystem>> flames, glows, thrusters, jetCores;
    std::vector<float> thrusterRates;
    Ref<ParticleSystem> burst, flash;
    Ref<GameObject> shield;
    Ref<MeshRenderer> shieldRenderer;
    MaterialPropertyBlock shieldBlock;
    Vector3 shieldScale{1.0f};
    float shieldAlpha = 0.0f, shieldFlash = 0.0f, shieldWarning = 0.0f;
    bool shieldShown = false;
    std::vector<Ref<Renderer>> carRenderers;
    float nitroEmission = 0.0f;
    float smokeEmission = 0.0f;
    float smokeDriftApplied = 0.0f;
    Bounds CarLocalBounds;

    float CarScale() const;

    void Build(Car* owner, bool nitro, bool shieldEnabled, bool anyAbility, bool fly);
    void NitroIgnite();
    void SetNitro(float amount);
    void ShowShield();
    void HideShield();
    void BreakShield(const Vector3& hitPoint);
    void SetShieldWarning(float amount) { shieldWarning = amount; }
    void ReviveImpact(const Vector3& hitPoint);
    void SetBlink(bool visible);
    void SetFlySmoke(float amount);
    void FlyBlast();
    void EmitBurst(const Vector3& position, int count, const Color& color, float minSpeed, float maxSpeed,
                   float minSize, float maxSize, float minLife, float maxLife, float radius);
    void EmitFlash(const Vector3& position, const Color& color, float size);

    void LateUpdate() override;
    void OnDestroy() override;

private:
    ParticleSystem* CreateSystem(const char* name, Transform* parent, int maxParticles,
                                 const std::shared_ptr<Material>& material);
    static void SetRate(ParticleSystem* system, float rate, bool on);
    void BuildFlames();
    void BuildShield();
    void BuildThrusters();
    void BuildBursts();
    void KillShieldTweens();
    float WorldSpeed() const;

    Tween shieldScaleTween, shieldValueTween, shieldValueTween2;
};

}  // namespace rl
