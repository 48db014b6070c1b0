#pragma once
// Process-wide facts the game may ask about: screen size, whether a window exists,
// and extra lines for the --stats report.
#include <functional>
#include <string>
#include <vector>

namespace rl {

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
};

class Screen {
public:
    static int width() { return width_; }
    static int height() { return height_; }
    // The part of the screen free of notches and bars, in pixels, origin bottom left.
    static Rect safeArea() { return hasSafeArea_ ? safeArea_ : Rect{0, 0, float(width_), float(height_)}; }
    static void SetSize(int w, int h) {
        width_ = w;
        height_ = h;
    }
    static void SetSafeArea(const Rect& r) {
        safeArea_ = r;
        hasSafeArea_ = true;
    }
    static void ClearSafeArea() { hasSafeArea_ = false; }

private:
    static inline int width_ = 540;
    static inline int height_ = 960;
    static inline Rect safeArea_{};
    static inline bool hasSafeArea_ = false;
};

class Application {
public:
    static bool isHeadless() { return headless_; }
    static void SetHeadless(bool h) { headless_ = h; }
    static std::string version() { return ROADLOOM_VERSION; }
    // Modules add lines to the --stats report at exit (draw calls, physics time...).
    static void AddStatsReporter(std::function<std::string()> reporter) { Reporters().push_back(std::move(reporter)); }
    static std::vector<std::function<std::string()>>& Reporters() {
        static std::vector<std::function<std::string()>> r;
        return r;
    }

private:
    static inline bool headless_ = false;
};

}  // namespace rl
