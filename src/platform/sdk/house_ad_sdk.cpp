/*
 * Plays rewarded advertisements made inside the game: a timer stands in for the download and a
 * drawn overlay for the video. Prepare starts a load, Frame settles it by chance into Loaded or
 * back to Idle, and Show spends it and opens the overlay. Listener calls are posted to queue_,
 * while pausing, resuming and late reports wait in timed_. Frame, run by the SDK frame hook, works
 * through the timers first, then loads, automatic actions, the queue and the overlay, so nothing
 * moves on without it. One generator seeded from the options decides the chances and the creative.
 */
#include "platform/sdk/house_ad_sdk.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/render/texture.h"
#include "platform/sdk/sdk_frame.h"
#include "platform/storage/asset_reader.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/rtl_label.h"
#include "platform/ui/ui_kit.h"

namespace rl {
namespace {

// The text pointers refer to string literals, so nothing here is owned. The colour paints the
// car's body and, darkened, its cabin.
struct Creative {
    const char* title;
    const char* tagline;
    Color color;
};

// The cars of the garage, each with a line about what it does best.
const Creative kCreatives[] = {
    {"ماشین تازه در گاراژ", "با پولک بخر، با مهره تعمیر کن", Color(0.95f, 0.33f, 0.25f, 1)},
    {"سریع\u200cتر از همیشه", "نیترو را نگه دار و از ترافیک جلو بزن", Color(0.25f, 0.62f, 0.98f, 1)},
    {"پرواز بر فراز جاده", "با پرواز از روی ماشین\u200cها رد شو", Color(1.0f, 0.8f, 0.22f, 1)},
};

// The ad's own words around the creative ("{0}" is the seconds left).
constexpr const char* kBadgeText = "تبلیغ";
constexpr const char* kDoneText = "تبلیغ تمام شد، جایزه\u200cات را بگیر";
constexpr const char* kSkipText = "رد کردن";
constexpr const char* kCloseText = "بستن";
// Replaces the countdown in the same label once the advertisement has run its length.
constexpr const char* kRewardedText = "جایزه گرفتی!";
constexpr const char* kCountdownFormat = "جایزه تا {0} ثانیه دیگر";

// These spellings are also the ones ParseMissing accepts. The allowed list and the warning in
// FromSettings repeat them, so a new value has to be added there too.
const char* MissingName(HouseAdOptions::Missing m) {
    switch (m) {
        case HouseAdOptions::Missing::None: return "none";
        case HouseAdOptions::Missing::Open: return "open";
        case HouseAdOptions::Missing::Shown: return "shown";
        case HouseAdOptions::Missing::Closed: return "closed";
        case HouseAdOptions::Missing::LateShown: return "late-shown";
    }
    // Reached only by a value that is none of the enumerators.
    return "none";
}

// Compares with MissingName instead of keeping a second table. The match is exact, case included,
// and on failure `out` is left alone, so the caller keeps the value it had.
bool ParseMissing(const std::string& s, HouseAdOptions::Missing& out) {
    for (auto m : {HouseAdOptions::Missing::None, HouseAdOptions::Missing::Open, HouseAdOptions::Missing::Shown,
                   HouseAdOptions::Missing::Closed, HouseAdOptions::Missing::LateShown})
        if (s == MissingName(m)) {
            out = m;
            return true;
        }
    return false;
}

// Same contract as ParseMissing: an exact match writes `out`, anything else leaves it untouched
// and returns false.
bool ParseAuto(const std::string& s, HouseAdOptions::Auto& out) {
    static const std::pair<const char*, HouseAdOptions::Auto> names[] = {
        {"none", HouseAdOptions::Auto::None},
        {"watch", HouseAdOptions::Auto::Watch},
        {"skip", HouseAdOptions::Auto::Skip},
        {"click", HouseAdOptions::Auto::Click}};
    for (auto& [n, a] : names)
        if (s == n) {
            out = a;
            return true;
        }
    return false;
}

// Overrides `out` only with a complete number inside [lo, hi]. An unset and an empty variable both
// count as not given and pass silently; a bad value is logged and the earlier setting stays.
void EnvFloat(const char* name, float& out, float lo, float hi) {
    const char* v = std::getenv(name);
    if (!v || !*v) return;
    char* end = nullptr;
    const float f = std::strtof(v, &end);
    // `end == v` means no number was read, and a character left at `end` rejects input such as
    // "3s". The isfinite test is needed because NaN would pass both range comparisons.
    if (end == v || *end != '\0' || !std::isfinite(f) || f < lo || f > hi) {
        Log::Warning(std::string("house ads: ") + name + " = \"" + v + "\" is not a number in [" +
                     AssetReader::Number(lo) + ", " + AssetReader::Number(hi) + "]; ignored");
        return;
    }
    out = f;
}

// A plate placed in its parent: the card, the car's parts, the bar, the buttons.
Image* Box(Transform* parent, const char* name, const std::shared_ptr<Sprite>& sprite, Color color,
           Vector2 anchorMin, Vector2 anchorMax, Vector2 pos, Vector2 size) {
    Image* img = ui::Plate(name, parent, sprite, color);
    ui::Place(img, anchorMin, anchorMax, pos, size);
    return img;
}

// A centred label that takes no touches; most get their text as the advertisement runs.
RtlLabel* Text(Transform* parent, const char* name, float size, Color color, Vector2 anchorMin, Vector2 anchorMax,
               Vector2 pos, Vector2 box, const std::string& text = "") {
    RtlLabel* l = ui::Label(name, parent, text, size, color, anchorMin, anchorMax, pos, box);
    l->raycastTarget = false;
    return l;
}

}  // namespace

// Layers three sources: the defaults of HouseAdOptions, then the "houseAd" section of AdSettings,
// then the environment. Each later one replaces only the values it gives validly, so a mistyped
// variable falls back to the file's setting.
HouseAdOptions HouseAdOptions::FromSettings() {
    HouseAdOptions o;
    // The game's own reader of this file reports it missing or broken; one word is enough.
    AssetReader asset = AssetReader::Load("AdSettings", LoadReport::None);
    AssetReader h = asset.Section("houseAd");
    h.Float("loadSeconds", o.loadSeconds, 0.0f, 120.0f);
    h.Float("fillRate", o.fillRate, 0.0f, 1.0f);
    h.Float("loadFailRate", o.loadFailRate, 0.0f, 1.0f);
    h.Float("showErrorRate", o.showErrorRate, 0.0f, 1.0f);
    h.Float("adSeconds", o.adSeconds, 1.0f, 120.0f);
    h.Float("skipAfter", o.skipAfter, 0.0f, 120.0f);
    h.Float("lateSeconds", o.lateSeconds, 0.0f, 600.0f);
    h.Bool("pauseApp", o.pauseApp);
    std::string missing = MissingName(o.missing);
    if (h.String("missing", missing, {"none", "open", "shown", "closed", "late-shown"})) ParseMissing(missing, o.missing);
    std::string autoAction = "none";
    if (h.String("autoAction", autoAction, {"none", "watch", "skip", "click"})) ParseAuto(autoAction, o.autoAction);
    int seed = 1;
    if (h.Int("seed", seed, 0, 2147483647)) o.seed = unsigned(seed);

    EnvFloat("ROADLOOM_ADS_LOAD_SECONDS", o.loadSeconds, 0.0f, 120.0f);
    EnvFloat("ROADLOOM_ADS_FILL", o.fillRate, 0.0f, 1.0f);
    EnvFloat("ROADLOOM_ADS_LOAD_FAIL", o.loadFailRate, 0.0f, 1.0f);
    EnvFloat("ROADLOOM_ADS_SHOW_ERROR", o.showErrorRate, 0.0f, 1.0f);
    EnvFloat("ROADLOOM_ADS_LENGTH", o.adSeconds, 1.0f, 120.0f);
    EnvFloat("ROADLOOM_ADS_SKIP_AFTER", o.skipAfter, 0.0f, 120.0f);
    EnvFloat("ROADLOOM_ADS_LATE_SECONDS", o.lateSeconds, 0.0f, 600.0f);
    // The seed borrows the float reader. 16777216 is 2^24, up to which a float holds every whole
    // number exactly; a fraction is cut off, so 7.9 gives seed 7.
    float seedF = float(o.seed);
    EnvFloat("ROADLOOM_ADS_SEED", seedF, 0.0f, 16777216.0f);
    o.seed = unsigned(seedF);
    if (const char* v = std::getenv("ROADLOOM_ADS_MISSING"); v && *v && !ParseMissing(v, o.missing))
        Log::Warning(std::string("house ads: ROADLOOM_ADS_MISSING = \"") + v +
                     "\" is not one of none, open, shown, closed, late-shown; ignored");
    if (const char* v = std::getenv("ROADLOOM_ADS_AUTO"); v && *v && !ParseAuto(v, o.autoAction))
        Log::Warning(std::string("house ads: ROADLOOM_ADS_AUTO = \"") + v +
                     "\" is not one of none, watch, skip, click; ignored");
    return o;
}

// The hook captures `this` and is registered under `this`, which is the key the destructor uses to
// take it out again.
HouseAdSdk::HouseAdSdk(HouseAdOptions options) : options_(options), rng_(options.seed) {
    AddSdkFrameHook(this, [this] { Frame(); });
}

// The hook goes first, so no Frame can reach an object that is being torn down.
HouseAdSdk::~HouseAdSdk() {
    RemoveSdkFrameHook(this);
    // Destroyed in the middle of an advertisement, nobody would be left to run CloseAd's resume,
    // and the game would stay paused.
    if (showing_ && options_.pauseApp && Engine::applicationPaused()) Engine::SetApplicationPaused(false);
    // The overlay is marked to survive scene loads, so it has to be destroyed by hand.
    if (GameObject* go = overlay_.get()) Object::Destroy(go);
}

// The one clock for loads, timers and the advertisement's length. It is unscaled, so slowing or
// stopping game time through the time scale does not stretch them.
float HouseAdSdk::Now() const { return Time::unscaledTime(); }

// Rates of 0 and 1 are certain and draw nothing from rng_. Moving a rate off either end therefore
// shifts every later draw of the same seed, the choice of creative included.
bool HouseAdSdk::Chance(float p) {
    if (p <= 0.0f) return false;
    if (p >= 1.0f) return true;
    return std::uniform_real_distribution<float>(0.0f, 1.0f)(rng_) < p;
}

void HouseAdSdk::LogLine(const std::string& line) const {
    if (logging_) Log::Info("house ads: " + line);
}

// Only notes the call; loading begins with Prepare.
void HouseAdSdk::Configure(const std::string& appId) {
    configured_ = true;
    LogLine("configured for " + appId);
}

// Null and repeated listeners are ignored, so each hears an event once. The pointer is not owned:
// a listener must be removed before it is destroyed.
void HouseAdSdk::AddListener(RewardedVideoListener* listener) {
    if (listener && std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
        listeners_.push_back(listener);
}

void HouseAdSdk::RemoveListener(RewardedVideoListener* listener) {
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

// Queues a call for all listeners. The list is read when the job runs, not when the event happens,
// so a listener added in between still hears it.
void HouseAdSdk::Emit(std::function<void(RewardedVideoListener&)> call) {
    queue_.Post([this, call = std::move(call)] {
        // A listener removed meanwhile hears nothing.
        std::vector<RewardedVideoListener*> now = listeners_;
        // Walking a copy keeps the loop valid when a callback adds or removes listeners. The live
        // list is searched again before each call, because an earlier callback may have removed
        // this one.
        for (RewardedVideoListener* l : now)
            if (std::find(listeners_.begin(), listeners_.end(), l) != listeners_.end()) call(*l);
    });
}

// Starts a load only from Idle, so asking again while loading does not restart the wait, and a
// loaded placement is kept. Even with loadSeconds at 0 the result comes from a later Frame, not
// from this call.
void HouseAdSdk::Prepare(const std::string& placementId) {
    if (placementId.empty()) return;
    Placement& p = placements_[placementId];
    if (p.state != State::Idle) return;
    p.state = State::Loading;
    p.readyAt = Now() + options_.loadSeconds;
}

bool HouseAdSdk::IsLoaded(const std::string& placementId) const {
    auto it = placements_.find(placementId);
    return it != placements_.end() && it->second.state == State::Loaded;
}

// Refusals are reported through OnError by way of the queue. The first two checks leave the
// placement as it was; from then on the load is spent, whatever happens next.
void HouseAdSdk::Show(const std::string& placementId) {
    auto error = [this, placementId](const char* reason) {
        ++counts_.errors;
        LogLine("show " + placementId + ": " + reason);
        Emit([placementId, reason = std::string(reason)](RewardedVideoListener& l) {
            if (l.OnError) l.OnError(placementId, reason);
        });
    };
    if (showing_) return error("another advertisement is showing");
    if (!IsLoaded(placementId)) return error("placement not loaded");
    placements_[placementId].state = State::Idle;  // one load, one show
    // Drawn after the state went back to Idle, so a failed show needs a new Prepare before the
    // next try.
    if (Chance(options_.showErrorRate)) return error("the advertisement could not be shown");
    // Acts out a network that goes silent: the load is used up, yet no overlay, no count and no
    // callback follow.
    if (options_.missing == HouseAdOptions::Missing::Open) {
        LogLine("show " + placementId + ": never opens (missing = open)");
        return;
    }
    Open(placementId);
}

// Sets the state of the new advertisement before the overlay is touched, because UpdateOverlay
// reads the start time, the creative and the last second written.
void HouseAdSdk::Open(const std::string& placementId) {
    showing_ = true;
    ++counts_.shows;
    showingPlacement_ = placementId;
    shownAt_ = Now();
    autoClicked_ = false;
    // UpdateOverlay uses -1 for finished and positive numbers for the countdown, so -2 matches
    // neither and the first update is sure to write the text.
    shownSecond_ = -2;
    // The remainder keeps the index inside kCreatives: with three entries, a draw of 7 gives 1.
    creative_ = int(rng_() % (sizeof(kCreatives) / sizeof(kCreatives[0])));
    BuildOverlay();
    if (GameObject* go = overlay_.get()) go->SetActive(true);
    // Filled in at once, so a reused overlay does not appear with the previous advertisement's
    // words and colours.
    UpdateOverlay();
    // The advertisement takes over the screen the way a network's own activity would;
    // the pause is told at the next frame's start, never inside the caller's Show.
    timed_.push_back({0.0f, [this] {
                          // Asked again because the advertisement may already be closed when this
                          // runs, for instance with skipAfter at 0. Pausing then would stop the
                          // game with nothing on screen.
                          if (showing_ && options_.pauseApp) {
                              // Lets Frame tell that the pause belongs to this advertisement and
                              // put it back if something else lifts it.
                              pausedByUs_ = true;
                              Engine::SetApplicationPaused(true);
                          }
                      }});
    auto shown = [placementId](RewardedVideoListener& l) {
        if (l.OnShown) l.OnShown(placementId);
    };
    // The late report does not depend on the advertisement still showing: with lateSeconds at 10
    // and a close after 6, OnShown arrives after OnClosed. With Missing::Shown neither branch runs
    // and OnShown is never sent.
    if (options_.missing == HouseAdOptions::Missing::LateShown)
        timed_.push_back({Now() + options_.lateSeconds, [this, shown] { Emit(shown); }});
    else if (options_.missing != HouseAdOptions::Missing::Shown)
        Emit(shown);
    LogLine("showing " + placementId);
}

// False when nothing is showing, so a second press of the close button finds nothing to close.
bool HouseAdSdk::Finished() const { return showing_ && Now() - shownAt_ >= options_.adSeconds; }

// True from skipAfter up to, but not including, adSeconds. With 5 and 15, skipping is possible
// from second 5 until second 15, when closing takes over. If skipAfter is not below adSeconds, it
// is never offered.
bool HouseAdSdk::SkipAvailable() const {
    return showing_ && !Finished() && Now() - shownAt_ >= options_.skipAfter;
}

float HouseAdSdk::SecondsLeft() const {
    return showing_ ? std::max(0.0f, options_.adSeconds - (Now() - shownAt_)) : 0.0f;
}

Button* HouseAdSdk::skipButton() const { return skipButton_.get(); }
Button* HouseAdSdk::closeButton() const { return closeButton_.get(); }

// Checks the time itself instead of relying on the button's visibility, which is only as fresh as
// the last UpdateOverlay.
void HouseAdSdk::PressSkip() {
    if (SkipAvailable()) CloseAd(false);
}

void HouseAdSdk::PressClose() {
    if (Finished()) CloseAd(true);
}

// A click is reported but does not close the advertisement or affect the reward.
void HouseAdSdk::PressCard() {
    if (!showing_) return;
    // Copied because the queued call may run after CloseAd has cleared showingPlacement_.
    const std::string id = showingPlacement_;
    LogLine("clicked " + id);
    Emit([id](RewardedVideoListener& l) {
        if (l.OnClicked) l.OnClicked(id);
    });
}

// Ends the advertisement at once on screen, but leaves resuming the game and OnClosed to a later
// pass over timed_.
void HouseAdSdk::CloseAd(bool rewarded) {
    const std::string id = showingPlacement_;
    showing_ = false;
    pausedByUs_ = false;
    ++(rewarded ? counts_.watched : counts_.skipped);
    showingPlacement_.clear();
    if (GameObject* go = overlay_.get()) go->SetActive(false);
    LogLine("closed " + id + (rewarded ? " (watched)" : " (skipped)"));
    // A due time of 0 has already passed, so the next pass over the timers runs this. The game is
    // resumed before OnClosed is queued, so listeners receive the reward in a running game.
    timed_.push_back({0.0f, [this, id, rewarded] {
                          if (options_.pauseApp && Engine::applicationPaused()) Engine::SetApplicationPaused(false);
                          // Only the callback is withheld; the resume above has already happened.
                          if (options_.missing == HouseAdOptions::Missing::Closed) return;
                          Emit([id, rewarded](RewardedVideoListener& l) {
                              if (l.OnClosed) l.OnClosed(id, rewarded);
                          });
                      }});
}

void HouseAdSdk::Frame() {
    const float now = Now();
    if (!timed_.empty()) {
        // Due timers are moved out before any runs, so a function that adds another timer cannot
        // disturb the scan; the new one waits for the next Frame.
        std::vector<Timed> due;
        for (size_t i = 0; i < timed_.size();)
            if (timed_[i].at <= now) {
                due.push_back(std::move(timed_[i]));
                // Erasing in place keeps the order, so a pause queued by Open runs before the
                // resume queued by CloseAd. The next entry slides into slot i, which is why i does
                // not advance here.
                timed_.erase(timed_.begin() + long(i));
            } else {
                ++i;
            }
        for (auto& t : due) t.fn();
    }
    // Listeners are posted to the queue, not called from this loop, so a Prepare made in a
    // callback does not insert into placements_ while it is being walked.
    for (auto& [id, p] : placements_) {
        if (p.state != State::Loading || now < p.readyAt) continue;
        const std::string placementId = id;
        ++counts_.loads;
        // Failure is drawn first and fill only for the rest. With loadFailRate 0.1 and fillRate
        // 0.8, 10% fail, 18% (0.9 x 0.2) have no fill and 72% load.
        if (Chance(options_.loadFailRate)) {
            ++counts_.errors;
            p.state = State::Idle;
            Emit([placementId](RewardedVideoListener& l) {
                if (l.OnError) l.OnError(placementId, "load failed");
            });
        } else if (!Chance(options_.fillRate)) {
            // Counted apart from errors, although listeners hear both through OnError. Back in
            // Idle, the placement can be prepared again.
            ++counts_.noFills;
            p.state = State::Idle;
            Emit([placementId](RewardedVideoListener& l) {
                if (l.OnError) l.OnError(placementId, "no fill");
            });
        } else {
            // Stays loaded until Show spends it; there is no expiry.
            p.state = State::Loaded;
            Emit([placementId](RewardedVideoListener& l) {
                if (l.OnLoaded) l.OnLoaded(placementId);
            });
        }
    }
    // The real window came back while the advertisement still covers the game: the game
    // stays paused until the advertisement closes, as behind a network's own screen.
    if (showing_ && pausedByUs_ && !Engine::applicationPaused()) Engine::SetApplicationPaused(true);
    if (showing_) {
        switch (options_.autoAction) {
            case HouseAdOptions::Auto::None: break;
            case HouseAdOptions::Auto::Click:
                // One click per advertisement; Open clears the flag. The case then falls through
                // to Watch, so it ends watched to the finish.
                if (!autoClicked_) {
                    autoClicked_ = true;
                    PressCard();
                }
                [[fallthrough]];
            case HouseAdOptions::Auto::Watch:
                if (Finished()) PressClose();
                break;
            case HouseAdOptions::Auto::Skip:
                if (SkipAvailable()) PressSkip();
                break;
        }
    }
    // Drained after the timers and loads, so what they queued above need not wait for another
    // frame.
    queue_.Drain();
    // Asked afresh, since an automatic action or a listener may have closed or opened an
    // advertisement during this frame.
    if (showing_) UpdateOverlay();
}

// Builds the overlay on the first show and keeps it, switched off between advertisements. Only the
// parts that change later are kept in members.
void HouseAdSdk::BuildOverlay() {
    if (overlay_) return;
    auto rounded = Sprite::RoundedRect(28, "house ad rounded");
    // On the 130-wide wheels a corner radius of 64 leaves almost no straight edge, so the plates
    // look like circles.
    auto round = Sprite::RoundedRect(64, "house ad rounded");
    GameObject* root = CreateUiObject("House Ad");
    Object::DontDestroyOnLoad(root);
    Canvas* canvas = root->AddComponent<Canvas>();
    canvas->sortingOrder = 30000;  // above every screen of the game
    root->AddComponent<CanvasScaler>();
    overlay_ = root;

    // Full screen, and it takes every touch: nothing of the game can be pressed through it.
    Box(root->transform(), "Backdrop", nullptr, Color(0.05f, 0.06f, 0.12f, 1), {0, 0}, {1, 1}, {0, 0}, {0, 0});

    Text(root->transform(), "Badge", 40, Color(0.7f, 0.74f, 0.85f, 1), {1, 1}, {1, 1}, {-120, -80}, {200, 70},
         kBadgeText);
    countdownLabel_ = Text(root->transform(), "Countdown", 44, Color::white(), {0.5f, 1}, {0.5f, 1}, {0, -80},
                           {700, 70});

    Image* card = Box(root->transform(), "Card", rounded, Color(0.13f, 0.16f, 0.27f, 1), {0.07f, 0.3f},
                      {0.93f, 0.78f}, {0, 0}, {0, 0});
    // The whole card is the click area, so the plates laid over it have raycastTarget off;
    // otherwise they would catch the touch before the card.
    cardButton_ = card->gameObject()->AddComponent<Button>();
    cardButton_->onClick.Subscribe([this] { PressCard(); }, this);
    Transform* c = card->transform();
    // The car, side on: body, cabin, windows and two wheels over a strip of road.
    Box(c, "Road", rounded, Color(0.2f, 0.22f, 0.3f, 1), {0.05f, 0.33f}, {0.95f, 0.33f}, {0, -70}, {0, 26})
        ->raycastTarget = false;
    carBody_ = Box(c, "Body", rounded, Color::white(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 10}, {640, 150});
    carCabin_ = Box(c, "Cabin", rounded, Color::white(), {0.5f, 0.5f}, {0.5f, 0.5f}, {-30, 120}, {360, 120});
    Box(c, "Window", rounded, Color(0.55f, 0.8f, 0.95f, 1), {0.5f, 0.5f}, {0.5f, 0.5f}, {-30, 120}, {300, 80})
        ->raycastTarget = false;
    for (float x : {-190.0f, 190.0f}) {
        Box(c, "Wheel", round, Color(0.08f, 0.08f, 0.1f, 1), {0.5f, 0.5f}, {0.5f, 0.5f}, {x, -70}, {130, 130})
            ->raycastTarget = false;
        Box(c, "Hub", round, Color(0.75f, 0.75f, 0.8f, 1), {0.5f, 0.5f}, {0.5f, 0.5f}, {x, -70}, {50, 50})
            ->raycastTarget = false;
    }
    carBody_->raycastTarget = false;
    carCabin_->raycastTarget = false;
    titleLabel_ = Text(c, "Title", 72, Color::white(), {0, 1}, {1, 1}, {0, -110}, {-60, 110});
    taglineLabel_ = Text(c, "Tagline", 46, Color(0.82f, 0.86f, 1, 1), {0, 0}, {1, 0}, {0, 110}, {-60, 90});

    Image* bar = Box(root->transform(), "Progress", rounded, Color(0.2f, 0.23f, 0.36f, 1), {0.1f, 0.25f},
                     {0.9f, 0.25f}, {0, 0}, {0, 24});
    bar->raycastTarget = false;
    // A child stretched over the whole bar; UpdateOverlay changes only its fill amount, not its
    // size.
    progressFill_ = Box(bar->transform(), "Fill", nullptr, Color(1.0f, 0.8f, 0.22f, 1), {0, 0}, {1, 1}, {0, 0},
                        {0, 0});
    progressFill_->SetType(Image::Type::Filled);
    progressFill_->SetFillMethod(Image::FillMethod::Horizontal);
    progressFill_->SetFillOrigin(Image::Right);  // fills right to left, as the screen reads
    progressFill_->raycastTarget = false;

    doneLabel_ = Text(root->transform(), "Done", 56, Color(0.55f, 0.95f, 0.6f, 1), {0.5f, 0.18f}, {0.5f, 0.18f},
                      {0, 0}, {900, 90}, kDoneText);

    Image* skip = Box(root->transform(), "Skip", rounded, Color(0.3f, 0.33f, 0.45f, 1), {0, 0}, {0, 0}, {200, 120},
                      {300, 110});
    skipButton_ = skip->gameObject()->AddComponent<Button>();
    skipButton_->onClick.Subscribe([this] { PressSkip(); }, this);
    Text(skip->transform(), "Label", 46, Color::white(), {0, 0}, {1, 1}, {0, 0}, {0, 0}, kSkipText);

    Image* close = Box(root->transform(), "Close", rounded, Color(0.25f, 0.65f, 1.0f, 1), {0.5f, 0}, {0.5f, 0},
                       {0, 120}, {420, 130});
    closeButton_ = close->gameObject()->AddComponent<Button>();
    closeButton_->onClick.Subscribe([this] { PressClose(); }, this);
    Text(close->transform(), "Label", 52, Color::white(), {0, 0}, {1, 1}, {0, 0}, {0, 0}, kCloseText);
    // Left switched off; Open turns it on.
    root->SetActive(false);
}

// Collects the words the overlay can show, the countdown still with its "{0}". New creatives are
// picked up by themselves, but a new text constant must be added to the list below.
std::vector<std::string> HouseAdSdk::PlayerTexts() {
    std::vector<std::string> texts;
    for (const Creative& c : kCreatives) {
        texts.emplace_back(c.title);
        texts.emplace_back(c.tagline);
    }
    for (const char* t : {kBadgeText, kDoneText, kSkipText, kCloseText, kRewardedText, kCountdownFormat})
        texts.emplace_back(t);
    return texts;
}

// Brings the overlay in line with the clock. It can be called at any time: without an overlay it
// does nothing, and each part is tested before use.
void HouseAdSdk::UpdateOverlay() {
    if (!overlay_) return;
    const Creative& cr = kCreatives[creative_];
    if (titleLabel_) titleLabel_->SetText(cr.title);
    if (taglineLabel_) taglineLabel_->SetText(cr.tagline);
    if (carBody_) carBody_->SetColor(cr.color);
    // The factor darkens the cabin but also takes alpha from 1 to 0.8, and the added 0.2 restores
    // it. A red of 0.95 becomes 0.76.
    if (carCabin_) carCabin_->SetColor(cr.color * 0.8f + Color(0, 0, 0, 0.2f));
    const bool done = Finished();
    const float left = SecondsLeft();
    // Rounded up, so 4.2 seconds left reads as 5 and the last count shown is 1, not 0. The -1
    // marks the finished state.
    const int whole = done ? -1 : int(std::ceil(left));
    if (countdownLabel_ && whole != shownSecond_) {
        // Only when the second changes, so the frames in between build no text.
        shownSecond_ = whole;
        std::string text = done ? kRewardedText : kCountdownFormat;
        if (const size_t at = text.find("{0}"); !done && at != std::string::npos)
            text.replace(at, 3, std::to_string(whole));
        countdownLabel_->SetText(text);
    }
    // With 12 of 15 seconds left the bar stands at 0.2. The test avoids dividing by zero, as
    // options given straight to the constructor do not pass through the limits in FromSettings.
    if (progressFill_)
        progressFill_->SetFillAmount(options_.adSeconds > 0 ? 1.0f - left / options_.adSeconds : 1.0f);
    // SkipAvailable is false once Finished is true, so the skip and close buttons are never shown
    // together.
    if (skipButton_) skipButton_->gameObject()->SetActive(SkipAvailable());
    if (closeButton_) closeButton_->gameObject()->SetActive(done);
    if (doneLabel_) doneLabel_->gameObject()->SetActive(done);
}

}  // namespace rl
