// The browser side of the web build: storage sync, device facts, the safe area, a hidden
// tab as the app going to the background, and telling the page the first frame is drawn.
#ifdef __EMSCRIPTEN__
#include "platform/device/web_page.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include "platform/core/app.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/device/backends.h"

namespace rl {

namespace {

// FS.syncfs runs asynchronously; at most one runs at a time, and a request made while one
// runs is folded into a single follow-up. Module.roadloomStorage counts the finished ones
// (the page's tests wait on it).
EM_JS(void, rl_persist_data_folder, (), {
    var s = Module.roadloomStorage || (Module.roadloomStorage = {busy : false, again : false, synced : 0, failed : 0});
    if (s.busy) {
        s.again = true;
        return;
    }
    s.busy = true;
    var run = function() {
        FS.syncfs(false, function(err) {
            if (err) {
                s.failed++;
                console.warn('Roadloom: the browser refused to store the saved game (' + err + ')');
            }
            if (s.again) {
                s.again = false;
                run();
            } else {
                s.busy = false;
                s.synced++;
            }
        });
    };
    run();
});

EM_JS(int, rl_webgl_renderer, (char* out, int size), {
    var gl = Module.ctx;
    if (!gl) return 0;
    var name = "";
    var info = gl.getExtension('WEBGL_debug_renderer_info');
    if (info) name = gl.getParameter(info.UNMASKED_RENDERER_WEBGL) || "";
    if (!name) name = gl.getParameter(gl.RENDERER) || "";
    stringToUTF8(String(name), out, size);
    return 1;
});

EM_JS(int, rl_device_memory_mb, (), {
    var gb = typeof navigator !== 'undefined' ? navigator.deviceMemory : 0;
    return gb > 0 ? Math.round(gb * 1024) : 0;
});

EM_JS(int, rl_mobile, (), {
    if (typeof navigator === 'undefined') return 0;
    if (navigator.userAgentData && typeof navigator.userAgentData.mobile === 'boolean')
        return navigator.userAgentData.mobile ? 1 : 0;
    return /Android|iPhone|iPad|iPod|Mobile/i.test(navigator.userAgent || "") ? 1 : 0;
});

// The safe-area insets in canvas pixels (left, top, right, bottom) from CSS env() on a probe
// element; 0 when the page has no canvas yet.
EM_JS(int, rl_safe_area_insets, (int* out), {
    var canvas = Module.canvas;
    if (!canvas || !canvas.clientWidth) return 0;
    var probe = document.getElementById('roadloom-safe-area');
    if (!probe) {
        probe = document.createElement('div');
        probe.id = 'roadloom-safe-area';
        probe.style.cssText = 'position:fixed;visibility:hidden;pointer-events:none;' +
                              'padding:env(safe-area-inset-top) env(safe-area-inset-right) ' +
                              'env(safe-area-inset-bottom) env(safe-area-inset-left)';
        document.body.appendChild(probe);
    }
    var cs = getComputedStyle(probe);
    var scale = canvas.width / canvas.clientWidth;
    var px = function(v) { return Math.round((parseFloat(v) || 0) * scale); };
    HEAP32[(out >> 2) + 0] = px(cs.paddingLeft);
    HEAP32[(out >> 2) + 1] = px(cs.paddingTop);
    HEAP32[(out >> 2) + 2] = px(cs.paddingRight);
    HEAP32[(out >> 2) + 3] = px(cs.paddingBottom);
    return 1;
});

EM_JS(void, rl_first_frame_drawn, (), {
    if (typeof Module.onFirstFrame === 'function') Module.onFirstFrame();
});

// The frames drawn so far, for the page's own measurements.
EM_JS(void, rl_frame_drawn, (int frames), { Module.roadloomFrames = frames; });

// A hidden tab is an app sent to the background: the browser stops its animation frames,
// so the pause (and the saves it makes) runs here, at once, not in the next frame.
EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    Log::Info(e->hidden ? "The page is hidden: the game pauses" : "The page is shown again: the game goes on");
    Engine::SetApplicationPaused(e->hidden != 0);
    return EM_FALSE;
}

class WebPageModule final : public EngineModule {
public:
    WebPageModule() { emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, OnVisibility); }
    ~WebPageModule() override { emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, nullptr); }
    const char* ModuleName() const override { return "web page"; }

    void BeginFrame() override {
        // The insets change with the viewport (a turn of the phone): read them again then.
        if (Screen::width() == lastW_ && Screen::height() == lastH_) return;
        lastW_ = Screen::width();
        lastH_ = Screen::height();
        int in[4] = {0, 0, 0, 0};
        if (!rl_safe_area_insets(in)) return;
        if (in[0] == 0 && in[1] == 0 && in[2] == 0 && in[3] == 0) {
            Screen::ClearSafeArea();
            return;
        }
        Screen::SetSafeArea(Rect{float(in[0]), float(in[3]), float(lastW_ - in[0] - in[2]), float(lastH_ - in[1] - in[3])});
    }
    void EndFrame() override {
        rl_frame_drawn(++frames_);
        // Files written in place (the analytics queue appends) reach the browser's storage
        // with the next save or within a few seconds; IDBFS writes only what changed.
        if (frames_ % 300 == 0) WebPage::PersistDataFolder();
        if (!firstFrame_) return;
        firstFrame_ = false;
        rl_first_frame_drawn();
    }

private:
    int lastW_ = -1, lastH_ = -1;
    bool firstFrame_ = true;
    int frames_ = 0;
};

std::unique_ptr<EngineModule> CreateWebPage(const AppOptions& o, std::string&) {
    if (o.headless) return nullptr;
    return std::make_unique<WebPageModule>();
}

}  // namespace

// After the renderer: the first frame is told to the page once it has been drawn.
RL_REGISTER_BACKEND(95, "web page", CreateWebPage);

void WebPage::PersistDataFolder() { rl_persist_data_folder(); }

std::string WebPage::RendererName() {
    char name[256] = {0};
    return rl_webgl_renderer(name, sizeof name) ? std::string(name) : std::string();
}

int WebPage::DeviceMemoryMB() { return rl_device_memory_mb(); }
bool WebPage::Mobile() { return rl_mobile() != 0; }

}  // namespace rl
#endif
