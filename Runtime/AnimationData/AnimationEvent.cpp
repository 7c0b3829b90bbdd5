/*
 * Delivers one clip event to the scripts of a game object. FireEvent walks the object's script
 * behaviours and lends the event its sender pointers for the length of each call.
 * DispatchToBehaviour then looks the method up by name, picks the argument from the type of its
 * single parameter and invokes it. A method that takes the whole event gets a managed copy from
 * NewScriptAnimationEvent, built before the call while the lent pointers are still set. One
 * receiver's bad signature or exception is logged against it, and the walk goes on to the next.
 */
#include "Runtime/AnimationData/AnimationEvent.h"

#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/ManagedClass.h"
#include "Runtime/AnimationData/AnimationState.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingInvoke.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/ObjectModel/ClassIDs.h"
#include "Runtime/ObjectModel/Component.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlayerAndLoading/Serialize/ContainerTransfers.h"
#include "Runtime/PlayerAndLoading/Serialize/TransferBackends.h"

#include <cstdio>
#include <cstring>
#include <string>

// The sender, state information and clip information pointers are left out because they hold
// values only during a dispatch and point to data owned by the caller.
template <class TransferFunction> void AnimationEvent::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(time, "time");
    transfer.Transfer(functionName, "functionName");
    transfer.Transfer(data, "data");
    transfer.Transfer(objectReferenceParameter, "objectReferenceParameter");
    transfer.Transfer(floatParameter, "floatParameter");
    transfer.Transfer(intParameter, "intParameter");
    transfer.Transfer(messageOptions, "messageOptions");
}

INSTANTIATE_TEMPLATE_TRANSFER(AnimationEvent)

namespace
{
constexpr const char* kAnimationEventCallFailed =
    "Failed to call AnimationEvent %s of class %s.\nThe function must have either 0 or 1 parameters and the "
    "parameter can only be: string, float, int, enum, Object and AnimationEvent.";

// Writes the fields straight into the object's memory behind its header, so
// AnimationEventScriptFields must match the script class field for field. Returns null when the
// class is too small or the allocation fails.
ScriptingObjectPtr NewScriptAnimationEvent(const AnimationEvent& event, ScriptingClassPtr klass,
                                           ScriptingClassPtr stateClass)
{
    // A class without the record's fields would be written past its end.
    if (klass == nullptr ||
        size_t(klass->m_InstanceSize) < Managed::kObjectHeaderSize + sizeof(AnimationEventScriptFields))
        return nullptr;
    ScriptingObjectPtr object = ScriptingObjectNew(klass);
    if (object == nullptr)
        return nullptr;
    auto* fields = reinterpret_cast<AnimationEventScriptFields*>(reinterpret_cast<char*>(object) +
                                                                 Managed::kObjectHeaderSize);
    fields->m_Time = event.time;
    fields->m_FunctionName = ScriptingStringNew(event.functionName.c_str());
    fields->m_StringParameter = ScriptingStringNew(event.data.c_str());
    fields->m_ObjectReferenceParameter =
        ScriptingWrapperFor(PPtrDereference(event.objectReferenceParameter.GetInstanceID()));
    fields->m_FloatParameter = event.floatParameter;
    fields->m_IntParameter = event.intParameter;
    fields->m_MessageOptions = event.messageOptions;
    // A legacy sender takes precedence over animator clip information, so an event fired with both
    // is marked as legacy. With neither, the source says there is none.
    fields->m_Source = event.stateSender != nullptr        ? kAnimationEventLegacy
                       : event.animatorClipInfo != nullptr ? kAnimationEventAnimator
                                                           : kAnimationEventNoSource;
    fields->m_StateSender =
        event.stateSender != nullptr ? TrackedReferenceWrapperFor(event.stateSender, stateClass) : nullptr;
    // Copies all seven words, 28 bytes, so the caller's record must be at least that long. Without
    // a record the words are cleared to give scripts defined values.
    if (event.animatorStateInfo != nullptr)
        std::memcpy(fields->m_AnimatorStateInfo, event.animatorStateInfo,
                    sizeof(fields->m_AnimatorStateInfo));
    else
        std::memset(fields->m_AnimatorStateInfo, 0, sizeof(fields->m_AnimatorStateInfo));
    fields->m_AnimatorClipInfo =
        event.animatorClipInfo != nullptr ? *event.animatorClipInfo : AnimatorClipInfo{};
    return object;
}

// The event's lent pointers must be set before this runs, since they are copied into the script
// object here.
void DispatchToBehaviour(AnimationEvent& event, MonoBehaviour& behaviour,
                         const CommonScriptingClasses& common)
{
    ScriptingObjectPtr instance = behaviour.GetInstance();
    ScriptingClassPtr klass = behaviour.GetScriptClass();
    if (instance == nullptr || klass == nullptr)
        return;
    // The nearest method of that name, whatever its parameters.
    ScriptingMethodPtr method = ScriptingClassFindMethod(klass, event.functionName.c_str(), -1);
    // Having no such method is normal, as the event is offered to each behaviour on the object, so
    // nothing is logged.
    if (method == nullptr)
        return;

    // Stays empty for a method without parameters, which is accepted and called as it is.
    ScriptingArguments arguments;
    bool accepted = true;
    const int parameterCount = ScriptingMethodParamCount(method);
    if (parameterCount == 1)
    {
        // The exact types are tried first, then the Object family, then enums, which receive the
        // integer parameter. A class may be known through either the corlib table or the common
        // classes, so a match with one of the two is enough.
        ScriptingClassPtr parameter = ScriptingMethodGetParamClass(method, 0);
        const Managed::CorlibClasses& corlib = Managed::Corlib();
        if (parameter != nullptr && (parameter == corlib.m_Single || parameter == common.floatSingle))
            arguments.AddFloat(event.floatParameter);
        else if (parameter != nullptr && (parameter == corlib.m_Int32 || parameter == common.int32))
            arguments.AddInt(event.intParameter);
        else if (parameter != nullptr && (parameter == corlib.m_String || parameter == common.string))
            arguments.AddString(event.data.c_str());
        else if (parameter != nullptr && parameter == common.animationEvent)
            arguments.AddObject(NewScriptAnimationEvent(event, common.animationEvent, common.animationState));
        else if (parameter != nullptr && common.object != nullptr &&
                 ScriptingClassIsSubclassOf(parameter, common.object))
            arguments.AddObject(
                ScriptingWrapperFor(PPtrDereference(event.objectReferenceParameter.GetInstanceID())));
        else if (parameter != nullptr && ScriptingClassIsEnum(parameter))
            arguments.AddInt(event.intParameter);
        else
            accepted = false;
    }
    else if (parameterCount > 1)
        accepted = false;
    // Two or more parameters, or one of an unsupported type, end here without a call. The text is
    // cut to 511 characters if the names are long.
    if (!accepted)
    {
        char text[512];
        std::snprintf(text, sizeof(text), kAnimationEventCallFailed, event.functionName.c_str(),
                      ScriptingClassGetName(klass));
        LogMessage(text, 0, __FILE__, __LINE__, kLogError, behaviour.GetInstanceID());
        return;
    }

    ScriptingExceptionPtr exception = nullptr;
    // A receiver that destroyed its own object at once would free the states the caller is still
    // walking: it must use Destroy for the call.
    const bool wasDisallowed = IsDestroyImmediateDisallowed();
    // The earlier setting is put back after the call instead of plain false, so a dispatch nested
    // inside another leaves the outer one's ban in force.
    SetDisallowDestroyImmediate(true);
    ScriptingObjectPtr result = ScriptingMethodInvoke(method, instance, arguments, &exception);
    SetDisallowDestroyImmediate(wasDisallowed);
    // After an exception the result is not looked at, so no coroutine is started from it.
    if (exception != nullptr)
    {
        LogScriptingException(exception, behaviour.GetInstanceID(), "");
        return;
    }
    // The declared return type decides, not the type of the returned object: only a method
    // declared to return exactly IEnumerator has its result started as a coroutine.
    ScriptingTypePtr returnType = ScriptingMethodGetReturnType(method);
    if (result != nullptr && returnType != nullptr &&
        ScriptingClassFromType(returnType) == Managed::Corlib().m_IEnumerator)
        behaviour.StartCoroutineFromResult(method, false, result);
}
} // namespace

// True means that the object was active, not that a method was called: it is also returned when
// there is no script manager or no behaviour has the method.
bool FireEvent(AnimationEvent& event, Component& component, AnimationState* stateSender,
               const uint32_t* animatorStateInfo, const AnimatorClipInfo* animatorClipInfo)
{
    GameObject* gameObject = component.GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy())
        return false;
    MonoManager* manager = GetMonoManagerPtr();
    if (manager == nullptr)
        return true;
    const CommonScriptingClasses& common = manager->GetCommonClasses();
    // A receiver may add or remove components: the count is read again at every step.
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        // This exact class check is what makes the static_cast below valid.
        if (gameObject->GetComponentClassIDAtIndex(i) != kMonoBehaviourClassID)
            continue;
        auto* behaviour = static_cast<MonoBehaviour*>(gameObject->GetComponentPtrAtIndex(i));
        if (behaviour == nullptr || !behaviour->IsInstanceAlive())
            continue;
        // Set again for each receiver and cleared after it, so no pointer to the caller's data
        // outlives the call, and a nested dispatch of the same event that clears them does not rob
        // the next receiver.
        event.stateSender = stateSender;
        event.animatorStateInfo = animatorStateInfo;
        event.animatorClipInfo = animatorClipInfo;
        DispatchToBehaviour(event, *behaviour, common);
        event.stateSender = nullptr;
        event.animatorStateInfo = nullptr;
        event.animatorClipInfo = nullptr;
    }
    return true;
}
