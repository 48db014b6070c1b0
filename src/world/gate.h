#pragma once
// A score gate: two posts standing on the road with a box trigger between them. The
// generator places gates from a pool and asks each to seat its posts on the bumpy surface.
// The gate model's local x and y span the ground and its local z points up.
// Driving through scores 10 points once, told to the car (RoadPlayer::GatePassed). The road is fast and the trigger thin, so besides
// the trigger contact the gate checks after each frame whether the car crossed its plane
// within the opening and a margin.
#include <vector>

#include "platform/core/mathf.h"
#include "platform/core/object.h"

namespace rl {

class BoxCollider;
class MeshCollider;
class RoadPlayer;

class Gate final : public Component {
public:
    struct LocalPose {
        Vector3 position{0.0f};
        Quaternion rotation{1.0f, 0.0f, 0.0f, 0.0f};
    };
    struct GroundedPost {
        Ref<Transform> post;
        LocalPose restPose;
        Vector3 baseCenter{0.0f};  // bottom centre of the post's collider, in the post's space
        Ref<Transform> shadow;
        LocalPose shadowRestPose;
    };

    float crossingHeightMargin = 1.0f;
    float crossingSideMargin = 0.4f;
    bool addedScore = false;
    Ref<BoxCollider> trigger;
    // The car it scores for and checks crossings against; the generator hands it over.
    Ref<RoadPlayer> player;
    float lastCarOffsetZ = 0.0f;
    bool hasLastCarOffset = false;
    std::vector<GroundedPost> groundedPosts;
    bool groundedPostsCached = false;

    void Awake() override;
    void OnEnable() override;
    void OnTriggerEnter(Collider& other) override;
    void LateUpdate() override;

    // Scores the gate once per appearance.
    void AddScore();
    // The crossing check; public so its rules can be checked directly.
    void CheckCrossing();

    // Seats each post on `road`: tilted to the local slope and moved until the bottom of its
    // collider touches the surface. Every call starts from the designed poses.
    void AlignPostsToRoad(const MeshCollider* road, float rayLength);
    void CacheGroundedPosts();

    // The ray test against the road's own triangles, in world space: the mesh the collider
    // carries now, which the physics world may not have seen yet in the frame its piece was
    // regenerated (MeshCollider::RaycastMesh brings the collider's tree up to date first).
    static bool RaycastRoad(const MeshCollider* road, const Vector3& origin, const Vector3& direction, float length,
                            Vector3& point, Vector3& normal);
};

}  // namespace rl
