// Long clips (the music) play from a stream decoded a piece at a time. What is heard must be
// what the whole decode holds, over a loop's seam and after a seek, and the voice must
// start, end, stop, pause and survive a new device as a whole clip does.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "audio_fixture.h"
#include "platform/core/log.h"
#include "platform/storage/resources.h"

namespace rl::test {

namespace {

constexpr const char* kMusic = "Audio/Clips/music_run_2";
constexpr float kHeard = 0.01f;
constexpr float kSilent = 1e-4f;

class AudioStreamTest : public ClipFileTest {
protected:
    // The whole decode of a clip file, as a clip held in memory (played from one buffer).
    static std::shared_ptr<const AudioClip> WholeDecode(const char* path) {
        std::string bytes = FileBytes(ClipFile(path)), error;
        auto clip = AudioClip::DecodeOgg("whole", reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), error);
        EXPECT_NE(clip, nullptr) << error;
        return clip;
    }
    AudioSource* Speaker(const std::shared_ptr<const AudioClip>& clip, bool loop) {
        auto* src = GameObject::Create("Speaker")->AddComponent<AudioSource>();
        src->clip = clip;
        src->loop = loop;
        return src;
    }
    // Plays `clip` from `from` seconds for `frames` frames of 60 fps at the device's
    // rate and returns every sample mixed.
    std::vector<float> Record(const std::shared_ptr<const AudioClip>& clip, float from, int frames, int rate) {
        auto* src = Speaker(clip, true);
        src->Play();
        src->SetTime(from);
        std::vector<float> all, one(static_cast<size_t>(rate / 60) * 2);
        for (int i = 0; i < frames; ++i) {
            Engine::Tick(1.0f / 60.0f);
            AudioModule::Instance().RenderMix(one.data(), rate / 60);
            all.insert(all.end(), one.begin(), one.end());
        }
        Object::Destroy(src->gameObject());
        Listen(3);
        return all;
    }
};

}  // namespace

TEST_F(AudioStreamTest, TheStreamGivesTheWholeDecodesSamplesAcrossTheLoopSeamAndAfterASeek) {
    auto clip = AudioClip::Load(kMusic);
    ASSERT_NE(clip, nullptr);
    ASSERT_TRUE(clip->Streamed());
    EXPECT_FALSE(AudioClip::Load("Audio/Clips/wind_loop")->Streamed());
    auto whole = WholeDecode(kMusic);
    ASSERT_NE(whole, nullptr);
    ASSERT_EQ(clip->samples(), whole->samples());
    const std::vector<int16_t>& ref = whole->data();
    const size_t total = clip->samples(), ch = static_cast<size_t>(clip->channels());

    struct Case {
        const char* what;
        size_t start;  // frame
        size_t chunk;  // frames per read
        size_t read;   // frames in all
    };
    const Case cases[] = {
        {"from the start, odd chunks", 0, 4099, 70000},
        {"over the seam, small chunks", total - 9000, 1021, 30000},
        {"over the seam, one big read", total - 3, 50000, 50000},
        {"twice round", total - 100, 8000, total + 5000},
        {"a seek into the middle", total / 2 + 17, 2048, 40000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AudioClipStream stream;
        stream.Open(*clip, c.start);
        std::vector<int16_t> got(c.read * ch), piece(c.chunk * ch);
        size_t n = 0;
        while (n < c.read) {
            size_t want = std::min(c.chunk, c.read - n);
            size_t r = stream.Read(piece.data(), want, true);
            ASSERT_EQ(r, want);
            std::copy(piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(r * ch),
                      got.begin() + static_cast<std::ptrdiff_t>(n * ch));
            n += r;
        }
        size_t mismatches = 0, first = SIZE_MAX;
        for (size_t i = 0; i < c.read; ++i)
            for (size_t k = 0; k < ch; ++k)
                if (got[i * ch + k] != ref[((c.start + i) % total) * ch + k]) {
                    ++mismatches;
                    first = std::min(first, i);
                }
        EXPECT_EQ(mismatches, 0u) << "first at frame " << first;
    }

    // Without loop the stream ends at the clip's length.
    AudioClipStream once;
    once.Open(*clip, total - 500);
    std::vector<int16_t> tail(2000 * ch);
    EXPECT_EQ(once.Read(tail.data(), 2000, false), 500u);
    EXPECT_TRUE(once.AtEnd());
    EXPECT_EQ(once.Read(tail.data(), 2000, false), 0u);
}

TEST_F(AudioStreamTest, TheStreamedVoiceMixesAsTheWholeClipDoesOverTheLoopSeam) {
    // At the clip's own rate the mixer copies samples, so both must come out the same.
    auto clip = AudioClip::Load(kMusic);
    ASSERT_NE(clip, nullptr);
    const int rate = clip->frequency();
    std::string error;
    ASSERT_TRUE(AudioModule::Instance().OpenLoopback(rate, error)) << error;
    auto whole = WholeDecode(kMusic);
    ASSERT_NE(whole, nullptr);
    const float from = 20.5f;  // 0.68 s before the seam; exact in float and in frames
    ASSERT_LT(from, clip->length());
    ASSERT_GT(from + 1.5f, clip->length());
    std::vector<float> streamed = Record(clip, from, 150, rate);
    std::vector<float> reference = Record(whole, from, 150, rate);
    ASSERT_EQ(streamed.size(), reference.size());
    double worst = 0, loud = 0;
    size_t worstAt = 0;
    for (size_t i = 0; i < streamed.size(); ++i) {
        double d = std::abs(double(streamed[i]) - reference[i]);
        if (d > worst) {
            worst = d;
            worstAt = i;
        }
        loud = std::max(loud, std::abs(double(reference[i])));
    }
    EXPECT_GT(loud, 0.05);
    EXPECT_LT(worst, 1e-4) << "at frame " << worstAt / 2 << " of " << streamed.size() / 2;
}

TEST_F(AudioStreamTest, AStreamedClipKeepsTimeEndsAtItsLengthStopsAndPausesCleanly) {
    auto clip = AudioClip::Load(kMusic);
    ASSERT_NE(clip, nullptr);
    EXPECT_FALSE(clip->Decoded());
    auto* src = Speaker(clip, false);
    src->Play();
    auto heard = Listen(60);
    EXPECT_GT(Mean(heard, 5), kHeard);
    EXPECT_NEAR(src->time(), 1.0f, 0.05f);
    // Nothing of it is held whole, by the game or (as its only buffers are queued) the device.
    EXPECT_FALSE(clip->Decoded());

    // A long frame (a scene load) runs through more than is queued: it plays on after it.
    Engine::Tick(1.0f / 60.0f);
    Mix(kRate * 3);
    EXPECT_TRUE(src->isPlaying());
    EXPECT_GT(Mean(Listen(30), 3), kHeard);

    // A seek near the end: the voice ends with the clip, as the playlist expects.
    src->SetTime(clip->length() - 0.5f);
    EXPECT_NEAR(src->time(), clip->length() - 0.5f, 0.02f);
    Listen(25);
    EXPECT_TRUE(src->isPlaying());
    EXPECT_GT(src->time(), clip->length() - 0.15f);
    auto end = Listen(15);
    EXPECT_FALSE(src->isPlaying());
    EXPECT_FLOAT_EQ(src->time(), 0.0f);
    EXPECT_LT(Max(end, 12), kSilent);

    // Played again it starts over; a pause holds its place in silence, a stop ends it.
    src->loop = true;
    src->Play();
    Listen(30);
    src->Pause();
    float at = src->time();
    auto paused = Listen(40);
    EXPECT_LT(Max(paused, 2), kSilent);
    EXPECT_NEAR(src->time(), at, 0.02f);
    src->UnPause();
    EXPECT_GT(Mean(Listen(20), 2), kHeard);
    EXPECT_GT(src->time(), at + 0.2f);
    // A seek while paused holds the new place until the voice goes on from it.
    src->Pause();
    Listen(2);
    src->SetTime(12.0f);
    EXPECT_LT(Max(Listen(30), 1), kSilent);
    EXPECT_NEAR(src->time(), 12.0f, 0.02f);
    src->UnPause();
    EXPECT_GT(Mean(Listen(30), 2), kHeard);
    EXPECT_NEAR(src->time(), 12.5f, 0.05f);
    src->Stop();
    EXPECT_FALSE(src->isPlaying());
    auto stopped = Listen(10);
    EXPECT_LT(Max(stopped, 1), kSilent);
}

TEST_F(AudioStreamTest, AVoiceGoesBetweenWholeClipsAndStreamsBothWays) {
    // A source keeps its voice from one play to the next: what the last clip left on it
    // must not keep the next one silent.
    auto music = AudioClip::Load(kMusic);
    ASSERT_NE(music, nullptr);
    auto* src = Speaker(Tone(0.2f), false);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        src->clip = Tone(0.2f);
        src->Play();
        EXPECT_GT(Mean(Listen(8), 1, 8), kHeard);
        Listen(10);
        EXPECT_FALSE(src->isPlaying());
        src->clip = music;
        src->Play();
        EXPECT_GT(Mean(Listen(20), 2), kHeard);
        EXPECT_NEAR(src->time(), 20.0f / 60.0f, 0.03f);
        src->Stop();
        Listen(3);
    }
}

TEST_F(AudioStreamTest, APitchedStreamStaysFedAndAPlayingStreamGoesOnOnANewDevice) {
    auto clip = AudioClip::Load(kMusic);
    ASSERT_NE(clip, nullptr);
    auto* src = Speaker(clip, true);
    src->pitch = 3.0f;
    src->Play();
    auto fast = Listen(120);
    EXPECT_GT(*std::min_element(fast.begin() + 5, fast.end()), 1e-3f);
    EXPECT_NEAR(src->time(), std::fmod(3.0f * 2.0f, clip->length()), 0.1f);

    src->pitch = 1.0f;
    Listen(10);
    float before = src->time();
    // A lost device reopened (here: a fresh loopback device) picks the track up where it was.
    std::string error;
    ASSERT_TRUE(AudioModule::Instance().OpenLoopback(kRate, error)) << error;
    EXPECT_TRUE(src->isPlaying());
    EXPECT_NEAR(src->time(), before, 0.05f);
    EXPECT_GT(Mean(Listen(30), 3), kHeard);
    EXPECT_NEAR(src->time(), before + 0.5f, 0.05f);
}

TEST_F(AudioStreamTest, ABrokenOrTruncatedMusicFileWarnsAndStaysSilentWithoutACrash) {
    namespace fs = std::filesystem;
    fs::path dir = fs::path(testing::TempDir()) / "broken-music-assets";
    fs::create_directories(dir / "Audio");
    const std::string bytes = FileBytes(ClipFile(kMusic));
    ASSERT_GT(bytes.size(), 100000u);
    struct Case {
        const char* what;
        std::string data;
        bool loads;  // its headers read
        int warnings;
    };
    // The first page of sound: the first after the headers' pages with a granule position.
    size_t audio = 0;
    for (size_t at = bytes.find("OggS", 4); at != std::string::npos && audio == 0; at = bytes.find("OggS", at + 4)) {
        int64_t granule = 0;
        std::memcpy(&granule, bytes.data() + at + 6, sizeof granule);
        if (granule > 0) audio = at;
    }
    ASSERT_GT(audio, 0u);
    std::string noise = bytes;
    // Pages in the middle (from about 6 s) turn to noise that no page checksum passes.
    for (size_t i = noise.size() * 3 / 10; i < noise.size() * 6 / 10; ++i) noise[i] = static_cast<char>(i * 131u);
    const Case cases[] = {
        {"noise in its middle", noise, true, 1},
        {"cut inside its headers", bytes.substr(0, audio / 2), false, 1},
        {"cut in the middle", bytes.substr(0, bytes.size() / 2), false, 1},
        {"cut in its last page", bytes.substr(0, bytes.size() - 10), false, 1},
        {"no sound file at all", std::string(50000, 'x'), false, 1},
    };
    const float length = AudioClip::Load(kMusic)->length();
    std::string saved = Resources::AssetsDir();
    Resources::SetAssetsDir(dir.string());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AudioClip::ClearCache();
        std::ofstream(dir / "Audio" / "music.ogg", std::ios::binary | std::ios::trunc) << c.data;
        LogCapture log;
        auto clip = AudioClip::Load("Audio/music");
        EXPECT_EQ(clip != nullptr, c.loads);
        auto* src = Speaker(clip, true);
        src->Play();
        if (clip) {
            // The length is the whole file's; it plays on over the noise (skipped, said once).
            EXPECT_FLOAT_EQ(clip->length(), length);
            EXPECT_GT(Mean(Listen(30), 2), kHeard);
            src->SetTime(clip->length() * 0.25f);
        }
        auto heard = Listen(150);
        EXPECT_EQ(src->isPlaying(), clip != nullptr);
        if (!clip) {
            EXPECT_LT(Max(heard), kSilent);
        }
        EXPECT_EQ(log.Count(LogLevel::Warning), c.warnings);
        Object::Destroy(src->gameObject());
        Listen(2);
    }
    AudioClip::ClearCache();
    Resources::SetAssetsDir(saved);
}

}  // namespace rl::test
