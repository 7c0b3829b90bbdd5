/*
 * Carries script quaternions to the engine's math natives and back, and registers the type.
 * Inverse and the Euler conversions copy the value bit for bit into the engine's type, call a slot
 * that writes its result through the first pointer, and copy the result back. The natives speak
 * radians while the public Euler members speak degrees, so scaling happens once, in the public
 * members. Equality, hashing and text are done on the four floats here.
 */
#include "ScriptApi/Quaternion.h"

#include "Runtime/PlatformServices/Math/Quaternion.h"
#include "Runtime/PlatformServices/Math/Vector3.h"
#include "ScriptApi/Internal/ValueTypeSupport.h"
#include "ScriptApi/InternalCallSlot.h"
#include "ScriptApi/ScriptApiClasses.h"

#include <bit>
#include <cstddef>

namespace OrvexEngine
{
// std::bit_cast already rejects types of different size but not of different order. The offset
// checks catch a layout with w first, which would compile and silently mix up the components.
static_assert(sizeof(Quaternion) == sizeof(Quaternionf));
static_assert(offsetof(Quaternion, x) == offsetof(Quaternionf, x) && offsetof(Quaternion, w) == offsetof(Quaternionf, w));

namespace
{
// The result pointer comes first and the input second, in all three slots. Both are plain
// pointers, so where the two types match, as here, the compiler would accept swapped arguments.
InternalCallSlot<void(Quaternionf*, Quaternionf*)> s_QuaternionInverse{
    "OrvexEngine.Quaternion::INTERNAL_CALL_Inverse(OrvexEngine.Quaternion&)"};
InternalCallSlot<void(Vector3f*, Quaternionf*)> s_QuaternionToEulerRad{
    "OrvexEngine.Quaternion::INTERNAL_CALL_Internal_ToEulerRad(OrvexEngine.Quaternion&)"};
InternalCallSlot<void(Quaternionf*, Vector3f*)> s_QuaternionFromEulerRad{
    "OrvexEngine.Quaternion::INTERNAL_CALL_Internal_FromEulerRad(OrvexEngine.Vector3&)"};

// Single-precision factors: 90 * 0.0174532924 gives about 1.5708 radians, and multiplying that by
// 57.2957802 gives about 90 again. A round trip can differ in the last bits.
constexpr float kRadToDeg = 57.2957802f;
constexpr float kDegToRad = 0.0174532924f;
} // namespace

Quaternion Quaternion::INTERNAL_CALL_Inverse(Quaternion& rotation)
{
    Quaternionf in = std::bit_cast<Quaternionf>(rotation);
    Quaternionf out;
    s_QuaternionInverse(&out, &in);
    return std::bit_cast<Quaternion>(out);
}

// Taking the rotation by value gives the reference parameter of the inner call a named, non-const
// object to bind to, so even a temporary or const argument works.
Quaternion Quaternion::Inverse(Quaternion rotation)
{
    return INTERNAL_CALL_Inverse(rotation);
}

Vector3 Quaternion::INTERNAL_CALL_Internal_ToEulerRad(Quaternion& rotation)
{
    Quaternionf in = std::bit_cast<Quaternionf>(rotation);
    Vector3f out;
    s_QuaternionToEulerRad(&out, &in);
    return std::bit_cast<Vector3>(out);
}

Vector3 Quaternion::Internal_ToEulerRad(Quaternion rotation)
{
    return INTERNAL_CALL_Internal_ToEulerRad(rotation);
}

Quaternion Quaternion::INTERNAL_CALL_Internal_FromEulerRad(Vector3& euler)
{
    Vector3f in = std::bit_cast<Vector3f>(euler);
    Quaternionf out;
    s_QuaternionFromEulerRad(&out, &in);
    return std::bit_cast<Quaternion>(out);
}

Quaternion Quaternion::Internal_FromEulerRad(Vector3 euler)
{
    return INTERNAL_CALL_Internal_FromEulerRad(euler);
}

// Passing *this by value also drops its const, which the reference-taking inner call needs.
Vector3 Quaternion::get_eulerAngles() const
{
    return Internal_ToEulerRad(*this) * kRadToDeg;
}

void Quaternion::set_eulerAngles(Vector3 value)
{
    *this = Internal_FromEulerRad(value * kDegToRad);
}

// Angles are in degrees: Euler(0, 90, 0) hands the native (0, about 1.5708, 0).
Quaternion Quaternion::Euler(float x, float y, float z)
{
    return Internal_FromEulerRad(Vector3(x, y, z) * kDegToRad);
}

Quaternion Quaternion::Euler(Vector3 euler)
{
    return Internal_FromEulerRad(euler * kDegToRad);
}

// Stricter than operator!=, which works on the dot product. For (0, 0, 0, 1) and (0.0001, 0, 0, 1)
// the dot is 1, so != says false, yet Equals is false too because x differs.
bool Quaternion::Equals(Managed::ObjectHeader* other) const
{
    const Quaternion* q = ValueTypes::UnboxIf<Quaternion>(other);
    return q != nullptr && Managed::SingleEquals(x, q->x) && Managed::SingleEquals(y, q->y) &&
           Managed::SingleEquals(z, q->z) && Managed::SingleEquals(w, q->w);
}

int32_t Quaternion::GetHashCode() const
{
    // Hashes the same four fields that Equals compares. Keep the two in step, or equal values
    // could land in different hash buckets.
    return ValueTypes::Hash4(x, y, z, w);
}

Managed::StringObject* Quaternion::ToString() const
{
    using ValueTypes::BoxFloat;
    // One decimal per component, so the identity prints as "(0.0, 0.0, 0.0, 1.0)" and close
    // rotations can print alike; not suited to storing a value.
    return Managed::StringFormat("({0:F1}, {1:F1}, {2:F1}, {3:F1})", {BoxFloat(x), BoxFloat(y), BoxFloat(z), BoxFloat(w)});
}

namespace
{
// The C++ operators are overloaded free functions. These wrappers have unique names, so each can
// be a template argument without a cast.
Quaternion QuaternionProduct(Quaternion a, Quaternion b) { return a * b; }
Vector3 QuaternionRotatePoint(Quaternion q, Vector3 p) { return q * p; }
bool QuaternionInequality(Quaternion a, Quaternion b) { return a != b; }
} // namespace

void Quaternion::RegisterManagedClass()
{
    using namespace Managed;
    using Q = Quaternion;
    const uint16_t s = kMethodPublic | kMethodStatic;
    const uint16_t overriding = kMethodPublic | kMethodVirtual;
    // op_Multiply is registered twice and differs only in its parameters: quaternion by
    // quaternion, and quaternion by point.
    ClassBuilder<Q>(kEngineAssemblyFileName, kEngine, "Quaternion", nullptr, kSealed)
        .Field("x", &Q::x)
        .Field("y", &Q::y)
        .Field("z", &Q::z)
        .Field("w", &Q::w)
        .Method<&Q::get_identity>("get_identity", s)
        .Method<&Q::Dot>("Dot", s)
        .Method<&Q::Inverse>("Inverse", s)
        .Method<&Q::INTERNAL_CALL_Inverse>("INTERNAL_CALL_Inverse", kPrivateStaticMethod)
        .Method<&Q::get_eulerAngles>("get_eulerAngles")
        .Method<&Q::set_eulerAngles>("set_eulerAngles")
        .Method<static_cast<Q (*)(float, float, float)>(&Q::Euler)>("Euler", s)
        .Method<static_cast<Q (*)(Vector3)>(&Q::Euler)>("Euler", s)
        .Method<&Q::Internal_ToEulerRad>("Internal_ToEulerRad", kPrivateStaticMethod)
        .Method<&Q::INTERNAL_CALL_Internal_ToEulerRad>("INTERNAL_CALL_Internal_ToEulerRad", kPrivateStaticMethod)
        .Method<&Q::Internal_FromEulerRad>("Internal_FromEulerRad", kPrivateStaticMethod)
        .Method<&Q::INTERNAL_CALL_Internal_FromEulerRad>("INTERNAL_CALL_Internal_FromEulerRad", kPrivateStaticMethod)
        .Method<&QuaternionProduct>("op_Multiply", s)
        .Method<&QuaternionRotatePoint>("op_Multiply", s)
        .Method<&QuaternionInequality>("op_Inequality", s)
        .Method<&Q::Equals>("Equals", overriding)
        .Method<&Q::GetHashCode>("GetHashCode", overriding)
        .Method<&Q::ToString>("ToString", overriding)
        .Done();
}
} // namespace OrvexEngine
