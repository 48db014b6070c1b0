/*
 * Plays generated tones through AudioSource and judges the result by how loud the mixed output is.
 * Most tests follow one path: create a source, give it a clip, start it, let Listen advance the
 * engine some frames at 60 fps, then compare the levels it returned with the two thresholds below.
 * The first frames after a change are often left out, because starts and stops are ramped.
 * AudioListener's volume and pause are static and act on the whole mix. The file tests feed bad
 * data to the clip loader, and the last test looks at single samples for clicks.
 */
#include <filesystem>
#include <fstream>

#include "audio_fixture.h"
#include "platform/core/log.h"
#include "platform/core/transform.h"
#include "platform/storage/resources.h"

namespace rl::test {

namespace {
// A level between the two limits satisfies neither check, so a half-faded sound passes as neither
// silent nor heard.
constexpr float kSilent = 1e-4f;
constexpr float kHeard = 0.05f;
}  // namespace

TEST_F(AudioTest, AClipIsHeardWhileItPlaysAndNotBeforeOrAfter) {
    auto* src = GameObject::Create("Speaker")->AddComponent<AudioSource>();
    src->clip = Tone(0.25f);
    auto before = Listen(5);
    EXPECT_LT(Max(before), kSilent);
    src->Play();
    EXPECT_TRUE(src->isPlaying());
    auto during = Listen(10);
    EXPECT_GT(Mean(during, 1, 10), kHeard);
    auto after = Listen(20);
    EXPECT_FALSE(src->isPlaying());
    // The tone fills 15 frames (0.25 s at 60 fps) and ten are used up, so the first five of these
    // may still carry sound.
    EXPECT_LT(Max(after, 5), kSilent);
}

TEST_F(AudioTest, LoopingKeepsPlayingAndStopEndsItWithoutAHardCut) {
    auto* src = GameObject::Create("Loop")->AddComponent<AudioSource>();
    src->clip = Tone(0.1f);
    src->loop = true;
    src->Play();
    // 30 frames are five passes of a 0.1 s clip, so sound after frame 20 can only come from
    // looping.
    auto looped = Listen(30);
    EXPECT_GT(Max(looped, 20), kHeard);
    EXPECT_TRUE(src->isPlaying());
    src->Stop();
    EXPECT_FALSE(src->isPlaying());
    // The stop ramps down within the next frame instead of cutting mid-wave.
    auto stopped = Listen(4);
    EXPECT_LT(Max(stopped, 1), kSilent);
}

TEST_F(AudioTest, VolumeAndTheMasterVolumeScaleTheMix) {
    auto* src = GameObject::Create("Speaker")->AddComponent<AudioSource>();
    src->clip = Tone(1.0f);
    src->loop = true;
    src->Play();
    // The levels are compared as ratios to this one, so the tone's own loudness doesn't matter.
    float full = Mean(Listen(10), 3);
    src->volume = 0.5f;
    float half = Mean(Listen(10), 3);
    AudioListener::volume = 0.5f;
    float quarter = Mean(Listen(10), 3);
    EXPECT_NEAR(half / full, 0.5f, 0.05f);
    // The source's volume is still 0.5 here, so the two multiply: 0.5 * 0.5 = 0.25.
    EXPECT_NEAR(quarter / full, 0.25f, 0.05f);
}

TEST_F(AudioTest, APausedListenerSilencesAllButTheSourcesThatIgnoreIt) {
    auto* normal = GameObject::Create("Normal")->AddComponent<AudioSource>();
    // Long enough to outlast every Listen in this test, so silence can't come from the clip
    // running out.
    normal->clip = Tone(3.0f, 440.0f);
    auto* through = GameObject::Create("Through")->AddComponent<AudioSource>();
    through->clip = Tone(3.0f, 660.0f);
    through->ignoreListenerPause = true;
    normal->Play();
    EXPECT_GT(Mean(Listen(6), 2), kHeard);
    AudioListener::pause = true;
    EXPECT_LT(Max(Listen(6), 1), kSilent);
    EXPECT_TRUE(normal->isPlaying());  // held, not ended
    through->Play();
    EXPECT_GT(Mean(Listen(6), 2), kHeard);
    through->Stop();
    // With the exempt source stopped, silence shows that the sound just heard was not the held one
    // leaking through.
    EXPECT_LT(Max(Listen(6), 2), kSilent);
    AudioListener::pause = false;
    EXPECT_GT(Mean(Listen(6), 2), kHeard);
}

TEST_F(AudioTest, GoingToTheBackgroundSilencesEverythingUntilTheAppReturns) {
    auto* src = GameObject::Create("Music")->AddComponent<AudioSource>();
    src->clip = Tone(2.0f);
    // Set to show that an application pause overrides the exemption that works against a listener
    // pause.
    src->ignoreListenerPause = true;
    src->Play();
    EXPECT_GT(Mean(Listen(5), 1), kHeard);
    Engine::SetApplicationPaused(true);
    EXPECT_LT(Max(Listen(5), 1), kSilent);
    EXPECT_TRUE(src->isPlaying());
    Engine::SetApplicationPaused(false);
    EXPECT_GT(Mean(Listen(5), 1), kHeard);
}

TEST_F(AudioTest, ASpatialSourceFollowsItsTransformAroundTheListener) {
    auto* ears = GameObject::Create("Ears");
    ears->AddComponent<AudioListener>();
    auto* car = GameObject::Create("Car");
    auto* src = car->AddComponent<AudioSource>();
    src->clip = Tone(2.0f);
    src->loop = true;
    src->spatialBlend = 1.0f;
    src->rolloffMode = AudioRolloffMode::Linear;
    src->minDistance = 1.0f;
    src->maxDistance = 20.0f;
    car->transform()->SetPosition({4, 0, 0});
    src->Play();
    Listen(4);
    // lastLeft and lastRight hold the levels of the latest mix, so they must be read after Listen
    // and before the next one.
    float rightSide = lastRight - lastLeft;
    car->transform()->SetPosition({-4, 0, 0});
    Listen(4);
    // The difference is taken the other way round: a fixed bias to one side would fail one of the
    // two checks.
    float leftSide = lastLeft - lastRight;
    EXPECT_GT(rightSide, 0.01f);
    EXPECT_GT(leftSide, 0.01f);
    // Beyond the linear roll-off's far end nothing is heard.
    car->transform()->SetPosition({0, 0, 30});
    EXPECT_LT(Mean(Listen(4), 2), kSilent);
}

TEST_F(AudioTest, PauseHoldsThePlaceAndUnPauseGoesOn) {
    auto* src = GameObject::Create("Speaker")->AddComponent<AudioSource>();
    src->clip = Tone(2.0f);
    src->Play();
    Listen(30);
    float at = src->time();
    src->Pause();
    EXPECT_FALSE(src->isPlaying());
    EXPECT_LT(Max(Listen(5), 1), kSilent);
    // The tolerance is a little over one frame (about 0.017 s), while running on through the five
    // frames would add about 0.083 s.
    EXPECT_NEAR(src->time(), at, 0.02f);
    src->UnPause();
    EXPECT_GT(Mean(Listen(5), 1), kHeard);
    EXPECT_GT(src->time(), at + 0.05f);
}

TEST_F(AudioTest, ADelayedPlayStartsAfterItsDelay) {
    auto* src = GameObject::Create("Speaker")->AddComponent<AudioSource>();
    src->clip = Tone(1.0f);
    src->PlayDelayed(0.2f);
    // A source waiting out its delay already counts as playing.
    EXPECT_TRUE(src->isPlaying());
    auto rms = Listen(30);
    // The delay is 12 frames (0.2 s at 60 fps). Frames 10 to 15 are left unchecked so that the
    // start may fall slightly to either side.
    EXPECT_LT(Max(rms, 0, 10), kSilent);
    EXPECT_GT(Mean(rms, 16, 30), kHeard);
}

TEST(AudioClipFiles, AMissingOrCorruptFileWarnsOnceByNameAndGivesNoClip) {
    namespace fs = std::filesystem;
    fs::path dir = fs::path(testing::TempDir()) / "clip-assets";
    fs::create_directories(dir / "Audio");
    {
        // Begins with the Ogg page marker, so a look at the first four bytes alone would accept
        // it. The temporary stream closes at the end of the statement, before anything loads the
        // file.
        std::ofstream(dir / "Audio" / "broken.ogg", std::ios::binary) << "OggS this is not really vorbis";
        std::ofstream(dir / "Audio" / "empty.ogg", std::ios::binary);
    }
    std::string saved = Resources::AssetsDir();
    Resources::SetAssetsDir(dir.string());
    // An answer cached by an earlier load would bypass the files written here.
    AudioClip::ClearCache();
    struct Case {
        const char* path;
        const char* named;
    } cases[] = {{"Audio/missing", "missing.ogg"}, {"Audio/broken", "broken.ogg"}, {"Audio/empty.ogg", "empty.ogg"}};
    for (const Case& c : cases) {
        // A new capture for each case keeps the warning counts apart.
        LogCapture log;
        EXPECT_EQ(AudioClip::Load(c.path), nullptr) << c.path;
        // The repeated load must fail again without a second warning; the count below covers both
        // calls.
        EXPECT_EQ(AudioClip::Load(c.path), nullptr) << c.path;
        EXPECT_EQ(log.Count(LogLevel::Warning), 1) << c.path;
        EXPECT_TRUE(log.Contains(LogLevel::Warning, c.named)) << c.path;
    }
    AudioClip::ClearCache();
    Resources::SetAssetsDir(saved);
}

TEST(AudioClipFiles, DecodingArbitraryBytesNeverCrashes) {
    std::vector<uint8_t> bytes(4096);
    // A fixed seed gives the same bytes on each run, so a failure can be repeated.
    uint32_t x = 12345;
    for (int round = 0; round < 50; ++round) {
        for (auto& b : bytes) {
            x = x * 1664525u + 1013904223u;
            // The top byte is taken because the low bits of such a generator repeat after short
            // periods.
            b = static_cast<uint8_t>(x >> 24);
        }
        // Odd rounds start with the Ogg marker, so the decoder is also tried on noise that looks
        // like a page at first.
        if (round % 2) std::copy_n("OggS", 4, bytes.begin());
        std::string error;
        EXPECT_EQ(AudioClip::DecodeOgg("noise", bytes.data(), bytes.size(), error), nullptr);
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace rl::test

namespace rl::test {

// A sound cut off mid-wave clicks: the mix jumps by up to the wave's height in one sample.
// Stops, pauses and steals must ramp instead; the tone's own steps are ~0.03 here.
class AudioClickTest : public AudioTest {
protected:
    // Returns the largest jump between neighbouring samples over the given frames. The buffer
    // holds left and right in turn, and the stride of two compares one channel with itself.
    // Because previous outlives the call, a jump at the border between two mixes or two calls
    // counts too.
    float LargestStep(int frames) {
        float worst = 0;
        for (int f = 0; f < frames; ++f) {
            Engine::Tick(1.0f / 60.0f);
            Mix(800);
            for (size_t i = 0; i < buffer.size(); i += 2) {
                worst = std::max(worst, std::fabs(buffer[i] - previous));
                previous = buffer[i];
            }
        }
        return worst;
    }
    float previous = 0;
};

TEST_F(AudioClickTest, StoppingPausingAndHoldingNeverCutAWaveOff) {
    struct Case {
        const char* what;
        std::function<void(AudioSource&)> cut;
    } cases[] = {
        {"stop", [](AudioSource& s) { s.Stop(); }},
        {"pause", [](AudioSource& s) { s.Pause(); }},
        {"listener pause", [](AudioSource&) { AudioListener::pause = true; }},
        {"restart", [](AudioSource& s) { s.Play(); }},
    };
    for (const Case& c : cases) {
        auto* src = GameObject::Create("Speaker")->AddComponent<AudioSource>();
        src->clip = Tone(2.0f, 440.0f, 0.5f);
        src->Play();
        previous = 0;
        float steady = LargestStep(10);
        // Nothing is mixed between the measurement and the cut, so the first step measured next
        // runs from the last steady sample to the first one after it.
        c.cut(*src);
        float cut = LargestStep(5);
        // With steady steps of about 0.03 the limit is about 0.08, far below the jump of a wave
        // dropped near its peak.
        EXPECT_LT(cut, steady * 2.0f + 0.02f) << c.what << ": steady steps " << steady;
        AudioListener::pause = false;
        src->Stop();
        // Lets the stop's ramp play out before the source is destroyed, so no tail reaches the
        // next case.
        LargestStep(3);
        Object::Destroy(src->gameObject());
    }
}

}  // namespace rl::test
