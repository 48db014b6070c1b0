#pragma once
// The traffic grid of one road piece: bins of 8 units along its z axis, each listing the
// boxes of the traffic cars and obstacles that reach into it, and a swept-box query that
// tells a traffic car how much of a planned move is free and what ends it.
//
// Traffic cars are moved by code, not by the physics step, so this is their only way of
// seeing each other and the obstacles. Everything is in the piece's own coordinates.
#include <memory>
#include <vector>

#include "platform/core/mathf.h"
#include "platform/core/object.h"
#include "platform/physics/collider.h"
#include "platform/render/mesh.h"

namespace rl {

class AICar;

class TrafficClearance {
public:
    static constexpr float BinLength = 8.0f;

    // An oriented box: its half-axis vectors and the axis-aligned box around it.
    struct Shape {
        Bounds bounds;
        Vector3 x{0.0f}, y{0.0f}, z{0.0f};

        Shape() = default;
        // `matrix` maps the box's local space (collider or car) into piece space.
        Shape(const Bounds& localBounds, const Matrix4& matrix);
        // Half-width of the box along `axis`, times the axis' length.
        float ExtentOn(const Vector3& axis) const;
        // The same box with its centre moved along z: a box in the next piece's coordinates.
        Shape AtZOffset(float offset) const;
    };

    // One listed box: a traffic car's (car set) or an obstacle collider's (collider set).
    // Its owner keeps it at a fixed address while it is listed; destroying it unlists it.
    class Body {
    public:
        Body() = default;
        explicit Body(AICar* owner) : car(owner) {}
        explicit Body(Collider* owner) : collider(owner) {}
        // A copy (a cloned template's car) starts unlisted.
        Body(const Body& o) : car(o.car), collider(o.collider), shape(o.shape) {}
        Body& operator=(const Body&) = delete;
        ~Body() { Remove(); }

        AICar* car = nullptr;
        Ref<Collider> collider;
        Shape shape;
        TrafficClearance* grid = nullptr;
        int firstBin = 0, lastBin = -1;

        // Unlists the body from its grid, if any.
        void Remove();
        bool Listed() const { return grid != nullptr; }

    private:
        friend class TrafficClearance;
        std::weak_ptr<int> gridAlive_;  // the grid may go first when a scene is torn down
    };

    explicit TrafficClearance(float length);
    ~TrafficClearance();
    TrafficClearance(const TrafficClearance&) = delete;
    TrafficClearance& operator=(const TrafficClearance&) = delete;

    int binCount() const { return static_cast<int>(bins_.size()); }
    // floor(z / 8) clamped to the grid.
    int Bin(float z) const;
    // Records the body's shape and lists it in the bins it reaches; a body that stays in
    // the same bins is not re-listed.
    void Place(Body& body, const Shape& shape);
    // The free fraction (0 .. 1) of moving `car`'s box from `from` to `to`, and the body
    // that ends the move (none when the whole move is free).
    float Sweep(const AICar* car, const Shape& from, const Shape& to, Body*& blocker) const;
    float Sweep(const AICar* car, const Shape& from, const Shape& to) const {
        Body* ignored = nullptr;
        return Sweep(car, from, to, ignored);
    }
    // One separating-axis step of the sweep.
    static bool ClipAxis(const Vector3& axis, const Vector3& separation, const Vector3& travel, const Shape& from,
                         const Shape& to, const Shape& target, float& enter, float& exit);
    // A collider's box in its own local space (boxes, capsules, spheres, meshes with a mesh).
    static bool TryGetBounds(const Collider* collider, Bounds& bounds);

    // Bodies listed in the bin (for tests and the stats line).
    const std::vector<Body*>& BinBodies(int bin) const { return bins_[static_cast<size_t>(bin)]; }
    int ListedBodyCount() const { return listed_; }

private:
    void Unlist(Body& body);
    std::vector<std::vector<Body*>> bins_;
    std::shared_ptr<int> alive_;
    int listed_ = 0;
};

}  // namespace rl
