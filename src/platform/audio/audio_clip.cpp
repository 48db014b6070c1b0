#include "platform/audio/audio_clip.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <thread>
#include <unordered_map>

#include <vorbis/vorbisfile.h>

#include "platform/audio/audio_module.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/storage/files.h"
#include "platform/storage/resources.h"

namespace rl {

namespace {

// A read position over bytes owned by someone else, which must stay in place while a decoder uses
// them.
struct MemoryStream {
    const uint8_t* data;
    size_t size;
    size_t pos;
};

// Works like fread on the memory stream and hands out whole items only: with 10 bytes left and a
// size of 4 it copies 8 and returns 2. A size of zero returns early because the division below
// needs a divisor.
size_t ReadMem(void* out, size_t size, size_t count, void* source) {
    auto* s = static_cast<MemoryStream*>(source);
    if (size == 0) return 0;
    size_t want = size * count;
    size_t left = s->size - s->pos;
    size_t n = want < left ? want : left;
    n -= n % size;
    std::memcpy(out, s->data + s->pos, n);
    s->pos += n;
    return n / size;
}

// Works like fseek: a target outside the data returns -1 and leaves the position alone. A target
// equal to the size is allowed, since seeking to the end is how vorbisfile learns the length.
int SeekMem(void* source, ogg_int64_t offset, int whence) {
    auto* s = static_cast<MemoryStream*>(source);
    ogg_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<ogg_int64_t>(s->pos)
                                                                  : static_cast<ogg_int64_t>(s->size);
    ogg_int64_t p = base + offset;
    if (p < 0 || p > static_cast<ogg_int64_t>(s->size)) return -1;
    s->pos = static_cast<size_t>(p);
    return 0;
}

long TellMem(void* source) { return static_cast<long>(static_cast<MemoryStream*>(source)->pos); }

const char* OvError(int code) {
    switch (code) {
        case OV_ENOTVORBIS: return "not an Ogg Vorbis stream";
        case OV_EBADHEADER: return "bad Vorbis header";
        case OV_EVERSION: return "unsupported Vorbis version";
        case OV_EREAD: return "read error";
        case OV_EFAULT: return "decoder fault";
        case OV_EBADLINK: return "damaged stream";
        default: return "undecodable data";
    }
}

// No lock guards this map, so the functions that use it must be called from one thread. A failed
// load is stored as a null clip.
std::unordered_map<std::string, std::shared_ptr<const AudioClip>>& Cache() {
    static std::unordered_map<std::string, std::shared_ptr<const AudioClip>> cache;
    return cache;
}

struct OggFile {
    MemoryStream stream;
    OggVorbis_File vf{};
    // Set once the open has succeeded, so ov_clear runs only on a file that was really opened.
    bool open = false;
    OggFile(const uint8_t* bytes, size_t size) : stream{bytes, size, 0} {}
    ~OggFile() {
        if (open) ov_clear(&vf);
    }
    // Closes it and points it at other bytes, to be opened again.
    void Reset(const uint8_t* bytes, size_t size) {
        if (open) ov_clear(&vf);
        open = false;
        vf = OggVorbis_File{};
        stream = {bytes, size, 0};
    }
    // The decoder keeps a pointer to `stream` inside this object; a copy would still read through
    // the original.
    OggFile(const OggFile&) = delete;
    OggFile& operator=(const OggFile&) = delete;
};

// Ten minutes is far longer than any clip of the game; more is a broken file.
size_t MaxFrames(long rate) { return static_cast<size_t>(rate) * 600u; }

// Opens the stream and checks its format; the frame count comes from its last page.
bool ReadHeaders(OggFile& f, int& channels, long& rate, size_t& frames, std::string& error) {
    // The close callback is null because the bytes belong to the caller. Having seek and tell lets
    // vorbisfile find the total length.
    ov_callbacks callbacks{ReadMem, SeekMem, nullptr, TellMem};
    if (int rc = ov_open_callbacks(&f.stream, &f.vf, nullptr, 0, callbacks); rc < 0) {
        error = OvError(rc);
        return false;
    }
    // Set before the format checks, so a stream rejected by them is still cleared by the
    // destructor.
    f.open = true;
    vorbis_info* info = ov_info(&f.vf, -1);
    if (!info || info->channels < 1 || info->channels > 2 || info->rate < 4000 || info->rate > 192000) {
        error = info ? "unsupported format (" + std::to_string(info->channels) + " channels at " +
                           std::to_string(info->rate) + " Hz)"
                     : "no stream information";
        return false;
    }
    channels = info->channels;
    rate = info->rate;
    ogg_int64_t total = ov_pcm_total(&f.vf, -1);
    if (total == OV_EINVAL || total < 0) total = 0;  // unknown: counted while decoding
    if (static_cast<size_t>(total) > MaxFrames(rate)) {
        error = "longer than ten minutes";
        return false;
    }
    frames = static_cast<size_t>(total);
    return true;
}

// Whether the file's last whole page (checksum and all) ends the stream: a file cut off
// short has some other page last. The game's clips all end properly.
bool EndsProperly(const uint8_t* bytes, size_t size) {
    const size_t tail = std::min<size_t>(size, 128 * 1024);  // the longest page is under 64 kB
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    char* buffer = ogg_sync_buffer(&sync, static_cast<long>(tail));
    std::memcpy(buffer, bytes + (size - tail), tail);
    ogg_sync_wrote(&sync, static_cast<long>(tail));
    ogg_page page;
    bool found = false, eos = false;
    // The tail usually begins in the middle of a page. A negative result means bytes were skipped
    // to find the next page and the loop goes on; zero means no whole page is left. Each page
    // found overwrites `eos`, so the last one decides.
    for (int rc; (rc = ogg_sync_pageout(&sync, &page)) != 0;)
        if (rc > 0) {
            found = true;
            eos = ogg_page_eos(&page) != 0;
        }
    ogg_sync_clear(&sync);
    return found && eos;
}

// Decodes the whole stream after ReadHeaders.
bool DecodeAll(OggFile& f, int channels, long rate, size_t expectFrames, std::vector<int16_t>& pcm,
               std::string& error) {
    // The limit applies again during decoding because the headers may not have given a length. At
    // 44100 Hz in stereo it is 26,460,000 frames, or 52,920,000 samples.
    const size_t maxSamples = MaxFrames(rate) * static_cast<size_t>(channels);
    pcm.clear();
    if (expectFrames > 0) pcm.reserve(expectFrames * static_cast<size_t>(channels));
    char buffer[8192];
    int section = 0;
    for (;;) {
        // The arguments ask for little-endian, 16-bit, signed samples, which are then copied
        // unchanged into the int16_t vector.
        long n = ov_read(&f.vf, buffer, sizeof buffer, 0, 2, 1, &section);
        if (n == 0) break;
        if (n == OV_HOLE) continue;  // a gap in the data: keep what follows
        if (n < 0) {
            error = OvError(static_cast<int>(n));
            return false;
        }
        // Chained streams may change format mid-file; the game's clips never do.
        vorbis_info* now = ov_info(&f.vf, section);
        if (!now || now->channels != channels || now->rate != rate) {
            error = "stream changes format";
            return false;
        }
        // ov_read counts bytes over all channels: 4096 bytes are 2048 samples, or 1024 stereo
        // frames.
        size_t count = static_cast<size_t>(n) / 2;
        if (pcm.size() + count > maxSamples) {
            error = "longer than ten minutes";
            return false;
        }
        size_t at = pcm.size();
        pcm.resize(at + count);
        std::memcpy(pcm.data() + at, buffer, count * 2);
    }
    // Drops a trailing partial frame, so later divisions by the channel count come out even.
    pcm.resize(pcm.size() - pcm.size() % static_cast<size_t>(channels));
    if (pcm.empty()) {
        error = "no audio in the stream";
        return false;
    }
    return true;
}

}  // namespace

// The worker thread and its hand-off. Clips are queued shortest first (the cues a run
// plays at once before the music); a finished clip waits on `done_` until the main thread
// gives it to the device. A clip going away leaves both lists and waits out its decode.
// A page has no threads (it would need to be served cross-origin isolated): there the main
// thread decodes one queued clip each time it asks for finished ones, a slice per frame.
class ClipDecoder {
#ifdef __EMSCRIPTEN__
    static constexpr bool kWorker = false;
#else
    static constexpr bool kWorker = true;
#endif

public:
    static ClipDecoder& Instance() {
        // Never destroyed: clips released at process exit still find it.
        static ClipDecoder* d = new ClipDecoder();
        return *d;
    }

    void SetOn(bool on) {
        std::lock_guard lock(mutex_);
        on_ = on;
        if (!on) queue_.clear();
    }
    bool On() {
        std::lock_guard lock(mutex_);
        return on_;
    }
    void Enqueue(const AudioClip* clip) {
        std::lock_guard lock(mutex_);
        if (!on_ || std::find(queue_.begin(), queue_.end(), clip) != queue_.end()) return;
        auto at = std::find_if(queue_.begin(), queue_.end(),
                               [&](const AudioClip* c) { return c->encoded_.size() > clip->encoded_.size(); });
        queue_.insert(at, clip);
        if (kWorker && !started_) {
            std::thread([this] { Run(); }).detach();
            started_ = true;
        }
        wake_.notify_all();
    }
    // The device has the clip already: no decode of it is left to do.
    void Dequeue(const AudioClip* clip) {
        std::lock_guard lock(mutex_);
        std::erase(queue_, clip);
    }
    void Forget(const AudioClip* clip) {
        std::unique_lock lock(mutex_);
        std::erase(queue_, clip);
        // A decode under way ends on `done_`: wait for it before clearing that.
        idle_.wait(lock, [&] { return current_ != clip; });
        std::erase(done_, clip);
    }
    const AudioClip* NextDone() {
        if (!kWorker && sliceFrame_ != Time::frameCount()) {
            sliceFrame_ = Time::frameCount();
            DecodeOne();
        }
        std::lock_guard lock(mutex_);
        if (done_.empty()) return nullptr;
        const AudioClip* c = done_.front();
        done_.pop_front();
        return c;
    }
    void Finish() {
        if (!kWorker)
            while (DecodeOne()) {
            }
        std::unique_lock lock(mutex_);
        idle_.wait(lock, [&] { return queue_.empty() && current_ == nullptr; });
    }

private:
    // Decodes the clip unless a play got there first; true if this call decoded it.
    static bool DecodeIfStillNeeded(const AudioClip* clip) {
        std::lock_guard clipLock(clip->mutex_);
        if (clip->decoded_) return false;
        std::string error;
        clip->DecodeHeld(error);
        return true;
    }

    // The worker's step on the main thread: decodes the first queued clip; false if none.
    bool DecodeOne() {
        const AudioClip* clip = nullptr;
        {
            std::lock_guard lock(mutex_);
            if (queue_.empty()) return false;
            clip = queue_.front();
            queue_.pop_front();
        }
        const bool decodedHere = DecodeIfStillNeeded(clip);
        std::lock_guard lock(mutex_);
        if (decodedHere) done_.push_back(clip);
        return true;
    }

    void Run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return !queue_.empty(); });
            const AudioClip* clip = queue_.front();
            queue_.pop_front();
            current_ = clip;
            lock.unlock();
            const bool decodedHere = DecodeIfStillNeeded(clip);
            lock.lock();
            current_ = nullptr;
            if (decodedHere) done_.push_back(clip);
            idle_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::deque<const AudioClip*> queue_, done_;
    const AudioClip* current_ = nullptr;
    bool on_ = false;
    bool started_ = false;
    int sliceFrame_ = -1;
};

// Channel count and frequency are raised to at least 1, which keeps the division valid; 7 samples
// in stereo count as 3 frames. Members initialise in declaration order, so `channels_` must be
// declared before `frames_`, and `frames_` before `samples_`, whose initialiser moves the vector
// away.
AudioClip::AudioClip(std::string name, std::vector<int16_t> samples, int channels, int frequency)
    : name_(std::move(name)), channels_(channels < 1 ? 1 : channels), frequency_(frequency < 1 ? 1 : frequency),
      frames_(samples.size() / static_cast<size_t>(channels_)), samples_(std::move(samples)), decoded_(true) {
    // In memory already: handed to the sound device at once, so a first play allocates nothing.
    AudioModule::ClipCreated(*this);
}

AudioClip::AudioClip(FromFile, std::string name, std::string encoded, int channels, int frequency, size_t frames)
    : name_(std::move(name)), channels_(channels), frequency_(frequency), frames_(frames),
      encoded_(std::move(encoded)) {}

AudioClip::~AudioClip() {
    // Comes first, while the members still exist, because the worker may be decoding this clip.
    // Clips built from samples are never queued.
    if (!encoded_.empty()) ClipDecoder::Instance().Forget(this);
    AudioModule::ClipDestroyed(this);
}

// The caller must hold `mutex_`. The format is compared with the one read at loading, since the
// game already relies on it.
bool AudioClip::DecodeHeld(std::string& error) const {
    OggFile f(reinterpret_cast<const uint8_t*>(encoded_.data()), encoded_.size());
    int channels = 0;
    long rate = 0;
    size_t frames = 0;
    std::vector<int16_t> pcm;
    bool ok = ReadHeaders(f, channels, rate, frames, error) && DecodeAll(f, channels, rate, frames, pcm, error);
    if (ok && (channels != channels_ || rate != frequency_)) {
        error = "stream changes format";
        ok = false;
    }
    // Set on failure as well, so a bad clip is not decoded again at each request; `failed_` tells
    // the two outcomes apart.
    decoded_ = true;
    if (!ok) {
        error_ = error;
        // Silent from now on; the length the game already saw stays.
        failed_ = true;
        samples_.clear();
        samples_.shrink_to_fit();
        return false;
    }
    // The length read from the headers is the one the game has been timing with: the
    // samples match it (a short stream ends in silence).
    pcm.resize(frames_ * static_cast<size_t>(channels_), 0);
    samples_ = std::move(pcm);
    return true;
}

// Clips built from samples never count as streamed, however long they are.
bool AudioClip::Streamed() const {
    return !encoded_.empty() && static_cast<float>(frames_) > StreamedFromSeconds * static_cast<float>(frequency_);
}

// Decodes on first use, and waits if the worker is busy with this clip. Only the call that met the
// failure logs it, after releasing the lock; later calls return the empty vector. The reference
// outlives the lock, so it must not be used across ReleaseSamples, which empties the vector.
const std::vector<int16_t>& AudioClip::data() const {
    std::string error;
    bool failedHere = false;
    {
        std::lock_guard lock(mutex_);
        if (!decoded_) failedHere = !DecodeHeld(error);
    }
    if (failedHere)
        Log::Warning("Audio: cannot decode clip " + name_ + " (" + error + "); it stays silent");
    return samples_;
}

// False for a failed clip too. Such a clip can therefore be queued again, but the worker skips it
// because `decoded_` is set.
bool AudioClip::Decoded() const {
    std::lock_guard lock(mutex_);
    return decoded_ && !failed_;
}

// Frees the samples of a clip that can be decoded again from its encoded bytes; the next data()
// call does so. It leaves the queue first, or the worker could bring the samples straight back. A
// failed clip keeps its state and is not retried.
void AudioClip::ReleaseSamples() const {
    if (encoded_.empty()) return;
    ClipDecoder::Instance().Dequeue(this);
    std::lock_guard lock(mutex_);
    if (failed_ || !decoded_) return;
    samples_.clear();
    samples_.shrink_to_fit();
    decoded_ = false;
}

// Decodes everything at once and bypasses the cache. On failure it returns null with the reason in
// `error`.
std::shared_ptr<const AudioClip> AudioClip::DecodeOgg(const std::string& name, const uint8_t* bytes, size_t size,
                                                      std::string& error) {
    OggFile f(bytes, size);
    int channels = 0;
    long rate = 0;
    size_t frames = 0;
    std::vector<int16_t> pcm;
    if (!ReadHeaders(f, channels, rate, frames, error) || !DecodeAll(f, channels, rate, frames, pcm, error))
        return nullptr;
    return std::make_shared<AudioClip>(name, std::move(pcm), channels, static_cast<int>(rate));
}

// Returns the cached clip or loads it. Failures are cached as null, so a missing file is read and
// reported once until ClearCache. The key is the path as given: "a" and "a.ogg" open the same file
// but make two entries.
std::shared_ptr<const AudioClip> AudioClip::Load(const std::string& resourcePath) {
    if (resourcePath.empty()) return nullptr;
    auto& cache = Cache();
    if (auto it = cache.find(resourcePath); it != cache.end()) return it->second;
    std::filesystem::path path = std::filesystem::path(Resources::AssetsDir()) / resourcePath;
    if (!path.has_extension()) path += ".ogg";
    std::string bytes, error;
    std::shared_ptr<const AudioClip> clip;
    // Through SDL's streams, so clips inside an Android package load like files on a desktop.
    int channels = 0;
    long rate = 0;
    size_t frames = 0;
    bool headers = false;
    std::vector<int16_t> pcm;
    if (!Files::ReadAsset(path.string(), bytes)) {
        error = "file not found";
    } else {
        // Lives only in this block because it reads from `bytes`, which is moved into the clip
        // afterwards.
        OggFile f(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        headers = ReadHeaders(f, channels, rate, frames, error);
        if (headers && !EndsProperly(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())) {
            error = "the file ends early, cut off";
            headers = false;
        }
        // No length in the headers: decode now to know it.
        if (headers && frames == 0 && DecodeAll(f, channels, rate, 0, pcm, error))
            clip = std::make_shared<AudioClip>(resourcePath, std::move(pcm), channels, static_cast<int>(rate));
    }
    if (headers && frames > 0)
        clip.reset(new AudioClip(FromFile{}, resourcePath, std::move(bytes), channels, static_cast<int>(rate), frames));
    if (!clip) Log::Warning("Audio: cannot load clip " + path.string() + " (" + error + "); it stays silent");
    cache.emplace(resourcePath, clip);
    // Long clips are streamed while they play: nothing decodes them ahead.
    if (clip && !clip->Decoded() && !clip->Streamed()) ClipDecoder::Instance().Enqueue(clip.get());
    return clip;
}

// Counts the loaded clips, how many hold usable samples, and the bytes of those samples without
// the encoded data. Taking each clip's lock can mean waiting for its decode to end.
void AudioClip::CacheStats(int& clips, int& decoded, size_t& bytes) {
    clips = 0;
    decoded = 0;
    bytes = 0;
    for (const auto& [path, clip] : Cache())
        if (clip) {
            ++clips;
            std::lock_guard lock(clip->mutex_);
            if (clip->decoded_ && !clip->failed_) ++decoded;
            bytes += clip->samples_.size() * sizeof(int16_t);
        }
}

// Drops the cache's share only: clips held elsewhere live on, and a later Load of the same path
// creates a new one.
void AudioClip::ClearCache() { Cache().clear(); }

void AudioClip::DecodeInBackground(bool on) {
    ClipDecoder& d = ClipDecoder::Instance();
    // Must come before the loop, because Enqueue ignores clips while decoding is off. The loop
    // then picks up the clips loaded during that time.
    d.SetOn(on);
    if (!on) return;
    for (const auto& [path, clip] : Cache())
        if (clip && !clip->Decoded() && !clip->encoded_.empty() && !clip->Streamed()) d.Enqueue(clip.get());
}

// Gives back one finished clip per call, or null when none is waiting. The worker only records an
// error; it is logged here, on the caller's thread. The worker wrote both fields before listing
// the clip under the decoder's mutex, so they can be read without the clip's lock.
const AudioClip* AudioClip::NextDecoded() {
    const AudioClip* c = ClipDecoder::Instance().NextDone();
    if (c && c->failed_)
        Log::Warning("Audio: cannot decode clip " + c->name_ + " (" + c->error_ + "); it stays silent");
    return c;
}

void AudioClip::FinishBackgroundDecoding() { ClipDecoder::Instance().Finish(); }

// ---- AudioClipStream ----

struct AudioClipStream::Decoder {
    OggFile file;
    int channels = 0;
    long rate = 0;
    size_t frames = 0;
    size_t next = 0;  // the frame ov_read gives next
    Decoder(const uint8_t* bytes, size_t size) : file(bytes, size) {}
};

AudioClipStream::AudioClipStream() = default;
AudioClipStream::~AudioClipStream() = default;

void AudioClipStream::Close() {
    // The decoder object stays for the next clip (a track change allocates nothing of ours).
    if (decoder_) decoder_->file.Reset(nullptr, 0);
    clip_ = nullptr;
    pos_ = 0;
    live_ = false;
    failed_ = false;
}

// The stream keeps a plain pointer and reads the clip's encoded bytes in place, so the clip must
// stay alive until Close or the next Open. If the headers fail, the stream stays open and Read
// supplies silence for the clip's length.
void AudioClipStream::Open(const AudioClip& clip, size_t frame) {
    Close();
    clip_ = &clip;
    if (clip.encoded_.empty()) {
        if (decoder_) decoder_->file.Reset(nullptr, 0);
    } else {
        const auto* bytes = reinterpret_cast<const uint8_t*>(clip.encoded_.data());
        if (decoder_) decoder_->file.Reset(bytes, clip.encoded_.size());
        else decoder_ = std::make_unique<Decoder>(bytes, clip.encoded_.size());
        std::string error;
        Decoder& d = *decoder_;
        d.next = 0;
        if (!ReadHeaders(d.file, d.channels, d.rate, d.frames, error)) {
            Fail(error);
        } else if (d.channels != clip.channels_ || d.rate != clip.frequency_) {
            Fail("stream changes format");
        }
    }
    Seek(std::min(frame, clip.frames_));
}

// The flag sits on the clip, so several streams of one damaged clip warn once between them.
void AudioClipStream::Fail(const std::string& error) {
    failed_ = true;
    live_ = false;
    if (clip_ && !clip_->streamWarned_) {
        clip_->streamWarned_ = true;
        Log::Warning("Audio: cannot decode clip " + clip_->name_ + " (" + error + "); it stays silent");
    }
}

// Moves to a frame and sets `live_`, which says whether Read takes real audio from there or fills
// with silence. `pos_` moves even after a failure, so timing goes on.
void AudioClipStream::Seek(size_t frame) {
    pos_ = frame;
    if (failed_) return;
    if (clip_->encoded_.empty()) {  // samples made in memory
        live_ = true;
        return;
    }
    Decoder& d = *decoder_;
    // The decoder is already there, so the costly seek is skipped. Frame 0 is accepted without
    // `live_` because a freshly opened decoder stands at the start.
    if (frame == d.next && (live_ || frame == 0)) {
        live_ = true;
        return;
    }
    // Past the stream's real end the clip's length is made up with silence.
    if (frame >= d.frames) {
        live_ = false;
        return;
    }
    if (int rc = ov_pcm_seek(&d.file.vf, static_cast<ogg_int64_t>(frame)); rc != 0) {
        Fail(OvError(rc));
        return;
    }
    d.next = frame;
    live_ = true;
}

// Fills `out` and returns the frames written, fewer than asked only without a clip, at the end of
// an unlooped one or for a clip of no length. Looping a 1000-frame clip from 900 with 256 wanted
// gives 100 frames, a Seek to 0, then 156 more.
size_t AudioClipStream::Read(int16_t* out, size_t frames, bool loop) {
    if (!clip_) return 0;
    const size_t total = clip_->frames_;
    const size_t channels = static_cast<size_t>(clip_->channels_);
    size_t written = 0;
    while (written < frames) {
        if (pos_ >= total) {
            // The test for a zero length matters when looping: without it the loop would seek to 0
            // forever.
            if (!loop || total == 0) break;
            Seek(0);
        }
        size_t want = std::min(frames - written, total - pos_);
        int16_t* at = out + written * channels;
        // Silence advances the position just as audio does, so a failed or short clip still ends
        // or loops on time.
        if (!live_) {
            std::fill(at, at + want * channels, int16_t{0});
            pos_ += want;
            written += want;
            continue;
        }
        // Read without the clip's lock: ReleaseSamples never touches a clip built from samples.
        if (clip_->encoded_.empty()) {
            const std::vector<int16_t>& pcm = clip_->samples_;
            size_t have = pcm.size() / channels;
            size_t n = pos_ < have ? std::min(want, have - pos_) : 0;
            std::copy(pcm.begin() + static_cast<std::ptrdiff_t>(pos_ * channels),
                      pcm.begin() + static_cast<std::ptrdiff_t>((pos_ + n) * channels), at);
            std::fill(at + n * channels, at + want * channels, int16_t{0});
            pos_ += want;
            written += want;
            continue;
        }
        Decoder& d = *decoder_;
        int section = 0;
        // Decodes straight into the output. ov_read may return far less than asked, so the outer
        // loop keeps calling until the request is filled.
        long n = ov_read(&d.file.vf, reinterpret_cast<char*>(at), static_cast<int>(want * channels * 2), 0, 2, 1,
                         &section);
        if (n == OV_HOLE) {
            // A gap in the data: skipped, as a whole decode skips it (the clip ends in
            // silence instead); said once.
            if (!clip_->streamWarned_) {
                clip_->streamWarned_ = true;
                char at[32];
                std::snprintf(at, sizeof at, "%.1f", static_cast<double>(pos_) / clip_->frequency_);
                Log::Warning("Audio: clip " + clip_->name_ + " is damaged after " + at + " s; the damaged part is skipped");
            }
            continue;
        }
        if (n == 0) {
            live_ = false;  // the stream ended before its stated length: silence makes it up
            continue;
        }
        // After Fail the next pass takes the silence branch, which fills the rest of the request.
        if (n < 0) {
            Fail(OvError(static_cast<int>(n)));
            continue;
        }
        vorbis_info* now = ov_info(&d.file.vf, section);
        // The samples just decoded are already in `out`, but `written` has not moved, so the
        // silence of the next pass overwrites them.
        if (!now || now->channels != clip_->channels_ || now->rate != clip_->frequency_) {
            Fail("stream changes format");
            continue;
        }
        // Bytes to frames: 4096 bytes in stereo are 1024. The clip position and the decoder
        // position advance together, which the shortcut in Seek depends on.
        size_t got = static_cast<size_t>(n) / (2 * channels);
        pos_ += got;
        d.next += got;
        written += got;
    }
    return written;
}

}  // namespace rl
