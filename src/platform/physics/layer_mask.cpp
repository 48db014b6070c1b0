/*
 * Keeps one table of 32 layer names and converts between names, indices and masks by searching it.
 * Names stay unique because SetLayerName refuses one already in use, and the built-in slots can be
 * neither renamed nor reset.
 */
#include "platform/physics/layer_mask.h"

#include <array>

#include "platform/core/log.h"

namespace rl {

namespace {
std::array<std::string, LayerMask::kLayerCount>& Names() {
    // Built on first use; slot 3 and slots 6 to 31 start unnamed.
    static std::array<std::string, LayerMask::kLayerCount> names = [] {
        std::array<std::string, LayerMask::kLayerCount> n;
        n[0] = "Default";
        n[1] = "TransparentFX";
        n[2] = "Ignore Raycast";
        n[4] = "Water";
        n[5] = "UI";
        return n;
    }();
    return names;
}
bool BuiltIn(int layer) { return layer == 0 || layer == 1 || layer == 2 || layer == 4 || layer == 5; }
}  // namespace

int LayerMask::GetMask(std::initializer_list<std::string_view> layerNames) {
    int mask = 0;
    for (std::string_view n : layerNames) {
        int l = NameToLayer(n);
        // Default and UI give 1 | 32 = 33; the unsigned shift keeps layer 31 valid.
        if (l >= 0) mask |= static_cast<int>(1u << l);
    }
    return mask;
}

int LayerMask::NameToLayer(std::string_view layerName) {
    // Unnamed slots hold empty strings, so without this test an empty name would match the first
    // of them.
    if (layerName.empty()) return -1;
    auto& names = Names();
    for (int i = 0; i < kLayerCount; ++i)
        if (names[static_cast<size_t>(i)] == layerName) return i;
    return -1;
}

const std::string& LayerMask::LayerToName(int layer) {
    static const std::string empty;
    if (layer < 0 || layer >= kLayerCount) return empty;
    return Names()[static_cast<size_t>(layer)];
}

bool LayerMask::SetLayerName(int layer, std::string_view layerName) {
    if (layer < 0 || layer >= kLayerCount || BuiltIn(layer)) {
        Log::Warning("LayerMask: layer " + std::to_string(layer) + " cannot be renamed");
        return false;
    }
    // An empty name finds no layer here and so clears the slot; giving a layer its own name again
    // is accepted.
    int existing = NameToLayer(layerName);
    if (existing >= 0 && existing != layer) {
        Log::Warning("LayerMask: the name \"" + std::string(layerName) + "\" is already layer " + std::to_string(existing));
        return false;
    }
    Names()[static_cast<size_t>(layer)] = std::string(layerName);
    return true;
}

void LayerMask::ResetNames() {
    auto& names = Names();
    for (int i = 0; i < kLayerCount; ++i)
        if (!BuiltIn(i)) names[static_cast<size_t>(i)].clear();
}

}  // namespace rl
