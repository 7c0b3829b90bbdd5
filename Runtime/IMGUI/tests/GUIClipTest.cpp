// The clip stack: cutting pushed rectangles to their parent, the mouse in local coordinates, and
// the errors of an unbalanced stack.

#include "Runtime/IMGUI/GUIClip.h"
#include "Runtime/IMGUI/InputEvent.h"
#include "Runtime/PlatformServices/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Drives one clip state and one event through BeginOnGUI, pushes, pops and EndOnGUI, then checks
// the top entry, the visible rectangle, the mouse flag and the event, which those calls rewrite in
// place. Errors logged on the way land in a static list, because the log callback is a plain
// function with no access to the fixture.
class GUIClipTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The list outlives each test, so it is emptied here; errors left by an earlier test would
        // break the empty and count checks.
        Errors().clear();
        SetLogCallback(&RecordClipError, false);
    }
    void TearDown() override { SetLogCallback(nullptr, false); }

    // Sets all the event fields these tests read, so a second pass on the same event starts with
    // nothing left over from the first.
    void Begin(int32_t type, float x, float y, float dx = 0.0f, float dy = 0.0f)
    {
        event.type = type;
        event.mousePosition[0] = x;
        event.mousePosition[1] = y;
        event.delta[0] = dx;
        event.delta[1] = dy;
        GUIClip::BeginOnGUI(clip, event);
    }
    // Keeps the second offset at zero, so differences in position come from the rectangle and the
    // scroll alone.
    void Push(const Rectf& rect, Vector2f scroll = Vector2f(0.0f, 0.0f))
    {
        GUIClip::Push(clip, event, rect, scroll, Vector2f(0.0f, 0.0f), false);
    }
    // Needs a non-empty stack: call it after Begin and before EndOnGUI removes the root.
    const GUIClipEntry& Top() const { return clip.stack[clip.stack.size() - 1]; }

    static std::vector<std::string>& Errors()
    {
        static std::vector<std::string> errors;
        return errors;
    }
    static void RecordClipError(const std::string& message, const std::string&, int logType)
    {
        // Warnings and plain messages are dropped, so the counts are of errors only.
        if (logType == kLogTypeError)
            Errors().push_back(message);
    }

    GUIClipState clip;
    InputEvent event;
};
} // namespace

TEST_F(GUIClipTest, AWindowOnTheRootReadsTheMouseInItsOwnCoordinates)
{
    Begin(kInputEventMouseDown, 110.0f, 60.0f);
    EXPECT_EQ(110.0f, event.mousePosition[0]);
    EXPECT_EQ(1, clip.mouseInClip);
    Push(Rectf(100.0f, 50.0f, 200.0f, 150.0f));
    EXPECT_EQ(Rectf(100.0f, 50.0f, 200.0f, 150.0f), Top().physicalRect);
    // The physical rectangle stays absolute, while the visible one is in the window's own
    // coordinates and so starts at 0, 0.
    EXPECT_EQ(Rectf(0.0f, 0.0f, 200.0f, 150.0f), clip.visibleRect);
    // 110 - 100 = 10 across, and 60 - 50 = 10 down.
    EXPECT_EQ(10.0f, event.mousePosition[0]);
    EXPECT_EQ(10.0f, event.mousePosition[1]);
    EXPECT_EQ(1, clip.mouseInClip);
    GUIClip::Pop(clip, event);
    EXPECT_EQ(110.0f, event.mousePosition[0]);
    GUIClip::EndOnGUI(clip, event);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(GUIClipTest, AChildCutOnTheLeftKeepsItsContentInPlace)
{
    Begin(kInputEventMouseDown, 150.0f, 80.0f);
    Push(Rectf(100.0f, 50.0f, 200.0f, 150.0f));
    // 10 px left of the parent's visible area.
    Push(Rectf(-10.0f, 20.0f, 50.0f, 30.0f));
    // The child would span 90 to 140; the parent starts at 100, so 10 px are cut and 40 of the 50
    // remain.
    EXPECT_EQ(100.0f, Top().physicalRect.x);
    EXPECT_EQ(40.0f, Top().physicalRect.width);
    // The 10 px cut from the left become scroll, which keeps the content from sliding right with
    // the cut edge.
    EXPECT_EQ(-10.0f, Top().scrollOffset.x);
    EXPECT_EQ(0.0f, Top().scrollOffset.y);
    // The mouse at absolute 150 is 60 px into the child's content, which starts at absolute 90.
    EXPECT_EQ(60.0f, event.mousePosition[0]);
    EXPECT_EQ(10.0f, event.mousePosition[1]);
    // In the child's coordinates the first 10 px are hidden, so what can be seen runs from 10 to
    // 50.
    EXPECT_EQ(Rectf(10.0f, 0.0f, 40.0f, 30.0f), clip.visibleRect);
}

TEST_F(GUIClipTest, AChildWhollyOutsideIsEmptyAndNeverHasTheMouse)
{
    Begin(kInputEventMouseDown, 120.0f, 60.0f);
    Push(Rectf(100.0f, 50.0f, 200.0f, 150.0f));
    // Starts at 300 in a parent 200 wide. It overlaps the parent vertically, so only the width can
    // make it empty.
    Push(Rectf(300.0f, 10.0f, 50.0f, 30.0f));
    EXPECT_EQ(0.0f, Top().physicalRect.width);
    EXPECT_EQ(0, clip.mouseInClip);
    EXPECT_EQ(0.0f, clip.visibleRect.width);
}

TEST_F(GUIClipTest, MisuseIsReportedAndLeavesTheStack)
{
    Begin(kInputEventMouseDown, 0.0f, 0.0f);
    // Only the root is on the stack, and Pop must refuse to take it.
    GUIClip::Pop(clip, event);
    ASSERT_EQ(1u, clip.stack.size());
    EXPECT_EQ(std::vector<std::string>{"Invalid GUIClip stack popping"}, Errors());

    // A state that never went through BeginOnGUI has no root to push onto.
    GUIClipState empty;
    GUIClip::Push(empty, event, Rectf(0.0f, 0.0f, 10.0f, 10.0f), Vector2f(0.0f, 0.0f), Vector2f(0.0f, 0.0f), false);
    EXPECT_EQ(0u, empty.stack.size());
    EXPECT_EQ("GUIClip pushing empty stack not allowed.", Errors().back());

    GUIClip::EndOnGUI(empty, event);
    EXPECT_EQ("GUI Error: You are popping more GUIClips than you are pushing. Make sure they are balanced)",
              Errors().back());

    Push(Rectf(0.0f, 0.0f, 10.0f, 10.0f));
    GUIClip::EndOnGUI(clip, event);
    EXPECT_EQ("GUI Error: You are pushing more GUIClips than you are popping. Make sure they are balanced)",
              Errors().back());
    // The root and the unclosed push made two entries; EndOnGUI takes one off even though it
    // reports the imbalance.
    EXPECT_EQ(1u, clip.stack.size());
    // One error for each misuse: popping the root, pushing without a root, ending without a root,
    // and ending with a push still open.
    EXPECT_EQ(4u, Errors().size());
}

TEST_F(GUIClipTest, IgnoreAndUsedEventsEndUnbalancedSilently)
{
    for (int32_t type : {int32_t(kInputEventIgnore), int32_t(kInputEventUsed)})
    {
        Begin(type, 0.0f, 0.0f);
        Push(Rectf(0.0f, 0.0f, 10.0f, 10.0f));
        GUIClip::EndOnGUI(clip, event);
        // The clip above has a push too many; this empty state covers the opposite imbalance.
        GUIClipState empty;
        GUIClip::EndOnGUI(empty, event);
    }
    EXPECT_TRUE(Errors().empty());
}

TEST_F(GUIClipTest, TheDeltaFollowsTheClipExceptForTheScrollWheel)
{
    Begin(kInputEventMouseDrag, 110.0f, 60.0f, 4.0f, 3.0f);
    Push(Rectf(100.0f, 50.0f, 200.0f, 150.0f));
    // Moving the origin shifts both ends of a drag alike, so the difference between them stays 4,
    // 3.
    EXPECT_EQ(4.0f, event.delta[0]);
    EXPECT_EQ(3.0f, event.delta[1]);
    GUIClip::Pop(clip, event);
    GUIClip::EndOnGUI(clip, event);
    EXPECT_EQ(110.0f, event.mousePosition[0]);
    EXPECT_EQ(4.0f, event.delta[0]);

    Begin(kInputEventScrollWheel, 110.0f, 60.0f, 0.0f, -2.5f);
    // Scrolled by -30 so that a wheel delta treated as a position would show it; -2.5 has to come
    // through unchanged.
    Push(Rectf(100.0f, 50.0f, 200.0f, 150.0f), Vector2f(0.0f, -30.0f));
    EXPECT_EQ(-2.5f, event.delta[1]);
    GUIClip::Pop(clip, event);
    EXPECT_EQ(-2.5f, event.delta[1]);
}

TEST_F(GUIClipTest, AfterEndOnGUITheEventIsAbsoluteAgain)
{
    Begin(kInputEventMouseDrag, 110.0f, 60.0f, 5.0f, -6.0f);
    Push(Rectf(100.0f, 50.0f, 200.0f, 150.0f), Vector2f(3.0f, 7.0f));
    // Something in the GUI call moved the local values.
    event.mousePosition[0] = 1.0f;
    event.delta[1] = 0.0f;
    GUIClip::Pop(clip, event);
    GUIClip::EndOnGUI(clip, event);
    // Expects the values given to Begin. Adding the clip's offset back to the altered local 1
    // would not give 110, so the absolute values must be kept apart from the local ones.
    EXPECT_EQ(110.0f, event.mousePosition[0]);
    EXPECT_EQ(60.0f, event.mousePosition[1]);
    EXPECT_EQ(5.0f, event.delta[0]);
    EXPECT_EQ(-6.0f, event.delta[1]);
    EXPECT_EQ(0u, clip.stack.size());
}
