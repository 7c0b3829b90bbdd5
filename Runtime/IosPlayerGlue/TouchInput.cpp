/*
 * Turns platform touch events into a per-frame snapshot for the scripts. TouchSlotUpdate merges
 * each batch into the live table; UpdateTouchTablePhases settles the phases, copies that table
 * into the published one and moves the input frame on. Script queries read only the published
 * copy, so events arriving later cannot change their answers within a frame. Comparing a record's
 * frameStamp with the input frame tells whether it has already changed in this frame.
 * ResetTouchTable must run before the first event, because it gives the slots their finger ids.
 */
#include "Runtime/IosPlayerGlue/TouchInput.h"

#include "Platform/UIKit/Device.h"
#include "Platform/UIKit/Touch.h"
#include "Platform/UIKit/View.h"
#include "Runtime/GraphicsResources/ScreenManager.h"
#include "Runtime/IosPlayerGlue/AccelerationQueue.h"
#include "Runtime/IosPlayerGlue/GameControllers.h"
#include "Runtime/IosPlayerGlue/MouseEmulation.h"
#include "Runtime/PlatformServices/Log.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

namespace
{
// Events write the live table, scripts read the published one. Both counts are one past the
// highest slot in use, not a number of fingers: with fingers in slots 0 and 2 the count is 3.
struct TouchTableState
{
    // Read by the motion queue's thread for every sample; a sample that arrives while the frame
    // advances counts in either frame, so relaxed order is enough.
    std::atomic<uint32_t> inputFrame{0};
    TouchRecord liveTouches[kMaxTouchCount] = {};
    uint32_t liveTouchCount = 0;
    TouchRecord publishedTouches[kMaxTouchCount] = {};
    uint32_t publishedTouchCount = 0;
    std::vector<const UIKit::View*> ignoredTouchViews;
    std::vector<const UIKit::View*> mainViewTouchViews;
    UIKit::View* mainView = nullptr;
};

TouchTableState g_Touches;

// A pendingPhase of 0 means nothing is held back; 0 is also kTouchPhaseBegan, so it never tests as
// finished.
bool IsFinished(int32_t phase)
{
    return phase == kTouchPhaseEnded || phase == kTouchPhaseCanceled;
}

// Neither the shown phase nor a held-back one ends the touch.
bool IsActive(const TouchRecord& record)
{
    return !IsFinished(record.m_Phase) && !IsFinished(record.pendingPhase);
}

bool Contains(const std::vector<const UIKit::View*>& views, const UIKit::View* view)
{
    return std::find(views.begin(), views.end(), view) != views.end();
}

void Remove(std::vector<const UIKit::View*>& views, const UIKit::View* view)
{
    views.erase(std::remove(views.begin(), views.end(), view), views.end());
}

void ResetRecordForPhase(TouchRecord& record, int32_t phase)
{
    record.m_PositionDelta[0] = 0.0f;
    record.m_PositionDelta[1] = 0.0f;
    record.m_TimeDelta = 0.0f;
    record.m_TapCount = 0;
    record.m_Phase = phase;
    record.pendingPhase = 0;
}

// Only an active record matches. A finished one keeps its platformTouch until the slot is freed,
// so a Touch object that begins again before then gets a new slot instead of reviving the ended
// record.
TouchRecord* FindRecord(const UIKit::Touch* touch)
{
    for (uint32_t i = 0; i < g_Touches.liveTouchCount; ++i)
    {
        TouchRecord& record = g_Touches.liveTouches[i];
        if (record.platformTouch == touch && IsActive(record))
            return &record;
    }
    return nullptr;
}

// Takes the lowest free slot and widens liveTouchCount to cover it. The scan runs over the whole
// table, since the free slot may lie beyond the current count.
TouchRecord* TakeFreeSlot(const UIKit::Touch* touch)
{
    for (uint32_t i = 0; i < kMaxTouchCount; ++i)
    {
        TouchRecord& record = g_Touches.liveTouches[i];
        if (record.platformTouch != nullptr)
            continue;
        record.platformTouch = touch;
        g_Touches.liveTouchCount = std::max(g_Touches.liveTouchCount, i + 1);
        return &record;
    }
    return nullptr;
}

// Must run before Measure, which overwrites the frameStamp tested here. A Began or the first event
// of a frame restarts the sums; later events only adjust the phase, so Began then Moved stays
// Began. With Began and Ended both in frame 5, frame 5 publishes Began and frame 6 publishes the
// held-back Ended.
void MergePhase(TouchRecord& record, const UIKit::Touch& touch)
{
    const int32_t phase = static_cast<int32_t>(touch.m_Phase);
    if (phase == kTouchPhaseBegan)
    {
        // Otherwise the time delta would run from the last event of the slot's previous finger.
        record.lastEventTime = static_cast<float>(touch.m_Timestamp);
        ResetRecordForPhase(record, phase);
    }
    else if (record.frameStamp < g_Touches.inputFrame)
        ResetRecordForPhase(record, phase);
    else if (IsFinished(phase))
    {
        // A touch must be seen as Began for one frame before its end is shown.
        if (record.m_Phase == kTouchPhaseBegan)
            record.pendingPhase = phase;
        else
            record.m_Phase = phase;
    }
    else if (phase == kTouchPhaseMoved && record.m_Phase == kTouchPhaseStationary)
        record.m_Phase = kTouchPhaseMoved;
}

void Measure(TouchRecord& record, const UIKit::Touch& touch)
{
    const UIKit::View* view = touch.m_View;
    if (g_Touches.mainView != nullptr && Contains(g_Touches.mainViewTouchViews, view))
        view = g_Touches.mainView;
    const UIKit::Point location = touch.LocationInView(view);
    const UIKit::Point previous = touch.PreviousLocationInView(view);
    // Both points take the same conversion, so the delta has the flipped y axis too: a finger
    // moving down gives a negative y delta while its raw y grows.
    const UIKit::Point screen = TouchPointToScreen(location, view);
    const UIKit::Point previousScreen = TouchPointToScreen(previous, view);
    record.m_Position[0] = screen.x;
    record.m_Position[1] = screen.y;
    record.m_RawPosition[0] = location.x;
    record.m_RawPosition[1] = location.y;
    record.m_PositionDelta[0] += screen.x - previousScreen.x;
    record.m_PositionDelta[1] += screen.y - previousScreen.y;
    record.m_TapCount = touch.m_TapCount;
    // lastEventTime is a float, and rounding can put it just above the double timestamp; the clamp
    // keeps such a step at 0.
    const double elapsed = touch.m_Timestamp - static_cast<double>(record.lastEventTime);
    record.m_TimeDelta += static_cast<float>(std::max(0.0, elapsed));
    record.frameStamp = g_Touches.inputFrame;
    record.m_TimeDelta = std::max(0.0f, record.m_TimeDelta);
    record.lastEventTime = static_cast<float>(std::max(0.0, touch.m_Timestamp));
}
} // namespace

// Old slots are freed first, so a new finger in this batch can reuse one; records whose touch has
// vanished are cancelled last, after the changes are merged.
void TouchSlotUpdate(const UIKit::TouchSet& touches, const UIKit::TouchSet& allTouches)
{
    // Slots that finished in an earlier frame are free again; one that ended in this very frame
    // keeps its slot so that it is still published.
    for (uint32_t i = 0; i < g_Touches.liveTouchCount; ++i)
    {
        TouchRecord& record = g_Touches.liveTouches[i];
        // A touch that ended in frame 6 is published in frame 6 and freed by the first batch of
        // frame 7.
        if (record.frameStamp < g_Touches.inputFrame &&
            (record.platformTouch == nullptr || IsFinished(record.m_Phase)))
            record.platformTouch = nullptr;
    }
    // Gaps below the last occupied slot stay, since moving a record would part it from its finger
    // id.
    uint32_t highest = 0;
    for (uint32_t i = 0; i < g_Touches.liveTouchCount; ++i)
    {
        if (g_Touches.liveTouches[i].platformTouch != nullptr)
            highest = i + 1;
    }
    g_Touches.liveTouchCount = highest;

    for (size_t t = 0; t < touches.Count(); ++t)
    {
        const UIKit::Touch* touch = touches.At(t);
        if (Contains(g_Touches.ignoredTouchViews, touch->m_View))
            continue;
        TouchRecord* record = FindRecord(touch);
        if (record == nullptr)
            record = TakeFreeSlot(touch);
        if (record == nullptr)
        {
            // Only this touch is dropped; later ones in the batch may already own a slot.
            ErrorString("Out of free touches!");
            continue;
        }
        MergePhase(*record, *touch);
        Measure(*record, *touch);
    }

    // The bound is read again for every record, as above.
    for (uint32_t i = 0; i < g_Touches.liveTouchCount; ++i)
    {
        TouchRecord& record = g_Touches.liveTouches[i];
        // A record with a held-back end is skipped as well: its touch may already be missing from
        // allTouches, and cancelling it would overwrite a Began that is not yet published.
        if (record.platformTouch == nullptr || !IsActive(record))
            continue;
        if (!allTouches.Contains(record.platformTouch))
        {
            record.m_Phase = kTouchPhaseCanceled;
            ErrorString("Stale touch detected!");
        }
    }
}

void UpdateTouchTablePhases()
{
    const uint32_t frame = g_Touches.inputFrame;
    for (uint32_t i = 0; i < g_Touches.liveTouchCount; ++i)
    {
        TouchRecord& record = g_Touches.liveTouches[i];
        if (record.frameStamp < frame && record.platformTouch != nullptr && !IsFinished(record.m_Phase) &&
            IsFinished(record.pendingPhase))
        {
            record.m_Phase = record.pendingPhase;
            record.pendingPhase = 0;
            record.m_PositionDelta[0] = 0.0f;
            record.m_PositionDelta[1] = 0.0f;
            record.frameStamp = frame;
        }
    }
    // Has to follow the pass above, whose stamp makes this one skip the records just ended. In the
    // other order a record with a held-back end would be stamped stationary in every frame and its
    // end never shown.
    for (uint32_t i = 0; i < g_Touches.liveTouchCount; ++i)
    {
        TouchRecord& record = g_Touches.liveTouches[i];
        if (record.frameStamp < frame && record.platformTouch != nullptr && !IsFinished(record.m_Phase))
        {
            record.m_Phase = kTouchPhaseStationary;
            record.m_PositionDelta[0] = 0.0f;
            record.m_PositionDelta[1] = 0.0f;
            record.frameStamp = frame;
        }
    }
    // The frame advances only after the copy, so records changed in the published frame carry
    // inputFrame - 1.
    g_Touches.publishedTouchCount = g_Touches.liveTouchCount;
    std::copy(g_Touches.liveTouches, g_Touches.liveTouches + g_Touches.liveTouchCount, g_Touches.publishedTouches);
    g_Touches.inputFrame.fetch_add(1, std::memory_order_relaxed);
}

void InitTouchTable()
{
    // Starting at 1 makes the frameStamp 0 of a reset slot count as older, so a finger's first
    // event restarts the sums.
    g_Touches.inputFrame = 1;
    ResetTouchTable();
}

void InitTouchInput()
{
    InitTouchTable();
    ClearAccelerationQueue();
}

void UpdateTouchPhases()
{
    UpdateTouchTablePhases();
    UpdateMouseEmulation();
    GameControllers::PollGameControllers();
}

void ShutdownTouchInput()
{
    ResetTouchTable();
    ClearAccelerationQueue();
    UIKit::Device& device = UIKit::Device::Current();
    if (device.IsGeneratingDeviceOrientationNotifications())
        device.EndGeneratingDeviceOrientationNotifications();
}

namespace
{
// The published records of the frame just published that hold a touch.
template <typename Visit> void ForEachVisibleTouch(Visit&& visit)
{
    // The counter has already moved past the published frame. Before the first publish the count
    // is 0, so nothing is visited. A visitor returns false to stop early.
    const uint32_t frame = g_Touches.inputFrame - 1;
    for (uint32_t i = 0; i < g_Touches.publishedTouchCount; ++i)
    {
        const TouchRecord& record = g_Touches.publishedTouches[i];
        if (record.frameStamp == frame && record.platformTouch != nullptr && !visit(record))
            return;
    }
}
} // namespace

// Resting fingers count too, since UpdateTouchTablePhases stamps them in each frame. A finished
// touch counts only in the frame that shows its end, even if its record stays in the table longer.
uint32_t GetTouchCount()
{
    uint32_t count = 0;
    ForEachVisibleTouch([&](const TouchRecord&) {
        ++count;
        return true;
    });
    return count;
}

// The index counts visible touches, not slots: with fingers in slots 0, 3 and 5, index 1 gives
// finger id 3.
bool GetTouch(int32_t index, ScriptTouch& out)
{
    if (index < 0)
        return false;
    int32_t position = 0;
    bool found = false;
    ForEachVisibleTouch([&](const TouchRecord& record) {
        if (position++ != index)
            return true;
        out = static_cast<const ScriptTouch&>(record);
        found = true;
        return false;
    });
    return found;
}

// A touch whose end is held back still counts, because its shown phase is Began.
uint32_t CountActiveTouches()
{
    uint32_t count = 0;
    for (uint32_t i = 0; i < g_Touches.publishedTouchCount; ++i)
    {
        const TouchRecord& record = g_Touches.publishedTouches[i];
        if (record.platformTouch != nullptr && !IsFinished(record.m_Phase))
            ++count;
    }
    return count;
}

// Without a main view the request is dropped and not remembered, so SetTouchMainView has to come
// first.
void SetMultiTouchEnabled(bool enabled)
{
    if (g_Touches.mainView != nullptr)
        g_Touches.mainView->SetMultipleTouchEnabled(enabled);
}

// Taking the view out of both lists first keeps it in at most one of them, and only once, however
// often its policy changes.
void SetViewTouchProcessing(const UIKit::View* view, int policy)
{
    Remove(g_Touches.ignoredTouchViews, view);
    Remove(g_Touches.mainViewTouchViews, view);
    if (policy == kTouchPolicyIgnore)
        g_Touches.ignoredTouchViews.push_back(view);
    else if (policy == kTouchPolicyMeasureInMainView)
        g_Touches.mainViewTouchViews.push_back(view);
}

// Needed before a view is destroyed: the lists hold bare addresses, and a new view at the same
// address would inherit the old policy.
void ResetViewTouchProcessing(const UIKit::View* view)
{
    Remove(g_Touches.ignoredTouchViews, view);
    Remove(g_Touches.mainViewTouchViews, view);
}

void SetTouchMainView(UIKit::View* view)
{
    g_Touches.mainView = view;
}

UIKit::View* GetTouchMainView()
{
    return g_Touches.mainView;
}

void ResetTouchTable()
{
    for (int i = 0; i < kMaxTouchCount; ++i)
    {
        TouchRecord& record = g_Touches.liveTouches[i];
        record.m_FingerId = i;
        record.platformTouch = nullptr;
        record.frameStamp = 0;
        record.m_Phase = kTouchPhaseCanceled;
        record.pendingPhase = 0;
    }
    g_Touches.liveTouchCount = 0;
    g_Touches.publishedTouchCount = 0;
}

// Scales by the share of the view's bounds and flips y. In a 320 x 480 view on a 640 x 960 screen,
// (80, 120) becomes x = 80 / 320 * 640 = 160 and y = 960 * (1 - 0.25) = 720. A null view or a
// missing screen manager gives (0, 0).
UIKit::Point TouchPointToScreen(const UIKit::Point& point, const UIKit::View* view)
{
    const ScreenManager* screen = GetScreenManagerPtr();
    const float screenWidth = screen != nullptr ? static_cast<float>(screen->GetWidth()) : 0.0f;
    const float screenHeight = screen != nullptr ? static_cast<float>(screen->GetHeight()) : 0.0f;
    const UIKit::Rect bounds = view != nullptr ? view->Bounds() : UIKit::Rect{};
    // An empty view measures nothing: 0 rather than an infinite or undefined position.
    const float x = bounds.size.width > 0.0f ? point.x / bounds.size.width * screenWidth : 0.0f;
    const float y = bounds.size.height > 0.0f ? screenHeight * (1.0f - point.y / bounds.size.height) : 0.0f;
    return UIKit::Point{x, y};
}

const TouchRecord* GetLiveTouches()
{
    return g_Touches.liveTouches;
}

uint32_t GetLiveTouchCount()
{
    return g_Touches.liveTouchCount;
}

const TouchRecord* GetPublishedTouches()
{
    return g_Touches.publishedTouches;
}

uint32_t GetPublishedTouchCount()
{
    return g_Touches.publishedTouchCount;
}

uint32_t GetInputFrame()
{
    return g_Touches.inputFrame.load(std::memory_order_relaxed);
}

// The zeroing wipes the finger ids as well; InitTouchTable has to follow before touches are fed
// in.
void ResetTouchInputForTesting()
{
    g_Touches.inputFrame = 0;
    std::memset(static_cast<void*>(g_Touches.liveTouches), 0, sizeof(g_Touches.liveTouches));
    std::memset(static_cast<void*>(g_Touches.publishedTouches), 0, sizeof(g_Touches.publishedTouches));
    g_Touches.liveTouchCount = 0;
    g_Touches.publishedTouchCount = 0;
    g_Touches.ignoredTouchViews.clear();
    g_Touches.mainViewTouchViews.clear();
    g_Touches.mainView = nullptr;
}
