#pragma once
// Plays sound cues. Until the audio library is loaded, plays are only remembered
// (the last ones, for tests); nothing is heard.
#include <vector>

#include "audio/sound_cue.h"

namespace rl {

struct CuePlay {
    SoundCue cue;
    float pitch;
    float volume;
};

class AudioManager {
public:
    static void Play(SoundCue cue, float pitch = 1.0f, float volume = 1.0f);
    static const std::vector<CuePlay>& RecentPlays();
    static void ResetForTests();
};

}  // namespace rl
