/*
 * Streams interleaved stereo floats to a WAV file while it is being mixed, measuring them on the
 * way. Open writes a header for zero frames to reserve its bytes, Add appends samples behind it,
 * and Close goes back to overwrite it with the real sizes. A failed write in Add is only
 * remembered; Close reports it. The statistics outlive Close and are reset by the next Open, so
 * Summary still works on a finished capture.
 */
#include "platform/audio/mix_capture.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

namespace rl {

namespace {

// RIFF header of an IEEE-float WAV: "fmt " (format 3), "fact" (frame count), then "data".
constexpr long kHeaderBytes = 58;

// Lowest byte first, whatever the host's byte order: 0x01020304 is stored as 04 03 02 01.
void Put32(unsigned char* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
void Put16(unsigned char* p, uint16_t v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}

// Eight bytes make one frame (two 4-byte floats). One second at 48000 Hz gives 384000 data bytes,
// and a RIFF size of 384050, since that field leaves out its own first 8 bytes.
void Header(unsigned char* h, int rate, uint64_t frames) {
    // A file past 4 GB cannot say its size; the sizes then stop at the largest a header holds.
    const uint64_t bytes = std::min<uint64_t>(frames * 8, 0xFFFFFFFFull - kHeaderBytes);
    std::memcpy(h, "RIFF", 4);
    Put32(h + 4, static_cast<uint32_t>(bytes + kHeaderBytes - 8));
    std::memcpy(h + 8, "WAVEfmt ", 8);
    Put32(h + 16, 18);
    Put16(h + 20, 3);  // IEEE float
    Put16(h + 22, 2);
    Put32(h + 24, static_cast<uint32_t>(rate));
    Put32(h + 28, static_cast<uint32_t>(rate) * 8);
    Put16(h + 32, 8);
    Put16(h + 34, 32);
    Put16(h + 36, 0);
    std::memcpy(h + 38, "fact", 4);
    Put32(h + 42, 4);
    Put32(h + 46, static_cast<uint32_t>(bytes / 8));
    std::memcpy(h + 50, "data", 4);
    Put32(h + 54, static_cast<uint32_t>(bytes));
}

// Full scale (1.0) reads +0.00 dBFS, 0.5 reads -6.02 and 2.0 reads +6.02. Zero is caught first
// because its logarithm is minus infinity.
std::string Db(float v) {
    if (v <= 0.0f) return "silent";
    char b[32];
    std::snprintf(b, sizeof b, "%+.2f dBFS", 20.0 * std::log10(static_cast<double>(v)));
    return b;
}

}  // namespace

MixCapture::~MixCapture() {
    std::string ignored;
    Close(ignored);
}

bool MixCapture::Open(const std::string& path, int rate, std::string& error) {
    std::string ignored;
    Close(ignored);
    path_ = path;
    rate_ = rate;
    frames_ = 0;
    peak_ = {};
    sum_ = {};
    writeFailed_ = false;
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) {
        error = "cannot write the sound capture " + path + " (" + std::strerror(errno) + ")";
        return false;
    }
    unsigned char h[kHeaderBytes];
    Header(h, rate, 0);
    if (std::fwrite(h, 1, sizeof h, file_) != sizeof h) {
        std::fclose(file_);
        file_ = nullptr;
        error = "cannot write the sound capture " + path;
        return false;
    }
    return true;
}

void MixCapture::Add(const float* samples, int frames) {
    if (!file_ || frames <= 0) return;
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < 2; ++c) {
            const float v = samples[2 * i + c];
            peak_[static_cast<size_t>(c)] = std::max(peak_[static_cast<size_t>(c)], std::fabs(v));
            sum_[static_cast<size_t>(c)] += v;
        }
    // Counted even if the write below fails, so the means still divide by every sample summed.
    frames_ += static_cast<uint64_t>(frames);
    // The samples are written as they are in memory: little-endian floats on every target.
    if (std::fwrite(samples, sizeof(float) * 2, static_cast<size_t>(frames), file_) != static_cast<size_t>(frames))
        writeFailed_ = true;
}

bool MixCapture::Close(std::string& error) {
    if (!file_) return true;
    unsigned char h[kHeaderBytes];
    Header(h, rate_, frames_);
    // After a failed write the header stays as Open left it, with zero frames.
    bool ok = !writeFailed_ && std::fseek(file_, 0, SEEK_SET) == 0 && std::fwrite(h, 1, sizeof h, file_) == sizeof h;
    // fclose stands first so that it runs even when ok is already false; it also flushes buffered
    // data, so a full disk may show up only here.
    ok = std::fclose(file_) == 0 && ok;
    file_ = nullptr;
    if (!ok) error = "the sound capture " + path_ + " could not be written in full (is the disk full?)";
    return ok;
}

std::string MixCapture::Summary() const {
    char line[512];
    // A very long path cuts the line off at 511 characters rather than overrunning the buffer.
    std::snprintf(line, sizeof line, "audio capture: %s, %.1f s at %d Hz, peak %s (left %s, right %s), DC %+.4f / %+.4f",
                  path_.c_str(), Seconds(), rate_, Db(Peak()).c_str(), Db(peak_[0]).c_str(), Db(peak_[1]).c_str(),
                  Mean(0), Mean(1));
    return line;
}

}  // namespace rl
