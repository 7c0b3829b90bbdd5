/*
 * Plays one clip for legacy animation, keeping its time, weight, fades and position in the clip's
 * event list. AdvanceTime moves the unwrapped m_Time, maps it into the clip as m_WrappedTime by
 * the wrap mode, fires the events passed on the way and then runs the fades. Event receivers may
 * change the state while it advances, and the event cursor carries that news: SetTime, Stop and a
 * change of direction reset it to kCursorLocate, which FireEvents checks after each call. Init
 * must come first, since it sets the range and clock that the rest relies on. States are also
 * linked into a list on their clip, through which OnClipChanged refreshes them.
 */
#include "Runtime/AnimationData/AnimationState.h"

#include "Runtime/AnimationData/AnimationEvent.h"
#include "Runtime/AnimationData/AnimationWrapMode.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/ObjectModel/TimeSource.h"
#include "Runtime/PlatformServices/Log.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace
{
constexpr float kStateInfinity = std::numeric_limits<float>::infinity();

int SpeedSign(float speed)
{
    return speed > 0.0f ? 1 : speed < 0.0f ? -1 : 0;
}

// Which pass of a ping-pong playback the unwrapped time u lies in (quotient in single precision,
// rounded toward minus infinity).
int PingPongPass(double u, float start, float length)
{
    // Even passes run from start to stop and odd ones back. With start 1 and length 2, time 6
    // gives pass 2 and time 0.5 gives pass -1, which is odd. The length must be above 0.
    return int(std::floor(float(u - double(start)) / length));
}
} // namespace

double GetAnimationCurrentTime()
{
    return GetTimeSource().GetCurrentTime();
}

// Null links mean "not in a list". The owner pointer leads OnClipChanged from a node back to its
// state.
AnimationState::AnimationState()
{
    m_ClipNode.owner = this;
    m_ClipNode.previous = m_ClipNode.next = nullptr;
}

AnimationState::~AnimationState()
{
    m_Clip = nullptr;
    FreeCurveTable();
    UnlinkFromClip();
    ReleaseScriptingHandle();
}

// Appends before the head, which is the end of the circular list. Unlinking first keeps a state in
// one clip's list at most.
void AnimationState::LinkToClip(AnimationClip& clip)
{
    UnlinkFromClip();
    ClipStateListNode& head = clip.GetLegacyStateList();
    m_ClipNode.previous = head.previous;
    m_ClipNode.next = &head;
    head.previous->next = &m_ClipNode;
    head.previous = &m_ClipNode;
}

void AnimationState::UnlinkFromClip()
{
    // A destroyed clip leaves its nodes with null links.
    if (m_ClipNode.next != nullptr && m_ClipNode.next != &m_ClipNode)
    {
        m_ClipNode.previous->next = m_ClipNode.next;
        m_ClipNode.next->previous = m_ClipNode.previous;
    }
    // With the links null, a second unlink does nothing.
    m_ClipNode.previous = m_ClipNode.next = nullptr;
}

// Clears the address held by the wrapper before freeing the handle, so a script that still holds
// the wrapper finds null instead of a dead state. Handle 0 means there is no wrapper.
void AnimationState::ReleaseScriptingHandle()
{
    if (m_MonoObjectReference == 0)
        return;
    // The tracked wrapper keeps the state's address in the word after its header.
    if (ScriptingObjectPtr wrapper = ScriptingGCHandleGetTarget(m_MonoObjectReference))
    {
        void* none = nullptr;
        std::memcpy(reinterpret_cast<char*>(wrapper) + Managed::kObjectHeaderSize, &none, sizeof(none));
    }
    ScriptingGCHandleFree(m_MonoObjectReference);
    m_MonoObjectReference = 0;
}

// Starts the state afresh at clip time 0, disabled and with weight 0. With a null clip the old
// range, name and list link stay as they were, and events are off.
void AnimationState::Init(const std::string& name, AnimationClip* clip, double time, int32_t wrapMode,
                          bool isClone)
{
    SetFlag(kFireEvents, false);
    SetFlag(kIsClone, isClone);
    m_Clip = clip;
    if (clip != nullptr)
    {
        const std::pair<float, float> range = clip->GetRange();
        // The range is a copy, so a change to the clip reaches it only through OnClipChanged.
        m_ClipStart = range.first;
        m_ClipStop = range.second;
        LinkToClip(*clip);
        m_Name = name;
        SetFlag(kFireEvents, clip->HasEvents());
    }
    m_Weight = 0;
    m_WrappedTime = 0;
    m_FadeOutLength = 0;
    m_EventIndex = -1;
    m_Time = 0;
    m_LastGlobalTime = time;
    m_Layer = 0;
    m_Speed = 1;
    m_EffectiveSpeed = 1;
    // Only these bits are cleared. The clone, event and curve table ownership flags keep their
    // values.
    m_Flags &=
        uint16_t(~(kFading | kEnabled | kStopWhenFaded | kAutoCleanup | kEndFadeStarted | kPendingDestroy));
    SetCursor(kCursorLocate);
    // Needs the range and speed set above, because it also derives the stop time from them.
    SetWrapMode(wrapMode);
    m_Time = 0;
    m_WrappedTime = WrapTime(0.0f, m_ClipStart, m_ClipStop, m_WrapMode);
    SetCursor(kCursorLocate);
    m_DirtyMask = kDirtyRebind | kDirtyResort;
}

void AnimationState::SetEnabled(bool enabled)
{
    // Restarts the clock only when going from disabled to enabled. A state last advanced at 5 and
    // enabled at 9 therefore counts its next step from 9 and does not jump by 4.
    if (enabled && !GetEnabled())
        m_LastGlobalTime = GetAnimationCurrentTime();
    SetFlag(kEnabled, enabled);
}

void AnimationState::Stop()
{
    // Tested before kEnabled is cleared below, so only a state that was still enabled is marked
    // for destruction.
    if (GetEnabled() && HasFlag(kAutoCleanup))
        SetFlag(kPendingDestroy, true);
    m_Time = 0;
    m_WrappedTime = WrapTime(0.0f, m_ClipStart, m_ClipStop, m_WrapMode);
    m_Flags &= uint16_t(~(kFading | kEnabled | kStopWhenFaded));
    SetCursor(kCursorLocate);
}

// Jumps without firing the events in between. The cursor is looked up again from the new position
// on the next step.
void AnimationState::SetTime(float time)
{
    m_Time = time;
    m_WrappedTime = WrapTime(time, m_ClipStart, m_ClipStop, m_WrapMode);
    SetCursor(kCursorLocate);
}

// The stop time is the end that playback is heading for: for a clip from 0 to 2 it is 2 at speed 1
// and 0 at speed -1. Modes that never finish get an infinity in the direction of play. Speed 0
// counts as forward.
void AnimationState::RecomputeStopTime()
{
    if (m_WrapMode == kWrapDefault || m_WrapMode == kWrapOnce)
        m_StopTime = m_Speed < 0.0f ? m_ClipStart : m_ClipStop;
    else
        m_StopTime = m_Speed >= 0.0f ? kStateInfinity : -kStateInfinity;
}

void AnimationState::SetWrapMode(int32_t mode)
{
    m_WrapMode = mode;
    m_WrappedTime = WrapTime(float(m_Time), m_ClipStart, m_ClipStop, mode);
    RecomputeStopTime();
}

void AnimationState::SetSpeed(float speed)
{
    // A held cursor rests on an event that has already fired and whose receiver set the speed to
    // 0. On restart the index steps past that event so that it does not fire twice.
    if (GetCursor() == kCursorHeld && speed != 0.0f)
    {
        int direction = speed > 0.0f ? 1 : -1;
        const float length = m_ClipStop - m_ClipStart;
        if (m_WrapMode == kWrapPingPong && length > 0.0f)
        {
            const float cycles = float((m_Time - double(m_ClipStart)) / double(length));
            // Rounds toward minus infinity to find the ping-pong pass, so -0.25 gives -1. For a
            // clip from 0 to 2 at time 3, cycles is 1.5 and the pass 1: clip time runs backward
            // there, so a positive speed steps the index down.
            const int n = cycles < 0.0f ? int(cycles + -0.99999994f) : int(cycles);
            if ((n & 1) != 0)
                direction = -direction;
        }
        SetCursor(kCursorValid);
        m_EventIndex += direction;
    }
    else if (SpeedSign(speed) != SpeedSign(m_Speed))
        SetCursor(kCursorLocate);
    m_Speed = speed;
    m_EffectiveSpeed = speed;
    RecomputeStopTime();
}

void AnimationState::FadeTo(float target, float length, bool stopWhenFaded)
{
    const float speed =
        double(length) > 0.001 ? (target - m_Weight) / length : (target - m_Weight) * 100000.0f;
    // A faster fade already under way to the same target keeps its speed, so asking again does not
    // slow it down.
    const bool keep = HasFlag(kFading) && std::fabs(m_FadeTarget - target) < 0.0001f &&
                      std::fabs(m_FadeSpeed) > std::fabs(speed);
    if (!keep)
        m_FadeSpeed = speed;
    // A weight already at its target gives speed 0, and such a fade would never pass the target
    // and complete. The large speed finishes it at the next update, which also carries out
    // stopWhenFaded.
    if (std::fabs(m_FadeSpeed) <= 0.0001f)
        m_FadeSpeed = 100000.0f;
    m_FadeTarget = target;
    m_Flags &= uint16_t(~(kFading | kStopWhenFaded | kEndFadeStarted));
    SetFlag(kFading, true);
    SetFlag(kStopWhenFaded, stopWhenFaded);
}

// Drops a running fade without completing it, so Stop is not called here.
void AnimationState::SetWeightImmediate(float weight, bool stopWhenFaded)
{
    m_Weight = weight;
    m_Flags &= uint16_t(~(kFading | kStopWhenFaded | kEndFadeStarted));
    SetFlag(kStopWhenFaded, stopWhenFaded);
}

// Returns true only when the finished fade stopped the state. A fade that merely reaches its
// target returns false.
bool AnimationState::UpdateFading(float elapsed, bool immediate)
{
    m_Weight += m_FadeSpeed * elapsed;
    const bool complete = immediate || (m_FadeSpeed > 0.0f && m_Weight > m_FadeTarget) ||
                          (m_FadeSpeed <= 0.0f && m_Weight < m_FadeTarget);
    if (!complete)
        return false;
    m_Weight = m_FadeTarget;
    m_Flags &= uint16_t(~(kFading | kEndFadeStarted));
    if (HasFlag(kStopWhenFaded))
    {
        // Saved before Stop rewinds m_WrappedTime. PrepareFinalSample brings this time back for
        // one last sample.
        m_StoppedTime = m_WrappedTime;
        Stop();
        return true;
    }
    return false;
}

bool AnimationState::UpdateFades(float elapsed)
{
    bool stopped = false;
    if (!HasFlag(kEndFadeStarted) && (m_WrapMode == kWrapDefault || m_WrapMode == kWrapOnce))
    {
        // How far playback has passed the point where the end fade is due. With stop 2, fade
        // length 0.5 and speed 1, that point is 1.5, so time 1.75 gives 0.25. In reverse the point
        // lies the fade length above the clip start.
        const double overshootDouble = m_Speed >= 0.0f ? m_Time - double(m_StopTime - m_FadeOutLength)
                                                       : double(m_StopTime + m_FadeOutLength) - m_Time;
        const float overshoot = float(overshootDouble);
        if (overshoot > 0.0f)
        {
            FadeTo(0.0f, m_FadeOutLength, true);
            // Must follow FadeTo, which clears this flag. It keeps the end fade from being started
            // again on each update.
            SetFlag(kEndFadeStarted, true);
            stopped = UpdateFading(overshoot, m_FadeOutLength == 0.0f);
        }
    }
    // The call stands before the "or" so that it runs even if stopped is already true.
    if (HasFlag(kFading))
        stopped = UpdateFading(elapsed, false) || stopped;
    return stopped;
}

// Fires the events from the cursor up to and including target, in clip time. segmentClip and
// segmentUnwrapped are the same moment on both time scales, and mirrored says that they run in
// opposite directions. Returns 1 when the segment was played through, and 0 when a receiver moved
// or turned the playhead, so the caller must not go on to the next segment.
int AnimationState::FireEvents(float target, bool forward, Component& component, float segmentClip,
                               double segmentUnwrapped, bool mirrored)
{
    if (m_Clip == nullptr)
        return 1;
    std::vector<AnimationEvent>& events = m_Clip->m_Events;
    const int count = int(events.size());
    // Finds the first event at or after the playhead, or going backward the last one at or before
    // it, which relies on events sorted by time. An event exactly at the playhead counts as ahead.
    if (GetCursor() == kCursorLocate)
    {
        int found = -1;
        if (forward)
        {
            for (int i = 0; i < count && found < 0; ++i)
                if (events[size_t(i)].time >= m_WrappedTime)
                    found = i;
        }
        else
        {
            for (int i = count - 1; i >= 0 && found < 0; --i)
                if (events[size_t(i)].time <= m_WrappedTime)
                    found = i;
        }
        if (found >= 0)
        {
            m_EventIndex = found;
            SetCursor(kCursorValid);
        }
        else
            SetCursor(kCursorNoneAhead);
    }
    // Nothing lies ahead: the stale index would fire an event behind the playhead.
    if (GetCursor() == kCursorNoneAhead)
        return 1;
    if (m_EventIndex < 0)
        return 1;
    // Direction and position before the calls, compared afterwards to tell what a receiver did.
    const int speedSign = SpeedSign(m_EffectiveSpeed);
    const float wrappedBefore = m_WrappedTime;
    // Clip and event count are read again at each turn because a receiver may change them.
    while (m_Clip != nullptr && m_EventIndex < int(m_Clip->m_Events.size()))
    {
        AnimationEvent& event = m_Clip->m_Events[size_t(m_EventIndex)];
        if (forward ? event.time > target : event.time < target)
            return 1;
        const float eventTime = event.time;
        FireEvent(event, component, this, nullptr, nullptr);
        if (GetCursor() != kCursorLocate)
        {
            m_EventIndex += forward ? 1 : -1;
            if (m_EventIndex < 0)
                return 1;
            continue;
        }
        // The receiver jumped or stopped the state, so its new position stands and the rest of the
        // segment is dropped.
        if (SpeedSign(m_EffectiveSpeed) == speedSign || m_WrappedTime != wrappedBefore)
            return 0;
        // The receiver turned the playhead round on this event without moving it.
        m_WrappedTime = eventTime;
        // Converts the event's clip time to unwrapped time. In a ping-pong clip from 0 to 2, clip
        // time 1.5 at unwrapped 2.5 is mirrored, so an event at 1.25 gives 2.75.
        m_Time = segmentUnwrapped + double(eventTime - segmentClip) * (mirrored ? -1.0 : 1.0);
        if (m_EffectiveSpeed == 0.0f)
            SetCursor(kCursorHeld);
        else
        {
            // Here forward is still the old direction, so this steps to the neighbour on the side
            // playback now heads for, past the event just fired.
            m_EventIndex += forward ? -1 : 1;
            SetCursor(kCursorValid);
        }
        return 0;
    }
    return 1;
}

// Returns true when a fade stopped the state during this step. At speed 0 the time stands still,
// but fades still advance.
bool AnimationState::AdvanceTime(double globalTime, Component& component)
{
    const float elapsed = float(globalTime - m_LastGlobalTime);
    m_LastGlobalTime = globalTime;
    const float delta = m_EffectiveSpeed * elapsed;
    if (delta != 0.0f)
    {
        const double oldTime = m_Time;
        m_Time += delta;
        const float previous = m_WrappedTime;
        const float next = previous + delta;
        const double unwrapped = m_Time;
        const float start = m_ClipStart;
        const float stop = m_ClipStop;
        const float length = stop - start;
        const bool forward = m_EffectiveSpeed >= 0.0f;
        const bool events = HasFlag(kFireEvents);
        const int lastEvent = m_Clip != nullptr ? int(m_Clip->m_Events.size()) - 1 : -1;
        float newTime = next;
        switch (m_WrapMode)
        {
        case kWrapDefault:
            if (events)
                FireEvents(next, forward, component, previous, oldTime, false);
            break;
        case kWrapOnce:
        case kWrapClampForever:
            newTime = unwrapped < start ? start : unwrapped > stop ? stop : float(unwrapped);
            // To the unclamped time: an event at the stop fires when the time reaches it, once.
            if (events)
                FireEvents(float(unwrapped), forward, component, previous, oldTime, false);
            break;
        case kWrapLoop:
        {
            // An empty range has nothing to wrap into and would divide by zero below.
            if (!(length > 0.0f))
            {
                newTime = start;
                break;
            }
            const double x = unwrapped - double(start);
            // Floor wraps in both directions. For a clip from 1 to 3, time 3.5 becomes 1.5 and
            // time 0.5 becomes 2.5.
            const float wrapped =
                float(double(start) + (x - double(length) * std::floor(x / double(length))));
            if (next >= stop)
            {
                newTime = wrapped;
                if (events && FireEvents(stop, forward, component, previous, oldTime, false) == 1)
                {
                    // Past the wrap the cursor restarts at the first event, and the second call
                    // uses the new time pair because its segment lies after the wrap. It is
                    // skipped if a receiver interrupted the first.
                    m_EventIndex = 0;
                    SetCursor(kCursorValid);
                    FireEvents(newTime, forward, component, newTime, unwrapped, false);
                }
            }
            else if (next < start)
            {
                newTime = wrapped;
                if (events && FireEvents(start, forward, component, previous, oldTime, false) == 1)
                {
                    m_EventIndex = lastEvent;
                    SetCursor(kCursorValid);
                    FireEvents(newTime, forward, component, newTime, unwrapped, false);
                }
            }
            else if (events)
                FireEvents(next, forward, component, previous, oldTime, false);
            break;
        }
        case kWrapPingPong:
        {
            if (!(length > 0.0f))
            {
                newTime = start;
                break;
            }
            const float x = float(unwrapped) - start;
            // Folds the time into a there-and-back cycle of twice the length. With start 0 and
            // length 2, time 2.5 gives r 2.5 and clip time 1.5, and time 5 gives r 1 and clip time
            // 1.
            const float r = x - 2.0f * length * std::floor(x / (2.0f * length));
            newTime = start + (length - std::fabs(r - length));
            if (!events)
                break;
            const int oldPass = PingPongPass(oldTime, start, length);
            const int newPass = PingPongPass(unwrapped, start, length);
            const bool newOdd = (newPass & 1) != 0;
            // The direction in clip time on the new pass: an odd pass reverses it. After a turn
            // the old segment ran the other way, hence the opposite direction and !newOdd in the
            // first call of each pair.
            const bool playForward = forward != newOdd;
            if (oldPass == newPass)
                FireEvents(newTime, playForward, component, previous, oldTime, newOdd);
            else if (playForward)
            {
                // Turned at the start.
                if (FireEvents(start, false, component, previous, oldTime, !newOdd) == 1)
                {
                    // An event exactly at the start has just fired on the way in, so the way out
                    // begins with the one after it.
                    const bool firstAtStart = lastEvent >= 0 && m_Clip->m_Events.front().time == start;
                    m_EventIndex = firstAtStart ? 1 : 0;
                    SetCursor(kCursorValid);
                    FireEvents(newTime, true, component, newTime, unwrapped, newOdd);
                }
            }
            else if (FireEvents(stop, true, component, previous, oldTime, !newOdd) == 1)
            {
                // Turned at the stop.
                const bool lastAtStop = lastEvent >= 0 && m_Clip->m_Events.back().time == stop;
                // This becomes -1 when the clip's only event sits at the stop, and FireEvents then
                // returns at once.
                m_EventIndex = lastAtStop ? lastEvent - 1 : lastEvent;
                SetCursor(kCursorValid);
                FireEvents(newTime, false, component, newTime, unwrapped, newOdd);
            }
            break;
        }
        default:
            ErrorString("Unknown wrapMode");
            break;
        }
        // Written only if the position is unchanged, so a time set by a receiver through SetTime
        // or Stop is not overwritten.
        if (m_WrappedTime == previous)
            m_WrappedTime = newTime;
    }
    return UpdateFades(elapsed);
}

// Puts a state that has just faded out back at its stopped time, enabled and with a tiny weight,
// so it can be sampled once more. EndFinalSample must follow to undo this, as both swap the same
// two times.
void AnimationState::PrepareFinalSample()
{
    std::swap(m_WrappedTime, m_StoppedTime);
    m_SavedWeight = m_Weight;
    m_Weight = 1.00100006e-4f;
    SetFlag(kEnabled, true);
}

void AnimationState::EndFinalSample()
{
    std::swap(m_WrappedTime, m_StoppedTime);
    m_Weight = m_SavedWeight;
    SetFlag(kEnabled, false);
}

// The entries start as null. A count of 0 gives no table but still sets ownership, which is
// harmless because freeing null does nothing.
void AnimationState::AllocateCurveTable(size_t count)
{
    FreeCurveTable();
    m_CurveTable = count != 0 ? static_cast<const void**>(std::calloc(count, sizeof(void*))) : nullptr;
    SetFlag(kOwnsCurveTable, true);
}

void AnimationState::FreeCurveTable()
{
    if (HasFlag(kOwnsCurveTable))
        std::free(m_CurveTable);
    m_CurveTable = nullptr;
}

// Borrows the pointer without copying the table, so it is valid only while the source keeps its
// table.
void AnimationState::ShareCurveTable(const AnimationState& source)
{
    FreeCurveTable();
    SetFlag(kOwnsCurveTable, false);
    m_CurveTable = source.m_CurveTable;
}

// A null clip means that it is gone: its states lose their pointer and stop firing events.
// Otherwise they take over the new range and event flag. Both cases ask for a rebind.
void AnimationState::OnClipChanged(AnimationClip* clip, ClipStateListNode& states)
{
    for (ClipStateListNode* node = states.next; node != nullptr && node != &states; node = node->next)
    {
        AnimationState& state = *static_cast<LegacyStateListNode*>(node)->owner;
        if (clip != nullptr)
        {
            const std::pair<float, float> range = clip->GetRange();
            state.m_ClipStart = range.first;
            state.m_ClipStop = range.second;
            state.SetFlag(kFireEvents, clip->HasEvents());
        }
        else
        {
            state.m_Clip = nullptr;
            state.SetFlag(kFireEvents, false);
        }
        state.m_DirtyMask |= kDirtyRebind;
    }
}
