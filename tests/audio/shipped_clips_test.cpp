// The clips the game ships are all made by tools/synth, each at one peak level and centred
// on zero: how loud a sound plays is then the audio library's to say, in one place, and no
// clip pushes the mix off centre (a DC offset eats headroom and thumps when a sound starts).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/storage/resources.h"

namespace rl::test {

namespace {

struct ClipLevels {
    std::string name;
    float peak = 0;
    double mean[2] = {0, 0};
};

ClipLevels Measure(const std::string& resource) {
    ClipLevels m;
    m.name = resource;
    auto clip = AudioClip::Load(resource);
    if (!clip) return m;
    AudioClipStream stream;
    stream.Open(*clip, 0);
    const int ch = clip->channels();
    std::vector<int16_t> buf(4096 * static_cast<size_t>(ch));
    double sum[2] = {0, 0};
    size_t frames = 0;
    for (size_t n; (n = stream.Read(buf.data(), 4096, false)) > 0;) {
        for (size_t i = 0; i < n; ++i)
            for (int c = 0; c < ch; ++c) {
                float v = buf[i * ch + c] / 32768.0f;
                m.peak = std::max(m.peak, std::fabs(v));
                sum[c] += v;
            }
        frames += n;
    }
    for (int c = 0; c < ch; ++c) m.mean[c] = frames ? sum[c] / frames : 0;
    if (ch == 1) m.mean[1] = m.mean[0];
    return m;
}

}  // namespace

TEST(ShippedClips, EachIsCentredAndPeaksAtOneLevel) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(Resources::AssetsDir()) / "Audio" / "Clips";
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().extension() == ".ogg") names.push_back(e.path().stem().string());
    std::sort(names.begin(), names.end());
    ASSERT_GT(names.size(), 40u);
    for (const std::string& n : names) {
        SCOPED_TRACE(n);
        const ClipLevels m = Measure("Audio/Clips/" + n);
        // The synthesiser aims at -1 dBFS; the codec lands within a few tenths of it.
        EXPECT_NEAR(20.0f * std::log10(std::max(m.peak, 1e-6f)), -1.0f, 0.5f);
        EXPECT_LE(std::fabs(m.mean[0]), 0.002);
        EXPECT_LE(std::fabs(m.mean[1]), 0.002);
    }
    AudioClip::ClearCache();
}

}  // namespace rl::test
