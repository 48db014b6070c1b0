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
}
}  // namespace

void MainLoop::Run(std::function<bool()> frame, std::function<void()> done) {
    Current() = Loop{std::move(frame), std::move(done)};
    // 0: at the browser's own pace (requestAnimationFrame). Simulating an endless loop keeps
    // main's stack frame, and with it everything the callbacks refer to.
    emscripten_set_main_loop(BrowserFrame, 0, true);
}
#else
void MainLoop::Run(std::function<bool()> frame, std::function<void()> done) {
    while (frame()) {
    }
    done();
}
#endif

}  // namespace rl
