/*
 * Checks how the road generator builds, joins and recycles the pieces of a tube-shaped road, then
 * drives the whole game scene for a long simulated run. The fixture tests set up a generator by
 * hand, take one Step so that slot 0 holds the rear piece and slot 1 the front one, and read the
 * meshes through those slots. To force a recycle they move pieces to negative z and Step again,
 * after which the old rear object sits in slot 1. Vertices lie line after line around the tube, zc
 * + 1 rows to a line, so line i, row j is at i * (zc + 1) + j.
 */
#include <gtest/gtest.h>

#include "engine_fixture.h"
#include "car/car.h"
#include "profile/player_profile.h"
#include "platform/physics/collider.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/mesh_renderer.h"
#include "world/basic_movement.h"
#include "world/world_generator.h"
#include "world/breathing_lane.h"
#include "services/game_services.h"

namespace rl::test {
namespace {

class WorldGeneratorTest : public EngineTest {
protected:
    // Sets the generator up before the caller's first Step, which is when the pieces appear.
    // Twelve lanes at scale 1 give a tube of radius 12 / 2 = 6, and 20 rows give the length; the
    // expected numbers in the tests follow from these values.
    WorldGenerator* MakeGenerator(int startTransition = 4) {
        ConstructionScope scope;
        GameObject* go = GameObject::Create("World");
        auto* g = go->AddComponent<WorldGenerator>();
        g->meshMaterial = std::make_shared<Material>();
        g->scale = 1.0f;
        g->dimensions = {12.0f, 20.0f};
        g->perlinScale = 0.1f;
        g->waveHeight = 1.0f;
        g->offset = 3.0f;
        g->randomness = 7.0f;
        g->globalSpeed = 20.0f;
        g->startTransitionLength = startTransition;
        return g;
    }
    // Needs a filled slot, so call it after the first Step. The result refers to the piece's own
    // vertex list and is not a snapshot.
    static const std::vector<Vector3>& Verts(WorldGenerator* g, int slot) {
        return *g->SurfaceOf(g->pieces[slot].get())->vertices;
    }
};

// Both pieces use their own local z, so the seam is compared in x and y, while the second piece's
// first row must sit at z = 0. For i = 1 this compares a[41] with b[21].
TEST_F(WorldGeneratorTest, SecondPieceStartsOnTheFirstPiecesLastRing) {
    WorldGenerator* g = MakeGenerator(4);
    Step(1);
    ASSERT_TRUE(g->pieces[0] && g->pieces[1]);
    EXPECT_EQ(g->pieces[0]->name, "World piece");
    EXPECT_FALSE(g->pieces[2]);
    const int xc = 12, zc = 20;
    const auto& a = Verts(g, 0);
    const auto& b = Verts(g, 1);
    ASSERT_EQ(a.size(), static_cast<size_t>((xc + 1) * (zc + 1)));
    for (int i = 0; i <= xc; ++i) {
        const Vector3& last = a[static_cast<size_t>(i * (zc + 1) + zc)];
        const Vector3& first = b[static_cast<size_t>(i * (zc + 1))];
        EXPECT_NEAR(first.x, last.x, 1e-5f) << i;
        EXPECT_NEAR(first.y, last.y, 1e-5f) << i;
        EXPECT_FLOAT_EQ(first.z, 0.0f);
    }
    // The first piece is not blended: its first ring is pure surface (radius 6 minus the bump).
    const Vector3& p0 = a[0];
    // Distance from the tube's axis, which runs along z. The bounds are 6 and 6 - 1 - 0.2 = 4.8,
    // the 0.2 being slack below the full wave height.
    float radius = std::sqrt(p0.x * p0.x + p0.y * p0.y);
    EXPECT_LE(radius, 6.0f + 1e-4f);
    EXPECT_GE(radius, 6.0f - 1.0f - 0.2f);
    // Row startTransitionLength of the second piece is pure noise surface: an unblended
    // generation at the offset it used gives the same row, but not the same blended rows.
    WorldGenerator::ProceduralMeshBuffers fresh;
    // Zeroed begin points make any blending in the fresh shape visibly different from the piece's
    // own, which started from the first piece's last ring.
    g->beginPoints.assign(static_cast<size_t>(xc + 1), Vector3(0.0f));
    // Generating a piece leaves the offset one randomness step past the value it used, so stepping
    // back by 7 returns to the second piece's offset.
    g->offset -= g->randomness;
    g->CreateShape(fresh);
    for (int i = 0; i <= xc; ++i) {
        size_t row4 = static_cast<size_t>(i * (zc + 1) + 4);
        EXPECT_NEAR(glm::length(fresh.vertices[row4] - b[row4]), 0.0f, 1e-5f) << i;
    }
    EXPECT_GT(glm::length(fresh.vertices[1] - b[1]), 1e-4f);
    // The triangles face the axis.
    const auto& normals = *g->SurfaceOf(g->pieces[0].get())->normals;
    size_t k = static_cast<size_t>(9 * (zc + 1) + 5);
    Vector3 toAxis = glm::normalize(Vector3(-a[k].x, -a[k].y, 0.0f));
    // 0.7 is about the cosine of 45 degrees, which leaves room for the tilt that bumps give the
    // normal.
    EXPECT_GT(glm::dot(normals[k], toAxis), 0.7f);
}

TEST_F(WorldGeneratorTest, NoBlendingWithoutTransitionRows) {
    WorldGenerator* g = MakeGenerator(0);
    Step(1);
    const auto& b = Verts(g, 1);
    WorldGenerator::ProceduralMeshBuffers again;
    // Regenerating with the second piece's offset reproduces it exactly: nothing was blended in.
    g->offset -= g->randomness;
    // The begin points are left as they are, unlike in the test above: with zero transition rows
    // they must have no effect, so the match is exact.
    g->CreateShape(again);
    for (size_t i = 0; i < b.size(); ++i) ASSERT_EQ(b[i], again.vertices[i]) << i;
}

TEST_F(WorldGeneratorTest, RecyclingPlacesTheNewFrontPieceOneLengthAhead) {
    WorldGenerator* g = MakeGenerator(4);
    Step(1);
    GameObject* rear = g->pieces[0].get();
    GameObject* front = g->pieces[1].get();
    // A roll that the front piece lacks, so the rotation check at the end passes only if recycling
    // realigns the piece.
    rear->transform()->SetRotation(Euler(0, 0, 33));
    front->transform()->SetPosition({0, 0, -20.5f});
    // Twenty rows pi apart make a piece about 62.83 long, so the rear one goes to about z =
    // -83.33.
    rear->transform()->SetPosition({0, 0, -20.5f - g->PieceLength()});
    Step(1);
    EXPECT_EQ(g->pieces[0].get(), front);
    EXPECT_EQ(g->pieces[1].get(), rear) << "the rear piece object is reused";
    // The gap is compared and not the positions, because the pieces may move during the Step.
    EXPECT_NEAR(rear->transform()->position().z - front->transform()->position().z, g->PieceLength(), 1e-3f);
    // Two pieces from the start plus the recycled one.
    EXPECT_EQ(g->piecesGenerated(), 3);
    EXPECT_NEAR(QuaternionAngle(rear->transform()->rotation(), front->transform()->rotation()), 0.0f, 1e-3f);
}

// The lamps let into the road: on the two lanes nothing is placed on, lying on the
// surface, with no collider of their own, rebuilt in place when a piece is recycled.
TEST_F(WorldGeneratorTest, RoadLampsLieOnTheEmptyLanesAndFollowRecycling) {
    WorldGenerator* g = MakeGenerator(4);
    g->roadLampMaterial = std::make_shared<Material>(ShaderKind::Unlit, "Lamps");
    Step(1);
    const int xc = 12, zc = 20;
    // Returns null when the piece has no lamps, which the last check of this test relies on.
    auto lampsOf = [](GameObject* piece) -> GameObject* {
        for (Transform* c : piece->transform()->children())
            if (c->gameObject()->name == "Road lamps") return c->gameObject();
        return nullptr;
    };
    auto check = [&](GameObject* piece) {
        GameObject* lamps = lampsOf(piece);
        ASSERT_NE(lamps, nullptr);
        EXPECT_EQ(lamps->GetComponent<Collider>(), nullptr);
        EXPECT_EQ(lamps->GetComponent<MeshRenderer>()->sharedMaterial(), g->roadLampMaterial);
        const Mesh& m = *lamps->GetComponent<MeshFilter>()->sharedMesh;
        // One quad per row on two lanes: 2 * 20 * 4 = 160 vertices.
        ASSERT_EQ(m.vertexCount(), 2 * zc * 4);
        const auto& surface = *g->SurfaceOf(piece)->vertices;
        const float step = 2.0f * Mathf::PI / static_cast<float>(xc);
        for (int k = 0; k < m.vertexCount(); k += 4) {
            // Vertices k and k + 2 are opposite corners of a quad, so their average is its centre.
            const Vector3 mid = (m.vertices()[k] + m.vertices()[k + 2]) * 0.5f;
            // atan2 gives angles from -pi to pi, so a lamp at the bottom, -90 degrees, rounds to
            // -3 and Mod turns that into lane 9.
            const int lane = WorldGenerator::Mod(static_cast<int>(std::lround(std::atan2(mid.y, mid.x) / step)), xc);
            EXPECT_TRUE(WorldGenerator::IsRestrictedLane(lane, xc)) << "lamp " << k / 4 << " on lane " << lane;
            // Just above the surface under it: the middle of its row on its lane's line.
            const int j = static_cast<int>(std::floor(mid.z / (Mathf::PI * g->scale)));
            ASSERT_GE(j, 0);
            ASSERT_LT(j, zc);
            // Lane 9, row 2 gives 9 * 21 + 2 = 191; the next index is the following row on the
            // same line.
            const size_t k0 = static_cast<size_t>(lane) * (zc + 1) + static_cast<size_t>(j);
            const Vector3 under = (surface[k0] + surface[k0 + 1]) * 0.5f;
            EXPECT_LT(glm::length(mid - under), 0.12f);
            // Nearer the axis than the surface means on the inner side of the road.
            EXPECT_LT(glm::length(Vector2(mid)), glm::length(Vector2(under)));
            // Wound to face into the tube, where the camera is.
            const auto& t = m.triangles();
            const auto& v = m.vertices();
            // Four vertices go with six indices, so the quad at k = 8 starts at index 12.
            const size_t q = static_cast<size_t>(k / 4 * 6);
            const Vector3 wound = glm::cross(v[t[q + 1]] - v[t[q]], v[t[q + 2]] - v[t[q]]);
            EXPECT_GT(glm::dot(wound, -Vector3(mid.x, mid.y, 0.0f)), 0.0f);
        }
    };
    for (int s = 0; s < 2; ++s) check(g->pieces[s].get());
    // Held across the recycle on purpose: the same mesh object must still be there with its
    // topology version unchanged.
    const Mesh& before = *lampsOf(g->pieces[0].get())->GetComponent<MeshFilter>()->sharedMesh;
    const uint64_t topology = before.topologyVersion();
    GameObject* rear = g->pieces[0].get();
    g->pieces[1]->transform()->SetPosition({0, 0, -20.5f});
    rear->transform()->SetPosition({0, 0, -20.5f - g->PieceLength()});
    Step(1);
    ASSERT_EQ(g->pieces[1].get(), rear);
    check(rear);
    EXPECT_EQ(before.topologyVersion(), topology) << "a recycled piece refits its lamps";
    // Without a material the road has no lamps.
    WorldGenerator* bare = MakeGenerator(4);
    Step(1);
    EXPECT_EQ(lampsOf(bare->pieces[0].get()), nullptr);
}

TEST_F(WorldGeneratorTest, SpeedScaleStopsAndOnlyNewPiecesRestart) {
    WorldGenerator* g = MakeGenerator();
    Step(1);
    // A negative scale counts as zero, and the later scale of 1 brings back 20, so the stop must
    // not lose the base speed.
    g->SetSpeedScale(-2.0f);
    EXPECT_EQ(g->globalSpeed, 0.0f);
    auto* mover0 = g->pieces[0]->GetComponent<BasicMovement>();
    EXPECT_EQ(mover0->movespeed, 0.0f);
    g->SetSpeedScale(1.0f);
    EXPECT_EQ(g->globalSpeed, 20.0f);
    EXPECT_EQ(mover0->movespeed, 0.0f) << "a halted piece stays halted";
    // Force a recycle: the regenerated piece takes the current speed.
    g->pieces[1]->transform()->SetPosition({0, 0, -25.0f});
    Step(1);
    // Slot 1 now holds the regenerated piece. Its speed is negative because the road moves towards
    // -z.
    EXPECT_EQ(g->pieces[1]->GetComponent<BasicMovement>()->movespeed, -20.0f);
}

TEST(WorldGeneratorRules, RestrictedLanesAndMod) {
    struct Case { int lanes; int a; int b; };
    // The second lane is three times the truncated quarter: for 10 lanes 10 / 4 = 2 and 3 * 2 = 6,
    // not 7.
    for (Case c : {Case{10, 2, 6}, {12, 3, 9}, {8, 2, 6}}) {
        for (int x = 0; x < c.lanes; ++x)
            EXPECT_EQ(WorldGenerator::IsRestrictedLane(x, c.lanes), x == c.a || x == c.b) << c.lanes << " " << x;
    }
    // The plain % operator would give -1 here, which is no valid lane.
    EXPECT_EQ(WorldGenerator::Mod(-1, 12), 11);
    EXPECT_EQ(WorldGenerator::Mod(25, 12), 1);
}

TEST(WorldGeneratorRules, SurfaceForward) {
    // Two rings of three rows; ring 1's last segment points along x.
    std::vector<Vector3> v = {{0, 0, 0}, {0, 0, 1}, {0, 0, 2}, {0, 1, 0}, {0, 1, 3}, {4, 1, 3}};
    // Row 2 is the last row and has no next one, so the segment that ends there is used: (0, 1, 3)
    // to (4, 1, 3).
    Vector3 last = WorldGenerator::GetSurfaceForward(v, 1, 2, 2, Vector3(0));
    EXPECT_NEAR(last.x, 1.0f, 1e-6f);
    Vector3 mid = WorldGenerator::GetSurfaceForward(v, 0, 0, 2, Vector3(0, 1, 0));
    EXPECT_NEAR(mid.z, 1.0f, 1e-6f);
    // Two equal points give no direction, and the answer falls back to +z.
    std::vector<Vector3> flat = {{1, 1, 1}, {1, 1, 1}};
    EXPECT_EQ(WorldGenerator::GetSurfaceForward(flat, 0, 0, 1, Vector3(0)), Vector3(0, 0, 1));
    // A segment that lies along up has nothing left after removing up.
    std::vector<Vector3> vertical = {{0, 0, 0}, {0, 2, 0}};
    EXPECT_EQ(WorldGenerator::GetSurfaceForward(vertical, 0, 0, 1, Vector3(0, 1, 0)), Vector3(0, 0, 1));
}

TEST_F(WorldGeneratorTest, NextSurfaceOnlyForTheRearPiece) {
    WorldGenerator* g = MakeGenerator();
    Step(1);
    Transform* next = nullptr;
    const std::vector<Vector3>* verts = nullptr;
    const std::vector<Vector3>* normals = nullptr;
    int xc = 0, zc = 0;
    EXPECT_TRUE(g->TryGetNextAICarSurface(g->pieces[0]->transform(), next, verts, normals, xc, zc));
    EXPECT_EQ(next, g->pieces[1]->transform());
    EXPECT_EQ(xc, 12);
    EXPECT_EQ(zc, 20);
    // The front piece has nothing ahead of it, so the call must report failure.
    EXPECT_FALSE(g->TryGetNextAICarSurface(g->pieces[1]->transform(), next, verts, normals, xc, zc));
    EXPECT_NE(g->GetTrafficClearance(g->pieces[0]->transform()), nullptr);
    EXPECT_EQ(g->GetTrafficClearance(g->pieces[0]->transform())->binCount(), 8);  // ceil(20 pi / 8)
}

}  // namespace
}  // namespace rl::test

namespace rl::test {
namespace {

using GameSceneTest = EngineTest;

// The whole Game scene, headless: the road stays two pieces and the run's distance is
// the world speed times the time driven.
TEST_F(GameSceneTest, LongRunKeepsTwoPiecesAndCountsDistance) {
    ASSERT_TRUE(SceneManager::LoadScene("Game"));
    Step(1, 1.0f / 60.0f);
    auto* gen = GameObject::FindFirstObjectByType<WorldGenerator>();
    ASSERT_NE(gen, nullptr);
    const float speed = gen->globalSpeed;
    Car* car = GameObject::FindFirstObjectByType<Car>();
    ASSERT_NE(car, nullptr);
    Step(1, 1.0f / 60.0f);  // the scene's components start
    RideTheBreathingLane(*gen, *car);
    // Taken after the lane setup, so the drift checks below measure the drive alone.
    const Vector3 start = car->transform()->position();
    const float radius = gen->scale * gen->dimensions.x / 2.0f;
    int maxPieces = 0;
    float lowest = 1e9f, highest = -1e9f;
    for (int i = 0; i < 6000; ++i) {
        Step(1, 1.0f / 60.0f);
        // 6000 steps are 100 seconds; looking at one step in 97 gives 62 samples.
        if (i % 97 == 0) {
            int pieces = 0;
            Engine::ForEachObject([&](GameObject* go) { pieces += go->name == "World piece"; });
            maxPieces = std::max(maxPieces, pieces);
            // The car never travels and rides near the bottom of the tube.
            Vector3 p = car->transform()->position();
            EXPECT_NEAR(p.x, start.x, 0.05f);
            EXPECT_NEAR(p.z, start.z, 0.05f);
            lowest = std::min(lowest, p.y);
            highest = std::max(highest, p.y);
        }
    }
    EXPECT_EQ(maxPieces, 2);
    // Bumps rise inwards from the bare tube, so the car must stay above its lowest point, -radius.
    EXPECT_GT(lowest, -radius);
    EXPECT_LT(highest, -radius + gen->waveHeight + 1.5f);
    EXPECT_GT(gen->piecesGenerated(), 10);
    const RunSummaryData& run = Services().profile().CurrentRun();
    EXPECT_NEAR(run.distance, speed * run.durationSeconds, speed * run.durationSeconds * 1e-3f);
    // The 0.05 seconds of slack are three frames.
    EXPECT_NEAR(run.durationSeconds, 6000.0f / 60.0f, 0.05f);
}

}  // namespace
}  // namespace rl::test
