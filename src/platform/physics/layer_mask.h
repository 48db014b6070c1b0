#pragma once
// Named layers and bit masks of layers (32 layers; bit i is layer i).
#include <initializer_list>
#include <string>
#include <string_view>

namespace rl {

struct LayerMask {
    static constexpr int kLayerCount = 32;

    int value = 0;
    LayerMask() = default;
    constexpr LayerMask(int v) : value(v) {}
    constexpr operator int() const { return value; }

    // Mask of the named layers; unknown names are skipped.
    static int GetMask(std::initializer_list<std::string_view> layerNames);
    template <class... Names>
    static int GetMask(Names... layerNames) { return GetMask({std::string_view(layerNames)...}); }
    // Layer index of a name, or -1.
    static int NameToLayer(std::string_view layerName);
    // Name of a layer, or "" for an unnamed or out-of-range layer.
    static const std::string& LayerToName(int layer);
    // Names a layer for the game (the built-in ones 0, 1, 2, 4 and 5 are fixed). False if refused.
    static bool SetLayerName(int layer, std::string_view layerName);
    // Back to the built-in names only.
    static void ResetNames();
};

}  // namespace rl
