/*
 * Implements the indexer, boxed equality, hashing and formatting of the four-float vector and
 * publishes it to managed code as a sealed engine class. Members are bound to the class builder
 * directly, while operators and the conversion to Vector3 go through wrappers in the unnamed
 * namespace. The registered names are what scripts bind to, so renaming a C++ function is harmless
 * as long as its string stays.
 */
#include "ScriptApi/Vector4.h"

#include "ScriptApi/Internal/ValueTypeSupport.h"
#include "ScriptApi/ScriptApiClasses.h"

namespace OrvexEngine
{
// Indices 0 to 3 follow the field order x, y, z, w; any other index, negative ones included,
// raises.
float Vector4::get_Item(int32_t index) const
{
    switch (index)
    {
    case 0: return x;
    case 1: return y;
    case 2: return z;
    case 3: return w;
    default: ValueTypes::RaiseIndex("Invalid Vector4 index!");
    }
}

// Raises on a bad index without touching a field.
void Vector4::set_Item(int32_t index, float value)
{
    switch (index)
    {
    case 0: x = value; break;
    case 1: y = value; break;
    case 2: z = value; break;
    case 3: w = value; break;
    default: ValueTypes::RaiseIndex("Invalid Vector4 index!");
    }
}

// A null from unboxing, meaning another type, ends the comparison before a field is read. All four
// fields must match exactly.
bool Vector4::Equals(Managed::ObjectHeader* other) const
{
    const Vector4* v = ValueTypes::UnboxIf<Vector4>(other);
    return v != nullptr && Managed::SingleEquals(x, v->x) && Managed::SingleEquals(y, v->y) &&
           Managed::SingleEquals(z, v->z) && Managed::SingleEquals(w, v->w);
}

// Must use the same four fields as Equals, so that equal vectors land in the same hash bucket.
int32_t Vector4::GetHashCode() const
{
    return ValueTypes::Hash4(x, y, z, w);
}

Managed::StringObject* Vector4::ToString() const
{
    using ValueTypes::BoxFloat;
    // (1, 0, 0, 0.5) gives "(1.0, 0.0, 0.0, 0.5)".
    return Managed::StringFormat("({0:F1}, {1:F1}, {2:F1}, {3:F1})", {BoxFloat(x), BoxFloat(y), BoxFloat(z), BoxFloat(w)});
}

namespace
{
Vector4 Vector4Subtraction(Vector4 a, Vector4 b) { return a - b; }
Vector4 Vector4Multiply(Vector4 a, float d) { return a * d; }
Vector4 Vector4Division(Vector4 a, float d) { return a / d; }
bool Vector4Equality(Vector4 a, Vector4 b) { return a == b; }
bool Vector4Inequality(Vector4 a, Vector4 b) { return a != b; }
// The result has no place for w.
Vector3 Vector4ToVector3(Vector4 v) { return Vector3(v); }
} // namespace

// An operator is visible to scripts only if it is listed here; addition and negation are not.
void Vector4::RegisterManagedClass()
{
    using namespace Managed;
    using V = Vector4;
    const uint16_t s = kMethodPublic | kMethodStatic;
    // The virtual flag lets these methods replace the base object's, so calls through a boxed
    // value reach them.
    const uint16_t overriding = kMethodPublic | kMethodVirtual;
    ClassBuilder<V>(kEngineAssemblyFileName, kEngine, "Vector4", nullptr, kSealed)
        .Field("x", &V::x)
        .Field("y", &V::y)
        .Field("z", &V::z)
        .Field("w", &V::w)
        .Method<&V::get_zero>("get_zero", s)
        .Method<&V::get_Item>("get_Item")
        .Method<&V::set_Item>("set_Item")
        .Method<&V::Dot>("Dot", s)
        .Method<&V::SqrMagnitude>("SqrMagnitude", s)
        .Method<&V::get_sqrMagnitude>("get_sqrMagnitude")
        .Method<&Vector4Subtraction>("op_Subtraction", s)
        .Method<&Vector4Multiply>("op_Multiply", s)
        .Method<&Vector4Division>("op_Division", s)
        .Method<&Vector4Equality>("op_Equality", s)
        .Method<&Vector4Inequality>("op_Inequality", s)
        .Method<&Vector4ToVector3>("op_Implicit", s)
        .Method<&V::Equals>("Equals", overriding)
        .Method<&V::GetHashCode>("GetHashCode", overriding)
        .Method<&V::ToString>("ToString", overriding)
        .Done();
}
} // namespace OrvexEngine
