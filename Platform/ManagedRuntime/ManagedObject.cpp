#include "Platform/ManagedRuntime/ManagedObject.h"

#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/GCHandle.h"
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

namespace
{
// One box per boolean value, kept for the process: nothing writes through a boxed bool, and the
// bool results of managed calls (per element, per frame in the UI passes) would otherwise each be
// garbage.
ObjectHeader* SharedBooleanBox(ClassRecord* boolean, bool value)
{
    static ObjectHeader* const s_Boxes[2] = {
        [boolean] {
            ObjectHeader* o = ObjectNew(boolean);
            *static_cast<bool*>(Unbox(o)) = false;
            GCHandleNew(o);
            return o;
        }(),
        [boolean] {
            ObjectHeader* o = ObjectNew(boolean);
            *static_cast<bool*>(Unbox(o)) = true;
            GCHandleNew(o);
            return o;
        }()};
    return s_Boxes[value ? 1 : 0];
}
} // namespace

ObjectHeader* Box(ClassRecord* klass, const void* value)
{
    if (klass != nullptr && klass == Corlib().m_Boolean)
        return SharedBooleanBox(klass, *static_cast<const uint8_t*>(value) != 0);
    ObjectHeader* o = ObjectNew(klass);
    assert(o);
    std::memcpy(Unbox(o), value, static_cast<size_t>(klass->m_ValueSize));
    return o;
}
} // namespace Managed
