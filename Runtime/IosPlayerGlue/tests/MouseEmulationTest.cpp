// The emulated mouse: button keys 323..325 from the number of fingers, the position and delta
// from their average, and the mouse events the frame posts to the input event queue.

#include "Runtime/IosPlayerGlue/tests/TouchTestSupport.h"

#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/PlayerAndLoading/InputManager.h"

#include <array>
#include <limits>
#include <memory>

using UIKit::TouchPhase;

namespace
{
// Puts an input manager of its own into the process's manager slot, so the keys and positions the
// emulation sets can be read from m_Input. Tests drive it a frame at a time through Frame, or
// through Step when the state must be read before the frame's end.
class MouseEmulationTest : public TouchTest
{
protected:
    void SetUp() override
    {
        TouchTest::SetUp();
        m_Input = std::make_unique<InputManager>(kMemBaseObject, kCreateObjectDefault);
        m_PreviousInput = ManagerPtrByIndex(kManagerIndexInputManager);
        SetManagerPtrByIndex(kManagerIndexInputManager, m_Input.get());
    }

    void TearDown() override
    {
        // The slot gets its old pointer back before m_Input is destroyed; the other way round it
        // would point at a freed manager for a moment.
        SetManagerPtrByIndex(kManagerIndexInputManager, m_PreviousInput);
        m_Input.reset();
        TouchTest::TearDown();
    }

    // The input step's touch half.
    void Step()
    {
        // The touch table moves on first, so the emulation works from the phases of the frame now
        // starting.
        UpdateTouchTablePhases();
        UpdateMouseEmulation();
    }
    // One frame: the input step, then the frame's end (input manager, then the queue); answers the
    // events the step posted.
    std::vector<InputEvent> Frame()
    {
        Step();
        // Events and key states are copied out before the two clears below, which end the frame.
        // Tests therefore ask Held about the keys rather than the input manager, whose frame input
        // has been cleared by then.
        std::vector<InputEvent> events;
        for (size_t i = 0; i < GetInputEventQueue().Size(); ++i)
            events.push_back(GetInputEventQueue().At(i));
        m_Held = {m_Input->GetKey(323), m_Input->GetKey(324), m_Input->GetKey(325)};
        m_Input->ClearFrameInput();
        GetInputEventQueue().Clear();
        return events;
    }
    // Whether keys 323..325 were down during the last frame.
    bool Held(int key) const { return m_Held[key - 323]; }

    // Slot 0 is key 323, so Held(325) reads slot 2. Other keys would index outside the array.
    std::array<bool, 3> m_Held{};

    std::unique_ptr<InputManager> m_Input;
    Object* m_PreviousInput = nullptr;
};

// Both coordinates of the second release event, which reports the pointer as far away once the
// finger has lifted.
constexpr float kFar = std::numeric_limits<float>::max();
} // namespace

TEST_F(MouseEmulationTest, OneFingerPressesDragsAndReleasesButtonZero)
{
    // Touches are given in points and come out doubled: (10, 20) becomes (20, 40) in GUI
    // coordinates. The mouse position counts y from the bottom instead, and 960 - 40 gives the 920
    // expected below.
    Began(0, 10.0f, 20.0f);
    std::vector<InputEvent> events = Frame();
    EXPECT_TRUE(Held(323));
    EXPECT_FALSE(Held(324));
    EXPECT_FLOAT_EQ(20.0f, m_Input->GetMousePosition().x);
    EXPECT_FLOAT_EQ(920.0f, m_Input->GetMousePosition().y);
    // The jump from the last position is a move; then the press.
    ASSERT_EQ(2u, events.size());
    EXPECT_EQ(kInputEventMouseMove, events[0].type);
    EXPECT_EQ(kInputEventMouseDown, events[1].type);
    EXPECT_EQ(0, events[1].button);
    // GUI coordinates: y down from the top edge.
    EXPECT_FLOAT_EQ(20.0f, events[1].mousePosition[0]);
    EXPECT_FLOAT_EQ(40.0f, events[1].mousePosition[1]);
    EXPECT_FLOAT_EQ(1.0f, events[1].pressure);
    EXPECT_EQ(1, events[1].clickCount);

    // Five points to the right are ten pixels of delta. With the button held the motion is posted
    // as a drag, and no separate move event comes with it.
    Moved(0, 15.0f, 20.0f);
    events = Frame();
    ASSERT_EQ(1u, events.size());
    EXPECT_EQ(kInputEventMouseDrag, events[0].type);
    EXPECT_EQ(0, events[0].button);
    EXPECT_FLOAT_EQ(10.0f, events[0].delta[0]);
    EXPECT_FLOAT_EQ(0.0f, events[0].delta[1]);

    // Lifting the finger posts two releases: one where the finger last was, x = 15 * 2 = 30, then
    // one at the far position.
    Ended(0);
    events = Frame();
    EXPECT_FALSE(Held(323));
    ASSERT_EQ(2u, events.size());
    EXPECT_EQ(kInputEventMouseUp, events[0].type);
    EXPECT_FLOAT_EQ(30.0f, events[0].mousePosition[0]);
    EXPECT_EQ(kInputEventMouseUp, events[1].type);
    EXPECT_EQ(kFar, events[1].mousePosition[0]);
    EXPECT_EQ(kFar, events[1].mousePosition[1]);
}

TEST_F(MouseEmulationTest, TwoFingersDragOnButtonOne)
{
    Send({{0, TouchPhase::kBegan, 10.0f, 20.0f}, {1, TouchPhase::kBegan, 30.0f, 20.0f}});
    std::vector<InputEvent> events = Frame();
    EXPECT_TRUE(Held(323));
    EXPECT_TRUE(Held(324));
    EXPECT_FLOAT_EQ(40.0f, m_Input->GetMousePosition().x); // the average of 20 and 60
    // One event more than for a single finger: the second finger adds a press of button 1 after
    // the press of button 0.
    ASSERT_EQ(3u, events.size());
    EXPECT_EQ(kInputEventMouseDown, events[1].type);
    EXPECT_EQ(0, events[1].button);
    EXPECT_EQ(kInputEventMouseDown, events[2].type);
    EXPECT_EQ(1, events[2].button);

    // The average x goes from 40 to (24 + 64) / 2 = 44. Both buttons are down, yet a single drag
    // is posted, and it carries the higher button.
    Send({{0, TouchPhase::kMoved, 12.0f, 20.0f}, {1, TouchPhase::kMoved, 32.0f, 20.0f}});
    events = Frame();
    ASSERT_EQ(1u, events.size());
    EXPECT_EQ(kInputEventMouseDrag, events[0].type);
    EXPECT_EQ(1, events[0].button);
}

TEST_F(MouseEmulationTest, ThreeFingersSetKey325ButPostNoButtonTwoEvents)
{
    Send({{0, TouchPhase::kBegan, 10.0f, 20.0f},
          {1, TouchPhase::kBegan, 30.0f, 20.0f},
          {2, TouchPhase::kBegan, 50.0f, 20.0f}});
    std::vector<InputEvent> events = Frame();
    EXPECT_TRUE(Held(325));
    int downs = 0;
    for (const InputEvent& event : events)
    {
        EXPECT_NE(2, event.button);
        // The comparison adds 1 for a press and 0 for other events, so the sum counts presses of
        // both buttons.
        downs += event.type == kInputEventMouseDown;
    }
    EXPECT_EQ(2, downs);

    // The three fingers lift in one batch, so the count drops from three to none within a frame
    // and both buttons are released together.
    Send({{0, TouchPhase::kEnded, 10.0f, 20.0f},
          {1, TouchPhase::kEnded, 30.0f, 20.0f},
          {2, TouchPhase::kEnded, 50.0f, 20.0f}});
    events = Frame();
    EXPECT_FALSE(Held(325));
    EXPECT_FALSE(Held(323));
    // Up and far-away up for each of buttons 0 and 1.
    ASSERT_EQ(4u, events.size());
    for (const InputEvent& event : events)
    {
        EXPECT_EQ(kInputEventMouseUp, event.type);
        EXPECT_NE(2, event.button);
    }
}

TEST_F(MouseEmulationTest, AFrameWithoutTouchesKeepsPositionAndDelta)
{
    Began(0, 10.0f, 20.0f);
    Frame();
    Ended(0);
    Frame();
    // The frame after the release still runs with the touch table to update; it takes the ended
    // finger out, which the next line confirms.
    Frame(); // the finger is gone
    ASSERT_EQ(0u, GetTouchCount());
    // Values set by hand show whether the emulation writes at all: with no touches they must come
    // through unchanged. Step is used because Frame would run ClearFrameInput before the reads.
    m_Input->SetMousePosition(Vector2f(5.0f, 6.0f));
    m_Input->SetMouseDelta(Vector4f(1.0f, 2.0f, 0.0f, 0.0f));
    Step();
    EXPECT_EQ(5.0f, m_Input->GetMousePosition().x);
    EXPECT_EQ(6.0f, m_Input->GetMousePosition().y);
    EXPECT_EQ(1.0f, m_Input->GetMouseDelta().x);
    EXPECT_EQ(2.0f, m_Input->GetMouseDelta().y);
}

TEST_F(MouseEmulationTest, ClickCountIsTheLargestTapCount)
{
    // The larger count sits on the second finger, so taking the first finger's count would give 1
    // and fail.
    Finger(0).m_TapCount = 1;
    Finger(1).m_TapCount = 3;
    Send({{0, TouchPhase::kBegan, 10.0f, 20.0f}, {1, TouchPhase::kBegan, 30.0f, 20.0f}});
    const std::vector<InputEvent> events = Frame();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(3, events.back().clickCount);
}

TEST_F(MouseEmulationTest, WithoutMouseSimulationTheKeysStayButEventsArePosted)
{
    // The switch keeps the touches from pressing key 323, but the event queue still gets the same
    // move and press as with the switch on.
    m_Input->SetMouseFromTouches(false);
    Began(0, 10.0f, 20.0f);
    const std::vector<InputEvent> events = Frame();
    EXPECT_FALSE(Held(323));
    ASSERT_EQ(2u, events.size());
    EXPECT_EQ(kInputEventMouseDown, events[1].type);
}
