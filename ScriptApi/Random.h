#pragma once
// OrvexEngine.Random: the process's one generator; every draw of every script advances it.

#include "Platform/ManagedRuntime/ManagedObject.h"
#include "ScriptApi/Vector3.h"

#include <cstdint>

namespace OrvexEngine
{
struct Random : Managed::ObjectHeader
{
    // Between min and max, both ends possible (min above max too).
    static float Range(float min, float max);
    // From min up to but excluding max (from max + 1 up to min when min is above max); min when
    // they are equal, without a draw.
    static int32_t Range(int32_t min, int32_t max) { return RandomRangeInt(min, max); }
    static float get_value();
    static Vector3 get_insideUnitSphere();

    static void RegisterManagedClass();

private:
    static int32_t RandomRangeInt(int32_t min, int32_t max);
};
} // namespace OrvexEngine
