/*
 * Builds, moves and recycles the pieces of the tube road. Start makes two pieces end to end and
 * fills them with items at once; after that LateUpdate watches the front one and starts Recycle,
 * which rebuilds the rear piece ahead of it. CreateCylinder does the building for both paths: it
 * shapes the surface, joins the normals, lays the lamps and leaves a population routine in
 * pendingItemSpawn. That slot holds one routine, so it is drained before another piece is built.
 * The end row kept in beginPoints and the noise offset carry over from piece to piece, so pieces
 * must be built in road order.
 */
#include "world/world_generator.h"

#include <cstdio>

#include "platform/core/app.h"
#include "platform/core/log.h"
#include "profile/player_profile.h"
#include "platform/physics/mesh_collider.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/mesh_renderer.h"
#include "world/basic_movement.h"
#include "world/road_player.h"
#include "services/game_services.h"

namespace rl {

namespace {
// One line in --stats about the road of whatever run is live at exit; added once per process.
void ReportRoadInStats() {
    // A static's initialiser runs once per process, so later generators add no second line. The
    // reporter captures nothing and looks the generator up when it is called, so it never holds a
    // pointer to one from an earlier run.
    static const bool added = [] {
        Application::AddStatsReporter([] {
            WorldGenerator* g = GameObject::FindFirstObjectByType<WorldGenerator>();
            if (!g) return std::string("road: none");
            int live = 0;
            // Pieces are counted by the name CreateCylinder gives them; the two strings must stay
            // the same.
            Engine::ForEachObject([&](GameObject* go) { live += go->name == "World piece"; });
            const RunSummaryData& run = Services().profile().CurrentRun();
            char buf[200];
            // The last figure is a cross-check on the distance: 20 s at 31 m/s gives 620 m. It
            // uses the speed of the moment, so a run whose speed was scaled on the way will not
            // match it exactly.
            std::snprintf(buf, sizeof buf,
                          "road: %d pieces live, %d generated; run %.1f m in %.2f s at %.2f m/s (speed x time %.1f m)",
                          live, g->piecesGenerated(), run.distance, run.durationSeconds, g->globalSpeed,
                          g->globalSpeed * run.durationSeconds);
            return std::string(buf);
        });
        return true;
    }();
    (void)added;
}
}  // namespace

// The speed arrives whole from the scene (road tuning x the selected car's multiplier), so
// nothing here reads the car selection: a second multiplication would drift from the cap
// the traffic was tuned to.
void WorldGenerator::Awake() { baseSpeed = globalSpeed; }

void WorldGenerator::Start() {
    ReportRoadInStats();
    gameplayCamera = Camera::main();
    // All zeros means there is no earlier end row, which is how CreateShape knows to leave the
    // first piece unblended.
    beginPoints.assign(static_cast<size_t>(std::max(0, xCount()) + 1), Vector3(0.0f));
    if (coinPlacement) coinPlacement->InitializeCoinPool(*this);
    // Before the pools fill: every gate made is handed the car it scores for.
    if (!player) player = GameObject::FindFirstObjectByType<RoadPlayer>();
    InitializeItemPool();
    PrewarmItemPools();
    // Nothing but road for the first seconds of the run.
    const RoadPlayer* car = player.get();
    const float carZ = car ? car->transform()->position().z : 0.0f;
    // With the default 2 s at 31 units per second, the clear stretch ends 62 units ahead of the
    // car. Minus infinity puts the limit behind every position, so nothing counts as being inside
    // it.
    startClearZ = startSafeTime > 0.0f ? carZ + startSafeTime * globalSpeed : -Mathf::Infinity;
    // Turned before anything is placed, so the items land in the turned lanes; every
    // later piece starts from the rotation of the one before it.
    const Quaternion turn = Euler(0.0f, 0.0f, StartTurnDegrees(car ? car->transform()->position() : Vector3(0.0f, -1.0f, 0.0f)));
    GameObject* first = CreateCylinder(nullptr);
    first->transform()->SetRotation(turn);
    Physics::SyncTransforms();  // gates seat their posts by rays against this collider
    UpdateSinglePiece(first);
    RunPendingSpawnToCompletion();
    // Stored before the second piece is made, because ShareSeamNormals looks in slot 0 for the
    // piece behind the one being built.
    pieces[0] = first;
    GameObject* second = CreateCylinder(nullptr);
    second->transform()->SetRotation(turn);
    // PieceLength is also the z of the last vertex row, so the two pieces meet without a gap: 40
    // rows at scale 1 give 40 x pi, about 125.66 units.
    second->transform()->Translate(Vector3(0.0f, 0.0f, PieceLength()), true);
    Physics::SyncTransforms();
    UpdateSinglePiece(second);
    RunPendingSpawnToCompletion();
    pieces[1] = second;
    // The clear stretch belongs to the two opening pieces. Both populations have been run to their
    // end above; one still pending here would carry on without the limit.
    startClearZ = -Mathf::Infinity;
}

void WorldGenerator::LateUpdate() {
    TrackDriveCost();
    GameObject* front = pieces[1].get();
    if (!front) return;
    // Position is the start of a piece, so at -20 the front piece already surrounds the origin and
    // the rear one ends 20 units behind it. With pieces of 125.66 units the rebuilt piece then
    // starts at about 105.66.
    if (front->transform()->position().z <= -20.0f) StartCoroutine(Recycle());
}

// Finishes a population that is still spread over frames. The routine holds pointers to its
// piece's vertices and normals, so it has to end before those are rewritten or the slot is given
// to another piece. Does nothing when the slot is empty.
void WorldGenerator::RunPendingSpawnToCompletion() {
    if (pendingItemSpawn) {
        pendingItemSpawn->RunToCompletion();
        pendingItemSpawn.reset();
    }
}

// The first step runs at once (inside StartCoroutine), so the front piece is already the
// new one when the next late update looks.
Routine WorldGenerator::Recycle() {
    RunPendingSpawnToCompletion();
    GameObject* old = pieces[0].get();
    if (old) {
        // Listeners, coins and items are dealt with while the old piece still has its place and
        // shape; the rebuild below reuses the same object.
        WorldPieceRecycling.Invoke(old->transform());
        if (coinPlacement) coinPlacement->ReleaseForPiece(old->transform());
        ReleaseItemsForPiece(old->transform());
        aiCarSurfaces.erase(old);
        // The shift comes before the rebuild so that slot 0 already holds the piece the new one
        // must join.
        pieces[0] = pieces[1];
        GameObject* regenerated = CreateCylinder(old);
        pieces[1] = regenerated;
        Transform* rear = pieces[0]->transform();
        // Placed from where the rear piece is now, not from a running total, so no error builds up
        // over a long run. Sharing its rotation keeps the columns of both pieces in line.
        regenerated->transform()->SetPositionAndRotation(rear->position() + Vector3(0.0f, 0.0f, PieceLength()),
                                                         rear->rotation());
        UpdateSinglePiece(regenerated);
    }
    while (pendingItemSpawn) {
        co_await NextFrame{};
        // While this coroutine waited, another call may have finished the population and emptied
        // the slot, so it is checked again before use.
        if (!pendingItemSpawn) break;
        if (!pendingItemSpawn->Step()) pendingItemSpawn.reset();
    }
}

// Null makes a new piece; a piece passed in keeps its object, components, mesh and buffers and
// gets new contents. The caller places it and then calls UpdateSinglePiece.
GameObject* WorldGenerator::CreateCylinder(GameObject* reusable) {
    RunPendingSpawnToCompletion();
    GameObject* piece = reusable;
    if (!piece) {
        piece = GameObject::Create("World piece");
        piece->layer = gameObject()->layer;
    }
    currentCylinder = piece;
    auto* filter = piece->GetComponent<MeshFilter>();
    if (!filter) filter = piece->AddComponent<MeshFilter>();
    auto* renderer = piece->GetComponent<MeshRenderer>();
    if (!renderer) renderer = piece->AddComponent<MeshRenderer>();
    renderer->SetSharedMaterial(meshMaterial);
    renderer->shadowCastingMode = ShadowCastingMode::Off;
    auto* collider = piece->GetComponent<MeshCollider>();
    if (!collider) collider = piece->AddComponent<MeshCollider>();

    std::shared_ptr<Mesh> mesh = filter->sharedMesh;
    if (!mesh) {
        mesh = std::make_shared<Mesh>();
        mesh->name = "MESH";
        filter->sharedMesh = mesh;
    }
    collider->sharedMesh = nullptr;

    // The map's nodes do not move when other pieces are added, so the pointers to these buffers
    // handed out below stay valid. Recycling keeps the entry, and the piece's TrafficClearance
    // with it.
    ProceduralMeshBuffers& buffers = meshBuffersByPiece[piece];
    if (!buffers.traffic) buffers.traffic = std::make_unique<TrafficClearance>(scale * zCount() * Mathf::PI);
    CreateShape(buffers);

    // Same sizes as last time: the mesh keeps its topology and the collider refits.
    mesh->SetVertices(buffers.vertices);
    mesh->SetUVs(buffers.uvs);
    mesh->SetTriangles(buffers.triangles);
    mesh->RecalculateNormals();
    ShareSeamNormals(*mesh);
    const std::vector<Vector3>& normals = mesh->normals();

    CreateRoadLamps(piece, buffers, normals);
    // Taken after the seam normals are shared, so traffic and items stand on the same normals the
    // road is drawn with.
    aiCarSurfaces[piece] = AICarSurfaceData{&buffers.vertices, &normals, xCount(), zCount()};
    pendingItemSpawn.emplace(SpawnItems(&buffers.vertices, &normals));
    collider->sharedMesh = mesh;
    piece->SetActive(true);
    ++piecesGenerated_;
    return piece;
}

// The tube's first and last columns are the same points, and so are this piece's first
// row and the last row of the piece behind it: each pair gets the normals of one welded
// surface, so no shading line shows along the tube or where the pieces meet.
void WorldGenerator::ShareSeamNormals(Mesh& mesh) {
    const size_t xc = static_cast<size_t>(std::max(0, xCount())), zc = static_cast<size_t>(std::max(0, zCount()));
    // Vertices run along z first, column by column. With 10 columns and 40 rows, the first column
    // is 0 to 40 and the last is 410 to 450.
    Mesh::ShareNormals(mesh, 0, 1, mesh, xc * (zc + 1), 1, zc + 1);
    GameObject* rear = pieces[0].get();
    if (!rear || rear == currentCylinder.get()) return;
    auto* filter = rear->GetComponent<MeshFilter>();
    // The strides below come from this piece's counts, so a rear mesh of another size cannot be
    // paired with it.
    if (!filter || !filter->sharedMesh || filter->sharedMesh->vertexCount() != mesh.vertexCount() || mesh.vertexCount() == 0) return;
    // Only where the new piece starts from the old one's end (the start transition blends it there).
    const Vector3 a = filter->sharedMesh->vertices()[zc], b = mesh.vertices()[0];
    if (std::fabs(a.x - b.x) > 1e-3f || std::fabs(a.y - b.y) > 1e-3f) return;
    // Here the step is one column: with 40 rows, the rear piece's vertices 40, 81, 122 pair with
    // 0, 41, 82 of the new one.
    Mesh::ShareNormals(*filter->sharedMesh, zc, zc + 1, mesh, 0, zc + 1, xc + 1);
}

void WorldGenerator::CreateRoadLamps(GameObject* piece, ProceduralMeshBuffers& buffers, const std::vector<Vector3>& normals) {
    const int xc = std::max(0, xCount()), zc = std::max(0, zCount());
    // With fewer than 4 columns the quarter below would be 0 and both lamp rows would fall on the
    // same lane.
    if (!roadLampMaterial || xc < 4 || zc < 1 || normals.size() != buffers.vertices.size()) return;
    Transform* lampsT = nullptr;
    // A recycled piece already has its lamp child, found by name, so its mesh is refilled instead
    // of a second one being added.
    for (Transform* child : piece->transform()->children())
        if (child->gameObject()->name == "Road lamps") lampsT = child;
    if (!lampsT) {
        GameObject* go = GameObject::Create("Road lamps");
        go->layer = piece->layer;
        go->transform()->SetParent(piece->transform(), false);
        go->AddComponent<MeshFilter>()->sharedMesh = std::make_shared<Mesh>();
        auto* r = go->AddComponent<MeshRenderer>();
        r->SetSharedMaterial(roadLampMaterial);
        r->shadowCastingMode = ShadowCastingMode::Off;
        r->receiveShadows = false;
        lampsT = go->transform();
    }
    auto* filter = lampsT->gameObject()->GetComponent<MeshFilter>();
    if (!filter || !filter->sharedMesh) return;
    const size_t count = static_cast<size_t>(2 * zc);
    buffers.lampVertices.resize(count * 4);
    buffers.lampNormals.resize(count * 4);
    buffers.lampTriangles.resize(count * 6);
    const int q = xc / 4;
    size_t lamp = 0;
    // The same two lanes as in IsRestrictedLane, 2 and 6 for 10 columns; a change to one must be
    // made in the other, or items will land on the lamps.
    for (int lane : {q, 3 * q}) {
        for (int j = 0; j < zc; ++j, ++lamp) {
            const size_t k0 = static_cast<size_t>(lane) * static_cast<size_t>(zc + 1) + static_cast<size_t>(j);
            const size_t k1 = k0 + 1, side = k0 + static_cast<size_t>(zc + 1);
            const Vector3 a = buffers.vertices[k0], b = buffers.vertices[k1];
            const Vector3 n = SafeNormalize(normals[k0] + normals[k1]);
            const Vector3 across = SafeNormalize(buffers.vertices[side] - a) * (0.14f * scale);
            // Raised a little off the road along its normal, so the lamps do not flicker against
            // the surface they lie on.
            const Vector3 lift = n * 0.04f;
            // The middle third of the row: the lamps come past in a steady beat.
            const Vector3 p0 = a + (b - a) * 0.33f + lift, p1 = a + (b - a) * 0.67f + lift;
            Vector3* v = &buffers.lampVertices[lamp * 4];
            v[0] = p0 - across;
            v[1] = p0 + across;
            v[2] = p1 + across;
            v[3] = p1 - across;
            for (int c = 0; c < 4; ++c) buffers.lampNormals[lamp * 4 + static_cast<size_t>(c)] = n;
            const uint32_t base = static_cast<uint32_t>(lamp * 4);
            uint32_t* t = &buffers.lampTriangles[lamp * 6];
            // Wound to face into the tube, where the camera is.
            const bool flip = glm::dot(glm::cross(v[1] - v[0], v[2] - v[0]), n) < 0.0f;
            // Swapping corners 1 and 3 reverses both triangles: 0,1,2 and 0,2,3 become 0,3,2 and
            // 0,2,1.
            const uint32_t i1 = flip ? base + 3 : base + 1, i3 = flip ? base + 1 : base + 3;
            t[0] = base;
            t[1] = i1;
            t[2] = base + 2;
            t[3] = base;
            t[4] = base + 2;
            t[5] = i3;
        }
    }
    Mesh& mesh = *filter->sharedMesh;
    mesh.SetVertices(buffers.lampVertices);
    mesh.SetNormals(buffers.lampNormals);
    // The indices rarely change when a piece is rebuilt at the same size, so the upload is skipped
    // when they are equal.
    if (mesh.triangles().size() != buffers.lampTriangles.size() || mesh.triangles() != buffers.lampTriangles)
        mesh.SetTriangles(buffers.lampTriangles);
    mesh.RecalculateBounds();
}

// beginPoints is both input and output: each column first blends from the previous piece's end,
// then stores its own for the next. The last row is stored only if it lies outside the blend, so
// zCount must be at least startTransitionLength.
void WorldGenerator::CreateShape(ProceduralMeshBuffers& buffers) {
    const int xc = std::max(0, xCount()), zc = std::max(0, zCount());
    const size_t vcount = static_cast<size_t>(xc + 1) * static_cast<size_t>(zc + 1);
    const size_t tcount = static_cast<size_t>(6) * xc * zc;
    if (buffers.vertices.size() != vcount) buffers.vertices.assign(vcount, Vector3(0.0f));
    if (buffers.uvs.size() != vcount) buffers.uvs.assign(vcount, Vector2(0.0f));
    if (buffers.triangles.size() != tcount) buffers.triangles.assign(tcount, 0);
    if (beginPoints.size() != static_cast<size_t>(xc + 1)) beginPoints.assign(static_cast<size_t>(xc + 1), Vector3(0.0f));

    const bool blended = glm::dot(beginPoints[0], beginPoints[0]) >= 1e-10f;
    const float r = scale * static_cast<float>(xc) / 2.0f;
    for (int i = 0; i <= xc; ++i) {
        const float theta = xc > 0 ? 2.0f * Mathf::PI * static_cast<float>(i) / static_cast<float>(xc) : 0.0f;
        for (int j = 0; j <= zc; ++j) {
            const size_t k = static_cast<size_t>(i) * static_cast<size_t>(zc + 1) + static_cast<size_t>(j);
            Vector3 p(r * std::cos(theta), r * std::sin(theta), scale * Mathf::PI * static_cast<float>(j));
            buffers.uvs[k] = Vector2(scale * static_cast<float>(i), scale * static_cast<float>(j));
            // Noise depends on x and z, not on the angle, so the first and last columns, which
            // share their x, get the same height and the tube closes.
            float n = Mathf::PerlinNoise(perlinScale * p.x + offset, offset + perlinScale * p.z);
            Vector3 d(-p.x, -p.y, 0.0f);
            float len = glm::length(d);
            d = len > 1e-5f ? d / len : Vector3(0.0f);
            // The wave pushes towards the axis: at radius 5, noise 0.5 and waveHeight 1 the
            // surface lies at 4.5.
            p += d * n * waveHeight;
            if (j < startTransitionLength && blended) {
                // With a transition of 5, row 0 is exactly the old end and rows 1 to 4 take 0.2 to
                // 0.8 of the new shape. Only x and y are mixed; z keeps its even spacing.
                float f = static_cast<float>(j) / static_cast<float>(startTransitionLength);
                const Vector3& b = beginPoints[static_cast<size_t>(i)];
                p.x = (1.0f - f) * b.x + f * p.x;
                p.y = (1.0f - f) * b.y + f * p.y;
            } else if (j == zc) {
                beginPoints[static_cast<size_t>(i)] = p;
            }
            buffers.vertices[k] = p;
        }
    }
    size_t t = 0;
    for (int i = 0; i < xc; ++i) {
        for (int j = 0; j < zc; ++j) {
            uint32_t v = static_cast<uint32_t>(i * (zc + 1) + j);
            uint32_t w = v + static_cast<uint32_t>(zc + 1);
            // With 40 rows the first square gives 0,1,41 and 1,42,41, an order that faces the
            // tube's axis.
            buffers.triangles[t++] = v;
            buffers.triangles[t++] = v + 1;
            buffers.triangles[t++] = w;
            buffers.triangles[t++] = v + 1;
            buffers.triangles[t++] = w + 1;
            buffers.triangles[t++] = w;
        }
    }
}

void WorldGenerator::UpdateSinglePiece(GameObject* piece) {
    auto* mover = piece->GetComponent<BasicMovement>();
    if (!mover) mover = piece->AddComponent<BasicMovement>();
    if (!mover->player) mover->player = player;
    mover->movespeed = -globalSpeed;
    if (BasicMovement* l = lampMovement.get()) mover->rotateSpeed = l->rotateSpeed;
    // Moves the noise window for the next piece, which would otherwise repeat this one's waves. It
    // must therefore run once after each build.
    offset += randomness;
}

void WorldGenerator::SetSpeedScale(float s) {
    // Scaled from the speed saved in Awake, so calls do not compound: from 31, a scale of 0.5
    // gives 15.5 and a later 1 gives 31 again. Negative scales count as 0.
    float target = std::max(s, 0.0f) * baseSpeed;
    if (Mathf::Approximately(globalSpeed, target)) return;
    globalSpeed = target;
    for (auto& slot : pieces) {
        GameObject* piece = slot.get();
        if (!piece) continue;
        auto* mover = piece->GetComponent<BasicMovement>();
        // A mover standing at 0 has been stopped and is left so.
        if (mover && mover->movespeed != 0.0f) mover->movespeed = -globalSpeed;
    }
}

Transform* WorldGenerator::GetWorldPiece() const {
    GameObject* p = pieces[0].get();
    return p ? p->transform() : nullptr;
}

TrafficClearance* WorldGenerator::GetTrafficClearance(const Transform* piece) {
    if (!piece) return nullptr;
    auto it = meshBuffersByPiece.find(piece->gameObject());
    return it == meshBuffersByPiece.end() ? nullptr : it->second.traffic.get();
}

const WorldGenerator::AICarSurfaceData* WorldGenerator::SurfaceOf(const GameObject* piece) const {
    auto it = aiCarSurfaces.find(piece);
    return it == aiCarSurfaces.end() ? nullptr : &it->second;
}

WorldGenerator::ProceduralMeshBuffers* WorldGenerator::BuffersOf(const GameObject* piece) {
    auto it = meshBuffersByPiece.find(piece);
    return it == meshBuffersByPiece.end() ? nullptr : &it->second;
}

bool WorldGenerator::TryGetNextAICarSurface(const Transform* currentPiece, Transform*& nextPiece,
                                            const std::vector<Vector3>*& vertices, const std::vector<Vector3>*& normals,
                                            int& xc, int& zc) const {
    // Cleared first, so a failed call leaves no stale surface behind. A false result can still
    // come with nextPiece set, when that piece has no surface data. The vectors stay the property
    // of the next piece and are rewritten when it is recycled.
    nextPiece = nullptr;
    vertices = normals = nullptr;
    xc = zc = 0;
    for (int s = 0; s < 2; ++s) {
        GameObject* here = pieces[s].get();
        GameObject* next = pieces[s + 1].get();
        if (!here || !currentPiece || here != currentPiece->gameObject() || !next) continue;
        nextPiece = next->transform();
        const AICarSurfaceData* data = SurfaceOf(next);
        if (!data) return false;
        vertices = data->vertices;
        normals = data->normals;
        xc = data->xCount;
        zc = data->zCount;
        return true;
    }
    return false;
}

Vector3 WorldGenerator::GetSurfaceForward(const std::vector<Vector3>& vertices, int x, int z, int zCount,
                                          const Vector3& surfaceUp) {
    const long k = static_cast<long>(x) * (zCount + 1) + z;
    const long n = static_cast<long>(vertices.size());
    Vector3 d(0.0f);
    // On the last row the next index would belong to the following column, so the step is taken
    // from the row before instead.
    if (z < zCount) {
        if (k >= 0 && k + 1 < n) d = vertices[static_cast<size_t>(k + 1)] - vertices[static_cast<size_t>(k)];
    } else if (k >= 1 && k < n) {
        d = vertices[static_cast<size_t>(k)] - vertices[static_cast<size_t>(k - 1)];
    }
    if (glm::dot(surfaceUp, surfaceUp) >= Mathf::Epsilon) {
        Vector3 up = glm::normalize(surfaceUp);
        // Takes out the part along the normal, leaving a direction that lies in the surface. Bad
        // indices or a vanishing step fall through to plain +z.
        d -= up * glm::dot(d, up);
    }
    if (glm::dot(d, d) > 1e-6f) return glm::normalize(d);
    return Vector3(0.0f, 0.0f, 1.0f);
}

// Nothing is ever placed on a restricted lane, so a car standing on one would meet nothing
// until it steered: the road starts turned by one lane when the lane under the car is one.
float WorldGenerator::StartTurnDegrees(const Vector3& carPosition) const {
    const int xc = xCount();
    if (xc <= 0 || (carPosition.x == 0.0f && carPosition.y == 0.0f)) return 0.0f;
    const float step = 360.0f / static_cast<float>(xc);
    const float angle = std::atan2(carPosition.y, carPosition.x) * Mathf::Rad2Deg;
    // With 12 lanes a step is 30 degrees; a car straight below the axis is at -90, which gives -3
    // and wraps to lane 9. That lane is restricted, so the road turns by 30 and lane 8 comes under
    // the car.
    const int lane = Mod(Mathf::RoundToInt(angle / step), xc);
    return IsRestrictedLane(lane, xc) ? step : 0.0f;
}

bool WorldGenerator::IsRestrictedLane(int x, int xCount) {
    int q = xCount / 4;
    return x == q || x == 3 * q;
}

int WorldGenerator::Mod(int value, int modulo) {
    if (modulo == 0) return 0;
    // The remainder keeps the sign of the value in C++, so the modulo is added and taken again: -3
    // of 12 becomes 9.
    return ((value % modulo) + modulo) % modulo;
}

}  // namespace rl
