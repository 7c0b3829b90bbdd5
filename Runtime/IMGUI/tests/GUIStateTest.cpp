// Control IDs stay stable across a frame's passes, and the events scripts read are filtered by the
// enabled flag, the clip and the hot control.

#include "Runtime/IMGUI/GUIState.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace
{
// The hints differ so that a pass can repeat one hint or put another between two equal ones.
constexpr int32_t kStateTestHint = 1234;
constexpr int32_t kStateTestOtherHint = 777;

class GUIStateTest : public ::testing::Test
{
protected:
    // One behaviour's GUI call asking `hints` in order, as OnGUI would.
    std::vector<int32_t> Pass(ObjectGUIState& owner, const std::vector<int32_t>& hints, int32_t type)
    {
        // The type is set before any ID is asked for because GetControlID's answer depends on it:
        // during a Used event it gives -1.
        state.GetCurrentEvent().type = type;
        state.BeginOnGUI(&owner);
        std::vector<int32_t> ids;
        for (int32_t hint : hints)
            ids.push_back(state.GetControlID(hint, kGUIFocusPassive));
        // Ending the call detaches the owner again, so GetControlID calls made after Pass no
        // longer reach its recorded IDs.
        state.EndOnGUI();
        return ids;
    }

    GUIState state;
};
} // namespace

TEST_F(GUIStateTest, TwoOwnersGetDistinctIDsThatStayTheSameInTheNextPass)
{
    ObjectGUIState first;
    ObjectGUIState second;
    // With three equal hints the controls can be told apart only by the order in which they ask.
    const std::vector<int32_t> hints(3, kStateTestHint);
    const std::vector<int32_t> layoutFirst = Pass(first, hints, kInputEventLayout);
    const std::vector<int32_t> layoutSecond = Pass(second, hints, kInputEventLayout);

    std::set<int32_t> distinct(layoutFirst.begin(), layoutFirst.end());
    distinct.insert(layoutSecond.begin(), layoutSecond.end());
    // Three IDs from each owner make six only if none repeats, either within one owner or between
    // the two.
    EXPECT_EQ(6u, distinct.size());
    // Zero means no control, as in a hotControl of 0, so it must not be handed out as an ID.
    EXPECT_EQ(0u, distinct.count(0));

    // Both owners have recorded IDs by now, so each pass starts again at its owner's first one,
    // whatever the event type and whichever owner ran in between.
    EXPECT_EQ(layoutFirst, Pass(first, hints, kInputEventMouseDown));
    EXPECT_EQ(layoutSecond, Pass(second, hints, kInputEventMouseDown));
    EXPECT_EQ(layoutFirst, Pass(first, hints, kInputEventRepaint));
}

TEST_F(GUIStateTest, AControlMissingInOnePassLeavesTheLaterControlsOfOtherHints)
{
    ObjectGUIState owner;
    const std::vector<int32_t> layout =
        Pass(owner, {kStateTestHint, kStateTestOtherHint, kStateTestHint}, kInputEventLayout);
    // The Repaint pass skips the middle control.
    const std::vector<int32_t> repaint = Pass(owner, {kStateTestHint, kStateTestHint}, kInputEventRepaint);
    // The owner holds three IDs for the hints 1234, 777, 1234. The first request takes entry 0;
    // the second passes over the 777 entry and takes entry 2, so repaint[1] equals layout[2] and
    // not layout[1].
    EXPECT_EQ(layout[0], repaint[0]);
    EXPECT_EQ(layout[2], repaint[1]);
    // And the next pass with it again matches the first.
    EXPECT_EQ(layout, Pass(owner, {kStateTestHint, kStateTestOtherHint, kStateTestHint}, kInputEventLayout));
}

TEST_F(GUIStateTest, AUsedEventAnswersMinusOneAndOutsideOnGUIEachCallIsFresh)
{
    ObjectGUIState owner;
    const std::vector<int32_t> before = Pass(owner, {kStateTestHint}, kInputEventLayout);
    EXPECT_EQ(std::vector<int32_t>{-1}, Pass(owner, {kStateTestHint}, kInputEventUsed));
    // The Used pass added no entry and moved nothing, so the Repaint pass below still finds the
    // Layout ID.
    EXPECT_EQ(1u, owner.ids.size());
    EXPECT_EQ(before, Pass(owner, {kStateTestHint}, kInputEventRepaint));

    // This is the precondition for the next calls: with no owner attached there is no list to
    // match a hint against, so equal hints get different IDs.
    ASSERT_EQ(nullptr, state.objectGUIState);
    const int32_t a = state.GetControlID(kStateTestHint, kGUIFocusPassive);
    const int32_t b = state.GetControlID(kStateTestHint, kGUIFocusPassive);
    EXPECT_NE(a, b);
    EXPECT_NE(before[0], a);
}

TEST_F(GUIStateTest, BeginOnGUIResetsTheCallValuesAndCountsTheDepth)
{
    ObjectGUIState owner;
    // Every value here is set away from what BeginOnGUI should leave, so one it did not reset
    // would show.
    owner.firstFocusable = 5;
    owner.cursor = 3;
    state.color = ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f);
    state.enabled = 0;
    state.changed = 1;
    state.BeginOnGUI(&owner);
    EXPECT_EQ(1.0f, state.color.r);
    EXPECT_EQ(1, state.enabled);
    EXPECT_EQ(0, state.changed);
    EXPECT_EQ(-1, owner.firstFocusable);
    EXPECT_EQ(0u, owner.cursor);
    EXPECT_EQ(1, state.guiDepth);
    state.EndOnGUI();
    EXPECT_EQ(nullptr, state.objectGUIState);
    EXPECT_EQ(0, state.guiDepth);
}

TEST(GUIStateSharedTest, ControlIDsStayUniqueAcrossARecreatedState)
{
    int32_t first = 0;
    {
        GUIState state;
        // The first state is gone before the second is made. A count kept inside the state would
        // start again and give the same ID, which the strict comparison rejects.
        first = state.GetControlID(kStateTestHint, kGUIFocusPassive);
    }
    GUIState again;
    EXPECT_GT(again.GetControlID(kStateTestHint, kGUIFocusPassive), first);
}

namespace
{
struct EventTypeCase
{
    // It becomes the test's name suffix, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    int32_t type;
    int32_t enabled;
    int32_t mouseInClip;
    int32_t hotControl;
    int32_t controlID; // 0: GetEventType, else GetTypeForControl with this ID
    int32_t expected;
};

class GUIStateEventTypeTest : public ::testing::TestWithParam<EventTypeCase>
{
};
} // namespace

TEST_P(GUIStateEventTypeTest, ReadsTheFilteredType)
{
    const EventTypeCase& c = GetParam();
    GUIState state;
    state.enabled = c.enabled;
    state.clipState.mouseInClip = c.mouseInClip;
    // This is fixed for all rows, so a row with control ID 40 asks as the keyboard control and one
    // with 8 or 9 does not.
    state.keyboardControl = 40;
    // The hot control sits behind the shared pointer and not in the local state, so the old value
    // is put back before the check and other tests do not inherit it.
    const int32_t savedHot = state.shared->hotControl;
    state.shared->hotControl = c.hotControl;
    InputEvent event;
    event.type = c.type;
    const int32_t read = c.controlID == 0 ? state.GetEventType(event) : state.GetTypeForControl(event, c.controlID);
    state.shared->hotControl = savedHot;
    EXPECT_EQ(c.expected, read);
}

// With hot control 9 and the mouse outside the clip, ID 9 still reads MouseUp while ID 8 reads
// Ignore. For KeyDown it is the keyboard control, 40, that keeps the event. Being hot does not
// outweigh being disabled: ID 9 then reads Ignore. Repaint passes through every filter.
INSTANTIATE_TEST_SUITE_P(
    Cases, GUIStateEventTypeTest,
    ::testing::Values(
        EventTypeCase{"DisabledKeyDownIsIgnore", kInputEventKeyDown, 0, 1, 0, 0, kInputEventIgnore},
        EventTypeCase{"DisabledRepaintStays", kInputEventRepaint, 0, 1, 0, 0, kInputEventRepaint},
        EventTypeCase{"DisabledLayoutStays", kInputEventLayout, 0, 1, 0, 0, kInputEventLayout},
        EventTypeCase{"DisabledUsedStays", kInputEventUsed, 0, 1, 0, 0, kInputEventUsed},
        EventTypeCase{"OutsideClipMouseDownIsIgnore", kInputEventMouseDown, 1, 0, 0, 0, kInputEventIgnore},
        EventTypeCase{"OutsideClipMouseUpIsIgnore", kInputEventMouseUp, 1, 0, 0, 0, kInputEventIgnore},
        EventTypeCase{"OutsideClipDragIsKept", kInputEventMouseDrag, 1, 0, 0, 0, kInputEventMouseDrag},
        EventTypeCase{"OutsideClipKeyDownIsKept", kInputEventKeyDown, 1, 0, 0, 0, kInputEventKeyDown},
        EventTypeCase{"InsideClipMouseDownIsKept", kInputEventMouseDown, 1, 1, 0, 0, kInputEventMouseDown},
        EventTypeCase{"HotControlGetsTheMouseOutside", kInputEventMouseUp, 1, 0, 9, 9, kInputEventMouseUp},
        EventTypeCase{"OtherControlLosesTheMouseOutside", kInputEventMouseUp, 1, 0, 9, 8, kInputEventIgnore},
        EventTypeCase{"KeyboardControlGetsKeysOutside", kInputEventKeyDown, 1, 0, 9, 40, kInputEventKeyDown},
        EventTypeCase{"OtherControlLosesKeysOutside", kInputEventKeyDown, 1, 0, 9, 8, kInputEventIgnore},
        EventTypeCase{"HotDisabledMouseIsIgnore", kInputEventMouseDown, 0, 1, 9, 9, kInputEventIgnore},
        EventTypeCase{"HotRepaintStays", kInputEventRepaint, 0, 0, 9, 8, kInputEventRepaint}),
    [](const ::testing::TestParamInfo<EventTypeCase>& info) { return std::string(info.param.name); });
