#pragma once
// The legacy animation's script classes: OrvexEngine.Animation (the component's wrapper) and
// OrvexEngine.AnimationState (a tracked wrapper: the native state's address after the header,
// cleared when the state is deleted). Their members are the internal calls of
// AnimationInternalCalls.cpp.

#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/TrackedReference.h"

namespace OrvexEngine
{
struct Animation : Behaviour
{
    static void RegisterManagedClass();
};

struct AnimationState : TrackedReference
{
    static void RegisterManagedClass();
};
} // namespace OrvexEngine

// Registers the internal calls of OrvexEngine.Animation and OrvexEngine.AnimationState, and the
// four of AnimationClip.SampleAnimation and OrvexEngine.AnimationCurve.
void RegisterAnimationInternalCalls();
