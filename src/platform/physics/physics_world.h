#pragma once
// The physics world as an engine module. Each physics step it pushes transforms moved by code
// into the simulation (kinematic bodies and static colliders follow their objects; static
// ones are teleported with zero velocity), runs the wheels and the step, writes dynamic bodies
// back into their transforms and then tells both objects of each contact about it.
//
// The app creates it as the "physics" backend; anything else (tests, tools) gets one on first
// use of a collider, body or query.
#include <cstdint>
#include <memory>

#include "platform/core/engine.h"

namespace rl {

class Collider;
class Rigidbody;
class WheelCollider;

class PhysicsWorld final : public EngineModule {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    const char* ModuleName() const override { return "physics"; }
    void PhysicsStep(float dt) override;
    void AfterRoutines() override;  // interpolated poses for the frame's late updates and render
    void SceneUnloaded() override;
    void Shutdown() override;

    // The live world, created and added to the engine on first use if the app made none.
    static PhysicsWorld& Get();
    static PhysicsWorld* Current();

    struct Stats {
        uint64_t steps = 0;
        double lastStepMs = 0.0;
        double totalStepMs = 0.0;
        double maxStepMs = 0.0;
        int bodies = 0;
        int colliders = 0;
        int contacts = 0;  // touching pairs after the last step
    };
    const Stats& stats() const;

    // Called by components.
    void Register(Collider* c);
    void Unregister(Collider* c);
    void Register(Rigidbody* rb);
    void Unregister(Rigidbody* rb);

    struct Impl;
    Impl& impl() { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace rl
