#pragma once
// OrvexEngine.GUILayoutOption: one size or stretch request a GUILayout control passes to its
// layout entry. The value is boxed as scripts box it: a float for the size kinds, an int for the
// stretch kinds and for spacing; the entries unbox it with the runtime's checked unboxing, so a
// value of the other box type raises System.InvalidCastException where it is applied.

#include "Platform/ManagedRuntime/ManagedObject.h"

#include <cstdint>

namespace OrvexEngine
{
struct GUILayoutOption : Managed::ObjectHeader
{
    enum class Type : int32_t
    {
        fixedWidth = 0,
        fixedHeight = 1,
        minWidth = 2,
        maxWidth = 3,
        minHeight = 4,
        maxHeight = 5,
        stretchWidth = 6,
        stretchHeight = 7,
        alignStart = 8,
        alignMiddle = 9,
        alignEnd = 10,
        alignJustify = 11,
        equalSize = 12,
        spacing = 13,
    };

    Type type = Type::fixedWidth;
    Managed::ObjectHeader* value = nullptr;

    void Construct(Type kind, Managed::ObjectHeader* boxed);
    static GUILayoutOption* New(Type kind, Managed::ObjectHeader* boxed);

    // The value unboxed as a float / an int: null raises System.NullReferenceException, a box of
    // another type System.InvalidCastException.
    float FloatValue() const;
    int32_t IntValue() const;

    static void RegisterManagedClass();
};
void RegisterManagedClass(GUILayoutOption::Type*);
} // namespace OrvexEngine
