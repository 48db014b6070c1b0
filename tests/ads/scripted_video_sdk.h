/*
 * Stands in for a rewarded video network so that a test can play both sides: the code under test
 * calls the SDK methods, whose arguments are kept in public fields, and the test then calls Shown,
 * Clicked, Closed or Error to notify the listeners. Nothing follows by itself: Prepare loads no
 * video and Show sends no callback.
 */
#pragma once
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "platform/sdk/rewarded_video_sdk.h"

namespace rl::test {

// An SDK whose callbacks the test sends by hand, at the moment it chooses.
class ScriptedVideoSdk final : public RewardedVideoSdk {
public:
    const char* NetworkName() const override { return "Scripted"; }
    void Configure(const std::string& appId) override { configured.push_back(appId); }
    void SetLoggingEnabled(bool on) override { logging = on; }
    void AddListener(RewardedVideoListener* l) override { listeners.push_back(l); }
    void RemoveListener(RewardedVideoListener* l) override {
        listeners.erase(std::remove(listeners.begin(), listeners.end(), l), listeners.end());
    }
    void Prepare(const std::string& id) override { prepared.push_back(id); }
    bool IsLoaded(const std::string& id) const override { return loaded.count(id) > 0; }
    // Showing a video uses it up, so IsLoaded turns false for this id until the test puts it into
    // loaded again.
    void Show(const std::string& id) override {
        shows.push_back(id);
        loaded.erase(id);
    }

    void Shown(const std::string& id) {
        for (auto* l : listeners) l->OnShown(id);
    }
    void Clicked(const std::string& id) {
        for (auto* l : listeners) l->OnClicked(id);
    }
    void Closed(const std::string& id, bool rewarded) {
        for (auto* l : listeners) l->OnClosed(id, rewarded);
    }
    void Error(const std::string& id) {
        for (auto* l : listeners) l->OnError(id, "test error");
    }

    std::vector<std::string> configured, prepared, shows;
    std::set<std::string> loaded;
    std::vector<RewardedVideoListener*> listeners;
    bool logging = false;
};

}  // namespace rl::test
