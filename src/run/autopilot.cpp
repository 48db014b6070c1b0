#include "run/autopilot.h"

#include <algorithm>
#include <cmath>

#include "car/car.h"
#include "platform/core/app.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/input/input.h"
#include "platform/physics/collider.h"
#include "profile/coin_wallet.h"
#include "profile/player_profile.h"
#include "run/game_manager.h"
#include "world/ai_car.h"
#include "world/basic_movement.h"
#include "world/coin_pickup.h"
#include "world/coin_pool.h"
#include "world/traffic_clearance.h"
#include "world/world_generator.h"

namespace rl {

namespace {

// A finger no phone gives out early, so a real touch in a window never collides with it.
constexpr int kFinger = 9;
// Half the player car's width, metres.
constexpr float kCarHalfWidth = 0.95f;
// Half its length: the nose is this far ahead of the pivot.
constexpr float kCarHalfLength = 2.2f;
// A touch reaches the road's turning three frames later: the touch is read the next frame,
// the car's yaw follows after that frame's updates, the road turns by it the frame after.
constexpr float kInputLatency = 3.0f / 60.0f;
// Offsets it considers, each side, and their spacing (metres along the curve).
constexpr int kCandidates = 28;
constexpr float kCandidateStep = 0.5f;

constexpr Autopilot::Skill kSkills[Autopilot::kLevels] = {
    // name            react  look  misj  margin greed lapses/min  lapse s
    {"beginner",       0.26f, 40.0f, 0.6f,  0.10f, 1.2f, 6.0f,  0.45f},
    {"intermediate",   0.18f, 50.0f, 0.35f, 0.20f, 1.0f, 3.0f,  0.35f},
    {"advanced",       0.11f, 65.0f, 0.15f, 0.30f, 0.8f, 1.0f,  0.25f},
    {"expert",         0.05f, 85.0f, 0.03f, 0.40f, 0.6f, 0.0f,  0.0f},
};

float WrapAngle(float a) {
    while (a > Mathf::PI) a -= 2.0f * Mathf::PI;
    while (a < -Mathf::PI) a += 2.0f * Mathf::PI;
    return a;
}

// The same misjudgement of the same hazard every frame: a hash of where it stands.
float Misjudgement(float x, float z, int level) {
    uint32_t h = static_cast<uint32_t>(static_cast<int32_t>(std::floor(x * 4.0f))) * 73856093u ^
                 static_cast<uint32_t>(static_cast<int32_t>(std::floor(z * 0.5f))) * 19349663u ^
                 static_cast<uint32_t>(level + 1) * 83492791u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return static_cast<float>(h & 0xffffu) / 32767.5f - 1.0f;
}

Autopilot* g_autopilot = nullptr;

}  // namespace

const Autopilot::Skill& Autopilot::SkillOf(int level) { return kSkills[std::clamp(level, 0, kLevels - 1)]; }

void Autopilot::Configure(int level, int runs) {
    const bool first = configuredLevel_ < 0;
    configuredLevel_ = std::clamp(level, 0, kLevels - 1);
    runsToPlay_ = runs;
    if (!first) {
        if (g_autopilot) g_autopilot->level = configuredLevel_;
        return;
    }
    // Made once, before the first scene, and kept for the process.
    static Autopilot module;
    module.level = configuredLevel_;
    g_autopilot = &module;
    Engine::AddModule(&module);
    SceneManager::sceneLoaded().Subscribe([](Scene&) {
        if (g_autopilot) g_autopilot->Start();
    });
    PlayerProfile::RunCompleted().Subscribe([](const RunSummaryData&) {
        ++runsPlayed_;
        if (runsToPlay_ > 0 && runsPlayed_ >= runsToPlay_) Engine::Quit();
    });
    Application::AddStatsReporter([] {
        // The profile's own count shows whether every run reached the save.
        return std::string("autopilot: ") + SkillOf(configuredLevel_).name + ", " + std::to_string(runsPlayed_) +
               " runs completed; profile: " + std::to_string(PlayerProfile::Data().totalRuns) + " runs in total, " +
               std::to_string(static_cast<long long>(PlayerProfile::Data().totalDistance)) + " m, " + std::to_string(CoinWallet::TotalCoins()) + " coins";
    });
}

Autopilot* Autopilot::Active() { return g_autopilot; }

void Autopilot::SceneUnloaded() {
    started_ = false;
    car = nullptr;
    generator = nullptr;
    coins = nullptr;
    manager = nullptr;
}

void Autopilot::Start() {
    started_ = true;
    targetOffset = 0.0f;
    steering = 0;
    fingerDown_ = false;
    hazardCount_ = coinCount_ = 0;
    lateralSpeed_ = 0.0f;
    lastPiece_ = nullptr;
    lapseLeft_ = 0.0f;
    gameOverFrames_ = 0;
    decisionHead_ = 0;
    car = GameObject::FindFirstObjectByType<Car>();
    generator = GameObject::FindFirstObjectByType<WorldGenerator>();
    coins = GameObject::FindFirstObjectByType<CoinPool>();
    manager = GameManager::Instance();
    rng_.InitState(0x5eedu + static_cast<uint32_t>(level));
    decisions_.fill(0);
}

void Autopilot::AfterRoutines() {
    if (!started_) return;
    Car* c = car.get();
    WorldGenerator* g = generator.get();
    if (!c || !g) {
        // The menu: start a run as a player would.
        if (!GameManager::Instance() && Time::frameCount() % 60 == 30) {
            Input::QueueKey(KeyCode::Return, true);
            Input::QueueKey(KeyCode::Return, false);
        }
        return;
    }
    GameManager* gm = manager.get();
    if ((gm && gm->IsGameOver()) || !c->gameObject()->activeInHierarchy()) {
        Steer(0);
        AfterGameOver();
        return;
    }
    gameOverFrames_ = 0;
    const Skill& skill = SkillOf(level);
    const float dt = Time::deltaTime();
    if (dt <= 0.0f) return;

    Perceive();
    int decision = Decide();
    if (lapseLeft_ > 0.0f) {
        lapseLeft_ -= dt;
        decision = steering;  // looking away: the finger stays as it was
    } else if (skill.lapsesPerMinute > 0.0f && rng_.value() < skill.lapsesPerMinute / 60.0f * dt) {
        lapseLeft_ = skill.lapseSeconds;
    }
    // The finger follows the decision made one reaction time ago.
    const int delay = std::clamp(static_cast<int>(std::lround(skill.reactionSeconds / dt)), 0,
                                 static_cast<int>(decisions_.size()) - 1);
    decisions_[static_cast<size_t>(decisionHead_)] = static_cast<int8_t>(decision);
    const int late = (decisionHead_ - delay + static_cast<int>(decisions_.size())) % static_cast<int>(decisions_.size());
    decisionHead_ = (decisionHead_ + 1) % static_cast<int>(decisions_.size());
    Steer(decisions_[static_cast<size_t>(late)]);
}

void Autopilot::Perceive() {
    hazardCount_ = 0;
    coinCount_ = 0;
    Car* c = car.get();
    WorldGenerator* g = generator.get();
    const Skill& skill = SkillOf(level);
    const Vector3 carPos = c->transform()->position();
    const float speed = std::max(1.0f, g->globalSpeed);
    // Sideways speed of the road under the car, from how its angle changed since last frame.
    Transform* under = g->GetWorldPiece();
    const float dt = Time::deltaTime();
    for (const Ref<GameObject>& pieceRef : g->pieces) {
        GameObject* piece = pieceRef.get();
        if (!piece || !piece->activeInHierarchy()) continue;
        Transform* pt = piece->transform();
        const Vector3 cl = pt->InverseTransformPoint(carPos);
        const float carAngle = std::atan2(cl.y, cl.x);
        const float carRadius = std::max(1.0f, std::hypot(cl.x, cl.y));
        if (pt == under || (!under && pieceRef.get() == g->pieces[0].get())) {
            if (lastPiece_ == pt && dt > 0.0f) {
                lateralSpeed_ = WrapAngle(carAngle - lastAngle_) * carRadius / dt;
                maxLateralSpeed_ = std::max(maxLateralSpeed_, std::fabs(lateralSpeed_));
            }
            lastPiece_ = pt;
            lastAngle_ = carAngle;
        }
        auto sideways = [&](const Vector3& local, float& offset) {
            const float a = std::atan2(local.y, local.x);
            offset = WrapAngle(a - carAngle) * std::max(1.0f, std::hypot(local.x, local.y));
            return a;
        };
        if (TrafficClearance* grid = g->GetTrafficClearance(pt)) {
            for (int b = 0; b < grid->binCount(); ++b) {
                for (TrafficClearance::Body* body : grid->BinBodies(b)) {
                    if (!body || body->firstBin != b || hazardCount_ >= kMaxHazards) continue;
                    const bool solid = body->car ? body->car->HasSolidTrafficBody()
                                                 : (body->collider && body->collider->enabled());
                    if (!solid) continue;
                    const TrafficClearance::Shape& s = body->shape;
                    const Vector3 centre = s.bounds.center;
                    const float halfLength = s.ExtentOn(Vector3(0.0f, 0.0f, 1.0f));
                    const float ahead = centre.z - cl.z;
                    if (ahead + halfLength < -2.0f || ahead - halfLength > skill.lookahead) continue;
                    Hazard h;
                    const float a = sideways(centre, h.offset);
                    h.halfWidth = s.ExtentOn(Vector3(-std::sin(a), std::cos(a), 0.0f));
                    h.offset += skill.misjudge * Misjudgement(centre.x + centre.y, centre.z, level);
                    h.nearZ = ahead - halfLength;
                    h.farZ = ahead + halfLength;
                    h.closing = body->car ? std::max(0.5f, speed - body->car->forwardSpeed) : speed;
                    hazards_[static_cast<size_t>(hazardCount_++)] = h;
                }
            }
        }
        if (CoinPool* pool = coins.get()) {
            for (auto& [pieceT, list] : pool->activeByPiece) {
                if (pieceT.get() != pt) continue;
                for (const Ref<CoinPickup>& coinRef : list) {
                    CoinPickup* coin = coinRef.get();
                    if (!coin || coin->collected || !coin->gameObject()->activeInHierarchy() || coinCount_ >= kMaxCoins)
                        continue;
                    const Vector3 local = pt->InverseTransformPoint(coin->transform()->position());
                    const float ahead = local.z - cl.z;
                    if (ahead < 0.0f || ahead > skill.lookahead) continue;
                    Hazard h;
                    sideways(local, h.offset);
                    h.nearZ = h.farZ = ahead;
                    h.halfWidth = 0.6f;
                    h.closing = speed;
                    coinsAhead_[static_cast<size_t>(coinCount_++)] = h;
                }
            }
        }
    }
}

// The finger's rule, for a car `error` metres from where it should be and moving at `speed`
// once the touches already on their way have arrived: push towards the target unless letting
// go would already carry the car there (a released finger lets the yaw ease back, and the car
// stops by itself). Steering the other way to stop sooner swings the car past, so that is
// kept for a large overshoot.
int Autopilot::Law(float error, float speed) const {
    const float accel = MaxLateralSpeed() / YawRampSeconds();
    const float e = error - std::copysign(speed * speed / (2.0f * accel), speed);
    if (std::fabs(e) < 0.4f) return 0;
    const int towards = e > 0.0f ? 1 : -1;
    if (speed * static_cast<float>(towards) >= -0.5f) return towards;
    return std::fabs(e) > 1.5f ? towards : 0;
}

float Autopilot::MaxLateralSpeed() const { return std::max(8.0f, maxLateralSpeed_); }

// Where the car will be, sideways, over the next seconds when it heads for `offset`: the
// finger keeps doing what it does for one reaction time, then follows the rule above, and
// the yaw (so the road's turning) follows the finger at the car's steering rate.
void Autopilot::Simulate(float offset, int steps) {
    const float vmax = MaxLateralSpeed();
    const float ramp = YawRampSeconds();
    const float lag = SkillOf(level).reactionSeconds + kInputLatency;
    const Car* c = car.get();
    const float fullYaw = c ? static_cast<float>(c->rotationAngle) * Mathf::Deg2Rad : 0.4f;
    float p = 0.0f, yaw = std::clamp(lateralSpeed_ / vmax, -1.0f, 1.0f);
    for (int k = 0; k < steps; ++k) {
        path_[static_cast<size_t>(k)] = p;
        // A yawed car is wider across the road: its nose and tail swing out.
        const float a = std::fabs(yaw) * fullYaw;
        width_[static_cast<size_t>(k)] = kCarHalfWidth * std::cos(a) + kCarHalfLength * std::sin(a);
        const float t = static_cast<float>(k) * kStep;
        const int cmd = t < lag ? steering : Law(offset - p, vmax * yaw);
        yaw = Mathf::MoveTowards(yaw, static_cast<float>(cmd), kStep / ramp);
        p += vmax * yaw * kStep;
    }
}

int Autopilot::Decide() {
    const Skill& skill = SkillOf(level);
    // Follow the previous target as the road carries it sideways.
    targetOffset -= lateralSpeed_ * Time::deltaTime();
    const WorldGenerator* g = generator.get();
    const float speed = std::max(1.0f, g ? g->globalSpeed : 20.0f);
    const int steps = std::clamp(static_cast<int>(std::ceil((skill.lookahead / speed + 0.5f) / kStep)), 2, kMaxSteps);
    auto stepOf = [&](float seconds) { return std::clamp(static_cast<int>(seconds / kStep), 0, steps - 1); };
    float bestScore = -Mathf::Infinity, best = 0.0f;
    for (int k = -kCandidates; k <= kCandidates; ++k) {
        const float o = static_cast<float>(k) * kCandidateStep;
        Simulate(o, steps);
        float clearUntil = skill.lookahead + 10.0f;
        float closest = 1.0f;  // the least room beside any hazard, up to a metre
        for (int i = 0; i < hazardCount_; ++i) {
            const Hazard& h = hazards_[static_cast<size_t>(i)];
            // From when its near end meets the car's nose until its far end leaves the tail.
            const int k1 = stepOf((h.nearZ - kCarHalfLength) / h.closing);
            const int k2 = stepOf((h.farZ + kCarHalfLength) / h.closing);
            const float room = h.halfWidth + skill.margin;
            for (int j = k1; j <= k2; ++j) {
                const float gap = std::fabs(path_[static_cast<size_t>(j)] - h.offset) - room - width_[static_cast<size_t>(j)];
                if (gap < 0.0f) {
                    clearUntil = std::min(clearUntil, std::max(0.0f, h.nearZ));
                    break;
                }
                closest = std::min(closest, gap);
            }
        }
        // More room beside what it passes is worth a little.
        float score = clearUntil + 2.0f * std::max(0.0f, closest);
        for (int i = 0; i < coinCount_; ++i) {
            const Hazard& coin = coinsAhead_[static_cast<size_t>(i)];
            if (coin.nearZ > clearUntil) continue;
            if (std::fabs(path_[static_cast<size_t>(stepOf(coin.nearZ / coin.closing))] - coin.offset) < coin.halfWidth)
                score += skill.coinGreed;
        }
        // Steering costs a little, and changing one's mind a little more.
        score -= 0.08f * std::fabs(o) + 0.5f * std::fabs(o - targetOffset);
        if (score > bestScore) {
            bestScore = score;
            best = o;
        }
    }
    targetOffset = best;
    // Play out the touches already on their way (the last reaction time of decisions, then
    // the frames a touch takes to reach the road), and decide from where that leaves the car.
    const float vmax = MaxLateralSpeed(), dt = std::max(1e-4f, Time::deltaTime());
    const float step = dt / YawRampSeconds();
    float yaw = std::clamp(lateralSpeed_ / vmax, -1.0f, 1.0f), p = 0.0f;
    const int latency = static_cast<int>(std::lround(kInputLatency / dt));
    for (int i = 0; i < latency; ++i) {
        yaw = Mathf::MoveTowards(yaw, static_cast<float>(steering), step);
        p += vmax * yaw * dt;
    }
    const int size = static_cast<int>(decisions_.size());
    const int delay = std::clamp(static_cast<int>(std::lround(skill.reactionSeconds / dt)), 0, size - 1);
    for (int i = delay; i >= 1; --i) {
        const int k = (decisionHead_ - i + size) % size;
        yaw = Mathf::MoveTowards(yaw, static_cast<float>(decisions_[static_cast<size_t>(k)]), step);
        p += vmax * yaw * dt;
    }
    return Law(targetOffset - p, vmax * yaw);
}

float Autopilot::YawRampSeconds() const {
    const Car* c = car.get();
    if (!c || c->rotateSpeed <= 0) return 0.16f;
    return std::clamp(static_cast<float>(c->rotationAngle) / static_cast<float>(c->rotateSpeed), 0.02f, 1.0f);
}

void Autopilot::Steer(int side) {
    // The right half of the screen turns the road one way, the left half the other.
    // A lifted finger leaves where it was: the car still reads a touch in its last frame.
    const int where = side != 0 ? side : steering;
    const Vector2 at(where > 0 ? 0.82f * float(Screen::width()) : 0.18f * float(Screen::width()),
                     0.55f * float(Screen::height()));
    if (side == 0) {
        if (fingerDown_) Input::QueuePointer(finger_, PointerEvent::Up, at);
        fingerDown_ = false;
    } else if (!fingerDown_) {
        // A finger lifted last frame is still on the list for a frame; a new touch with its id
        // would be lost, so the next touch is another finger, as with a real thumb and a half.
        finger_ = finger_ == kFinger ? kFinger + 1 : kFinger;
        Input::QueuePointer(finger_, PointerEvent::Down, at);
        fingerDown_ = true;
    } else if (side != steering) {
        Input::QueuePointer(finger_, PointerEvent::Move, at);
    }
    steering = side;
}

void Autopilot::AfterGameOver() {
    GameManager* gm = manager.get();
    if (!gm) return;
    ++gameOverFrames_;
    if (!gm->gameOverPanelShown || gameOverFrames_ % 45 != 0) return;
    // A player who does not watch the advertisement closes the offer, then taps on.
    if (!gm->runFinished) {
        gm->CloseRevivePanel();
        return;
    }
    Input::QueueKey(KeyCode::Return, true);
    Input::QueueKey(KeyCode::Return, false);
}

}  // namespace rl
