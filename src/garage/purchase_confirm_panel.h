#pragma once
// The question before a car is bought: its name, its price and the balance after, with yes
// and no. No coins move until yes; no (or the dimmed backdrop, or Back) closes it.
#include <functional>
#include <string>

#include "platform/core/mathf.h"
#include "platform/core/object.h"

namespace rl {

class Button;
class Image;
class RtlLabel;
struct CarDefinition;

class PurchaseConfirmPanel final : public Component {
public:
    Ref<Image> dim;
    Ref<Transform> card;
    Ref<RtlLabel> titleLabel, carNameLabel, priceLabel, balanceLabel;
    Ref<Button> yesButton, noButton, backgroundButton;

    // Opens the question for `car` with the player's balance; `onYes` runs once, on yes.
    void Show(const CarDefinition& car, int balance, std::function<void()> onYes);
    void Confirm();
    void Cancel();
    bool IsOpen() const;
    // The car the question is about (empty while closed).
    const std::string& carId() const { return carId_; }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void Hide();
    std::function<void()> onYes_;
    std::string carId_;
    Vector3 cardScale_{1.0f};
    float dimAlpha_ = 0.7f;
};

}  // namespace rl
