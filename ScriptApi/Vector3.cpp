/*
 * Implements the non-inline members of the three-float vector, checks that its layout matches the
 * engine's record and publishes it to managed code. The layout check matters because natives read
 * and write this struct through engine pointers. Operators are defined inline in the header and
 * reach the class builder through the wrappers in the unnamed namespace, while named static
 * functions such as Lerp and Cross are bound directly.
 */
#include "ScriptApi/Vector3.h"

#include "Runtime/PlatformServices/Math/Vector3.h"
#include "ScriptApi/Internal/ValueTypeSupport.h"
#include "ScriptApi/ScriptApiClasses.h"

#include <cstddef>

namespace OrvexEngine
{
// Natives receive the engine's record by address.
static_assert(sizeof(Vector3) == sizeof(Vector3f));
// Equal size alone would not catch reordered fields: with y and z swapped, a native would silently
// read the wrong axis.
static_assert(offsetof(Vector3, x) == offsetof(Vector3f, x) && offsetof(Vector3, y) == offsetof(Vector3f, y) &&
              offsetof(Vector3, z) == offsetof(Vector3f, z));

// There is no return after the switch: a bad index leaves by raising.
float Vector3::get_Item(int32_t index) const
{
    switch (index)
    {
    case 0: return x;
    case 1: return y;
    case 2: return z;
    default: ValueTypes::RaiseIndex("Invalid Vector3 index!");
    }
}

// The index is checked before any write, so a failed call leaves the vector unchanged.
void Vector3::set_Item(int32_t index, float value)
{
    switch (index)
    {
    case 0: x = value; break;
    case 1: y = value; break;
    case 2: z = value; break;
    default: ValueTypes::RaiseIndex("Invalid Vector3 index!");
    }
}

// An object of another type fails the null check before any field is read. Fields are compared
// exactly, so two vectors that are == within the distance bound can still differ here.
bool Vector3::Equals(Managed::ObjectHeader* other) const
{
    const Vector3* v = ValueTypes::UnboxIf<Vector3>(other);
    return v != nullptr && Managed::SingleEquals(x, v->x) && Managed::SingleEquals(y, v->y) &&
           Managed::SingleEquals(z, v->z);
}

// y and z are shifted in opposite directions so that the order of the components matters; a plain
// XOR would hash (1, 2, 3) and (3, 2, 1) alike.
int32_t Vector3::GetHashCode() const
{
    return ValueTypes::Hash(x) ^ ValueTypes::ShiftLeft(ValueTypes::Hash(y), 2) ^ (ValueTypes::Hash(z) >> 2);
}

Managed::StringObject* Vector3::ToString() const
{
    using ValueTypes::BoxFloat;
    // The format string works on objects, so each float is boxed first. (1, 2.5, 0) gives "(1.0,
    // 2.5, 0.0)".
    return Managed::StringFormat("({0:F1}, {1:F1}, {2:F1})", {BoxFloat(x), BoxFloat(y), BoxFloat(z)});
}

// The numeric format is applied to each field before the text is put together, which is why the
// placeholders carry no format of their own. With "F2", (1, 2, 3) gives "(1.00, 2.00, 3.00)".
Managed::StringObject* Vector3::ToString(Managed::StringObject* format) const
{
    using ValueTypes::FormattedFloat;
    return Managed::StringFormat("({0}, {1}, {2})",
                                 {FormattedFloat(x, format), FormattedFloat(y, format), FormattedFloat(z, format)});
}

namespace
{
Vector3 Vector3Addition(Vector3 a, Vector3 b) { return a + b; }
Vector3 Vector3Subtraction(Vector3 a, Vector3 b) { return a - b; }
Vector3 Vector3Negation(Vector3 a) { return -a; }
Vector3 Vector3MultiplyByFloat(Vector3 a, float d) { return a * d; }
// The counterpart with the float on the left. Both are registered as op_Multiply and differ only
// in parameter order, so scripts can write either form.
Vector3 Vector3FloatMultiply(float d, Vector3 a) { return d * a; }
Vector3 Vector3Division(Vector3 a, float d) { return a / d; }
bool Vector3Equality(Vector3 a, Vector3 b) { return a == b; }
// Not the negation of equality: with a NaN component both return false, so it must call != itself.
bool Vector3Inequality(Vector3 a, Vector3 b) { return a != b; }
} // namespace

// Fields are bound by member pointer and methods by address. ToString has two overloads, so each
// needs a cast to pick its signature; a bare &V::ToString would be ambiguous.
void Vector3::RegisterManagedClass()
{
    using namespace Managed;
    using V = Vector3;
    const uint16_t s = kMethodPublic | kMethodStatic;
    // Used for Equals, GetHashCode and the ToString without parameters, which override the base
    // object's methods. The ToString taking a format is a new method and is registered without it.
    const uint16_t overriding = kMethodPublic | kMethodVirtual;
    ClassBuilder<V>(kEngineAssemblyFileName, kEngine, "Vector3", nullptr, kSealed)
        .Field("x", &V::x)
        .Field("y", &V::y)
        .Field("z", &V::z)
        .Method<&V::get_zero>("get_zero", s)
        .Method<&V::get_one>("get_one", s)
        .Method<&V::get_forward>("get_forward", s)
        .Method<&V::get_back>("get_back", s)
        .Method<&V::get_up>("get_up", s)
        .Method<&V::get_down>("get_down", s)
        .Method<&V::get_left>("get_left", s)
        .Method<&V::get_right>("get_right", s)
        .Method<&V::get_Item>("get_Item")
        .Method<&V::set_Item>("set_Item")
        .Method<&V::Lerp>("Lerp", s)
        .Method<&V::Cross>("Cross", s)
        .Method<&V::Dot>("Dot", s)
        .Method<&V::SqrMagnitude>("SqrMagnitude", s)
        .Method<&V::get_sqrMagnitude>("get_sqrMagnitude")
        .Method<&V::Magnitude>("Magnitude", s)
        .Method<&V::Distance>("Distance", s)
        .Method<&V::Normalize>("Normalize", s)
        .Method<&V::get_normalized>("get_normalized")
        .Method<&V::Min>("Min", s)
        .Method<&V::Max>("Max", s)
        .Method<&Vector3Addition>("op_Addition", s)
        .Method<&Vector3Subtraction>("op_Subtraction", s)
        .Method<&Vector3Negation>("op_UnaryNegation", s)
        .Method<&Vector3MultiplyByFloat>("op_Multiply", s)
        .Method<&Vector3FloatMultiply>("op_Multiply", s)
        .Method<&Vector3Division>("op_Division", s)
        .Method<&Vector3Equality>("op_Equality", s)
        .Method<&Vector3Inequality>("op_Inequality", s)
        .Method<&V::Equals>("Equals", overriding)
        .Method<&V::GetHashCode>("GetHashCode", overriding)
        .Method<static_cast<StringObject* (V::*)() const>(&V::ToString)>("ToString", overriding)
        .Method<static_cast<StringObject* (V::*)(StringObject*) const>(&V::ToString)>("ToString")
        .Done();
}
} // namespace OrvexEngine
