#pragma once
// A list of live components kept for the renderer to walk each frame. Each member
// remembers its slot, so leaving is constant time: the last member takes its place.
#include <vector>

namespace rl {

template <class T>
void SwapRegistryAdd(std::vector<T*>& list, T* self, int T::*slot) {
    if (self->*slot >= 0) return;
    self->*slot = static_cast<int>(list.size());
    list.push_back(self);
}

template <class T>
void SwapRegistryRemove(std::vector<T*>& list, T* self, int T::*slot) {
    const int index = self->*slot;
    if (index < 0) return;
    const size_t i = static_cast<size_t>(index);
    if (i < list.size() && list[i] == self) {
        list[i] = list.back();
        list[i]->*slot = index;
        list.pop_back();
    }
    self->*slot = -1;
}

}  // namespace rl
