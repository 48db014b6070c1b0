/*
 * Turns each analytics call into one line of text and appends it to a vector owned by the test, so
 * that a whole session can be compared as a list of strings. Events are recorded whether or not
 * initialized is set: holding back or dropping early events is up to the caller, which can ask
 * IsInitialized.
 */
#pragma once
// An analytics SDK that keeps what it was sent as short lines, for tests:
//   "design Race:Car:default", "design Race:Distance=950", "progression Fail Race score=12",
//   "resource Source Coins 15 Ad RewardedCoins", "ad FailedShow house revive NoFill".
#include <cstdio>
#include <string>
#include <vector>

#include "platform/sdk/analytics_sdk.h"

namespace rl::test {

class RecordingAnalytics final : public AnalyticsSdk {
public:
    // The vector is borrowed, not copied, and must outlive this object. A test can therefore still
    // read it after the SDK is gone.
    explicit RecordingAnalytics(std::vector<std::string>* out) : out_(out) {}
    void Initialize() override {
        ++initializeCalls;
        initialized = true;
    }
    bool IsInitialized() const override { return initialized; }
    void SetCustomDimension01(const std::string& v) override { out_->push_back("dimension01 " + v); }
    void DesignEvent(const std::string& id) override { out_->push_back("design " + id); }
    void DesignEvent(const std::string& id, double value) override {
        char buf[64];
        // %g drops trailing zeros and keeps six significant digits, so 950.0 becomes "950" and
        // 61.5 stays "61.5", while 1234567 would become "1.23457e+06".
        std::snprintf(buf, sizeof buf, "%g", value);
        out_->push_back("design " + id + "=" + buf);
    }
    void ProgressionEvent(ProgressionStatus s, const std::string& p) override {
        out_->push_back(std::string("progression ") + ProgressionStatusName(s) + " " + p);
    }
    void ProgressionEvent(ProgressionStatus s, const std::string& p, int score) override {
        out_->push_back(std::string("progression ") + ProgressionStatusName(s) + " " + p + " score=" +
                        std::to_string(score));
    }
    void ResourceEvent(ResourceFlow f, const std::string& currency, float amount, const std::string& itemType,
                       const std::string& itemId) override {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%g", double(amount));
        out_->push_back(std::string("resource ") + ResourceFlowName(f) + " " + currency + " " + buf + " " + itemType +
                        " " + itemId);
    }
    void AdEvent(AdAction a, AdKind k, const std::string& network, const std::string& placement) override {
        out_->push_back(std::string("ad ") + AdActionName(a) + " " + AdKindName(k) + " " + network + " " + placement);
    }
    void AdEvent(AdAction a, AdKind k, const std::string& network, const std::string& placement, AdError e) override {
        std::string line = std::string("ad ") + AdActionName(a) + " " + AdKindName(k) + " " + network + " " + placement;
        // An error of None adds no word, so the line is the same as from the overload without an
        // error.
        if (e != AdError::None) line += std::string(" ") + AdErrorName(e);
        out_->push_back(line);
    }

    // Ready from the start, for tests that do not care about start-up; the others set it to false
    // before installing the SDK.
    bool initialized = true;
    int initializeCalls = 0;

private:
    std::vector<std::string>* out_;
};

}  // namespace rl::test
