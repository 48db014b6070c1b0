#include "garage/purchase_celebration.h"

#include <algorithm>
#include <cmath>

#include "garage/garage_car_carousel.h"
#include "platform/core/time.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/rtl_label.h"

namespace rl {

void PurchaseCelebration::Play() {
    if (GameObject* r = root.get()) {
        r->SetActive(true);
        r->transform()->SetAsLastSibling();
    }
    if (starts.size() != pieces.size()) {
        starts.clear();
        for (const Ref<Image>& p : pieces) starts.push_back(p ? p->rectTransform()->anchoredPosition() : Vector2(0.0f));
    }
    playing = true;
    elapsed = 0.0f;
    if (GarageCarCarousel* s = showroom.get()) s->PopFrontCar();
    Update();
}

void PurchaseCelebration::Update() {
    if (!playing) return;
    elapsed += Time::unscaledDeltaTime();
    const float t = std::clamp(elapsed / std::max(duration, 0.01f), 0.0f, 1.0f);
    // Out fast and slowing, falling a little at the end; every piece on its own ray, the
    // rays spread evenly with a fixed twist so the burst looks scattered without a dice.
    const float out = 1.0f - (1.0f - t) * (1.0f - t) * (1.0f - t);
    const size_t n = pieces.size();
    for (size_t i = 0; i < n; ++i) {
        Image* p = pieces[i].get();
        if (!p) continue;
        const float angle = 6.2831853f * (static_cast<float>(i) + 0.37f * static_cast<float>(i % 3)) / static_cast<float>(n);
        const float length = reach * (0.6f + 0.4f * static_cast<float>((i * 7) % 5) / 4.0f);
        const Vector2 dir(std::cos(angle), std::sin(angle));
        p->rectTransform()->SetAnchoredPosition(starts[i] + dir * (length * out) - Vector2(0.0f, 120.0f * t * t));
        p->transform()->SetLocalEulerAngles(Vector3(0.0f, 0.0f, 540.0f * t + 40.0f * static_cast<float>(i)));
        p->SetColor(p->color().WithAlpha(t < 0.6f ? 1.0f : 1.0f - (t - 0.6f) / 0.4f));
    }
    if (RtlLabel* l = cheerLabel.get()) {
        // Pops in over the first fifth, overshooting a little, and fades out at the end.
        const float pop = std::min(t / 0.2f, 1.0f);
        const float s = pop < 1.0f ? 1.25f * std::sin(pop * 1.5707963f) : 1.0f + 0.25f * std::max(0.0f, 1.0f - (t - 0.2f) * 6.0f);
        l->transform()->SetLocalScale(Vector3(s));
        l->SetAlpha(t < 0.75f ? 1.0f : 1.0f - (t - 0.75f) / 0.25f);
    }
    if (t >= 1.0f) {
        playing = false;
        for (size_t i = 0; i < n; ++i)
            if (Image* p = pieces[i].get()) p->rectTransform()->SetAnchoredPosition(starts[i]);
        if (GameObject* r = root.get()) r->SetActive(false);
    }
}

}  // namespace rl
