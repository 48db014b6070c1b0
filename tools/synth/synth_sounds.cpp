// Makes every sound of the game from scratch: engine and wind loops, horns, interface
// clicks, pickups and rewards, crash and ability sounds, driver voice phrases and the
// music, written as Ogg Vorbis files. The output is the same on every run (fixed seeds).
//
//   roadloom_synth <assets/Audio/Clips> [--wav <folder>]
//
// Loops are made seamless by cross-fading a little extra tail into their start, so the
// last sample runs straight into the first.
//
// Every clip leaves centred on zero (no DC offset) and peaking at one level, kClipPeak, as
// the game decodes the file: how loud each sound plays is then set in one table, the audio
// library (assets/Audio/Audio Library.json), and nowhere else.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

namespace {

// Phases come in two units here: sines take radians, so they multiply by kTau, while Saw, Square
// and Tri take whole cycles.
constexpr float kPi = 3.14159265358979f;
constexpr float kTau = 2.0f * kPi;
// The peak of every clip as decoded: 1 dB under full scale.
constexpr float kClipPeak = 0.8913f;

// ---- building blocks ----

struct Noise {
    // Must not be zero: the shifts and xors map zero to zero, and the noise would be stuck. That
    // is why a zero seed becomes 1.
    uint32_t s;
    explicit Noise(uint32_t seed) : s(seed ? seed : 1) {}
    float operator()() {  // white, -1 … 1
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        // Maps the 32-bit state onto the range: 2147483648 gives 0 and the largest state gives 1.
        return static_cast<float>(s) / 2147483648.0f - 1.0f;
    }
};

// RBJ biquad.
struct Biquad {
    // The defaults pass the input through unchanged until Set is called. z1 and z2 are the
    // filter's memory of past samples, so each signal needs its own Biquad.
    float b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0, z1 = 0, z2 = 0;
    enum Kind { Low, High, Band };
    // Leaves z1 and z2 alone, so a sound can retune the filter while it runs, as the sweeps in
    // Wind, Whoosh and Voice do, without restarting it from silence.
    void Set(Kind k, float rate, float hz, float q) {
        // Keeps the frequency clear of zero and of half the sample rate, where the formulas
        // degenerate. At 44100 the ceiling is 19845 Hz.
        hz = std::clamp(hz, 10.0f, rate * 0.45f);
        float w = kTau * hz / rate, c = std::cos(w), al = std::sin(w) / (2 * q);
        float n0, n1, n2;
        if (k == Low) n0 = (1 - c) / 2, n1 = 1 - c, n2 = (1 - c) / 2;
        else if (k == High) n0 = (1 + c) / 2, n1 = -(1 + c), n2 = (1 + c) / 2;
        else n0 = al, n1 = 0, n2 = -al;
        float a0 = 1 + al;
        // Dividing by a0 here spares the per-sample code that division.
        b0 = n0 / a0, b1 = n1 / a0, b2 = n2 / a0, a1 = -2 * c / a0, a2 = (1 - al) / a0;
    }
    float operator()(float x) {
        // The output is formed from the stored state first, then z1 takes the old z2 before z2 is
        // replaced; swapping the last two lines would break the filter.
        float y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
};

float Saw(float phase) { return 2.0f * (phase - std::floor(phase)) - 1.0f; }
// The duty is the share of the cycle spent high: with 0.3, phase 0.2 gives 1 and phase 0.4 gives
// -1.
float Square(float phase, float duty = 0.5f) { return (phase - std::floor(phase)) < duty ? 1.0f : -1.0f; }
// Starts at the bottom: phase 0 gives -1, 0.25 gives 0 and 0.5 gives 1.
float Tri(float phase) { return 1.0f - 4.0f * std::fabs(phase - std::floor(phase) - 0.5f); }
// Negative times are silent, so callers delay a part of a sound by passing t minus its start. The
// peak of 1 comes at t = attack, and decay is the time after it in which the level falls to about
// 0.37.
float Env(float t, float attack, float decay) {  // quick attack, exponential decay
    if (t < 0) return 0;
    if (t < attack) return t / attack;
    return std::exp(-(t - attack) / decay);
}
// Clamps its input, so callers can pass an unbounded ramp and get a flat 0 before it and a flat 1
// after it. 0.25 gives 0.156.
float Smooth(float x) {
    x = std::clamp(x, 0.0f, 1.0f);
    return x * x * (3 - 2 * x);
}
// Twelve semitones double the frequency: 12 gives 880 Hz and 3 gives about 523 Hz.
float Note(float semitonesFromA4) { return 440.0f * std::exp2(semitonesFromA4 / 12.0f); }

struct Clip {
    int rate = 44100;
    int channels = 1;
    std::vector<float> s;  // interleaved
    // A frame is one sample for each channel, so 2000 stereo values are 1000 frames.
    size_t frames() const { return s.size() / channels; }
};

// Starts as silence, so callers can either assign samples or add to them. 1.5 seconds gives 66150
// samples.
Clip Mono(float seconds, int rate = 44100) {
    Clip c;
    c.rate = rate;
    c.s.assign(static_cast<size_t>(seconds * rate), 0.0f);
    return c;
}

// Short fades at both ends so nothing starts or stops with a click.
void Edges(Clip& c, float in = 0.002f, float out = 0.01f) {
    // At 44100 the defaults come to 88 frames in and 441 frames out.
    size_t n = c.frames(), fi = static_cast<size_t>(in * c.rate), fo = static_cast<size_t>(out * c.rate);
    for (size_t i = 0; i < n; ++i) {
        float g = 1;
        if (i < fi) g = float(i) / fi;
        // Written as a sum because n - fo would wrap around on a clip shorter than its fade. Where
        // the two fades overlap, the smaller gain wins.
        if (i + fo > n) g = std::min(g, float(n - i) / fo);
        for (int ch = 0; ch < c.channels; ++ch) c.s[i * c.channels + ch] *= g;
    }
}

// Sets a level for mixing: it decides how parts balance when Add combines them, while WriteOgg
// later brings the finished clip to kClipPeak. The tiny starting maximum keeps a silent clip from
// dividing by zero.
void Normalize(Clip& c, float peak) {
    float m = 1e-9f;
    for (float v : c.s) m = std::max(m, std::fabs(v));
    for (float& v : c.s) v *= peak / m;
}

// Renders `seconds` plus a tail, then folds the tail over the start with an equal-power fade.
Clip Loop(float seconds, float fold, const std::function<float(float t, size_t i)>& f, int rate = 44100) {
    // n samples make up the loop and x more are its tail. The fold must not be longer than the
    // loop, because the tail is laid over the first x samples.
    size_t n = static_cast<size_t>(seconds * rate), x = static_cast<size_t>(fold * rate);
    std::vector<float> raw(n + x);
    // f is called once per sample in time order, which lets callers keep noise, filters and
    // counters inside it.
    for (size_t i = 0; i < raw.size(); ++i) raw[i] = f(float(i) / rate, i);
    Clip c;
    c.rate = rate;
    c.s.assign(raw.begin(), raw.begin() + static_cast<long>(n));
    for (size_t i = 0; i < x; ++i) {
        float a = float(i) / x;
        // At i = 0 the result is raw[n], the sample that follows raw[n - 1], the loop's last one,
        // so the jump back is not heard. By i = x the start has taken over fully. Sine and cosine
        // are both 0.707 halfway, which keeps the loudness of noise steady.
        c.s[i] = raw[i] * std::sin(a * kPi / 2) + raw[n + i] * std::cos(a * kPi / 2);
    }
    return c;
}

// ---- finishing ----

// Takes the DC offset out. A loop loses its mean, which keeps it seamless; a one-shot goes
// through a DC blocker (a 5 Hz high-pass, below anything we make), has its ends faded again
// so the blocker's tail stops in silence, and then loses what mean is left under a window
// that is zero at both ends.
void RemoveDc(Clip& c, bool loop) {
    // The steps depend on their order: the end fades shift the mean again, so the final
    // subtraction has to come after them.
    const size_t n = c.frames();
    if (n == 0) return;
    auto at = [&](size_t i, int ch) -> float& { return c.s[i * c.channels + ch]; };
    if (!loop) {
        // About 0.9993 at 44100. The closer to 1, the lower the frequency at which the blocker
        // starts to act.
        const float r = 1.0f - kTau * 5.0f / c.rate;
        for (int ch = 0; ch < c.channels; ++ch) {
            float x1 = 0, y1 = 0;
            for (size_t i = 0; i < n; ++i) {
                // A constant input makes x - x1 zero, so the output decays towards zero, while
                // quick changes pass almost untouched.
                float x = at(i, ch), y = x - x1 + r * y1;
                x1 = x;
                y1 = y;
                at(i, ch) = y;
            }
        }
        Edges(c);
    }
    // A loop keeps weight 1 throughout, so the same amount comes off its first and last sample and
    // the seam survives.
    std::vector<double> w(n, 1.0);
    if (!loop)
        for (size_t i = 0; i < n; ++i) w[i] = std::pow(std::sin(kPi * (i + 0.5) / n), 2.0);
    double weights = 0;
    for (double x : w) weights += x;
    for (int ch = 0; ch < c.channels; ++ch) {
        double sum = 0;
        for (size_t i = 0; i < n; ++i) sum += at(i, ch);
        // Dividing by the sum of the weights makes the total removed equal to the sum found, so
        // the mean ends at zero. Four loop samples that add up to 0.4 lose 0.1 each.
        const double k = sum / weights;
        for (size_t i = 0; i < n; ++i) at(i, ch) -= static_cast<float>(k * w[i]);
    }
}

// ---- writing ----

std::vector<unsigned char> EncodeOgg(const Clip& c, float quality, float gain) {
    // Stays empty if the encoder refuses the settings, which WriteOgg takes as a failure.
    std::vector<unsigned char> out;
    // Copies the page at once, since its pointers lead into memory that the Ogg stream reuses for
    // the next page.
    auto put = [&](const ogg_page& og) {
        out.insert(out.end(), og.header, og.header + og.header_len);
        out.insert(out.end(), og.body, og.body + og.body_len);
    };
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, c.channels, c.rate, quality) != 0) {
        vorbis_info_clear(&vi);
        return {};
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_comment_add_tag(&vc, "ENCODER", "roadloom_synth");
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 0x52444c4d);  // fixed serial: the same bytes on every run
    ogg_packet h, hc, hcode;
    // The three header packets must come before the audio, in this order, or a decoder can't open
    // the stream.
    vorbis_analysis_headerout(&vd, &vc, &h, &hc, &hcode);
    ogg_stream_packetin(&os, &h);
    ogg_stream_packetin(&os, &hc);
    ogg_stream_packetin(&os, &hcode);
    // Flushing forces the headers out on pages of their own, so the audio starts on a fresh page.
    ogg_page og;
    while (ogg_stream_flush(&os, &og)) put(og);
    const size_t frames = c.frames(), chunk = 1024;
    // Has no end condition because it needs one extra round with n = 0 to close the stream. 2500
    // frames go in as 1024, 1024, 452 and 0.
    for (size_t at = 0;; at += chunk) {
        size_t n = at < frames ? std::min(chunk, frames - at) : 0;
        if (n) {
            // The encoder wants one buffer per channel, so the interleaved samples are split here.
            // The gain may push peaks past full scale, hence the clamp.
            float** buf = vorbis_analysis_buffer(&vd, static_cast<int>(n));
            for (size_t i = 0; i < n; ++i)
                for (int ch = 0; ch < c.channels; ++ch)
                    buf[ch][i] = std::clamp(c.s[(at + i) * c.channels + ch] * gain, -1.0f, 1.0f);
        }
        // A count of zero tells the encoder that the input has ended.
        vorbis_analysis_wrote(&vd, static_cast<int>(n));
        // Drains what the encoder has ready before more goes in: blocks become packets, and
        // packets become pages as they fill.
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                while (ogg_stream_pageout(&os, &og)) put(og);
            }
        }
        // Leaves after the drain above, so the last blocks released by the zero count are still
        // written.
        if (!n) break;
    }
    while (ogg_stream_flush(&os, &og)) put(og);
    // The info goes last, because the encoder state still refers to it while it is being cleared.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

// The peak of an encoded clip as the game hears it: decoded to 16-bit samples.
float DecodedPeak(const std::vector<unsigned char>& bytes) {
    // Plays the part of a file for the decoder: it points at the bytes without owning them and
    // remembers how far reading has come.
    struct Reader {
        const std::vector<unsigned char>* b;
        size_t pos;
    } r{&bytes, 0};
    // With no seek callback the stream is read as unseekable, which is enough for one pass from
    // front to back.
    ov_callbacks cb{};
    cb.read_func = [](void* ptr, size_t size, size_t count, void* src) -> size_t {
        auto* rd = static_cast<Reader*>(src);
        // Near the end it hands over just what is left, and then 0, which the decoder takes as the
        // end of the file.
        size_t n = std::min(size * count, rd->b->size() - rd->pos);
        std::memcpy(ptr, rd->b->data() + rd->pos, n);
        rd->pos += n;
        return size ? n / size : 0;
    };
    OggVorbis_File vf;
    // Zero also stands for a stream that does not open, and WriteOgg treats that as a failure.
    if (ov_open_callbacks(&r, &vf, nullptr, 0, cb) != 0) return 0.0f;
    float peak = 0;
    char buf[8192];
    int section = 0;
    // The arguments ask for little-endian, 16-bit, signed samples. The loop stops at the end (0)
    // and on an error (negative).
    for (long n; (n = ov_read(&vf, buf, sizeof buf, 0, 2, 1, &section)) > 0;)
        for (long i = 0; i + 1 < n; i += 2) {
            int16_t v;
            std::memcpy(&v, buf + i, 2);
            // Channels are interleaved in the buffer, so this is the peak over both of them.
            // -32768 counts as exactly 1.
            peak = std::max(peak, std::fabs(v / 32768.0f));
        }
    ov_clear(&vf);
    return peak;
}

// Encodes at the gain that puts the decoded peak on kClipPeak. The codec moves peaks by up
// to a decibel either way, and not smoothly with the gain, so a few gains are tried and the
// nearest result (within a tenth of a decibel, when one gets there) is kept.
bool WriteOgg(const std::string& path, const Clip& c, float quality) {
    float m = 1e-9f;
    for (float v : c.s) m = std::max(m, std::fabs(v));
    // The first guess is the gain that would be right if the codec left the peak alone.
    float gain = kClipPeak / m;
    std::vector<unsigned char> best;
    float bestError = 1e9f;
    // Stops within 0.1 dB or after eight tries, so the tool finishes even when the peak won't
    // settle.
    for (int pass = 0; pass < 8 && bestError > 0.1f; ++pass) {
        std::vector<unsigned char> bytes = EncodeOgg(c, quality, gain);
        const float peak = bytes.empty() ? 0.0f : DecodedPeak(bytes);
        // Covers a failed encode, a failed decode and a silent clip, so a clip of zeros is
        // reported as an error and no file is opened.
        if (peak <= 0.0f) return false;
        // The distance in decibels: a decoded peak of 0.9 is about 0.08 dB off and ends the
        // search, while 0.95 is about 0.55 dB off.
        const float error = std::fabs(20.0f * std::log10(peak / kClipPeak));
        // A later try can land further away than an earlier one, so the best is kept and not the
        // last.
        if (error < bestError) {
            bestError = error;
            best = std::move(bytes);
        }
        // Corrects in proportion to the miss: a peak of 0.95 multiplies the gain by about 0.938.
        gain *= kClipPeak / peak;
    }
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(best.data(), 1, best.size(), f) == best.size();
    // fclose stands first so that the file is closed even after a short write. Buffered data may
    // fail only at that point, so its result counts too.
    return std::fclose(f) == 0 && ok;
}

bool WriteWav(const std::string& path, const Clip& c) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    // Two bytes per sample: one second of stereo at 32000 gives 128000 data bytes, and the byte
    // rate is the same number.
    uint32_t data = static_cast<uint32_t>(c.s.size() * 2), rate = c.rate, byteRate = rate * c.channels * 2;
    uint16_t ch = static_cast<uint16_t>(c.channels), align = static_cast<uint16_t>(c.channels * 2), bits = 16, fmt = 1;
    // The RIFF size leaves out its own first 8 bytes: 36 more header bytes plus the data.
    uint32_t riff = 36 + data, fmtLen = 16;
    std::fwrite("RIFF", 1, 4, f);
    std::fwrite(&riff, 4, 1, f);
    std::fwrite("WAVEfmt ", 1, 8, f);
    std::fwrite(&fmtLen, 4, 1, f);
    std::fwrite(&fmt, 2, 1, f);
    std::fwrite(&ch, 2, 1, f);
    std::fwrite(&rate, 4, 1, f);
    std::fwrite(&byteRate, 4, 1, f);
    std::fwrite(&align, 2, 1, f);
    std::fwrite(&bits, 2, 1, f);
    std::fwrite("data", 1, 4, f);
    std::fwrite(&data, 4, 1, f);
    for (float v : c.s) {
        // Scaling by 32767 after the clamp keeps both ends inside 16 bits.
        int16_t s = static_cast<int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
        std::fwrite(&s, 2, 1, f);
    }
    return std::fclose(f) == 0;
}

// ---- engines, wind, loops ----

struct EngineSpec {
    float firing;      // Hz of the firing pulses
    float rumble;      // weight of the sub harmonic
    float buzz;        // weight of the upper harmonics
    float cutoff;      // exhaust filter
    float noise;       // intake hiss
    uint32_t seed;
};

// A loop of an integer number of firing cycles of an engine at cruise.
Clip Engine(const EngineSpec& e) {
    // Two seconds hold a whole number of cycles even for the half-rate sub of an odd firing rate:
    // at 31 Hz there are 62 firings and 31 sub cycles. The tail then meets the start in phase.
    const float seconds = 2.0f;
    Noise n(e.seed);
    Biquad lp, hiss;
    lp.Set(Biquad::Low, 44100, e.cutoff, 0.9f);
    hiss.Set(Biquad::Band, 44100, 1800, 0.7f);
    Biquad lp2;
    lp2.Set(Biquad::Low, 44100, e.cutoff * 1.6f, 0.7f);
    // Firing pulses with a little cycle-to-cycle jitter in strength, like real combustion.
    Clip c = Loop(seconds, 0.15f, [&, jitter = 1.0f, lastCycle = -1](float t, size_t) mutable {
        float ph = e.firing * t;
        int cycle = static_cast<int>(ph);
        // Draws a new strength at the start of a firing cycle and holds it until the next.
        // Starting from -1 makes the first sample draw one too.
        if (cycle != lastCycle) {
            lastCycle = cycle;
            // The noise of -1 to 1 becomes a strength from 0.85 to 1.15.
            jitter = 0.85f + 0.3f * (0.5f + 0.5f * n());
        }
        float frac = ph - cycle;
        // The pulse drops to about a thousandth by the end of its cycle. It is positive
        // throughout, so 0.2 is taken off to bring it nearer to zero, and RemoveDc clears the
        // rest.
        float pulse = std::exp(-frac * 7.0f) * jitter - 0.2f;
        float sub = std::sin(kTau * e.firing * 0.5f * t) * e.rumble;
        float harm = 0;
        // Adding k to the phase keeps the harmonics from peaking together, and dividing by k makes
        // the higher ones weaker.
        for (int k = 2; k <= 6; ++k) harm += std::sin(kTau * e.firing * k * t + k) / k;
        float body = lp(pulse + sub) + e.buzz * lp2(harm);
        float air = hiss(n()) * e.noise * (0.6f + 0.4f * frac);
        return body + air;
    });
    Normalize(c, 0.8f);
    return c;
}

Clip Wind() {
    Noise n(77);
    Biquad band, low;
    float v = 0;
    Clip c = Loop(4.0f, 0.5f, [&](float t, size_t i) {
        // Retuning costs a sine and a cosine, so it happens once in 64 samples, which is still far
        // faster than the sweep moves.
        if (i % 64 == 0) {
            // The main sweep completes two cycles in the four-second loop. The 0.73 Hz one does
            // not fit a whole number of times, and the fold in Loop covers that mismatch. Together
            // they range from 150 to 1650 Hz.
            float sweep = 900 + 500 * std::sin(kTau * t / 4.0f * 2) + 250 * std::sin(kTau * t * 0.73f);
            band.Set(Biquad::Band, 44100, sweep, 0.6f);
        }
        float w = n();
        // A running average that takes in 3% of the new noise sample at a time, leaving the slow
        // movements.
        v = 0.97f * v + 0.03f * w;  // rumble under the gusts
        float gust = 0.75f + 0.25f * std::sin(kTau * t * 0.5f);
        return band(w) * gust + 2.5f * v * 0.35f;
    });
    low.Set(Biquad::Low, 44100, 5000, 0.7f);
    for (float& s : c.s) s = low(s);
    Normalize(c, 0.7f);
    return c;
}

Clip NitroLoop() {
    Noise n(91);
    Biquad band, rumble;
    band.Set(Biquad::Band, 44100, 2600, 0.5f);
    rumble.Set(Biquad::Low, 44100, 140, 0.8f);
    Clip c = Loop(2.0f, 0.3f, [&](float t, size_t) {
        float hiss = band(n());
        // Draws a second noise value, so the roar does not follow the hiss.
        float roar = rumble(n()) * 3.0f;
        // 23 Hz makes 46 whole cycles in two seconds, so the flutter carries on across the seam.
        float flutter = 0.8f + 0.2f * std::sin(kTau * 23 * t);
        return (hiss * 0.7f + roar) * flutter;
    });
    Normalize(c, 0.75f);
    return c;
}

// The rush of air as nitro kicks in: broad noise whose low-pass opens as it swells, a
// narrower whistle sweeping up inside it, and a few buffets of wind, dying away behind the car.
Clip NitroWhoosh() {
    const float seconds = 1.1f;
    Clip c = Mono(seconds);
    // Two seeds, so that the rush and the whistle are independent noises.
    Noise n(95), m(96);
    Biquad rushLp, rushHp, whistle;
    rushHp.Set(Biquad::High, 44100, 90, 0.7f);
    for (size_t i = 0; i < c.frames(); ++i) {
        float t = float(i) / c.rate, x = t / seconds;
        if (i % 32 == 0) {
            // Opens from 500 to 6000 Hz in the first 35% of the clip, about 0.39 seconds.
            rushLp.Set(Biquad::Low, 44100, 500 + 5500 * Smooth(x / 0.35f), 0.7f);
            // Rises from 700 Hz to 700 * 4.5 = 3150 Hz by 60% of the clip. The power makes it
            // climb evenly in pitch.
            whistle.Set(Biquad::Band, 44100, 700 * std::pow(4.5f, Smooth(x / 0.6f)), 2.2f);
        }
        // Full after 0.16 seconds, then falling to about 5% by the end, where the fade in Edges
        // takes it to silence.
        float swell = Smooth(t / 0.16f) * std::exp(-std::max(0.0f, t - 0.16f) / 0.32f);
        float buffet = 0.8f + 0.2f * std::sin(kTau * 13 * t) * std::sin(kTau * 3.1f * t);
        float rush = rushHp(rushLp(n())) * 1.4f;
        c.s[i] = (rush + whistle(m()) * 0.9f) * swell * buffet;
    }
    Edges(c, 0.004f, 0.05f);
    Normalize(c, 0.85f);
    return c;
}

Clip FlyLoop() {
    Noise n(93);
    Biquad band;
    band.Set(Biquad::Band, 44100, 1200, 0.8f);
    Clip c = Loop(2.0f, 0.3f, [&](float t, size_t) {
        // Whole frequencies complete whole cycles in the two-second loop, so the whine meets its
        // own start in phase.
        float whine = 0.25f * std::sin(kTau * 1320 * t) + 0.15f * std::sin(kTau * 2650 * t);
        return band(n()) * 0.9f + whine * (0.9f + 0.1f * std::sin(kTau * 6 * t));
    });
    Normalize(c, 0.7f);
    return c;
}

// ---- horns ----

// A band-limited reedy tone (a horn's vibrating membrane): all harmonics below 9 kHz,
// odd ones stronger, so no aliasing hiss rides on it.
float Reed(float hz, float t) {
    float v = 0;
    // For 466 Hz the sum stops at the 19th harmonic, 8854 Hz. The cost grows as the note gets
    // lower.
    for (int k = 1; k * hz < 9000.0f; ++k) v += std::sin(kTau * hz * k * t) * ((k % 2) ? 1.0f : 0.45f) / k;
    return v;
}

// f1 and f2 are the two notes sounded together, brightness is a low-pass cutoff in Hz, and the
// honks share the length equally.
Clip Horn(float f1, float f2, float seconds, float brightness, int honks = 1) {
    Clip c = Mono(seconds);
    Biquad lp, body;
    lp.Set(Biquad::Low, 44100, brightness, 0.8f);
    // Centred on three times the average of the two notes: 466 and 587 give about 1580 Hz.
    body.Set(Biquad::Band, 44100, (f1 + f2) * 1.5f, 1.2f);
    float honkLen = seconds / honks;
    for (size_t i = 0; i < c.frames(); ++i) {
        float t = float(i) / c.rate;
        float local = std::fmod(t, honkLen);
        // A honk opens in 12 ms and is shut at 85% of its slot. Three honks in 0.9 seconds have
        // slots of 0.3, sound until 0.255 and leave 45 ms of silence.
        float gate = Smooth(local / 0.012f) * Smooth((honkLen * 0.85f - local) / 0.02f);
        float v = Reed(f1, t) + Reed(f2, t) * 0.8f;
        float s = lp(v) * 0.7f + body(v) * 0.5f;
        // The gate comes after tanh, so that the distortion does not flatten the opening and
        // closing.
        c.s[i] = std::tanh(1.6f * s) * gate;
    }
    Edges(c);
    Normalize(c, 0.85f);
    return c;
}

// ---- tones and effects ----

// A struck bell-ish tone with partials (ratio, weight) and a decay.
Clip Bell(float hz, float seconds, std::initializer_list<std::pair<float, float>> partials, float decay,
          float attack = 0.002f) {
    Clip c = Mono(seconds);
    for (size_t i = 0; i < c.frames(); ++i) {
        float t = float(i) / c.rate, v = 0;
        // Higher partials die sooner: with a decay of 0.12 the partial at ratio 3 gets 0.04.
        for (auto [ratio, w] : partials) v += w * std::sin(kTau * hz * ratio * t) * Env(t, attack, decay / ratio);
        c.s[i] = v;
    }
    Edges(c, 0.001f, 0.02f);
    Normalize(c, 0.8f);
    return c;
}

// Mixes src into dst from a time in seconds, lengthening dst if src runs past its end. The offset
// counts samples and not frames, so both clips must be mono and share one sample rate. At 44100,
// 0.5 seconds is sample 22050.
void Add(Clip& dst, const Clip& src, float at, float gain) {
    size_t off = static_cast<size_t>(at * dst.rate);
    if (dst.s.size() < off + src.s.size()) dst.s.resize(off + src.s.size(), 0.0f);
    for (size_t i = 0; i < src.s.size(); ++i) dst.s[off + i] += src.s[i] * gain;
}

// Notes in semitones from A4, one after the other.
Clip Arpeggio(std::initializer_list<float> notes, float step, float ring, float gain = 1.0f) {
    // Room for the last note to ring out: five notes 0.06 apart with a ring of 0.6 take 0.9
    // seconds. Notes overlap, since the ring is longer than the step.
    Clip c = Mono(step * notes.size() + ring);
    float at = 0;
    for (float n : notes) {
        Add(c, Bell(Note(n), ring, {{1, 1}, {2, 0.35f}, {3, 0.12f}, {4.2f, 0.05f}}, ring * 0.35f), at, gain);
        at += step;
    }
    Edges(c, 0.001f, 0.03f);
    Normalize(c, 0.8f);
    return c;
}

Clip Whoosh(float seconds, float fromHz, float toHz, uint32_t seed, float q = 1.2f) {
    Clip c = Mono(seconds);
    Noise n(seed);
    Biquad b;
    for (size_t i = 0; i < c.frames(); ++i) {
        float t = float(i) / c.rate, x = t / seconds;
        // Moves by equal ratios in equal times, as pitch is heard: from 500 to 3500 Hz the halfway
        // point is about 1323 Hz. Both frequencies must be above zero.
        if (i % 32 == 0) b.Set(Biquad::Band, 44100, fromHz * std::pow(toHz / fromHz, x), q);
        // The squared sine rises from zero and returns to zero, with its peak in the middle.
        c.s[i] = b(n()) * std::sin(kPi * x) * std::sin(kPi * x);
    }
    Edges(c);
    Normalize(c, 0.75f);
    return c;
}

Clip Blip(float fromHz, float toHz, float seconds, float tone = 1.0f) {
    Clip c = Mono(seconds);
    float ph = 0;
    Biquad lp;
    lp.Set(Biquad::Low, 44100, 6000, 0.7f);
    for (size_t i = 0; i < c.frames(); ++i) {
        float t = float(i) / c.rate, x = t / seconds;
        float hz = fromHz * std::pow(toHz / fromHz, x);
        // The phase is summed step by step because the pitch changes; multiplying the current
        // pitch by the time would bend it wrongly.
        ph += hz / c.rate;
        // A tone of 1 is a pure sine; lower values mix in a triangle an octave higher.
        float v = std::sin(kTau * ph) * tone + Tri(ph * 2) * (1 - tone) * 0.5f;
        c.s[i] = lp(v) * Env(t, 0.002f, seconds * 0.35f);
    }
    Edges(c, 0.001f, 0.008f);
    Normalize(c, 0.75f);
    return c;
}

Clip Click(float hz = 1800.0f) {
    Clip c = Mono(0.06f);
    Noise n(5);
    Biquad hp;
    hp.Set(Biquad::High, 44100, 2500, 0.7f);
    for (size_t i = 0; i < c.frames(); ++i) {
        float t = float(i) / c.rate;
        // Two layers: a noise tick that fades within a few milliseconds and a short ping at hz
        // that gives the click its pitch.
        c.s[i] = hp(n()) * Env(t, 0.0005f, 0.004f) * 0.6f + std::sin(kTau * hz * t) * Env(t, 0.001f, 0.012f);
    }
    Edges(c, 0.0005f, 0.01f);
    Normalize(c, 0.7f);
    return c;
}

Clip Buzz(float hz, int pulses, float each) {
    // A pulse takes 1.4 times its sounding time, the rest being the gap: two of 0.09 seconds make
    // 0.252.
    Clip c = Mono(pulses * each * 1.4f);
    Biquad lp;
    lp.Set(Biquad::Low, 44100, 1400, 0.8f);
    for (size_t i = 0; i < c.frames(); ++i) {
        float t = float(i) / c.rate;
        float local = std::fmod(t, each * 1.4f);
        float gate = (t < pulses * each * 1.4f) ? Smooth(local / 0.006f) * Smooth((each - local) / 0.01f) : 0.0f;
        // The saw runs 1% sharp, so it drifts against the square and the tone sounds rough.
        c.s[i] = lp(Square(hz * t) + Saw(hz * 1.01f * t) * 0.5f) * gate;
    }
    Edges(c);
    Normalize(c, 0.6f);
    return c;
}

Clip Crash(uint32_t seed = 1234, float metalScale = 1.0f) {
    Clip c = Mono(1.6f);
    Noise n(seed);
    Biquad low, mid, high;
    low.Set(Biquad::Low, 44100, 220, 0.8f);
    mid.Set(Biquad::Band, 44100, 900, 0.6f);
    high.Set(Biquad::High, 44100, 3500, 0.7f);
    for (size_t i = 0; i < c.frames(); ++i) {
        float t = float(i) / c.rate;
        // One noise value feeds the three filters, so boom, crunch and glass are bands of the same
        // burst.
        float w = n();
        // The pitch inside the sine falls at twice the written rate, as t is multiplied in again:
        // 60 - 50 * t, so 45 Hz after 0.3 seconds.
        float boom = low(w) * 4.0f * Env(t, 0.003f, 0.3f) + std::sin(kTau * (60 - 25 * t) * t) * Env(t, 0.002f, 0.18f);
        float crunch = mid(w) * Env(t, 0.002f, 0.12f) * 1.5f;
        float glass = high(w) * Env(t - 0.03f, 0.002f, 0.09f) * 0.6f;
        // Metal ringing: inharmonic partials.
        float metal = 0;
        // metalScale shifts the ringing alone: 0.83 takes 437 Hz down to about 363.
        for (auto [hz, wgt] : {std::pair{437.f, 0.3f}, {1123.f, 0.2f}, {1789.f, 0.15f}, {2953.f, 0.1f}})
            metal += wgt * std::sin(kTau * hz * metalScale * t) * Env(t - 0.01f, 0.002f, 0.22f);
        // Debris settling: sparse ticks.
        float debris = 0;
        // Passes about 0.075% of the samples, some 33 ticks a second. The second draw sets the
        // tick's height and sign. Extra draws shift the noise that follows, but the same seed
        // still repeats the same crash.
        if (t > 0.3f && (n() > 0.9985f)) debris = n() * 0.6f * std::exp(-(t - 0.3f) * 2.5f);
        c.s[i] = boom + crunch + glass + metal + debris;
    }
    Edges(c, 0.0005f, 0.1f);
    Normalize(c, 0.95f);
    return c;
}

Clip Shimmer(float fromHz, float toHz, float seconds, bool rising, uint32_t seed) {
    Clip c = Mono(seconds);
    Noise n(seed);
    float ph[3] = {0, 0, 0};
    // A major triad: root, third and fifth.
    const float ratios[3] = {1.0f, 1.25f, 1.5f};
    for (size_t i = 0; i < c.frames(); ++i) {
        float t = float(i) / c.rate, x = t / seconds;
        float hz = fromHz * std::pow(toHz / fromHz, x);
        float v = 0;
        for (int k = 0; k < 3; ++k) {
            ph[k] += hz * ratios[k] / c.rate;
            v += std::sin(kTau * ph[k]) / (k + 1);
        }
        float trem = 0.75f + 0.25f * std::sin(kTau * 14 * t);
        // rising picks the loudness shape alone; the pitch direction comes from fromHz and toHz.
        // When true, the sound swells over the first third, holds to 70% and fades out; otherwise
        // it strikes at once and dies away.
        float shape = rising ? Smooth(x * 3) * (1 - Smooth((x - 0.7f) / 0.3f)) : Env(t, 0.01f, seconds * 0.4f);
        c.s[i] = (v * trem + 0.05f * n()) * shape;
    }
    Edges(c);
    Normalize(c, 0.7f);
    return c;
}

Clip Shatter() {
    Clip c = Mono(0.9f);
    Noise n(4321);
    Biquad hp;
    hp.Set(Biquad::High, 44100, 2500, 0.7f);
    for (size_t i = 0; i < c.frames(); ++i) {
        float t = float(i) / c.rate;
        float v = hp(n()) * Env(t, 0.001f, 0.12f);
        // Pairs of frequency and decay. The decay also sets the delay, a fifth of it, so the
        // shards enter one after another: 0.15 starts at 30 ms and 0.35 at 70 ms.
        for (auto [hz, d] : {std::pair{2637.f, 0.3f}, {3520.f, 0.25f}, {4186.f, 0.2f}, {5274.f, 0.15f}, {3136.f, 0.35f}})
            v += 0.25f * std::sin(kTau * hz * t) * Env(t - d * 0.2f, 0.001f, d);
        c.s[i] = v;
    }
    Edges(c);
    Normalize(c, 0.8f);
    return c;
}

Clip Thud(float hz, float seconds, uint32_t seed) {
    Clip c = Mono(seconds);
    Noise n(seed);
    Biquad lp;
    lp.Set(Biquad::Low, 44100, 400, 0.7f);
    for (size_t i = 0; i < c.frames(); ++i) {
        float t = float(i) / c.rate;
        // The heard pitch slides to 40% of hz by the end, because t stands in the factor as well:
        // a 70 Hz thud finishes at 28 Hz.
        c.s[i] = std::sin(kTau * hz * (1 - 0.3f * t / seconds) * t) * Env(t, 0.002f, seconds * 0.25f) +
                 lp(n()) * 2.0f * Env(t, 0.001f, 0.05f);
    }
    Edges(c);
    Normalize(c, 0.85f);
    return c;
}

Clip Sputter() {
    Clip c = Mono(0.9f);
    Noise n(55);
    Biquad band;
    band.Set(Biquad::Band, 44100, 700, 1.0f);
    // Start times in seconds, with growing gaps, like an engine running dry.
    const float pops[] = {0.0f, 0.12f, 0.27f, 0.45f, 0.68f};
    for (size_t i = 0; i < c.frames(); ++i) {
        float t = float(i) / c.rate, v = 0;
        // A pop is silent before its own time, and the strengths go down 1, 0.85, 0.7, 0.55, 0.4.
        for (int k = 0; k < 5; ++k) v += Env(t - pops[k], 0.002f, 0.03f) * (1.0f - 0.15f * k);
        c.s[i] = band(n()) * v * 3.0f + std::sin(kTau * 90 * t) * v * 0.4f;
    }
    Edges(c);
    Normalize(c, 0.75f);
    return c;
}

Clip Ratchet(int clicks, float gap) {
    // The extra 0.4 seconds hold the closing bell, which starts one gap after the last click: at
    // 0.28 for four clicks 0.07 apart.
    Clip c = Mono(clicks * gap + 0.4f);
    Clip tick = Click();
    for (int k = 0; k < clicks; ++k) Add(c, tick, k * gap, 0.6f);
    Add(c, Bell(Note(15), 0.4f, {{1, 1}, {2.76f, 0.3f}}, 0.15f), clicks * gap, 0.7f);
    Edges(c);
    Normalize(c, 0.75f);
    return c;
}

// ---- voices: a glottal buzz through two moving formants ----

struct Vowel {
    // Centre frequencies in Hz of the two moving filters in Voice.
    float f1, f2;
};
constexpr Vowel kA{750, 1200}, kE{500, 1800}, kI{300, 2300}, kO{500, 900}, kU{350, 750};

struct Syllable {
    Vowel v;
    float seconds, pitchFrom, pitchTo;
    bool hiss;  // a consonant noise at its start
};

Clip Voice(std::initializer_list<Syllable> syl, uint32_t seed) {
    // Needs at least one syllable, since the first one supplies the starting vowel. The syllables
    // begin 0.03 seconds in, and the padding leaves silence after the last.
    float total = 0.05f;
    for (auto& s : syl) total += s.seconds;
    Clip c = Mono(total + 0.1f);
    Noise n(seed);
    Biquad f1, f2, f3, hiss;
    hiss.Set(Biquad::Band, 44100, 4500, 1.2f);
    float ph = 0, at = 0.03f;
    // Kept across syllables, so the mouth shape glides from one vowel to the next.
    Vowel cur = syl.begin()->v;
    for (auto& s : syl) {
        size_t from = static_cast<size_t>(at * c.rate), to = static_cast<size_t>((at + s.seconds) * c.rate);
        for (size_t i = from; i < to && i < c.frames(); ++i) {
            float x = float(i - from) / (to - from);
            if (i % 32 == 0) {
                // Covers 8% of the remaining distance once in 32 samples, which halves it in about
                // 6 ms.
                cur.f1 += (s.v.f1 - cur.f1) * 0.08f;
                cur.f2 += (s.v.f2 - cur.f2) * 0.08f;
                f1.Set(Biquad::Band, 44100, cur.f1, 5.0f);
                f2.Set(Biquad::Band, 44100, cur.f2, 7.0f);
                f3.Set(Biquad::Band, 44100, 2800, 8.0f);
            }
            float pitch = s.pitchFrom + (s.pitchTo - s.pitchFrom) * x;
            // A slight vibrato, 1% at 5.5 Hz. It follows the time in the whole phrase, so it
            // doesn't restart with a syllable.
            pitch *= 1.0f + 0.01f * std::sin(kTau * 5.5f * (at + x * s.seconds));
            ph += pitch / c.rate;
            // A sharp edge falling to zero once per cycle. The cube averages 0.25 over a cycle, so
            // taking that off centres it.
            float glottal = std::pow(1.0f - (ph - std::floor(ph)), 3.0f) - 0.25f;
            float env = Smooth(x / 0.15f) * Smooth((1 - x) / 0.2f);
            float v = (f1(glottal) * 1.0f + f2(glottal) * 0.6f + f3(glottal) * 0.2f) * env;
            if (s.hiss && x < 0.25f) v += hiss(n()) * 0.1f * (1 - x / 0.25f);
            c.s[i] += v;
        }
        at += s.seconds;
    }
    Edges(c, 0.005f, 0.03f);
    Normalize(c, 0.8f);
    return c;
}

// ---- music ----

struct Song {
    float bpm;
    int bars;
    std::vector<int> chords;   // root per bar, semitones from A (minor or major triads below)
    std::vector<bool> minor;
    std::vector<int> lead;     // 16 steps per bar pattern, -99 = rest, semitones over the chord root + 12
    // The delay of the odd sixteenths as a share of one step: 0.12 at 96 bpm is about 19 ms.
    float swing;
    bool driving;              // four-on-the-floor and busier hats
    uint32_t seed;
};

Clip Music(const Song& s) {
    const int rate = 32000;
    // A step is a sixteenth note, with 16 to a bar of four beats. At 96 bpm a beat is 0.625
    // seconds and 12 bars last 30.
    const float beat = 60.0f / s.bpm, step = beat / 4;
    const float seconds = s.bars * 4 * beat;
    Clip c;
    c.rate = rate;
    c.channels = 2;
    size_t n = static_cast<size_t>(seconds * rate);
    c.s.assign(n * 2, 0.0f);
    Noise noise(s.seed);
    // Left and right pads have a filter each, because a filter remembers its own signal.
    Biquad hatHp, snareBp, bassLp, padLpL, padLpR, leadLp;
    hatHp.Set(Biquad::High, rate, 7000, 0.7f);
    snareBp.Set(Biquad::Band, rate, 1800, 0.8f);
    bassLp.Set(Biquad::Low, rate, 420, 1.2f);
    padLpL.Set(Biquad::Low, rate, 1500, 0.7f);
    padLpR.Set(Biquad::Low, rate, 1500, 0.7f);
    leadLp.Set(Biquad::Low, rate, 3200, 0.9f);
    // Three sixteenths long, so echoes fall between the beats: 11250 samples at 128 bpm.
    std::vector<float> delayL(static_cast<size_t>(beat * 0.75f * rate), 0.0f), delayR(delayL.size(), 0.0f);
    size_t dpos = 0;
    for (size_t i = 0; i < n; ++i) {
        float t = float(i) / rate;
        int stepIndex = static_cast<int>(t / step);
        float inStep = t - stepIndex * step;
        // The modulo keeps the bar in range if rounding at the very end reaches one step too far.
        int bar = (stepIndex / 16) % s.bars, st = stepIndex % 16;
        // Makes the time negative at the start of an odd step, which holds back the hat and the
        // lead until their late entry.
        if (st % 2 == 1) inStep -= s.swing * step;  // swung off-beats
        // The chord list repeats when it is shorter than the song: 4 chords go round three times
        // in 12 bars.
        int root = s.chords[static_cast<size_t>(bar % s.chords.size())] - 24;  // A2 region
        bool minor = s.minor[static_cast<size_t>(bar % s.minor.size())];
        float third = minor ? 3.0f : 4.0f;
        float beatPos = std::fmod(t, beat);

        // Drums.
        bool kickNow = s.driving ? true : (st == 0 || st == 10);
        float kick = 0;
        if (kickNow) {
            // Time since the last hit: the beat when driving, otherwise the start of the bar or
            // its step 10.
            float kt = s.driving ? beatPos : std::fmod(t, step * 16) - (st >= 10 ? step * 10 : 0);
            // The pitch drops quickly from 140 Hz and settles at 50, which gives the drum its
            // knock.
            if (kt >= 0) kick = std::sin(kTau * (50 + 90 * std::exp(-kt * 30)) * kt) * Env(kt, 0.001f, 0.16f);
        }
        float snare = 0;
        {
            float sp = std::fmod(t + beat, 2 * beat);  // beats 2 and 4
            snare = (snareBp(noise()) * 1.4f + std::sin(kTau * 190 * sp) * 0.4f) * Env(sp, 0.001f, 0.09f);
        }
        // When driving, hats fall half a beat after the kick; otherwise they tick on the steps,
        // swing included.
        float hatT = s.driving ? std::fmod(t + beat / 2, beat) : inStep;
        float hat = hatHp(noise()) * Env(hatT, 0.0005f, s.driving ? 0.04f : 0.02f) * (s.driving ? 0.5f : 0.3f);

        // Bass: root on the beat, octave on the off-beat when driving.
        float bassNote = root + ((s.driving && (st % 4 == 2)) ? 12 : 0);
        // The note is struck again on each half beat when driving, and on every second beat
        // otherwise.
        float bt = s.driving ? std::fmod(t, beat / 2) : std::fmod(t, beat * 2);
        float bass = bassLp(Saw(Note(bassNote - 12) * t) + 0.5f * Square(Note(bassNote - 12) * t)) *
                     Env(bt, 0.004f, s.driving ? 0.18f : 0.6f);

        // Pad: the triad on detuned saws, slow swell per bar.
        float barPos = std::fmod(t, 4 * beat) / (4 * beat);
        float swell = 0.55f + 0.45f * std::sin(kPi * barPos);
        float padL = 0, padR = 0;
        for (float iv : {0.0f, third, 7.0f, 12.0f}) {
            // One octave above root, so a chord on A starts at 220 Hz. The 0.3% detune goes
            // opposite ways left and right, which widens the pad, and the phase offsets stop the
            // saws from jumping together.
            float hz = Note(root + 12 + iv);
            padL += Saw(hz * 0.997f * t + iv * 0.1f);
            padR += Saw(hz * 1.003f * t + iv * 0.2f);
        }
        padL = padLpL(padL) * 0.12f * swell;
        padR = padLpR(padR) * 0.12f * swell;

        // Lead: a bright plucked line, echoed.
        int ln = s.lead[static_cast<size_t>(st + 16 * (bar % 2)) % s.lead.size()];
        float lead = 0;
        // Rests and the wait before a swung step leave the lead at zero, while its echoes go on
        // below.
        if (ln > -99 && inStep >= 0) {
            float hz = Note(root + 24 + ln);
            lead = leadLp(Square(hz * t, 0.3f) * 0.5f + Tri(hz * 2 * t) * 0.5f) * Env(inStep, 0.003f, step * 1.3f);
        }

        // Kick, snare and bass are equal on both sides to stay in the centre; hats and lead lean
        // left.
        float dryL = kick * 0.9f + snare * 0.45f + hat * 0.45f + bass * 0.5f + padL + lead * 0.22f;
        float dryR = kick * 0.9f + snare * 0.45f + hat * 0.3f + bass * 0.5f + padR + lead * 0.18f;
        // Read before the slot is overwritten, so it holds what was stored one delay length ago.
        float echoL = delayR[dpos], echoR = delayL[dpos];  // ping-pong
        // What comes out on the left is stored for the right and the other way round, at 35%, so
        // echoes swap sides and die out: 0.35, then 0.12.
        delayL[dpos] = lead * 0.22f + echoL * 0.35f;
        delayR[dpos] = lead * 0.18f + echoR * 0.35f;
        dpos = (dpos + 1) % delayL.size();
        c.s[2 * i] = std::tanh(1.1f * (dryL + echoL * 0.6f));
        c.s[2 * i + 1] = std::tanh(1.1f * (dryR + echoR * 0.6f));
    }
    // The half-second fade also covers echoes cut off by the end of the last bar.
    Edges(c, 0.01f, 0.5f);
    Normalize(c, 0.85f);
    return c;
}

}  // namespace

// Writes the sounds one after another and carries on after a failure, so one bad file does not
// hide the others. The output folders must exist, as opening a file does not create them.
int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: roadloom_synth <output folder> [--wav <folder>]\n");
        return 2;
    }
    // An empty wav means that no WAV copies are made.
    std::string out = argv[1], wav = argc >= 4 && std::strcmp(argv[2], "--wav") == 0 ? argv[3] : "";
    int failures = 0;
    // Takes the clip by value because it alters it.
    auto write = [&](const char* name, Clip c, float quality, bool loop) {
        // Comes before the encoding, since removing the offset changes the peak that WriteOgg aims
        // at.
        RemoveDc(c, loop);
        std::string path = out + "/" + name + ".ogg";
        if (!WriteOgg(path, c, quality)) {
            std::fprintf(stderr, "roadloom_synth: cannot write %s\n", path.c_str());
            ++failures;
        }
        if (!wav.empty()) {
            Normalize(c, kClipPeak);
            WriteWav(wav + "/" + name + ".wav", c);
        }
    };
    // For one-shots: their ends are faded. A loop sent through here would dip to silence at its
    // seam.
    auto emit = [&](const char* name, const Clip& c, float quality = 0.35f) { write(name, c, quality, false); };
    auto emitLoop = [&](const char* name, const Clip& c) { write(name, c, 0.35f, true); };

    // Engines: small hatch, family sedan, pickup truck, sports coupe; and the traffic's
    // delivery van and city bus.
    emitLoop("engine_small", Engine({56.0f, 0.25f, 0.35f, 900, 0.05f, 11}));
    emitLoop("engine_sedan", Engine({44.0f, 0.4f, 0.25f, 700, 0.04f, 12}));
    emitLoop("engine_truck", Engine({31.0f, 0.7f, 0.2f, 480, 0.06f, 13}));
    emitLoop("engine_sport", Engine({78.0f, 0.3f, 0.55f, 1500, 0.07f, 14}));
    emitLoop("engine_van", Engine({38.0f, 0.5f, 0.22f, 600, 0.07f, 15}));
    emitLoop("engine_bus", Engine({25.0f, 0.8f, 0.16f, 400, 0.09f, 16}));
    emitLoop("wind_loop", Wind());
    emitLoop("nitro_loop", NitroLoop());
    emitLoop("fly_loop", FlyLoop());

    // Horns: a tap and an angry blast per kind of car.
    emit("horn_small_tap", Horn(466, 587, 0.22f, 3200));
    // Three honks in 0.9 seconds, so a blast is a quick series where the tap is a single one.
    emit("horn_small_angry", Horn(466, 587, 0.9f, 3600, 3));
    emit("horn_sedan_tap", Horn(370, 466, 0.28f, 2600));
    emit("horn_sedan_angry", Horn(370, 466, 1.0f, 2800, 2));
    emit("horn_truck_tap", Horn(220, 277, 0.35f, 1800));
    emit("horn_truck_angry", Horn(220, 277, 1.2f, 2000, 2));
    emit("horn_sport_tap", Horn(554, 698, 0.2f, 4200));
    emit("horn_sport_angry", Horn(554, 698, 0.8f, 4500, 4));
    emit("horn_van_tap", Horn(311, 392, 0.3f, 2400));
    emit("horn_van_angry", Horn(311, 392, 1.0f, 2600, 2));
    emit("horn_bus_tap", Horn(165, 208, 0.45f, 1500));
    emit("horn_bus_angry", Horn(165, 208, 1.4f, 1700, 2));

    // Interface.
    emit("ui_click", Click());
    emit("ui_click_2", Click(1550.0f));
    emit("ui_back", Blip(900, 520, 0.09f, 0.6f));
    // The lambda is called on the spot and hands over the finished mix; the last Normalize evens
    // out the peak that Add raised.
    emit("ui_panel_open", [] {
        Clip c = Whoosh(0.28f, 500, 3500, 21, 0.9f);
        Add(c, Bell(Note(19), 0.35f, {{1, 1}, {2, 0.3f}}, 0.12f), 0.12f, 0.5f);
        Normalize(c, 0.7f);
        return c;
    }());
    emit("ui_panel_close", Whoosh(0.22f, 3000, 450, 22, 0.9f));
    emit("ui_swipe", Whoosh(0.18f, 800, 2600, 23, 1.5f));
    // C, E, G, C, G going up, a bright major chord.
    emit("ui_purchase", Arpeggio({3, 7, 10, 15, 22}, 0.06f, 0.6f));
    emit("ui_select", Arpeggio({10, 15}, 0.07f, 0.35f));
    emit("ui_denied", Buzz(140, 2, 0.09f));
    emit("ui_claim", [] {
        Clip c = Arpeggio({3, 7, 10, 15, 19, 22, 27}, 0.055f, 0.7f);
        Add(c, Shimmer(2000, 4000, 0.6f, false, 31), 0.3f, 0.25f);
        Normalize(c, 0.8f);
        return c;
    }());
    emit("ui_repair", Ratchet(4, 0.07f));
    emit("ui_pause", Blip(700, 420, 0.14f, 0.8f));
    emit("ui_resume", Blip(420, 760, 0.14f, 0.8f));
    emit("ui_toggle", Blip(1200, 1500, 0.05f, 0.9f));
    emit("ui_revive_panel", Shimmer(300, 900, 0.9f, true, 32));
    // C, G, E flat, C going down, a minor chord for the loss.
    emit("ui_game_over", Arpeggio({3, -2, -6, -9}, 0.2f, 0.9f));
    emit("ui_tutorial", Bell(Note(22), 0.6f, {{1, 1}, {2.0f, 0.4f}, {3.01f, 0.15f}}, 0.25f));

    // Run.
    emit("coin", [] {
        // Two bells, the second higher and 45 ms later, heard as one bright ring.
        Clip c = Bell(Note(14), 0.35f, {{1, 1}, {1.5f, 0.5f}, {3, 0.15f}}, 0.12f);
        Add(c, Bell(Note(19), 0.3f, {{1, 0.8f}, {2, 0.2f}}, 0.1f), 0.045f, 0.8f);
        Normalize(c, 0.75f);
        return c;
    }());
    // Ratios that are not whole numbers make it clink like metal and not ring like a note.
    emit("nut", Bell(Note(8), 0.3f, {{1, 1}, {2.41f, 0.6f}, {3.93f, 0.4f}, {5.4f, 0.2f}}, 0.07f));
    emit("gate", [] {
        Clip c = Whoosh(0.35f, 600, 2400, 41, 1.0f);
        Add(c, Arpeggio({15, 22}, 0.05f, 0.35f), 0.05f, 0.6f);
        Normalize(c, 0.8f);
        return c;
    }());
    emit("points", Blip(880, 1320, 0.08f, 0.7f));
    emit("near_miss", Whoosh(0.45f, 2400, 500, 42, 2.0f));
    emit("near_miss_2", Whoosh(0.4f, 3000, 650, 52, 2.4f));
    emit("crash", Crash());
    // The same recipe with other noise and lower metal, so two crashes in a row differ.
    emit("crash_2", Crash(987, 0.83f));
    emit("nitro_start", [] {
        Clip c = Whoosh(0.6f, 300, 4000, 43, 0.7f);
        Add(c, Thud(70, 0.3f, 44), 0.0f, 0.6f);
        Normalize(c, 0.85f);
        return c;
    }());
    emit("nitro_whoosh", NitroWhoosh());
    emit("shield_up", Shimmer(400, 1200, 0.6f, true, 45));
    emit("shield_down", Shimmer(1000, 350, 0.5f, false, 46));
    emit("shield_break", Shatter());
    emit("revive_hit", [] {
        Clip c = Thud(55, 0.8f, 47);
        Add(c, Shimmer(500, 1600, 0.8f, false, 48), 0.05f, 0.5f);
        Normalize(c, 0.85f);
        return c;
    }());
    emit("fly_takeoff", Whoosh(0.8f, 200, 3000, 49, 0.8f));
    emit("fly_land", Thud(80, 0.4f, 50));
    emit("fly_empty", Sputter());

    // Drivers: short vocal phrases, a few voices (pitch) and moods.
    emit("voice_hey", Voice({{kE, 0.12f, 190, 230, true}, {kI, 0.22f, 240, 170, false}}, 61));
    emit("voice_whoa", Voice({{kU, 0.12f, 140, 180, false}, {kO, 0.35f, 185, 120, false}}, 62));
    emit("voice_watch_it", Voice({{kO, 0.12f, 210, 220, false}, {kI, 0.1f, 230, 240, true},
                                  {kI, 0.1f, 250, 250, true}, {kI, 0.22f, 260, 180, false}}, 63));
    emit("voice_come_on", Voice({{kU, 0.14f, 120, 130, true}, {kO, 0.12f, 135, 140, false},
                                 {kA, 0.3f, 150, 105, false}}, 64));
    emit("voice_what", Voice({{kU, 0.08f, 200, 220, false}, {kA, 0.3f, 230, 320, false}}, 65));

    // Music: two calm menu pieces, two driving run pieces.
    emit("music_menu_1", Music({96, 12, {0, -4, 3, -2}, {true, false, false, false},
                                {0, -99, 7, -99, 12, -99, 7, 3, -99, -99, 5, -99, 3, -99, 0, -99,
                                 0, -99, 7, -99, 10, -99, 12, -99, 15, -99, 12, -99, 10, 7, -99, -99},
                                0.12f, false, 71}), 0.15f);
    emit("music_menu_2", Music({88, 12, {5, 0, 7, 3}, {false, false, false, true},
                                {12, -99, -99, 7, -99, -99, 4, -99, 7, -99, -99, 12, -99, 16, -99, -99,
                                 14, -99, -99, 12, -99, -99, 7, -99, 4, -99, 7, -99, 2, -99, -99, -99},
                                0.1f, false, 72}), 0.15f);
    // A faster pulse with no swing: 12 bars at 128 bpm last 22.5 seconds.
    emit("music_run_1", Music({128, 12, {0, 0, -4, -2}, {true, true, false, false},
                               {0, 12, 7, 12, 3, 12, 7, 12, 0, 12, 7, 12, 5, 12, 3, 12,
                                0, 12, 7, 12, 3, 15, 12, 10, 7, 10, 12, 15, 19, 15, 12, 10},
                               0.0f, true, 73}), 0.15f);
    emit("music_run_2", Music({136, 12, {3, -2, 0, -4}, {false, false, true, false},
                               {0, -99, 7, 0, -99, 7, 12, -99, 10, -99, 7, -99, 5, 7, -99, 3,
                                0, -99, 7, 0, -99, 7, 12, 15, 17, 15, 12, -99, 10, 12, -99, 7},
                               0.0f, true, 74}), 0.15f);
    // Failed Ogg files give exit code 1, so a script can tell; wrong usage gives 2.
    return failures ? 1 : 0;
}
