#pragma once

namespace rl {

// The nitro hold button. Until it exists on screen it owns no finger.
class NitroButton {
public:
    static bool OwnsTouch(int /*fingerId*/) { return false; }
};

}  // namespace rl
