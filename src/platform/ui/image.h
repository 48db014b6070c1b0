#pragma once
// A sprite (or a plain coloured rectangle) drawn simple, nine-sliced or partly filled.
#include <memory>

#include "platform/render/texture.h"
#include "platform/ui/graphic.h"

namespace rl {

class Image : public Graphic {
public:
    enum class Type { Simple, Sliced, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial360 };
    // fillOrigin values per method.
    enum OriginHorizontal { Left = 0, Right = 1 };
    enum OriginVertical { Bottom = 0, Top = 1 };
    enum Origin360 { Radial360Bottom = 0, Radial360Right = 1, Radial360Top = 2, Radial360Left = 3 };

    const std::shared_ptr<Sprite>& sprite() const { return sprite_; }
    void SetSprite(std::shared_ptr<Sprite> s);
    Type type() const { return type_; }
    void SetType(Type t);
    FillMethod fillMethod() const { return fillMethod_; }
    void SetFillMethod(FillMethod m);
    int fillOrigin() const { return fillOrigin_; }
    void SetFillOrigin(int origin);
    float fillAmount() const { return fillAmount_; }
    void SetFillAmount(float amount);  // clamped to 0..1
    bool fillClockwise() const { return fillClockwise_; }
    void SetFillClockwise(bool cw);
    bool preserveAspect() const { return preserveAspect_; }
    void SetPreserveAspect(bool on);
    bool fillCenter() const { return fillCenter_; }
    void SetFillCenter(bool on);
    // Scales nine-slice borders (sprite pixels at 100 per unit map to canvas units 1:1).
    float pixelsPerUnitMultiplier = 1.0f;

    // The sprite's size in canvas units (0 x 0 without a sprite).
    Vector2 spriteSize() const;
    void SetNativeSize();

    const Texture2D* mainTexture() const override { return sprite_ ? sprite_->texture.get() : nullptr; }

protected:
    void OnPopulateMesh(VertexHelper& vh) override;

private:
    Rect SpriteUv() const;
    void Simple(VertexHelper& vh, const Rect& r, const Rect& uv) const;
    void Sliced(VertexHelper& vh, const Rect& r, const Rect& uv) const;
    void Filled(VertexHelper& vh, const Rect& r, const Rect& uv) const;

    std::shared_ptr<Sprite> sprite_;
    Type type_ = Type::Simple;
    FillMethod fillMethod_ = FillMethod::Radial360;
    int fillOrigin_ = 0;
    float fillAmount_ = 1.0f;
    bool fillClockwise_ = true;
    bool preserveAspect_ = false;
    bool fillCenter_ = true;
};

// A whole texture (or a part of it given by uvRect), drawn as one quad.
class RawImage final : public Graphic {
public:
    const std::shared_ptr<Texture2D>& texture() const { return texture_; }
    void SetTexture(std::shared_ptr<Texture2D> t) {
        texture_ = std::move(t);
        SetVerticesDirty();
    }
    const Rect& uvRect() const { return uvRect_; }
    void SetUvRect(const Rect& r) {
        uvRect_ = r;
        SetVerticesDirty();
    }
    const Texture2D* mainTexture() const override { return texture_.get(); }

protected:
    void OnPopulateMesh(VertexHelper& vh) override { vh.AddQuad(rectTransform()->rect(), uvRect_, color()); }

private:
    std::shared_ptr<Texture2D> texture_;
    Rect uvRect_{0, 0, 1, 1};
};

}  // namespace rl
