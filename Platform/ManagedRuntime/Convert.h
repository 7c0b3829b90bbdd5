#pragma once
// System.Convert's Base64 pair and System.Environment's one setter, as the game's scripts call
// them.

#include "Platform/ManagedRuntime/ManagedObject.h"

#include <cstdint>

namespace Managed
{
struct Convert : ObjectHeader
{
    // Padded, no line breaks; a null array raises System.ArgumentNullException.
    static StringObject* ToBase64String(Array<uint8_t>* bytes);
    // White space is skipped; anything else outside the alphabet, a bad length or misplaced
    // padding raises System.FormatException; null raises System.ArgumentNullException.
    static Array<uint8_t>* FromBase64String(StringObject* text);
    // An integer of a boxed number or a decimal text: System.FormatException for a text that is
    // not one, System.OverflowException outside Int32, 0 for null, InvalidCastException for the rest.
    static int32_t ToInt32(ObjectHeader* value);

    static void RegisterManagedClass();
};

struct Environment : ObjectHeader
{
    // Sets the process's variable (null or empty value removes it); a null or empty name raises
    // System.ArgumentNullException / System.ArgumentException.
    static void SetEnvironmentVariable(StringObject* variable, StringObject* value);

    static void RegisterManagedClass();
};
} // namespace Managed
