// How headless chromium draws WebGL here: the machine has no GPU, so either chromium's own
// software Vulkan (SwiftShader) or ANGLE on the machine's Mesa (llvmpipe, through EGL), the
// same rasteriser the desktop build draws with offscreen. Chromium refuses a software GL
// driver for WebGL unless told to ignore its GPU block list.
"use strict";
function glArgs(which) {
  switch (which || "llvmpipe") {
    case "llvmpipe": return ["--enable-gpu", "--use-gl=angle", "--use-angle=gl-egl", "--ignore-gpu-blocklist"];
    case "swiftshader": return ["--disable-gpu", "--enable-unsafe-swiftshader", "--use-angle=swiftshader"];
    default: throw new Error("ROADLOOM_WEB_GL must be llvmpipe or swiftshader, not \"" + which + "\"");
  }
}
module.exports = { glArgs };
