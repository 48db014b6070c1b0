#pragma once
// The desktop's rewarded-video SDK: the game's own full-screen house advertisement, a
// card that shows off a car, with a countdown, a skip button that appears after a few
// seconds and a close button at the end. Like a network's advertisement it covers the
// game and pauses the app while it shows, and resumes it when closed.
//
// Everything a real network can do wrong can be produced on purpose, from the "houseAd"
// section of the AdSettings asset or from the environment (which wins):
//   loadSeconds   ROADLOOM_ADS_LOAD_SECONDS  time a placement takes to load (1.5)
//   fillRate      ROADLOOM_ADS_FILL          chance that a load finds an advertisement (1)
//   loadFailRate  ROADLOOM_ADS_LOAD_FAIL     chance that a load fails with an error (0)
//   showErrorRate ROADLOOM_ADS_SHOW_ERROR    chance that showing fails with an error (0)
//   adSeconds     ROADLOOM_ADS_LENGTH        length of the advertisement (6)
//   skipAfter     ROADLOOM_ADS_SKIP_AFTER    when the skip button appears (3)
//   missing       ROADLOOM_ADS_MISSING       a callback that never comes: none, open (the
//                                            advertisement never opens), shown, closed,
//                                            or late-shown (shown comes lateSeconds late)
//   lateSeconds   ROADLOOM_ADS_LATE_SECONDS  delay of a late shown callback (10)
//   autoAction    ROADLOOM_ADS_AUTO          none, watch (close when done), skip (skip as
//                                            soon as allowed), click; for scripted runs
//   seed          ROADLOOM_ADS_SEED          of the chances above (1)
#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/core/object.h"
#include "platform/sdk/main_thread_queue.h"
#include "platform/sdk/rewarded_video_sdk.h"

namespace rl {

class RtlLabel;
class Image;
class Button;

struct HouseAdOptions {
    enum class Missing { None, Open, Shown, Closed, LateShown };
    enum class Auto { None, Watch, Skip, Click };
    float loadSeconds = 1.5f;
    float fillRate = 1.0f;
    float loadFailRate = 0.0f;
    float showErrorRate = 0.0f;
    float adSeconds = 6.0f;
    float skipAfter = 3.0f;
    Missing missing = Missing::None;
    float lateSeconds = 10.0f;
    Auto autoAction = Auto::None;
    unsigned seed = 1;
    bool pauseApp = true;

    // The asset's "houseAd" section, then the environment; bad values warn and keep defaults.
    static HouseAdOptions FromSettings();
};

class HouseAdSdk final : public RewardedVideoSdk {
public:
    explicit HouseAdSdk(HouseAdOptions options = HouseAdOptions::FromSettings());
    ~HouseAdSdk() override;

    const char* NetworkName() const override { return "House"; }
    // Every text the ad shows the player ("{0}" stands for a number), for checks of them all.
    static std::vector<std::string> PlayerTexts();
    void Configure(const std::string& appId) override;
    void SetLoggingEnabled(bool enabled) override { logging_ = enabled; }
    void AddListener(RewardedVideoListener* listener) override;
    void RemoveListener(RewardedVideoListener* listener) override;
    void Prepare(const std::string& placementId) override;
    bool IsLoaded(const std::string& placementId) const override;
    void Show(const std::string& placementId) override;

    struct Counts {
        int loads = 0, noFills = 0, shows = 0, watched = 0, skipped = 0, errors = 0;
    };
    const Counts& counts() const { return counts_; }
    const HouseAdOptions& options() const { return options_; }
    HouseAdOptions& mutableOptions() { return options_; }
    bool configured() const { return configured_; }

    // The advertisement on screen, for the buttons, scripted runs and tests.
    bool Showing() const { return showing_; }
    bool SkipAvailable() const;
    bool Finished() const;
    float SecondsLeft() const;
    void PressSkip();
    void PressClose();
    void PressCard();
    // Its on-screen buttons (null before the first advertisement), for a player's touch.
    Button* skipButton() const;
    Button* closeButton() const;

    // Once per frame, on the main thread (hooked into the engine by the constructor).
    void Frame();

private:
    enum class State { Idle, Loading, Loaded };
    struct Placement {
        State state = State::Idle;
        float readyAt = 0.0f;
    };
    struct Timed {
        float at;
        std::function<void()> fn;
    };
    float Now() const;
    bool Chance(float p);
    void Emit(std::function<void(RewardedVideoListener&)> call);
    void Open(const std::string& placementId);
    void CloseAd(bool rewarded);
    void BuildOverlay();
    void UpdateOverlay();
    void LogLine(const std::string& line) const;

    HouseAdOptions options_;
    std::mt19937 rng_;
    bool configured_ = false;
    bool logging_ = true;
    std::vector<RewardedVideoListener*> listeners_;
    std::map<std::string, Placement> placements_;
    std::vector<Timed> timed_;
    MainThreadQueue queue_;

    bool showing_ = false;
    std::string showingPlacement_;
    float shownAt_ = 0.0f;
    int creative_ = 0;
    bool autoClicked_ = false;
    int shownSecond_ = -2;
    bool pausedByUs_ = false;
    Counts counts_;

    Ref<GameObject> overlay_;
    Ref<RtlLabel> countdownLabel_, titleLabel_, taglineLabel_, doneLabel_;
    Ref<Image> progressFill_, carBody_, carCabin_;
    Ref<Button> skipButton_, closeButton_, cardButton_;
};

}  // namespace rl
