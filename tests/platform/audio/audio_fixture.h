#pragma once
// Audio tests listen to the real mix: OpenAL Soft's loopback device renders each frame's
// worth of samples after the frame, and the fixture measures how loud it was.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_module.h"
#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/storage/resources.h"

namespace rl::test {

class AudioTest : public ::testing::Test {
protected:
    static constexpr int kRate = 48000;

    void SetUp() override {
        Engine::ResetForTests();
        AudioListener::pause = false;
        AudioListener::volume = 1.0f;
        Engine::AddModule(&AudioModule::Instance());
        std::string error;
        ASSERT_TRUE(AudioModule::Instance().OpenLoopback(kRate, error)) << error;
    }
    void TearDown() override {
        Engine::ResetForTests();
        AudioModule::Instance().UseNullDevice();
        Engine::RemoveModule(&AudioModule::Instance());
        AudioListener::pause = false;
        AudioListener::volume = 1.0f;
    }

    // Runs frames and mixes what they played; returns the loudness (RMS of both channels)
    // of each frame's samples.
    std::vector<float> Listen(int frames, float dt = 1.0f / 60.0f) {
        std::vector<float> rms;
        for (int i = 0; i < frames; ++i) {
            Engine::Tick(dt);
            rms.push_back(Mix(static_cast<int>(std::lround(dt * kRate))));
        }
        return rms;
    }
    float Mix(int sampleFrames) {
        buffer.assign(static_cast<size_t>(sampleFrames) * 2, 0.0f);
        AudioModule::Instance().RenderMix(buffer.data(), sampleFrames);
        double sum = 0, left = 0, right = 0;
        for (int i = 0; i < sampleFrames; ++i) {
            left += double(buffer[2 * i]) * buffer[2 * i];
            right += double(buffer[2 * i + 1]) * buffer[2 * i + 1];
        }
        sum = left + right;
        lastLeft = static_cast<float>(std::sqrt(left / sampleFrames));
        lastRight = static_cast<float>(std::sqrt(right / sampleFrames));
        return static_cast<float>(std::sqrt(sum / (2.0 * sampleFrames)));
    }
    static float Max(const std::vector<float>& v, size_t from = 0, size_t to = SIZE_MAX) {
        float m = 0;
        for (size_t i = from; i < v.size() && i < to; ++i) m = std::max(m, v[i]);
        return m;
    }
    static float Mean(const std::vector<float>& v, size_t from = 0, size_t to = SIZE_MAX) {
        double s = 0;
        size_t n = 0;
        for (size_t i = from; i < v.size() && i < to; ++i, ++n) s += v[i];
        return n ? static_cast<float>(s / n) : 0.0f;
    }

    // A steady tone: mono, at full scale × amplitude.
    static std::shared_ptr<const AudioClip> Tone(float seconds, float hz = 440.0f, float amplitude = 0.5f,
                                                 const std::string& name = "tone") {
        size_t n = static_cast<size_t>(seconds * kRate);
        std::vector<int16_t> s(n);
        for (size_t i = 0; i < n; ++i)
            s[i] = static_cast<int16_t>(32767.0f * amplitude * std::sin(6.2831853f * hz * float(i) / kRate));
        return std::make_shared<AudioClip>(name, std::move(s), 1, kRate);
    }

    std::vector<float> buffer;
    float lastLeft = 0, lastRight = 0;
};

// Tests of clips read from the game's files: each starts and ends with an empty clip cache
// and no decoding left running on the worker.
class ClipFileTest : public AudioTest {
protected:
    void SetUp() override {
        AudioTest::SetUp();
        AudioClip::ClearCache();
    }
    void TearDown() override {
        AudioClip::FinishBackgroundDecoding();
        AudioClip::ClearCache();
        AudioClip::DecodeInBackground(false);
        AudioTest::TearDown();
    }
    static std::filesystem::path ClipFile(const char* path) {
        return std::filesystem::path(Resources::AssetsDir()) / (std::string(path) + ".ogg");
    }
    static std::string FileBytes(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
};

}  // namespace rl::test
