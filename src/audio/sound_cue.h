#pragma once

namespace rl {

// The game's sound cues.
enum class SoundCue { Points };

}  // namespace rl
