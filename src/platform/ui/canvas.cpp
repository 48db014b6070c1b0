/*
 * Fits root canvases to the screen and keeps canvases registered with the UI module while they are
 * enabled. FitToScreen takes the scale from the CanvasScaler beside the outermost canvas, writes
 * it to the transform, and sizes the rectangle to the screen divided by it, so size times scale
 * covers the screen again. A nested canvas reports its root's scale and is left alone by
 * FitToScreen.
 */
#include "platform/ui/canvas.h"

#include <cmath>

#include "platform/core/log.h"
#include "platform/ui/ui_module.h"

namespace rl {

float CanvasScaler::ComputeScale(float w, float h) const {
    if (uiScaleMode == ScaleMode::ConstantPixelSize) return scaleFactor > 0.0f ? scaleFactor : 1.0f;
    // The logarithms below need sizes above zero.
    if (referenceResolution.x <= 0.0f || referenceResolution.y <= 0.0f || w <= 0.0f || h <= 0.0f) return 1.0f;
    const float m = Mathf::Clamp01(matchWidthOrHeight);
    // Blending in log space keeps a screen twice as wide and half as tall at scale 1 for m = 0.5.
    const float lw = std::log2(w / referenceResolution.x);
    const float lh = std::log2(h / referenceResolution.y);
    // With a 1080x1920 reference and m = 0.5, a 2160x1920 screen gives lw = 1, lh = 0 and a scale
    // of 2^0.5, about 1.41.
    return std::exp2(lw + (lh - lw) * m);
}

float Canvas::scaleFactor() const {
    const Canvas* root = rootCanvas();
    if (const CanvasScaler* s = root->GetComponent<CanvasScaler>())
        return s->ComputeScale(float(Screen::width()), float(Screen::height()));
    return 1.0f;
}

bool Canvas::isRootCanvas() const {
    for (Transform* t = transform()->parent(); t; t = t->parent())
        if (t->gameObject()->GetComponent<Canvas>()) return false;
    return true;
}

Canvas* Canvas::rootCanvas() const {
    const Canvas* root = this;
    // Goes on past the first canvas found, so the last one written is the outermost.
    for (Transform* t = transform()->parent(); t; t = t->parent())
        if (Canvas* c = t->gameObject()->GetComponent<Canvas>()) root = c;
    return const_cast<Canvas*>(root);
}

RectTransform* Canvas::rectTransform() const { return GetComponent<RectTransform>(); }

void Canvas::Awake() { EnsureRectTransform(gameObject()); }

void Canvas::OnEnable() {
    static uint64_t seq = 0;
    // A canvas switched off and on again gets a new, higher number.
    enableSeq_ = ++seq;
    UiModule::Instance().RegisterCanvas(this);
}

void Canvas::OnDisable() { UiModule::Instance().UnregisterCanvas(this); }

void Canvas::FitToScreen() {
    if (!isRootCanvas()) return;
    RectTransform* rt = EnsureRectTransform(gameObject());
    float s = scaleFactor();
    // The size is divided by s below; the negated test also turns NaN into 1.
    if (!(s > 0.0f) || !std::isfinite(s)) s = 1.0f;
    const float w = float(Screen::width()), h = float(Screen::height());
    Transform* t = transform();
    const Vector3 pos(w * 0.5f, h * 0.5f, 0.0f);
    if (t->position() != pos) t->SetPosition(pos);
    if (t->localScale() != Vector3(s, s, 1.0f)) t->SetLocalScale(Vector3(s, s, 1.0f));
    if (t->localRotation() != Quaternion(1, 0, 0, 0)) t->SetLocalRotation(Quaternion(1, 0, 0, 0));
    rt->SetAnchors({0.0f, 0.0f}, {0.0f, 0.0f});
    rt->SetPivot({0.5f, 0.5f});
    rt->SetAnchoredPosition({0.0f, 0.0f});
    rt->SetSizeDelta({w / s, h / s});
}

void Canvas::ForceUpdateCanvases() { UiModule::Instance().UpdateLayout(); }

}  // namespace rl
