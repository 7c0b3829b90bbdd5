#pragma once
// The root class's virtual methods (ToString, Equals, GetHashCode), as the class library defines
// them for System.Object, System.ValueType and the boxed primitives, and the calls that dispatch
// them on any object. A class overrides one by registering a virtual instance method of the same
// name and parameters; a value type's instance method receives its box as the target.

#include "Platform/ManagedRuntime/ManagedObject.h"

#include <cstdint>

namespace Managed
{
// The virtual ToString of `o`. A null `o` raises System.NullReferenceException.
StringObject* ObjectToString(ObjectHeader* o);
// The virtual Equals of `o` with `other` (which may be null). A null `o` raises.
bool ObjectEquals(ObjectHeader* o, ObjectHeader* other);
// The virtual GetHashCode of `o`. A null `o` raises.
int32_t ObjectGetHashCode(ObjectHeader* o);
// System.Object's own GetHashCode: a hash of the address (the heap never moves objects).
inline int32_t ObjectIdentityHash(const ObjectHeader* o)
{
    const uintptr_t address = reinterpret_cast<uintptr_t>(o);
    return static_cast<int32_t>(static_cast<uint32_t>(address >> 3) ^ static_cast<uint32_t>(address >> 35));
}
// True when `method` is System.Object's own GetHashCode (a class that does not override it).
bool IsRootGetHashCode(const MethodRecord* method);
// System.Object.Equals (a, b): true when both are null or the same object, else false when either
// is null, else a's virtual Equals.
bool ObjectStaticEquals(ObjectHeader* a, ObjectHeader* b);

// The hash of a float as the class library gives it: its 32-bit pattern as a signed integer.
int32_t SingleHash(float value);
// The float equality of the class library: exact, NaN equals NaN, 0 equals -0.
bool SingleEquals(float a, float b);

// The runtime's non-throwing cast: `o` when it is an instance of `klass` (or derives from it),
// else null. The checked cast raises System.InvalidCastException instead.
ObjectHeader* ObjectIsInstance(ObjectHeader* o, const ClassRecord* klass);
ObjectHeader* ObjectCastChecked(ObjectHeader* o, const ClassRecord* klass);

namespace Detail
{
// Declares the methods above on the class library's classes (called by its registration).
void RegisterRootMethods();
} // namespace Detail
} // namespace Managed
