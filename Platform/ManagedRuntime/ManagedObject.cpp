#include "Platform/ManagedRuntime/ManagedObject.h"

#include "Platform/ManagedRuntime/Internal/GCConfig.h"
#include "Platform/ManagedRuntime/Internal/RuntimeCore.h"
#include "Platform/ManagedRuntime/Invoker.h"
#include "Platform/ManagedRuntime/ManagedClass.h"
#include "Platform/ManagedRuntime/ManagedException.h"

#include <cassert>
#include <cstring>

namespace Managed
{
ObjectHeader* ObjectNew(ClassRecord* klass)
{
    Internal::EnsureCollector();
    if (!klass || (klass->m_Flags & (kTypeAttrAbstract | kTypeAttrInterface)) || klass->m_Kind == ClassKind::Array)
        return nullptr;
    // Class instances are always scanned: native members the registration does not declare may
    // still point into the heap.
    void* memory = GC_MALLOC(static_cast<size_t>(klass->m_InstanceSize));
    assert(memory);
    ObjectHeader* o = static_cast<ObjectHeader*>(memory);
    o->m_Class = klass;
    if (klass->m_Finalizer)
        Internal::RegisterFinalizer(o);
    return o;
}

ObjectHeader* ObjectNewConstructed(ClassRecord* klass)
{
    ObjectHeader* o = ObjectNew(klass);
    if (!o)
        return nullptr;
    for (const MethodRecord* m : klass->m_Methods)
        if (std::strcmp(m->m_Name, ".ctor") == 0 && m->m_ParamTypes.empty() && m->m_Invoker)
        {
            EnteredMethodScope scope(m);
            m->m_Invoker(*m, o, nullptr);
            break;
        }
    return o;
}

ObjectHeader* Box(ClassRecord* klass, const void* value)
{
    ObjectHeader* o = ObjectNew(klass);
    assert(o);
    std::memcpy(Unbox(o), value, static_cast<size_t>(klass->m_ValueSize));
    return o;
}
} // namespace Managed
