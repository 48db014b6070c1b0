// Loads the game's phone library and runs it the way SDL's Android activity does: look up
// SDL_main by name and call it with the arguments. Exits with the game's own status.
#include <dlfcn.h>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s libmain.so [game arguments...]\n", argv[0]);
        return 2;
    }
    void* lib = dlopen(argv[1], RTLD_NOW | RTLD_GLOBAL);
    if (!lib) {
        std::fprintf(stderr, "cannot load %s: %s\n", argv[1], dlerror());
        return 1;
    }
    using Entry = int (*)(int, char**);
    auto entry = reinterpret_cast<Entry>(dlsym(lib, "SDL_main"));
    if (!entry) {
        std::fprintf(stderr, "%s has no SDL_main\n", argv[1]);
        return 1;
    }
    // The game sees its own name first, as it would from the activity.
    return entry(argc - 1, argv + 1);
}
