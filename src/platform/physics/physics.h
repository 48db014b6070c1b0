#pragma once
// World-wide physics settings and queries. Queries fill caller buffers and never allocate;
// they see the world as of the last physics step (or the last SyncTransforms call), plus
// any collider that has been enabled since.
#include "platform/core/mathf.h"
#include "platform/physics/layer_mask.h"
#include "platform/physics/raycast_hit.h"

namespace rl {

class Collider;

class Physics {
public:
    static constexpr int kAllLayers = -1;
    static constexpr int kIgnoreRaycastLayer = 1 << 2;
    static constexpr int kDefaultRaycastLayers = ~kIgnoreRaycastLayer;
    static constexpr float kMaxQueryDistance = 100000.0f;  // "infinite" rays stop here

    static Vector3 gravity();
    static void SetGravity(const Vector3& g);
    // Whether queries with UseGlobal hit trigger colliders (default true).
    static bool queriesHitTriggers();
    static void SetQueriesHitTriggers(bool hit);

    // Closest hit along a ray.
    static bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                        float maxDistance = Mathf::Infinity, int layerMask = kDefaultRaycastLayers,
                        QueryTriggerInteraction qti = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = Mathf::Infinity,
                        int layerMask = kDefaultRaycastLayers,
                        QueryTriggerInteraction qti = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance = Mathf::Infinity,
                        int layerMask = kDefaultRaycastLayers,
                        QueryTriggerInteraction qti = QueryTriggerInteraction::UseGlobal);
    // Every collider on the ray, one hit each (its nearest), nearest first; at most `capacity`.
    static int RaycastNonAlloc(const Vector3& origin, const Vector3& direction, RaycastHit* results, int capacity,
                               float maxDistance = Mathf::Infinity, int layerMask = kDefaultRaycastLayers,
                               QueryTriggerInteraction qti = QueryTriggerInteraction::UseGlobal);
    static int RaycastNonAlloc(const Ray& ray, RaycastHit* results, int capacity, float maxDistance = Mathf::Infinity,
                               int layerMask = kDefaultRaycastLayers,
                               QueryTriggerInteraction qti = QueryTriggerInteraction::UseGlobal);

    // Sweeps of a box / sphere. Colliders the shape overlaps where it starts are reported with
    // distance 0, point (0,0,0) and normal -direction, before the swept hits (nearest first).
    static int BoxCastNonAlloc(const Vector3& center, const Vector3& halfExtents, const Vector3& direction,
                               RaycastHit* results, int capacity, const Quaternion& orientation = IdentityRotation(),
                               float maxDistance = Mathf::Infinity, int layerMask = kDefaultRaycastLayers,
                               QueryTriggerInteraction qti = QueryTriggerInteraction::UseGlobal);
    static bool BoxCast(const Vector3& center, const Vector3& halfExtents, const Vector3& direction, RaycastHit& hit,
                        const Quaternion& orientation = IdentityRotation(), float maxDistance = Mathf::Infinity,
                        int layerMask = kDefaultRaycastLayers,
                        QueryTriggerInteraction qti = QueryTriggerInteraction::UseGlobal);
    static int SphereCastNonAlloc(const Vector3& origin, float radius, const Vector3& direction, RaycastHit* results,
                                  int capacity, float maxDistance = Mathf::Infinity,
                                  int layerMask = kDefaultRaycastLayers,
                                  QueryTriggerInteraction qti = QueryTriggerInteraction::UseGlobal);
    static bool SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                           float maxDistance = Mathf::Infinity, int layerMask = kDefaultRaycastLayers,
                           QueryTriggerInteraction qti = QueryTriggerInteraction::UseGlobal);

    // Colliders touching or inside a sphere / box; at most `capacity`.
    static int OverlapSphereNonAlloc(const Vector3& position, float radius, Collider** results, int capacity,
                                     int layerMask = kAllLayers,
                                     QueryTriggerInteraction qti = QueryTriggerInteraction::UseGlobal);
    static int OverlapBoxNonAlloc(const Vector3& center, const Vector3& halfExtents, Collider** results, int capacity,
                                  const Quaternion& orientation = IdentityRotation(), int layerMask = kAllLayers,
                                  QueryTriggerInteraction qti = QueryTriggerInteraction::UseGlobal);

    // The point of `collider`, placed at (position, rotation), nearest to `point`.
    static Vector3 ClosestPoint(const Vector3& point, const Collider* collider, const Vector3& position,
                                const Quaternion& rotation);

    // Pairs and layers that neither collide nor report contacts.
    static void IgnoreCollision(Collider* a, Collider* b, bool ignore = true);
    static bool GetIgnoreCollision(const Collider* a, const Collider* b);
    static void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layer1, int layer2);
    // Layers that a collider on `layer` collides with.
    static int GetLayerCollisionMask(int layer);

    // Pushes every moved transform into the physics world now, so queries see it.
    static void SyncTransforms();
    // Gravity, trigger policy, the layer matrix and the game's layer names back to defaults.
    static void ResetSettings();
};

}  // namespace rl
