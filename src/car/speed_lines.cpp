/*
 * Draws streaks that fly outward from the far end of the road on the HUD, more of them and
 * brighter as nitro or speed rises. Start limits the settings and builds a fixed pool of hidden
 * images sharing one generated sprite. Each frame, Update turns the current strength into
 * launches, then advances the streaks in flight. Streak state and images are matched by index, so
 * both lists must keep the same order. Update also plays a sound when nitro begins to climb.
 */
#include "car/speed_lines.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "audio/audio_manager.h"
#include "car/camera_follow.h"
#include "platform/core/app.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/render/camera.h"
#include "platform/render/texture.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "services/game_services.h"

namespace rl {

namespace {
constexpr int kTexW = 128, kTexH = 8;
float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
}  // namespace

Vector2 SpeedLines::CentreOnCanvas() const { return TubeCentre(viewCamera.get(), hudCanvas.get()); }

// Opacity of one texel, from two profiles multiplied together. Across the rows a smoothstep peaks
// in the middle: row 0 of 8 gives t = 0.125 and about 0.043, so even its brightest texel is only
// 10 of 255. Along the columns it builds slowly up to 85% of the length and falls off quickly
// after, which puts the bright head at the outer end.
uint8_t SpeedLines::StreakAlpha(int r, int k) {
    const float t = Clamp01(1.0f - std::fabs((static_cast<float>(r) + 0.5f) / kTexH * 2.0f - 1.0f));
    const float across = 3.0f * t * t - 2.0f * t * t * t;
    const float u = (static_cast<float>(k) + 0.5f) / kTexW;
    const float along = u < 0.85f ? Clamp01(std::pow(u / 0.85f, 1.6f)) : Clamp01(1.0f - (u - 0.85f) / 0.15f);
    return static_cast<uint8_t>(255.0f * across * along);
}

// The stronger of nitro and overspeed wins; they do not add up. Speed counts only above a ratio of
// 1: 1.25 gives 0.5, and 1.5 or more gives full strength.
float SpeedLines::Strength() const {
    const CameraFollow* f = cameraFollow.get();
    if (!f) return 0.0f;
    return std::max(f->NitroAmount(), Clamp01((f->SpeedRatio() - 1.0f) / 0.5f));
}

int SpeedLines::ActiveCount() const {
    int n = 0;
    for (const Streak& s : streaks) n += s.flying ? 1 : 0;
    return n;
}

// Gives the far end as an offset from the canvas middle, in canvas units. On a screen 1920 wide
// with a canvas 960 wide, a point at x = 1160 is 200 pixels off the middle, or 100 units. Zero,
// the middle itself, is the answer when something is missing, the point lies behind the camera or
// the screen rectangle is empty.
Vector2 SpeedLines::TubeCentre(const Camera* cam, const RectTransform* canvas) {
    if (!canvas || !cam) return Vector2(0.0f);
    // The tube runs along the world's forward axis: its far end is where that direction lands.
    const Vector3 far = cam->transform()->position() + Vector3(0.0f, 0.0f, 1000.0f);
    const Vector3 p = cam->WorldToScreenPoint(far);
    if (p.z <= 0.0f) return Vector2(0.0f);
    const Rect screen = canvas->screenRect();
    const Rect local = canvas->rect();
    if (screen.width <= 0.0f || screen.height <= 0.0f) return Vector2(0.0f);
    const Vector2 mid(screen.x + screen.width * 0.5f, screen.y + screen.height * 0.5f);
    return Vector2((p.x - mid.x) * local.width / screen.width, (p.y - mid.y) * local.height / screen.height);
}

void SpeedLines::Start() {
    poolSize = std::max(0, poolSize);
    // The floor keeps the life of a streak above zero, since Fly divides by it.
    lifetime = std::max(0.05f, lifetime);
    maxRate = std::max(0.0f, maxRate);
    Build();
}

void SpeedLines::OnDestroy() { texture.reset(); }

void SpeedLines::Build() {
    RectTransform* canvas = hudCanvas.get();
    if (!canvas || poolSize <= 0) return;
    // One state per image, in the same order as the pool built next.
    streaks.assign(static_cast<size_t>(poolSize), Streak{});
    BuildStreakPool(canvas, drawUnder.get(), "Speed Lines", "Streak", poolSize, MakeStreakSprite("Speed Streak", texture),
                    images);
}

std::shared_ptr<Sprite> SpeedLines::MakeStreakSprite(const char* name, std::shared_ptr<Texture2D>& keep) {
    auto texture = std::make_shared<Texture2D>(kTexW, kTexH, TextureFormat::RGBA8, false);
    texture->name = name;
    texture->wrapMode = WrapMode::Clamp;
    texture->filterMode = FilterMode::Bilinear;
    std::vector<uint8_t>& px = texture->MutableData();
    for (int r = 0; r < kTexH; ++r)
        for (int k = 0; k < kTexW; ++k) {
            uint8_t* p = &px[static_cast<size_t>((r * kTexW + k) * 4)];
            // The colour is plain white, so the tint comes wholly from the image's colour; only
            // alpha carries the shape.
            p[0] = p[1] = p[2] = 255;
            p[3] = StreakAlpha(r, k);
        }
    texture->Apply();
    keep = texture;
    return Sprite::Create(texture, 0.0f, 0.0f, static_cast<float>(kTexW), static_cast<float>(kTexH), 0.5f, 0.5f, 100.0f);
}

void SpeedLines::BuildStreakPool(RectTransform* canvas, Transform* drawUnder, const char* name, const char* itemName,
                                 int count, const std::shared_ptr<Sprite>& sprite, std::vector<Ref<Image>>& out) {
    GameObject* container = CreateUiObject(name, canvas->transform());
    RectTransform* crt = EnsureRectTransform(container);
    // Anchors on opposite corners with no extra size make the container fill the canvas at any
    // resolution.
    crt->SetAnchors(Vector2(0.0f), Vector2(1.0f));
    crt->SetAnchoredPosition(Vector2(0.0f));
    crt->SetSizeDelta(Vector2(0.0f));
    // A sibling index means something only under the same parent; otherwise the container stays
    // where it was created.
    if (drawUnder && drawUnder->parent() == canvas->transform())
        container->transform()->SetSiblingIndex(drawUnder->GetSiblingIndex());
    out.clear();
    for (int i = 0; i < count; ++i) {
        GameObject* go = CreateUiObject(std::string(itemName) + " " + std::to_string(i), container->transform());
        RectTransform* rt = EnsureRectTransform(go);
        rt->SetAnchors(Vector2(0.5f), Vector2(0.5f));
        rt->SetPivot(Vector2(0.5f));
        auto* img = go->AddComponent<Image>();
        img->SetSprite(sprite);
        img->raycastTarget = false;
        go->SetActive(false);
        out.emplace_back(img);
    }
}

void SpeedLines::Update() {
    const float dt = Time::deltaTime();
    const CameraFollow* f = cameraFollow.get();
    const float nitro = f ? f->NitroAmount() : 0.0f;
    // A press shows as the nitro starting to climb.
    if (nitro > lastNitro && !nitroRising) {
        if (playWhoosh) Services().audio().Play(SoundCue::NitroWhoosh, 1.0f, 1.0f);
        ++whooshes;
    }
    if (nitro > lastNitro) nitroRising = true;
    else if (nitro < lastNitro) nitroRising = false;
    lastNitro = nitro;

    const float strength = Strength();
    if (strength > 0.02f && dt > 0.0f && !images.empty()) {
        // Fractions of a streak carry over, so the rate does not depend on the frame rate. At a
        // rate of 40, strength 0.5 and 0.016 s, each frame adds 0.32: the fourth reaches 1.28,
        // launches one and keeps 0.28.
        spawnCredit += maxRate * strength * dt;
        for (; spawnCredit >= 1.0f; spawnCredit -= 1.0f) Launch(strength);
    } else {
        // Leftover credit is dropped, so the next burst starts from nothing.
        spawnCredit = 0.0f;
    }
    for (size_t i = 0; i < streaks.size(); ++i)
        if (streaks[i].flying) Fly(i, dt);
}

// Takes the first idle slot whose image still exists and gives it a random ray, size, life and
// brightness. Nothing is created here, so the pool size caps how many fly at once.
void SpeedLines::Launch(float strength) {
    RectTransform* canvas = hudCanvas.get();
    if (!canvas) return;
    size_t slot = streaks.size();
    for (size_t i = 0; i < streaks.size(); ++i)
        if (!streaks[i].flying && images[i]) {
            slot = i;
            break;
        }
    if (slot == streaks.size()) return;  // all in flight: the next one waits
    Image* img = images[slot].get();
    const Rect r = canvas->rect();
    // Half the canvas diagonal is the unit for the radii, so start and travel scale with the
    // canvas.
    const float half = 0.5f * std::sqrt(r.width * r.width + r.height * r.height);
    const Vector2 centre = CentreOnCanvas();
    const float angle = rng.Range(0.0f, 360.0f);
    const float rad = angle * Mathf::Deg2Rad;
    const Vector2 dir(std::cos(rad), std::sin(rad));
    const float inner = innerRadius * rng.Range(0.8f, 1.25f);
    Streak& s = streaks[slot];
    s.flying = true;
    s.time = 0.0f;
    s.life = lifetime * rng.Range(0.8f, 1.2f);
    s.peak = color.a * (0.6f + 0.4f * strength) * rng.Range(0.7f, 1.0f);
    s.from = centre + dir * (inner * half);
    s.to = centre + dir * ((inner + travel) * half);
    RectTransform* rt = img->rectTransform();
    rt->SetAnchoredPosition(s.from);
    rt->transform()->SetLocalRotation(Euler(0.0f, 0.0f, angle));
    rt->SetSizeDelta(Vector2(length * rng.Range(0.6f, 1.3f), thickness * rng.Range(0.7f, 1.4f)));
    // This scale and the zero alpha below equal what Fly gives at t = 0, so a streak does not pop
    // in.
    rt->transform()->SetLocalScale(Vector3(0.3f, 1.0f, 1.0f));
    img->SetColor(Color(color.r, color.g, color.b, 0.0f));
    img->gameObject()->SetActive(true);
}

// Out along its ray, faster as it goes (the perspective of a streak passing the car), longer
// as it nears the edge, faded in quickly and out over its last half.
void SpeedLines::Fly(size_t i, float dt) {
    Streak& s = streaks[i];
    Image* img = i < images.size() ? images[i].get() : nullptr;
    // The image has been destroyed; the streak ends so that it is no longer counted as active.
    if (!img) {
        s.flying = false;
        return;
    }
    s.time += dt;
    const float t = Clamp01(s.time / s.life);
    RectTransform* rt = img->rectTransform();
    // Squaring t gives the acceleration: halfway through its life a streak has covered only a
    // quarter of its path.
    rt->SetAnchoredPosition(s.from + (s.to - s.from) * (t * t));
    rt->transform()->SetLocalScale(Vector3(0.3f + 1.1f * t, 1.0f, 1.0f));
    // Full brightness is reached at t = 0.15 and held until 0.5; at 0.75 half is left. Alpha is
    // zero at the end, so switching the object off is not seen.
    const float alpha = s.peak * std::min(Clamp01(t / 0.15f), Clamp01((1.0f - t) / 0.5f));
    img->SetColor(Color(color.r, color.g, color.b, alpha));
    if (s.time >= s.life) {
        s.flying = false;
        img->gameObject()->SetActive(false);
    }
}

}  // namespace rl
