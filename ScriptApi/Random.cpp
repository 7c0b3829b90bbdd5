/*
 * Exposes the engine's random draws to scripts through slots and holds no generator state of its
 * own. Scalars come back as return values, while the sphere point is written into a local that is
 * then returned. The integer Range has no slot of its own: it goes through the private
 * RandomRangeInt.
 */
#include "ScriptApi/Random.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Runtime/PlatformServices/Math/Vector3.h"
#include "ScriptApi/InternalCallSlot.h"
#include "ScriptApi/ScriptApiClasses.h"

namespace OrvexEngine
{
namespace
{
InternalCallSlot<float(float, float)> s_RandomRange{"OrvexEngine.Random::Range(System.Single,System.Single)"};
// Both integer members fill and use this one slot.
InternalCallSlot<int32_t(int32_t, int32_t)> s_RandomRangeInt{
    "OrvexEngine.Random::RandomRangeInt(System.Int32,System.Int32)"};
InternalCallSlot<float()> s_RandomValue{"OrvexEngine.Random::get_value()"};
// The one native here that returns a value wider than a word: it writes the caller's result.
InternalCallSlot<void(Vector3f*)> s_RandomInsideUnitSphere{"OrvexEngine.Random::get_insideUnitSphere()"};
} // namespace

float Random::Range(float min, float max) { return s_RandomRange(min, max); }
int32_t Random::RandomRangeInt(int32_t min, int32_t max) { return s_RandomRangeInt(min, max); }
float Random::get_value() { return s_RandomValue(); }

Vector3 Random::get_insideUnitSphere()
{
    Vector3 result{};
    // The native writes through a Vector3f pointer straight into result, so Vector3 and Vector3f
    // must keep the same layout.
    s_RandomInsideUnitSphere(reinterpret_cast<Vector3f*>(&result));
    return result;
}

void Random::RegisterManagedClass()
{
    using namespace Managed;
    const uint16_t s = kMethodPublic | kMethodStatic;
    // Range is overloaded for floats and integers, and the casts choose which one each entry
    // binds.
    ClassBuilder<Random>(kEngineAssemblyFileName, kEngine, "Random", nullptr, kSealed)
        .Method<static_cast<float (*)(float, float)>(&Random::Range)>("Range", s)
        .Method<static_cast<int32_t (*)(int32_t, int32_t)>(&Random::Range)>("Range", s)
        .Method<&Random::RandomRangeInt>("RandomRangeInt", kMethodPrivate | kMethodStatic)
        .Method<&Random::get_value>("get_value", s)
        .Method<&Random::get_insideUnitSphere>("get_insideUnitSphere", s)
        .Done();
}
} // namespace OrvexEngine
