#pragma once
// The endless tube road: two procedural pieces that slide towards the car, spin with
// its yaw, and are regenerated in front when the rear one falls behind.
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/mathf.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"
#include "world/traffic_clearance.h"

namespace rl {

class BasicMovement;
class Camera;
class Material;
class Mesh;

class WorldGenerator final : public Component {
public:
    struct ProceduralMeshBuffers {
        std::vector<Vector3> vertices;
        std::vector<Vector2> uvs;
        std::vector<uint32_t> triangles;
        std::unique_ptr<TrafficClearance> traffic;
    };
    struct AICarSurfaceData {
        const std::vector<Vector3>* vertices = nullptr;  // the piece's own buffer, not a copy
        const std::vector<Vector3>* normals = nullptr;   // as the mesh computed them
        int xCount = 0;
        int zCount = 0;
    };

    // Tuning, set by the scene.
    std::shared_ptr<Material> meshMaterial;
    float scale = 1.0f;
    Vector2 dimensions{10.0f, 40.0f};
    float perlinScale = 0.1f;
    float waveHeight = 1.0f;
    float offset = 0.0f;
    float randomness = 10.0f;
    float globalSpeed = 20.0f;
    int startTransitionLength = 5;
    Ref<BasicMovement> lampMovement;

    // State.
    std::vector<Vector3> beginPoints;
    Ref<GameObject> pieces[3];
    float baseSpeed = 0.0f;
    Ref<GameObject> currentCylinder;
    Event<Transform*> WorldPieceRecycling;

    void Awake() override;
    void Start() override;
    void LateUpdate() override;

    void SetSpeedScale(float scale);
    Transform* GetWorldPiece() const;
    TrafficClearance* GetTrafficClearance(const Transform* piece);
    bool TryGetNextAICarSurface(const Transform* currentPiece, Transform*& nextPiece, const std::vector<Vector3>*& vertices,
                                const std::vector<Vector3>*& normals, int& xCount, int& zCount) const;
    static Vector3 GetSurfaceForward(const std::vector<Vector3>& vertices, int x, int z, int zCount, const Vector3& surfaceUp);
    static bool IsRestrictedLane(int x, int xCount);
    static int Mod(int value, int modulo);

    int xCount() const { return static_cast<int>(dimensions.x); }
    int zCount() const { return static_cast<int>(dimensions.y); }
    float PieceLength() const { return dimensions.y * scale * Mathf::PI; }
    // Counts for tests and --stats.
    int piecesGenerated() const { return piecesGenerated_; }
    const AICarSurfaceData* SurfaceOf(const GameObject* piece) const;
    ProceduralMeshBuffers* BuffersOf(const GameObject* piece);

    // Fills the piece's buffers with the tube surface (vertices, uvs, triangles).
    void CreateShape(ProceduralMeshBuffers& buffers);

private:
    GameObject* CreateCylinder(GameObject* reusable);
    void UpdateSinglePiece(GameObject* piece);
    Routine SpawnItems(const std::vector<Vector3>* vertices, const std::vector<Vector3>* normals);
    Routine Recycle();
    void RunPendingSpawnToCompletion();

    std::optional<Routine> pendingItemSpawn;
    std::map<const GameObject*, AICarSurfaceData> aiCarSurfaces;
    std::map<const GameObject*, ProceduralMeshBuffers> meshBuffersByPiece;
    Ref<Camera> mainCamera;
    int piecesGenerated_ = 0;
};

}  // namespace rl
