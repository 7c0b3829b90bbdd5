#pragma once
// OrvexEngine.TrackedReference: the wrapper of a native record the engine tracks without an
// instance ID (an animation state); null when that record's address is 0.

#include "Platform/ManagedRuntime/ManagedObject.h"

#include <cstdint>

namespace OrvexEngine
{
struct TrackedReference : Managed::ObjectHeader
{
    void* m_Ptr = nullptr;

    // Both null; one null and the other's m_Ptr 0; else the same m_Ptr. There is no !=.
    static bool op_Equality(const TrackedReference* x, const TrackedReference* y);
    bool Equals(Managed::ObjectHeader* o) const;
    // The low 32 bits of m_Ptr.
    int32_t GetHashCode() const;

    static void RegisterManagedClass();
};
} // namespace OrvexEngine
