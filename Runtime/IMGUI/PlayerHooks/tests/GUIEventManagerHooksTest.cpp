// The event manager's wiring: the engine's start-up and shut-down steps, the player loop's calls
// and the four operations that frame a script behaviour's OnGUI.

#include "Runtime/IMGUI/GUIEventManager.h"
#include "Runtime/IMGUI/PlayerHooks/GUIEventManagerHooks.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/InputEventQueue.h"
#include "Runtime/Mono/ScriptingModuleHooks.h"
#include "Runtime/PlayerAndLoading/EngineInitialization.h"
#include "Runtime/PlayerAndLoading/Player/PlayerNeighbourStandIns.h"
#include "Runtime/PlayerAndLoading/Player/PlayerShutdown.h"

#include <gtest/gtest.h>

namespace
{
// Installs the wiring afresh for each test. The hook tables are shared by the whole process, so
// the fixture saves them first and puts them back afterwards, which keeps one test's wiring out of
// the next.
class GUIEventManagerHooksTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The saves must come before InstallGUIEventManager, or TearDown would restore the
        // installed hooks instead of the earlier ones.
        m_Engine = GetEngineInitializationHooks();
        m_Loop = GetPlayerLoopNeighbours();
        m_Scripting = GetScriptingModuleHooks();
        // Just this one step is saved, since it is the only shut-down step the installation
        // changes.
        m_Destroy = GetPlayerShutdownSteps().destroyGUIEventManager;
        InstallGUIEventManager();
    }
    void TearDown() override
    {
        // A test may have destroyed the manager itself, as the start-up test does, or never made
        // one.
        if (GetGUIEventManagerPtr() != nullptr)
            GUIEventManager::Destroy();
        SetEngineInitializationHooks(&m_Engine);
        GetPlayerLoopNeighbours() = m_Loop;
        SetScriptingModuleHooks(&m_Scripting);
        GetPlayerShutdownSteps().destroyGUIEventManager = m_Destroy;
    }

    EngineInitializationHooks m_Engine{};
    PlayerLoopNeighbours m_Loop;
    ScriptingModuleHooks m_Scripting;
    void (*m_Destroy)() = nullptr;
};
} // namespace

TEST_F(GUIEventManagerHooksTest, StartUpAndShutDownMakeAndFreeTheManagerAndTheState)
{
    ASSERT_NE(nullptr, GetEngineInitializationHooks().createGUIEventManager);
    // Creation and destruction go through the hooks, not through GUIEventManager directly, so the
    // test fails if either is wired to the wrong function.
    GetEngineInitializationHooks().createGUIEventManager();
    EXPECT_NE(nullptr, GetGUIEventManagerPtr());
    EXPECT_NE(nullptr, GetGUIStatePtr());
    ASSERT_NE(nullptr, GetPlayerShutdownSteps().destroyGUIEventManager);
    GetPlayerShutdownSteps().destroyGUIEventManager();
    EXPECT_EQ(nullptr, GetGUIEventManagerPtr());
    EXPECT_EQ(nullptr, GetGUIStatePtr());
}

TEST_F(GUIEventManagerHooksTest, TheLoopCallsDoNothingWithoutAManager)
{
    const PlayerLoopNeighbours& loop = GetPlayerLoopNeighbours();
    ASSERT_NE(nullptr, loop.guiProcessEvents);
    ASSERT_NE(nullptr, loop.guiSendRepaint);
    ASSERT_NE(nullptr, loop.guiMouseUsed);
    // SetUp creates no manager, so these calls take the null branch of each hook.
    loop.guiProcessEvents();
    loop.guiSendRepaint();
    EXPECT_FALSE(loop.guiMouseUsed());

    // The second half repeats the calls with a manager but no behaviours, so there is nobody to
    // use the event.
    GUIEventManager::Create();
    InputEvent down;
    down.type = kInputEventMouseDown;
    GetInputEventQueue().Post(down);
    loop.guiProcessEvents();
    loop.guiSendRepaint();
    // No OnGUI behaviour: the event stays for the scripts.
    EXPECT_EQ(1u, GetInputEventQueue().Size());
    EXPECT_FALSE(loop.guiMouseUsed());
    // The queue is shared by the process and outlives the manager, so a leftover event would reach
    // later tests.
    GetInputEventQueue().Clear();
}

TEST_F(GUIEventManagerHooksTest, TheOnGUIFrameSetsAndRestoresTheState)
{
    GUIEventManager::Create();
    const ScriptingModuleHooks& hooks = GetScriptingModuleHooks();
    GUIState& gui = GetGUIState();
    gui.GetCurrentEvent().type = kInputEventMouseDown;
    // An arbitrary position, checked at the end to show that the frame leaves the event's mouse
    // position as it found it.
    gui.GetCurrentEvent().mousePosition[0] = 25.0f;

    GUIObjectState* record = hooks.createObjectState();
    auto* state = reinterpret_cast<ObjectGUIState*>(record);
    // Any value but 0 would do: it lets the check below see that setting the record rewinds its
    // cursor.
    state->cursor = 4;
    hooks.saveState();
    // Comes after saveState, which begins the frame with a null object state and would otherwise
    // replace the record.
    hooks.setObjectState(record);
    EXPECT_EQ(1, gui.guiDepth);
    EXPECT_EQ(state, gui.objectGUIState);
    EXPECT_EQ(0u, state->cursor);
    EXPECT_EQ(1u, gui.clipState.stack.size());
    // With the cursor at 0, the first ID asked for is kept in the record's slot 0, which shows
    // that the IDs go to this behaviour's record.
    const int32_t id = gui.GetControlID(5, kGUIFocusPassive);
    EXPECT_EQ(id, state->ids[0].id);
    EXPECT_EQ(int(kInputEventMouseDown), hooks.currentEventType());
    hooks.clearObjectState();
    hooks.restoreState(false);
    EXPECT_EQ(0, gui.guiDepth);
    EXPECT_EQ(nullptr, gui.objectGUIState);
    EXPECT_EQ(0u, gui.clipState.stack.size());
    EXPECT_EQ(25.0f, gui.GetCurrentEvent().mousePosition[0]);

    // After an exception the clip stack goes without a check.
    hooks.saveState();
    // The depth must come back to 0 on this path too; otherwise each script exception would leave
    // the GUI one level deeper.
    hooks.restoreState(true);
    hooks.clearObjectState();
    EXPECT_EQ(0, gui.guiDepth);
    EXPECT_EQ(0u, gui.clipState.stack.size());
    // The record outlives both frames, as clearing only detached it; the test made it and has to
    // free it.
    hooks.destroyObjectState(record);
}
