#pragma once
// Decoded sound: 16-bit PCM, mono or stereo, decoded once from an Ogg Vorbis file and
// shared by every source that plays it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace rl {

class AudioClip {
public:
    AudioClip(std::string name, std::vector<int16_t> samples, int channels, int frequency);
    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    const std::string& name() const { return name_; }
    int channels() const { return channels_; }
    int frequency() const { return frequency_; }
    // Sample frames (one sample per channel).
    size_t samples() const { return samples_.size() / static_cast<size_t>(channels_); }
    float length() const { return static_cast<float>(samples()) / static_cast<float>(frequency_); }
    const std::vector<int16_t>& data() const { return samples_; }

    // Loads assets/<resourcePath> (".ogg" added when it has no extension) once per process;
    // later calls share the clip. A missing or undecodable file gives one warning naming
    // it and nullptr, here and on every later call.
    static std::shared_ptr<const AudioClip> Load(const std::string& resourcePath);
    // Decodes an Ogg Vorbis stream held in memory; nullptr with `error` set when it is
    // not one (or not mono or stereo, or longer than ten minutes).
    static std::shared_ptr<const AudioClip> DecodeOgg(const std::string& name, const uint8_t* bytes, size_t size,
                                                      std::string& error);
    // The shared clips decoded so far and their memory, for --stats.
    static void CacheStats(int& clips, size_t& bytes);
    // Forgets the shared clips (tests that rewrite files).
    static void ClearCache();

private:
    std::string name_;
    std::vector<int16_t> samples_;
    int channels_;
    int frequency_;
};

}  // namespace rl
