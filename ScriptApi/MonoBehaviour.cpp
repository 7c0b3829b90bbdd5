/*
 * Forwards the script-facing methods of Behaviour and MonoBehaviour to the engine and describes
 * both classes to the managed runtime. A call goes from the public method, in some cases through
 * an _Auto or Internal_ method, to a file-local InternalCallSlot that holds the full managed
 * signature as text. No timer, coroutine or enabled state is kept here; the object passed as the
 * first argument identifies the behaviour to the engine. The RegisterManagedClass functions list
 * the methods under their managed names, with overloads sharing one name.
 */
#include "ScriptApi/MonoBehaviour.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingTypes.h"
#include "ScriptApi/CoroutineClasses.h"
#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/Internal/EngineShells.h"
#include "ScriptApi/Rect.h"
#include "ScriptApi/InternalCallSlot.h"
#include "ScriptApi/ScriptApiClasses.h"

namespace OrvexEngine
{
namespace
{
using BehaviourArg = ScriptingObjectPtr;

// The text names the managed parameters only, while the C++ signature starts with the object
// itself. Invoke, for example, takes three C++ arguments but lists two types, System.String and
// System.Single. Text and template arguments must be changed together, as the compiler cannot
// compare them.
InternalCallSlot<bool(BehaviourArg)> s_BehaviourGetEnabled{"OrvexEngine.Behaviour::get_enabled()"};
InternalCallSlot<void(BehaviourArg, bool)> s_BehaviourSetEnabled{"OrvexEngine.Behaviour::set_enabled(System.Boolean)"};
InternalCallSlot<bool(BehaviourArg)> s_BehaviourIsActiveAndEnabled{"OrvexEngine.Behaviour::get_isActiveAndEnabled()"};
InternalCallSlot<void(BehaviourArg, ScriptingStringPtr, float)> s_Invoke{
    "OrvexEngine.MonoBehaviour::Invoke(System.String,System.Single)"};
InternalCallSlot<void(BehaviourArg, ScriptingStringPtr, float, float)> s_InvokeRepeating{
    "OrvexEngine.MonoBehaviour::InvokeRepeating(System.String,System.Single,System.Single)"};
InternalCallSlot<void(BehaviourArg)> s_CancelInvokeAll{"OrvexEngine.MonoBehaviour::Internal_CancelInvokeAll()"};
// The enumerator and the returned coroutine both travel as plain object pointers, the same type as
// the behaviour. Swapping the two arguments would still compile, so their order matters: behaviour
// first, then routine.
InternalCallSlot<BehaviourArg(BehaviourArg, BehaviourArg)> s_StartCoroutineAuto{
    "OrvexEngine.MonoBehaviour::StartCoroutine_Auto(System.Collections.IEnumerator)"};
InternalCallSlot<BehaviourArg(BehaviourArg, ScriptingStringPtr, BehaviourArg)> s_StartCoroutineByName{
    "OrvexEngine.MonoBehaviour::StartCoroutine(System.String,System.Object)"};
InternalCallSlot<void(BehaviourArg, ScriptingStringPtr)> s_StopCoroutineByName{
    "OrvexEngine.MonoBehaviour::StopCoroutine(System.String)"};
InternalCallSlot<void(BehaviourArg, BehaviourArg)> s_StopCoroutineViaEnumerator{
    "OrvexEngine.MonoBehaviour::StopCoroutineViaEnumerator_Auto(System.Collections.IEnumerator)"};
InternalCallSlot<void(BehaviourArg, BehaviourArg)> s_StopCoroutineAuto{
    "OrvexEngine.MonoBehaviour::StopCoroutine_Auto(OrvexEngine.Coroutine)"};

// Local to this file, so RegisterUserAuthorizationDialog below is the only way for other code to
// have it registered.
struct UserAuthorizationDialog : MonoBehaviour
{
    Rect windowRect{};
    Texture* warningIcon = nullptr;

    static constexpr int32_t kWidth = 385;
    static constexpr int32_t kHeight = 155;
    // Registration takes the address of these two, so they are real variables that start from the
    // constants, 385 and 155. Code should read them rather than the constants if it is to see a
    // value changed through the managed fields.
    static inline int32_t s_Width = kWidth;
    static inline int32_t s_Height = kHeight;

    void Start() {}
    void OnGUI() {}
    void DoUserAuthorizationDialog(int32_t) {}
};

// Drops const because the slots take a plain object pointer, while the two getters that use this
// are const methods. set_enabled is not const and passes itself directly.
BehaviourArg BehaviourSelf(const Behaviour* b)
{
    return const_cast<Behaviour*>(b);
}
} // namespace

bool Behaviour::get_enabled() const { return s_BehaviourGetEnabled(BehaviourSelf(this)); }
void Behaviour::set_enabled(bool value) { s_BehaviourSetEnabled(this, value); }
bool Behaviour::get_isActiveAndEnabled() const { return s_BehaviourIsActiveAndEnabled(BehaviourSelf(this)); }

void Behaviour::RegisterManagedClass()
{
    using namespace Managed;
    using B = Behaviour;
    // Component is given as the base class, so the managed hierarchy follows the C++ one.
    ClassBuilder<B>(kEngineAssemblyFileName, kEngine, "Behaviour", ClassOf<Component>())
        .Method<&B::get_enabled>("get_enabled")
        .Method<&B::set_enabled>("set_enabled")
        .Method<&B::get_isActiveAndEnabled>("get_isActiveAndEnabled")
        .Done();
}

void MonoBehaviour::Invoke(Managed::StringObject* methodName, float time)
{
    s_Invoke(this, methodName, time);
}

void MonoBehaviour::InvokeRepeating(Managed::StringObject* methodName, float time, float repeatRate)
{
    s_InvokeRepeating(this, methodName, time, repeatRate);
}

void MonoBehaviour::CancelInvoke()
{
    // Goes through the private method, which is also registered under its own name, so both
    // entries reach the same slot.
    Internal_CancelInvokeAll();
}

void MonoBehaviour::Internal_CancelInvokeAll()
{
    s_CancelInvokeAll(this);
}

Coroutine* MonoBehaviour::StartCoroutine_Auto(Managed::ObjectHeader* routine)
{
    // The cast does no run-time type check and relies on the slot's managed signature returning a
    // Coroutine. A null result stays null, so callers have to test for it before using the
    // coroutine.
    return static_cast<Coroutine*>(s_StartCoroutineAuto(this, routine));
}

Coroutine* MonoBehaviour::StartCoroutine(Managed::StringObject* methodName, Managed::ObjectHeader* value)
{
    // The overload that takes only a name arrives here with a null value, so the engine sees one
    // form of the call in both cases.
    return static_cast<Coroutine*>(s_StartCoroutineByName(this, methodName, value));
}

void MonoBehaviour::StopCoroutine(Managed::StringObject* methodName)
{
    s_StopCoroutineByName(this, methodName);
}

void MonoBehaviour::StopCoroutineViaEnumerator_Auto(Managed::ObjectHeader* routine)
{
    // Identifies the coroutine by its enumerator, whereas StopCoroutine_Auto takes the Coroutine
    // that starting it returned and StopCoroutine with a string takes the method name.
    s_StopCoroutineViaEnumerator(this, routine);
}

void MonoBehaviour::StopCoroutine_Auto(Coroutine* routine)
{
    s_StopCoroutineAuto(this, routine);
}

void MonoBehaviour::RegisterManagedClass()
{
    using namespace Managed;
    using M = MonoBehaviour;
    using StartByName = Coroutine* (M::*)(StringObject*, ObjectHeader*);
    using StartByNameOnly = Coroutine* (M::*)(StringObject*);
    using StartWithEnumerator = Coroutine* (M::*)(ObjectHeader*);
    // The casts pick one C++ overload each, since the address of an overloaded method is ambiguous
    // without them. The overloads taking Managed::Enumerator are not listed: they are C++
    // conveniences that forward to the _Auto methods, which are registered.
    ClassBuilder<M>(kEngineAssemblyFileName, kEngine, "MonoBehaviour", ClassOf<Behaviour>())
        .Method<&M::Invoke>("Invoke")
        .Method<&M::InvokeRepeating>("InvokeRepeating")
        .Method<&M::CancelInvoke>("CancelInvoke")
        .Method<&M::Internal_CancelInvokeAll>("Internal_CancelInvokeAll", kMethodPrivate)
        .Method<static_cast<StartWithEnumerator>(&M::StartCoroutine)>("StartCoroutine")
        .Method<&M::StartCoroutine_Auto>("StartCoroutine_Auto")
        .Method<static_cast<StartByName>(&M::StartCoroutine)>("StartCoroutine")
        .Method<static_cast<StartByNameOnly>(&M::StartCoroutine)>("StartCoroutine")
        .Method<static_cast<void (M::*)(StringObject*)>(&M::StopCoroutine)>("StopCoroutine")
        .Method<&M::StopCoroutineViaEnumerator_Auto>("StopCoroutineViaEnumerator_Auto")
        .Method<static_cast<void (M::*)(Coroutine*)>(&M::StopCoroutine)>("StopCoroutine")
        .Method<&M::StopCoroutine_Auto>("StopCoroutine_Auto")
        .Done();
}
void RegisterUserAuthorizationDialog()
{
    using namespace Managed;
    using U = UserAuthorizationDialog;
    // Each string is the managed name and need not equal the C++ one: s_Width is registered as
    // width and s_Height as height.
    ClassBuilder<U>(kEngineAssemblyFileName, kEngine, "UserAuthorizationDialog", ClassOf<MonoBehaviour>())
        .Field("windowRect", &U::windowRect, kFieldPrivate)
        .Field("warningIcon", &U::warningIcon, kFieldPrivate)
        .StaticField("width", &U::s_Width, kFieldPrivate)
        .StaticField("height", &U::s_Height, kFieldPrivate)
        .Method<&U::Start>("Start", kMethodPrivate)
        .Method<&U::OnGUI>("OnGUI", kMethodPrivate)
        .Method<&U::DoUserAuthorizationDialog>("DoUserAuthorizationDialog", kMethodPrivate)
        .Done();
}
} // namespace OrvexEngine
