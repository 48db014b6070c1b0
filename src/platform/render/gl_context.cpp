#include "platform/render/gl_context.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>

#ifdef __EMSCRIPTEN__
#include "platform/device/web_page.h"
#endif
#include "platform/core/app.h"
#include "platform/core/app_options.h"
#include "platform/render/render_stats.h"

namespace rl {

bool GlContext::Open(const AppOptions& options, bool hidden, std::string& error) {
    const char* noDisplay = "no display found; run with --headless to play without a window";
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    bool askedOffscreen = asked && std::strcmp(asked, "offscreen") == 0;
#if defined(__linux__) && !defined(__ANDROID__)
    // Without a display server SDL would probe, print noise and fall back to an invisible window.
    if (!hidden && (!asked || !*asked) && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        error = noDisplay;
        return false;
    }
#endif
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("no display available (") + SDL_GetError() + "); run with --headless to play without a window";
        return false;
    }
    videoInit_ = true;
    // The GL driver stays loaded for the life of the process: unloading it between
    // renderers (tests make many) drops what it still holds and reads as leaks.
    static bool driverPinned = false;
    if (!driverPinned && SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
        driverPinned = true;
        SDL_GL_LoadLibrary(nullptr);
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    bool offscreen = driver && std::strcmp(driver, "offscreen") == 0;
    if (offscreen && !askedOffscreen && !hidden) {
        error = noDisplay;
        return false;
    }
    present_ = !offscreen;
    // In a window the frame is drawn straight into the window's own buffer (with a depth
    // buffer of its own when the 3-D view is drawn there too): a copy of the whole screen
    // less each frame. A picture asked for at exit needs a frame that outlives the swap.
    direct_ = present_ && options.screenshot.empty();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, direct_ ? 24 : 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    int w = std::max(16, options.width), h = std::max(16, options.height);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (hidden || offscreen) flags |= SDL_WINDOW_HIDDEN;
    window_ = SDL_CreateWindow("Roadloom", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!window_) {
        error = std::string("cannot open a window (") + SDL_GetError() + "); run with --headless to play without a window";
        return false;
    }
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        error = std::string("cannot create an OpenGL ES 3 context (") + SDL_GetError() + ")";
        return false;
    }
    SDL_GL_MakeCurrent(window_, context_);
#ifndef __EMSCRIPTEN__  // a page only ever gets WebGL 2, which is OpenGL ES 3.0
    if (epoxy_is_desktop_gl() || epoxy_gl_version() < 30) {
        error = "the graphics driver offers no OpenGL ES 3.0";
        return false;
    }
#endif
    int depthBits = 0;
    if (direct_ && (SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &depthBits) != 0 || depthBits < 16)) direct_ = false;
    if (present_) {
        // vsync; offscreen there is nothing to wait for
        vsync_ = SDL_GL_SetSwapInterval(1) == 0;
        SDL_DisplayMode mode{};
        if (SDL_GetCurrentDisplayMode(0, &mode) == 0) refreshRate_ = mode.refresh_rate;
    }
    waitForFrames_ = options.stats;
    pace_ = present_ && options.fixedDt <= 0.0f;
#ifdef __EMSCRIPTEN__
    // The browser paces the frames itself (animation frames), and WebGL masks the device's
    // name behind its own renderer string unless asked through its extension.
    pace_ = false;
    device_ = WebPage::RendererName();
#else
    device_ = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
#endif
    for (const char* soft : {"llvmpipe", "softpipe", "SwiftShader", "swrast"})
        if (device_.find(soft) != std::string::npos) softwareRasteriser_ = true;

    int dw = w, dh = h;
    if (present_) SDL_GL_GetDrawableSize(window_, &dw, &dh);
    Screen::SetSize(dw, dh);
    return true;
}

void GlContext::Close() {
    if (context_) {
        SDL_GL_MakeCurrent(window_, context_);
        if (inFlight_) glDeleteSync(inFlight_);
        inFlight_ = nullptr;
        SDL_GL_DeleteContext(context_);
        context_ = nullptr;
    }
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    if (videoInit_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    videoInit_ = false;
}

bool GlContext::OnEvent(const SDL_Event& ev) {
    if (ev.type == SDL_WINDOWEVENT && window_ && ev.window.windowID == SDL_GetWindowID(window_)) {
        if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || ev.window.event == SDL_WINDOWEVENT_RESIZED) {
            int dw = 0, dh = 0;
            SDL_GL_GetDrawableSize(window_, &dw, &dh);
            if (dw > 0 && dh > 0) Screen::SetSize(dw, dh);
        }
        return true;
    }
    if (ev.type == SDL_KEYDOWN && !ev.key.repeat && ev.key.keysym.sym == SDLK_F11 && window_) {
        bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
        SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        return true;
    }
    return false;
}

void GlContext::Pace() {
    const int target = FramePacer::targetFrameRate;
    if (!pace_ || target <= 0) return;
    if (vsync_ && refreshRate_ > 0 && std::abs(refreshRate_ - target) <= 1) return;  // vsync holds it already
    double wait = pacer_.WaitBefore(WallSeconds(), target);
    if (wait > 0.0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
}

void GlContext::Present(GLuint finalFbo, int w, int h) {
    if (!present_) return;
    if (!direct_) {
        int dw = w, dh = h;
        SDL_GL_GetDrawableSize(window_, &dw, &dh);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, finalFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, w, h, 0, 0, dw, dh, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    }
    Pace();
    SDL_GL_SwapWindow(window_);
}

void GlContext::EndFrame() {
    // Without this an offscreen frame "ends" when its commands are queued, long before
    // the rasteriser has drawn it, and the frame times in --stats would mean nothing.
    if (waitForFrames_) {
        glFinish();
    } else if (kWebGl) {
        // The browser takes the frame when this animation frame returns; WebGL allows no
        // waiting on a fence.
    } else {
        // Otherwise at most one frame waits to be drawn while the next is made. Offscreen
        // nothing else holds the game back (no swap to wait for), and a software
        // rasteriser keeps every queued frame's commands: a few hundred megabytes.
        if (inFlight_) {
            glClientWaitSync(inFlight_, GL_SYNC_FLUSH_COMMANDS_BIT, 2000000000ull);
            glDeleteSync(inFlight_);
        }
        inFlight_ = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
        glFlush();
    }
}

}  // namespace rl
