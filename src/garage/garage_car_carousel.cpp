/*
 * Shows the cars on a turning circle addressed by slots: whole numbers that run on past the
 * catalogue's ends, each wrapped to a catalogue index. ShowIndex and SetGarageOpen set targets,
 * Update eases position and openBlend towards them, and Layout turns the result into views: it
 * releases slots out of range, acquires missing ones and places each. Released views can wait in a
 * pool per car, which Initialize sizes after clearing the old one. Turning past the last car thus
 * carries on to the next slot instead of running back through the whole row.
 */
#include "garage/garage_car_carousel.h"

#include "platform/tween/tween.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "garage/menu_car_presentation.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/physics/collider.h"
#include "platform/render/material.h"
#include "platform/render/particle_system.h"
#include "platform/render/particle_system_renderer.h"
#include "platform/render/renderer.h"
#include "platform/render/shader.h"
#include "profile/car_catalog.h"
#include "profile/car_selection_service.h"
#include "profile/player_profile.h"
#include "services/game_services.h"

namespace rl {

namespace {

int NearestSlot(float position) { return static_cast<int>(Mathf::RoundHalfEven(position)); }

// Close enough to count as arrived: the larger of a relative and an absolute tolerance.
bool NearlyEqual(float a, float b) {
    const float tol = std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 8.0f * FLT_EPSILON);
    return std::fabs(a - b) < tol;
}

// Joins the renderers' boxes. Particle renderers are left out, so smoke can't swell a car's size;
// with nothing to join, out is an empty box and the result is false.
bool Union(const std::vector<Renderer*>& renderers, bool activeOnly, Bounds& out) {
    bool any = false;
    Vector3 mn(0.0f), mx(0.0f);
    for (Renderer* r : renderers) {
        if (dynamic_cast<ParticleSystemRenderer*>(r)) continue;
        if (activeOnly && !r->isActiveAndEnabled()) continue;
        const Bounds b = r->bounds();
        if (!any) {
            mn = b.min();
            mx = b.max();
            any = true;
        } else {
            mn = glm::min(mn, b.min());
            mx = glm::max(mx, b.max());
        }
    }
    out = any ? Bounds::FromMinMax(mn, mx) : Bounds{};
    return any;
}

}  // namespace

int GarageCarCarousel::Wrap(int value, int count) {
    if (count <= 0) return 0;
    // % keeps the sign of the dividend: -1 % 5 is -1, lifted to 4 here.
    const int r = value % count;
    return r < 0 ? r + count : r;
}

// Signed steps between two indices: a direction above zero forces forwards, below zero backwards,
// and zero takes the shorter way. With 5 cars, 0 to 4 is 4 steps forwards, but -1 when backwards
// or free, as 5 - 4 is less than 4.
int GarageCarCarousel::StepsTo(int from, int to, int direction, int count) {
    if (count <= 0) return 0;
    const int r = Wrap(to - from, count);
    if (r == 0 || direction > 0) return r;
    if (direction < 0) return r - count;
    return count - r < r ? r - count : r;  // an exact half turn goes forwards
}

int GarageCarCarousel::CarCount() const { return catalog ? catalog->Count() : 0; }
int GarageCarCarousel::CurrentIndex() const { return Wrap(targetSlot, CarCount()); }

const CarDefinition* GarageCarCarousel::CarAt(int index) const { return catalog ? catalog->GetAt(index) : nullptr; }

int GarageCarCarousel::SelectedIndex() const {
    if (!catalog) return 0;
    const int i = catalog->IndexOf(Services().profile().Data().selectedCarId);
    return i < 0 ? 0 : i;
}

int GarageCarCarousel::PooledViewCount() const {
    int n = 0;
    for (const auto& stack : pool) n += static_cast<int>(stack.size());
    return n;
}

int GarageCarCarousel::MaterialCopyCount() const {
    int n = 0;
    for (const View& v : liveViews) n += static_cast<int>(v.materials.size());
    for (const auto& stack : pool)
        for (const View& v : stack) n += static_cast<int>(v.materials.size());
    return n;
}

GameObject* GarageCarCarousel::ViewInSlot(int slot) const {
    for (const View& v : liveViews)
        if (v.slot == slot) return v.root.get();
    return nullptr;
}

bool GarageCarCarousel::CanAnimate() const { return isActiveAndEnabled(); }

float GarageCarCarousel::Ease(float t) const {
    t = Mathf::Clamp01(t);
    if (transitionCurve.length() > 0) return transitionCurve.Evaluate(t);
    return t * t * (3.0f - 2.0f * t);
}

void GarageCarCarousel::Awake() {
    // Room for every slot a layout can hold, so turning never grows the list.
    liveViews.reserve(16);
    // Scratch list shared by FitToSlot, PrepareTint and ApplySmokeOrder. Each clears it before
    // filling it, so its contents don't last across a call to another of them.
    scratchRenderers.reserve(64);
}

void GarageCarCarousel::Start() {
    if (!initialized_) Initialize(nullptr);
}

// A null catalogue keeps the one already set. Old views are destroyed before the pool is resized,
// because its entries are filed by catalogue index and a new catalogue may order its cars
// differently.
void GarageCarCarousel::Initialize(std::shared_ptr<const CarCatalog> configuredCatalog) {
    initialized_ = true;
    if (configuredCatalog) catalog = std::move(configuredCatalog);
    DestroyAll();
    pool.clear();
    pool.resize(static_cast<size_t>(CarCount()));
    for (auto& stack : pool) stack.reserve(static_cast<size_t>(std::max(maxPooledPerCar, 0)) + 1);
    targetSlot = SelectedIndex();
    position = static_cast<float>(targetSlot);
    tweening = openTweening = false;
    openBlend = openTarget = garageOpen ? 1.0f : 0.0f;
    Layout();
}

void GarageCarCarousel::MoveTo(int index, int direction, bool animate) {
    // Steps are counted from the target, so calls made in mid-turn add up. With 5 cars and
    // targetSlot 4, going forwards to index 0 is one step, to slot 5.
    const int steps = StepsTo(CurrentIndex(), index, direction, CarCount());
    targetSlot += steps;
    if (animate && CanAnimate()) {
        if (steps != 0) {
            // Starts from wherever position is now, so a turn interrupted by another doesn't jump.
            tweenFrom = position;
            tweenElapsed = 0.0f;
            tweening = true;
        }
    } else {
        position = static_cast<float>(targetSlot);
        tweening = false;
    }
}

void GarageCarCarousel::ShowIndex(int index, int direction, bool animate) {
    const int count = CarCount();
    if (count <= 0) return;
    MoveTo(Wrap(index, count), direction, animate);
    Layout();
}

void GarageCarCarousel::SetGarageOpen(bool open) {
    // Set first, since the two effect calls below read it to choose their sorting orders.
    garageOpen = open;
    if (!open && CarCount() > 0 && SelectedIndex() != CurrentIndex()) MoveTo(SelectedIndex(), 0, false);
    for (View& v : liveViews) ApplySmokeOrder(v);
    ApplyGarageVisibleEffects();
    openTarget = open ? 1.0f : 0.0f;
    if (!CanAnimate()) {
        openBlend = openTarget;
        openTweening = false;
    } else if (!NearlyEqual(openBlend, openTarget)) {
        openFrom = openBlend;
        openElapsed = 0.0f;
        openTweening = true;
    } else {
        openTweening = false;
    }
    Layout();
}

void GarageCarCarousel::RefreshState() {
    // Pooled views are passed over; Acquire refreshes their smoke when they come back.
    for (View& v : liveViews) RefreshSmoke(v);
    Layout();
}

void GarageCarCarousel::Update() {
    if (!tweening && !openTweening && !layoutDirty) return;
    const float duration = std::max(transitionDuration, 0.01f);
    const float dt = Time::unscaledDeltaTime();
    if (tweening) {
        tweenElapsed += dt;
        const float t = Mathf::Clamp01(tweenElapsed / duration);
        position = tweenFrom + Ease(t) * (static_cast<float>(targetSlot) - tweenFrom);
        if (t >= 1.0f) {
            // The exact end is written because a custom curve need not finish at 1.
            position = static_cast<float>(targetSlot);
            tweening = false;
        }
    }
    if (openTweening) {
        openElapsed += dt;
        const float t = Mathf::Clamp01(openElapsed / duration);
        openBlend = openFrom + Ease(t) * (openTarget - openFrom);
        if (t >= 1.0f) {
            openBlend = openTarget;
            openTweening = false;
        }
    }
    layoutDirty = false;
    Layout();
}

void GarageCarCarousel::Layout() {
    const int count = CarCount();
    if (count <= 0) {
        DestroyAll();
        return;
    }
    // Reach is one slot past the visible neighbours. With visibleSideCount 1 and position 2 the
    // range is 0 to 4, and slots 0 and 4 sit at distance 2, where Place gives visibility 0, so
    // they are ready before they fade in.
    const float reach = count == 1 ? 1.0f : static_cast<float>(visibleSideCount + 1);
    int lo, hi;
    if (count >= 2 && visibleSideCount != 0) {
        lo = Mathf::FloorToInt(position - reach);
        hi = Mathf::CeilToInt(position + reach);
    } else {
        lo = hi = NearestSlot(position);
    }
    // Walks backwards so the last view can fill a gap: it has been checked already. Releasing
    // comes before acquiring, so a view pooled here can be reused at once for another slot.
    for (size_t i = liveViews.size(); i-- > 0;) {
        View& v = liveViews[i];
        if (v.slot >= lo && v.slot <= hi && v.root) continue;
        Release(v);
        if (i + 1 != liveViews.size()) liveViews[i] = std::move(liveViews.back());
        liveViews.pop_back();
    }
    for (int k = lo; k <= hi; ++k) {
        View* view = nullptr;
        for (View& v : liveViews)
            if (v.slot == k) view = &v;
        if (!view) {
            Acquire(k);
            // This pointer lasts until the next Acquire, which may grow the list, so it is looked
            // up afresh for each slot.
            view = &liveViews.back();
        }
        Place(*view, static_cast<float>(k) - position, reach);
    }
}

void GarageCarCarousel::Place(View& view, float offset, float reach) {
    GameObject* root = view.root.get();
    if (!root) return;
    const float d = std::fabs(offset);
    // edge fades a car out over the last slot of reach; centre is 1 in front and 0 a slot away. At
    // reach 2 and offset 1, edge is 1 and centre 0, so visibility equals openBlend: neighbours
    // show as the garage opens, while a car at offset 0 stays at 1.
    const float edge = Mathf::Clamp01(reach - d);
    const float centre = Mathf::Clamp01(1.0f - d);
    const float visibility = edge * (centre + (1.0f - centre) * Mathf::Clamp01(openBlend));
    const bool visible = visibility > 0.001f;
    if (root->activeSelf() != visible) root->SetActive(visible);
    if (!visible) return;
    const float a = glm::radians(angleBetweenCars * offset);
    const float r = circleRadius;
    Transform* t = root->transform();
    // The circle is centred at (0, 0, r): angle 0 gives the origin, 90 degrees gives (r, 0, r).
    t->SetLocalPosition(Vector3(r * std::sin(a), 0.0f, r - r * std::cos(a)));
    // Powers make the falloff smooth between slots: a sideScale of 0.8 gives 1 in front, 0.8 one
    // slot out and 0.64 two out.
    t->SetLocalScale(Vector3(visibility * std::pow(sideScale, d)));
    ApplyTint(view, std::pow(sideBrightness, d), std::pow(sideAlpha, d));
}

// Fills a slot with a pooled or new view and adds it to the list. The view takes over the pivot
// turn of the front car, or failing that of another live one, so it arrives facing the same way as
// the cars on show.
void GarageCarCarousel::Acquire(int slot) {
    const int index = Wrap(slot, CarCount());
    Quaternion turn(1.0f, 0.0f, 0.0f, 0.0f);
    bool found = false;
    const int nearest = NearestSlot(position);
    for (const View& v : liveViews)
        if (v.slot == nearest && v.pivot) {
            turn = v.pivot->localRotation();
            found = true;
        }
    if (!found)
        for (const View& v : liveViews)
            if (v.pivot) {
                turn = v.pivot->localRotation();
                break;
            }
    View view;
    bool have = false;
    if (index < static_cast<int>(pool.size())) {
        auto& stack = pool[static_cast<size_t>(index)];
        // An entry whose object is gone is dropped and the next one tried.
        while (!stack.empty()) {
            View candidate = std::move(stack.back());
            stack.pop_back();
            if (candidate.root) {
                view = std::move(candidate);
                have = true;
                break;
            }
            candidate.materials.clear();
        }
    }
    if (!have) view = CreateView(index);
    view.slot = slot;
    if (Transform* p = view.pivot.get()) p->SetLocalRotation(turn);
    // The car may have been broken or repaired while the view lay in the pool.
    RefreshSmoke(view);
    liveViews.push_back(std::move(view));
}

// The view may be moved out or emptied, so the caller has to take it off liveViews afterwards.
void GarageCarCarousel::Release(View& view) {
    if (!view.root) {
        view.materials.clear();
        return;
    }
    const int index = view.catalogIndex;
    if (maxPooledPerCar > 0 && index < static_cast<int>(pool.size()) &&
        static_cast<int>(pool[static_cast<size_t>(index)].size()) < maxPooledPerCar) {
        view.root->SetActive(false);
        pool[static_cast<size_t>(index)].push_back(std::move(view));
        return;
    }
    DestroyView(view);
}

void GarageCarCarousel::DestroyView(View& view) {
    if (GameObject* root = view.root.get()) Object::Destroy(root);
    view.root.Reset();
    view.materials.clear();
    view.baseColors.clear();
    view.colorIds.clear();
}

void GarageCarCarousel::DestroyAll() {
    for (View& v : liveViews) DestroyView(v);
    liveViews.clear();
    for (auto& stack : pool) {
        for (View& v : stack) DestroyView(v);
        stack.clear();
    }
}

// Builds three levels: Place moves and scales the root, the pivot holds the turn and the pop, and
// the model keeps the fit made here. A car without a model still gets root and pivot, so its slot
// can be laid out.
GarageCarCarousel::View GarageCarCarousel::CreateView(int catalogIndex) {
    View view;
    view.catalogIndex = catalogIndex;
    const CarDefinition* car = CarAt(catalogIndex);
    GameObject* root = GameObject::Create(car ? "نمایش " + car->id : std::string("نمایش"));
    root->transform()->SetParent(transform(), false);
    root->transform()->SetLocalScale(Vector3(1.0f));
    GameObject* pivot = GameObject::Create("Pivot");
    pivot->transform()->SetParent(root->transform(), false);
    view.root = root;
    view.pivot = pivot->transform();
    if (car && !car->displayTemplate.empty() && modelFactory) {
        if (GameObject* model = modelFactory(*car, pivot->transform())) {
            model->name = car->persianDisplayName;
            // Turned before FitToSlot, as the boxes measured there depend on the rotation.
            model->transform()->SetLocalRotation(Euler(car->previewEulerAngles));
            std::vector<Collider*> colliders;
            model->GetComponentsInChildren(colliders, true);
            for (Collider* c : colliders) c->SetEnabled(false);
            FitToSlot(model, root->transform());
            PrepareTint(view, model);
        }
    }
    pivot->AddComponent<MenuCarPresentation>();
    return view;
}

// Scales the model until its longest side is modelSize, then stands it on the slot's origin. A
// longest side of 4 under a slot scale of 2 counts as 2, so a modelSize of 3 scales it by 1.5.
void GarageCarCarousel::FitToSlot(GameObject* model, Transform* slot) {
    scratchRenderers.clear();
    model->GetComponentsInChildren(scratchRenderers, true);
    Bounds b;
    if (!Union(scratchRenderers, false, b)) return;
    const Vector3 full = b.size();
    const float size = std::max({full.x, full.y, full.z}) / std::max(slot->lossyScale().x, 0.0001f);
    Transform* t = model->transform();
    t->SetLocalScale(t->localScale() * (modelSize / std::max(size, 0.001f)));
    Union(scratchRenderers, false, b);
    const Vector3 centre = slot->InverseTransformPoint(b.center);
    const Vector3 bottom = slot->InverseTransformPoint(b.center - Vector3(0.0f, b.extents.y, 0.0f));
    // x and z take off the centre but y the bottom, so the car rests on the slot instead of
    // sinking halfway in. The offset is in slot space, which fits the model's local position while
    // the pivot is still unturned.
    t->SetLocalPosition(t->localPosition() - Vector3(centre.x, bottom.y, centre.z));
}

void GarageCarCarousel::PrepareTint(View& view, GameObject* model) {
    // With both falloffs near 1 there is nothing to tint, so no copies are made and ApplyTint
    // loops over an empty list.
    if (sideBrightness >= 0.999f && sideAlpha >= 0.999f) return;
    static const int baseColorId = Shader::PropertyToID("_BaseColor");
    static const int colorId = Shader::PropertyToID("_Color");
    scratchRenderers.clear();
    model->GetComponentsInChildren(scratchRenderers, true);
    for (Renderer* r : scratchRenderers) {
        if (dynamic_cast<ParticleSystemRenderer*>(r)) continue;
        std::vector<std::shared_ptr<Material>> mats = r->sharedMaterials();
        bool edited = false;
        for (auto& m : mats) {
            if (!m) continue;
            int id;
            if (m->HasProperty(baseColorId)) id = baseColorId;
            else if (m->HasProperty(colorId)) id = colorId;
            else continue;
            // A copy of its own keeps the tint off other users of the shared material. The
            // untouched colour is stored beside it, so ApplyTint multiplies from the original and
            // repeated calls don't darken it further.
            auto copy = std::make_shared<Material>(*m);
            copy->name = m->name + " (Garage)";
            view.materials.push_back(copy);
            view.baseColors.push_back(m->GetColor(id));
            view.colorIds.push_back(id);
            m = copy;
            edited = true;
        }
        if (edited) r->SetSharedMaterials(std::move(mats));
    }
}

void GarageCarCarousel::ApplyTint(View& view, float brightness, float alpha) {
    // Compared with the last tint applied, not the last asked for, so slow changes add up until
    // they reach 0.002.
    if (std::fabs(brightness - view.appliedBrightness) < 0.002f && std::fabs(alpha - view.appliedAlpha) < 0.002f) return;
    view.appliedBrightness = brightness;
    view.appliedAlpha = alpha;
    for (size_t i = 0; i < view.materials.size(); ++i) {
        const Color& c = view.baseColors[i];
        view.materials[i]->SetColor(view.colorIds[i], Color(c.r * brightness, c.g * brightness, c.b * brightness, c.a * alpha));
    }
}

void GarageCarCarousel::RefreshSmoke(View& view) {
    if (GameObject* fx = view.brokenEffect.get()) Object::Destroy(fx);
    view.brokenEffect.Reset();
    const CarDefinition* car = CarAt(view.catalogIndex);
    GameObject* root = view.root.get();
    if (!car || !root || !Services().carSelection().IsBroken(car) || car->brokenEffectTemplate.empty() ||
        !brokenEffectFactory)
        return;
    GameObject* fx = brokenEffectFactory(*car, root->transform());
    if (!fx) return;
    fx->name = "Broken Smoke";
    fx->transform()->SetParent(root->transform(), false);
    fx->transform()->SetLocalPosition(car->brokenEffectLocalPosition);
    fx->transform()->SetLocalRotation(Quaternion(1.0f, 0.0f, 0.0f, 0.0f));
    fx->transform()->SetLocalScale(Vector3(car->BrokenEffectScale()));
    std::vector<ParticleSystem*> systems;
    fx->GetComponentsInChildren(systems, true);
    for (ParticleSystem* ps : systems) {
        ps->main.loop = true;
        ps->Play();
    }
    view.brokenEffect = fx;
    ApplySmokeOrder(view);
}

void GarageCarCarousel::ApplySmokeOrder(View& view) {
    GameObject* fx = view.brokenEffect.get();
    if (!fx) return;
    scratchRenderers.clear();
    fx->GetComponentsInChildren(scratchRenderers, true);
    for (Renderer* r : scratchRenderers) r->sortingOrder = garageOpen ? brokenEffectSortingOrder : 0;
}

void GarageCarCarousel::ApplyGarageVisibleEffects() {
    // The effects' own orders are recorded before the loop below overwrites them, so closing can
    // put them back.
    if (garageVisibleEffectOrders.size() != garageVisibleEffects.size()) {
        garageVisibleEffectOrders.assign(garageVisibleEffects.size(), 0);
        for (size_t i = 0; i < garageVisibleEffects.size(); ++i)
            if (Renderer* r = garageVisibleEffects[i].get()) garageVisibleEffectOrders[i] = r->sortingOrder;
    }
    for (size_t i = 0; i < garageVisibleEffects.size(); ++i)
        if (Renderer* r = garageVisibleEffects[i].get())
            r->sortingOrder = garageOpen ? brokenEffectSortingOrder : garageVisibleEffectOrders[i];
}

bool GarageCarCarousel::PopFrontCar(float punch, float duration) {
    const int nearest = NearestSlot(position);
    for (const View& v : liveViews) {
        Transform* pivot = v.pivot.get();
        if (v.slot != nearest || !pivot || !v.root || !v.root->activeInHierarchy()) continue;
        Tweens::Kill(pivot, true);  // a pop still swinging settles first
        // The punch is on the pivot, as Place rewrites the root's scale; starting at 1 keeps an
        // earlier pop from leaving a lasting size.
        pivot->SetLocalScale(Vector3(1.0f));
        Tweens::PunchScale(pivot, Vector3(punch), duration, 6, 1.0f).SetUpdate(true);
        return true;
    }
    return false;
}

bool GarageCarCarousel::TryGetFrontCar(Bounds& bounds, const CarDefinition*& car) const {
    // Both outputs are reset first, so a false result leaves an empty box and a null car.
    bounds = Bounds{};
    car = nullptr;
    const int nearest = NearestSlot(position);
    const View* front = nullptr;
    for (const View& v : liveViews)
        if (v.slot == nearest) front = &v;
    if (!front || !front->root || !front->root->activeInHierarchy()) return false;
    // Asked on every tap in the menu (the showroom car's horn): no allocation once warm.
    static thread_local std::vector<Renderer*> renderers;
    renderers.clear();
    front->root->GetComponentsInChildren(renderers, false);
    if (!Union(renderers, true, bounds)) return false;
    car = CarAt(front->catalogIndex);
    return true;
}

void GarageCarCarousel::OnDestroy() {
    for (View& v : liveViews) v.materials.clear();
    for (auto& stack : pool)
        for (View& v : stack) v.materials.clear();
}

}  // namespace rl
