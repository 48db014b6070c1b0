#pragma once
// The page around the game when it runs in a browser: what it tells us about the device,
// and the browser-owned storage behind the data folder. Only built for the web.
#include <string>

namespace rl::WebPage {

// Starts writing the data folder back to the browser's storage (IndexedDB). A sync already
// under way finishes first and the next one follows it, so the last save always lands.
void PersistDataFolder();
// The graphics device behind WebGL: the unmasked renderer where the browser tells it,
// else WebGL's own renderer string. Empty without a context.
std::string RendererName();
// navigator.deviceMemory in MB (browsers round it and cap it at 8 GB); 0 when not told.
int DeviceMemoryMB();
// A phone or tablet browser (a touch-first device), as the user agent says.
bool Mobile();

}  // namespace rl::WebPage
