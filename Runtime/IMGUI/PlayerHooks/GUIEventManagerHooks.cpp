// The GUI event manager and state wired into the engine through the hooks the engine left for
// them: start-up and shut-down, the player loop, and the script behaviours' OnGUI.

#include "Runtime/IMGUI/GUIClip.h"
#include "Runtime/IMGUI/GUIEventManager.h"
#include "Runtime/IMGUI/PlayerHooks/GUIEventManagerHooks.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Mono/ScriptingModuleHooks.h"
#include "Runtime/PlayerAndLoading/EngineInitialization.h"
#include "Runtime/PlayerAndLoading/Player/PlayerNeighbourStandIns.h"
#include "Runtime/PlayerAndLoading/Player/PlayerShutdown.h"

namespace
{
void GUIHookProcessEvents()
{
    // The loop may call before the manager is created or after it is destroyed; the frame's events
    // are then left alone.
    if (GUIEventManager* manager = GetGUIEventManagerPtr())
        manager->ProcessEvents();
}

bool GUIHookMouseUsed()
{
    const GUIEventManager* manager = GetGUIEventManagerPtr();
    // Without a manager no GUI can have taken the mouse, so the answer is false.
    return manager != nullptr && manager->GetMouseUsed();
}

void GUIHookSendRepaint()
{
    if (GUIEventManager* manager = GetGUIEventManagerPtr())
        manager->SendRepaint();
}

void GUIHookAddBehaviour(BehaviourListNode& node)
{
    if (GUIEventManager* manager = GetGUIEventManagerPtr())
        manager->AddBehaviour(node);
}

// The scripting bridge holds the object state as an opaque record.
GUIObjectState* GUIHookCreateObjectState()
{
    // Must be paired with GUIHookDestroyObjectState, which casts back to the same type so that the
    // delete runs the destructor of ObjectGUIState.
    return reinterpret_cast<GUIObjectState*>(new ObjectGUIState());
}

void GUIHookDestroyObjectState(GUIObjectState* state)
{
    delete reinterpret_cast<ObjectGUIState*>(state);
}

void GUIHookSaveState()
{
    if (GUIState* gui = GetGUIStatePtr())
    {
        // The clip stack opens before the GUI state, and GUIHookRestoreState closes them in the
        // same order. A null object state is passed because the behaviour's own record arrives
        // separately, through GUIHookSetObjectState.
        GUIClip::BeginOnGUI(gui->clipState, gui->GetCurrentEvent());
        gui->BeginOnGUI(nullptr);
    }
}

void GUIHookRestoreState(bool afterException)
{
    GUIState* gui = GetGUIStatePtr();
    if (gui == nullptr)
        return;
    // A script that threw may have left clips pushed without their pops, so the stack is unwound
    // without expecting balance. The GUI state is closed on both paths; otherwise its depth would
    // stay raised after an exception.
    if (afterException)
        GUIClip::EndThroughException(gui->clipState);
    else
        GUIClip::EndOnGUI(gui->clipState, gui->GetCurrentEvent());
    gui->EndOnGUI();
}

void GUIHookSetObjectState(GUIObjectState* state)
{
    if (GUIState* gui = GetGUIStatePtr())
        gui->SetObjectGUIState(reinterpret_cast<ObjectGUIState*>(state));
}

void GUIHookClearObjectState()
{
    // Only drops the pointer: the record still belongs to the scripting bridge, which frees it
    // through GUIHookDestroyObjectState.
    if (GUIState* gui = GetGUIStatePtr())
        gui->objectGUIState = nullptr;
}

int GUIHookCurrentEventType()
{
    const GUIState* gui = GetGUIStatePtr();
    // Without a GUI state there is no current event, and Ignore stands for that.
    return gui != nullptr ? gui->currentEvent->type : int(kInputEventIgnore);
}
} // namespace

void InstallGUIEventManager()
{
    // The hooks are copied, changed in one member and set back as a whole, so those that others
    // installed keep their values.
    EngineInitializationHooks engine = GetEngineInitializationHooks();
    engine.createGUIEventManager = &GUIEventManager::Create;
    SetEngineInitializationHooks(&engine);
    GetPlayerShutdownSteps().destroyGUIEventManager = &GUIEventManager::Destroy;

    // Unlike the two hook structs, the loop's table is held by reference, so each assignment takes
    // effect at once.
    PlayerLoopNeighbours& loop = GetPlayerLoopNeighbours();
    loop.guiProcessEvents = &GUIHookProcessEvents;
    loop.guiMouseUsed = &GUIHookMouseUsed;
    loop.guiSendRepaint = &GUIHookSendRepaint;

    // Taken as a copy for the same reason: members not assigned below go back as they were.
    ScriptingModuleHooks hooks = GetScriptingModuleHooks();
    hooks.addGUIBehaviour = &GUIHookAddBehaviour;
    hooks.createObjectState = &GUIHookCreateObjectState;
    hooks.destroyObjectState = &GUIHookDestroyObjectState;
    hooks.saveState = &GUIHookSaveState;
    hooks.restoreState = &GUIHookRestoreState;
    hooks.setObjectState = &GUIHookSetObjectState;
    hooks.clearObjectState = &GUIHookClearObjectState;
    hooks.currentEventType = &GUIHookCurrentEventType;
    SetScriptingModuleHooks(&hooks);
}
