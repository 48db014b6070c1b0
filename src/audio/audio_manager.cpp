#include "audio/audio_manager.h"

namespace rl {

namespace {
std::vector<CuePlay>& Plays() {
    static std::vector<CuePlay> p = [] {
        std::vector<CuePlay> v;
        v.reserve(64);
        return v;
    }();
    return p;
}
}  // namespace

void AudioManager::Play(SoundCue cue, float pitch, float volume) {
    auto& p = Plays();
    if (p.size() == p.capacity()) p.erase(p.begin(), p.begin() + static_cast<long>(p.size() / 2));
    p.push_back({cue, pitch, volume});
}

const std::vector<CuePlay>& AudioManager::RecentPlays() { return Plays(); }
void AudioManager::ResetForTests() { Plays().clear(); }

}  // namespace rl
