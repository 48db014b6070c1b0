/*
 * Implements scalar, vector and quaternion math as functions that keep no state; the smoothing
 * functions carry their velocity in a variable the caller owns and must pass back on the next
 * call. Public angles are in degrees, and Repeat is the base of the wrapping in the angle helpers,
 * PingPong and EulerAngles. The rotation builders rest on SafeNormalize, whose exact zero result
 * for a degenerate direction makes them return the identity.
 */
#include "platform/core/mathf.h"

#include <glm/gtx/quaternion.hpp>

#include <algorithm>

namespace rl {
namespace Mathf {

// Ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
double RoundHalfEven(double v) { return std::nearbyint(v); }  // default rounding mode is to-nearest-even
float Round(float v) { return static_cast<float>(RoundHalfEven(v)); }
int RoundToInt(float v) { return static_cast<int>(RoundHalfEven(v)); }

bool Approximately(float a, float b) {
    // The tolerance scales with the larger operand, so 1000 and 1000.0005 match (limit 0.001); the
    // Epsilon term keeps a nonzero limit near zero.
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), Epsilon * 8.0f);
}

float MoveTowards(float current, float target, float maxDelta) {
    // Returning the target itself ends the motion exactly, without overshoot. A negative maxDelta
    // never gets here and moves away from the target instead.
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + Sign(target - current) * maxDelta;
}

// floor makes negative input wrap upwards: Repeat(-30, 360) is -30 + 360 = 330. Rounding can still
// yield length itself for a tiny negative t.
float Repeat(float t, float length) { return Clamp(t - std::floor(t / length) * length, 0.0f, length); }

float PingPong(float t, float length) {
    // One full cycle is there and back, hence twice the length: t = 7 with length 5 gives 5 - |7 -
    // 5| = 3.
    t = Repeat(t, length * 2.0f);
    return length - std::fabs(t - length);
}

float DeltaAngle(float current, float target) {
    float d = Repeat(target - current, 360.0f);
    // Picks the shorter way round, so the result lies in -180..180: from 350 to 10 the raw -340
    // wraps to 20, and from 10 to 350 it becomes -20.
    if (d > 180.0f) d -= 360.0f;
    return d;
}

float MoveTowardsAngle(float current, float target, float maxDelta) {
    float d = DeltaAngle(current, target);
    if (-maxDelta < d && d < maxDelta) return target;
    // Aims at current + d rather than target so that the step crosses the 0/360 seam: 350 towards
    // 10 by 5 gives 355. The result is not wrapped.
    return MoveTowards(current, current + d, maxDelta);
}

float LerpAngle(float a, float b, float t) {
    float d = Repeat(b - a, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    // Not wrapped either: halfway from 350 to 10 is 360, not 0.
    return a + d * Clamp01(t);
}

float SmoothStep(float from, float to, float t) {
    t = Clamp01(t);
    // The cubic 3t² - 2t³ has zero slope at both ends; t = 0.25 becomes 0.15625.
    t = -2.0f * t * t * t + 3.0f * t * t;
    return to * t + from * (1.0f - t);
}

// Steps a critically damped spring towards target; smoothTime sets its stiffness through omega.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime, float maxSpeed) {
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * deltaTime;
    // A polynomial approximation of e^-x, which stays between 0 and 1 for any non-negative x, so
    // long frames do not make the spring blow up.
    float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float originalTo = target;
    float maxChange = maxSpeed * smoothTime;
    // Limiting the distance caps the speed: the spring then chases a nearer, temporary target,
    // while originalTo keeps the real one for the overshoot test.
    change = Clamp(change, -maxChange, maxChange);
    target = current - change;
    float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * exp;
    float output = target + (change + temp) * exp;
    // True when the output has passed the target from the side it started on. It then snaps there,
    // which also makes the velocity zero.
    if ((originalTo - current > 0.0f) == (output > originalTo)) {
        output = originalTo;
        velocity = deltaTime > 0.0f ? (output - originalTo) / deltaTime : 0.0f;
    }
    return output;
}

namespace {
const unsigned char kPerm[256] = {
    151, 160, 137, 91,  90,  15,  131, 13,  201, 95,  96,  53,  194, 233, 7,   225, 140, 36,  103, 30,  69,  142,
    8,   99,  37,  240, 21,  10,  23,  190, 6,   148, 247, 120, 234, 75,  0,   26,  197, 62,  94,  252, 219, 203,
    117, 35,  11,  32,  57,  177, 33,  88,  237, 149, 56,  87,  174, 20,  125, 136, 171, 168, 68,  175, 74,  165,
    71,  134, 139, 48,  27,  166, 77,  146, 158, 231, 83,  111, 229, 122, 60,  211, 133, 230, 220, 105, 92,  41,
    55,  46,  245, 40,  244, 102, 143, 54,  65,  25,  63,  161, 1,   216, 80,  73,  209, 76,  132, 187, 208, 89,
    18,  169, 200, 196, 135, 130, 116, 188, 159, 86,  164, 100, 109, 198, 173, 186, 3,   64,  52,  217, 226, 250,
    124, 123, 5,   202, 38,  147, 118, 126, 255, 82,  85,  212, 207, 206, 59,  227, 47,  16,  58,  17,  182, 189,
    28,  42,  223, 183, 170, 213, 119, 248, 152, 2,   44,  154, 163, 70,  221, 153, 101, 155, 167, 43,  172, 9,
    129, 22,  39,  253, 19,  98,  108, 110, 79,  113, 224, 232, 178, 185, 112, 104, 218, 246, 97,  228, 251, 34,
    242, 193, 238, 210, 144, 12,  191, 179, 162, 241, 81,  51,  145, 235, 249, 14,  239, 107, 49,  192, 214, 31,
    181, 199, 106, 157, 184, 84,  204, 176, 115, 121, 50,  45,  127, 4,   150, 254, 138, 236, 205, 93,  222, 114,
    67,  29,  24,  72,  243, 141, 128, 195, 78,  66,  215, 61,  156, 180};
// The mask wraps any lattice index, negative ones included (-1 becomes 255), so the noise repeats
// every 256 units on both axes.
inline int P(int i) { return kPerm[i & 255]; }
// First and second derivatives vanish at 0 and 1, so neighbouring cells join smoothly.
inline float Fade(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }
// The low three bits of the hash pick one of eight gradients; the result is its dot product with
// the offset from that corner.
inline float Grad(int hash, float x, float y) {
    switch (hash & 7) {
        case 0: return x + y;
        case 1: return -x + y;
        case 2: return x - y;
        case 3: return -x - y;
        case 4: return x;
        case 5: return -x;
        case 6: return y;
        default: return -y;
    }
}
}  // namespace

float PerlinNoise(float x, float y) {
    int xi = static_cast<int>(std::floor(x));
    int yi = static_cast<int>(std::floor(y));
    float xf = x - static_cast<float>(xi);
    float yf = y - static_cast<float>(yi);
    float u = Fade(xf), v = Fade(yf);
    // Nested lookups hash both coordinates, and adjacent cells get the same value for a shared
    // corner, which keeps the noise continuous.
    int aa = P(P(xi) + yi), ab = P(P(xi) + yi + 1);
    int ba = P(P(xi + 1) + yi), bb = P(P(xi + 1) + yi + 1);
    float x1 = LerpUnclamped(Grad(aa, xf, yf), Grad(ba, xf - 1.0f, yf), u);
    float x2 = LerpUnclamped(Grad(ab, xf, yf - 1.0f), Grad(bb, xf - 1.0f, yf - 1.0f), u);
    float n = LerpUnclamped(x1, x2, v);  // about -1..1
    // At integer coordinates the offsets and fades are zero, so the result is exactly 0.5. The
    // range is not clamped.
    return 0.5f * (n + 1.0f);
}

}  // namespace Mathf

Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDistance) {
    Vector3 d = target - current;
    float len = glm::length(d);
    // The zero test protects the division below when maxDistance is negative.
    if (len <= maxDistance || len == 0.0f) return target;
    return current + d / len * maxDistance;
}

Vector3 SmoothDamp(const Vector3& current, const Vector3& target, Vector3& velocity, float smoothTime, float deltaTime,
                   float maxSpeed) {
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * deltaTime;
    float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    Vector3 change = current - target;
    Vector3 originalTo = target;
    // Clamps the length rather than each component, so the direction of travel is kept.
    change = ClampMagnitude(change, maxSpeed * smoothTime);
    Vector3 tgt = current - change;
    Vector3 temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * exp;
    Vector3 output = tgt + (change + temp) * exp;
    // The vector form of the overshoot test: a positive dot product means the output lies beyond
    // the target as seen from the start.
    if (glm::dot(originalTo - current, output - originalTo) > 0.0f) {
        output = originalTo;
        velocity = deltaTime > 0.0f ? (output - originalTo) / deltaTime : Vector3(0.0f);
    }
    return output;
}

Vector3 ClampMagnitude(const Vector3& v, float maxLength) {
    float len2 = glm::dot(v, v);
    // Comparing squares saves the root for short vectors. (3, 4, 0) limited to 2 becomes (1.2,
    // 1.6, 0).
    if (len2 > maxLength * maxLength && len2 > 0.0f) return v / std::sqrt(len2) * maxLength;
    return v;
}

Vector3 SafeNormalize(const Vector3& v) {
    float len = glm::length(v);
    // Callers compare the result with an exact zero vector to detect a missing direction.
    return len > 1e-5f ? v / len : Vector3(0.0f);
}

Vector3 ProjectOnPlane(const Vector3& v, const Vector3& normal) {
    float n2 = glm::dot(normal, normal);
    if (n2 < Mathf::Epsilon) return v;
    // Dividing by the squared length lets the normal have any length: (1, 2, 3) against (0, 2, 0)
    // gives (1, 0, 3).
    return v - normal * (glm::dot(v, normal) / n2);
}

float Angle(const Vector3& from, const Vector3& to) {
    float denom = std::sqrt(glm::dot(from, from) * glm::dot(to, to));
    if (denom < 1e-15f) return 0.0f;
    // Rounding can push the cosine just past 1, where acos would return NaN.
    float d = Mathf::Clamp(glm::dot(from, to) / denom, -1.0f, 1.0f);
    return std::acos(d) * Mathf::Rad2Deg;
}

float SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis) {
    float a = Angle(from, to);
    Vector3 c = glm::cross(from, to);
    // From +x to +y is 90 about +z and -90 about -z.
    return glm::dot(axis, c) < 0.0f ? -a : a;
}

Vector3 LerpVec(const Vector3& a, const Vector3& b, float t) { return a + (b - a) * Mathf::Clamp01(t); }

Quaternion AngleAxis(float degrees, const Vector3& axis) {
    Vector3 n = SafeNormalize(axis);
    if (n == Vector3(0.0f)) return IdentityRotation();
    return glm::angleAxis(degrees * Mathf::Deg2Rad, n);
}

Quaternion Euler(float x, float y, float z) {
    // The rightmost factor acts first: roll about z, then pitch about x, then yaw about y.
    // EulerAngles relies on this order.
    return AngleAxis(y, Vector3(0, 1, 0)) * AngleAxis(x, Vector3(1, 0, 0)) * AngleAxis(z, Vector3(0, 0, 1));
}

Vector3 EulerAngles(const Quaternion& q) {
    glm::mat3 M = glm::mat3_cast(glm::normalize(q));
    // glm stores matrices by column, so this accessor swaps the indices to read as row, column.
    auto m = [&](int row, int col) { return M[col][row]; };
    float sx = Mathf::Clamp(-m(1, 2), -1.0f, 1.0f);
    float x = std::asin(sx);
    float y, z;
    // Near a pitch of ±90 degrees yaw and roll turn about the same axis and cannot be told apart,
    // so the other branch gives the whole turn to yaw.
    if (std::fabs(sx) < 0.9999f) {
        y = std::atan2(m(0, 2), m(2, 2));
        z = std::atan2(m(1, 0), m(1, 1));
    } else {
        y = std::atan2(-m(2, 0), m(0, 0));
        z = 0.0f;
    }
    auto wrap = [](float rad) {
        float d = rad * Mathf::Rad2Deg;
        d = Mathf::Repeat(d, 360.0f);
        // Folds the 360 that Repeat can return after rounding back to 0.
        return d >= 360.0f ? 0.0f : d;
    };
    return {wrap(x), wrap(y), wrap(z)};
}

Quaternion LookRotation(const Vector3& forward, const Vector3& up) {
    Vector3 f = SafeNormalize(forward);
    if (f == Vector3(0.0f)) return IdentityRotation();
    Vector3 r = glm::cross(up, f);
    // Forward along up leaves the roll open: take the shortest turn from +z, a plain
    // pitch when looking straight up or down.
    if (glm::dot(r, r) < 1e-10f) return FromToRotation(Vector3(0, 0, 1), f);
    r = glm::normalize(r);
    // Recomputed from f and r, so up only needs to hint at the direction and need not be
    // perpendicular to forward.
    Vector3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f);
    return glm::normalize(glm::quat_cast(m));
}

Quaternion FromToRotation(const Vector3& from, const Vector3& to) {
    Vector3 a = SafeNormalize(from), b = SafeNormalize(to);
    if (a == Vector3(0.0f) || b == Vector3(0.0f)) return IdentityRotation();
    return glm::rotation(a, b);
}

float QuaternionAngle(const Quaternion& a, const Quaternion& b) {
    // q and -q are the same rotation, hence the absolute value.
    float d = std::min(std::fabs(glm::dot(a, b)), 1.0f);
    // Differences under roughly 0.16 degrees count as exactly 0, which RotateTowards tests for.
    return d > 1.0f - 1e-6f ? 0.0f : std::acos(d) * 2.0f * Mathf::Rad2Deg;
}

Quaternion SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t) {
    // Negating b keeps its rotation but selects the shorter arc.
    Quaternion bb = glm::dot(a, b) < 0.0f ? -b : b;
    return glm::normalize(glm::slerp(a, bb, t));
}

Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t) { return SlerpUnclamped(a, b, Mathf::Clamp01(t)); }

Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees) {
    float angle = QuaternionAngle(from, to);
    if (angle == 0.0f) return to;
    // With 90 degrees to go and a limit of 30, t is 1/3; the cap at 1 prevents overshoot. The
    // early return above avoids dividing by zero.
    return SlerpUnclamped(from, to, std::min(1.0f, maxDegrees / angle));
}

Quaternion Inverse(const Quaternion& q) { return glm::inverse(q); }

}  // namespace rl
