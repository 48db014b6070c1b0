// "AdDemo": the coin and nut offer card over a garage-coloured backdrop, to look at the
// offer and the house advertisement in a window or offscreen (roadloom --scene AdDemo).
// ROADLOOM_AD_DEMO picks what happens: "coins" or "nuts" opens that offer; with "-watch"
// ("coins-watch") the watch button is pressed a second later.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "ads/ad_reward_offer_panel.h"
#include "ads/rewarded_ad_manager.h"
#include "platform/core/engine.h"
#include "platform/core/time.h"
#include "platform/render/camera.h"
#include "platform/render/texture.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rtl_label.h"
#include "profile/player_profile.h"
#include "art/currency_art.h"

namespace rl {
namespace {

RectTransform* At(GameObject* go, Vector2 anchorMin, Vector2 anchorMax, Vector2 pos, Vector2 size) {
    RectTransform* rt = go->GetComponent<RectTransform>();
    rt->SetAnchors(anchorMin, anchorMax);
    rt->SetAnchoredPosition(pos);
    rt->SetSizeDelta(size);
    return rt;
}

Image* Panel(Transform* parent, const char* name, const std::shared_ptr<Sprite>& sprite, Color color) {
    Image* img = CreateUiObject(name, parent)->AddComponent<Image>();
    img->SetSprite(sprite);
    img->SetType(sprite ? Image::Type::Sliced : Image::Type::Simple);
    img->SetColor(color);
    return img;
}

RtlLabel* Label(Transform* parent, const char* name, float size, Color color) {
    RtlLabel* l = CreateUiObject(name, parent)->AddComponent<RtlLabel>();
    l->rectTransform()->StretchToParent();
    l->fontSize = size;
    l->alignment = TextAlignH::Center;
    l->raycastTarget = false;
    l->SetColor(color);
    return l;
}

// Opens the offer, shows the wallets and, when asked, presses watch.
class AdDemoController final : public Component {
public:
    Ref<AdRewardOfferPanel> panel;
    Ref<RtlLabel> wallet;
    RewardedAdType type = RewardedAdType::Coins;
    bool autoWatch = false;

protected:
    void Update() override {
        const float now = Time::unscaledTime();
        // Opens once the advertisement has had time to load, so the button shows its ready state.
        if (!opened_ && now >= 2.0f && panel) {
            opened_ = true;
            panel->Show(type, [this](int paid) { lastPaid_ = paid; });
        }
        if (opened_ && autoWatch && !watched_ && now >= 3.0f && panel) {
            watched_ = true;
            panel->Watch();
        }
        if (wallet) {
            const auto& d = PlayerProfile::Data();
            const std::string text = "پولک " + std::to_string(d.totalCoins) + "   مهره " + std::to_string(d.totalNuts) +
                                     (lastPaid_ > 0 ? "   +" + std::to_string(lastPaid_) : "");
            if (text != wallet->text()) wallet->SetText(text);
        }
    }

private:
    bool opened_ = false;
    bool watched_ = false;
    int lastPaid_ = 0;
};

void BuildAdDemo() {
    GameObject* camGo = GameObject::Create("Main Camera");
    camGo->tag = "MainCamera";
    camGo->AddComponent<Camera>()->backgroundColor = Color(0.12f, 0.1f, 0.2f, 1);

    GameObject* root = CreateUiObject("Canvas");
    root->AddComponent<Canvas>();
    root->AddComponent<CanvasScaler>();
    auto rounded = Sprite::RoundedRect(32, "offer rounded");
    auto circle = Sprite::RoundedRect(60, "offer rounded");

    // What the garage would show behind the card.
    Image* top = Panel(root->transform(), "Header", rounded, Color(0.2f, 0.18f, 0.34f, 1));
    At(top->gameObject(), {0, 1}, {1, 1}, {0, -110}, {-60, 160});
    RtlLabel* wallet = Label(top->transform(), "Wallet", 56, Color::white());

    // The offer: a dimmer that closes on a tap, and the card.
    GameObject* offer = CreateUiObject("Ad Reward Offer", root->transform());
    offer->GetComponent<RectTransform>()->StretchToParent();
    Image* dim = Panel(offer->transform(), "Dim", nullptr, Color(0, 0, 0, 0.65f));
    dim->rectTransform()->StretchToParent();
    Button* background = dim->gameObject()->AddComponent<Button>();

    Image* card = Panel(offer->transform(), "Card", rounded, Color(0.16f, 0.17f, 0.3f, 1));
    At(card->gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {880, 1000});
    Transform* c = card->transform();
    Image* badge = Panel(c, "Badge", circle, Color(1, 1, 1, 0.12f));
    At(badge->gameObject(), {0.5f, 1}, {0.5f, 1}, {0, -190}, {230, 230});
    Image* icon = Panel(badge->transform(), "Icon", circle, Color::white());
    At(icon->gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {160, 160});
    RtlLabel* iconLabel = Label(icon->transform(), "Letter", 96, Color(0.15f, 0.12f, 0.2f, 1));
    RtlLabel* title = Label(c, "Title", 74, Color::white());
    At(title->gameObject(), {0, 1}, {1, 1}, {0, -390}, {-60, 110});
    RtlLabel* message = Label(c, "Message", 46, Color(0.82f, 0.85f, 1, 1));
    At(message->gameObject(), {0, 1}, {1, 1}, {0, -500}, {-80, 100});
    RtlLabel* reward = Label(c, "Reward", 92, Color::white());
    At(reward->gameObject(), {0, 1}, {1, 1}, {0, -630}, {-60, 130});
    Image* watchImage = Panel(c, "Watch", rounded, Color(0.25f, 0.65f, 1.0f, 1));
    At(watchImage->gameObject(), {0.5f, 0}, {0.5f, 0}, {0, 150}, {620, 140});
    Button* watch = watchImage->gameObject()->AddComponent<Button>();
    RtlLabel* watchLabel = Label(watchImage->transform(), "Label", 56, Color::white());
    Image* closeImage = Panel(c, "Close", circle, Color(0.32f, 0.33f, 0.48f, 1));
    At(closeImage->gameObject(), {0, 1}, {0, 1}, {70, -70}, {100, 100});
    Button* close = closeImage->gameObject()->AddComponent<Button>();
    Label(closeImage->transform(), "X", 56, Color::white())->SetText("×");

    offer->SetActive(false);
    AdRewardOfferPanel* panel = offer->AddComponent<AdRewardOfferPanel>();
    panel->dimBackground = dim;
    panel->card = card->rectTransform();
    panel->currencyIcon = icon;
    panel->badgeImage = badge;
    panel->iconLabel = iconLabel;
    panel->coinsGlyph = CurrencyArt::Coin(160);
    panel->nutsGlyph = CurrencyArt::Nut(160);
    panel->titleLabel = title;
    panel->messageLabel = message;
    panel->rewardLabel = reward;
    panel->watchButton = watch;
    panel->watchLabel = watchLabel;
    panel->closeButton = close;
    panel->backgroundButton = background;

    auto* ctl = root->AddComponent<AdDemoController>();
    ctl->panel = panel;
    ctl->wallet = wallet;
    const char* mode = std::getenv("ROADLOOM_AD_DEMO");
    const std::string m = mode ? mode : "coins";
    ctl->type = m.rfind("nuts", 0) == 0 ? RewardedAdType::Nuts : RewardedAdType::Coins;
    ctl->autoWatch = m.find("-watch") != std::string::npos;
}

[[maybe_unused]] const bool registered = (SceneManager::Register("AdDemo", BuildAdDemo), true);

}  // namespace
}  // namespace rl
