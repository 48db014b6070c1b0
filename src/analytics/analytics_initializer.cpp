/*
 * Initialises the analytics SDK once, then calls AfterInitialize; if the SDK is already
 * initialised, both are skipped.
 */
#include "analytics/analytics_initializer.h"

#include "analytics/analytics_events.h"
#include "platform/sdk/analytics_sdk.h"

namespace rl {

void AnalyticsInitializer::Awake() {
    AnalyticsSdk& sdk = Analytics();
    if (sdk.IsInitialized()) return;
    sdk.Initialize();
    analytics_->AfterInitialize();
}

}  // namespace rl
