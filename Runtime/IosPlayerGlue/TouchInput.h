#pragma once
// The engine's record of the fingers on the screen: a fixed table of 128 slots that the shell's
// touch events change and that UpdateTouchPhases settles once per input frame and publishes for
// the scripts. A finger keeps its slot (its finger id) from its first event until the frame after
// its end; the events of one finger within a frame merge into one record. Main thread, no lock,
// no allocation per touch or frame (only the view policy sets allocate, when views register).

#include "Platform/UIKit/Geometry.h"

#include <cstdint>

namespace UIKit
{
struct Touch;
class TouchSet;
class View;
} // namespace UIKit

enum ScriptTouchPhase : int32_t
{
    kTouchPhaseBegan = 0,
    kTouchPhaseMoved = 1,
    kTouchPhaseStationary = 2,
    kTouchPhaseEnded = 3,
    kTouchPhaseCanceled = 4,
};

// The script-visible touch value (40 bytes), copied as one block.
struct ScriptTouch
{
    int32_t m_FingerId;
    float m_Position[2];      // screen pixels, origin bottom left
    float m_RawPosition[2];   // points of the view it is measured in, origin top left
    float m_PositionDelta[2]; // screen pixels, summed over the frame's events
    float m_TimeDelta;        // seconds, summed over the frame's events
    int32_t m_TapCount;
    int32_t m_Phase; // ScriptTouchPhase
};
static_assert(sizeof(ScriptTouch) == 40, "the script side reads this as one block");

// One slot: the script value, then the bookkeeping.
struct TouchRecord : ScriptTouch
{
    const UIKit::Touch* platformTouch; // the finger owning the slot; null when free
    uint32_t frameStamp;               // the input frame of the last change
    float lastEventTime;               // timestamp of the latest event
    int32_t pendingPhase;              // an end held back for the next frame, else 0
};

constexpr int kMaxTouchCount = 128;

// View touch-processing policies; any other value is the default (measured in its own view).
constexpr int kTouchPolicyIgnore = 0;
constexpr int kTouchPolicyMeasureInMainView = 1;

// Graphics start-up, after the motion sensors: the input frame 1, an empty table and an empty
// acceleration queue.
void InitTouchInput();
// The input step, once per frame before the player loop unless paused: the table's phases, then
// the mouse emulation, then the game-controller poll.
void UpdateTouchPhases();

// One batch of touch events: touches are the changed ones, allTouches every touch of the event.
void TouchSlotUpdate(const UIKit::TouchSet& touches, const UIKit::TouchSet& allTouches);
// Settles the frame's phases (held-back ends, stationary fingers), publishes the table and
// advances the input frame (UpdateTouchPhases without the mouse and the controllers).
void UpdateTouchTablePhases();
// The input frame 1 and an empty table.
void InitTouchTable();
// The quit sequence: every slot free, the acceleration queue empty; the device stops its
// orientation notices if it sends them.
void ShutdownTouchInput();

// Readers of the published table (the frame just published).
// Touches that changed in that frame.
uint32_t GetTouchCount();
// The index-th of those in finger-id order; false (out untouched) when there is none.
bool GetTouch(int32_t index, ScriptTouch& out);
// Touches down (not ended or cancelled), whatever frame they last changed in.
uint32_t CountActiveTouches();

// The main view's multiple-touch flag.
void SetMultiTouchEnabled(bool enabled);
// Policy 0 ignores the view's touches, 1 measures them in the main view, others the default.
void SetViewTouchProcessing(const UIKit::View* view, int policy);
void ResetViewTouchProcessing(const UIKit::View* view);
// The main view (the application controller's); touches of policy-1 views are measured in it.
void SetTouchMainView(UIKit::View* view);
UIKit::View* GetTouchMainView();

// Every live slot free (cancelled, finger id = index), both counts 0; the published records stay.
void ResetTouchTable();
// A point in view's points (origin top left) to screen pixels (origin bottom left).
UIKit::Point TouchPointToScreen(const UIKit::Point& point, const UIKit::View* view);

// Tests and the benchmark: the live and published tables, and the input frame.
const TouchRecord* GetLiveTouches();
uint32_t GetLiveTouchCount();
const TouchRecord* GetPublishedTouches();
uint32_t GetPublishedTouchCount();
uint32_t GetInputFrame();
// Program-start state: tables zeroed, input frame 0, policy sets and main view cleared.
void ResetTouchInputForTesting();
