// libFuzzer entry for the clip decoder: any bytes must give a clip or an error, never a
// crash, a hang or a runaway allocation. Built and run by tools/fuzz/run_clip_fuzz.sh.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/audio/audio_clip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    auto clip = rl::AudioClip::DecodeOgg("fuzz", data, size, error);
    if (!clip && error.empty()) __builtin_trap();  // a refusal always says why
    if (clip && (clip->channels() < 1 || clip->channels() > 2 || clip->data().empty())) __builtin_trap();
    return 0;
}
