#pragma once
// The window and its OpenGL ES 3 context for the GL renderer: opening them (a visible
// window, or a hidden one offscreen), whether the frame goes straight into the window's
// buffer, following the window's size, presenting with the frame-rate pacing, and the end
// of a frame (waited for when timed, otherwise at most one frame queued). Internal to
// the GL renderer.
#include <SDL.h>

#include <string>

#include "platform/render/frame_pacer.h"
#include "platform/render/gl_api.h"

namespace rl {

struct AppOptions;

class GlContext {
public:
    GlContext() = default;
    GlContext(const GlContext&) = delete;
    GlContext& operator=(const GlContext&) = delete;

    // Opens the window and context and sets the screen's size; false with the reason.
    bool Open(const AppOptions& options, bool hidden, std::string& error);
    // Deletes the context and closes the window (GL objects must be gone by then).
    void Close();
    bool isOpen() const { return context_ != nullptr; }
    bool wasOpened() const { return context_ || window_ || videoInit_; }
    void MakeCurrent() { SDL_GL_MakeCurrent(window_, context_); }

    // Resizes follow the window; F11 toggles full screen. True when the event was its own.
    bool OnEvent(const SDL_Event& ev);

    // Shows the finished frame: copied from `finalFbo` (sized w x h) unless drawn straight
    // into the window, then paced and swapped. Nothing offscreen.
    void Present(GLuint finalFbo, int w, int h);
    // The frame's commands are done with: waited for when frames are timed, else fenced.
    void EndFrame();

    bool presents() const { return present_; }
    bool direct() const { return direct_; }  // the window's buffer is the frame's final target
    bool softwareRasteriser() const { return softwareRasteriser_; }
    bool waitsForFrames() const { return waitForFrames_; }
    const std::string& device() const { return device_; }

private:
    void Pace();

    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    bool videoInit_ = false;
    bool present_ = true;
    bool direct_ = false;
    bool waitForFrames_ = false;
    bool softwareRasteriser_ = false;
    bool vsync_ = false;
    int refreshRate_ = 0;
    bool pace_ = false;  // real-time play in a window: frames no faster than the target
    FramePacer pacer_;
    GLsync inFlight_ = nullptr;  // the last frame's fence, when frames are not waited for one by one
    std::string device_;
};

}  // namespace rl
