/*
 * Binds the Animator's script-side methods to native code through free functions registered by
 * name in RegisterAnimatorInternalCalls. Each instance call first turns the managed wrapper into a
 * native Animator with AnimatorSelf, which raises on a bad wrapper, and then forwards to one
 * Animator method. Calls that take a name hash it with HashOf and go on with the integer ID, so
 * both forms reach the same setter. No state is kept here.
 */
#include "Runtime/AnimatorStateMachines/AnimatorScriptCalls.h"

#include "Runtime/AnimationData/RuntimeAnimatorController.h"
#include "Runtime/AnimatorStateMachines/Animator.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/ScriptingRuntime/InternalCalls.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"

#include <string>

namespace
{
// The Animator behind the wrapper; null, destroyed or another class raises, so no call reaches
// a wrong object's fields.
Animator& AnimatorSelf(ScriptingObjectPtr self)
{
    Object* object = GetNativeOrThrow<Object>(&self);
    // No class derives from the Animator: the cached ID is the whole test.
    if (object->GetCachedClassID() != Animator::kClassID)
        RaiseNullReferenceException();
    // The static_cast checks nothing itself; it relies on the class ID comparison just before it.
    return *static_cast<Animator*>(object);
}

// A null name gives 0 instead of raising. StringToHash and the by-name trigger calls share this
// function, so an ID a script has stored equals the one computed from the name.
int32_t HashOf(ScriptingStringPtr name)
{
    if (name == nullptr)
        return 0;
    const std::string text = ScriptingStringToCpp(name);
    return Animator::StringToHash(text.data(), text.size());
}

AnimatorStateInfo Animator_GetCurrentAnimatorStateInfo(ScriptingObjectPtr self, int32_t layer)
{
    AnimatorStateInfo info;
    // Slot 0 asks for the current state; the next-state call passes 1. On a false return the
    // struct is reset, so the script gets default values whatever the failed query left in it.
    if (!AnimatorSelf(self).GetAnimatorStateInfo(layer, 0, info))
        info = AnimatorStateInfo();
    return info;
}

AnimatorStateInfo Animator_GetNextAnimatorStateInfo(ScriptingObjectPtr self, int32_t layer)
{
    AnimatorStateInfo info;
    if (!AnimatorSelf(self).GetAnimatorStateInfo(layer, 1, info))
        info = AnimatorStateInfo();
    return info;
}

void Animator_set_speed(ScriptingObjectPtr self, float speed)
{
    AnimatorSelf(self).SetSpeed(speed);
}

void Animator_Play(ScriptingObjectPtr self, int32_t stateNameHash, int32_t layer, float normalizedTime)
{
    // GotoState takes the layer first, while scripts pass the hash first. The cast keeps the bits
    // of the hash: -1 becomes 4294967295.
    AnimatorSelf(self).GotoState(layer, uint32_t(stateNameHash), normalizedTime, 0.0f, 0.0f);
}

ScriptingObjectPtr Animator_get_runtimeAnimatorController(ScriptingObjectPtr self)
{
    return ScriptingWrapperFor(AnimatorSelf(self).GetControllerObject());
}

int32_t Animator_StringToHash(ScriptingStringPtr name)
{
    return HashOf(name);
}

void Animator_SetFloatID(ScriptingObjectPtr self, int32_t id, float value)
{
    AnimatorSelf(self).SetFloat(uint32_t(id), value);
}

void Animator_SetBoolID(ScriptingObjectPtr self, int32_t id, bool value)
{
    AnimatorSelf(self).SetBool(uint32_t(id), value);
}

bool Animator_GetBoolID(ScriptingObjectPtr self, int32_t id)
{
    // The result of GetBool is ignored, so this initial false is the answer when the call writes
    // nothing.
    bool value = false;
    AnimatorSelf(self).GetBool(uint32_t(id), value);
    return value;
}

void Animator_SetTriggerString(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    // Resolving the wrapper first means a bad one raises before the name is converted.
    Animator& animator = AnimatorSelf(self);
    animator.SetTrigger(uint32_t(HashOf(name)));
}

void Animator_SetTriggerID(ScriptingObjectPtr self, int32_t id)
{
    AnimatorSelf(self).SetTrigger(uint32_t(id));
}

void Animator_ResetTriggerString(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    Animator& animator = AnimatorSelf(self);
    animator.ResetTrigger(uint32_t(HashOf(name)));
}

void Animator_ResetTriggerID(ScriptingObjectPtr self, int32_t id)
{
    AnimatorSelf(self).ResetTrigger(uint32_t(id));
}
} // namespace

// Each string has to match the managed type and method, so renaming a call or changing its
// parameters means changing the script declaration too.
void RegisterAnimatorInternalCalls()
{
    AddInternalCall("OrvexEngine.Animator::GetCurrentAnimatorStateInfo", &Animator_GetCurrentAnimatorStateInfo);
    AddInternalCall("OrvexEngine.Animator::GetNextAnimatorStateInfo", &Animator_GetNextAnimatorStateInfo);
    AddInternalCall("OrvexEngine.Animator::set_speed", &Animator_set_speed);
    AddInternalCall("OrvexEngine.Animator::Play", &Animator_Play);
    AddInternalCall("OrvexEngine.Animator::get_runtimeAnimatorController", &Animator_get_runtimeAnimatorController);
    AddInternalCall("OrvexEngine.Animator::StringToHash", &Animator_StringToHash);
    AddInternalCall("OrvexEngine.Animator::SetFloatID", &Animator_SetFloatID);
    AddInternalCall("OrvexEngine.Animator::SetBoolID", &Animator_SetBoolID);
    AddInternalCall("OrvexEngine.Animator::GetBoolID", &Animator_GetBoolID);
    AddInternalCall("OrvexEngine.Animator::SetTriggerString", &Animator_SetTriggerString);
    AddInternalCall("OrvexEngine.Animator::SetTriggerID", &Animator_SetTriggerID);
    AddInternalCall("OrvexEngine.Animator::ResetTriggerString", &Animator_ResetTriggerString);
    AddInternalCall("OrvexEngine.Animator::ResetTriggerID", &Animator_ResetTriggerID);
}
