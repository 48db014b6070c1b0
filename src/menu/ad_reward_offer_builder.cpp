/*
 * Builds the advertisement offer's objects in code and hands them to its panel component. The
 * dimmer comes first and the card after it, with the card's contents as its children. Once
 * everything exists, the root is switched off, the panel is added to it and its references are
 * filled in. Showing the offer and answering its buttons is left to the panel.
 */
#include "menu/ad_reward_offer_builder.h"

#include "ads/ad_reward_offer_panel.h"
#include "menu/label_shrink_to_fit.h"
#include "services/game_services.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/rtl_label.h"
#include "platform/ui/ui_kit.h"
#include "ads/advertising.h"
#include "services/game_services.h"

namespace rl {

namespace {

// The menu's palette.
const Color kInk(0.09f, 0.1f, 0.17f, 1.0f);
const Color kCard(0.13f, 0.15f, 0.26f, 1.0f);
const Color kBlue(0.25f, 0.55f, 0.98f, 1.0f);
const Color kGrey(0.36f, 0.38f, 0.5f, 1.0f);

}  // namespace

// The returned pointer gives no ownership: the component belongs to the offer object, which hangs
// under parent.
AdRewardOfferPanel* BuildAdRewardOfferPanel(Transform* parent, const AdRewardOfferArt& art) {
    GameObject* offer = CreateUiObject("Ad Reward Offer", parent);
    offer->GetComponent<RectTransform>()->StretchToParent();
    Image* dim = ui::Plate("Dim", offer->transform(), nullptr, Color(0, 0, 0, 0.65f));
    dim->rectTransform()->StretchToParent();
    // The button sits on the full-screen dimmer itself, so a tap beside the card reaches it.
    Button* background = dim->gameObject()->AddComponent<Button>();
    Image* card = ui::Plate("Card", offer->transform(), art.rounded, kCard);
    ui::Place(card, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {900, 1000});
    Transform* c = card->transform();
    Image* badge = ui::Plate("Badge", c, art.round, Color(1, 1, 1, 0.12f));
    ui::Place(badge, {0.5f, 1}, {0.5f, 1}, {0, -190}, {230, 230});
    Image* icon = ui::Plate("Icon", badge->transform(), art.round, Color::white());
    ui::Place(icon, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {160, 160});
    RtlLabel* iconLabel = ui::Label("Letter", icon->transform(), "", 96, kInk, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    RtlLabel* title = ui::Label("Title", c, "", 70, Color::white(), {0, 1}, {1, 1}, {0, -390}, {-60, 110});
    RtlLabel* message =
        ui::Label("Message", c, "", 44, Color(0.82f, 0.85f, 1, 1), {0, 1}, {1, 1}, {0, -510}, {-80, 130});
    RtlLabel* reward = ui::Label("Reward", c, "", 88, Color::white(), {0, 1}, {1, 1}, {0, -650}, {-60, 120});
    RtlLabel* watchLabel = nullptr;
    // TextButton hands back its inner label through the last argument, and the lines below use
    // that pointer at once.
    Button* watch =
        ui::TextButton("Watch", c, art.rounded, kBlue, "", 54, {0.5f, 0}, {0, 150}, {620, 140}, &watchLabel);
    // "No advertisement now, try later" is long: it shrinks rather than overflow the button.
    auto* fit = watchLabel->gameObject()->AddComponent<LabelShrinkToFit>();
    fit->label = watchLabel;
    // The fitter's own default maximum is 40, and it reads the label's size only when the maximum
    // is zero or less. Without this line even a short caption would shrink to 40.
    fit->maxFontSize = watchLabel->fontSize;
    // The fitter goes down in steps of 2 and stops here, even if the text is still too wide.
    fit->minFontSize = 34;
    Button* close = ui::TextButton("Close", c, art.round, kGrey, "×", 60, {0, 1}, {80, -80}, {100, 100});
    // Switched off before the panel is added, so the references below are set while the offer is
    // hidden.
    offer->SetActive(false);
    auto* panel = offer->AddComponent<AdRewardOfferPanel>(Services().advertising());
    panel->audio = Services().audio().Link();
    panel->dimBackground = dim;
    panel->card = card->rectTransform();
    panel->currencyIcon = icon;
    panel->badgeImage = badge;
    panel->iconLabel = iconLabel;
    panel->coinsGlyph = art.coins;
    panel->nutsGlyph = art.nuts;
    panel->titleLabel = title;
    panel->messageLabel = message;
    panel->rewardLabel = reward;
    panel->watchButton = watch;
    panel->watchLabel = watchLabel;
    panel->closeButton = close;
    panel->backgroundButton = background;
    return panel;
}

}  // namespace rl
