#include "platform/audio/audio_clip.h"

#include <cstring>
#include <filesystem>
#include <unordered_map>

#include <vorbis/vorbisfile.h>

#include "platform/audio/audio_module.h"
#include "platform/core/log.h"
#include "platform/storage/files.h"
#include "platform/storage/resources.h"

namespace rl {

namespace {

struct MemoryStream {
    const uint8_t* data;
    size_t size;
    size_t pos;
};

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

std::unordered_map<std::string, std::shared_ptr<const AudioClip>>& Cache() {
    static std::unordered_map<std::string, std::shared_ptr<const AudioClip>> cache;
    return cache;
}

}  // namespace

AudioClip::AudioClip(std::string name, std::vector<int16_t> samples, int channels, int frequency)
    : name_(std::move(name)), samples_(std::move(samples)), channels_(channels < 1 ? 1 : channels),
      frequency_(frequency < 1 ? 1 : frequency) {
    // Decoded once, handed to the sound device at once: a first play allocates nothing.
    AudioModule::ClipCreated(*this);
}

AudioClip::~AudioClip() { AudioModule::ClipDestroyed(this); }

std::shared_ptr<const AudioClip> AudioClip::DecodeOgg(const std::string& name, const uint8_t* bytes, size_t size,
                                                      std::string& error) {
    MemoryStream stream{bytes, size, 0};
    ov_callbacks callbacks{ReadMem, SeekMem, nullptr, TellMem};
    OggVorbis_File vf;
    if (int rc = ov_open_callbacks(&stream, &vf, nullptr, 0, callbacks); rc < 0) {
        error = OvError(rc);
        return nullptr;
    }
    vorbis_info* info = ov_info(&vf, -1);
    if (!info || info->channels < 1 || info->channels > 2 || info->rate < 4000 || info->rate > 192000) {
        error = info ? "unsupported format (" + std::to_string(info->channels) + " channels at " +
                           std::to_string(info->rate) + " Hz)"
                     : "no stream information";
        ov_clear(&vf);
        return nullptr;
    }
    const int channels = info->channels;
    const long rate = info->rate;
    // Ten minutes is far longer than any clip of the game; more is a broken file.
    const size_t maxSamples = static_cast<size_t>(rate) * 600u * static_cast<size_t>(channels);
    std::vector<int16_t> pcm;
    ogg_int64_t total = ov_pcm_total(&vf, -1);
    if (total > 0 && static_cast<size_t>(total) * channels <= maxSamples)
        pcm.reserve(static_cast<size_t>(total) * static_cast<size_t>(channels));
    char buffer[8192];
    int section = 0;
    for (;;) {
        long n = ov_read(&vf, buffer, sizeof buffer, 0, 2, 1, &section);
        if (n == 0) break;
        if (n == OV_HOLE) continue;  // a gap in the data: keep what follows
        if (n < 0) {
            error = OvError(static_cast<int>(n));
            ov_clear(&vf);
            return nullptr;
        }
        // Chained streams may change format mid-file; the game's clips never do.
        vorbis_info* now = ov_info(&vf, section);
        if (!now || now->channels != channels || now->rate != rate) {
            error = "stream changes format";
            ov_clear(&vf);
            return nullptr;
        }
        size_t count = static_cast<size_t>(n) / 2;
        if (pcm.size() + count > maxSamples) {
            error = "longer than ten minutes";
            ov_clear(&vf);
            return nullptr;
        }
        size_t at = pcm.size();
        pcm.resize(at + count);
        std::memcpy(pcm.data() + at, buffer, count * 2);
    }
    ov_clear(&vf);
    pcm.resize(pcm.size() - pcm.size() % static_cast<size_t>(channels));
    if (pcm.empty()) {
        error = "no audio in the stream";
        return nullptr;
    }
    return std::make_shared<AudioClip>(name, std::move(pcm), channels, static_cast<int>(rate));
}

std::shared_ptr<const AudioClip> AudioClip::Load(const std::string& resourcePath) {
    if (resourcePath.empty()) return nullptr;
    auto& cache = Cache();
    if (auto it = cache.find(resourcePath); it != cache.end()) return it->second;
    std::filesystem::path path = std::filesystem::path(Resources::AssetsDir()) / resourcePath;
    if (!path.has_extension()) path += ".ogg";
    std::string bytes, error;
    std::shared_ptr<const AudioClip> clip;
    // Through SDL's streams, so clips inside an Android package load like files on a desktop.
    if (!Files::ReadAsset(path.string(), bytes))
        error = "file not found";
    else
        clip = DecodeOgg(resourcePath, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), error);
    if (!clip) Log::Warning("Audio: cannot load clip " + path.string() + " (" + error + "); it stays silent");
    cache.emplace(resourcePath, clip);
    return clip;
}

void AudioClip::CacheStats(int& clips, size_t& bytes) {
    clips = 0;
    bytes = 0;
    for (const auto& [path, clip] : Cache())
        if (clip) {
            ++clips;
            bytes += clip->data().size() * sizeof(int16_t);
        }
}

void AudioClip::ClearCache() { Cache().clear(); }

}  // namespace rl
