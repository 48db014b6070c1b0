#include "platform/core/main_loop.h"

#include <utility>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace rl {

#ifdef __EMSCRIPTEN__
namespace {
struct Loop {
    std::function<bool()> frame;
    std::function<void()> done;
};
Loop& Current() {
    static Loop loop;
    return loop;
}
void BrowserFrame() {
    Loop& loop = Current();
    if (loop.frame()) return;
    emscripten_cancel_main_loop();
    loop.done();
    EM_ASM({ Module.roadloomEnded = true; });  // the page (and its tests) learn the game is over
}
}  // namespace

void MainLoop::Run(std::function<bool()> frame, std::function<void()> done) {
    Current() = Loop{std::move(frame), std::move(done)};
    // 0: at the browser's own pace (requestAnimationFrame). Not simulating an endless loop:
    // that throws through the caller, whose destructors would run under the frames' feet.
    emscripten_set_main_loop(BrowserFrame, 0, false);
}

bool MainLoop::ReturnsAfterTheLastFrame() { return false; }
#else
void MainLoop::Run(std::function<bool()> frame, std::function<void()> done) {
    while (frame()) {
    }
    done();
}

bool MainLoop::ReturnsAfterTheLastFrame() { return true; }
#endif

}  // namespace rl
