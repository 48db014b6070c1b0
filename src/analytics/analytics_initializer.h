#pragma once
// Starts the analytics SDK when the first scene is created and releases what was held back.
#include "platform/core/object.h"

namespace rl {

class AnalyticsEvents;

class AnalyticsInitializer final : public Component {
public:
    explicit AnalyticsInitializer(AnalyticsEvents& analytics) : analytics_(&analytics) {}
    bool WantsFrameCallbacks() const override { return false; }

protected:
    void Awake() override;

private:
    AnalyticsEvents* analytics_;
};

}  // namespace rl
