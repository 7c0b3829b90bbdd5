/*
 * Implements the indexer, boxed equality, hashing and formatting of the two-float vector and
 * publishes it to managed code as a sealed engine class. The arithmetic itself stays in the
 * header's inline operators; the small functions in the unnamed namespace give those overloaded
 * operators distinct addresses, which the class builder takes as template arguments. Scripts
 * therefore run the same code as C++ callers.
 */
#include "ScriptApi/Vector2.h"

#include "ScriptApi/Internal/ValueTypeSupport.h"
#include "ScriptApi/ScriptApiClasses.h"

namespace OrvexEngine
{
float Vector2::get_Item(int32_t index) const
{
    switch (index)
    {
    case 0: return x;
    case 1: return y;
    default: ValueTypes::RaiseIndex("Invalid Vector2 index!");
    }
}

// A bad index raises before anything is written, so both fields keep their values.
void Vector2::set_Item(int32_t index, float value)
{
    switch (index)
    {
    case 0: x = value; break;
    case 1: y = value; break;
    default: ValueTypes::RaiseIndex("Invalid Vector2 index!");
    }
}

// Stricter than ==, which accepts a small distance: (1, 1) and (1.000001, 1) are == but not
// Equals. The null check comes first because unboxing yields null for another type.
bool Vector2::Equals(Managed::ObjectHeader* other) const
{
    const Vector2* v = ValueTypes::UnboxIf<Vector2>(other);
    return v != nullptr && Managed::SingleEquals(x, v->x) && Managed::SingleEquals(y, v->y);
}

int32_t Vector2::GetHashCode() const
{
    // Without the shift, a vector with x equal to y would always hash to 0, and swapping x and y
    // would not change the hash.
    return ValueTypes::Hash(x) ^ ValueTypes::ShiftLeft(ValueTypes::Hash(y), 2);
}

Managed::StringObject* Vector2::ToString() const
{
    // One decimal each: (1, 2.5) gives "(1.0, 2.5)".
    return Managed::StringFormat("({0:F1}, {1:F1})", {ValueTypes::BoxFloat(x), ValueTypes::BoxFloat(y)});
}

namespace
{
Vector2 Vector2Addition(Vector2 a, Vector2 b) { return a + b; }
Vector2 Vector2Subtraction(Vector2 a, Vector2 b) { return a - b; }
Vector2 Vector2Negation(Vector2 a) { return -a; }
Vector2 Vector2Multiply(Vector2 a, float d) { return a * d; }
Vector2 Vector2Division(Vector2 a, float d) { return a / d; }
bool Vector2Equality(Vector2 a, Vector2 b) { return a == b; }
bool Vector2Inequality(Vector2 a, Vector2 b) { return a != b; }
// A constructor has no address to bind, so the conversion needs this function.
Vector2 Vector2FromVector3(Vector3 v) { return Vector2(v); }
Vector3 Vector2ToVector3(Vector2 v) { return Vector3(v); }
} // namespace

// The two op_Implicit entries share a name and are told apart by their parameter and return types.
void Vector2::RegisterManagedClass()
{
    using namespace Managed;
    using V = Vector2;
    const uint16_t s = kMethodPublic | kMethodStatic;
    const uint16_t overriding = kMethodPublic | kMethodVirtual;
    ClassBuilder<V>(kEngineAssemblyFileName, kEngine, "Vector2", nullptr, kSealed)
        .Field("x", &V::x)
        .Field("y", &V::y)
        .Method<&V::get_zero>("get_zero", s)
        .Method<&V::get_one>("get_one", s)
        .Method<&V::get_up>("get_up", s)
        .Method<&V::get_Item>("get_Item")
        .Method<&V::set_Item>("set_Item")
        .Method<&V::Scale>("Scale", s)
        .Method<&V::get_sqrMagnitude>("get_sqrMagnitude")
        .Method<&V::SqrMagnitude>("SqrMagnitude", s)
        .Method<&Vector2Addition>("op_Addition", s)
        .Method<&Vector2Subtraction>("op_Subtraction", s)
        .Method<&Vector2Negation>("op_UnaryNegation", s)
        .Method<&Vector2Multiply>("op_Multiply", s)
        .Method<&Vector2Division>("op_Division", s)
        .Method<&Vector2Equality>("op_Equality", s)
        .Method<&Vector2Inequality>("op_Inequality", s)
        .Method<&Vector2FromVector3>("op_Implicit", s)
        .Method<&Vector2ToVector3>("op_Implicit", s)
        .Method<&V::Equals>("Equals", overriding)
        .Method<&V::GetHashCode>("GetHashCode", overriding)
        .Method<&V::ToString>("ToString", overriding)
        .Done();
}
} // namespace OrvexEngine
