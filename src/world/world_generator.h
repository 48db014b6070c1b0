#pragma once
// The endless tube road: two procedural pieces that slide towards the car, spin with
// its yaw, and are regenerated in front when the rear one falls behind.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/mathf.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"
#include "world/traffic_clearance.h"

namespace rl {

class AICar;
class GroundColorProgress;
class RoadPlayer;
class BasicMovement;
class Camera;
class Collider;
class Material;
class Mesh;
class MeshCollider;
class MeshRenderer;

class WorldGenerator final : public Component {
public:
    struct ProceduralMeshBuffers {
        std::vector<Vector3> vertices;
        std::vector<Vector2> uvs;
        std::vector<uint32_t> triangles;
        std::unique_ptr<TrafficClearance> traffic;
        // The lamps let into the road, drawn over it (no collider).
        std::vector<Vector3> lampVertices, lampNormals;
        std::vector<uint32_t> lampTriangles;
    };
    struct AICarSurfaceData {
        const std::vector<Vector3>* vertices = nullptr;  // the piece's own buffer, not a copy
        const std::vector<Vector3>* normals = nullptr;   // as the mesh computed them
        int xCount = 0;
        int zCount = 0;
    };

    // Coin placement plugs in here: the last step of a piece's population gets the piece's
    // surface and the hazard points (spawn vertices of the obstacles and traffic cars), and
    // the pickups of a piece go back before the piece is recycled.
    class CoinPlacement {
    public:
        virtual ~CoinPlacement() = default;
        virtual void InitializeCoinPool(WorldGenerator& generator) = 0;
        virtual void SpawnCoins(WorldGenerator& generator, Transform* piece, const std::vector<Vector3>& vertices,
                                const std::vector<Vector3>& normals, int xCount, int zCount,
                                const std::vector<Vector3>& hazardPoints) = 0;
        virtual void ReleaseForPiece(Transform* piece) = 0;
    };

    // What the pools keep of each instance they made, looked up once.
    struct TrackedItem {
        Ref<GameObject> gameObject;
        Ref<Transform> transform;
        int pool = -1;                 // index of its template's pool
        Vector3 originalScale{1.0f};
        std::vector<Ref<MeshRenderer>> renderers;
        std::vector<Ref<Collider>> colliders;
        // One slot per collider; made with the instance so placing it never allocates.
        std::vector<TrafficClearance::Body> trafficObstacles;
        Ref<AICar> car;
        bool isGate = false;
        bool isHazard = false;         // carries an Obstacle on itself or below
        int owner = -1;                // index into activeItemsByPiece, -1 while not placed
        bool inPool = false;           // on its pool's idle stack
    };
    struct ItemPool {
        Ref<GameObject> itemTemplate;
        std::vector<int> idle;         // indices into trackedItems
        int created = 0;
        int prewarmed = 0;
    };
    struct PieceItems {
        Ref<GameObject> piece;
        std::vector<int> items;        // in placement order
    };
    // Cost of the population steps and of driving the traffic, for --stats and benchmarks.
    struct SpawnCosts {
        double obstacleMs = 0, trafficMs = 0, coinMs = 0;
        double obstacleMaxMs = 0, trafficMaxMs = 0, coinMaxMs = 0;
        int populations = 0;
        long steps = 0;                // population steps run (up to three per piece)
        double driveMs = 0, driveMaxMs = 0;
        long driveFrames = 0;
        int mostLive = 0;
    };

    // Tuning, set by the scene.
    std::shared_ptr<Material> meshMaterial;
    // When set, a row of lamps is let into the road along the lanes nothing is placed on,
    // one lamp per row, drawn with this material.
    std::shared_ptr<Material> roadLampMaterial;
    float scale = 1.0f;
    Vector2 dimensions{10.0f, 40.0f};
    float perlinScale = 0.1f;
    float waveHeight = 1.0f;
    float offset = 0.0f;
    float randomness = 10.0f;
    // Units per second, the selected car's multiplier included: the scene works it out once
    // and hands the same figure to the traffic's speed cap.
    static constexpr float kDefaultSpeed = 31.0f;
    float globalSpeed = kDefaultSpeed;
    int startTransitionLength = 5;
    Ref<BasicMovement> lampMovement;

    // Spawning, set by the scene.
    std::vector<Ref<GameObject>> obstacles;
    std::vector<Ref<GameObject>> AICars;
    Ref<GameObject> gate;
    // The player's car, for the gates; found at the start when the scene leaves it empty.
    Ref<RoadPlayer> player;
    int obstacleSpawnCount = 25;
    int aiCarSpawnCount = 8;
    int maxObstacleSpawnCount = 70;
    int maxAICarSpawnCount = 40;
    float startSafeTime = 2.0f;
    int gateChance = 0;
    float aiCarSpawnSurfaceOffset = 0.05f;
    float obstaclePoolPieces = 2.2f;
    float aiCarPoolPieces = 4.5f;
    int itemSpawnFrames = 3;
    CoinPlacement* coinPlacement = nullptr;

    // State.
    std::vector<Vector3> beginPoints;
    Ref<GameObject> pieces[3];
    float baseSpeed = 0.0f;
    Ref<GameObject> currentCylinder;
    Event<Transform*> WorldPieceRecycling;
    Ref<Transform> pooledItemRoot;
    float startClearZ = -Mathf::Infinity;

    void Awake() override;
    void Start() override;
    void LateUpdate() override;

    void SetSpeedScale(float scale);
    Transform* GetWorldPiece() const;
    TrafficClearance* GetTrafficClearance(const Transform* piece);
    // Counts the traffic cars placed in this run, so each can take its turn in the lane-check
    // period from the order of play rather than from anything else in the scene.
    int NextTrafficSlot() { return trafficPlaced_++; }
    bool TryGetNextAICarSurface(const Transform* currentPiece, Transform*& nextPiece, const std::vector<Vector3>*& vertices,
                                const std::vector<Vector3>*& normals, int& xCount, int& zCount) const;
    static Vector3 GetSurfaceForward(const std::vector<Vector3>& vertices, int x, int z, int zCount, const Vector3& surfaceUp);
    static bool IsRestrictedLane(int x, int xCount);
    // The turn (degrees about the tube's axis) the road starts with, so that the lane under a
    // car at this world position is an ordinary one.
    float StartTurnDegrees(const Vector3& carPosition) const;
    static int Mod(int value, int modulo);

    // Item spawning and pools.
    static int ScaleCount(int startCount, int maxCount, float difficulty);
    void InitializeItemPool();
    void PrewarmItemPools();
    void ReleaseItemsForPiece(Transform* piece);
    void ReturnItemToPool(GameObject* instance);
    void TransferSpawnedItem(GameObject* instance, Transform* oldPiece, Transform* newPiece);
    int GetAICarSpawnLane(int x) const;
    // True when the box around the path from `from` to `to` (world space) is out of the
    // gameplay camera's view; only from difficulty 0.6 on, and never near the camera.
    bool IsTrafficPathOffscreen(const Vector3& from, const Vector3& to);
    Ref<Camera> gameplayCamera;
    // The ground tone, whose step is the difficulty; handed over by the scene. Empty (a
    // road built alone): difficulty 0 throughout.
    Ref<GroundColorProgress> groundTone;
    float Difficulty() const;

    // Pools and items, for tests, benchmarks and --stats.
    const std::vector<std::unique_ptr<TrackedItem>>& trackedItems() const { return trackedItems_; }
    const std::vector<ItemPool>& pooledItems() const { return pooledItems_; }
    const TrackedItem* Tracked(const GameObject* instance) const;
    // Items placed on a piece, in placement order (empty when it has none).
    int ItemCountOn(const Transform* piece) const;
    GameObject* ItemOn(const Transform* piece, int i) const;
    int LiveItemCount() const;
    const SpawnCosts& spawnCosts() const { return spawnCosts_; }
    // Time spent by traffic cars this frame; they add to it, the generator totals it.
    static void AddTrafficDriveTime(double ms) { trafficDriveMsThisFrame_ += ms; }
    const std::vector<Vector3>& hazardPoints() const { return hazardPoints_; }

    int xCount() const { return static_cast<int>(dimensions.x); }
    int zCount() const { return static_cast<int>(dimensions.y); }
    float PieceLength() const { return dimensions.y * scale * Mathf::PI; }
    // Counts for tests and --stats.
    int piecesGenerated() const { return piecesGenerated_; }
    const AICarSurfaceData* SurfaceOf(const GameObject* piece) const;
    ProceduralMeshBuffers* BuffersOf(const GameObject* piece);

    // Fills the piece's buffers with the tube surface (vertices, uvs, triangles).
    void CreateShape(ProceduralMeshBuffers& buffers);
    void ShareSeamNormals(Mesh& mesh);
    // Lays the piece's lamps on its surface (a child object, built the first time).
    void CreateRoadLamps(GameObject* piece, ProceduralMeshBuffers& buffers, const std::vector<Vector3>& normals);

private:
    GameObject* CreateCylinder(GameObject* reusable);
    void UpdateSinglePiece(GameObject* piece);
    Routine SpawnItems(const std::vector<Vector3>* vertices, const std::vector<Vector3>* normals);
    Routine Recycle();
    void RunPendingSpawnToCompletion();

    // Spawning.
    void SpawnObstacles(GameObject* piece, const std::vector<Vector3>& vertices, const std::vector<Vector3>& normals,
                        int count);
    void SpawnAICars(GameObject* piece, const std::vector<Vector3>* vertices, const std::vector<Vector3>* normals,
                     int count);
    void SpawnCoins(GameObject* piece, const std::vector<Vector3>& vertices, const std::vector<Vector3>& normals);
    bool TryGetUnusedSpawnVertex(int& x, int& z, int& index);
    bool InStartClearZone(const Transform* piece, const Vector3& local) const;
    bool CreateItem(GameObject* piece, MeshCollider* gateRoad, const std::vector<Vector3>& vertices,
                    const std::vector<Vector3>& normals, int x, int z, bool& hazard);
    bool CreateAICar(GameObject* piece, const std::vector<Vector3>* vertices, const std::vector<Vector3>* normals,
                     int x, int z, Vector3& spawnPoint);
    void AlignObstacleWithSurface(TrackedItem& item, const Transform* piece, const Vector3& local, const Vector3& up);
    void RegisterTrafficObstacle(TrackedItem& item, GameObject* piece);
    bool OverlapsPreviousPiece(const GameObject* piece, const TrafficClearance::Shape& shape, const AICar* self);
    const GameObject* PreviousPieceOf(const GameObject* piece) const;
    int GetPool(GameObject* itemTemplate);
    int AcquireItem(int pool, const std::vector<Ref<GameObject>>* alternatives);
    int CreatePooledInstance(int pool);
    void ApplyShadowStyle(TrackedItem& item);
    void ActivateItem(int item, GameObject* piece);
    int PieceEntry(const GameObject* piece, bool create);
    void PrewarmTemplates(const std::vector<Ref<GameObject>>& templates, int total);
    void TrackDriveCost();

    std::vector<std::unique_ptr<TrackedItem>> trackedItems_;
    std::unordered_map<const GameObject*, int> itemByInstance_;
    std::vector<ItemPool> pooledItems_;
    std::vector<PieceItems> activeItemsByPiece_;
    std::vector<uint8_t> usedVertices_, occupiedVertices_;
    std::vector<Vector3> hazardPoints_;
    Plane trafficViewPlanes[6];
    int trafficViewFrame = -1;
    SpawnCosts spawnCosts_;
    static inline double trafficDriveMsThisFrame_ = 0.0;

    std::optional<Routine> pendingItemSpawn;
    std::map<const GameObject*, AICarSurfaceData> aiCarSurfaces;
    std::map<const GameObject*, ProceduralMeshBuffers> meshBuffersByPiece;
    int piecesGenerated_ = 0;
    int trafficPlaced_ = 0;
};

}  // namespace rl
