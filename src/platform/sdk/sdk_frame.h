#pragma once
// The SDKs' per-frame work (delivering queued callbacks, advancing their own timers) runs
// at the start of each frame, before any component updates.
#include <functional>

namespace rl {

void AddSdkFrameHook(const void* owner, std::function<void()> hook);
void RemoveSdkFrameHook(const void* owner);

}  // namespace rl
