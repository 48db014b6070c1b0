/*
 * Sounds the show car's horn when it is tapped. Update takes the frame's tap, FrontCarUnder
 * projects the car's bounds to the screen to test it, and the manager plays a clip from that car's
 * profile. While enabled and linked, each instance stands in the manager's list, which
 * AnyOnFrontCar searches.
 */
#include "audio/menu_car_honk.h"

#include <algorithm>
#include <vector>

#include "audio/audio_manager.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/render/mesh.h"
#include "platform/ui/ui_module.h"
#include "profile/car_definition.h"

namespace rl {

void MenuCarHonk::SetAudio(AudioManager& manager) {
    // Leaves the old manager's list while the old link is still there; replacing the link first
    // would leave a stale pointer in that list.
    OnDisable();
    audio = manager.Link();
    if (isActiveAndEnabled()) OnEnable();
}

void MenuCarHonk::OnEnable() {
    AudioManager* a = audio.get();
    if (!a) return;
    auto& v = a->honks_;
    if (std::find(v.begin(), v.end(), this) == v.end()) v.push_back(this);
}

void MenuCarHonk::OnDisable() {
    if (AudioManager* a = audio.get()) std::erase(a->honks_, this);
}

MenuCarHonk::~MenuCarHonk() {
    if (AudioManager* a = audio.get()) std::erase(a->honks_, this);
}

bool MenuCarHonk::TapThisFrame(Vector2& at) {
    // While a finger is down the mouse is ignored, and only the frame in which the touch begins
    // counts.
    if (Input::touchCount() > 0) {
        const Touch& t = Input::GetTouch(0);
        if (t.phase != TouchPhase::Began) return false;
        at = t.position;
        return true;
    }
    if (!Input::GetMouseButtonDown(0)) return false;
    at = Input::mousePosition();
    return true;
}

// The cooldown plays no part here, so a tap too soon to honk again still counts as on the car.
bool MenuCarHonk::IsOnFrontCar(const Vector2& p) { return FrontCarUnder(p) != nullptr; }

const CarDefinition* MenuCarHonk::FrontCarUnder(const Vector2& p) {
    if (!frontCar) return nullptr;
    Camera* cam = viewCamera ? viewCamera.get() : Camera::main();
    if (!cam) return nullptr;
    Bounds bounds;
    const CarDefinition* car = nullptr;
    if (!frontCar(bounds, car) || !car) return nullptr;

    const Vector3 mn = bounds.min(), mx = bounds.max();
    // The bits of i choose min or max per axis: i = 5 (binary 101) is max x, min y, max z.
    for (int i = 0; i < 8; ++i)
        corners[static_cast<size_t>(i)] = Vector3(i & 1 ? mx.x : mn.x, i & 2 ? mx.y : mn.y, i & 4 ? mx.z : mn.z);
    Vector2 lo(1e30f), hi(-1e30f);
    for (const Vector3& corner : corners) {
        const Vector3 s = cam->WorldToScreenPoint(corner);
        if (s.z <= 0.0f) return nullptr;  // part of the car is behind the camera: no sensible outline
        lo = glm::min(lo, Vector2(s.x, s.y));
        hi = glm::max(hi, Vector2(s.x, s.y));
    }
    // An outline 200 pixels wide gains 16 on each side at the default padding of 0.08.
    const Vector2 pad = (hi - lo) * tapPadding;
    if (p.x < lo.x - pad.x || p.x > hi.x + pad.x || p.y < lo.y - pad.y || p.y > hi.y + pad.y) return nullptr;
    // The interface is drawn over the 3-D view, so any control under the tap is in front of the car.
    return UiModule::Instance().Raycast(p) ? nullptr : car;
}

bool MenuCarHonk::AnyOnFrontCar(const AudioManager& audio, const Vector2& p) {
    for (MenuCarHonk* h : audio.Honks())
        if (h->IsOnFrontCar(p)) return true;
    return false;
}

void MenuCarHonk::Update() {
    Vector2 at;
    if (!TapThisFrame(at)) return;
    const float now = Time::unscaledTime();
    if (now < nextHonkTime) return;
    const CarDefinition* car = FrontCarUnder(at);
    if (!car) return;
    AudioManager* a = audio.get();
    if (!a) return;
    const CarSoundProfile* profile = a->GetCarProfile(car->id);
    AudioClipRef clip = profile ? profile->PickHornTap(a->Random()) : nullptr;
    if (!clip) return;
    // The cooldown starts only when a clip was found, so a tap that makes no sound does not block
    // the next one.
    nextHonkTime = now + cooldown;
    a->PlayClip(clip, volume, a->Random().Range(0.98f, 1.02f), true);
}

}  // namespace rl
