#pragma once
// Who drives the frames: a plain loop on a desktop; in a browser the page's animation
// frames, since a page that never returns to the browser never draws.
#include <functional>

namespace rl::MainLoop {

// Calls frame() once per frame until it returns false, then done() once. On a desktop this
// returns after done(); in a browser it returns at once and the frames follow, so what
// frame() and done() use must outlive the caller (not on its stack).
void Run(std::function<bool()> frame, std::function<void()> done);
// False in a browser: Run returns before the first frame.
bool ReturnsAfterTheLastFrame();

}  // namespace rl::MainLoop
