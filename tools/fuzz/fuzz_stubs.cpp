// The decoder alone, without the engine: the few engine calls its source file makes.
#include <string_view>

#include "platform/audio/audio_module.h"
#include "platform/core/log.h"
#include "platform/storage/resources.h"

namespace rl {
void AudioModule::ClipDestroyed(const AudioClip*) {}
void Log::Warning(std::string_view) {}
const std::string& Resources::AssetsDir() {
    static const std::string dir = ".";
    return dir;
}
}  // namespace rl
