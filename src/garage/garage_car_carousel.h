#pragma once
// The showroom behind the menu: the catalogue's cars on an arc, the car on show in front,
// its neighbours smaller, darker and turned. Browsing turns the arc by one car with an
// eased transition; closing the garage folds it to the selected car. Models are made on
// demand for the slots near the front, pooled per car, fitted to one size and tinted
// through their own material copies; broken cars smoke.
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/color.h"
#include "platform/core/mathf.h"
#include "platform/core/object.h"
#include "platform/render/renderer.h"
#include "platform/render/animation_curve.h"
#include "platform/render/mesh.h"

namespace rl {

class CarCatalog;
struct CarDefinition;
class Material;
class Renderer;

class GarageCarCarousel final : public Component {
public:
    // Builds a car's display model under the parent; the scene provides it (a car without
    // a display template gets no model).
    using ModelFactory = std::function<GameObject*(const CarDefinition& car, Transform* parent)>;
    // Builds the effect a broken car names in the catalogue (its brokenEffectTemplate) under
    // the parent; nullptr for a name the scene does not know. A car without one does not smoke.
    using EffectFactory = std::function<GameObject*(const CarDefinition& car, Transform* parent)>;

    std::shared_ptr<const CarCatalog> catalog;
    float modelSize = 3.5f;
    float circleRadius = 4.5f;
    float angleBetweenCars = 40.0f;
    int visibleSideCount = 1;
    float sideScale = 0.68f;
    float sideBrightness = 0.45f;
    float sideAlpha = 1.0f;
    float transitionDuration = 0.45f;
    AnimationCurve transitionCurve = AnimationCurve::EaseInOut(0.0f, 0.0f, 1.0f, 1.0f);
    int maxPooledPerCar = 1;
    int brokenEffectSortingOrder = 22;
    std::vector<Ref<Renderer>> garageVisibleEffects;
    ModelFactory modelFactory;
    EffectFactory brokenEffectFactory;

    int CarCount() const;
    int CurrentIndex() const;
    bool IsGarageOpen() const { return garageOpen; }
    float Position() const { return position; }
    int TargetSlot() const { return targetSlot; }
    float OpenBlend() const { return openBlend; }
    bool IsMoving() const { return tweening || openTweening; }

    void Initialize(std::shared_ptr<const CarCatalog> configuredCatalog);
    void SetGarageOpen(bool open);
    void ShowIndex(int index, int direction, bool animate);
    void RefreshState();
    // A short pop of the front car's scale (a purchase's celebration), on real time; false
    // without a front car.
    bool PopFrontCar(float punch = 0.22f, float duration = 0.55f);
    bool TryGetFrontCar(Bounds& bounds, const CarDefinition*& car) const;
    // Marks the layout for a redo on the next frame (after a tunable changed).
    void MarkLayoutDirty() { layoutDirty = true; }

    static int Wrap(int value, int count);
    static int StepsTo(int from, int to, int direction, int count);

    // Views in slots, and views waiting in the pools (tests and stats).
    int LiveViewCount() const { return static_cast<int>(liveViews.size()); }
    int PooledViewCount() const;
    int MaterialCopyCount() const;
    // The live view's root in a slot, or null.
    GameObject* ViewInSlot(int slot) const;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    struct View {
        int slot = 0;
        int catalogIndex = 0;
        Ref<GameObject> root;
        Ref<Transform> pivot;
        Ref<GameObject> brokenEffect;
        std::vector<std::shared_ptr<Material>> materials;
        std::vector<Color> baseColors;
        std::vector<int> colorIds;
        float appliedBrightness = -1.0f;
        float appliedAlpha = -1.0f;
    };

    bool CanAnimate() const;
    float Ease(float t) const;
    void MoveTo(int index, int direction, bool animate);
    void Layout();
    void Place(View& view, float offset, float reach);
    void Acquire(int slot);
    void Release(View& view);
    View CreateView(int catalogIndex);
    void FitToSlot(GameObject* model, Transform* slot);
    void PrepareTint(View& view, GameObject* model);
    void ApplyTint(View& view, float brightness, float alpha);
    void RefreshSmoke(View& view);
    void ApplySmokeOrder(View& view);
    void ApplyGarageVisibleEffects();
    void DestroyView(View& view);
    void DestroyAll();
    const CarDefinition* CarAt(int index) const;
    int SelectedIndex() const;

    std::vector<int> garageVisibleEffectOrders;
    std::vector<View> liveViews;
    std::vector<std::vector<View>> pool;
    std::vector<Renderer*> scratchRenderers;
    float position = 0.0f;
    int targetSlot = 0;
    float tweenFrom = 0.0f, tweenElapsed = 0.0f;
    bool tweening = false;
    bool garageOpen = false;
    float openBlend = 0.0f, openFrom = 0.0f, openTarget = 0.0f, openElapsed = 0.0f;
    bool openTweening = false;
    bool layoutDirty = false;
    bool initialized_ = false;
};

}  // namespace rl
