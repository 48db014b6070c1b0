/*
 * Plays cues, clips and playlists through the audio manager and judges them by the measured output
 * level, the state of the voices and the stored settings. The fixture gives the manager a small
 * library built in code, and tests change that library through a raw pointer before they play from
 * it. Time moves only when a test asks for it: Listen runs a number of frames of 1/60 s, so every
 * duration here can be counted in frames. The last two tests do without the fixture, one to check
 * the manager with no library or scene object, the other to check how button names map to cues.
 */
#include <cmath>

#include "audio/audio_library.h"
#include "audio/audio_manager.h"
#include "audio/button_sound.h"
#include "platform/audio/audio_fixture.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/storage/player_prefs.h"
#include "services/game_services.h"

namespace rl::test {

namespace {

// Levels below the first limit count as silence and levels above the second as sound. The wide gap
// keeps a faint remainder from passing as either.
constexpr float kSilent = 1e-4f;
constexpr float kHeard = 0.02f;

// The manager owns the library after UseLibrary. The library pointer here is only a view for
// editing it, valid as long as the manager keeps that library.
class AudioManagerTest : public AudioTest {
protected:
    void SetUp() override {
        AudioTest::SetUp();
        // Volumes set in a test are stored under these keys, so they are deleted before and after
        // each test to keep one test's levels out of the next.
        PlayerPrefs::DeleteKey(AudioManager::MusicVolumeKey);
        PlayerPrefs::DeleteKey(AudioManager::EffectsVolumeKey);
        Services().audio().Bootstrap();
        manager = &Services().audio();
        ASSERT_NE(manager, nullptr);
        auto lib = std::make_unique<AudioLibrary>();
        lib->menuScenes = {"Audio Test Menu"};
        lib->gameplayScenes = {"Audio Test Game"};
        lib->cues.push_back(Cue(SoundCue::Click, Tone(0.5f, 880.0f)));
        lib->cues.push_back(Cue(SoundCue::Coin, Tone(2.0f, 660.0f)));
        CueSound paused = Cue(SoundCue::Pause, Tone(2.0f, 330.0f));
        // The other cues leave ignorePause at its default, and the pause test relies on that
        // default letting Coin through.
        paused.ignorePause = false;
        lib->cues.push_back(paused);
        // Take the pointer before the move, which leaves lib empty.
        library = lib.get();
        manager->UseLibrary(std::move(lib));
        Listen(1);  // the manager's first frame
    }
    void TearDown() override {
        PlayerPrefs::DeleteKey(AudioManager::MusicVolumeKey);
        PlayerPrefs::DeleteKey(AudioManager::EffectsVolumeKey);
        AudioTest::TearDown();
    }
    // Builds a cue with one clip and no pitch jitter, so repeated plays sound alike and can be
    // compared. The cooldown keeps its default, which the cooldown test measures.
    static CueSound Cue(SoundCue cue, AudioClipRef clip) {
        CueSound c;
        c.cue = cue;
        c.clips = {std::move(clip)};
        c.pitchJitter = 0.0f;
        return c;
    }
    int Busy() const {
        int n = 0;
        for (int i = 0; i < AudioManager::OneShotVoices; ++i) n += manager->OneShotSource(i)->isPlaying();
        return n;
    }
    AudioManager* manager = nullptr;
    AudioLibrary* library = nullptr;
};

}  // namespace

TEST_F(AudioManagerTest, ACueIsHeardWhereItPlaysAndNotBefore) {
    auto before = Listen(5);
    Services().audio().Play(SoundCue::Click, 1.0f, 1.0f);
    auto after = Listen(10);
    EXPECT_LT(Max(before), kSilent);
    EXPECT_GT(Mean(after, 1), kHeard);
    // Cues that are not in the library, and None, play nothing.
    Services().audio().Play(SoundCue::None);
    // Gate is a real cue, but this library has no entry for it.
    Services().audio().Play(SoundCue::Gate);
    // The Click tone lasts 0.5 s and only 10 frames have passed, so it may still hold a voice; a
    // second busy voice would come from None or Gate.
    EXPECT_LE(Busy(), 1);
}

TEST_F(AudioManagerTest, ANinthOneShotStealsTheOldestVoice) {
    library->cues[1].cooldown = 0.0f;
    std::vector<AudioClipRef> clips;
    // Each clip lasts 3 s and starts a frame after the one before, so none ends by itself and the
    // order of age is clear. Clips 0 to 7 fill the eight voices, and clip 8 must take voice 0.
    for (int i = 0; i < 9; ++i) {
        clips.push_back(Tone(3.0f, 200.0f + 50.0f * i));
        Services().audio().PlayClip(clips.back(), 0.3f, 1.0f, true);
        Listen(1);
    }
    EXPECT_EQ(Busy(), 8);
    EXPECT_EQ(manager->OneShotSource(0)->clip, clips[8]);
    for (int i = 1; i < 8; ++i) EXPECT_EQ(manager->OneShotSource(i)->clip, clips[static_cast<size_t>(i)]) << i;
    // The next one takes the voice that is now the oldest.
    AudioClipRef tenth = Tone(1.0f);
    // Voice 0 is now the newest and voice 1 the oldest. A manager that always stole the first
    // voice would pass the check above but fail here.
    Services().audio().PlayClip(tenth, 0.3f, 1.0f, true);
    EXPECT_EQ(manager->OneShotSource(1)->clip, tenth);
}

TEST_F(AudioManagerTest, ARepeatWithinTheCooldownIsDropped) {
    Services().audio().Play(SoundCue::Coin);
    Listen(1);  // 1/60 s later: inside the 0.03 s cooldown
    Services().audio().Play(SoundCue::Coin);
    EXPECT_EQ(Busy(), 1);
    Listen(2);
    // Three frames, or 0.05 s, after the first play the cooldown is over. The Coin tone lasts 2 s,
    // so the first voice is still busy and the count reaches 2.
    Services().audio().Play(SoundCue::Coin);
    EXPECT_EQ(Busy(), 2);
}

TEST_F(AudioManagerTest, TheEffectsVolumeScalesTheMixAndIsKept) {
    Services().audio().Play(SoundCue::Coin);
    float full = Mean(Listen(10), 2);
    // The 2 s tone would still be sounding and add to the second measurement, so stop it and let
    // two frames pass.
    manager->OneShotSource(0)->Stop();
    Listen(2);
    manager->SetEffectsVolume(0.5f);
    Services().audio().Play(SoundCue::Coin);
    float half = Mean(Listen(10), 2);
    // Both measurements use the same clip over the same number of frames, so their ratio is the
    // volume setting alone.
    EXPECT_NEAR(half / full, 0.5f, 0.05f);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat(AudioManager::EffectsVolumeKey, -1.0f), 0.5f);

    manager->SetEffectsVolume(0.0f);
    Listen(5);
    // The half-volume Coin may still hold a voice, so compare with the count before the click. At
    // volume zero a cue takes no voice at all.
    int busy = Busy();
    Services().audio().Play(SoundCue::Click);
    EXPECT_EQ(Busy(), busy);

    struct Case {
        float set, stored;
    } cases[] = {{2.0f, 1.0f}, {-1.0f, 0.0f}, {0.25f, 0.25f}};
    // The stored value is the clamped one: setting 2 writes 1, and setting -1 writes 0.
    for (const Case& c : cases) {
        manager->SetMusicVolume(c.set);
        EXPECT_FLOAT_EQ(manager->MusicVolume(), c.stored);
        EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat(AudioManager::MusicVolumeKey, -1.0f), c.stored);
    }
}

TEST_F(AudioManagerTest, PitchAndVolumeAreClampedOnTheVoice) {
    struct Case {
        float pitch, volume, wantPitch, wantVolume;
    } cases[] = {{5.0f, 1.0f, 3.0f, 1.0f}, {0.0f, 1.0f, 0.1f, 1.0f}, {1.0f, 2.0f, 1.0f, 1.0f}, {1.5f, 0.5f, 1.5f, 0.5f}};
    for (const Case& c : cases) {
        Services().audio().PlayClip(Tone(0.2f), c.volume, c.pitch, true);
        AudioSource* s = nullptr;
        // Which voice a clip gets is the manager's choice, so look for the one that is playing.
        // Each round stops its own voice, which leaves just one to find.
        for (int i = 0; i < AudioManager::OneShotVoices; ++i)
            if (manager->OneShotSource(i)->isPlaying()) s = manager->OneShotSource(i);
        ASSERT_NE(s, nullptr);
        EXPECT_FLOAT_EQ(s->pitch, c.wantPitch);
        EXPECT_FLOAT_EQ(s->volume, c.wantVolume);
        s->Stop();
        Listen(1);
    }
}

// Sound takes its own random numbers (jittered pitch, one clip of a set): it runs
// differently with and without an audio device, and the road, traffic and items that the
// game's generator draws must come out the same in a window and headless.
TEST_F(AudioManagerTest, SoundLeavesTheGamesRandomNumbersAlone) {
    // This cue uses both sources of chance: a choice between two clips and a jittered pitch.
    CueSound jittered = Cue(SoundCue::Gate, Tone(0.3f, 440.0f));
    jittered.clips.push_back(Tone(0.3f, 550.0f));
    jittered.pitchJitter = 0.1f;
    library->cues.push_back(jittered);
    Random::InitState(11);
    // A separate generator with the same seed foretells the first value. A single draw by the
    // sound code from the shared generator would move it on, and the comparison at the end would
    // see a later value.
    const float expected = Rng(11).value();
    for (int i = 0; i < 6; ++i) {
        Services().audio().Play(SoundCue::Gate);
        // Half a second outlasts the 0.3 s tones and the default cooldown, so no play is dropped
        // and all six make their random choices.
        Listen(30);
    }
    EXPECT_EQ(Random::value(), expected);
}

TEST_F(AudioManagerTest, APausedListenerSilencesAllButTheCuesThatIgnoreThePause) {
    AudioListener::pause = true;
    Services().audio().Play(SoundCue::Pause);  // does not ignore the pause
    EXPECT_LT(Max(Listen(6)), kSilent);
    Services().audio().Play(SoundCue::Coin);  // plays through it
    EXPECT_GT(Mean(Listen(6), 1), kHeard);
    // The flag is static, so put it back. The checks above are EXPECTs, which let the test reach
    // this line even when one fails.
    AudioListener::pause = false;
}

TEST_F(AudioManagerTest, ACrossfadeKeepsTheLoudnessSteady) {
    // Two tones of equal strength but different pitch: during the fade their powers add, so a
    // plain linear fade would dip by about 3 dB halfway.
    library->gameplayMusic.tracks = {Tone(2.0f, 300.0f, 0.4f, "a"), Tone(2.0f, 450.0f, 0.4f, "b")};
    library->gameplayMusic.crossfade = 0.5f;
    library->gameplayMusic.volume = 1.0f;
    // Without shuffle, the second track is sure to follow the first.
    library->gameplayMusic.shuffle = false;
    SceneManager::Register("Audio Test Game", [] {});
    SceneManager::LoadScene("Audio Test Game");
    auto rms = Listen(120);
    const AudioClip* second = manager->ActiveMusic()->clip.get();
    auto rest = Listen(80);
    rms.insert(rms.end(), rest.begin(), rest.end());
    // After the first fade-in: the level holds through the track change at 1.5 s.
    float lo = 1e9f, hi = 0;
    // Frame 40 lies after the 0.5 s fade-in (30 frames). The change to the second track runs from
    // frame 90 to 120, and the next would start at frame 180, so the window holds one whole
    // crossfade.
    for (size_t i = 40; i < 180; ++i) {
        lo = std::min(lo, rms[i]);
        hi = std::max(hi, rms[i]);
    }
    EXPECT_GT(lo, kHeard);
    // 1.5 dB allows the loudest frame to be about 1.19 times the quietest.
    EXPECT_LT(20.0f * std::log10(hi / lo), 1.5f) << lo << " .. " << hi;
    EXPECT_EQ(second, library->gameplayMusic.tracks[1].get());
}

TEST_F(AudioManagerTest, PlaylistsFollowTheScenesAndShuffleNeverRepeatsATrackAtOnce) {
    auto a = Tone(0.4f, 300.0f, 0.3f, "a"), b = Tone(0.4f, 400.0f, 0.3f, "b"), m = Tone(5.0f, 500.0f, 0.3f, "m");
    library->gameplayMusic.tracks = {a, b};
    library->gameplayMusic.crossfade = 0.1f;
    library->menuMusic.tracks = {m};
    SceneManager::Register("Audio Test Game", [] {});
    SceneManager::Register("Audio Test Menu", [] {});
    SceneManager::Register("Audio Test Other", [] {});
    SceneManager::LoadScene("Audio Test Game");
    std::vector<const AudioClip*> order;
    for (int i = 0; i < 150; ++i) {
        Listen(1);
        const AudioClip* now = manager->ActiveMusic()->clip.get();
        // Noted only when the active clip changes, so order lists tracks, not frames.
        if (order.empty() || order.back() != now) order.push_back(now);
    }
    // Tracks of 0.4 s that overlap by 0.1 s change about every 0.3 s, so 150 frames (2.5 s) leave
    // ample room for four entries.
    ASSERT_GE(order.size(), 4u);
    for (size_t i = 1; i < order.size(); ++i) EXPECT_NE(order[i], order[i - 1]);

    // A reload keeps the music; a scene without a playlist too; the menu changes it.
    AudioSource* playing = manager->ActiveMusic();
    SceneManager::LoadScene("Audio Test Game");
    Listen(1);
    EXPECT_EQ(manager->ActiveMusic(), playing);
    // This scene is in neither list of the library, so it has no playlist and the current music
    // runs on.
    SceneManager::LoadScene("Audio Test Other");
    Listen(1);
    EXPECT_EQ(manager->ActiveMusic(), playing);
    SceneManager::LoadScene("Audio Test Menu");
    Listen(1);
    EXPECT_EQ(manager->ActiveMusic()->clip, m);
    // One track on shuffle repeats itself.
    for (int i = 0; i < 400; ++i) Listen(1);
    // 400 frames are about 6.7 s, longer than the 5 s track, so it must have started again.
    EXPECT_EQ(manager->ActiveMusic()->clip, m);
    EXPECT_TRUE(manager->ActiveMusic()->isPlaying());
}

TEST_F(AudioManagerTest, DuckingMovesTheMusicLevelAtItsRate) {
    Services().audio().DuckMusic(0.35f);
    Listen(30);  // 0.5 s at 0.8 per second
    // From 1, half a second at 0.8 per second takes off 0.4. Another half second would reach 0.2,
    // but the level stops at the target of 0.35.
    EXPECT_NEAR(manager->MusicDuck(), 0.6f, 0.02f);
    Listen(30);
    EXPECT_NEAR(manager->MusicDuck(), 0.35f, 1e-4f);
    Services().audio().DuckMusic(7.0f);
    Listen(120);
    // A target of 7 is cut to 1. The way back from 0.35 takes about 0.8 s, well within the 120
    // frames.
    EXPECT_FLOAT_EQ(manager->MusicDuck(), 1.0f);
}

TEST(AudioManagerSetup, WithoutALibraryItWarnsAndStaysSilent) {
    Engine::ResetForTests();
    LogCapture log;
    Services().audio().Bootstrap();
    ASSERT_TRUE(Services().audio().Live());
    Services().audio().UseLibrary(nullptr);
    Services().audio().Play(SoundCue::Click);
    EXPECT_FALSE(Services().audio().OneShotSource(0)->isPlaying());
    // A second start keeps the first object and its voices.
    AudioSource* voice = Services().audio().OneShotSource(0);
    Services().audio().Bootstrap();
    // Run a frame, so that an object made by the second start would be in the scene when the hosts
    // are counted.
    Engine::Tick(1.0f / 60.0f);
    EXPECT_EQ(Services().audio().OneShotSource(0), voice);
    int managers = 0;
    Engine::ForEachObject([&](GameObject* go) { managers += go->GetComponent<AudioManagerHost>() != nullptr; });
    EXPECT_EQ(managers, 1);
    // Without the object the manager still notes the cues but nothing sounds.
    Engine::ResetForTests();
    // The reset removed the scene object but not the service itself, which still takes calls.
    // Tests can therefore check cues through RecentPlays without an audio set-up.
    EXPECT_FALSE(Services().audio().Live());
    Services().audio().Play(SoundCue::Click);
    EXPECT_EQ(Services().audio().RecentPlays().back().cue, SoundCue::Click);
}

// The match ignores case and finds the word anywhere in the name, as in "btn_closeGarage". "No
// thank you" lacks the full "No Thanks" and so gets the ordinary click, as does an empty name.
TEST(ButtonSoundNames, GuessCueFromTheButtonsName) {
    struct Case {
        const char* name;
        SoundCue cue;
    } cases[] = {{"Close Button", SoundCue::Back}, {"BACK", SoundCue::Back}, {"No Thanks", SoundCue::Back},
                 {"btn_closeGarage", SoundCue::Back}, {"Play", SoundCue::Click}, {"", SoundCue::Click},
                 {"No thank you", SoundCue::Click}};
    for (const Case& c : cases) EXPECT_EQ(ButtonSound::GuessCue(c.name), c.cue) << c.name;
}

}  // namespace rl::test
