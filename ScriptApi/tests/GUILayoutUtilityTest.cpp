// The layout passes' protocol: what recording and replay return, the owner and window caches, the
// root capped to the screen, the replay errors' texts, and window roots placed at their windows.
// Each event is framed as the engine frames a behaviour's GUI call with layout on.
#include "Runtime/Mono/tests/BridgeTestEnvironment.h"
#include "Runtime/Mono/tests/RecordingScripts.h"
#include "Runtime/Mono/tests/ScriptComponentTestSupport.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Dictionary.h"
#include "Platform/ManagedRuntime/ManagedClass.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Runtime/IMGUI/EventInternalCalls.h"
#include "Runtime/IMGUI/GUIInternalCalls.h"
#include "Runtime/IMGUI/GUIScriptCalls.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyleInternalCalls.h"
#include "Runtime/IMGUI/InputEvent.h"
#include "Runtime/IMGUI/RectOffsetScriptCalls.h"
#include "Runtime/PlatformServices/Math/Rect.h"
#include "ScriptApi/CoreObjectInternalCalls.h"
#include "ScriptApi/CoreServicesInternalCalls.h"
#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/Event.h"
#include "ScriptApi/GUI.h"
#include "ScriptApi/GUILayoutEntry.h"
#include "ScriptApi/GUILayoutUtility.h"
#include "ScriptApi/GUISkin.h"
#include "ScriptApi/GUIStyle.h"
#include "ScriptApi/InternalCallSlot.h"
#include "ScriptApi/ScriptApiClasses.h"
#include "ScriptApi/ScriptHelperClasses.h"
#include "ScriptApi/tests/InternalCallTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace GUILayoutUtilityTesting
{
using OrvexEngine::Event;
using OrvexEngine::GUILayoutEntry;
using OrvexEngine::GUILayoutGroup;
using OrvexEngine::GUILayoutUtility;
using OrvexEngine::GUISkin;
using OrvexEngine::GUIStyle;
using OrvexEngine::GUIUtility;
using OrvexEngine::Rect;
using OrvexEngine::Ref;

// Handed out by reference, so a test can assign the width that LayoutTestGetWidth then reports.
// The value lives for the whole process, which is why SetUp puts it back to 320.
int32_t& LayoutTestScreenWidth()
{
    static int32_t width = 320;
    return width;
}
int32_t LayoutTestGetWidth()
{
    return LayoutTestScreenWidth();
}
int32_t LayoutTestGetHeight()
{
    return 240;
}

// The GUI window list as the stand-ins see it: one window's rectangle and the moves asked for.
Rectf& LayoutTestWindowRect()
{
    static Rectf rect;
    return rect;
}
std::vector<std::pair<int32_t, Rectf>>& LayoutTestMoves()
{
    static std::vector<std::pair<int32_t, Rectf>> moves;
    return moves;
}
// The ID is ignored: whichever window is asked for gets the one rectangle the test has set.
Rectf LayoutTestGetWindowRect(int32_t)
{
    return LayoutTestWindowRect();
}
// The rectangle is copied into the list, so a recorded move stays valid after the caller's own
// Rectf is gone.
void LayoutTestMoveWindow(int32_t id, Rectf* rect)
{
    LayoutTestMoves().push_back({id, *rect});
}

// Null until SetUp has made a skin, and null again before TearDown destroys it, so the
// default-skin answer doesn't hand out a destroyed skin.
GUISkin*& LayoutTestDefaultSkin()
{
    static GUISkin* skin = nullptr;
    return skin;
}
ScriptingObjectPtr LayoutTestDefaultSkinAnswer(int32_t)
{
    return LayoutTestDefaultSkin();
}

// Replaces internal calls for the length of a test. Swap keeps what each slot held before, and the
// destructor puts it back, so the exchange ends with the object's lifetime.
class LayoutSlotSwaps
{
public:
    // Matches on the beginning of the slot's text, so callers may leave out the parameter list.
    // Each slot that starts with the prefix is replaced. A prefix that matches none fails the test
    // here instead of letting the real native answer unnoticed.
    void Swap(const char* prefix, InternalCallFunction function)
    {
        bool found = false;
        for (InternalCallSlotBase* slot = InternalCallSlotBase::First(); slot != nullptr; slot = slot->Next())
            if (std::strncmp(slot->GetText(), prefix, std::strlen(prefix)) == 0)
            {
                m_Saved.push_back({slot, slot->Exchange(function)});
                found = true;
            }
        EXPECT_TRUE(found) << prefix;
    }
    // Undone last to first, so a slot swapped twice ends with its first function: with A replaced
    // by B and then by C, the list holds A, B, and the walk back sets B and then A.
    ~LayoutSlotSwaps()
    {
        for (auto it = m_Saved.rbegin(); it != m_Saved.rend(); ++it)
            it->first->Exchange(it->second);
    }

private:
    std::vector<std::pair<InternalCallSlotBase*, InternalCallFunction>> m_Saved;
};

// The cast drops the signature and nothing checks it afterwards, so a replacement must have the
// exact parameters and return type with which the internal call is invoked.
template <typename F> InternalCallFunction LayoutFn(F* f)
{
    return reinterpret_cast<InternalCallFunction>(f);
}

// Runs the layout code on the real GUI state, while screen size, window list and default skin come
// from the functions above. A test opens an event with BeginPass, asks for rectangles with Fixed
// and closes it with EndPass. A Layout pass has to come before the passes that replay it.
class GUILayoutUtilityTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ScriptComponentTest::EnsureLoadedManager();
        RegisterScriptApiClasses();
        RegisterObjectInternalCalls();
        RegisterDebugInternalCalls();
        RegisterRectOffsetInternalCalls();
        RegisterGUIStyleInternalCalls();
        RegisterGUIScriptInternalCalls();
        RegisterEventInternalCalls();
        RegisterGUIInternalCalls();
        // The recording world has to exist before the skin is created further down, and in
        // TearDown it outlives that skin.
        m_World = std::make_unique<RecordingScripts::RecordingWorld>();
        RecordingScripts::RecordingWorld::ScriptFor(Managed::ClassOf<GUISkin>());
        // The GUI state is global. The flag notes whether this fixture created it, so TearDown
        // destroys it only in that case.
        m_MadeState = GetGUIStatePtr() == nullptr;
        if (m_MadeState)
            CreateGUIState();
        // The screen width, the move list and the window rectangle are function statics that
        // survive from one test to the next, so each is reset here.
        LayoutTestScreenWidth() = 320;
        LayoutTestMoves().clear();
        LayoutTestWindowRect() = Rectf(0, 0, 0, 0);
        m_Swaps.Swap("OrvexEngine.Screen::get_width()", LayoutFn(&LayoutTestGetWidth));
        m_Swaps.Swap("OrvexEngine.Screen::get_height()", LayoutFn(&LayoutTestGetHeight));
        m_Swaps.Swap("OrvexEngine.GUILayoutUtility::Internal_GetWindowRect", LayoutFn(&LayoutTestGetWindowRect));
        m_Swaps.Swap("OrvexEngine.GUILayoutUtility::INTERNAL_CALL_Internal_MoveWindow",
                     LayoutFn(&LayoutTestMoveWindow));
        // Has to be in place before the first BeginPass, because BeginGUI makes the skin answered
        // here the current one.
        m_Swaps.Swap("OrvexEngine.GUIUtility::Internal_GetDefaultSkin", LayoutFn(&LayoutTestDefaultSkinAnswer));
        m_Skin = OrvexEngine::ScriptableObject::CreateInstance<GUISkin>();
        LayoutTestDefaultSkin() = m_Skin.Get();
        m_PreviousSkin = GUISkin::current;
        m_Style = GUIStyle::New();
    }
    void TearDown() override
    {
        // A failed ASSERT returns from the test body between BeginPass and EndPass. The loop
        // closes passes left open that way, so the depth is back at zero for the next test.
        while (GetGUIState().guiDepth > 0)
            GetGUIState().EndOnGUI();
        GetGUIState().SetNativeEvent(nullptr);
        OrvexEngine::GUI::s_Skin = nullptr;
        // BeginGUI has overwritten this static with the fixture's skin, which is about to be
        // destroyed.
        GUISkin::current = m_PreviousSkin;
        LayoutTestDefaultSkin() = nullptr;
        if (m_Skin)
            OrvexEngine::Object::DestroyImmediate(m_Skin);
        m_World.reset();
        if (m_MadeState)
            DestroyGUIState();
    }

    // One GUI call of the owner in an event of `type`, with layout on.
    void BeginPass(int32_t type, int32_t owner = 1)
    {
        GetGUIState().BeginOnGUI(&m_ObjectState);
        Event::Internal_MakeMasterEventCurrent();
        // The type must be set before BeginGUI, which picks the layout tree by it: right after
        // BeginPass the tests expect a new root for Layout and the recorded root for Repaint.
        GetGUIState().GetCurrentEvent().type = type;
        GUIUtility::BeginGUI(0, owner, 1);
    }
    void EndPass()
    {
        // EndGUI needs the current event, so it comes before EndOnGUI. In a Layout event it also
        // places the recorded entries, which is why tests read their rects after EndPass.
        GUIUtility::EndGUI(1);
        GetGUIState().EndOnGUI();
    }
    // Asks for a rectangle of one exact size with the shared style and no options. In a Layout
    // event this records an entry; in a replay it takes the next recorded one.
    Rect Fixed(float width, float height)
    {
        return GUILayoutUtility::GetRect(width, height, m_Style, nullptr);
    }

    // Destroyed with the fixture, after TearDown has run, so the replacements still answer while
    // the skin and the world are taken down.
    LayoutSlotSwaps m_Swaps;
    std::unique_ptr<RecordingScripts::RecordingWorld> m_World;
    Ref<GUISkin> m_Skin;
    GUISkin* m_PreviousSkin = nullptr;
    GUIStyle* m_Style = nullptr;
    ObjectGUIState m_ObjectState;
    bool m_MadeState = false;
};

// What GetRect returns when there is no placed rectangle to give: while recording and in a used
// event.
const Rect kLayoutTestDummy{0.0f, 0.0f, 1.0f, 1.0f};

TEST_F(GUILayoutUtilityTest, RecordingReturnsTheDummyRectAndReplayReturnsThePlacedRects)
{
    BeginPass(kInputEventLayout);
    EXPECT_EQ(Fixed(30, 20), kLayoutTestDummy);
    EXPECT_EQ(Fixed(40, 10), kLayoutTestDummy);
    // Kept past the end of the pass to read the placed entries and to check that Repaint walks
    // this very tree.
    GUILayoutGroup* root = GUILayoutUtility::current->topLevel;
    EXPECT_EQ(root->Count(), 2);
    EndPass();
    const Rect first = root->EntryAt(0)->rect;
    const Rect second = root->EntryAt(1)->rect;
    // A column: the second entry below the first.
    EXPECT_EQ(first.m_YMin, 0.0f);
    // The first entry covers 0 to 20, so the second starts at 20; the fresh style adds no gap
    // between them.
    EXPECT_EQ(first.m_Height, 20.0f);
    EXPECT_EQ(second.m_YMin, 20.0f);

    // A used event walks nothing.
    BeginPass(kInputEventUsed);
    EXPECT_EQ(Fixed(30, 20), kLayoutTestDummy);
    EXPECT_EQ(Fixed(40, 10), kLayoutTestDummy);
    // The cursor has to stay at 0 here. The root's cursor restarts only with a new root, so if the
    // used event moved it, the Repaint below would begin past the first entry.
    EXPECT_EQ(GUILayoutUtility::current->topLevel->cursor, 0);
    EndPass();

    BeginPass(kInputEventRepaint);
    EXPECT_EQ(GUILayoutUtility::current->topLevel, root);
    EXPECT_EQ(Fixed(30, 20), first);
    EXPECT_EQ(Fixed(40, 10), second);
    EndPass();
}

// The width of an owner's root is the smaller of its content and the screen. With a 320 wide
// screen an entry of 1000 gives 320, while one of 200 stays at 200; the height of 10 is the
// entry's own in both cases.
TEST_F(GUILayoutUtilityTest, TheOwnersRootIsCappedToTheScreenWidth)
{
    struct Case
    {
        float entryWidth;
        float placedWidth;
    };
    for (const Case c : {Case{1000.0f, 320.0f}, Case{200.0f, 200.0f}})
    {
        BeginPass(kInputEventLayout);
        Fixed(c.entryWidth, 10);
        GUILayoutGroup* root = GUILayoutUtility::current->topLevel;
        EndPass();
        EXPECT_EQ(root->rect, Rect(0, 0, c.placedWidth, 10)) << c.entryWidth;
    }
}

TEST_F(GUILayoutUtilityTest, OwnerAndWindowCachesAreApartAndKeptPerID)
{
    // The second argument chooses between the owner caches and the window caches. The call creates
    // the cache at first use, stores it under the ID and makes it the current one.
    OrvexEngine::LayoutCache* owner = GUILayoutUtility::SelectIDList(7, false);
    OrvexEngine::LayoutCache* window = GUILayoutUtility::SelectIDList(7, true);
    EXPECT_NE(owner, window);
    EXPECT_NE(owner->topLevel, window->topLevel);
    EXPECT_EQ(GUILayoutUtility::current->topLevel, window->topLevel);
    // Selecting the same ID again must return the stored object; a fresh cache would lose the tree
    // recorded in the Layout event before its replay.
    EXPECT_EQ(GUILayoutUtility::SelectIDList(7, false), owner);
    EXPECT_EQ(GUILayoutUtility::current->topLevel, owner->topLevel);
    // The current cache is compared member by member, not as a pointer: what selection guarantees
    // is that its root, group stack and window group are those of the selected cache.
    EXPECT_EQ(GUILayoutUtility::current->layoutGroups, owner->layoutGroups);
    EXPECT_EQ(GUILayoutUtility::current->windows, owner->windows);
    // A new cache's stack holds its root.
    EXPECT_EQ(owner->layoutGroups->get_Count(), 1);
    EXPECT_EQ(Managed::StackPeek(owner->layoutGroups), owner->topLevel);
    Managed::ObjectHeader* stored = nullptr;
    EXPECT_TRUE(Managed::IntDictionaryTryGetValue(GUILayoutUtility::storedWindows, 7, &stored));
    EXPECT_EQ(stored, window);

    // Each owner's replay walks its own tree.
    BeginPass(kInputEventLayout, 7);
    // Owner 7 records one entry and owner 8 two of another height. Replaying 7 afterwards must
    // give the height 5 and a count of 1; with a shared tree it would be 6 and 2.
    Fixed(50, 5);
    EndPass();
    BeginPass(kInputEventLayout, 8);
    Fixed(60, 6);
    Fixed(60, 6);
    EndPass();
    BeginPass(kInputEventRepaint, 7);
    EXPECT_EQ(Fixed(50, 5).m_Height, 5.0f);
    EXPECT_EQ(GUILayoutUtility::current->topLevel->Count(), 1);
    EndPass();
}

TEST_F(GUILayoutUtilityTest, ReplayErrorsRaiseTheirTexts)
{
    BeginPass(kInputEventLayout);
    Fixed(10, 10);
    Fixed(10, 10);
    EndPass();
    BeginPass(kInputEventRepaint);
    Fixed(10, 10);
    Fixed(10, 10);
    // The two calls before have moved the cursor to 2, equal to the entry count, so the third has
    // nothing to take. The control number in the message is this zero-based cursor, which is why
    // it reads "control 2" with 2 controls.
    const Raised overrun = CatchRaise([&] { Fixed(10, 10); });
    EXPECT_EQ(overrun.className, "ArgumentException");
    EXPECT_EQ(overrun.message, "Getting control 2's position in a group with only 2 controls when doing Repaint\nAborting");
    EndPass();

    // A group opened where an entry was recorded (replay follows a new Layout: the root's cursor
    // restarts only with a new root).
    BeginPass(kInputEventLayout);
    Fixed(10, 10);
    EndPass();
    BeginPass(kInputEventRepaint);
    Managed::ObjectHeader* groupType = Managed::ClassGetSystemType(GUILayoutGroup::Class());
    // The entry under the cursor is a plain one recorded by Fixed, so it cannot be reopened as a
    // group.
    const Raised mismatch =
        CatchRaise([&] { GUILayoutUtility::BeginLayoutGroup(m_Style, nullptr, groupType); });
    EXPECT_EQ(mismatch.className, "ArgumentException");
    EXPECT_EQ(mismatch.message, "GUILayout: Mismatched LayoutGroup.Repaint");
    EndPass();

    BeginPass(kInputEventLayout);
    // The type is checked before a group is pushed, so the stack still holds just the root when
    // EndLayoutGroup is called below.
    const Raised wrongType = CatchRaise([&] {
        GUILayoutUtility::BeginLayoutGroup(m_Style, nullptr, Managed::ClassGetSystemType(Managed::ClassOf<GUIStyle>()));
    });
    EXPECT_EQ(wrongType.className, "ArgumentException");
    EXPECT_EQ(wrongType.message, "LayoutType needs to be of type GUILayoutGroup");
    // One close more than opens empties the stack.
    EXPECT_EQ(CatchRaise([] { GUILayoutUtility::EndLayoutGroup(); }).className, "InvalidOperationException");
    // Closed without EndGUI, because the stack has lost its root and there is no group left to lay
    // out.
    GetGUIState().EndOnGUI();
}

TEST_F(GUILayoutUtilityTest, GroupsNestReopenInReplayAndUsedEventsAppend)
{
    Managed::ObjectHeader* groupType = Managed::ClassGetSystemType(GUILayoutGroup::Class());
    GUILayoutGroup* root = nullptr;
    // The Layout pass before every other event: a row of two entries in the root.
    auto record = [&]
    {
        // Called again before each event under test, since a replay leaves the root's cursor
        // behind the group. It returns the new row and sets `root`, so pointers from an earlier
        // recording must not be used after it.
        BeginPass(kInputEventLayout);
        root = GUILayoutUtility::current->topLevel;
        GUILayoutGroup* made = GUILayoutUtility::BeginLayoutGroup(m_Style, nullptr, groupType);
        // Changed before entries are added, so they are placed side by side: the first is 20 wide
        // and the second starts at x = 20.
        made->isVertical = false;
        EXPECT_EQ(GUILayoutUtility::current->topLevel, made);
        Fixed(20, 10);
        Fixed(30, 10);
        // EndGroup changes nothing, whatever its name.
        GUILayoutUtility::EndGroup(Managed::StringNew("anything"));
        GUILayoutUtility::EndGroup(nullptr);
        EXPECT_EQ(GUILayoutUtility::current->topLevel, made);
        // This is the call that pops the group and makes its parent the top level again; EndGroup
        // has no part in it.
        GUILayoutUtility::EndLayoutGroup();
        EXPECT_EQ(GUILayoutUtility::current->topLevel, root);
        EndPass();
        return made;
    };
    GUILayoutGroup* row = record();
    // The row counts as one entry of the root. Its two rectangles belong to the row itself.
    ASSERT_EQ(root->Count(), 1);
    EXPECT_EQ(root->EntryAt(0), row);
    const Rect second = row->EntryAt(1)->rect;
    EXPECT_EQ(second.m_XMin, 20.0f);

    BeginPass(kInputEventRepaint);
    // In a replay, opening a group returns the recorded object, so the entries inside get the
    // rectangles placed in the Layout pass.
    EXPECT_EQ(GUILayoutUtility::BeginLayoutGroup(m_Style, nullptr, groupType), row);
    Fixed(20, 10);
    EXPECT_EQ(Fixed(30, 10), second);
    GUILayoutUtility::EndLayoutGroup();
    EndPass();
    // Reopening resets the group's cursor.
    EXPECT_EQ(row->cursor, 2);
    row = record();
    // A newly recorded group has its cursor at 0 already. Moving it to the end first makes the
    // check below prove that reopening resets it.
    row->cursor = 2;
    BeginPass(kInputEventMouseDown);
    GUILayoutUtility::BeginLayoutGroup(m_Style, nullptr, groupType);
    EXPECT_EQ(row->cursor, 0);
    GUILayoutUtility::EndLayoutGroup();
    EndPass();

    row = record();
    BeginPass(kInputEventUsed);
    // A used event does not reopen the recorded row. It gets a group of its own, added to the
    // root, so opens and closes still pair up and the count goes from 1 to 2.
    GUILayoutGroup* appended = GUILayoutUtility::BeginLayoutGroup(m_Style, nullptr, groupType);
    GUILayoutUtility::EndLayoutGroup();
    EndPass();
    EXPECT_NE(appended, row);
    ASSERT_EQ(root->Count(), 2);
    EXPECT_EQ(root->EntryAt(1), appended);
}

TEST_F(GUILayoutUtilityTest, TheSpaceStyleIsOneObjectWithStretchWidthOff)
{
    GUIStyle* space = GUILayoutUtility::get_spaceStyle();
    ASSERT_NE(space, nullptr);
    // Changed on purpose: the getter must return the same object with stretching switched off
    // again, so a change made to this shared style doesn't last past the next get_spaceStyle call.
    space->set_stretchWidth(true);
    EXPECT_EQ(GUILayoutUtility::get_spaceStyle(), space);
    EXPECT_FALSE(space->get_stretchWidth());
}

TEST_F(GUILayoutUtilityTest, AWindowRootIsPlacedAtItsWindowAndMovesIt)
{
    // Larger than the content recorded below, so the result shows which part comes from the window
    // and which from the entries.
    LayoutTestWindowRect() = Rectf(15, 25, 80, 60);
    BeginPass(kInputEventLayout);
    // The window's cache has to be current before BeginWindow, which starts the new root in it.
    // The root is therefore read after both calls.
    GUILayoutUtility::SelectIDList(3, true);
    GUILayoutUtility::BeginWindow(3, m_Style, nullptr);
    GUILayoutGroup* root = GUILayoutUtility::current->topLevel;
    EXPECT_EQ(root->windowID, 3);
    root->isWindow = true;
    Fixed(50, 40);
    // Called directly instead of through EndPass, so the moves counted below are those of this one
    // call.
    GUILayoutUtility::Layout();
    // Fixed to its content (50 x 40), at the window's corner, and the window told.
    EXPECT_EQ(root->rect, Rect(15, 25, 50, 40));
    ASSERT_EQ(LayoutTestMoves().size(), 1u);
    EXPECT_EQ(LayoutTestMoves()[0].first, 3);
    // The corner 15, 25 is the window's and the size 50 x 40 the content's; the window's former 80
    // x 60 is dropped.
    EXPECT_EQ(LayoutTestMoves()[0].second, Rectf(15, 25, 50, 40));
    EndPass();
}
} // namespace GUILayoutUtilityTesting
