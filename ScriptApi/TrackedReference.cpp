/*
 * Gives scripts equality and hashing for a wrapper around a native pointer, where a wrapper
 * holding a null pointer counts as equal to a null reference. Equals defers to op_Equality so that
 * the two agree, and the hash comes from the same pointer. The string formatting class that shares
 * the file hands its arguments straight to the runtime.
 */
#include "ScriptApi/TrackedReference.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/CompositeFormat.h"
#include "Platform/ManagedRuntime/ObjectMethods.h"
#include "ScriptApi/OrvexString.h"
#include "ScriptApi/ScriptApiClasses.h"

#include <cstdint>

namespace OrvexEngine
{
bool TrackedReference::op_Equality(const TrackedReference* x, const TrackedReference* y)
{
    // Has to come first: once both being null is ruled out, a null y means x can be dereferenced,
    // and the other way round.
    if (x == nullptr && y == nullptr)
        return true;
    if (y == nullptr)
        return x->m_Ptr == nullptr;
    if (x == nullptr)
        return y->m_Ptr == nullptr;
    return x->m_Ptr == y->m_Ptr;
}

bool TrackedReference::Equals(Managed::ObjectHeader* o) const
{
    const auto* other =
        static_cast<const TrackedReference*>(Managed::ObjectIsInstance(o, Managed::ClassOf<TrackedReference>()));
    // When the type test gives null, op_Equality answers by whether this object's m_Ptr is null.
    return op_Equality(this, other);
}

int32_t TrackedReference::GetHashCode() const
{
    // The pointer is 64-bit here: its low 32 bits.
    return static_cast<int32_t>(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(m_Ptr)));
}

void TrackedReference::RegisterManagedClass()
{
    using namespace Managed;
    const uint16_t overriding = kMethodPublic | kMethodVirtual;
    ClassBuilder<TrackedReference>(kEngineAssemblyFileName, kEngine, "TrackedReference")
        .Field("m_Ptr", &TrackedReference::m_Ptr, kFieldPrivate)
        .Method<&TrackedReference::op_Equality>("op_Equality", kMethodPublic | kMethodStatic)
        .Method<&TrackedReference::Equals>("Equals", overriding)
        .Method<&TrackedReference::GetHashCode>("GetHashCode", overriding)
        .Done();
}

Managed::StringObject* OrvexString::Format(Managed::StringObject* fmt, Managed::Array<Managed::ObjectHeader*>* args)
{
    return Managed::StringFormat(fmt, args);
}

void OrvexString::RegisterManagedClass()
{
    using namespace Managed;
    ClassBuilder<OrvexString>(kEngineAssemblyFileName, kEngine, "OrvexString", nullptr, kSealed)
        .Method<&OrvexString::Format>("Format", kMethodPublic | kMethodStatic)
        .Done();
}
} // namespace OrvexEngine
