#pragma once
// SetPropertyUtility: change-detecting stores for property setters, so that a setter runs its
// follow-up work (visual state, layout dirtying) only when the stored value really changed.

#include "Platform/ManagedRuntime/ObjectMethods.h"
#include "ScriptApi/Color.h"
#include "ScriptApi/Object.h"
#include "ScriptApi/Ref.h"

#include <cstring>
#include <type_traits>

namespace OrvexEngine
{
namespace UI
{
struct SetPropertyUtility
{
    // Exact comparison of the four channels; true when it stored.
    static bool SetColor(Color& currentValue, Color newValue)
    {
        if (currentValue.r == newValue.r && currentValue.g == newValue.g && currentValue.b == newValue.b &&
            currentValue.a == newValue.a)
            return false;
        currentValue = newValue;
        return true;
    }

    // Stores `newValue` unless it equals the stored value by T's own equality (byte-wise field
    // comparison for a struct without one); true when it stored.
    template <typename T>
    static bool SetStruct(T& currentValue, const T& newValue)
    {
        bool equal;
        if constexpr (requires(const T& a, const T& b) { a == b; })
            equal = currentValue == newValue;
        else
            equal = std::memcmp(&currentValue, &newValue, sizeof(T)) == 0;
        if (equal)
            return false;
        currentValue = newValue;
        return true;
    }

    // A stored engine-object reference: nothing when both are plain null, or when the stored one
    // is there and equal to `newValue` by engine-object equality (so a destroyed object replaced
    // by null stores nothing). True when it stored.
    template <typename T>
    static bool SetClass(Ref<T>& currentValue, Ref<T> newValue)
    {
        if ((currentValue.Get() == nullptr && newValue.Get() == nullptr) ||
            (currentValue.Get() != nullptr && currentValue == newValue))
            return false;
        currentValue = newValue;
        return true;
    }

    // A stored plain managed reference, compared by the object's Equals.
    template <typename T>
        requires std::is_base_of_v<Managed::ObjectHeader, T>
    static bool SetClass(T*& currentValue, T* newValue)
    {
        if ((currentValue == nullptr && newValue == nullptr) ||
            (currentValue != nullptr && Managed::ObjectEquals(currentValue, newValue)))
            return false;
        currentValue = newValue;
        return true;
    }
};
} // namespace UI
} // namespace OrvexEngine
