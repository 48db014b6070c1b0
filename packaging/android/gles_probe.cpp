// Two small checks for the ES 3.0-only render test (check-es30.sh):
//   gles_probe version          opens an offscreen OpenGL ES 3.0 context as the game does and
//                               prints the version the driver gives it
//   gles_probe compare A B      compares two pictures of the same frame; fails when they differ
//                               beyond what rounding in a driver can explain
#include <SDL.h>
#include <epoxy/gl.h>

#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int Version() {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "no video: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_Window* window = SDL_CreateWindow("probe", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context) {
        std::fprintf(stderr, "no OpenGL ES 3.0 context: %s\n", SDL_GetError());
        return 1;
    }
    std::printf("%s\n%s\n", reinterpret_cast<const char*>(glGetString(GL_VERSION)),
                reinterpret_cast<const char*>(glGetString(GL_SHADING_LANGUAGE_VERSION)));
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}

int Compare(const char* a, const char* b) {
    int wa, ha, wb, hb, n;
    unsigned char* pa = stbi_load(a, &wa, &ha, &n, 4);
    unsigned char* pb = stbi_load(b, &wb, &hb, &n, 4);
    int status = 1;
    if (!pa || !pb) {
        std::fprintf(stderr, "cannot read %s\n", pa ? b : a);
    } else if (wa != wb || ha != hb) {
        std::fprintf(stderr, "sizes differ: %dx%d and %dx%d\n", wa, ha, wb, hb);
    } else {
        // Same scene, same driver, same seed and frame: only rounding may differ.
        long pixels = static_cast<long>(wa) * ha, off = 0;
        int worst = 0;
        for (long i = 0; i < pixels; ++i) {
            int d = 0;
            for (int c = 0; c < 4; ++c) d = std::max(d, std::abs(pa[i * 4 + c] - pb[i * 4 + c]));
            worst = std::max(worst, d);
            if (d > 8) ++off;
        }
        double share = static_cast<double>(off) / static_cast<double>(pixels);
        std::printf("%ld of %ld pixels differ by more than 8 (%.3f %%), largest difference %d\n", off, pixels,
                    share * 100.0, worst);
        status = share <= 0.001 ? 0 : 1;
    }
    stbi_image_free(pa);
    stbi_image_free(pb);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "version") == 0) return Version();
    if (argc == 4 && std::strcmp(argv[1], "compare") == 0) return Compare(argv[2], argv[3]);
    std::fprintf(stderr, "usage: %s version | compare A.png B.png\n", argv[0]);
    return 2;
}
