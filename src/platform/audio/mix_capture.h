#pragma once
// The game's mix kept in a file: stereo 32-bit float WAV, so a peak over full scale stays
// measurable instead of being cut off at the file's limit. The capture also keeps the
// peak and the mean (the DC offset) of each channel for the --stats report.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

namespace rl {

class MixCapture {
public:
    MixCapture() = default;
    MixCapture(const MixCapture&) = delete;
    MixCapture& operator=(const MixCapture&) = delete;
    ~MixCapture();

    // Creates (or replaces) the file; false with `error` set when it cannot be written.
    bool Open(const std::string& path, int rate, std::string& error);
    bool IsOpen() const { return file_ != nullptr; }
    // Appends `frames` interleaved stereo frames.
    void Add(const float* samples, int frames);
    // Writes the sizes into the header and closes; false with `error` set on a write fault.
    bool Close(std::string& error);

    const std::string& Path() const { return path_; }
    int Rate() const { return rate_; }
    uint64_t Frames() const { return frames_; }
    double Seconds() const { return rate_ > 0 ? static_cast<double>(frames_) / rate_ : 0.0; }
    // Largest absolute sample of either channel.
    float Peak() const { return std::max(peak_[0], peak_[1]); }
    float Peak(int channel) const { return peak_[static_cast<size_t>(channel)]; }
    double Mean(int channel) const {
        return frames_ ? sum_[static_cast<size_t>(channel)] / static_cast<double>(frames_) : 0.0;
    }
    // One line for the --stats report.
    std::string Summary() const;

private:
    std::FILE* file_ = nullptr;
    std::string path_;
    int rate_ = 0;
    uint64_t frames_ = 0;
    std::array<float, 2> peak_{};
    std::array<double, 2> sum_{};
    bool writeFailed_ = false;
};

}  // namespace rl
