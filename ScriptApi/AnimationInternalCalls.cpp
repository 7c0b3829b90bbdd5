// The natives of OrvexEngine.Animation, OrvexEngine.AnimationState, OrvexEngine.AnimationCurve and
// AnimationClip.SampleAnimation.

#include "ScriptApi/AnimationClasses.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Runtime/AnimationData/Animation.h"
#include "Runtime/AnimationData/AnimationClip.h"
#include "Runtime/AnimationData/AnimationState.h"
#include "Runtime/AnimatorStateMachines/AnimatorCurveBindings.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/PlatformServices/Math/AnimationCurve.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/ScriptingRuntime/InternalCalls.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "ScriptApi/ScriptApiClasses.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace
{
// Turns a native state into the object a script sees. GetState, GetStateAtIndex and PlayQueued all
// hand their result through here, so the choice of class and the treatment of a null state are the
// same for the three.
ScriptingObjectPtr StateWrapper(::AnimationState* state)
{
    // The class comes from the manager's common classes when there is a manager and it has one;
    // otherwise the class registered for the C++ type is used, so the wrapper is never asked for
    // with a null class from the manager.
    MonoManager* manager = GetMonoManagerPtr();
    ScriptingClassPtr klass = manager != nullptr ? manager->GetCommonClasses().animationState : nullptr;
    if (klass == nullptr)
        klass = Managed::ClassOf<OrvexEngine::AnimationState>();
    // No state means a null result for the script, not a wrapper around nothing. The lookup
    // natives can therefore pass on whatever the engine found without testing it first.
    return state != nullptr ? TrackedReferenceWrapperFor(state, klass) : nullptr;
}

::AnimationState& StateOrThrow(ScriptingObjectPtr self)
{
    // The wrapper holds a bare address, which is cleared when the engine deletes the state. It has
    // to be read anew on each call: a script may keep the wrapper longer than the state lives.
    auto* state =
        self != nullptr
            ? static_cast<::AnimationState*>(static_cast<OrvexEngine::TrackedReference*>(self)->m_Ptr)
            : nullptr;
    // A null self and a wrapper whose state is gone end the same way, with a null reference
    // exception, so neither get_speed nor set_speed goes through a null pointer.
    if (state == nullptr)
        RaiseNullReferenceExceptionFormat("GetRef");
    return *state;
}

::Animation& AnimationOrThrow(ScriptingObjectPtr self)
{
    return *GetNativeOrThrow<::Animation>(&self);
}

ScriptingObjectPtr Animation_get_clip(ScriptingObjectPtr self)
{
    // The component refers to its default clip by instance ID. The ID is resolved first, loading
    // the object if need be, and only then wrapped for the script.
    return ScriptingWrapperFor(PPtrDereferenceOrLoad(AnimationOrThrow(self).m_Animation.GetInstanceID()));
}

void Animation_INTERNAL_CALL_Stop(ScriptingObjectPtr self)
{
    AnimationOrThrow(self).Stop();
}

bool Animation_get_isPlaying(ScriptingObjectPtr self)
{
    return AnimationOrThrow(self).IsPlaying();
}

bool Animation_IsPlaying(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    return AnimationOrThrow(self).IsPlaying(ScriptingStringToCpp(name));
}

bool Animation_Play(ScriptingObjectPtr self, ScriptingStringPtr name, int32_t playMode)
{
    return AnimationOrThrow(self).Play(ScriptingStringToCpp(name), playMode);
}

ScriptingObjectPtr Animation_PlayQueued(ScriptingObjectPtr self, ScriptingStringPtr name, int32_t queueMode,
                                        int32_t playMode)
{
    // Scripts have no parameter for the third argument, so it is fixed at zero here; only the
    // name, the queue mode and the play mode come from the caller.
    return StateWrapper(
        AnimationOrThrow(self).PlayQueued(ScriptingStringToCpp(name), 0.0f, queueMode, playMode));
}

bool Animation_PlayDefaultAnimation(ScriptingObjectPtr self, int32_t playMode)
{
    return AnimationOrThrow(self).PlayDefaultAnimation(playMode);
}

ScriptingObjectPtr Animation_GetState(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    return StateWrapper(AnimationOrThrow(self).GetState(ScriptingStringToCpp(name)));
}

ScriptingObjectPtr Animation_GetStateAtIndex(ScriptingObjectPtr self, int32_t index)
{
    ::Animation& animation = AnimationOrThrow(self);
    // The valid range is 0 to count - 1, asked of the component at the time of the call. With
    // three states, 0, 1 and 2 pass while -1 and 3 raise; with none, every index raises.
    if (index < 0 || index >= animation.GetStateCount())
        RaiseOrvexException("%s", kAnimationStateOutOfBounds);
    return StateWrapper(animation.GetStateAtIndex(index));
}

int32_t Animation_GetStateCount(ScriptingObjectPtr self)
{
    return AnimationOrThrow(self).GetStateCount();
}

float AnimationState_get_speed(ScriptingObjectPtr self)
{
    return StateOrThrow(self).GetSpeed();
}

void AnimationState_set_speed(ScriptingObjectPtr self, float speed)
{
    StateOrThrow(self).SetSpeed(speed);
}

// A managed curve keeps its native curve in the word after the object header.
::AnimationCurve*& CurveSlot(ScriptingObjectPtr self)
{
    // Returns a reference to the slot, not a copy of the pointer, so that Init can fill it and
    // Cleanup can clear it. The caller must have ruled out a null self, since the address is
    // computed from it without a test.
    return *reinterpret_cast<::AnimationCurve**>(reinterpret_cast<char*>(self) + Managed::kObjectHeaderSize);
}

::AnimationCurve& CurveOrThrow(ScriptingObjectPtr self)
{
    ::AnimationCurve* curve = self != nullptr ? CurveSlot(self) : nullptr;
    // Covers a null self as well as a curve object whose slot is empty, be it before Init or after
    // Cleanup. Evaluate then raises in the script instead of reading through a null pointer.
    if (curve == nullptr)
        RaiseNullReferenceExceptionFormat("GetRef");
    return *curve;
}

// Init copies the managed array into native keys byte for byte, so both layouts must agree. Adding
// a field to the native key breaks the build here rather than shifting every key after the first.
static_assert(sizeof(::Keyframe) == 16, "a managed Keyframe is four floats");

void AnimationCurve_Init(ScriptingObjectPtr self, ScriptingArrayPtr keys)
{
    // Only self is tested, not the slot: an empty slot is the normal state of a new curve, so
    // CurveOrThrow would be wrong here.
    if (self == nullptr)
        RaiseNullReferenceExceptionFormat("GetRef");
    // The serializer's shell may already hold a curve: reset it rather than leak it.
    ::AnimationCurve*& slot = CurveSlot(self);
    // The memory label must stay the same as the one Cleanup deletes with.
    if (slot == nullptr)
        slot = ORVEX_NEW(::AnimationCurve, kMemScriptManager);
    ::AnimationCurve& curve = *slot;
    // The reset comes before the test of the keys, so a null or empty array leaves a valid curve
    // with no keys, even if the slot held an older curve.
    curve.GetKeys().clear();
    curve.SetPreInfinity(2);
    curve.SetPostInfinity(2);
    curve.InvalidateCache();
    if (keys == nullptr || keys->m_Length <= 0)
        return;
    // The new keys hold no meaningful values until the copy on the next line fills them all;
    // nothing may read them in between. Three keys copy 3 * 16 = 48 bytes.
    curve.GetKeys().resize_uninitialized(size_t(keys->m_Length));
    std::memcpy(curve.GetKeys().data(), keys->Data(), size_t(keys->m_Length) * sizeof(::Keyframe));
    curve.InvalidateCache();
    // A script's NaN time is no order at all for a plain "less": a sort may follow it out of the
    // array. Ascending time with NaN last is a strict order; the stable sort keeps equal times as given.
    std::stable_sort(curve.GetKeys().begin(), curve.GetKeys().end(),
                     [](const ::Keyframe& a, const ::Keyframe& b)
                     { return a.time < b.time || (std::isnan(b.time) && !std::isnan(a.time)); });
    // Sorting may have moved keys, so whatever was cached for the earlier order is dropped once
    // more. Times given as 2, NaN, 1 now stand as 1, 2, NaN.
    curve.InvalidateCache();
}

// Runs on the finalizer thread: the curve is plain data that nothing else shares.
void AnimationCurve_Cleanup(ScriptingObjectPtr self)
{
    // An object that was never initialised, or was cleaned up already, has nothing to free and
    // returns quietly, where the other curve natives raise.
    if (self == nullptr || CurveSlot(self) == nullptr)
        return;
    ORVEX_DELETE(CurveSlot(self), kMemScriptManager);
    // Clearing the slot makes a second Cleanup do nothing and a later Evaluate raise, instead of
    // both using freed memory.
    CurveSlot(self) = nullptr;
}

float AnimationCurve_Evaluate(ScriptingObjectPtr self, float time)
{
    return CurveOrThrow(self).Evaluate(time);
}

void AnimationClip_SampleAnimation(ScriptingObjectPtr self, ScriptingObjectPtr gameObject, float time)
{
    // The game object first: a null one raises before the clip is read.
    ::GameObject* target = GetNativeOrThrow<::GameObject>(&gameObject);
    ::AnimationClip* clip = GetNativeOrThrow<::AnimationClip>(&self);
    // The wrap mode is the clip's own; a script passes just the time.
    mecanim::animation::SampleClipOnGameObject(*target, *clip, time, clip->m_WrapMode);
}
} // namespace

void RegisterAnimationInternalCalls()
{
    // These names carry no parameter lists, so two overloads of one method could not be told apart
    // by them. The script-side overloads of Play and PlayQueued share a single native each.
    AddInternalCall("OrvexEngine.Animation::get_clip", &Animation_get_clip);
    AddInternalCall("OrvexEngine.Animation::INTERNAL_CALL_Stop", &Animation_INTERNAL_CALL_Stop);
    AddInternalCall("OrvexEngine.Animation::get_isPlaying", &Animation_get_isPlaying);
    AddInternalCall("OrvexEngine.Animation::IsPlaying", &Animation_IsPlaying);
    AddInternalCall("OrvexEngine.Animation::Play", &Animation_Play);
    AddInternalCall("OrvexEngine.Animation::PlayQueued", &Animation_PlayQueued);
    AddInternalCall("OrvexEngine.Animation::PlayDefaultAnimation", &Animation_PlayDefaultAnimation);
    AddInternalCall("OrvexEngine.Animation::GetState", &Animation_GetState);
    AddInternalCall("OrvexEngine.Animation::GetStateAtIndex", &Animation_GetStateAtIndex);
    AddInternalCall("OrvexEngine.Animation::GetStateCount", &Animation_GetStateCount);
    AddInternalCall("OrvexEngine.AnimationState::get_speed", &AnimationState_get_speed);
    AddInternalCall("OrvexEngine.AnimationState::set_speed", &AnimationState_set_speed);
    AddInternalCall("OrvexEngine.AnimationClip::SampleAnimation", &AnimationClip_SampleAnimation);
    // Chained so that one call covers the whole family. The curve's entries may also be registered
    // on their own; both ways go through this function and so name the same natives.
    RegisterAnimationCurveInternalCalls();
}

void RegisterAnimationCurveInternalCalls()
{
    AddInternalCall("OrvexEngine.AnimationCurve::Cleanup", &AnimationCurve_Cleanup);
    AddInternalCall("OrvexEngine.AnimationCurve::Evaluate", &AnimationCurve_Evaluate);
    AddInternalCall("OrvexEngine.AnimationCurve::Init", &AnimationCurve_Init);
}
