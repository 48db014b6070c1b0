// The decoder alone, without the engine: the few engine calls its source file makes.
#include <string_view>

#include "platform/audio/audio_module.h"
#include "platform/core/log.h"
#include "platform/storage/files.h"
#include "platform/storage/resources.h"

namespace rl {
void AudioModule::ClipCreated(const AudioClip&) {}
void AudioModule::ClipDestroyed(const AudioClip*) {}
void Log::Warning(std::string_view) {}
bool Files::ReadAsset(const std::string&, std::string&) { return false; }
const std::string& Resources::AssetsDir() {
    static const std::string dir = ".";
    return dir;
}
}  // namespace rl
