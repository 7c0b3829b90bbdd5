#pragma once
// Runs the behaviours' OnGUI for every input event of a frame and once more with a Repaint after
// the cameras: each dispatch lays the layout behaviours out into a list of GUI layers, then hands
// the event to the windows and the layers (input) or paints the layers back to front (repaint),
// and cycles the keyboard focus on Tab. The behaviour list is the behaviours' own intrusive
// nodes (registration costs nothing; a node unlinks itself when its behaviour goes); the layer
// list is rebuilt for every event, so its entries come from a fixed-size pool. Main thread only.

#include "Runtime/IMGUI/InputEvent.h"
#include "Runtime/ObjectModel/BehaviourManager.h"

#include <cstddef>
#include <cstdint>

class Behaviour;
class GUIWindowList;
struct ObjectGUIState;

// One GUI layer of a dispatch: the object with its GUI call and its control-ID list.
struct GUIObjectEntry
{
    // Returns true when the event ended up used.
    using GUIFunction = bool (*)(Behaviour* object, int useLayout, int skinMode);
    using ObjectStateFunction = ObjectGUIState* (*)(Behaviour* object);

    Behaviour* object;
    GUIFunction guiFunction;
    ObjectStateFunction objectStateFunction;
    GUIObjectEntry* previous;
    GUIObjectEntry* next;
    int32_t instanceID = 0; // the object is called only while this still names it
};

// How the manager calls the behaviours of its list. The default calls script behaviours; tests
// install C++ layers.
struct GUIBehaviourCalls
{
    bool (*usesLayout)(Behaviour* object);
    GUIObjectEntry::GUIFunction guiFunction;
    GUIObjectEntry::ObjectStateFunction objectStateFunction;
    // A GUI call may destroy another behaviour of the dispatch (DestroyImmediate in OnGUI): each
    // listed behaviour's instance ID is kept, and it is called only while findLive(ID) gives it
    // back. Null: the listed behaviours outlive the dispatch.
    int32_t (*instanceID)(Behaviour* object) = nullptr;
    Behaviour* (*findLive)(int32_t instanceID) = nullptr;
};

// What survives between dispatches; moved into the GUI state for each one.
struct GUIPersistentState
{
    int32_t keyboardControl = 0;
    int32_t keyboardFocusShown = 1;
    GUIWindowList* windowList = nullptr; // owned
};

class GUIEventManager
{
public:
    GUIEventManager();
    ~GUIEventManager();
    GUIEventManager(const GUIEventManager&) = delete;
    GUIEventManager& operator=(const GUIEventManager&) = delete;

    // The global manager and the GUI state (engine start-up), and their end (shut-down).
    static void Create();
    static void Destroy();

    // Appends the node at the end of the behaviour list (unlinked first when in a list).
    void AddBehaviour(BehaviourListNode& node);
    // Dispatches the frame's queued events (MouseMove never); used ones leave the queue.
    void ProcessEvents();
    // Dispatches a Repaint carrying the last queued event's position and modifiers.
    void SendRepaint();
    // `event`'s type comes back Used when a handler used it.
    void DispatchEvent(InputEvent& event, bool isInput);

    bool GetMouseUsed() const { return m_MouseUsed; }
    const InputEvent& GetCurrentEvent() const { return m_CurrentEvent; }
    GUIPersistentState& GetPersistentState() { return m_Persistent; }

    // The layers the last dispatch with layout handlers built, front (first registered) first.
    const GUIObjectEntry* GetFirstLayer() const { return m_FirstLayer; }
    size_t GetLayerCount() const { return m_LayerCount; }
    bool HasBehaviours() const;

    void SetBehaviourCalls(const GUIBehaviourCalls& calls) { m_Calls = calls; }
    static GUIBehaviourCalls GetScriptBehaviourCalls();
    // Benchmarks: layer entries from the general heap instead of the pool.
    void SetUseLayerPool(bool usePool) { m_UseLayerPool = usePool; }

private:
    void AppendLayer(Behaviour* object, int32_t instanceID, GUIObjectEntry::GUIFunction gui,
                     GUIObjectEntry::ObjectStateFunction state);
    void ClearLayers();
    int32_t InstanceIDOf(Behaviour* object) const;
    bool IsAlive(Behaviour* object, int32_t instanceID) const;

    BehaviourListNode m_Behaviours; // the list head
    bool m_MouseUsed = false;
    GUIObjectEntry* m_FirstLayer = nullptr;
    GUIObjectEntry* m_LastLayer = nullptr;
    size_t m_LayerCount = 0;
    InputEvent m_CurrentEvent;
    GUIPersistentState m_Persistent;
    GUIBehaviourCalls m_Calls;
    bool m_UseLayerPool = true;
};

// Null before Create and after Destroy.
GUIEventManager* GetGUIEventManagerPtr();
GUIEventManager& GetGUIEventManager();
