/*
 * Constructing a LegacyWorld swaps the process's time source for a clock the test sets by hand,
 * then builds one game object with an Animation component. A test makes clips with MakeClip, hands
 * them over with SetClips, adds scripts with AddReceiver and moves m_Clock.m_Time. The world keeps
 * a raw pointer to each clip it made and destroys the clips itself, after the game object that
 * plays them, before it puts the former time source back.
 */
#pragma once
// The legacy animation tests' world: recording scripts as event receivers, a settable clock, and
// clips made with position curves (their range) and events whose float parameter is their time,
// so the call log reads "Ev(0.8)". No gtest here.

#include "Runtime/AnimationData/Animation.h"
#include "Runtime/AnimationData/AnimationClip.h"
#include "Runtime/AnimationData/AnimationState.h"
#include "Runtime/Mono/tests/RecordingScripts.h"
#include "Runtime/ObjectModel/TimeSource.h"

#include <string>
#include <vector>

namespace LegacyTest
{
using namespace RecordingScripts;

// Fixed, frame and current time all read the one m_Time, so they cannot drift apart within a test,
// and time moves only when a test assigns it.
class SettableClock final : public TimeSource
{
public:
    double GetFixedTime() const override { return m_Time; }
    double GetFrameTime() const override { return m_Time; }
    double GetCurrentTime() const override { return m_Time; }
    int32_t GetFrameCount() const override { return 0; }
    double m_Time = 0.0;
};

enum class ReceiverEnum : int32_t
{
    kA,
    kB,
};
inline Managed::ClassRecord* ReceiverEnumClass()
{
    // Built on the first call and kept; later calls return the same record.
    static Managed::ClassRecord* klass =
        Managed::ClassBuilder<ReceiverEnum>(kRecordingImage, "", "LegacyReceiverEnum").Done();
    return klass;
}

// Methods of every accepted parameter kind and two refused ones.
inline Managed::ClassRecord* ReceiverClass()
{
    const Managed::CorlibClasses& corlib = Managed::Corlib();
    return MakeRecordingClass("LegacyEventReceiver",
                              {{"Ev", {TypeOfClass(corlib.m_Single)}},
                               {"NoArg"},
                               {"OnFloat", {TypeOfClass(corlib.m_Single)}},
                               {"OnInt", {TypeOfClass(corlib.m_Int32)}},
                               {"OnString", {TypeOfClass(corlib.m_String)}},
                               {"OnEvent", {TypeOfClass(EngineApiClass("AnimationEvent"))}},
                               {"OnObject", {TypeOfClass(EngineApiClass("Object"))}},
                               {"OnEnum", {TypeOfClass(ReceiverEnumClass())}},
                               {"OnBool", {TypeOfClass(corlib.m_Boolean)}},
                               {"OnTwo", {TypeOfClass(corlib.m_Int32), TypeOfClass(corlib.m_Int32)}}});
}

class LegacyWorld
{
public:
    LegacyWorld()
    {
        // Installed before the game object is created, so its components see the settable clock
        // from the start.
        m_PreviousClock = SetTimeSource(&m_Clock);
        m_GameObject = CreateGameObject("Animated", 1, 0, "Transform", "Animation", nullptr);
        m_Animation = m_GameObject->QueryComponent<Animation>();
    }
    ~LegacyWorld()
    {
        // The object goes first because its Animation component refers to the clips. The time
        // source is restored last, but still ahead of the destruction of m_Clock, which happens
        // after this body.
        DestroyObjectChecked(m_GameObject, false);
        for (AnimationClip* clip : m_Clips)
            DestroySingleObject(clip);
        SetTimeSource(m_PreviousClock);
    }
    // A copy would destroy the same object and clips a second time.
    LegacyWorld(const LegacyWorld&) = delete;
    LegacyWorld& operator=(const LegacyWorld&) = delete;

    // A legacy clip over [0, length] (a position curve on the root from 0 to (length, 0, 0)) with
    // events calling `function` at the times given.
    AnimationClip& MakeClip(const char* name, float length, const std::vector<float>& events = {},
                            const char* function = "Ev", bool legacy = true, const char* path = "")
    {
        auto* clip = static_cast<AnimationClip*>(
            Object::Produce(AnimationClip::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        clip->Reset();
        clip->SetName(name);
        clip->m_Legacy = legacy;
        Vector3Curve position;
        position.path = path;
        // Both keys have slope 1 on x, the slope of the straight line between them, so x equals
        // the clip time: at 0.8 it is 0.8.
        position.curve.AddKey(KeyframeVec3(0.0f, Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(1, 0, 0)));
        position.curve.AddKey(
            KeyframeVec3(length, Vector3f(length, 0, 0), Vector3f(1, 0, 0), Vector3f(1, 0, 0)));
        clip->m_PositionCurves.push_back(position);
        for (float time : events)
        {
            AnimationEvent event;
            event.time = time;
            event.functionName = function;
            event.floatParameter = time;
            clip->m_Events.push_back(event);
        }
        // Runs once curves and events are in place, so the clip's load step sees the finished
        // data.
        clip->AfterLoad(0);
        m_Clips.push_back(clip);
        return *clip;
    }

    // The component's clips; states are built on the next use.
    void SetClips(const std::vector<AnimationClip*>& clips)
    {
        // Replaces the former list and keeps the order given. The component refers to clips by
        // instance ID; m_Clips stays the owner.
        m_Animation->m_Animations.clear();
        for (AnimationClip* clip : clips)
            m_Animation->m_Animations.push_back(PPtr<AnimationClip>(clip->GetInstanceID()));
    }

    MonoBehaviour& AddReceiver(const std::string& tag = "R", bool enabled = true)
    {
        return m_World.AddBehaviour(*m_GameObject, ReceiverClass(), tag, enabled);
    }

    // Declared first, so it is ready before the constructor body creates the object and is
    // destroyed after the other members.
    RecordingWorld m_World;
    SettableClock m_Clock;
    TimeSource* m_PreviousClock = nullptr;
    GameObject* m_GameObject = nullptr;
    Animation* m_Animation = nullptr;
    std::vector<AnimationClip*> m_Clips;
};
} // namespace LegacyTest
