/*
 * Turns a mesh into a scaled Bullet triangle tree and keeps it in step with the mesh while its
 * vertices move. Build checks the index list, copies vertices and indices into arrays that Bullet
 * reads in place, and has Bullet work out the edge angles once for the whole mesh. Update rewrites
 * the vertex copy, refits the tree and bumps a counter that makes the old angles out of date;
 * PrepareEdges then redoes one triangle through EdgeSearch. If the mesh may have moved, Update has
 * to come before PrepareEdges or TrianglesNear.
 */
#include "platform/physics/mesh_shape.h"

#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>

#include "platform/core/log.h"

namespace rl::detail {

namespace {

constexpr float kMeshMargin = 0.004f;

// Bullet keys a triangle's edge angles by part and index; our meshes have one part.
int EdgeKey(int triangle) { return triangle; }

// One triangle's edge angles, found as btGenerateInternalEdgeInfo finds them: every triangle the
// tree reports near it, in the tree's order, and the same arithmetic on each neighbour that
// shares an edge with it, so the angles come out bit for bit the same.
struct EdgeSearch final : btTriangleCallback {
    const btTriangleInfoMap* map = nullptr;
    int self = -1;
    btVector3 a[3];
    btTriangleInfo info;
    bool found = false;

    static btScalar Angle(const btVector3& edgeA, const btVector3& normalA, const btVector3& normalB) {
        return btAtan2(normalB.dot(edgeA), normalB.dot(normalA));
    }
    static btVector3 Normal(const btVector3& v0, const btVector3& v1, const btVector3& v2) {
        btVector3 n = (v1 - v0).cross(v2 - v0);
        n.normalize();
        return n;
    }

    void processTriangle(btVector3* b, int partId, int triangleIndex) override {
        if (partId == 0 && triangleIndex == self) return;
        // A triangle with almost no area has no usable normal, so neither side may be one.
        if (((b[1] - b[0]).cross(b[2] - b[0])).length2() <= map->m_zeroAreaThreshold) return;
        if (((a[1] - a[0]).cross(a[2] - a[0])).length2() <= map->m_zeroAreaThreshold) return;
        int shared = 0;
        // Entry k of both arrays names the same position: corner sharedA[k] of this triangle and
        // corner sharedB[k] of the neighbour.
        int sharedA[3] = {-1, -1, -1};
        int sharedB[3] = {-1, -1, -1};
        for (int i = 0; i < 3; i++) {
            for (int j = 0; j < 3; j++) {
                if ((a[i] - b[j]).length2() < map->m_equalVertexThreshold) {
                    sharedA[shared] = i;
                    sharedB[shared] = j;
                    if (++shared >= 3) return;  // the same triangle twice
                }
            }
        }
        if (shared != 2) return;
        // The edge runs V2 to V0, not V0 to V2, so that the signs come out right.
        if (sharedA[0] == 0 && sharedA[1] == 2) {
            sharedA[0] = 2;
            sharedA[1] = 0;
            std::swap(sharedB[0], sharedB[1]);
        }
        found = true;
        // Corner numbers add up to 3, so the corner off the edge is 3 minus the two on it: an edge
        // on corners 1 and 2 leaves corner 0. The sum also tells the edges apart in the switch
        // below.
        const int sumA = sharedA[0] + sharedA[1];
        const int otherA = 3 - sumA;
        const int otherB = 3 - (sharedB[0] + sharedB[1]);
        btVector3 edge(a[sharedA[1]] - a[sharedA[0]]);
        const btVector3 normalA = Normal(a[0], a[1], a[2]);
        // The neighbour's shared corners are taken in reverse, so its normal agrees with this
        // triangle's winding whichever way its own indices run.
        const btVector3 normalB = Normal(b[sharedB[1]], b[sharedB[0]], b[otherB]);
        edge.normalize();
        btVector3 edgeCrossA = edge.cross(normalA).normalize();
        // Both cross vectors must point from the edge into their own triangle; the corner off the
        // edge decides the sign.
        if (edgeCrossA.dot(a[otherA] - a[sharedA[0]]) < 0) edgeCrossA *= -1;
        btVector3 edgeCrossB = edge.cross(normalB).normalize();
        if (edgeCrossB.dot(b[otherB] - b[sharedB[0]]) < 0) edgeCrossB *= -1;

        btVector3 calculatedEdge = edgeCrossA.cross(edgeCrossB);
        const btScalar len2 = calculatedEdge.length2();
        btScalar correctedAngle(0);
        bool convex = false;
        // In a flat pair the two inward vectors are opposite and their cross product is near zero,
        // which gives no axis. The angle then stays 0 and the edge is not convex.
        if (!(len2 < map->m_planarEpsilon)) {
            calculatedEdge.normalize();
            btVector3 calculatedNormalA = calculatedEdge.cross(edgeCrossA);
            calculatedNormalA.normalize();
            const btScalar angle2 = Angle(calculatedNormalA, edgeCrossA, edgeCrossB);
            // angle2 is the angle between the two inward vectors, so this is the bend away from
            // flat: faces meeting at 120 degrees give 60. It is kept positive for a convex edge
            // and negative for a concave one.
            const btScalar ang4 = SIMD_PI - angle2;
            convex = normalA.dot(edgeCrossB) < 0.;
            correctedAngle = convex ? ang4 : -ang4;
        }
        // Which of its own edges, the axis the neighbour's normal turns about, and the flags.
        btVector3 axis;
        btScalar* angle;
        int swapFlag, convexFlag;
        switch (sumA) {
            case 1:
                axis = a[0] - a[1];
                angle = &info.m_edgeV0V1Angle;
                swapFlag = TRI_INFO_V0V1_SWAP_NORMALB;
                convexFlag = TRI_INFO_V0V1_CONVEX;
                break;
            case 2:
                axis = a[2] - a[0];
                angle = &info.m_edgeV2V0Angle;
                swapFlag = TRI_INFO_V2V0_SWAP_NORMALB;
                convexFlag = TRI_INFO_V2V0_CONVEX;
                break;
            default:
                axis = a[1] - a[2];
                angle = &info.m_edgeV1V2Angle;
                swapFlag = TRI_INFO_V1V2_SWAP_NORMALB;
                convexFlag = TRI_INFO_V1V2_CONVEX;
                break;
        }
        const btQuaternion orn(axis, -correctedAngle);
        const btVector3 computedNormalB = quatRotate(orn, normalA);
        // Turning this normal by the angle should give the neighbour's normal; if it comes out
        // facing the other way, the flag records that it must be flipped.
        if (computedNormalB.dot(normalB) < 0) info.m_flags |= swapFlag;
        *angle = -correctedAngle;
        // When several neighbours share one edge, the last one reported sets the angle while the
        // flags add up, so the tree's order matters.
        if (convex) info.m_flags |= convexFlag;
    }
};

// Collects the triangle indices the tree reports.
struct TriangleList final : btTriangleCallback {
    int* out = nullptr;
    int capacity = 0;
    int count = 0;
    void processTriangle(btVector3*, int, int triangleIndex) override {
        // Counting goes on past the capacity, so a caller can tell that its list was cut short.
        if (count < capacity) out[count] = triangleIndex;
        ++count;
    }
};

}  // namespace

void TreeShape::Refit(const btVector3& lo, const btVector3& hi) {
    getOptimizedBvh()->refit(m_meshInterface, lo, hi);
    // Bullet finds each bound as the farthest vertex along that axis; the refit's bounds are those.
    const btScalar margin = getMargin();
    m_localAabbMin = lo - btVector3(margin, margin, margin);
    m_localAabbMax = hi + btVector3(margin, margin, margin);
}

std::shared_ptr<MeshShape> MeshShape::Build(const std::shared_ptr<Mesh>& mesh, const Vector3& scale) {
    if (!mesh) return nullptr;
    const auto& tris = mesh->triangles();
    const auto& v = mesh->vertices();
    if (tris.empty() || tris.size() % 3 != 0 || v.empty()) {
        // A mesh with neither triangles nor vertices is just empty and gets no message.
        if (!tris.empty() || !v.empty())
            Log::Warning("MeshCollider: mesh \"" + mesh->name + "\" has no whole triangles; it collides with nothing");
        return nullptr;
    }
    for (uint32_t i : tris)
        if (i >= v.size()) {
            Log::Error("MeshCollider: mesh \"" + mesh->name + "\" has a triangle index past its vertices; it collides with nothing");
            return nullptr;
        }
    std::shared_ptr<MeshShape> m(new MeshShape());
    m->source_ = mesh;
    m->mesh_ = mesh.get();
    m->scale_ = scale;
    m->topology_ = mesh->topologyVersion();
    m->vertexVersion_ = mesh->vertexVersion();
    m->vertices_.resize(v.size() * 3);
    for (size_t i = 0; i < v.size(); ++i) {
        m->vertices_[i * 3 + 0] = v[i].x * scale.x;
        m->vertices_[i * 3 + 1] = v[i].y * scale.y;
        m->vertices_[i * 3 + 2] = v[i].z * scale.z;
    }
    m->indices_.assign(tris.begin(), tris.end());
    // Bullet keeps raw pointers into vertices_ and indices_, so neither may be resized from here
    // on.
    m->array_ = std::make_unique<btTriangleIndexVertexArray>(
        static_cast<int>(tris.size() / 3), m->indices_.data(), 3 * static_cast<int>(sizeof(int)),
        static_cast<int>(v.size()), m->vertices_.data(), 3 * static_cast<int>(sizeof(float)));
    m->shape_ = std::make_unique<TreeShape>(m->array_.get(), true, true);
    m->shape_->setMargin(kMeshMargin);
    m->shape_->setUserPointer(m.get());
    m->edges_ = std::make_unique<btTriangleInfoMap>();
    btGenerateInternalEdgeInfo(m->shape_.get(), m->edges_.get());
    return m;
}

MeshShape::~MeshShape() = default;

bool MeshShape::Fits(const Mesh* mesh, const Vector3& scale) const {
    // The pointer alone is not enough, since a new mesh can land at a dead one's address. The
    // expiry test also has to come before the mesh is read.
    return mesh == mesh_ && !source_.expired() && scale == scale_ && mesh->topologyVersion() == topology_;
}

bool MeshShape::Stale() const { return source_.expired() || mesh_->topologyVersion() != topology_; }

void MeshShape::Update() {
    // The loop below writes into the array sized by Build, so the vertex count must be unchanged
    // as long as the topology version is.
    if (Stale() || mesh_->vertexVersion() == vertexVersion_) return;
    const auto& v = mesh_->vertices();
    float* dst = vertices_.data();
    for (size_t i = 0; i < v.size(); ++i) {
        dst[i * 3 + 0] = v[i].x * scale_.x;
        dst[i * 3 + 1] = v[i].y * scale_.y;
        dst[i * 3 + 2] = v[i].z * scale_.z;
    }
    btVector3 mn, mx;
    array_->calculateAabbBruteForce(mn, mx);
    shape_->Refit(mn, mx);
    vertexVersion_ = mesh_->vertexVersion();
    // Every triangle's edge angles are out of date now; each is worked out when first needed.
    if (edgesAt_.empty()) edgesAt_.assign(static_cast<size_t>(triangleCount()), 0u);
    allEdgesCurrent_ = false;
    // Stamps start at 0 and this is 1 after the first refit, so every triangle counts as out of
    // date without a pass over the list.
    ++refits_;
}

void MeshShape::PrepareEdges(int triangle) {
    if (allEdgesCurrent_ || triangle < 0 || triangle >= triangleCount()) return;
    uint32_t& stamp = edgesAt_[static_cast<size_t>(triangle)];
    if (stamp == refits_) return;
    stamp = refits_;
    EdgeSearch search;
    search.map = edges_.get();
    search.self = triangle;
    btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), hi(-BT_LARGE_FLOAT, -BT_LARGE_FLOAT, -BT_LARGE_FLOAT);
    for (int j = 2; j >= 0; j--) {
        const float* p = &vertices_[static_cast<size_t>(indices_[static_cast<size_t>(triangle * 3 + j)]) * 3];
        search.a[j] = btVector3(p[0], p[1], p[2]);
    }
    for (const btVector3& p : search.a) {
        lo.setMin(p);
        hi.setMax(p);
    }
    // A neighbour on a shared edge touches this triangle's own box, so searching that box finds
    // it.
    shape_->processAllTriangles(&search, lo, hi);
    // Without a neighbour the old entry has to go, or contacts would go on using an angle from
    // earlier positions.
    if (search.found) edges_->insert(EdgeKey(triangle), search.info);
    else edges_->remove(EdgeKey(triangle));
}

const btTriangleInfoMap& MeshShape::edges() const { return *edges_; }

int MeshShape::TrianglesNear(const Vector3& lo, const Vector3& hi, int* out, int capacity) const {
    TriangleList list;
    list.out = out;
    list.capacity = capacity;
    const Vector3 a = lo * scale_, b = hi * scale_;
    // A negative scale swaps the ends: 1 to 3 at scale -2 becomes -2 to -6, so the corners are put
    // in order again.
    const Vector3 mn = glm::min(a, b), mx = glm::max(a, b);
    shape_->processAllTriangles(&list, btVector3(mn.x, mn.y, mn.z), btVector3(mx.x, mx.y, mx.z));
    return list.count;
}

}  // namespace rl::detail
