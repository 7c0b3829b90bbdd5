/*
 * Forwards the script-facing component members to the engine, either straight through an internal
 * call slot or by way of the component's game object. The direct route passes the component itself
 * as the first argument. The other route fetches the game object first and raises the
 * null-reference exception when there is none. The type objects that the generic queries in the
 * header need come from a small per-thread cache here.
 */
#include "ScriptApi/Component.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedClass.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingTypes.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/InternalCallSlot.h"
#include "ScriptApi/ScriptApiClasses.h"
#include "ScriptApi/Transform.h"

#include <cstdint>

namespace OrvexEngine
{
namespace
{
// In each slot the template argument is the native signature of the managed method named by the
// string, with the receiver added in front; the two must be changed together.
InternalCallSlot<ScriptingObjectPtr(ScriptingObjectPtr)> s_ComponentGetTransform{
    "OrvexEngine.Component::get_transform()"};
InternalCallSlot<ScriptingObjectPtr(ScriptingObjectPtr)> s_ComponentGetGameObject{
    "OrvexEngine.Component::get_gameObject()"};
InternalCallSlot<bool(ScriptingObjectPtr, ScriptingStringPtr)> s_ComponentCompareTag{
    "OrvexEngine.Component::CompareTag(System.String)"};
// The System.IntPtr of the managed signature travels as void*. It is an address just past the
// place where the result goes.
InternalCallSlot<ScriptingObjectPtr(ScriptingObjectPtr, ScriptingObjectPtr, void*)> s_ComponentFastPath{
    "OrvexEngine.Component::GetComponentFastPath(System.Type,System.IntPtr)"};
InternalCallSlot<ScriptingObjectPtr(ScriptingObjectPtr, ScriptingObjectPtr, ScriptingObjectPtr)>
    s_ComponentGetComponentsForList{"OrvexEngine.Component::GetComponentsForListInternal(System.Type,System.Object)"};

// The members are const but the slots take a mutable object pointer, so constness is dropped here,
// in one place.
ScriptingObjectPtr ComponentSelf(const Component* c)
{
    return const_cast<Component*>(c);
}

// The receiver's game object; null raises the null-reference exception, as the members that
// first read it do.
Ref<GameObject> GameObjectOrRaise(const Component* c)
{
    Ref<GameObject> gameObject = c->get_gameObject();
    if (gameObject.Get() == nullptr)
        Binding::RaiseNullReference();
    return gameObject;
}
} // namespace

namespace Binding
{
Managed::ObjectHeader* TypeOfClass(Managed::ClassRecord* klass)
{
    // Component queries ask for the same few types thousands of times a pass, and the runtime's
    // answer takes the class records' lock. A class's System.Type is made once and held by the
    // class's handle for good (the collector does not move objects), so a remembered one stays right.
    struct Remembered
    {
        Managed::ClassRecord* klass;
        Managed::ObjectHeader* type;
    };
    // Being thread_local, the table needs no lock of its own. Each class has exactly one possible
    // slot, and a newcomer replaces what was there.
    thread_local Remembered t_Recent[16] = {};
    // Bits 4 to 7 of the record's address pick the slot: 0x1230 and 0x1330 both land in slot 3 and
    // evict each other, which costs another lookup but never gives a wrong type, since the class
    // is compared below.
    Remembered& slot = t_Recent[(reinterpret_cast<uintptr_t>(klass) >> 4) & 15u];
    // An unused slot holds a null class, so without the first test a null klass would match it and
    // skip the runtime's answer.
    if (klass == nullptr || slot.klass != klass)
    {
        Managed::ObjectHeader* type = Managed::ClassGetSystemType(klass);
        if (klass == nullptr)
            return type;
        slot = {klass, type};
    }
    return slot.type;
}
} // namespace Binding

Ref<Transform> Component::get_transform() const
{
    return static_cast<Transform*>(s_ComponentGetTransform(ComponentSelf(this)));
}

Ref<GameObject> Component::get_gameObject() const
{
    return static_cast<GameObject*>(s_ComponentGetGameObject(ComponentSelf(this)));
}

Managed::StringObject* Component::get_tag() const
{
    // Reads the tag through the game object, unlike CompareTag, which hands the component itself
    // to its own internal call.
    return GameObjectOrRaise(this)->get_tag();
}

bool Component::CompareTag(Managed::StringObject* tag) const
{
    return s_ComponentCompareTag(ComponentSelf(this), tag);
}

Ref<Component> Component::GetComponent(Managed::ObjectHeader* type) const
{
    return GameObjectOrRaise(this)->GetComponent(type);
}

Ref<Component> Component::GetComponentInChildren(Managed::ObjectHeader* type) const
{
    return GameObjectOrRaise(this)->GetComponentInChildren(type);
}

Ref<Component> Component::GetComponentInParent(Managed::ObjectHeader* type) const
{
    return GameObjectOrRaise(this)->GetComponentInParent(type);
}

void Component::GetComponents(Managed::ObjectHeader* type, Managed::ObjectHeader* results) const
{
    GetComponentsForListInternal(type, results);
}

void Component::GetComponentFastPath(Managed::ObjectHeader* type, void* oneFurtherThanResultValue) const
{
    // The slot's return value is dropped. The result arrives in memory, in the word before the
    // given address, which for GetComponent<T> is the helper's t.
    s_ComponentFastPath(ComponentSelf(this), type, oneFurtherThanResultValue);
}

void Component::GetComponentsForListInternal(Managed::ObjectHeader* searchType, Managed::ObjectHeader* resultList) const
{
    s_ComponentGetComponentsForList(ComponentSelf(this), searchType, resultList);
}

Managed::ArrayObject* Component::GameObjectComponents(Managed::ObjectHeader* type, bool typedArray, bool recursive,
                                                      bool includeInactive, Managed::ObjectHeader* results) const
{
    // Fetched before the search, so a component without a game object raises and leaves `results`
    // untouched.
    Ref<GameObject> gameObject = GameObjectOrRaise(this);
    return static_cast<Managed::ArrayObject*>(
        gameObject->GetComponentsInternal(type, typedArray, recursive, includeInactive, false, results));
}

void Component::RegisterManagedClass()
{
    using namespace Managed;
    using C = Component;
    using R = Ref<Component>;
    // The casts pick the overloads that take a System.Type object; the templates of the same names
    // are for native callers and are not registered. The two private entries are the targets of
    // the generic forms.
    ClassBuilder<C>(kEngineAssemblyFileName, kEngine, "Component", ClassOf<Object>())
        .Method<&C::get_transform>("get_transform")
        .Method<&C::get_gameObject>("get_gameObject")
        .Method<&C::get_tag>("get_tag")
        .Method<&C::CompareTag>("CompareTag")
        .Method<static_cast<R (C::*)(ObjectHeader*) const>(&C::GetComponent)>("GetComponent")
        .Method<static_cast<R (C::*)(ObjectHeader*) const>(&C::GetComponentInChildren)>("GetComponentInChildren")
        .Method<static_cast<R (C::*)(ObjectHeader*) const>(&C::GetComponentInParent)>("GetComponentInParent")
        .Method<static_cast<void (C::*)(ObjectHeader*, ObjectHeader*) const>(&C::GetComponents)>("GetComponents")
        .Method<&C::GetComponentFastPath>("GetComponentFastPath", kMethodPrivate)
        .Method<&C::GetComponentsForListInternal>("GetComponentsForListInternal", kMethodPrivate)
        .Done();
}
} // namespace OrvexEngine
