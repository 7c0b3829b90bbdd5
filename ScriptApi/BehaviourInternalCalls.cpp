// The natives of OrvexEngine.Behaviour (the switch) and OrvexEngine.MonoBehaviour (delayed calls
// and coroutines).

#include "ScriptApi/CoreObjectInternalCalls.h"

#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingRuntime/InternalCalls.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/ObjectModel/Behaviour.h"

#include <string>

namespace
{
// Self as a live script behaviour, or null: coroutines need one, whatever the wrapper claims.
MonoBehaviour* LiveMonoBehaviour(ScriptingObjectPtr self)
{
    // The cached pointer can be null, and its static type is only the base Object, so both facts
    // are tested before anything is made of it.
    Object* object = static_cast<Object*>(GetCachedNativePointer(self));
    // The null test has to come first because the other two dereference the pointer. An instance
    // ID of 0 counts as not live, and the class test is what makes the downcast below valid.
    if (object == nullptr || object->GetInstanceID() == 0 ||
        !object->IsDerivedFromClassID(MonoBehaviour::kClassID))
        return nullptr;
    return static_cast<MonoBehaviour*>(object);
}

// Turns a null from LiveMonoBehaviour into a managed ArgumentException, so both ways of starting a
// coroutine report a dead or wrongly typed self alike. The dereference at the end relies on the
// raise not returning.
MonoBehaviour& StartingBehaviour(ScriptingObjectPtr self)
{
    MonoBehaviour* behaviour = LiveMonoBehaviour(self);
    if (behaviour == nullptr)
        RaiseArgumentException("Coroutines can only be started from a MonoBehaviour");
    return *behaviour;
}

// The counterpart for the two stop calls that take an object. Stopping by name does not come
// through here and reports a bad self through GetNativeOrThrow instead.
MonoBehaviour& StoppingBehaviour(ScriptingObjectPtr self)
{
    MonoBehaviour* behaviour = LiveMonoBehaviour(self);
    if (behaviour == nullptr)
        RaiseArgumentException("Coroutines can only be stopped on a MonoBehaviour");
    return *behaviour;
}

// --- Behaviour

bool Behaviour_get_enabled(ScriptingObjectPtr self)
{
    return GetNativeOrThrow<Behaviour>(&self)->GetEnabled();
}

void Behaviour_set_enabled(ScriptingObjectPtr self, bool value)
{
    GetNativeOrThrow<Behaviour>(&self)->SetEnabled(value);
}

bool Behaviour_get_isActiveAndEnabled(ScriptingObjectPtr self)
{
    // Asks whether the behaviour is registered with its manager, not for the flag that get_enabled
    // reads, so the two answers can differ.
    return GetNativeOrThrow<Behaviour>(&self)->IsAddedToManager();
}

// --- MonoBehaviour

void MonoBehaviour_Internal_CancelInvokeAll(ScriptingObjectPtr self)
{
    GetNativeOrThrow<MonoBehaviour>(&self)->CancelInvokeAll();
}

void MonoBehaviour_Invoke(ScriptingObjectPtr self, ScriptingStringPtr methodName, float time)
{
    MonoBehaviour* behaviour = GetNativeOrThrow<MonoBehaviour>(&self);
    // A single delayed call is a repeating one with a rate of 0: a script's Invoke("Fire", 2)
    // arrives as InvokeRepeating("Fire", 2, 0). The converted string is a temporary that lives
    // until the end of this statement, so its c_str() pointer must not be kept beyond the call.
    behaviour->InvokeRepeating(ScriptingStringToCpp(methodName).c_str(), time, 0.0f);
}

void MonoBehaviour_InvokeRepeating(ScriptingObjectPtr self, ScriptingStringPtr methodName, float time,
                                   float repeatRate)
{
    MonoBehaviour* behaviour = GetNativeOrThrow<MonoBehaviour>(&self);
    // The rate is handed on as given, so a script that passes 0 makes exactly the call that Invoke
    // makes.
    behaviour->InvokeRepeating(ScriptingStringToCpp(methodName).c_str(), time, repeatRate);
}

ScriptingObjectPtr MonoBehaviour_StartCoroutine_Auto(ScriptingObjectPtr self, ScriptingObjectPtr routine)
{
    // The routine is checked before self, so when both are bad the error is about the routine.
    ScriptingCheckNotNull(routine);
    return StartingBehaviour(self).StartCoroutineManaged(routine);
}

ScriptingObjectPtr MonoBehaviour_StartCoroutine(ScriptingObjectPtr self, ScriptingStringPtr methodName,
                                                ScriptingObjectPtr value)
{
    // Only the name is checked; value goes through untouched, so a null argument for the coroutine
    // is accepted at this level.
    ScriptingCheckNotNull(methodName);
    MonoBehaviour& behaviour = StartingBehaviour(self);
    const std::string name = ScriptingStringToCpp(methodName);
    return behaviour.StartCoroutineByNameManaged(name.c_str(), value);
}

void MonoBehaviour_StopCoroutine(ScriptingObjectPtr self, ScriptingStringPtr methodName)
{
    MonoBehaviour* behaviour = GetNativeOrThrow<MonoBehaviour>(&self);
    // Self was resolved with GetNativeOrThrow, so a dead behaviour raises that helper's exception
    // and not the "can only be stopped" message of the two functions below.
    behaviour->StopCoroutineByName(ScriptingStringToCpp(methodName).c_str());
}

void MonoBehaviour_StopCoroutineViaEnumerator_Auto(ScriptingObjectPtr self, ScriptingObjectPtr routine)
{
    ScriptingCheckNotNull(routine);
    // Here routine is the enumerator the script passed to the start call, and it is matched as
    // such without being unwrapped.
    StoppingBehaviour(self).StopCoroutineByEnumerator(routine);
}

void MonoBehaviour_StopCoroutine_Auto(ScriptingObjectPtr self, ScriptingObjectPtr routine)
{
    ScriptingCheckNotNull(routine);
    // Here routine is the managed coroutine object, which must first be turned into its native
    // record. The object expression is sequenced before the argument since C++17, so self is
    // validated before the unwrapping.
    StoppingBehaviour(self).StopCoroutineRecord(GetCoroutineFromManaged(routine));
}
} // namespace

// The natives above have internal linkage, so this table is the only way to reach them, and it
// must run before a script calls one. A key that does not match the managed class and method name
// leaves that method unbound.
void RegisterBehaviourInternalCalls()
{
    AddInternalCall("OrvexEngine.Behaviour::get_enabled", &Behaviour_get_enabled);
    AddInternalCall("OrvexEngine.Behaviour::set_enabled", &Behaviour_set_enabled);
    AddInternalCall("OrvexEngine.Behaviour::get_isActiveAndEnabled", &Behaviour_get_isActiveAndEnabled);

    AddInternalCall("OrvexEngine.MonoBehaviour::Internal_CancelInvokeAll",
                    &MonoBehaviour_Internal_CancelInvokeAll);
    AddInternalCall("OrvexEngine.MonoBehaviour::Invoke", &MonoBehaviour_Invoke);
    AddInternalCall("OrvexEngine.MonoBehaviour::InvokeRepeating", &MonoBehaviour_InvokeRepeating);
    AddInternalCall("OrvexEngine.MonoBehaviour::StartCoroutine_Auto", &MonoBehaviour_StartCoroutine_Auto);
    AddInternalCall("OrvexEngine.MonoBehaviour::StartCoroutine", &MonoBehaviour_StartCoroutine);
    AddInternalCall("OrvexEngine.MonoBehaviour::StopCoroutine", &MonoBehaviour_StopCoroutine);
    AddInternalCall("OrvexEngine.MonoBehaviour::StopCoroutineViaEnumerator_Auto",
                    &MonoBehaviour_StopCoroutineViaEnumerator_Auto);
    AddInternalCall("OrvexEngine.MonoBehaviour::StopCoroutine_Auto", &MonoBehaviour_StopCoroutine_Auto);
}
