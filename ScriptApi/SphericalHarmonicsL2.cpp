/*
 * Gives scripts a lighting probe of 27 floats, nine coefficients for each of three colour
 * channels, and two gizmo drawing calls. Clearing a probe and adding light to it run in the
 * engine: the public method calls its Internal counterpart, which calls an INTERNAL_CALL_
 * function, which hands a copy of the probe to an engine call slot and stores the result back.
 * Indexing, arithmetic, comparison and hashing stay here and walk one shared table of member
 * pointers. The gizmo calls keep no state here and pass converted copies of their arguments to
 * their own slots. Both classes describe themselves to the managed runtime through a class
 * builder.
 */
#include "ScriptApi/SphericalHarmonicsL2.h"

#include "Runtime/PlatformServices/Math/Color.h"
#include "Runtime/PlatformServices/Math/SphericalHarmonics.h"
#include "Runtime/PlatformServices/Math/Vector3.h"
#include "ScriptApi/Gizmos.h"
#include "ScriptApi/Internal/ValueTypeSupport.h"
#include "ScriptApi/InternalCallSlot.h"
#include "ScriptApi/ScriptApiClasses.h"

#include <bit>
#include <cstddef>

namespace OrvexEngine::Rendering
{
using EngineProbe = ::SphericalHarmonicsL2;
// std::bit_cast needs equal sizes on both sides, so a field added to only one of the two types
// stops the build here.
static_assert(sizeof(SphericalHarmonicsL2) == sizeof(EngineProbe));
// Equal size doesn't prove equal order. These offsets pin green to start at float 9 and the last
// blue coefficient to sit at float 26, which the raw copies to and from the engine rely on.
static_assert(offsetof(SphericalHarmonicsL2, shg0) == 9 * sizeof(float) &&
              offsetof(SphericalHarmonicsL2, shb8) == 26 * sizeof(float), "channel-major, as the engine's sh[]");

namespace
{
using ProbeElement = float SphericalHarmonicsL2::*;
// Position in this table is rgb * 9 + coefficient, so entry 9 is shg0 and entry 26 is shb8. The
// indexer, the hash and the field registration all depend on this order; moving an entry changes
// which float a script reads.
constexpr ProbeElement kProbeElements[27] = {
    &SphericalHarmonicsL2::shr0, &SphericalHarmonicsL2::shr1, &SphericalHarmonicsL2::shr2, &SphericalHarmonicsL2::shr3,
    &SphericalHarmonicsL2::shr4, &SphericalHarmonicsL2::shr5, &SphericalHarmonicsL2::shr6, &SphericalHarmonicsL2::shr7,
    &SphericalHarmonicsL2::shr8, &SphericalHarmonicsL2::shg0, &SphericalHarmonicsL2::shg1, &SphericalHarmonicsL2::shg2,
    &SphericalHarmonicsL2::shg3, &SphericalHarmonicsL2::shg4, &SphericalHarmonicsL2::shg5, &SphericalHarmonicsL2::shg6,
    &SphericalHarmonicsL2::shg7, &SphericalHarmonicsL2::shg8, &SphericalHarmonicsL2::shb0, &SphericalHarmonicsL2::shb1,
    &SphericalHarmonicsL2::shb2, &SphericalHarmonicsL2::shb3, &SphericalHarmonicsL2::shb4, &SphericalHarmonicsL2::shb5,
    &SphericalHarmonicsL2::shb6, &SphericalHarmonicsL2::shb7, &SphericalHarmonicsL2::shb8};

InternalCallSlot<void(EngineProbe*)> s_ProbeClear{
    "OrvexEngine.Rendering.SphericalHarmonicsL2::INTERNAL_CALL_ClearInternal("
    "OrvexEngine.Rendering.SphericalHarmonicsL2&)"};
InternalCallSlot<void(ColorRGBAf*, EngineProbe*)> s_ProbeAddAmbient{
    "OrvexEngine.Rendering.SphericalHarmonicsL2::INTERNAL_CALL_AddAmbientLightInternal(OrvexEngine.Color&,"
    "OrvexEngine.Rendering.SphericalHarmonicsL2&)"};
// Argument order follows the signature text: direction, colour, then the probe, which comes last
// in both light calls.
InternalCallSlot<void(Vector3f*, ColorRGBAf*, EngineProbe*)> s_ProbeAddDirectional{
    "OrvexEngine.Rendering.SphericalHarmonicsL2::INTERNAL_CALL_AddDirectionalLightInternal(OrvexEngine.Vector3&,"
    "OrvexEngine.Color&,OrvexEngine.Rendering.SphericalHarmonicsL2&)"};

// The probe passes in place: copied into the engine's record and back.
template <typename F> void InEngineProbe(SphericalHarmonicsL2& sh, F&& f)
{
    // The copy starts from the probe's current values, so the engine call can build on what is
    // already there.
    EngineProbe probe = std::bit_cast<EngineProbe>(sh);
    f(&probe);
    // Without this copy back the engine's changes would be lost with the local probe. It runs only
    // once f has returned, so sh keeps its old values until then.
    sh = std::bit_cast<SphericalHarmonicsL2>(probe);
}
} // namespace

float SphericalHarmonicsL2::get_Item(int32_t rgb, int32_t coefficient) const
{
    const int32_t index = rgb * 9 + coefficient;
    // The range check covers the combined index, not each argument: (2, 8) gives 26, the last
    // entry, and (3, 0) gives 27 and raises. An in-range sum is accepted however it is made up, so
    // (0, 9) addresses the same float as (1, 0).
    if (index < 0 || index >= 27)
        ValueTypes::RaiseIndex("Invalid index!");
    return this->*kProbeElements[index];
}

void SphericalHarmonicsL2::set_Item(int32_t rgb, int32_t coefficient, float value)
{
    const int32_t index = rgb * 9 + coefficient;
    // The same check as in get_Item, made before the write, so a rejected index leaves the probe
    // unchanged.
    if (index < 0 || index >= 27)
        ValueTypes::RaiseIndex("Invalid index!");
    this->*kProbeElements[index] = value;
}

void SphericalHarmonicsL2::INTERNAL_CALL_ClearInternal(SphericalHarmonicsL2& sh)
{
    InEngineProbe(sh, [](EngineProbe* probe) { s_ProbeClear(probe); });
}
void SphericalHarmonicsL2::ClearInternal(SphericalHarmonicsL2& sh)
{
    INTERNAL_CALL_ClearInternal(sh);
}
void SphericalHarmonicsL2::Clear()
{
    // Passing *this by reference is what makes the static helpers change the caller's own probe.
    ClearInternal(*this);
}

void SphericalHarmonicsL2::INTERNAL_CALL_AddAmbientLightInternal(Color& color, SphericalHarmonicsL2& sh)
{
    // The slot takes a pointer to the engine's colour type, so the script colour is converted into
    // a local that outlives the call. Nothing is copied back to color.
    ColorRGBAf c = std::bit_cast<ColorRGBAf>(color);
    InEngineProbe(sh, [&c](EngineProbe* probe) { s_ProbeAddAmbient(&c, probe); });
}
void SphericalHarmonicsL2::AddAmbientLightInternal(Color color, SphericalHarmonicsL2& sh)
{
    // color is this function's own by-value copy, which gives the by-reference call below
    // something to bind to.
    INTERNAL_CALL_AddAmbientLightInternal(color, sh);
}
void SphericalHarmonicsL2::AddAmbientLight(Color color)
{
    AddAmbientLightInternal(color, *this);
}

void SphericalHarmonicsL2::INTERNAL_CALL_AddDirectionalLightInternal(Vector3& direction, Color& color,
                                                                     SphericalHarmonicsL2& sh)
{
    Vector3f d = std::bit_cast<Vector3f>(direction);
    ColorRGBAf c = std::bit_cast<ColorRGBAf>(color);
    InEngineProbe(sh, [&d, &c](EngineProbe* probe) { s_ProbeAddDirectional(&d, &c, probe); });
}
void SphericalHarmonicsL2::AddDirectionalLightInternal(Vector3 direction, Color color, SphericalHarmonicsL2& sh)
{
    INTERNAL_CALL_AddDirectionalLightInternal(direction, color, sh);
}
void SphericalHarmonicsL2::AddDirectionalLight(Vector3 direction, Color color, float intensity)
{
    // The internal call has no intensity parameter, so intensity is folded into the colour with a
    // factor of two: 0.5 multiplies the colour by 1, and 1 multiplies it by 2.
    AddDirectionalLightInternal(direction, color * (2.0f * intensity), *this);
}

SphericalHarmonicsL2 operator*(const SphericalHarmonicsL2& lhs, float rhs)
{
    SphericalHarmonicsL2 out;
    // out starts without values of its own; the loop fills it through the table, entry by entry.
    for (ProbeElement e : kProbeElements)
        out.*e = lhs.*e * rhs;
    return out;
}

SphericalHarmonicsL2 operator*(float lhs, const SphericalHarmonicsL2& rhs)
{
    return rhs * lhs;
}

SphericalHarmonicsL2 operator+(const SphericalHarmonicsL2& lhs, const SphericalHarmonicsL2& rhs)
{
    SphericalHarmonicsL2 out;
    for (ProbeElement e : kProbeElements)
        out.*e = lhs.*e + rhs.*e;
    return out;
}

bool operator==(const SphericalHarmonicsL2& lhs, const SphericalHarmonicsL2& rhs)
{
    // Comparison is exact, with no tolerance. By float rules 0 equals -0, while a NaN coefficient
    // makes a probe unequal even to itself.
    for (ProbeElement e : kProbeElements)
        if (!(lhs.*e == rhs.*e))
            return false;
    return true;
}

bool SphericalHarmonicsL2::Equals(Managed::ObjectHeader* other) const
{
    const SphericalHarmonicsL2* o = ValueTypes::UnboxIf<SphericalHarmonicsL2>(other);
    // An object that doesn't unbox to a probe gives a null pointer here and compares unequal
    // instead of raising.
    return o != nullptr && *this == *o;
}

int32_t SphericalHarmonicsL2::GetHashCode() const
{
    // Unsigned arithmetic lets the running product wrap, where signed overflow would be undefined.
    // The first step gives 17 * 23 = 391 plus the hash of shr0; multiplying at each step makes the
    // result depend on coefficient order.
    uint32_t h = 17;
    for (ProbeElement e : kProbeElements)
        h = h * 23u + static_cast<uint32_t>(ValueTypes::Hash(this->*e));
    return static_cast<int32_t>(h);
}

namespace
{
// Named functions stand in for the operators because the builder takes a function's address as a
// template argument, and a bare operator* would be ambiguous between its overloads.
SphericalHarmonicsL2 ProbeTimesFloat(SphericalHarmonicsL2 a, float b) { return a * b; }
SphericalHarmonicsL2 FloatTimesProbe(float a, SphericalHarmonicsL2 b) { return a * b; }
SphericalHarmonicsL2 ProbeSum(SphericalHarmonicsL2 a, SphericalHarmonicsL2 b) { return a + b; }
bool ProbeEquality(SphericalHarmonicsL2 a, SphericalHarmonicsL2 b) { return a == b; }
bool ProbeInequality(SphericalHarmonicsL2 a, SphericalHarmonicsL2 b) { return a != b; }
} // namespace

void SphericalHarmonicsL2::RegisterManagedClass()
{
    using namespace Managed;
    using S = SphericalHarmonicsL2;
    const uint16_t s = kMethodPublic | kMethodStatic;
    const uint16_t ps = kPrivateStaticMethod;
    const uint16_t overriding = kMethodPublic | kMethodVirtual;
    ClassBuilder<S> builder(kEngineAssemblyFileName, "OrvexEngine.Rendering", "SphericalHarmonicsL2", nullptr, kSealed);
    // Runs parallel to kProbeElements: name i is bound to member i in the loop below, so both
    // lists must change together.
    static constexpr const char* kNames[27] = {"shr0", "shr1", "shr2", "shr3", "shr4", "shr5", "shr6", "shr7", "shr8",
                                               "shg0", "shg1", "shg2", "shg3", "shg4", "shg5", "shg6", "shg7", "shg8",
                                               "shb0", "shb1", "shb2", "shb3", "shb4", "shb5", "shb6", "shb7", "shb8"};
    for (int i = 0; i < 27; ++i)
        builder.Field(kNames[i], kProbeElements[i], kFieldPrivate);
    // The two op_Multiply entries share a name and differ in parameter order, which lets scripts
    // write the factor on either side. The Internal helpers are registered as private statics,
    // while Equals and GetHashCode carry the virtual flag as overrides.
    builder.Method<&S::get_Item>("get_Item")
        .Method<&S::set_Item>("set_Item")
        .Method<&S::Clear>("Clear")
        .Method<&S::AddAmbientLight>("AddAmbientLight")
        .Method<&S::AddDirectionalLight>("AddDirectionalLight")
        .Method<&S::ClearInternal>("ClearInternal", ps)
        .Method<&S::INTERNAL_CALL_ClearInternal>("INTERNAL_CALL_ClearInternal", ps)
        .Method<&S::AddAmbientLightInternal>("AddAmbientLightInternal", ps)
        .Method<&S::INTERNAL_CALL_AddAmbientLightInternal>("INTERNAL_CALL_AddAmbientLightInternal", ps)
        .Method<&S::AddDirectionalLightInternal>("AddDirectionalLightInternal", ps)
        .Method<&S::INTERNAL_CALL_AddDirectionalLightInternal>("INTERNAL_CALL_AddDirectionalLightInternal", ps)
        .Method<&ProbeTimesFloat>("op_Multiply", s)
        .Method<&FloatTimesProbe>("op_Multiply", s)
        .Method<&ProbeSum>("op_Addition", s)
        .Method<&ProbeEquality>("op_Equality", s)
        .Method<&ProbeInequality>("op_Inequality", s)
        .Method<&S::Equals>("Equals", overriding)
        .Method<&S::GetHashCode>("GetHashCode", overriding)
        .Done();
}
} // namespace OrvexEngine::Rendering

namespace OrvexEngine
{
namespace
{
InternalCallSlot<void(Vector3f*, Vector3f*)> s_GizmosDrawWireCube{
    "OrvexEngine.Gizmos::INTERNAL_CALL_DrawWireCube(OrvexEngine.Vector3&,OrvexEngine.Vector3&)"};
InternalCallSlot<void(ColorRGBAf*)> s_GizmosSetColor{"OrvexEngine.Gizmos::INTERNAL_set_color(OrvexEngine.Color&)"};
} // namespace

void Gizmos::DrawWireCube(Vector3 center, Vector3 size)
{
    // Both vectors are converted to the engine's type in locals, since the slot takes pointers;
    // they need to live only until the call returns.
    Vector3f c = std::bit_cast<Vector3f>(center);
    Vector3f s = std::bit_cast<Vector3f>(size);
    s_GizmosDrawWireCube(&c, &s);
}

void Gizmos::set_color(Color value)
{
    ColorRGBAf c = std::bit_cast<ColorRGBAf>(value);
    s_GizmosSetColor(&c);
}

void Gizmos::RegisterManagedClass()
{
    using namespace Managed;
    // Both methods are registered as public statics, so scripts call them without a Gizmos
    // instance.
    const uint16_t s = kMethodPublic | kMethodStatic;
    ClassBuilder<Gizmos>(kEngineAssemblyFileName, kEngine, "Gizmos", nullptr, kSealed)
        .Method<&Gizmos::DrawWireCube>("DrawWireCube", s)
        .Method<&Gizmos::set_color>("set_color", s)
        .Done();
}
} // namespace OrvexEngine
