#pragma once
// Sound: 16-bit PCM, mono or stereo, shared by every source that plays it.
//
// A clip loaded from a file knows its format and length from the file's headers at once
// and decodes its samples only when a sound device needs them: on a worker thread once a
// device that mixes samples is open (short clips first), or at once on the thread that
// asks for them first. The silent device never needs them, so headless runs decode
// nothing. A device that takes its own copy (OpenAL) lets the clip drop the game's; the
// clip keeps the file's bytes and decodes again if another device asks.
//
// Long clips (the music) are streamed instead: a device that mixes samples decodes them a
// piece at a time through an AudioClipStream while they play, so neither the game nor
// the device ever holds one whole, and nothing decodes them before they play.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace rl {

class AudioClip {
public:
    // Samples made in memory (tests, tools): kept for the clip's life, handed to the device at once.
    AudioClip(std::string name, std::vector<int16_t> samples, int channels, int frequency);
    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    const std::string& name() const { return name_; }
    int channels() const { return channels_; }
    int frequency() const { return frequency_; }
    // Sample frames (one sample per channel), known before the samples are decoded.
    size_t samples() const { return frames_; }
    float length() const { return static_cast<float>(frames_) / static_cast<float>(frequency_); }
    // The samples, decoded now if they are not in memory (waits while the worker decodes
    // this clip). Empty when the file turned out undecodable: the clip stays silent.
    const std::vector<int16_t>& data() const;
    // Whether the samples are in memory now.
    bool Decoded() const;
    // The device holds its own copy: the game's goes, when it can be decoded again.
    void ReleaseSamples() const;
    // Long enough to be played from a stream rather than held whole (file clips only).
    bool Streamed() const;
    static constexpr float StreamedFromSeconds = 10.0f;

    // Loads assets/<resourcePath> (".ogg" added when it has no extension) once per process;
    // later calls share the clip. A missing file, or one whose headers do not read, gives
    // one warning naming it and nullptr, here and on every later call.
    static std::shared_ptr<const AudioClip> Load(const std::string& resourcePath);
    // Decodes an Ogg Vorbis stream held in memory, all of it now; nullptr with `error` set
    // when it is not one (or not mono or stereo, or longer than ten minutes).
    static std::shared_ptr<const AudioClip> DecodeOgg(const std::string& name, const uint8_t* bytes, size_t size,
                                                      std::string& error);
    // For --stats: the shared clips loaded, how many have their samples in memory, and the
    // memory those samples take.
    static void CacheStats(int& clips, int& decoded, size_t& bytes);
    // Forgets the shared clips (tests that rewrite files).
    static void ClearCache();

    // The open device needs samples (true): every loaded clip not yet decoded, and every
    // clip loaded later, is decoded on the worker thread. False: nothing more is queued.
    static void DecodeInBackground(bool on);
    // Main thread, once a frame: a clip the worker finished since the last call (each
    // once), or nullptr. Warns here for a clip whose data did not decode.
    static const AudioClip* NextDecoded();
    // Waits until the worker has nothing left to decode (tests, benchmarks).
    static void FinishBackgroundDecoding();

private:
    struct FromFile {};
    AudioClip(FromFile, std::string name, std::string encoded, int channels, int frequency, size_t frames);
    // With mutex_ held: decodes encoded_ into samples_; false (and error) when it fails.
    bool DecodeHeld(std::string& error) const;
    friend class ClipDecoder;
    friend class AudioClipStream;

    std::string name_;
    int channels_;
    int frequency_;
    size_t frames_;
    std::string encoded_;  // the file's bytes; empty for samples made in memory
    mutable std::mutex mutex_;
    mutable std::vector<int16_t> samples_;
    mutable bool decoded_ = false;
    mutable bool failed_ = false;
    mutable std::string error_;
    mutable bool streamWarned_ = false;  // a stream of it failed and said so (main thread)
};

// Decodes a clip from its file's bytes a piece at a time, in the calling thread. It gives
// exactly the samples data() would: the clip's length as read from the headers, silence
// after a stream that ends early. Where the data turns out undecodable it goes silent (and
// warns once for the clip) from there on, where a whole decode drops all of it.
class AudioClipStream {
public:
    AudioClipStream();
    ~AudioClipStream();
    AudioClipStream(const AudioClipStream&) = delete;
    AudioClipStream& operator=(const AudioClipStream&) = delete;

    // Starts `clip` at sample frame `frame` (clamped to its length). The clip must outlive
    // the stream or be closed first.
    void Open(const AudioClip& clip, size_t frame);
    void Close();
    const AudioClip* clip() const { return clip_; }
    // Writes up to `frames` sample frames (channels interleaved) to `out`, going on from
    // the start when `loop` is set; fewer only at the end of a clip that does not loop.
    size_t Read(int16_t* out, size_t frames, bool loop);
    // The next frame Read gives.
    size_t Position() const { return pos_; }
    bool AtEnd() const { return clip_ == nullptr || pos_ >= clip_->frames_; }

private:
    struct Decoder;
    void Seek(size_t frame);
    void Fail(const std::string& error);

    const AudioClip* clip_ = nullptr;
    std::unique_ptr<Decoder> decoder_;
    size_t pos_ = 0;
    bool live_ = false;    // false: the decoder gives nothing more here, silence follows
    bool failed_ = false;  // the data did not decode: silent until the stream reopens
};

}  // namespace rl
