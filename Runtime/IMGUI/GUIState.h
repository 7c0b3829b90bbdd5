#pragma once
// What an immediate-mode GUI call reads and writes while scripts run OnGUI: the current event, the
// colours and enabled flag, the per-object control-ID lists that keep control identities stable
// across a frame's passes, the hot and keyboard controls, the clip stack and the window list.
// One process-wide state; the event manager frames every dispatch with it and the behaviours'
// OnGUI calls frame themselves with BeginOnGUI / EndOnGUI. Main thread only.

#include "Runtime/IMGUI/GUIClip.h"
#include "Runtime/IMGUI/InputEvent.h"
#include "Runtime/ObjectModel/Memory/dynamic_array.h"
#include "Runtime/PlatformServices/Math/Color.h"

#include <cstdint>
#include <vector>

class GUIWindowList;

// The scripts' FocusType.
enum GUIFocusType : int32_t
{
    kGUIFocusNative = 0,
    kGUIFocusKeyboard = 1,
    kGUIFocusPassive = 2,
};

// Tab bookkeeping of ObjectGUIState::searchState.
enum GUIFocusSearch : int32_t
{
    kGUIFocusSearching = 1,
    kGUIFocusJustSeen = 2,
    kGUIFocusNextSeen = 3,
};

struct GUIControlRecord
{
    int32_t hint;
    int32_t id;
    uint8_t focusable;
};

// The control-ID list of one behaviour (or window), kept across calls and frames.
struct ObjectGUIState
{
    ObjectGUIState() : ids(kMemDynamicArray) {}

    // Clears the Tab bookkeeping and the cursor (each GUI call starts over).
    void ResetForCall();
    // The ID of the next control with `hint` from the cursor on; a new record takes the next
    // global ID.
    int32_t LookUpControlID(int32_t hint, bool focusable, int32_t& nextGlobalControlID);

    int32_t searchState = kGUIFocusSearching;
    int32_t firstFocusable = -1;
    int32_t lastFocusable = -1;
    int32_t previousFocusable = -1;
    int32_t nextFocusable = -1;
    int32_t hasKeyboardControl = 0;
    dynamic_array<GUIControlRecord> ids;
    uint32_t cursor = 0;
};

// Made once per process and never freed: it outlives a re-creation of the state.
struct GUISharedState
{
    int32_t nextGlobalControlID = 1;
    int32_t hotControl = 0;
    uint8_t hoverAllowed = 1;
};

class GUIState
{
public:
    GUIState();
    ~GUIState();
    GUIState(const GUIState&) = delete;
    GUIState& operator=(const GUIState&) = delete;

    // Makes the scripts' master event current, then copies `event` into the current record.
    void SetEvent(const InputEvent& event);
    // Points the current record at `record` (a script-side Event's native record).
    void SetNativeEvent(InputEvent* record);
    InputEvent& GetCurrentEvent() { return *currentEvent; }

    // Starts one behaviour's GUI call: colours white, enabled, not changed, `state` (may be null)
    // reset for the call, one level deeper.
    void BeginOnGUI(ObjectGUIState* state);
    // Sets the running object's state and resets it for the call.
    void SetObjectGUIState(ObjectGUIState* state);
    void EndOnGUI();

    // -1 during a Used event; a fresh ID outside OnGUI.
    int32_t GetControlID(int32_t hint, int32_t focusType);
    // keyboardControl = the next focusable control over `states` (front to back), 0 for none.
    void CycleKeyboardFocus(const std::vector<ObjectGUIState*>& states, bool forward);
    // The type scripts read: filtered by `enabled` and mouseInClip.
    int32_t GetEventType(const InputEvent& event) const;
    // As GetEventType, but a hot control still gets the mouse (and keys) outside the clip.
    int32_t GetTypeForControl(const InputEvent& event, int32_t id) const;

    int32_t keyboardControl = 0;
    GUIWindowList* windowList = nullptr; // owned
    ColorRGBAf color{1.0f, 1.0f, 1.0f, 1.0f};
    ColorRGBAf backgroundColor{1.0f, 1.0f, 1.0f, 1.0f};
    ColorRGBAf contentColor{1.0f, 1.0f, 1.0f, 1.0f};
    int32_t enabled = 1;
    int32_t changed = 0;
    int32_t keyboardFocusShown = 1;
    ObjectGUIState* objectGUIState = nullptr; // the running behaviour's (or window's); null outside
    GUIClipState clipState;
    int32_t mouseUsed = 0;
    GUISharedState* shared;
    InputEvent* currentEvent; // own record at creation, or a script event's
    int32_t guiDepth = 0;

private:
    InputEvent* m_OwnEvent;
};

// Null before CreateGUIState and after DestroyGUIState.
GUIState* GetGUIStatePtr();
GUIState& GetGUIState();
void CreateGUIState();
void DestroyGUIState();
