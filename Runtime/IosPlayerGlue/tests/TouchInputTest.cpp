// The touch table: slots and finger ids, the merging of one frame's events, the phases the scripts
// see frame by frame, the limits, stale touches, view policies and screen coordinates.

#include "Runtime/IosPlayerGlue/tests/TouchTestSupport.h"

#include "Platform/UIKit/Device.h"
#include "Runtime/IosPlayerGlue/PlayerEngineEntries.h"
#include "Runtime/IosPlayerGlue/PlayerInterface.h"

#include <algorithm>

using UIKit::TouchPhase;

namespace
{
// Keeps the published order, so comparing the lists also checks that touches come out in slot
// order.
std::vector<int32_t> FingerIds(const std::vector<ScriptTouch>& touches)
{
    std::vector<int32_t> ids;
    for (const ScriptTouch& touch : touches)
        ids.push_back(touch.m_FingerId);
    return ids;
}
} // namespace

// Events only change the live table; scripts see a touch after the next UpdateTouchTablePhases. A
// failed GetTouch leaves its output alone, which the marker 77 shows.
TEST_F(TouchTest, NothingIsPublishedBeforeTheFirstFrame)
{
    Began(0, 10.0f, 10.0f);
    EXPECT_EQ(0u, GetTouchCount());
    EXPECT_EQ(0u, CountActiveTouches());
    ScriptTouch out{};
    out.m_FingerId = 77;
    EXPECT_FALSE(GetTouch(0, out));
    EXPECT_EQ(77, out.m_FingerId);
}

TEST_F(TouchTest, FingerIdsAreSlotsAndAFreedSlotIsReused)
{
    Began(0, 10.0f, 10.0f);
    UpdateTouchTablePhases();
    EXPECT_EQ(std::vector<int32_t>{0}, FingerIds(Published()));
    Began(1, 50.0f, 50.0f);
    UpdateTouchTablePhases();
    EXPECT_EQ((std::vector<int32_t>{0, 1}), FingerIds(Published()));
    Ended(0);
    UpdateTouchTablePhases(); // shows 0 as Ended
    // Finger 0 has been shown as Ended by now, so its slot is free and the third finger takes id
    // 0, ahead of finger 1 in the published list.
    Began(2, 90.0f, 90.0f);
    UpdateTouchTablePhases();
    const std::vector<ScriptTouch> touches = Published();
    ASSERT_EQ(2u, touches.size());
    EXPECT_EQ(0, touches[0].m_FingerId);
    EXPECT_EQ(kTouchPhaseBegan, touches[0].m_Phase);
    EXPECT_EQ(kTouchPhaseStationary, touches[1].m_Phase);
}

// The three moves are merged: the movements and the times between events are added up, and the
// position is that of the last event.
TEST_F(TouchTest, SeveralMovesInOneFrameGiveOneMovedWithTheSums)
{
    Began(0, 100.0f, 100.0f);
    UpdateTouchTablePhases();
    Moved(0, 110.0f, 100.0f);
    Moved(0, 120.0f, 95.0f);
    Moved(0, 130.0f, 90.0f);
    UpdateTouchTablePhases();
    const std::vector<ScriptTouch> touches = Published();
    ASSERT_EQ(1u, touches.size());
    EXPECT_EQ(kTouchPhaseMoved, touches[0].m_Phase);
    // 30 points right and 10 up on a view scaled by 2.
    EXPECT_FLOAT_EQ(60.0f, touches[0].m_PositionDelta[0]);
    // Positive is up: y falls from 100 to 90 in view points, while screen pixels count from the
    // bottom.
    EXPECT_FLOAT_EQ(20.0f, touches[0].m_PositionDelta[1]);
    EXPECT_NEAR(0.03f, touches[0].m_TimeDelta, 1e-4f);
    EXPECT_FLOAT_EQ(260.0f, touches[0].m_Position[0]);
}

// A quick tap must not vanish or skip its start. The end is held back for one frame, so the
// scripts see Began, then Ended, then nothing.
TEST_F(TouchTest, BeganAndEndedInOneFrameAreShownInTwoFrames)
{
    Began(0, 100.0f, 100.0f);
    Send({{0, TouchPhase::kEnded, 140.0f, 100.0f}});
    UpdateTouchTablePhases();
    std::vector<ScriptTouch> touches = Published();
    ASSERT_EQ(1u, touches.size());
    EXPECT_EQ(kTouchPhaseBegan, touches[0].m_Phase);
    EXPECT_EQ(1u, CountActiveTouches());

    UpdateTouchTablePhases();
    touches = Published();
    ASSERT_EQ(1u, touches.size());
    EXPECT_EQ(kTouchPhaseEnded, touches[0].m_Phase);
    // The end came 40 points to the right of the start, but the frame that shows Ended carries no
    // movement.
    EXPECT_EQ(0.0f, touches[0].m_PositionDelta[0]);
    EXPECT_EQ(0.0f, touches[0].m_PositionDelta[1]);
    // An ended touch is still published, yet it no longer counts as active.
    EXPECT_EQ(0u, CountActiveTouches());

    UpdateTouchTablePhases();
    EXPECT_EQ(0u, GetTouchCount());
}

// Phases merge by weight and not by arrival: the later Stationary leaves the Moved of the same
// frame in place.
TEST_F(TouchTest, AStationaryEventDoesNotDowngradeMoved)
{
    Began(0, 100.0f, 100.0f);
    UpdateTouchTablePhases();
    Moved(0, 105.0f, 100.0f);
    Send({{0, TouchPhase::kStationary}});
    UpdateTouchTablePhases();
    ASSERT_EQ(1u, GetTouchCount());
    EXPECT_EQ(kTouchPhaseMoved, Published()[0].m_Phase);

    // A frame without events shows the finger Stationary with no movement.
    UpdateTouchTablePhases();
    const std::vector<ScriptTouch> touches = Published();
    ASSERT_EQ(1u, touches.size());
    EXPECT_EQ(kTouchPhaseStationary, touches[0].m_Phase);
    EXPECT_EQ(0.0f, touches[0].m_PositionDelta[0]);
}

TEST_F(TouchTest, TheFingerBeyondTheTableIsLoggedAndNotReported)
{
    // The bound is inclusive on purpose: one finger more than the table holds.
    for (int i = 0; i <= kMaxTouchCount; ++i)
        Began(i, 1.0f, 1.0f);
    EXPECT_EQ(std::vector<std::string>{"Out of free touches!"}, LoggedTouchErrors());
    UpdateTouchTablePhases();
    EXPECT_EQ(static_cast<uint32_t>(kMaxTouchCount), GetTouchCount());
    const std::vector<ScriptTouch> touches = Published();
    EXPECT_EQ(kMaxTouchCount - 1, touches.back().m_FingerId);
}

// The event that brings another finger also lists the fingers still down. A table entry missing
// from that list has lost its end event and is cancelled.
TEST_F(TouchTest, ATouchMissingFromTheEventIsCancelledAsStale)
{
    // Finger 0 changed in this very frame: shown as Canceled in the next one.
    Began(0, 10.0f, 10.0f);
    // Lifts the finger without an Ended event, so the next event no longer lists it.
    m_Down.Remove(&Finger(0));
    Began(1, 20.0f, 20.0f);
    EXPECT_EQ(std::vector<std::string>{"Stale touch detected!"}, LoggedTouchErrors());
    UpdateTouchTablePhases();
    std::vector<ScriptTouch> touches = Published();
    ASSERT_EQ(2u, touches.size());
    EXPECT_EQ(kTouchPhaseCanceled, touches[0].m_Phase);
    EXPECT_EQ(1u, CountActiveTouches());

    // Finger 1 last changed in an earlier frame: it leaves without a frame that shows it.
    LoggedTouchErrors().clear();
    m_Down.Remove(&Finger(1));
    Began(2, 30.0f, 30.0f);
    EXPECT_EQ(std::vector<std::string>{"Stale touch detected!"}, LoggedTouchErrors());
    UpdateTouchTablePhases();
    touches = Published();
    ASSERT_EQ(1u, touches.size());
    EXPECT_EQ(0, touches[0].m_FingerId); // the cancelled slot 0 was free again
    EXPECT_EQ(1u, CountActiveTouches());
}

// A policy belongs to the view a touch started in. Ignored touches do not enter the table, and
// measured ones are converted to the main view before scaling.
TEST_F(TouchTest, ViewPoliciesIgnoreOrMeasureInTheMainView)
{
    UIKit::View toolbar(UIKit::MakeRect(0.0f, 0.0f, 320.0f, 40.0f));
    UIKit::View banner(UIKit::MakeRect(0.0f, 400.0f, 160.0f, 80.0f));
    m_MainView.AddSubview(&toolbar);
    m_MainView.AddSubview(&banner);
    SetViewTouchProcessing(&toolbar, kTouchPolicyIgnore);
    SetViewTouchProcessing(&banner, kTouchPolicyMeasureInMainView);

    Finger(0).m_View = &toolbar;
    Finger(1).m_View = &banner;
    Send({{0, TouchPhase::kBegan, 5.0f, 5.0f}, {1, TouchPhase::kBegan, 10.0f, 20.0f}});
    UpdateTouchTablePhases();
    std::vector<ScriptTouch> touches = Published();
    ASSERT_EQ(1u, touches.size());
    EXPECT_EQ(0, touches[0].m_FingerId); // the ignored touch took no slot
    // (10, 20) in the banner is (10, 420) in the main view.
    EXPECT_FLOAT_EQ(10.0f, touches[0].m_RawPosition[0]);
    EXPECT_FLOAT_EQ(420.0f, touches[0].m_RawPosition[1]);
    // 10 of 320 points across 640 pixels is 20, and 420 of 480 points down leaves 960 * (1 - 420 /
    // 480) = 120 from the bottom.
    EXPECT_FLOAT_EQ(20.0f, touches[0].m_Position[0]);
    EXPECT_FLOAT_EQ(120.0f, touches[0].m_Position[1]);

    // Without a policy the banner's touches are measured in the banner itself.
    ResetViewTouchProcessing(&banner);
    // 7 is neither of the two policies used above and works as no policy, so the toolbar's touches
    // count from now on.
    SetViewTouchProcessing(&toolbar, 7);
    // The banner finger keeps slot 0 from before; the toolbar finger enters at this Moved event
    // and takes slot 1.
    Send({{1, TouchPhase::kMoved, 10.0f, 20.0f}, {0, TouchPhase::kMoved, 5.0f, 5.0f}});
    UpdateTouchTablePhases();
    touches = Published();
    ASSERT_EQ(2u, touches.size());
    EXPECT_FLOAT_EQ(20.0f, touches[0].m_RawPosition[1]);
    EXPECT_FLOAT_EQ(40.0f, touches[0].m_Position[0]);  // 10 / 160 * 640
    EXPECT_FLOAT_EQ(720.0f, touches[0].m_Position[1]); // 960 * (1 - 20 / 80)
    EXPECT_EQ(1, touches[1].m_FingerId);
    EXPECT_EQ(kTouchPhaseMoved, touches[1].m_Phase); // the toolbar finger is new to the table
}

// The view of 320x480 points fills 640x960 pixels. Each axis is scaled by its own ratio and y is
// flipped, so (10, 20) gives 20 and 960 * (1 - 20 / 480) = 920.
TEST_F(TouchTest, PointsMapToScreenPixelsFromTheBottomLeft)
{
    static const struct
    {
        float x, y;
        float screenX, screenY;
    } kCases[] = {
        {10.0f, 20.0f, 20.0f, 920.0f},
        {0.0f, 0.0f, 0.0f, 960.0f},
        {320.0f, 480.0f, 640.0f, 0.0f},
        {160.0f, 240.0f, 320.0f, 480.0f},
    };
    for (const auto& c : kCases)
    {
        Began(0, c.x, c.y);
        UpdateTouchTablePhases();
        const std::vector<ScriptTouch> touches = Published();
        ASSERT_EQ(1u, touches.size());
        EXPECT_FLOAT_EQ(c.screenX, touches[0].m_Position[0]) << c.x << "," << c.y;
        EXPECT_FLOAT_EQ(c.screenY, touches[0].m_Position[1]) << c.x << "," << c.y;
        EXPECT_FLOAT_EQ(c.x, touches[0].m_RawPosition[0]);
        EXPECT_FLOAT_EQ(c.y, touches[0].m_RawPosition[1]);
        Ended(0);
        UpdateTouchTablePhases();
        // The first update shows the touch as Ended and the second drops it, so the next row
        // starts with nothing published.
        UpdateTouchTablePhases();
    }
    // A view without size measures nothing rather than dividing by zero.
    UIKit::View empty(UIKit::MakeRect(0.0f, 0.0f, 0.0f, 0.0f));
    const UIKit::Point p = TouchPointToScreen(UIKit::Point{5.0f, 5.0f}, &empty);
    EXPECT_EQ(0.0f, p.x);
    EXPECT_EQ(0.0f, p.y);
}

// A reset slot keeps its finger id, which is its index, but loses its platform touch and rests in
// the Canceled phase.
TEST_F(TouchTest, ResetTouchTableFreesEverySlot)
{
    Began(0, 10.0f, 10.0f);
    Began(1, 10.0f, 10.0f);
    UpdateTouchTablePhases();
    ResetTouchTable();
    EXPECT_EQ(0u, GetLiveTouchCount());
    EXPECT_EQ(0u, GetTouchCount());
    for (int i = 0; i < kMaxTouchCount; ++i)
    {
        EXPECT_EQ(i, GetLiveTouches()[i].m_FingerId);
        EXPECT_EQ(nullptr, GetLiveTouches()[i].platformTouch);
        EXPECT_EQ(kTouchPhaseCanceled, GetLiveTouches()[i].m_Phase);
    }
    // The fingers still down are new to the table at their next event.
    Moved(1, 20.0f, 20.0f);
    UpdateTouchTablePhases();
    EXPECT_EQ(std::vector<int32_t>{0}, FingerIds(Published()));
}

TEST_F(TouchTest, ShutdownFreesTheTableAndStopsOrientationNotices)
{
    // Switched on first, so that the check at the end shows shutdown turning the notices off.
    UIKit::Device::Current().BeginGeneratingDeviceOrientationNotifications();
    Began(0, 10.0f, 10.0f);
    UpdateTouchTablePhases();
    ShutdownTouchInput();
    EXPECT_EQ(0u, GetLiveTouchCount());
    EXPECT_EQ(0u, GetTouchCount());
    EXPECT_FALSE(UIKit::Device::Current().IsGeneratingDeviceOrientationNotifications());
}

// Takes the path of the real shell: the exported Player functions go through the engine entries to
// the touch table, where the other tests send events by the fixture's helpers.
TEST_F(TouchTest, TheShellsTouchEntryPointsReachTheTable)
{
    // The entries are global, so the current ones are copied here and put back at the end for the
    // tests that follow.
    const PlayerEngineEntries previous = GetPlayerEngineEntries();
    SetPlayerEngineEntries(RealPlayerEngineEntries());
    UIKit::View toolbar(UIKit::MakeRect(0.0f, 0.0f, 320.0f, 40.0f));
    PlayerRegisterShellObject(&toolbar, kTouchPolicyIgnore);

    UIKit::Touch& finger = Finger(0);
    // Both locations are equal, so the new touch starts without movement.
    finger.m_Location = finger.m_PreviousLocation = UIKit::Point{10.0f, 20.0f};
    finger.m_Phase = UIKit::TouchPhase::kBegan;
    UIKit::Touch& onToolbar = Finger(1);
    onToolbar.m_View = &toolbar;
    UIKit::TouchSet touches;
    touches.Add(&finger);
    touches.Add(&onToolbar);
    UIKit::Event event;
    // The event lists the fingers that are down, while the set passed beside it names those that
    // changed. A finger left out here would be taken for stale.
    event.AllTouches().Add(&finger);
    event.AllTouches().Add(&onToolbar);
    PlayerTouchesBegan(&touches, &event);
    UpdateTouchTablePhases();
    std::vector<ScriptTouch> published = Published();
    ASSERT_EQ(1u, published.size());
    EXPECT_FLOAT_EQ(920.0f, published[0].m_Position[1]);

    // Unregistered, the toolbar's touches count again.
    PlayerUnregisterShellObject(&toolbar);
    finger.m_Phase = UIKit::TouchPhase::kStationary;
    onToolbar.m_Phase = UIKit::TouchPhase::kMoved;
    // Only the toolbar finger changed this time. The first one stays in the event, so it keeps its
    // slot and both are published.
    touches.Remove(&finger);
    PlayerTouchesMoved(&touches, &event);
    UpdateTouchTablePhases();
    published = Published();
    EXPECT_EQ(2u, published.size());
    SetPlayerEngineEntries(previous);
}
