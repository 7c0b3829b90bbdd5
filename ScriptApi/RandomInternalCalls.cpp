// OrvexEngine.Random: draws from the engine's one xorshift128 state (no second generator).

#include "ScriptApi/CoreServicesInternalCalls.h"

#include "Runtime/Mono/ScriptingRuntime/InternalCalls.h"
#include "Runtime/PlatformServices/Math/Random.h"

#include <cmath>

namespace
{
// The low 23 bits over 2^23 - 1, so both 0 and 1 occur.
float ToUnitFloat(uint32_t draw)
{
    constexpr float kScale = 1.0f / 8388607.0f;
    // The mask leaves at most 8388607, an integer a float holds exactly, so the conversion itself
    // loses nothing.
    return float(draw & 0x007FFFFFu) * kScale;
}

float RangeFromUnit(float u, float min, float max)
{
    // The weights run backwards: u = 0 gives max and u = 1 gives min. Swapping them would change
    // every sequence drawn from a given state.
    return u * min + (1.0f - u) * max;
}
} // namespace

float Random_get_value()
{
    return ToUnitFloat(GetGlobalRandomState().Get());
}

float Random_Range(float min, float max)
{
    return RangeFromUnit(Random_get_value(), min, max);
}

int32_t Random_RandomRangeInt(int32_t min, int32_t max)
{
    if (min == max)
        return min;
    // Span and sum in unsigned 32 bits: max - min overflows int32 for spans above 2^31.
    const uint32_t draw = GetGlobalRandomState().Get();
    const uint32_t umin = uint32_t(min);
    const uint32_t umax = uint32_t(max);
    // For min -2, max 3 and a draw of 7, the span is 5 and 7 % 5 is 2, giving 0; unsigned
    // wraparound cancels out.
    if (min < max)
        return int32_t(umin + draw % (umax - umin));
    // Counts down from min: for 5, 2 and a draw of 7, the span is 3 and the result is 5 - 1 = 4.
    return int32_t(umin - draw % (umin - umax));
}

void Random_get_insideUnitSphere(Vector3f* result)
{
    RandomState& state = GetGlobalRandomState();
    // Separate statements fix the order of the three draws, which argument evaluation would not.
    const float u1 = ToUnitFloat(state.Get());
    const float u2 = ToUnitFloat(state.Get());
    const float u3 = ToUnitFloat(state.Get());
    const float z = RangeFromUnit(u1, -1.0f, 1.0f);
    const float angle = RangeFromUnit(u2, 0.0f, 6.2831855f);
    // Volume grows with the cube of the radius, so the cube root spreads points evenly: 0.125
    // becomes 0.5.
    const float radius = std::pow(u3, 0.33333334f);
    // Radius of the unit sphere's slice at height z: 0.8 for z = 0.6.
    const float s = std::sqrt(1.0f - z * z);
    *result = Vector3f(radius * s * std::cos(angle), radius * s * std::sin(angle), radius * z);
}

void RegisterRandomInternalCalls()
{
    AddInternalCall("OrvexEngine.Random::get_value", &Random_get_value);
    AddInternalCall("OrvexEngine.Random::Range", &Random_Range);
    AddInternalCall("OrvexEngine.Random::RandomRangeInt", &Random_RandomRangeInt);
    AddInternalCall("OrvexEngine.Random::get_insideUnitSphere", &Random_get_insideUnitSphere);
}
