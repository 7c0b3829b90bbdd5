#pragma once
// OrvexEngine.LayerMask: one bit per layer 0 to 31; the names come from the engine's layer table.

#include "Platform/ManagedRuntime/ManagedObject.h"

#include <cstdint>

namespace OrvexEngine
{
struct LayerMask
{
    int32_t m_Mask;

    LayerMask() = default;
    constexpr LayerMask(int32_t mask) : m_Mask(mask) {}
    constexpr operator int32_t() const { return m_Mask; }

    int32_t get_value() const { return m_Mask; }
    void set_value(int32_t value) { m_Mask = value; }
    // The layer's name; outside 0 to 31 "" and the error "Layer index out of bounds" logged.
    static Managed::StringObject* LayerToName(int32_t layer);
    // The layer bearing that name, or -1.
    static int32_t NameToLayer(Managed::StringObject* layerName);
    // The bits of the named layers; an unknown name adds nothing, layer 0 sets bit 0.
    static int32_t GetMask(Managed::Array<Managed::StringObject*>* layerNames);

    static void RegisterManagedClass();
};
} // namespace OrvexEngine
