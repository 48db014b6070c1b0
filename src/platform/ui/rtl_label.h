#pragma once
// A text label for Persian (and mixed) text: keeps the text as written (logical order)
// and shows it shaped, joined and laid out right to left by the text library.
//
// Shaping is cached: an unchanged label reshapes nothing and rebuilds no mesh. Text is
// shaped at the size it appears on screen (canvas scale applied) so glyphs stay crisp.
#include <string>

#include "platform/text/text_layout.h"
#include "platform/ui/graphic.h"

namespace rl {

class RtlLabel : public Graphic {
public:
    RtlLabel() { raycastTarget = false; }

    // The authored text, as the code wrote it (Western digits stay Western here).
    const std::string& text() const { return text_; }
    void SetText(const std::string& utf8);

    float fontSize = 36.0f;  // canvas units
    TextAlignH alignment = TextAlignH::Right;
    TextAlignV verticalAlignment = TextAlignV::Middle;
    bool wrap = true;
    bool persianDigits = true;  // show 0-9 as Persian digits on screen
    float lineSpacing = 1.0f;
    // Every paragraph reads right to left, even one that starts with a digit ("250 / 900"
    // puts the 250 on the right); Auto is for the odd label in another script.
    TextDirection direction = TextDirection::RightToLeft;

    float alpha() const { return color().a; }
    void SetAlpha(float a) { SetColor(color().WithAlpha(a)); }

    // Size of the laid-out text in canvas units (after the last layout).
    Vector2 preferredSize();
    // Lines the text takes in its box (wrapped and broken), after a layout.
    int lineCount();
    // How many times this label has been shaped (tests and stats).
    int reshapeCount() const { return cache_.reshapeCount(); }

    const Texture2D* mainTexture() const override;

protected:
    void PrepareGeometry() override;
    void OnPopulateMesh(VertexHelper& vh) override;

private:
    const TextLayout& Layout();
    float PixelScale() const;
    std::string text_;
    TextLayoutCache cache_;
    float layoutScale_ = 1.0f;
};

}  // namespace rl
