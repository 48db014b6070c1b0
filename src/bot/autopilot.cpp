#include "bot/autopilot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "car/car.h"
#include "menu/main_menu.h"
#include "platform/core/app.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/input/input.h"
#include "platform/physics/collider.h"
#include "platform/sdk/house_ad_sdk.h"
#include "platform/sdk/rewarded_video_sdk.h"
#include "profile/coin_wallet.h"
#include "profile/player_profile.h"
#include "abilities/ability_hud.h"
#include "abilities/car_abilities.h"
#include "abilities/nitro_button.h"
#include "platform/ui/button.h"
#include "platform/ui/rect_transform.h"
#include "run/button_controller.h"
#include "run/game_manager.h"
#include "tutorial/tutorial_director.h"
#include "tutorial/tutorial_overlay.h"
#include "world/ai_car.h"
#include "world/basic_movement.h"
#include "world/coin_pickup.h"
#include "world/coin_pool.h"
#include "world/traffic_clearance.h"
#include "world/road_layers.h"
#include "world/world_generator.h"
#include "services/game_services.h"

namespace rl {

namespace {

// A finger no phone gives out early, so a real touch in a window never collides with it.
constexpr int kFinger = 9;
// Half the player car's width, metres.
constexpr float kCarHalfWidth = 0.95f;
// Half its length: the nose is this far ahead of the pivot.
constexpr float kCarHalfLength = 2.2f;

constexpr Autopilot::Skill kSkills[Autopilot::kLevels] = {
    // name            react  look  misj  margin greed lapses/min  lapse s
    {"beginner",       0.26f, 40.0f, 0.6f,  0.10f, 0.45f, 6.0f,  0.45f},
    {"intermediate",   0.18f, 50.0f, 0.35f, 0.20f, 0.4f,  3.0f,  0.35f},
    {"advanced",       0.11f, 65.0f, 0.15f, 0.30f, 0.35f, 1.0f,  0.25f},
    {"expert",         0.05f, 85.0f, 0.03f, 0.40f, 0.3f,  0.0f,  0.0f},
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
    Services().profile().RunCompleted().Subscribe([](const RunSummaryData&) {
        ++runsPlayed_;
        if (runsToPlay_ > 0 && runsPlayed_ >= runsToPlay_) Engine::Quit();
    });
    Application::AddStatsReporter([] {
        // The profile's own count shows whether every run reached the save.
        return std::string("autopilot: ") + SkillOf(configuredLevel_).name + ", " + std::to_string(runsPlayed_) +
               " runs completed; profile: " + std::to_string(Services().profile().Data().totalRuns) + " runs in total, " +
               std::to_string(static_cast<long long>(Services().profile().Data().totalDistance)) + " m, " + std::to_string(Services().coins().TotalCoins()) + " coins";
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
    steering = 0;
    fingerDown_ = false;
    hazardCount_ = coinCount_ = 0;
    lastCarCount_ = 0;
    previousFinger_ = 0;
    lateralSpeed_ = 0.0f;
    lastPiece_ = nullptr;
    lapseLeft_ = 0.0f;
    gameOverFrames_ = 0;
    watchTaps_ = 0;
    lessonSeen_ = nullptr;
    lessonStepSeen_ = -1;
    decisionHead_ = 0;
    car = GameObject::FindFirstObjectByType<Car>();
    generator = GameObject::FindFirstObjectByType<WorldGenerator>();
    coins = GameObject::FindFirstObjectByType<CoinPool>();
    manager = GameObject::FindFirstObjectByType<GameManager>();
    abilities = GameObject::FindFirstObjectByType<CarAbilities>();
    hud = GameObject::FindFirstObjectByType<AbilityHud>(true);
    buttons = GameObject::FindFirstObjectByType<ButtonController>();
    // Its moments of looking away differ from run to run: a copy of the game's generator is
    // read, so the game's own numbers stay as they were.
    Rng peek = Random::global();
    rng_.InitState(peek.NextUInt() ^ (0x5eedu + 0x9e3779b9u * static_cast<uint32_t>(level)));
    decisions_.fill(0);
    plan_ = Plan{};
    nitroDown_ = flyDown_ = false;
    flyHold_ = 0.0f;
    tapFrames_ = 0;
    framesInRun_ = 0;
    trace_ = std::getenv("ROADLOOM_AUTOPILOT_TRACE") != nullptr;
}

void Autopilot::AfterRoutines() {
    if (!started_) return;
    // A tap (Tap) lifts its finger two frames after it went down, wherever it was made.
    if (tapFrames_ > 0 && --tapFrames_ == 0) Input::QueuePointer(kTapFinger, PointerEvent::Up, tapAt_);
    // An advertisement or a lesson covers the screen: nothing else is reachable until it is
    // answered (a lesson often freezes the game meanwhile).
    if (WatchAdvertisement() || AnswerLesson()) return;
    Car* c = car.get();
    WorldGenerator* g = generator.get();
    if (!c || !g) {
        // The menu: start a run as a player would. On a first start the advertising question
        // comes first and holds everything else back; the autopilot declines personalised
        // advertisements (a tool has no business opting a player in).
        if (Time::frameCount() % 60 == 30 && tapFrames_ == 0 && !GameObject::FindFirstObjectByType<GameManager>()) {
            MainMenu* menu = GameObject::FindFirstObjectByType<MainMenu>();
            if (menu && menu->IsConsentOpen()) {
                Tap(menu->ConsentFalseButton.get());
            } else {
                Input::QueueKey(KeyCode::Return, true);
                Input::QueueKey(KeyCode::Return, false);
            }
        }
        return;
    }
    GameManager* gm = manager.get();
    if ((gm && gm->IsGameOver()) || !c->gameObject()->activeInHierarchy()) {
        Steer(0);
        HoldButton(nullptr, false, nitroFinger_, nitroDown_);
        HoldButton(nullptr, false, flyFinger_, flyDown_);
        AfterGameOver();
        return;
    }
    gameOverFrames_ = 0;
    watchTaps_ = 0;
    ++framesInRun_;
    const Skill& skill = SkillOf(level);
    const float dt = Time::deltaTime();
    if (dt <= 0.0f) return;
    // The coin pool and the ability HUD are made before the first frame, after the scene
    // was loaded: look for them until they are there.
    if ((!coins || !hud || !abilities) && Time::frameCount() % 15 == 0) {
        if (!coins) coins = GameObject::FindFirstObjectByType<CoinPool>(true);
        if (!hud) hud = GameObject::FindFirstObjectByType<AbilityHud>(true);
        if (!abilities) abilities = GameObject::FindFirstObjectByType<CarAbilities>(true);
    }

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
    previousFinger_ = steering;
    Steer(decisions_[static_cast<size_t>(late)]);
    if (trace_) Trace(decision);
}

// ROADLOOM_AUTOPILOT_TRACE=1: a line a frame of what it saw and decided, for finding out
// why a run ended (the last lines before the crash frame that --stats names).
void Autopilot::Trace(int decision) const {
    const Car* c = car.get();
    float road = 0.0f;
    const float ride = c && c->TryGetRoadHeight(road) ? c->transform()->position().y - road : -99.0f;
    std::printf("autopilot %d: finger %d decided %d plan %d/%d/%d/%d/%d sideways %.2f of %.2f m/s clear %d frames, "
                "%d coins, nitro %d fly %d, ride %.2f m; hazards", Time::frameCount(), steering, decision, plan_.a, plan_.n1,
                plan_.gap, plan_.b, plan_.n2, lateralSpeed_, MaxLateralSpeed(), lastClear_, coinCount_, nitroDown_,
                flyDown_, ride);
    for (int i = 0; i < hazardCount_; ++i) {
        const Hazard& h = hazards_[static_cast<size_t>(i)];
        if (h.nearZ < 40.0f && std::fabs(h.offset) < 8.0f)
            std::printf(" [z %.1f..%.1f at %.2f half %.2f closing %.1f drift %.1f]", h.nearZ, h.farZ, h.offset, h.halfWidth,
                        h.closing, h.drift);
    }
    std::printf("\n");
}

void Autopilot::Perceive() {
    hazardCount_ = 0;
    coinCount_ = 0;
    Car* c = car.get();
    WorldGenerator* g = generator.get();
    const Skill& skill = SkillOf(level);
    const Vector3 carPos = c->transform()->position();
    const float speed = std::max(1.0f, g->globalSpeed);
    int carCount = 0;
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
                maxRadius_ = carRadius;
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
                    // A gate is in the grid for the traffic; the player's car drives through it.
                    if (!solid || (body->collider && (body->collider->gameObject()->layer == RoadLayers::GatePost ||
                                                      body->collider->gameObject()->layer == RoadLayers::Gate)))
                        continue;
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
                    // A car changing lanes drifts sideways until it is in its new lane: its
                    // drift is how its angle on the piece changed since last frame.
                    h.drift = 0.0f;
                    h.driftSeconds = 0.0f;
                    if (const AICar* ai = body->car; ai && ai->IsChangingLanes()) {
                        const float angle = std::atan2(centre.y, centre.x);
                        for (int k = 0; k < lastCarCount_; ++k) {
                            if (lastCars_[static_cast<size_t>(k)] != ai) continue;
                            const float drift = WrapAngle(angle - lastCarAngles_[static_cast<size_t>(k)]) *
                                                std::max(1.0f, std::hypot(centre.x, centre.y)) / dt;
                            if (std::fabs(drift) < 12.0f) {
                                h.drift = drift;
                                h.driftSeconds = std::max(0.0f, ai->laneChangeDistance - ai->laneChangeProgress) /
                                                 std::max(1.0f, ai->forwardSpeed);
                            }
                            break;
                        }
                        if (carCount < static_cast<int>(cars_.size())) {
                            cars_[static_cast<size_t>(carCount)] = ai;
                            carAngles_[static_cast<size_t>(carCount++)] = angle;
                        }
                    }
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
                    h.drift = h.driftSeconds = 0.0f;
                    coinsAhead_[static_cast<size_t>(coinCount_++)] = h;
                }
            }
        }
    }
    lastCars_ = cars_;
    lastCarAngles_ = carAngles_;
    lastCarCount_ = carCount;
}

int Autopilot::Plan::At(int frame) const {
    if (frame < n1) return a;
    frame -= n1;
    if (frame < gap) return 0;
    frame -= gap;
    return frame < n2 ? b : 0;
}

void Autopilot::Plan::Advance() {
    if (n1 > 0) --n1;
    else if (gap > 0) --gap;
    else if (n2 > 0) --n2;
    // What is done is forgotten, so a plan that has run out reads as going straight.
    if (n1 == 0) a = 0;
    if (n2 == 0) b = 0;
    if (n1 == 0 && gap == 0 && n2 > 0) {
        std::swap(a, b);
        std::swap(n1, n2);
    }
}

// Plays a plan out frame by frame from now: the finger does what is already decided (the
// touch of last frame, then the decisions waiting out the reaction time), then the plan; a
// touch turns the car the frame after it is read and the road the frame after that, and the
// yaw, so the road's sideways speed, follows the finger at the car's steering rate.
Autopilot::Outcome Autopilot::Evaluate(const Plan& plan, int steps, float dt) {
    const Skill& skill = SkillOf(level);
    const float vmax = MaxLateralSpeed();
    const float rate = dt / YawRampSeconds();
    const Car* c = car.get();
    const float fullYaw = c ? static_cast<float>(c->rotationAngle) * Mathf::Deg2Rad : 0.4f;
    const int size = static_cast<int>(decisions_.size());
    float u = planU0_, p = 0.0f;
    int effort = 0;
    path_[0] = 0.0f;
    width_[0] = kCarHalfWidth;
    int finger = previousFinger_;
    for (int i = 1; i <= steps; ++i) {
        const int m = i - 2;  // the frame whose finger reaches the road now
        int next;
        if (m < 0) next = steering;
        else if (m < planDelay_) next = decisions_[static_cast<size_t>((decisionHead_ - (planDelay_ - m) + size) % size)];
        else next = plan.At(m - planDelay_);
        // The car still reads a lifted finger in the frame it comes up.
        int cmd = next != 0 ? next : finger;
        finger = next;
        if (steeringLocked_) cmd = 0;
        effort += cmd != 0;
        u = Mathf::MoveTowards(u, static_cast<float>(cmd), rate);
        p += vmax * u * dt;
        path_[static_cast<size_t>(i)] = p;
        // A yawed car is wider across the road: its nose and tail swing out.
        const float yaw = std::fabs(u) * fullYaw;
        width_[static_cast<size_t>(i)] = kCarHalfWidth * std::cos(yaw) + kCarHalfLength * std::sin(yaw);
    }
    Outcome o;
    int clear = steps + 1;
    float room = 1.0f;
    for (int h = 0; h < hazardCount_; ++h) {
        const Hazard& hz = hazards_[static_cast<size_t>(h)];
        const int last = std::min<int>(last_[static_cast<size_t>(h)], clear - 1);
        for (int i = first_[static_cast<size_t>(h)]; i <= last; ++i) {
            const float at = hz.offset + hz.drift * std::min(static_cast<float>(i) * dt, hz.driftSeconds);
            const float gap = std::fabs(path_[static_cast<size_t>(i)] - at) - hz.halfWidth - width_[static_cast<size_t>(i)];
            if (gap < 0.0f) {
                clear = i;
                break;
            }
            room = std::min(room, gap);
        }
    }
    o.clearFrames = clear;
    o.room = room;
    const float t = static_cast<float>(clear - 1) * dt;
    // Staying clear matters most over the next second and a half; what comes later can still
    // be steered round then.
    float value = 10.0f * std::min(t, 1.5f) + 3.0f * std::max(0.0f, t - 1.5f);
    value += 2.5f * std::min(room, 0.8f) - 8.0f * std::max(0.0f, skill.margin - room);
    // Coins on the way are worth a detour, but never as much as room beside a hazard.
    int coins = 0;
    for (int i = 0; i < coinCount_; ++i) {
        const Hazard& coin = coinsAhead_[static_cast<size_t>(i)];
        const int k = static_cast<int>(std::lround(coin.nearZ / coin.closing / dt));
        if (k < 1 || k >= clear) continue;
        if (std::fabs(path_[static_cast<size_t>(k)] - coin.offset) < coin.halfWidth) ++coins;
    }
    // Only where it keeps the room it wants: a coin is never worth a scrape.
    if (room >= skill.margin) value += skill.coinGreed * std::min(static_cast<float>(coins), 4.0f);
    o.value = value - 0.01f * static_cast<float>(effort);
    return o;
}

int Autopilot::Decide() {
    const Skill& skill = SkillOf(level);
    const float dt = std::max(1e-3f, Time::deltaTime());
    const WorldGenerator* g = generator.get();
    const float speed = std::max(1.0f, g ? g->globalSpeed : WorldGenerator::kDefaultSpeed);
    const int steps = std::clamp(static_cast<int>(std::ceil((skill.lookahead / speed + 0.3f) / dt)), 4, kMaxSteps);
    const int size = static_cast<int>(decisions_.size());
    planDelay_ = std::clamp(static_cast<int>(std::lround(skill.reactionSeconds / dt)), 0, size - 1);
    planU0_ = std::clamp(lateralSpeed_ / MaxLateralSpeed(), -1.0f, 1.0f);
    const Car* c = car.get();
    steeringLocked_ = c && c->SteeringLocked;
    // The frames in which each hazard is beside the car: from its near end meeting the nose
    // until its far end has passed the tail.
    for (int h = 0; h < hazardCount_; ++h) {
        const Hazard& hz = hazards_[static_cast<size_t>(h)];
        const float t1 = (hz.nearZ - kCarHalfLength) / hz.closing, t2 = (hz.farZ + kCarHalfLength) / hz.closing;
        first_[static_cast<size_t>(h)] = static_cast<int16_t>(std::clamp(static_cast<int>(std::ceil(t1 / dt)), 1, steps + 1));
        last_[static_cast<size_t>(h)] = static_cast<int16_t>(std::clamp(static_cast<int>(std::floor(t2 / dt)), 0, steps));
    }
    Plan best{};
    Outcome bestOut = Evaluate(best, steps, dt);
    // The top three one-move plans, for the second move.
    std::array<Plan, 3> top{};
    std::array<float, 3> topValue{-1e30f, -1e30f, -1e30f};
    auto consider = [&](const Plan& p, float bonus, bool keepTop) {
        Outcome o = Evaluate(p, steps, dt);
        o.value += bonus;
        if (o.value > bestOut.value) {
            bestOut = o;
            best = p;
        }
        if (!keepTop) return;
        for (size_t k = 0; k < top.size(); ++k) {
            if (o.value > topValue[k]) {
                for (size_t j = top.size() - 1; j > k; --j) {
                    top[j] = top[j - 1];
                    topValue[j] = topValue[j - 1];
                }
                top[k] = p;
                topValue[k] = o.value;
                break;
            }
        }
    };
    top[0] = best;
    topValue[0] = bestOut.value;
    static constexpr int kHolds[] = {1, 2, 3, 4, 5, 6, 8, 10, 12, 15, 18, 22, 26, 30, 36, 42};
    for (int side : {-1, 1})
        for (int n : kHolds) consider(Plan{side, n, 0, 0, 0}, 0.0f, true);
    // The plan it follows, one frame on, is worth a little more than a new one as good.
    plan_.Advance();
    if (!(plan_ == Plan{})) consider(plan_, 0.6f, true);
    // Two moves only where one does not stay clear, and not for a beginner.
    if (level > 0 && bestOut.clearFrames <= steps) {
        static constexpr int kGaps[] = {0, 3, 6, 10, 15, 22, 30, 40};
        static constexpr int kSecond[] = {2, 4, 6, 8, 11, 14, 18, 22, 27, 33, 40};
        const int bases = level >= 3 ? 3 : level >= 2 ? 2 : 1;
        const std::array<Plan, 3> basePlans = top;
        for (int k = 0; k < bases; ++k) {
            const Plan base = basePlans[static_cast<size_t>(k)];
            if (base.n2 > 0) continue;
            for (int gap : kGaps)
                for (int side : {-1, 1})
                    for (int n : kSecond) consider(Plan{base.a, base.n1, gap, side, n}, 0.0f, false);
        }
    }
    plan_ = best;
    lastClear_ = bestOut.clearFrames > steps ? -1 : bestOut.clearFrames;
    UseAbilities(bestOut, dt);
    return best.At(0);
}

float Autopilot::MaxLateralSpeed() const {
    // The road turns at its movers' rate, spread over the lanes, at full lock; the learned
    // top speed stands in when the road has no mover yet.
    const WorldGenerator* g = generator.get();
    if (g && g->dimensions.x > 0.0f && maxRadius_ > 0.0f) {
        for (const Ref<GameObject>& pieceRef : g->pieces) {
            const GameObject* piece = pieceRef.get();
            const BasicMovement* mover = piece ? piece->GetComponent<BasicMovement>() : nullptr;
            if (mover && mover->rotateSpeed > 0.0f)
                return mover->rotateSpeed * (36.0f / g->dimensions.x) * Mathf::Deg2Rad * maxRadius_;
        }
    }
    return std::max(8.0f, maxLateralSpeed_);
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

// A point the button takes as its own: the middle of its rectangle on the screen, else the
// first point of a coarse search (a finger that misses the button would steer instead).
bool Autopilot::PointOn(const NitroButton* button, Vector2& at) {
    const RectTransform* rt = button->GetComponent<RectTransform>();
    if (!rt || !button->gameObject()->activeInHierarchy()) return false;
    const Rect r = rt->screenRect();
    at = Vector2(r.x + 0.5f * r.width, r.y + 0.5f * r.height);
    if (button->Contains(at)) return true;
    const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    for (float y = 4.0f; y < h; y += 8.0f)
        for (float x = 4.0f; x < w; x += 8.0f)
            if (button->Contains(Vector2(x, y))) {
                at = Vector2(x + 8.0f, y + 8.0f);
                if (!button->Contains(at)) at = Vector2(x, y);
                return true;
            }
    return false;
}

// A finger on an ability button for as long as `hold` is true: down on its middle, up when
// let go (a lifted finger lingers for a frame, so the next touch is another finger).
void Autopilot::HoldButton(NitroButton* button, bool hold, int& finger, bool& down) {
    // Until the HUD has settled a press could land beside the button.
    if (hold && button && !down && framesInRun_ > 30) {
        Vector2 at;
        if (!PointOn(button, at)) return;
        finger = finger % 2 == 1 ? finger + 1 : finger - 1;
        Input::QueuePointer(finger, PointerEvent::Down, at);
        down = true;
        return;
    }
    // A finger the button did not take steers the car: lift it at once.
    if (down && button && Input::IsPointerDown(finger) && !button->OwnsFinger(finger)) hold = false;
    if (!hold && down) {
        Input::QueuePointer(finger, PointerEvent::Up, Vector2(0.0f));
        down = false;
    }
}

// Nitro while the road ahead is clear with room to spare; fly when a crash is coming that
// steering cannot avoid, held until the road below is clear again or the gas is gone.
void Autopilot::UseAbilities(const Outcome& best, float dt) {
    CarAbilities* ab = abilities.get();
    AbilityHud* h = hud.get();
    if (!ab || !h || !ab->enabled()) return;
    const WorldGenerator* g = generator.get();
    const float speed = std::max(1.0f, g ? g->globalSpeed : WorldGenerator::kDefaultSpeed);
    const float horizon = SkillOf(level).lookahead / speed;
    const float clearSeconds = static_cast<float>(best.clearFrames - 1) * dt;
    if (ab->hasNitro) {
        // Only a driver who would still see far enough ahead at the boosted speed (1.2 s)
        // boosts; a beginner would outrun their own eyes.
        const float boosted = std::max(1.0f, (g && g->baseSpeed > 0.0f ? g->baseSpeed : speed) * (1.0f + ab->nitroSpeedBoost));
        const bool sees = SkillOf(level).lookahead / boosted >= 1.2f;
        const bool open = sees && clearSeconds >= horizon && best.room >= 0.35f && !ab->Flying();
        HoldButton(h->Nitro(), open, nitroFinger_, nitroDown_);
    }
    if (ab->hasFly) {
        NitroButton* fly = h->Fly();
        if (flyDown_) {
            flyHold_ += dt;
            // Let go once the road under the landing is clear, or when the gas is out.
            const bool keep = ab->flyThrust && (flyHold_ < 0.5f || clearSeconds < 1.3f);
            if (!keep) HoldButton(fly, false, flyFinger_, flyDown_);
        } else if (clearSeconds < 1.2f && !ab->flyEmpty && ab->flyGas >= ab->flyMinGasToTakeOff && fly && fly->Usable) {
            flyHold_ = 0.0f;
            HoldButton(fly, true, flyFinger_, flyDown_);
        }
    }
}

void Autopilot::Tap(Button* button) {
    if (!button) return;
    const RectTransform* rt = button->GetComponent<RectTransform>();
    if (!rt) return;
    const Rect r = rt->screenRect();
    TapAt(Vector2(r.x + 0.5f * r.width, r.y + 0.5f * r.height));
}

void Autopilot::TapAt(Vector2 at) {
    Input::QueuePointer(kTapFinger, PointerEvent::Down, at);
    tapAt_ = at;
    tapFrames_ = 2;
}

// The house advertisement on screen: a player after the reward watches it to its end and
// taps its close button when it appears. Without that tap it would stay up for good, the
// game paused behind it.
bool Autopilot::WatchAdvertisement() {
    auto* house = dynamic_cast<HouseAdSdk*>(&RewardedVideo());
    if (!house || !house->Showing()) return false;
    Steer(0);
    HoldButton(nullptr, false, nitroFinger_, nitroDown_);
    HoldButton(nullptr, false, flyFinger_, flyDown_);
    Button* close = house->closeButton();
    if (tapFrames_ == 0 && Time::frameCount() % 15 == 0 && close && close->gameObject()->activeInHierarchy()) Tap(close);
    return true;
}

// A lesson's step on screen: read for a second, then answered as a player does, by pressing
// the button it points at or tapping the screen away from its speech panel; again each
// second while the same step stays (a tap in its cool-down is not taken).
bool Autopilot::AnswerLesson() {
    TutorialDirector* d = TutorialDirector::FirstRunning();
    TutorialOverlay* o = d ? d->GetOverlay() : nullptr;
    if (!d || !o || d->IsSuspended() || !o->IsShowing()) {
        lessonSeen_ = nullptr;
        lessonStepSeen_ = -1;
        return false;
    }
    Steer(0);
    HoldButton(nullptr, false, nitroFinger_, nitroDown_);
    HoldButton(nullptr, false, flyFinger_, flyDown_);
    const float now = Time::unscaledTime();
    if (lessonSeen_ != d->runningSequence() || lessonStepSeen_ != d->currentStepIndex()) {
        lessonSeen_ = d->runningSequence();
        lessonStepSeen_ = d->currentStepIndex();
        lessonSince_ = now;
    }
    if (now - lessonSince_ < 1.0f || tapFrames_ > 0) return true;
    lessonSince_ = now;
    if (d->WaitsForButton()) {
        if (Button* b = d->PressTarget()) Tap(b);
        return true;
    }
    // The middle of the screen, or above or below it when the speech panel sits there.
    const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    const RectTransform* panel = o->dialog.get();
    for (float y : {0.5f, 0.3f, 0.7f}) {
        const Vector2 at(0.5f * w, y * h);
        if (panel && RectTransformUtility::RectangleContainsScreenPoint(panel, at)) continue;
        TapAt(at);
        break;
    }
    return true;
}

void Autopilot::AfterGameOver() {
    GameManager* gm = manager.get();
    if (!gm) return;
    ++gameOverFrames_;
    if (!gm->gameOverPanelShown || gameOverFrames_ % 45 != 0 || tapFrames_ > 0) return;
    if (!gm->runFinished) {
        if (gm->adReviveShowing) return;
        // The offer: watch the advertisement when one is ready, as a player keen to go on
        // would; else close the offer.
        ButtonController* bc = buttons.get();
        Button* watch = bc ? bc->AdReviveButton.get() : nullptr;
        // One advertisement per offer (a second press when the first did not take): one
        // that failed or never came back leaves the offer to be closed, so the run ends.
        if (watchTaps_ < 2 && watch && watch->interactable() && gm->CanOfferAdRevive() &&
            watch->gameObject()->activeInHierarchy()) {
            ++watchTaps_;
            Tap(watch);
            return;
        }
        Button* close = bc ? bc->CloseRevivePanelButton.get() : nullptr;
        if (close && close->gameObject()->activeInHierarchy()) Tap(close);
        else gm->CloseRevivePanel();
        return;
    }
    Input::QueueKey(KeyCode::Return, true);
    Input::QueueKey(KeyCode::Return, false);
}

}  // namespace rl
