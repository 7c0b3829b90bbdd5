// GUILayout's spaces, flexible spaces and rows through whole Layout and Repaint events, framed as
// the engine frames a behaviour's GUI call with layout on.
#include "Runtime/Mono/tests/BridgeTestEnvironment.h"
#include "Runtime/Mono/tests/RecordingScripts.h"
#include "Runtime/Mono/tests/ScriptComponentTestSupport.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Runtime/IMGUI/EventInternalCalls.h"
#include "Runtime/IMGUI/GUIInternalCalls.h"
#include "Runtime/IMGUI/GUIScriptCalls.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyleInternalCalls.h"
#include "Runtime/IMGUI/InputEvent.h"
#include "Runtime/IMGUI/RectOffsetScriptCalls.h"
#include "ScriptApi/CoreObjectInternalCalls.h"
#include "ScriptApi/CoreServicesInternalCalls.h"
#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/Event.h"
#include "ScriptApi/GUI.h"
#include "ScriptApi/GUILayout.h"
#include "ScriptApi/GUILayoutEntry.h"
#include "ScriptApi/GUILayoutOption.h"
#include "ScriptApi/GUILayoutUtility.h"
#include "ScriptApi/GUISkin.h"
#include "ScriptApi/GUIStyle.h"
#include "ScriptApi/InternalCallSlot.h"
#include "ScriptApi/ScriptApiClasses.h"
#include "ScriptApi/ScriptHelperClasses.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace GUILayoutApiTesting
{
using OrvexEngine::Event;
using OrvexEngine::GUILayout;
using OrvexEngine::GUILayoutEntry;
using OrvexEngine::GUILayoutGroup;
using OrvexEngine::GUILayoutOption;
using OrvexEngine::GUILayoutUtility;
using OrvexEngine::GUIStyle;
using OrvexEngine::GUIUtility;
using OrvexEngine::Rect;

// Answers both the width and the height query, so layout sees a 320 by 320 screen whatever the
// machine. It is installed through a cast, so its signature has to stay that of the two calls: no
// arguments, an int32_t result.
int32_t LayoutApiScreenWidth()
{
    return 320;
}

class GUILayoutApiTest : public ::testing::Test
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
        m_World = std::make_unique<RecordingScripts::RecordingWorld>();
        // Remembers whether this fixture created the GUI state, so that TearDown destroys it only
        // in that case.
        m_MadeState = GetGUIStatePtr() == nullptr;
        if (m_MadeState)
            CreateGUIState();
        // Walks the linked list of call slots and swaps the function in the two screen queries,
        // keeping each previous function with its slot for TearDown.
        for (InternalCallSlotBase* slot = InternalCallSlotBase::First(); slot != nullptr; slot = slot->Next())
            if (std::strcmp(slot->GetText(), "OrvexEngine.Screen::get_width()") == 0 ||
                std::strcmp(slot->GetText(), "OrvexEngine.Screen::get_height()") == 0)
                m_Saved.push_back({slot, slot->Exchange(reinterpret_cast<InternalCallFunction>(&LayoutApiScreenWidth))});
        // Without stretching, the controls keep the widths they ask for and the flexible space
        // takes up what is left of the row.
        m_Style = GUIStyle::New();
        m_Style->set_stretchWidth(false);
    }
    void TearDown() override
    {
        // Closes any pass a test left open, before the event is cleared and the state possibly
        // destroyed.
        while (GetGUIState().guiDepth > 0)
            GetGUIState().EndOnGUI();
        GetGUIState().SetNativeEvent(nullptr);
        for (auto it = m_Saved.rbegin(); it != m_Saved.rend(); ++it)
            it->first->Exchange(it->second);
        m_World.reset();
        if (m_MadeState)
            DestroyGUIState();
    }
    // Opens one event of the given type. The type is written after the master event becomes
    // current and before BeginGUI, so the layout starts with the right event. Both passes use the
    // same object state and the same ID, 3, which lets Repaint find what Layout worked out.
    void BeginPass(int32_t type)
    {
        GetGUIState().BeginOnGUI(&m_ObjectState);
        Event::Internal_MakeMasterEventCurrent();
        GetGUIState().GetCurrentEvent().type = type;
        GUIUtility::BeginGUI(0, 3, 1);
    }
    // Closes in the reverse order of BeginPass: the script side first, then the engine's frame
    // around it.
    void EndPass()
    {
        GUIUtility::EndGUI(1);
        GetGUIState().EndOnGUI();
    }
    // A row 200 wide: a 30-wide control, a flexible space, a 10-pixel space, a 20-wide control;
    // then a 10-pixel space in the column. Returns the two controls' rectangles.
    std::pair<Rect, Rect> Controls()
    {
        // The fixed width gives the flexible space a definite share: 200 - 30 - 10 - 20 = 140
        // pixels.
        auto* rowOptions = static_cast<Managed::Array<GUILayoutOption*>*>(
            Managed::ArrayNew(Managed::ClassOf<GUILayoutOption>(), 1));
        (*rowOptions)[0] = GUILayout::Width(200.0f);
        GUILayout::BeginHorizontal(rowOptions);
        // In a Layout event this call records an entry, and in Repaint it returns the rectangle
        // placed for that entry. Entries are matched by order, so both passes must make exactly
        // the same calls, which is why they share this method.
        const Rect first = GUILayoutUtility::GetRect(30.0f, 20.0f, m_Style, nullptr);
        GUILayout::FlexibleSpace();
        GUILayout::Space(10.0f);
        const Rect second = GUILayoutUtility::GetRect(20.0f, 20.0f, m_Style, nullptr);
        GUILayout::EndHorizontal();
        GUILayout::Space(10.0f);
        return {first, second};
    }

    // Each replaced slot with the function it held before.
    std::vector<std::pair<InternalCallSlotBase*, InternalCallFunction>> m_Saved;
    std::unique_ptr<RecordingScripts::RecordingWorld> m_World;
    GUIStyle* m_Style = nullptr;
    // Lives as long as the fixture, so it carries over from the Layout pass to the Repaint pass.
    ObjectGUIState m_ObjectState;
    bool m_MadeState = false;
};

TEST_F(GUILayoutApiTest, SpacesFollowTheOpenGroupAndAFlexibleSpacePushesToTheRowsEnd)
{
    BeginPass(kInputEventLayout);
    Controls();
    // Taken while the pass is still open; the group's entries are read after EndPass, when the
    // layout has been calculated.
    GUILayoutGroup* root = GUILayoutUtility::current->topLevel;
    EndPass();
    // The row and the column's space; the row's own four entries are counted separately, in call
    // order.
    ASSERT_EQ(root->Count(), 2);
    auto* row = static_cast<GUILayoutGroup*>(root->EntryAt(0));
    ASSERT_EQ(row->Count(), 4);
    GUILayoutEntry* flexible = row->EntryAt(1);
    GUILayoutEntry* rowSpace = row->EntryAt(2);
    GUILayoutEntry* columnSpace = root->EntryAt(1);
    // A flexible space is an ordinary entry with the shared space style. Its stretch of 10000 far
    // outweighs the controls, whose style does not stretch.
    EXPECT_EQ(flexible->m_Style, GUILayoutUtility::get_spaceStyle());
    EXPECT_EQ(flexible->stretchWidth, 10000);
    // In a row a space is pixels wide and 0 high; in a column 0 wide and pixels high; neither stretches.
    EXPECT_EQ(rowSpace->minWidth, 10.0f);
    EXPECT_EQ(rowSpace->maxWidth, 10.0f);
    EXPECT_EQ(rowSpace->maxHeight, 0.0f);
    EXPECT_EQ(rowSpace->stretchWidth, 0);
    EXPECT_EQ(columnSpace->minWidth, 0.0f);
    EXPECT_EQ(columnSpace->minHeight, 10.0f);
    EXPECT_EQ(columnSpace->maxHeight, 10.0f);
    EXPECT_EQ(columnSpace->stretchHeight, 0);
    // The rectangle already has its height after the Layout event alone, before any Repaint.
    EXPECT_EQ(columnSpace->rect.get_height(), 10.0f);

    // The same calls again, now returning positions: the first control covers 0 to 30, the
    // flexible space 30 to 170, the fixed space 170 to 180 and the second control 180 to 200.
    BeginPass(kInputEventRepaint);
    const std::pair<Rect, Rect> placed = Controls();
    EndPass();
    EXPECT_EQ(placed.first.get_x(), 0.0f);
    EXPECT_EQ(placed.first.get_width(), 30.0f);
    // The second control ends at the row's far end.
    EXPECT_EQ(placed.second.get_x(), 180.0f);
    EXPECT_EQ(placed.second.get_width(), 20.0f);
}

TEST_F(GUILayoutApiTest, OptionFactoriesBoxTheirValues)
{
    struct Case
    {
        // A plain function pointer, which a lambda without captures converts to. The option is
        // thus made inside the loop, not while the table is built.
        GUILayoutOption* (*make)();
        GUILayoutOption::Type type;
        // Tells which accessor matches the boxed value: sizes are held as floats, the expand
        // switches as integers.
        bool isFloat;
        // Kept as a float for both kinds; ExpandWidth(true) boxes the integer 1 and
        // ExpandHeight(false) the integer 0, which are converted before comparing.
        float value;
    };
    const Case cases[] = {
        {[] { return GUILayout::Width(12.0f); }, GUILayoutOption::Type::fixedWidth, true, 12.0f},
        {[] { return GUILayout::Height(7.0f); }, GUILayoutOption::Type::fixedHeight, true, 7.0f},
        {[] { return GUILayout::MinWidth(3.0f); }, GUILayoutOption::Type::minWidth, true, 3.0f},
        {[] { return GUILayout::ExpandWidth(true); }, GUILayoutOption::Type::stretchWidth, false, 1.0f},
        {[] { return GUILayout::ExpandHeight(false); }, GUILayoutOption::Type::stretchHeight, false, 0.0f},
    };
    for (const Case& c : cases)
    {
        GUILayoutOption* option = c.make();
        // Adds the option type to any failure message, since all cases share the same checks.
        SCOPED_TRACE(static_cast<int>(c.type));
        EXPECT_EQ(option->type, c.type);
        if (c.isFloat)
            EXPECT_EQ(option->FloatValue(), c.value);
        else
            EXPECT_EQ(static_cast<float>(option->IntValue()), c.value);
    }
}
} // namespace GUILayoutApiTesting
