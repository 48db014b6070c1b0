#include "platform/render/quality_settings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace rl {

namespace {

// Low is made for weak phones and software rasterisers: no multisampling, one hard
// shadow tap, the sun and point lights per vertex, textures at their nearest texel and the
// scene drawn at half the screen's size. (Filtering the road's texture cost a software
// rasteriser about a sixth of the frame; at the lower resolution its texels are a few pixels
// wide. Half size against 0.6 of it saves a tenth of the frame there and still reads well.)
// High keeps the soft shadow, highlights and a per-pixel lamp of a capable phone (the
// game has one lamp: every further per-pixel slot would be paid for on every pixel unused),
// and halos around the small lights; Low shows the lights' own colour without them.
std::vector<QualityLevel> BuiltIn() {
    return {
        {"Low", 0, ShadowTechnique::SingleTap, 512, 40.0f, 0, 0.5f, false, TextureFilter::Point, false, false},
        {"High", 4, ShadowTechnique::Soft, 2048, 45.0f, 1, 1.0f, true, TextureFilter::Trilinear, true, true},
    };
}

std::vector<QualityLevel>& Levels() {
    static std::vector<QualityLevel> levels = BuiltIn();
    return levels;
}

}  // namespace

const char* ShadowTechniqueName(ShadowTechnique t) {
    switch (t) {
        case ShadowTechnique::None: return "no shadows";
        case ShadowTechnique::SingleTap: return "single-tap shadows";
        case ShadowTechnique::Soft: return "soft shadows";
    }
    return "?";
}

std::string ShadowsDrawnSummary(const QualityLevel& level, ShadowTechnique drawn, int resolution, long framesWithMap, long frames) {
    char text[160];
    if (framesWithMap <= 0 || drawn == ShadowTechnique::None) {
        // The level's setting is only a ceiling: a sun without shadows, or nothing casting, draws no map.
        std::snprintf(text, sizeof text, "no shadow map drawn (the level allows %s at %d)", ShadowTechniqueName(level.shadows),
                      level.shadowResolution);
    } else {
        const double share = frames > 0 ? 100.0 * static_cast<double>(framesWithMap) / static_cast<double>(frames) : 0.0;
        std::snprintf(text, sizeof text, "%s at %d to %.0f m in %.0f%% of frames", ShadowTechniqueName(drawn), resolution,
                      static_cast<double>(level.shadowDistance), share);
    }
    return text;
}

const char* TextureFilterName(TextureFilter f) {
    switch (f) {
        case TextureFilter::Point: return "point-sampled";
        case TextureFilter::Bilinear: return "bilinear";
        case TextureFilter::Trilinear: return "trilinear";
    }
    return "?";
}

const std::vector<QualityLevel>& QualitySettings::levels() { return Levels(); }

std::vector<std::string> QualitySettings::names() {
    std::vector<std::string> n;
    for (const QualityLevel& l : Levels()) n.push_back(l.name);
    return n;
}

const QualityLevel& QualitySettings::current() { return Levels()[static_cast<size_t>(current_)]; }

void QualitySettings::SetQualityLevel(int index, bool /*applyExpensiveChanges*/) {
    if (index < 0 || static_cast<size_t>(index) >= Levels().size() || index == current_) return;
    current_ = index;
    ++version_;
}

void QualitySettings::SetLevelSettings(int index, const QualityLevel& level) {
    if (index < 0 || static_cast<size_t>(index) >= Levels().size()) return;
    Levels()[static_cast<size_t>(index)] = Clamped(level);
    ++version_;
}

void QualitySettings::Reset() {
    Levels() = BuiltIn();
    current_ = static_cast<int>(Levels().size()) - 1;
    ++version_;
}

QualityLevel QualitySettings::Clamped(const QualityLevel& in) {
    QualityLevel l = in;
    l.antiAliasing = l.antiAliasing >= 4 ? 4 : l.antiAliasing >= 2 ? 2 : 0;
    l.pixelLightCount = std::clamp(l.pixelLightCount, 0, 4);
    l.renderScale = std::isfinite(l.renderScale) ? std::clamp(l.renderScale, 0.25f, 1.0f) : 1.0f;
    l.shadowResolution = std::clamp(l.shadowResolution, 256, 4096);
    l.shadowDistance = std::isfinite(l.shadowDistance) ? std::clamp(l.shadowDistance, 1.0f, 1000.0f) : 60.0f;
    if (l.shadows < ShadowTechnique::None || l.shadows > ShadowTechnique::Soft) l.shadows = ShadowTechnique::SingleTap;
    if (l.textureFilter < TextureFilter::Point || l.textureFilter > TextureFilter::Trilinear) l.textureFilter = TextureFilter::Bilinear;
    return l;
}

}  // namespace rl
