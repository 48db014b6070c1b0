/*
 * Keeps raw pointers to boxes in bins along z, so a planned move is tested only against bodies in
 * the bins its swept box reaches. Place stores a body's shape and lists it in its range of bins.
 * Sweep then walks the bins, drops bodies whose axis-aligned boxes miss, and lets ClipAxis narrow
 * the time interval of contact for the rest. Body and grid point at each other and either may be
 * destroyed first, so a weak token held by the body tells whether the grid still exists.
 */
#include "world/traffic_clearance.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/collider.h"
#include "world/ai_car.h"

namespace rl {

namespace {
// Room per bin for a crowded stretch at the highest difficulty, so listing never grows a bin
// in the middle of a run.
constexpr size_t kBinCapacity = 32;
}  // namespace

// ---- Shape ----

TrafficClearance::Shape::Shape(const Bounds& localBounds, const Matrix4& m) {
    // The 3x3 part drops the translation, so the half-axes carry rotation and scale only; the
    // centre alone goes through the full matrix.
    const glm::mat3 r(m);
    x = r * Vector3(localBounds.extents.x, 0.0f, 0.0f);
    y = r * Vector3(0.0f, localBounds.extents.y, 0.0f);
    z = r * Vector3(0.0f, 0.0f, localBounds.extents.z);
    bounds.center = Vector3(m * Vector4(localBounds.center, 1.0f));
    // Summing absolute components gives the tightest axis-aligned box: half-axes (3,0,1) and
    // (-1,0,3) give extents of 4 in both x and z.
    bounds.extents = glm::abs(x) + glm::abs(y) + glm::abs(z);
}

float TrafficClearance::Shape::ExtentOn(const Vector3& axis) const {
    return std::fabs(glm::dot(axis, x)) + std::fabs(glm::dot(axis, y)) + std::fabs(glm::dot(axis, z));
}

TrafficClearance::Shape TrafficClearance::Shape::AtZOffset(float offset) const {
    Shape s = *this;
    s.bounds.center.z += offset;
    return s;
}

// ---- Body ----

void TrafficClearance::Body::Remove() {
    // The token is checked before the grid pointer is followed, because a destroyed grid would
    // leave it dangling.
    if (grid && !gridAlive_.expired()) grid->Unlist(*this);
    grid = nullptr;
    gridAlive_.reset();
}

// ---- grid ----

TrafficClearance::TrafficClearance(float length) : alive_(std::make_shared<int>(0)) {
    // Rounds up so a partial bin at the end is covered: length 20 gives 3 bins. Zero, negative,
    // infinite or NaN lengths give one bin, so Bin has a valid index to return.
    int n = std::isfinite(length) && length > 0.0f ? static_cast<int>(std::ceil(length / BinLength)) : 1;
    bins_.resize(static_cast<size_t>(std::max(n, 1)));
    for (auto& b : bins_) b.reserve(kBinCapacity);
}

TrafficClearance::~TrafficClearance() {
    // Bodies still listed forget this grid; their owners may outlive it.
    for (auto& bin : bins_)
        for (Body* b : bin) {
            b->grid = nullptr;
            b->gridAlive_.reset();
        }
}

// Positions beyond the piece land in the end bins: with 3 bins, z = -5 gives 0, 17 gives 2 and 100
// gives 2. The clamp is done on the float, since converting an out-of-range float to int is
// undefined.
int TrafficClearance::Bin(float z) const {
    const int count = binCount();
    if (!(z == z)) return 0;  // NaN
    const float f = std::floor(z / BinLength);
    if (f <= 0.0f) return 0;
    if (f >= static_cast<float>(count - 1)) return count - 1;
    return static_cast<int>(f);
}

// The body must be listed here with the bin range Place wrote. The counter tracks bodies, not bin
// entries, so it drops once however many bins were covered.
void TrafficClearance::Unlist(Body& body) {
    for (int b = body.firstBin; b <= body.lastBin; ++b) {
        auto& list = bins_[static_cast<size_t>(b)];
        auto it = std::find(list.begin(), list.end(), &body);
        if (it != list.end()) list.erase(it);
    }
    --listed_;
    body.grid = nullptr;
    body.gridAlive_.reset();
}

void TrafficClearance::Place(Body& body, const Shape& shape) {
    body.shape = shape;
    const int first = Bin(shape.bounds.center.z - shape.bounds.extents.z);
    const int last = Bin(shape.bounds.center.z + shape.bounds.extents.z);
    // The shape is already updated, so a body moving within its bins needs no list changes.
    if (body.grid == this && body.firstBin == first && body.lastBin == last) return;
    // Must run before the range is overwritten, because Unlist searches the old bins. It also
    // takes the body off another piece's grid.
    body.Remove();
    for (int b = first; b <= last; ++b) bins_[static_cast<size_t>(b)].push_back(&body);
    body.grid = this;
    body.gridAlive_ = alive_;
    body.firstBin = first;
    body.lastBin = last;
    ++listed_;
}

// Solves |s + v*t| <= r for t and intersects the result with [enter, exit]. With s = -10, v = 20
// and r = 4 the boxes overlap on this axis from t = 0.3 to 0.7. Using the larger extent of the two
// end poses allows for a box that turns on the way.
bool TrafficClearance::ClipAxis(const Vector3& axis, const Vector3& separation, const Vector3& travel,
                                const Shape& from, const Shape& to, const Shape& target, float& enter, float& exit) {
    const float v = glm::dot(axis, travel);
    const float s = glm::dot(axis, separation);
    const float r = target.ExtentOn(axis) + std::max(from.ExtentOn(axis), to.ExtentOn(axis));
    // Without motion along the axis the gap is constant, so the boxes overlap on it for the whole
    // move or not at all.
    if (std::fabs(v) < 1e-6f) return std::fabs(s) <= r;
    const float t1 = (-r - s) / v, t2 = (r - s) / v;
    enter = std::max(enter, std::min(t1, t2));
    exit = std::min(exit, std::max(t1, t2));
    return enter <= exit;
}

float TrafficClearance::Sweep(const AICar* car, const Shape& from, const Shape& to, Body*& blocker) const {
    blocker = nullptr;
    float result = 1.0f;
    const Vector3 ext = glm::max(from.bounds.extents, to.bounds.extents);
    const Vector3 sweptMin = glm::min(from.bounds.center, to.bounds.center) - ext;
    const Vector3 sweptMax = glm::max(from.bounds.center, to.bounds.center) + ext;
    const int firstBin = Bin(sweptMin.z), lastBin = Bin(sweptMax.z);
    const Vector3 travel = to.bounds.center - from.bounds.center;
    for (int b = firstBin; b <= lastBin; ++b) {
        for (Body* body : bins_[static_cast<size_t>(b)]) {
            // Each body once: where the range starts, or in its own first bin.
            if (b != firstBin && b != body->firstBin) continue;
            // The car's own box would otherwise block it at 0. The null check matters because
            // obstacles have a null car and would all be skipped.
            if (car && body->car == car) continue;
            const Bounds& o = body->shape.bounds;
            const Vector3 oMin = o.center - o.extents, oMax = o.center + o.extents;
            if (oMax.x < sweptMin.x || oMin.x > sweptMax.x || oMax.y < sweptMin.y || oMin.y > sweptMax.y ||
                oMax.z < sweptMin.z || oMin.z > sweptMax.z)
                continue;
            if (body->car) {
                if (!body->car->HasSolidTrafficBody()) continue;
            } else {
                Collider* c = body->collider.get();
                // A collider that is gone or disabled does not block, though its body may still be
                // listed.
                if (!c || !c->enabled()) continue;
            }
            const Shape& t = body->shape;
            const Vector3 separation = from.bounds.center - t.bounds.center;
            // Starting exit at the best result so far rejects bodies reached later than the
            // current blocker.
            float enter = 0.0f, exit = result;
            // One axis without a common time proves the boxes stay apart, so the first failure
            // ends the test.
            if (!ClipAxis(t.x, separation, travel, from, to, t, enter, exit)) continue;
            if (!ClipAxis(t.y, separation, travel, from, to, t, enter, exit)) continue;
            if (!ClipAxis(t.z, separation, travel, from, to, t, enter, exit)) continue;
            if (!ClipAxis(from.x, separation, travel, from, to, t, enter, exit)) continue;
            // Already overlapping something behind while driving away from it: not a block.
            if (enter == 0.0f && travel.z > 0.0f && separation.z > 0.0f) continue;
            blocker = body;
            result = enter;
        }
    }
    return result;
}

// On failure the bounds are reset to their default, so a caller never sees a half-filled box.
bool TrafficClearance::TryGetBounds(const Collider* collider, Bounds& bounds) {
    bounds = Bounds{};
    if (!collider || collider->kind() == ColliderKind::Wheel) return false;
    if (!collider->GetLocalBounds(bounds)) {
        bounds = Bounds{};
        return false;
    }
    return true;
}

}  // namespace rl
