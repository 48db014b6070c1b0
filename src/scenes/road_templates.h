#pragma once
// Templates of what the road carries, built in code as an editor would author them:
// traffic cars, obstacles and the score gate. Each is a template object (never awake);
// the road generator's pools clone them.
#include <memory>
#include <vector>

#include "platform/core/object.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"

namespace rl {

struct TrafficTuning;

// The lit material with vertex colours every road item draws with, and the flat dark
// material of their "Fake Shadow" objects (the shadows of traffic and gates on every tier).
std::shared_ptr<Material> RoadItemMaterial();
std::shared_ptr<Material> FakeShadowMaterial();
// Lamps that glow (unlit, vertex coloured, with emission for the bloom of the high tier):
// the traffic's tail lamps, and the lights on the gate posts' tops.
std::shared_ptr<Material> TailLampMaterial();
std::shared_ptr<Material> GateLampMaterial();
// The lamps let into the tube's road.
std::shared_ptr<Material> RoadLampMaterial();
// The soft patch those objects draw: one unit square on the ground (+y up), fading at its rim.
std::shared_ptr<Mesh> BlobShadowMesh();

// Hatchbacks, vans, trucks and buses in two paints each.
std::vector<GameObject*> BuildTrafficTemplates(const TrafficTuning& tuning);
// Barriers, cone rows and crate stacks.
std::vector<GameObject*> BuildObstacleTemplates();
// Two posts with mesh colliders and their fake shadows, and a box trigger between them.
GameObject* BuildGateTemplate();

// While one lives, new objects are made as templates.
struct TemplateScope {
    TemplateScope();
    ~TemplateScope();
    TemplateScope(const TemplateScope&) = delete;
    TemplateScope& operator=(const TemplateScope&) = delete;
};

}  // namespace rl
