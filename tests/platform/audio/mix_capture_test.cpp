// The game's mix kept in a file: a float WAV any reader takes, with the peak and the DC
// offset it reports; and a capture the game cannot write stops it at the start, saying why.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/audio/mix_capture.h"
#include "run/game_process.h"

namespace rl::test {

// Feeds a known stereo signal to a MixCapture, then reads the closed file back at fixed byte
// offsets; a second test starts the real game with a capture path in a missing folder. The capture
// is opened, fed in two blocks and closed before its figures and its file are checked. The game
// run is judged from outside, by its exit status and its output.
TEST(MixCapture, WritesAFloatWavAndMeasuresPeakAndOffset) {
    const std::string path = std::string(std::getenv("TEST_TMPDIR") ? std::getenv("TEST_TMPDIR") : "/tmp/") + "capture.wav";
    std::vector<float> samples;
    for (int i = 0; i < 1000; ++i) {
        samples.push_back(0.5f * std::sin(6.2831853f * 440.0f * i / 48000.0f));  // left: a tone
        samples.push_back(-0.25f);                                                // right: pure offset
    }
    MixCapture c;
    std::string error;
    ASSERT_TRUE(c.Open(path, 48000, error)) << error;
    c.Add(samples.data(), 400);
    // Add counts stereo frames while the pointer moves in floats, so the 400 frames already given
    // put the next block at float 800.
    c.Add(samples.data() + 800, 600);
    ASSERT_TRUE(c.Close(error)) << error;
    EXPECT_EQ(c.Frames(), 1000u);
    EXPECT_NEAR(c.Peak(0), 0.5f, 1e-3f);
    EXPECT_FLOAT_EQ(c.Peak(1), 0.25f);
    EXPECT_NEAR(c.Mean(1), -0.25, 1e-9);
    // 20 * log10(0.5) = -6.02, the left channel's peak in decibels.
    EXPECT_NE(c.Summary().find("peak -6.02 dBFS"), std::string::npos) << c.Summary();

    std::ifstream in(path, std::ios::binary);
    std::vector<char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // 58 bytes come before the samples: 12 for RIFF and WAVE, 26 for the fmt chunk, 12 for fact, 8
    // for the head of data. Then 1000 frames * 2 channels * 4 bytes = 8000.
    ASSERT_EQ(b.size(), 58u + 8000u);
    auto u32 = [&](size_t at) {
        uint32_t v;
        std::memcpy(&v, b.data() + at, 4);
        return v;
    };
    auto u16 = [&](size_t at) {
        uint16_t v;
        std::memcpy(&v, b.data() + at, 2);
        return v;
    };
    EXPECT_EQ(std::string(b.data(), 4), "RIFF");
    EXPECT_EQ(u32(4), b.size() - 8);
    EXPECT_EQ(std::string(b.data() + 8, 8), "WAVEfmt ");
    EXPECT_EQ(u16(20), 3);  // IEEE float
    EXPECT_EQ(u16(22), 2);
    EXPECT_EQ(u32(24), 48000u);
    EXPECT_EQ(u16(34), 32);
    EXPECT_EQ(std::string(b.data() + 38, 4), "fact");
    EXPECT_EQ(u32(46), 1000u);
    EXPECT_EQ(std::string(b.data() + 50, 4), "data");
    EXPECT_EQ(u32(54), 8000u);
    std::vector<float> back(2000);
    std::memcpy(back.data(), b.data() + 58, 8000);
    // 400 frames of 8 bytes are 3200; the second block's 600 frames are the 4800 bytes after them.
    EXPECT_EQ(std::memcmp(back.data(), samples.data(), 3200), 0);
    EXPECT_EQ(std::memcmp(back.data() + 800, samples.data() + 800, 4800), 0);
    std::filesystem::remove(path);
}

TEST(MixCapture, AFileTheGameCannotWriteStopsItAtTheStart) {
    const Result r = RunGameWith("ROADLOOM_AUDIO_CAPTURE=/nonexistent-folder/run.wav", "--headless --frames 5");
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("ROADLOOM_AUDIO_CAPTURE: cannot write the sound capture /nonexistent-folder/run.wav"),
              std::string::npos)
        << r.out;
}

}  // namespace rl::test
