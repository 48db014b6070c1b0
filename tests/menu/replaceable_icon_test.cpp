// An icon's text stand-in shows while its image has placeholder art or none, and hides once
// real art is set.
#include "menu/replaceable_icon.h"

#include <gtest/gtest.h>

#include "engine_fixture.h"
#include "platform/render/texture.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/rtl_label.h"

namespace rl::test {
namespace {

using ReplaceableIconTest = EngineTest;

TEST_F(ReplaceableIconTest, TheLabelShowsExactlyWhileTheIconHasNoRealArt) {
    auto placeholder = Sprite::RoundedRect(8, "Placeholder");
    auto art = Sprite::RoundedRect(16, "Coin Art");
    enum class Shown { NoImage, NoSprite, Placeholder, Art };
    struct Case {
        const char* what;
        Shown image;
        bool placeholderSet;
        bool labelShown;
    };
    const Case cases[] = {
        {"no image wired", Shown::NoImage, true, true},
        {"an image without a sprite", Shown::NoSprite, true, true},
        {"the placeholder sprite", Shown::Placeholder, true, true},
        {"real art", Shown::Art, true, false},
        {"real art, no placeholder named", Shown::Art, false, false},
        {"no sprite, no placeholder named", Shown::NoSprite, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject* go = CreateUiObject("Icon");
        Image* image = go->AddComponent<Image>();
        if (c.image == Shown::Placeholder) image->SetSprite(placeholder);
        if (c.image == Shown::Art) image->SetSprite(art);
        auto* label = CreateUiObject("Letter", go->transform())->AddComponent<RtlLabel>();
        // Real art expects a hidden label, so there it starts enabled; an icon that never wrote to
        // the label would fail every row.
        label->SetEnabled(!c.labelShown);  // starts the wrong way round
        ReplaceableIcon* icon = nullptr;
        {
            ConstructionScope scope;  // wired before it wakes, as a scene is
            icon = go->AddComponent<ReplaceableIcon>();
            if (c.image != Shown::NoImage) icon->targetImage = image;
            // Leaving this null covers two cases: a sprite that is set still counts as real art,
            // while a null sprite still counts as none, though it equals the null placeholder.
            if (c.placeholderSet) icon->placeholderSprite = placeholder;
            icon->fallbackLabel = label;
        }
        // Neither Refresh nor a frame comes before this check, so the label has to be right as
        // soon as the scope closes.
        EXPECT_EQ(label->enabled(), c.labelShown);
    }
}

TEST_F(ReplaceableIconTest, ArtSetLaterHidesTheLabelOnRefreshOrTheNextEnable) {
    auto placeholder = Sprite::RoundedRect(8, "Placeholder");
    GameObject* go = CreateUiObject("Icon");
    Image* image = go->AddComponent<Image>();
    image->SetSprite(placeholder);
    auto* label = CreateUiObject("Letter", go->transform())->AddComponent<RtlLabel>();
    ReplaceableIcon* icon = nullptr;
    {
        ConstructionScope scope;
        icon = go->AddComponent<ReplaceableIcon>();
        icon->targetImage = image;
        icon->placeholderSprite = placeholder;
        icon->fallbackLabel = label;
    }
    EXPECT_TRUE(label->enabled());
    // The sprite goes straight to the image, past the icon, so Refresh is what brings the label in
    // step.
    image->SetSprite(Sprite::RoundedRect(16, "Coin Art"));
    icon->Refresh();
    EXPECT_FALSE(label->enabled());
    // Back to the placeholder while hidden: showing the icon again brings the letter back.
    go->SetActive(false);
    image->SetSprite(placeholder);
    // The last Refresh left the label disabled and none follows the sprite change, so enabling the
    // icon must look at the image again.
    go->SetActive(true);
    EXPECT_TRUE(label->enabled());
    // A label that has gone is skipped.
    Object::Destroy(label->gameObject());
    Step();
    // The placeholder is showing, so this Refresh would turn the label on: the very path that
    // would touch the missing label.
    icon->Refresh();
    SUCCEED();
}

TEST_F(ReplaceableIconTest, SetArtShowsTheArtWholeAndNoArtBringsTheStandInBack) {
    auto placeholder = Sprite::RoundedRect(8, "Placeholder");
    auto art = Sprite::RoundedRect(16, "Speaker");
    GameObject* go = CreateUiObject("Icon");
    Image* image = go->AddComponent<Image>();
    image->SetSprite(placeholder);
    // Sliced and blue are starting values the art must replace; without them the Simple and tint
    // checks below could pass on untouched defaults.
    image->SetType(Image::Type::Sliced);
    image->SetColor(Color(0.2f, 0.4f, 0.9f, 1));
    auto* label = CreateUiObject("Word", go->transform())->AddComponent<RtlLabel>();
    auto* icon = go->AddComponent<ReplaceableIcon>();
    icon->targetImage = image;
    icon->placeholderSprite = placeholder;
    icon->fallbackLabel = label;
    // No ConstructionScope here: the icon was added before its fields were set, so it needs a
    // Refresh to see them.
    icon->Refresh();
    EXPECT_TRUE(label->enabled());
    struct Step_ {
        const char* what;
        std::shared_ptr<Sprite> art;
        Color tint;
        bool labelShown;
    };
    const Step_ steps[] = {
        {"art in its own colours", art, Color::white(), false},
        {"art tinted for a state", art, Color(1, 0.3f, 0.4f, 1), false},
        {"the art taken away", nullptr, Color::white(), true},
    };
    for (const Step_& s : steps) {
        SCOPED_TRACE(s.what);
        icon->SetArt(s.art, s.tint);
        EXPECT_EQ(label->enabled(), s.labelShown);
        // Compares pointers: the image must hold the very sprite passed in, or the placeholder
        // when the art is null.
        EXPECT_EQ(image->sprite(), s.art ? s.art : placeholder);
        if (s.art) {
            EXPECT_EQ(image->type(), Image::Type::Simple);
            EXPECT_TRUE(image->preserveAspect());
            // Green tells the tints apart: it starts at 0.4, then must be 1 for white and 0.3 for
            // the state tint.
            EXPECT_FLOAT_EQ(image->color().g, s.tint.g);
        }
    }
    // With no image wired it only keeps the label in step.
    icon->targetImage = Ref<Image>();
    // Real art is passed, but with no image to carry it the label stays up, as in the unwired row
    // of the first test.
    icon->SetArt(art);
    EXPECT_TRUE(label->enabled());
}

}  // namespace
}  // namespace rl::test
