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
#include "menu/ad_reward_offer_builder.h"
#include "platform/core/engine.h"
#include "platform/core/time.h"
#include "platform/render/camera.h"
#include "platform/render/texture.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rtl_label.h"
#include "platform/ui/ui_kit.h"
#include "profile/player_profile.h"
#include "art/currency_art.h"
#include "services/game_services.h"

namespace rl {
namespace {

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
            const auto& d = Services().profile().Data();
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
    // The menu's own sprites, so the card looks as it does over the garage.
    const AdRewardOfferArt art{Sprite::RoundedRect(36, "Rounded"), Sprite::RoundedRect(64, "Rounded"),
                               CurrencyArt::Coin(160), CurrencyArt::Nut(160)};

    // What the garage would show behind the card.
    Image* top = ui::Plate("Header", root->transform(), art.rounded, Color(0.2f, 0.18f, 0.34f, 1));
    ui::Place(top, {0, 1}, {1, 1}, {0, -110}, {-60, 160});
    RtlLabel* wallet = ui::Label("Wallet", top->transform(), "", 56, Color::white(), {0, 0}, {1, 1}, {0, 0}, {0, 0});
    wallet->raycastTarget = false;

    AdRewardOfferPanel* panel = BuildAdRewardOfferPanel(root->transform(), art);

    auto* ctl = root->AddComponent<AdDemoController>();
    ctl->panel = panel;
    ctl->wallet = wallet;
    const char* mode = std::getenv("ROADLOOM_AD_DEMO");
    const std::string m = mode ? mode : "coins";
    ctl->type = m.rfind("nuts", 0) == 0 ? RewardedAdType::Nuts : RewardedAdType::Coins;
    ctl->autoWatch = m.find("-watch") != std::string::npos;
}

// The comma expression registers the scene and yields true, so registration happens during static
// initialisation, with no call from elsewhere. In a static library, the linker has to be made to
// keep this object, as nothing refers to it by name.
[[maybe_unused]] const bool registered = (SceneManager::Register("AdDemo", BuildAdDemo), true);

}  // namespace
}  // namespace rl
