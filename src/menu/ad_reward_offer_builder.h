#pragma once
// The advertisement-offer card, built the same for every scene that shows it: a dimmer that
// closes it on a tap, the card with the currency's badge, the title, the message, the reward,
// the watch button and a close button. The scene gives it the sprites it draws with.
#include <memory>

namespace rl {

class AdRewardOfferPanel;
class Transform;
struct Sprite;

struct AdRewardOfferArt {
    std::shared_ptr<Sprite> rounded;      // the card and the watch button
    std::shared_ptr<Sprite> round;        // the badge, its icon and the close button
    std::shared_ptr<Sprite> coins, nuts;  // the currencies' pictures in the badge
};

// The panel, hidden, stretched over parent (a canvas); ready for Show.
AdRewardOfferPanel* BuildAdRewardOfferPanel(Transform* parent, const AdRewardOfferArt& art);

}  // namespace rl
