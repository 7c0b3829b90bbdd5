#pragma once
// One event of a clip: at its time the named function is called with one of its parameters, on
// every script of the animated game object that has a method of that name (FireEvent).

#include "Runtime/Mono/ScriptingRuntime/ScriptingTypes.h"
#include "Runtime/PlayerAndLoading/Serialize/PPtr.h"

#include <cstdint>
#include <string>

class Object;
class Component;
struct AnimationState;

// The animator's clip record handed to scripts: {clip instance ID (0 when gone), weight}.
struct AnimatorClipInfo
{
    int32_t m_ClipInstanceID = 0;
    float m_Weight = 0;
};

struct AnimationEvent
{
    float time = 0;
    std::string functionName;
    std::string data;
    PPtr<Object> objectReferenceParameter;
    float floatParameter = 0;
    int32_t intParameter = 0;
    int32_t messageOptions = 0;

    // Set only while the event's receivers are called.
    AnimationState* stateSender = nullptr;
    // The animator's seven-word state information record, when an animator dispatches.
    const uint32_t* animatorStateInfo = nullptr;
    const AnimatorClipInfo* animatorClipInfo = nullptr;

    static const char* GetTypeString() { return "AnimationEvent"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

enum AnimationEventSource : int32_t
{
    kAnimationEventNoSource = 0,
    kAnimationEventLegacy = 1,
    kAnimationEventAnimator = 2,
};

// The fields of the scripts' AnimationEvent object, after its header, in order. References are
// pointer-sized on this platform.
struct AnimationEventScriptFields
{
    float m_Time;
    ScriptingStringPtr m_FunctionName;
    ScriptingStringPtr m_StringParameter;
    ScriptingObjectPtr m_ObjectReferenceParameter;
    float m_FloatParameter;
    int32_t m_IntParameter;
    int32_t m_MessageOptions;
    int32_t m_Source;
    ScriptingObjectPtr m_StateSender;
    uint32_t m_AnimatorStateInfo[7];
    AnimatorClipInfo m_AnimatorClipInfo;
};

// Calls the event's function on every script behaviour of the component's game object that has
// it, enabled or not. False when the game object is inactive (nothing is called).
bool FireEvent(AnimationEvent& event, Component& component, AnimationState* stateSender,
               const uint32_t* animatorStateInfo, const AnimatorClipInfo* animatorClipInfo);
