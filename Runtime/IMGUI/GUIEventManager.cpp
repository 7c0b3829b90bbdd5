/*
 * Feeds queued input and a repaint to the behaviours that draw GUI. ProcessEvents dispatches
 * copies of the queued events other than mouse moves and erases the used ones; SendRepaint sends
 * the last event seen again as a Repaint. DispatchEvent runs behaviours without layout directly,
 * gives the others a Layout pass that builds a linked list of layers, then walks that list front
 * to back for input and back to front for painting. Keyboard focus, the window list and the
 * mouse-used flag are carried between dispatches in the manager.
 */
#include "Runtime/IMGUI/GUIEventManager.h"

#include "Runtime/IMGUI/GUIClip.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/IMGUI/InputEventQueue.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/ObjectModel/Memory/MemoryLabels.h"
#include "Runtime/ObjectModel/Memory/dynamic_array.h"
#include "Runtime/PlatformServices/MemoryPool.h"
#include "Runtime/PlayerAndLoading/InputManager.h"

#include <cassert>
#include <vector>

namespace
{
GUIEventManager* g_GUIEventManager = nullptr;

constexpr int kGUILayerPoolBubbleSize = 32 * 1024;
// Keys that move the keyboard focus: Tab, and the character Tab with bit 0x10 set.
constexpr uint16_t kGUITabCharacter = 9;
constexpr uint16_t kGUIShiftTabCharacter = 25;
constexpr int32_t kGUIShiftModifier = 1;

// Process-wide and kept to the end: layers are rebuilt for every event of every frame.
MemoryPool& GUILayerPool()
{
    static MemoryPool* pool = ORVEX_NEW(MemoryPool, kMemPoolAlloc, false, "mempoolalloc",
                                        int(sizeof(GUIObjectEntry)), kGUILayerPoolBubbleSize, kMemPoolAlloc);
    return *pool;
}

// This adapter and the next two cast to MonoBehaviour without a check, so with the default calls
// only MonoBehaviours may be listed.
bool ScriptBehaviourUsesLayout(Behaviour* object)
{
    return static_cast<MonoBehaviour*>(object)->GetUseGUILayout();
}

bool ScriptBehaviourDoGUI(Behaviour* object, int useLayout, int skinMode)
{
    return static_cast<MonoBehaviour*>(object)->DoGUI(useLayout, skinMode);
}

ObjectGUIState* ScriptBehaviourObjectState(Behaviour* object)
{
    // The scripting bridge keeps the record opaque; this module made it (the createObjectState hook).
    return reinterpret_cast<ObjectGUIState*>(static_cast<MonoBehaviour*>(object)->GetGUIState());
}

int32_t ScriptBehaviourInstanceID(Behaviour* object)
{
    return object->GetInstanceID();
}

Behaviour* FindLiveScriptBehaviour(int32_t instanceID)
{
    // Only compared with the listed pointer, never called through unless it is that object.
    return static_cast<Behaviour*>(FindObjectInMemory(instanceID));
}

// One behaviour awaiting its Layout call. The ID is taken while the object is still listed,
// because the pointer may dangle by the time its turn comes.
struct GUILayoutHandler
{
    Behaviour* object;
    int32_t instanceID;
    GUIObjectEntry::GUIFunction guiFunction;
    GUIObjectEntry::ObjectStateFunction objectStateFunction;
};
} // namespace

GUIBehaviourCalls GUIEventManager::GetScriptBehaviourCalls()
{
    return GUIBehaviourCalls{&ScriptBehaviourUsesLayout, &ScriptBehaviourDoGUI, &ScriptBehaviourObjectState,
                             &ScriptBehaviourInstanceID, &FindLiveScriptBehaviour};
}

int32_t GUIEventManager::InstanceIDOf(Behaviour* object) const
{
    return m_Calls.instanceID != nullptr ? m_Calls.instanceID(object) : 0;
}

// The pointer is compared, not followed, so it may be stale. Without a findLive hook everything
// counts as alive.
bool GUIEventManager::IsAlive(Behaviour* object, int32_t instanceID) const
{
    return m_Calls.findLive == nullptr || m_Calls.findLive(instanceID) == object;
}

GUIEventManager::GUIEventManager() : m_Calls(GetScriptBehaviourCalls())
{
    m_Behaviours.InitAsListHead();
}

GUIEventManager::~GUIEventManager()
{
    // Behaviours outliving the manager must not point at its head.
    while (!m_Behaviours.IsEmptyListHead())
        m_Behaviours.GetNext()->RemoveFromList();
    ClearLayers();
    delete m_Persistent.windowList;
    m_Persistent.windowList = nullptr;
}

void GUIEventManager::Create()
{
    if (g_GUIEventManager == nullptr)
        g_GUIEventManager = new GUIEventManager();
    CreateGUIState();
}

void GUIEventManager::Destroy()
{
    DestroyGUIState();
    delete g_GUIEventManager;
    g_GUIEventManager = nullptr;
}

bool GUIEventManager::HasBehaviours() const
{
    return !m_Behaviours.IsEmptyListHead();
}

// Inserting before the head appends at the tail, so behaviours run in the order they were added.
void GUIEventManager::AddBehaviour(BehaviourListNode& node)
{
    node.InsertBefore(m_Behaviours);
}

// m_UseLayerPool picks the allocator here and again in ClearLayers, so it must not change while
// layers exist.
void GUIEventManager::AppendLayer(Behaviour* object, int32_t instanceID, GUIObjectEntry::GUIFunction gui,
                                  GUIObjectEntry::ObjectStateFunction state)
{
    void* block = m_UseLayerPool ? GUILayerPool().Allocate() : ::operator new(sizeof(GUIObjectEntry));
    GUIObjectEntry* entry = new (block) GUIObjectEntry{object, gui, state, m_LastLayer, nullptr, instanceID};
    if (m_LastLayer != nullptr)
        m_LastLayer->next = entry;
    else
        m_FirstLayer = entry;
    m_LastLayer = entry;
    ++m_LayerCount;
}

// Entries are freed without a destructor call, so GUIObjectEntry must not own anything.
void GUIEventManager::ClearLayers()
{
    GUIObjectEntry* entry = m_FirstLayer;
    while (entry != nullptr)
    {
        GUIObjectEntry* next = entry->next;
        if (m_UseLayerPool)
            GUILayerPool().Deallocate(entry);
        else
            ::operator delete(entry);
        entry = next;
    }
    m_FirstLayer = m_LastLayer = nullptr;
    m_LayerCount = 0;
}

void GUIEventManager::ProcessEvents()
{
    InputEventQueue& queue = GetInputEventQueue();
    // The newest event is kept for SendRepaint, mouse moves included; with an empty queue the
    // earlier one stays.
    if (queue.Size() != 0)
        m_CurrentEvent.CopyFrom(queue.At(queue.Size() - 1));

    // Used records are named by serial: a handler may pop records (the scripts' Event.PopEvent)
    // while the loop runs, which moves every index.
    dynamic_array<uint64_t> used(kMemDynamicArray);
    size_t index = 0;
    while (index < queue.Size())
    {
        const uint64_t serial = queue.SerialAt(index);
        // A copy, since a handler may change the queue while the event is in use.
        InputEvent local(queue.At(index));
        if (local.type != kInputEventMouseMove)
        {
            DispatchEvent(local, true);
            if (local.type == kInputEventUsed)
                used.push_back(serial);
        }
        // With serials 5, 6 and 7, a handler for 5 that pops 5 and 6 leaves 7 at index 0, and this
        // lookup finds it; index + 1 would skip it.
        index = queue.FirstIndexAfterSerial(serial);
    }
    for (uint64_t serial : used)
        queue.EraseSerial(serial);
}

void GUIEventManager::SendRepaint()
{
    if (InputManager* input = GetInputManagerPtr())
        input->SetResetInputRequested(false);
    InputEvent repaint(m_CurrentEvent);
    repaint.type = kInputEventRepaint;
    DispatchEvent(repaint, false);
}

void GUIEventManager::DispatchEvent(InputEvent& event, bool isInput)
{
    GUIState& gui = GetGUIState();
    gui.SetEvent(event);
    InputEvent& current = gui.GetCurrentEvent();

    // With nothing to call, the event type stays as it came, and an older mouse-used answer must
    // not linger.
    if (m_Behaviours.IsEmptyListHead())
    {
        m_MouseUsed = false;
        return;
    }

    gui.keyboardControl = m_Persistent.keyboardControl;
    // The window list moves to the GUI state for this dispatch and back at the end, so only one of
    // the two holds it at a time.
    gui.windowList = m_Persistent.windowList;
    m_Persistent.windowList = nullptr;
    gui.keyboardFocusShown = m_Persistent.keyboardFocusShown;

    const int32_t type = current.type;
    int tabDirection = 0;
    // The direction follows the shift modifier, not which of the two characters arrived.
    if (type == kInputEventKeyDown &&
        (current.character == kGUITabCharacter || current.character == kGUIShiftTabCharacter))
        tabDirection = (current.modifiers & kGUIShiftModifier) != 0 ? -1 : 1;

    // Each node goes back to the manager's list before its behaviour runs, so a behaviour that
    // adds or removes behaviours during its call does not disturb the walk.
    std::vector<GUILayoutHandler> layoutHandlers;
    bool used = false;
    BehaviourListNode pending;
    pending.InitAsListHead();
    m_Behaviours.MoveListTo(pending);
    while (!pending.IsEmptyListHead())
    {
        BehaviourListNode* node = pending.GetNext();
        node->InsertBefore(m_Behaviours);
        Behaviour* object = node->GetOwner();
        // A behaviour without layout handles the event at once. After one answers true the rest of
        // these are skipped, but the walk goes on to gather layout handlers and relink nodes.
        if (m_Calls.usesLayout(object))
            layoutHandlers.push_back(
                GUILayoutHandler{object, InstanceIDOf(object), m_Calls.guiFunction, m_Calls.objectStateFunction});
        else if (!used)
            used = m_Calls.guiFunction(object, 0, 0);
    }

    // Read once after the direct calls, so the window calls below all get the same answer even if
    // a handler opens or closes a modal window.
    const bool modal = gui.windowList != nullptr && gui.windowList->HasModalWindow();
    ClearLayers();

    if (!layoutHandlers.empty())
    {
        current.type = kInputEventLayout;
        GUIWindowList::BeginWindows(gui, true, !modal);
        for (const GUILayoutHandler& handler : layoutHandlers)
        {
            // An earlier handler may have destroyed this one: it is left out.
            if (handler.object == nullptr || !IsAlive(handler.object, handler.instanceID))
                continue;
            handler.guiFunction(handler.object, 1, 0);
            AppendLayer(handler.object, handler.instanceID, handler.guiFunction, handler.objectStateFunction);
        }
        // No behaviour is running here, so the clip stack needs a root entry of its own around
        // EndWindows.
        GUIClip::BeginOnGUI(gui.clipState, current);
        GUIWindowList::EndWindows(gui, !modal);
        GUIClip::EndOnGUI(gui.clipState, current);
        // A behaviour without layout that used the event left it Used: the layout pass must not
        // hand it back unused (the queue would keep it for the scripts).
        current.type = used ? int32_t(kInputEventUsed) : type;
    }

    if (isInput)
    {
        // Input starts from the flag left by earlier events since the last repaint.
        gui.mouseUsed = m_MouseUsed ? 1 : 0;
        if (m_FirstLayer != nullptr && !used)
        {
            // The windows stand in front of every layer.
            GUIWindowList::BeginWindows(gui, true, !modal);
            // The front layer runs between BeginWindows and EndWindows; later layers get the event
            // only until one answers true.
            bool result = IsAlive(m_FirstLayer->object, m_FirstLayer->instanceID) &&
                          m_FirstLayer->guiFunction(m_FirstLayer->object, 1, 0);
            GUIWindowList::EndWindows(gui, !modal);
            for (GUIObjectEntry* entry = m_FirstLayer->next; !result && entry != nullptr; entry = entry->next)
                if (IsAlive(entry->object, entry->instanceID))
                    result = entry->guiFunction(entry->object, 1, 0);
            used = result;
        }
        // A press that nothing used takes the keyboard focus away.
        if (type == kInputEventMouseDown && !used)
            gui.keyboardControl = 0;
        // Sticky: once a press or release was used, later unused ones leave the flag at 1 until a
        // repaint, or a dispatch without behaviours, clears it.
        if (type == kInputEventMouseDown || type == kInputEventMouseUp)
            gui.mouseUsed = (gui.mouseUsed != 0 || used) ? 1 : 0;
    }
    else
    {
        gui.mouseUsed = 0;
        m_MouseUsed = false;
        GUIWindowList::BeginWindows(gui, true, !modal);
        // Back to front: the first registered layer is painted last, on top.
        for (GUIObjectEntry* entry = m_LastLayer; entry != nullptr; entry = entry->previous)
        {
            if (IsAlive(entry->object, entry->instanceID))
                entry->guiFunction(entry->object, 1, 0);
            // Tested apart from the liveness check, so the windows are finished even when the
            // front layer's object is gone.
            if (entry == m_FirstLayer)
            {
                GUIClip::BeginOnGUI(gui.clipState, current);
                GUIWindowList::EndWindows(gui, !modal);
                GUIClip::EndOnGUI(gui.clipState, current);
            }
        }
        if (modal)
        {
            // Painted after the layers and the other windows, so the modal window ends up on top.
            GUIClip::BeginOnGUI(gui.clipState, current);
            GUIWindowList::RepaintModalWindow(gui);
            GUIClip::EndOnGUI(gui.clipState, current);
        }
    }

    // Decided after the handlers ran, so a Tab that one of them used does not move the focus. The
    // states are gathered in layer order, front first.
    if (tabDirection != 0 && !used && m_FirstLayer != nullptr)
    {
        std::vector<ObjectGUIState*> states;
        states.reserve(m_LayerCount);
        for (GUIObjectEntry* entry = m_FirstLayer; entry != nullptr; entry = entry->next)
            if (IsAlive(entry->object, entry->instanceID))
                states.push_back(entry->objectStateFunction(entry->object));
        gui.CycleKeyboardFocus(states, tabDirection > 0);
    }

    // Saved after the Tab cycling, so that the new focus survives into the next dispatch.
    m_Persistent.keyboardControl = gui.keyboardControl;
    m_Persistent.keyboardFocusShown = gui.keyboardFocusShown;
    m_Persistent.windowList = gui.windowList;
    gui.windowList = nullptr;
    if (m_Persistent.windowList != nullptr)
        m_Persistent.windowList->ReleaseWindowReferences();

    m_MouseUsed = gui.mouseUsed != 0;
    // ProcessEvents reads the outcome from here: Used means the queued record is erased.
    event.type = current.type;
}

GUIEventManager* GetGUIEventManagerPtr()
{
    return g_GUIEventManager;
}

GUIEventManager& GetGUIEventManager()
{
    assert(g_GUIEventManager != nullptr);
    return *g_GUIEventManager;
}
