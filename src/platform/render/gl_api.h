#pragma once
// The OpenGL ES 3 entry points for the GL renderer's files: epoxy on the desktop and
// phones, the browser's own headers on the web.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

namespace rl {

// WebGL 2 is OpenGL ES 3.0 with a few rules of its own: no texture swizzle, no waiting on
// fences, no enabled vertex attribute without a buffer.
#ifdef __EMSCRIPTEN__
constexpr bool kWebGl = true;
#else
constexpr bool kWebGl = false;
#endif

}  // namespace rl
