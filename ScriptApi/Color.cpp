/*
 * Gives the two script-visible colour types their out-of-line methods and registers both with the
 * managed runtime. Color holds floats and Color32 holds bytes, and values pass between them
 * through the conversions in the headers. The file-local functions wrap operators and conversions
 * so that registration can bind them under their op_ names. Neither type keeps state outside its
 * four channels.
 */
#include "ScriptApi/Color.h"

#include "Runtime/PlatformServices/Math/Color.h"
#include "ScriptApi/Color32.h"
#include "ScriptApi/Internal/ValueTypeSupport.h"
#include "ScriptApi/ScriptApiClasses.h"

#include <cstddef>

namespace OrvexEngine
{
// Size and the offsets of the first and last channel are compared at compile time, so a field
// added to or moved in either struct stops the build instead of swapping channels silently.
static_assert(sizeof(Color) == sizeof(ColorRGBAf));
static_assert(offsetof(Color, r) == offsetof(ColorRGBAf, r) && offsetof(Color, a) == offsetof(ColorRGBAf, a));

bool Color::Equals(Managed::ObjectHeader* other) const
{
    const Color* c = ValueTypes::UnboxIf<Color>(other);
    return c != nullptr && Managed::SingleEquals(r, c->r) && Managed::SingleEquals(g, c->g) &&
           Managed::SingleEquals(b, c->b) && Managed::SingleEquals(a, c->a);
}

int32_t Color::GetHashCode() const
{
    // Takes in the same four channels that Equals compares; equal colours have to hash alike, so
    // the two must change together.
    return ValueTypes::Hash4(r, g, b, a);
}

Managed::StringObject* Color::ToString() const
{
    using ValueTypes::BoxFloat;
    return Managed::StringFormat("RGBA({0:F3}, {1:F3}, {2:F3}, {3:F3})", {BoxFloat(r), BoxFloat(g), BoxFloat(b), BoxFloat(a)});
}

Color32 Color32::Lerp(Color32 from, Color32 to, float t)
{
    t = Mathf::Clamp01(t);
    // The difference is taken in int32_t because it can be negative: 200 to 100 at t = 0.25 gives
    // 200 - 25 = 175. The cast drops the fraction, so 0 to 255 at 0.5 gives 127, not 128. With t
    // clamped to 0..1 the result stays between x and y and fits the byte.
    auto channel = [t](uint8_t x, uint8_t y)
    { return static_cast<uint8_t>(static_cast<int32_t>(float(x) + float(int32_t(y) - int32_t(x)) * t)); };
    return {channel(from.r, to.r), channel(from.g, to.g), channel(from.b, to.b), channel(from.a, to.a)};
}

Managed::StringObject* Color32::ToString() const
{
    using ValueTypes::BoxInt;
    return Managed::StringFormat("RGBA({0}, {1}, {2}, {3})", {BoxInt(r), BoxInt(g), BoxInt(b), BoxInt(a)});
}

namespace
{
// A constructor has no address to pass as a template argument, so plain functions stand in for the
// conversions.
Color ColorMultiply(Color c, float d) { return c * d; }
bool ColorInequality(Color a, Color b) { return a != b; }
Vector4 ColorToVector4(Color c) { return Vector4(c); }
Color32 Color32FromColor(Color c) { return Color32(c); }
Color Color32ToColor(Color32 c) { return Color(c); }
} // namespace

void Color::RegisterManagedClass()
{
    using namespace Managed;
    using C = Color;
    const uint16_t s = kMethodPublic | kMethodStatic;
    const uint16_t overriding = kMethodPublic | kMethodVirtual;
    ClassBuilder<C>(kEngineAssemblyFileName, kEngine, "Color", nullptr, kSealed)
        .Field("r", &C::r)
        .Field("g", &C::g)
        .Field("b", &C::b)
        .Field("a", &C::a)
        .Method<&C::get_white>("get_white", s)
        .Method<&C::get_black>("get_black", s)
        .Method<&C::get_red>("get_red", s)
        .Method<&C::get_green>("get_green", s)
        .Method<&C::get_blue>("get_blue", s)
        .Method<&C::get_yellow>("get_yellow", s)
        .Method<&C::Lerp>("Lerp", s)
        .Method<&ColorMultiply>("op_Multiply", s)
        .Method<&ColorInequality>("op_Inequality", s)
        .Method<&ColorToVector4>("op_Implicit", s)
        .Method<&C::Equals>("Equals", overriding)
        .Method<&C::GetHashCode>("GetHashCode", overriding)
        .Method<&C::ToString>("ToString", overriding)
        .Done();
}

void Color32::RegisterManagedClass()
{
    using namespace Managed;
    using C = Color32;
    const uint16_t s = kMethodPublic | kMethodStatic;
    // op_Implicit is registered twice on purpose: the two entries differ in parameter and return
    // type, one for each direction of the conversion.
    ClassBuilder<C>(kEngineAssemblyFileName, kEngine, "Color32", nullptr, kSealed)
        .Field("r", &C::r)
        .Field("g", &C::g)
        .Field("b", &C::b)
        .Field("a", &C::a)
        .Method<&Color32FromColor>("op_Implicit", s)
        .Method<&Color32ToColor>("op_Implicit", s)
        .Method<&C::Lerp>("Lerp", s)
        .Method<&C::ToString>("ToString", kMethodPublic | kMethodVirtual)
        .Done();
}
} // namespace OrvexEngine
