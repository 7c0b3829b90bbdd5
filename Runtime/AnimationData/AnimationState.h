#pragma once
// One playing (or playable) clip of a legacy Animation component: its own time, speed, weight,
// layer, wrap mode and fade, the event cursor that remembers where the playhead stands among the
// clip's events, and the table that links the clip's curves to the component's bound curves.
// States are owned by their component and never stored.

#include "Runtime/AnimationData/AnimationClip.h"
#include "Runtime/Mono/ScriptingObjectServices.h"

#include <cstdint>
#include <string>

class Component;
struct AnimationState;

// A state's link in its clip's list of legacy states.
struct LegacyStateListNode : ClipStateListNode
{
    AnimationState* owner = nullptr;
};

struct AnimationState : TrackedReferenceBase
{
    enum Flags : uint16_t
    {
        kFading = 0x1,
        kEnabled = 0x2,
        kStopWhenFaded = 0x4,
        kAutoCleanup = 0x8,
        kOwnsCurveTable = 0x10,
        kEndFadeStarted = 0x20,
        kPendingDestroy = 0x40,
        kFireEvents = 0x80,
        kIsClone = 0x100,
        kCursorMask = 0x600,
    };
    // Event-cursor states inside kCursorMask.
    enum Cursor : uint16_t
    {
        kCursorValid = 0,
        kCursorLocate = 0x200,
        kCursorNoneAhead = 0x400,
        kCursorHeld = 0x600,
    };
    enum DirtyBits : uint32_t
    {
        kDirtyRebind = 0x1,
        kDirtyResort = 0x2,
    };

    AnimationState();
    ~AnimationState();
    AnimationState(const AnimationState&) = delete;
    AnimationState& operator=(const AnimationState&) = delete;

    void Init(const std::string& name, AnimationClip* clip, double time, int32_t wrapMode, bool isClone);

    // Enabling a disabled state restarts its clock at the time manager's current time, so no time
    // passes for the period it was off.
    void SetEnabled(bool enabled);
    bool GetEnabled() const { return (m_Flags & kEnabled) != 0; }
    // Back to time 0, disabled; the weight stays. An enabled queued clone becomes pending destroy.
    void Stop();
    void SetTime(float time);
    float GetTime() const { return float(m_Time); }
    void SetSpeed(float speed);
    float GetSpeed() const { return m_Speed; }
    void SetWrapMode(int32_t mode);
    int32_t GetWrapMode() const { return m_WrapMode; }
    void FadeTo(float target, float length, bool stopWhenFaded);
    void SetWeightImmediate(float weight, bool stopWhenFaded);
    void SetFadeOutLength(float length) { m_FadeOutLength = length; }

    // One step to the global time G (seconds): the time moves, wraps and fires the events due,
    // then the fades run. True when a fade stopped the state.
    bool AdvanceTime(double globalTime, Component& component);
    // The end-of-clip fade and the fade step; true when they stopped the state.
    bool UpdateFades(float elapsed);
    bool UpdateFading(float elapsed, bool immediate);
    // The walk over the clip's events toward `target`: 1 when it ran to its end, 0 when a receiver
    // changed the state's time or speed. (segmentClip, segmentUnwrapped) is one point of the walked
    // segment; `mirrored` when the clip time runs against the unwrapped time there.
    int FireEvents(float target, bool forward, Component& component, float segmentClip,
                   double segmentUnwrapped, bool mirrored);

    // Sampling a state that a fade stopped in this update, at the time it stopped.
    void PrepareFinalSample();
    void EndFinalSample();

    void AllocateCurveTable(size_t count);
    void FreeCurveTable();
    void ShareCurveTable(const AnimationState& source);
    // Clears the native pointer inside a live script wrapper (scripts then see a dead state).
    void ReleaseScriptingHandle();

    // The clip-changed callback that the animation module installs into AnimationClip.
    static void OnClipChanged(AnimationClip* clip, ClipStateListNode& states);

    uint16_t GetCursor() const { return m_Flags & kCursorMask; }
    void SetCursor(uint16_t cursor) { m_Flags = uint16_t((m_Flags & ~kCursorMask) | cursor); }
    bool HasFlag(uint16_t flag) const { return (m_Flags & flag) != 0; }
    void SetFlag(uint16_t flag, bool on)
    {
        m_Flags = on ? uint16_t(m_Flags | flag) : uint16_t(m_Flags & ~flag);
    }
    void RecomputeStopTime();

    const void** m_CurveTable = nullptr;
    float m_Weight = 0;
    float m_WrappedTime = 0;
    double m_Time = 0;
    double m_LastGlobalTime = 0;
    int32_t m_Layer = 0;
    float m_Speed = 1;
    float m_EffectiveSpeed = 1;
    float m_StopTime = 0;
    float m_FadeOutLength = 0;
    float m_FadeTarget = 0;
    uint16_t m_Flags = 0;
    int32_t m_EventIndex = -1;
    uint32_t m_DirtyMask = 0;
    int32_t m_WrapMode = 0;
    float m_FadeSpeed = 0;
    float m_StoppedTime = 0;
    float m_SavedWeight = 0;
    float m_ClipStart = 0;
    float m_ClipStop = 0;
    AnimationClip* m_Clip = nullptr;
    LegacyStateListNode m_ClipNode;
    std::string m_Name;
    std::string m_ParentName;

private:
    void LinkToClip(AnimationClip& clip);
    void UnlinkFromClip();
};

// The current time of the time manager (the fixed time inside a fixed step), or 0 without one.
double GetAnimationCurrentTime();
