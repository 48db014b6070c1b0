#pragma once
// The pointer from a component to its body or collider in the physics world. A copied
// component (Instantiate) starts unregistered, so the slot never copies its pointer.
namespace rl::detail {

template <class T>
struct ProxySlot {
    T* p = nullptr;
    ProxySlot() = default;
    ProxySlot(const ProxySlot&) {}
    ProxySlot& operator=(const ProxySlot&) { return *this; }
};

}  // namespace rl::detail
