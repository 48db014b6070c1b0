// Clips from files decode only when a device needs their samples, off the main thread
// when they can, at once when a sound is played before that; the device's copy is the only one.
#include <filesystem>
#include <fstream>
#include <iterator>

#include "audio_fixture.h"
#include "platform/core/log.h"
#include "platform/storage/resources.h"

namespace rl::test {

namespace {

constexpr float kHeard = 0.02f;
constexpr const char* kClip = "Audio/Clips/horn_sedan_tap";

size_t HeldBytes() {
    int clips = 0, decoded = 0;
    size_t bytes = 0;
    AudioClip::CacheStats(clips, decoded, bytes);
    return bytes;
}

class AudioClipTest : public ClipFileTest {
protected:
    AudioSource* Speaker(const std::shared_ptr<const AudioClip>& clip) {
        auto* src = GameObject::Create("Speaker")->AddComponent<AudioSource>();
        src->clip = clip;
        return src;
    }
};

}  // namespace

TEST_F(AudioClipTest, TheSilentDeviceDecodesNothingAndStillTimesTheClipByItsFullLength) {
    AudioModule::Instance().UseNullDevice();
    auto clip = AudioClip::Load(kClip);
    ASSERT_NE(clip, nullptr);
    EXPECT_FALSE(clip->Decoded());
    EXPECT_EQ(HeldBytes(), 0u);
    // The length read from the headers is the decoded one.
    std::string bytes = FileBytes(ClipFile(kClip)), error;
    auto full = AudioClip::DecodeOgg("full", reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), error);
    ASSERT_NE(full, nullptr) << error;
    EXPECT_EQ(clip->samples(), full->samples());
    EXPECT_EQ(clip->channels(), full->channels());
    EXPECT_EQ(clip->frequency(), full->frequency());

    auto* src = Speaker(clip);
    src->Play();
    const float dt = 1.0f / 60.0f;
    int frames = static_cast<int>(clip->length() / dt);
    for (int i = 0; i + 1 < frames; ++i) Engine::Tick(dt);
    EXPECT_TRUE(src->isPlaying());
    for (int i = 0; i < 3; ++i) Engine::Tick(dt);
    EXPECT_FALSE(src->isPlaying());
    EXPECT_FALSE(clip->Decoded());
}

TEST_F(AudioClipTest, AClipPlayedBeforeItsDecodeFinishedIsHeardAtOnce) {
    // Worker off: the play itself must decode. Worker on: the play may race the worker.
    for (bool worker : {false, true}) {
        SCOPED_TRACE(worker ? "worker on" : "worker off");
        AudioClip::ClearCache();
        AudioClip::DecodeInBackground(worker);
        auto clip = AudioClip::Load(kClip);
        ASSERT_NE(clip, nullptr);
        if (!worker) {
            EXPECT_FALSE(clip->Decoded());
        }
        auto* src = Speaker(clip);
        src->Play();
        EXPECT_TRUE(src->isPlaying());
        auto heard = Listen(3);
        EXPECT_GT(Max(heard, 0, 2), kHeard);
        Object::Destroy(src->gameObject());
        Listen(2);
    }
}

TEST_F(AudioClipTest, TheDeviceCopyIsTheOnlyOneAndANewDeviceStillGetsTheSamples) {
    auto clip = AudioClip::Load(kClip);
    ASSERT_NE(clip, nullptr);
    AudioClip::FinishBackgroundDecoding();
    Listen(1);  // the frame's hand-off gives the worker's clips to the device
    EXPECT_FALSE(clip->Decoded());
    EXPECT_EQ(HeldBytes(), 0u);

    // A fresh device (a lost one reopened) decodes again from the file's bytes.
    std::string error;
    ASSERT_TRUE(AudioModule::Instance().OpenLoopback(kRate, error)) << error;
    auto* src = Speaker(clip);
    src->Play();
    EXPECT_GT(Max(Listen(3), 0, 2), kHeard);
    AudioClip::FinishBackgroundDecoding();
    Listen(1);
    EXPECT_FALSE(clip->Decoded());
    EXPECT_EQ(HeldBytes(), 0u);
}

TEST_F(AudioClipTest, ADamagedMiddleKeepsTheLengthAndPlaysSafely) {
    namespace fs = std::filesystem;
    fs::path dir = fs::path(testing::TempDir()) / "damaged-clip-assets";
    fs::create_directories(dir / "Audio");
    std::string bytes = FileBytes(ClipFile("Audio/Clips/wind_loop"));
    ASSERT_GT(bytes.size(), 20000u);
    // The headers (the first few kB) stay; pages further on turn to noise the page checksums reject.
    for (size_t i = bytes.size() * 3 / 5; i < bytes.size() * 3 / 4; ++i) bytes[i] = static_cast<char>(i * 131u);
    std::ofstream(dir / "Audio" / "damaged.ogg", std::ios::binary) << bytes;
    std::string saved = Resources::AssetsDir();
    Resources::SetAssetsDir(dir.string());
    {
        LogCapture log;
        auto clip = AudioClip::Load("Audio/damaged");
        ASSERT_NE(clip, nullptr);
        const float length = clip->length();
        EXPECT_GT(length, 0.1f);
        auto* src = Speaker(clip);
        src->Play();
        Listen(static_cast<int>(length * 60.0f) - 2);
        EXPECT_TRUE(src->isPlaying());
        EXPECT_FLOAT_EQ(clip->length(), length);
        EXPECT_LE(log.Count(LogLevel::Warning), 1);
    }
    AudioClip::FinishBackgroundDecoding();
    AudioClip::ClearCache();
    Resources::SetAssetsDir(saved);
}

}  // namespace rl::test
