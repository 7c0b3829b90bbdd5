/*
 * Holds the state of the immediate-mode GUI and answers what each control asks: its ID, the event
 * type it should see and whether it is next for the keyboard focus. BeginOnGUI and EndOnGUI
 * bracket one object's GUI call; between them GetControlID takes IDs from that object's list and,
 * on a key press, notes the focusable controls around the focused one. CycleKeyboardFocus reads
 * those notes afterwards, so it must run before the lists are reset. The ID counter and the hot
 * control sit in a shared record that outlives each GUIState.
 */
#include "Runtime/IMGUI/GUIState.h"

#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingClasses.h"

#include <cstddef>

namespace
{
GUIState* g_GUIState = nullptr;
// Control IDs and the hot control stay unique and valid across a re-creation of the state.
GUISharedState* g_GUISharedState = nullptr;

constexpr ColorRGBAf kGUIStateWhite{1.0f, 1.0f, 1.0f, 1.0f};

bool IsKeyboardFocusable(int32_t focusType)
{
    return focusType == kGUIFocusKeyboard || focusType > kGUIFocusPassive;
}
} // namespace

// --- ObjectGUIState ------------------------------------------------------------------------------

void ObjectGUIState::ResetForCall()
{
    // The ID records are kept and only the cursor is rewound, so the same sequence of controls
    // finds the same IDs on the next event. A focus field of -1 means none.
    searchState = kGUIFocusSearching;
    firstFocusable = -1;
    lastFocusable = -1;
    previousFocusable = -1;
    nextFocusable = -1;
    hasKeyboardControl = 0;
    cursor = 0;
}

// Searches forward from the cursor for the hint and moves the cursor past the match, so equal
// hints are told apart by order. Two controls with hint 7 and a counter at 100 get 100 and 101;
// after a reset they get 100 and 101 again. Records skipped on the way are not offered again in
// this call.
int32_t ObjectGUIState::LookUpControlID(int32_t hint, bool focusable, int32_t& nextGlobalControlID)
{
    for (size_t i = cursor; i < ids.size(); ++i)
    {
        if (ids[i].hint != hint)
            continue;
        cursor = uint32_t(i + 1);
        if (ids[i].id != 0)
            return ids[i].id;
        // A record whose ID is 0 does not count as a match; the search ends and a new record is
        // appended.
        break;
    }
    const int32_t id = nextGlobalControlID++;
    ids.push_back(GUIControlRecord{hint, id, uint8_t(focusable ? 1 : 0)});
    cursor = uint32_t(ids.size());
    return id;
}

// --- GUIState ------------------------------------------------------------------------------------

GUIState::GUIState() : shared(nullptr), currentEvent(nullptr), m_OwnEvent(new InputEvent())
{
    if (g_GUISharedState == nullptr)
        g_GUISharedState = new GUISharedState();
    shared = g_GUISharedState;
    currentEvent = m_OwnEvent;
}

GUIState::~GUIState()
{
    // The window list is owned by the state while it is here; GUIPersistentState holds it between
    // dispatches, so only one of the two may have the pointer.
    delete windowList;
    windowList = nullptr;
    // A script event's record belongs to the script event.
    delete m_OwnEvent;
}

void GUIState::SetEvent(const InputEvent& event)
{
    // The scripts' master event points the state at its own record.
    const CommonScriptingClasses* common = FindCommonScriptingClasses();
    if (common != nullptr && common->event_MakeMasterEventCurrent &&
        ScriptingMethodHasBody(common->event_MakeMasterEventCurrent.method))
    {
        ScriptingInvocation call(common->event_MakeMasterEventCurrent.method);
        ScriptingExceptionPtr exception = nullptr;
        call.Invoke(&exception);
    }
    // Compared only after the script call, because that call may have changed which record is
    // current. The copy goes into that record, and an event that already is the record is not
    // copied onto itself. An exception from the call does not stop the copy.
    if (currentEvent != &event)
        currentEvent->CopyFrom(event);
}

void GUIState::SetNativeEvent(InputEvent* record)
{
    // The record is borrowed and must live as long as it is current; null returns to the state's
    // own event.
    currentEvent = record != nullptr ? record : m_OwnEvent;
}

// Resets colours, enabled and changed so that one object's settings do not carry over into the
// next one's GUI. Each call needs its EndOnGUI, or guiDepth stays raised.
void GUIState::BeginOnGUI(ObjectGUIState* state)
{
    color = kGUIStateWhite;
    backgroundColor = kGUIStateWhite;
    contentColor = kGUIStateWhite;
    enabled = 1;
    changed = 0;
    SetObjectGUIState(state);
    ++guiDepth;
}

void GUIState::SetObjectGUIState(ObjectGUIState* state)
{
    objectGUIState = state;
    if (state != nullptr)
        state->ResetForCall();
}

void GUIState::EndOnGUI()
{
    objectGUIState = nullptr;
    --guiDepth;
}

// Outside an object's GUI call the ID comes straight from the counter and is not remembered, so it
// differs at every request. Once the event is used, -1 is returned and the list is not touched.
int32_t GUIState::GetControlID(int32_t hint, int32_t focusType)
{
    if (objectGUIState == nullptr)
        return shared->nextGlobalControlID++;
    if (currentEvent->type == kInputEventUsed)
        return -1;
    const bool focusable = IsKeyboardFocusable(focusType);
    ObjectGUIState& state = *objectGUIState;
    const int32_t id = state.LookUpControlID(hint, focusable, shared->nextGlobalControlID);

    // Notes the neighbours of the focused control. For controls 5, 6 and 7 with the focus on 6: 5
    // becomes first and previous, 6 sets hasKeyboardControl, and 7 becomes next and last.
    if (currentEvent->type == kInputEventKeyDown && enabled == 1 && focusable)
    {
        if (state.searchState == kGUIFocusJustSeen)
        {
            state.nextFocusable = id;
            state.searchState = kGUIFocusNextSeen;
        }
        else if (state.searchState == kGUIFocusSearching)
        {
            if (state.firstFocusable == -1)
                state.firstFocusable = id;
            if (id == keyboardControl)
            {
                state.searchState = kGUIFocusJustSeen;
                state.hasKeyboardControl = 1;
            }
            else
                state.previousFocusable = id;
        }
        state.lastFocusable = id;
    }
    return id;
}

// Moves to the neighbour within the focused state if there is one, otherwise to the first
// (forward) or last (backward) focusable control of another state. With nothing focusable the
// focus ends at 0.
void GUIState::CycleKeyboardFocus(const std::vector<ObjectGUIState*>& states, bool forward)
{
    const size_t count = states.size();
    size_t focused = count;
    for (size_t i = 0; i < count; ++i)
        if (states[i] != nullptr && states[i]->hasKeyboardControl != 0)
        {
            focused = i;
            break;
        }
    keyboardControl = 0;
    if (count == 0)
        return;

    if (forward)
    {
        if (focused < count && states[focused]->nextFocusable != -1)
        {
            keyboardControl = states[focused]->nextFocusable;
            return;
        }
        // From the state after the focused one, wrapping, the focused one last.
        const size_t start = focused < count ? focused + 1 : 0;
        for (size_t step = 0; step < count; ++step)
        {
            const ObjectGUIState* state = states[(start + step) % count];
            if (state != nullptr && state->firstFocusable != -1)
            {
                keyboardControl = state->firstFocusable;
                return;
            }
        }
        return;
    }

    if (focused < count && states[focused]->previousFocusable != -1)
    {
        keyboardControl = states[focused]->previousFocusable;
        return;
    }
    // From the state before the focused one (the last without one), wrapping, the focused one last.
    const size_t start = focused < count ? focused + count - 1 : count - 1;
    // Adding count before subtracting keeps the unsigned index from wrapping below zero. With
    // three states and the focus in state 0, start is 2 and the order is 2, 1, 0.
    for (size_t step = 0; step < count; ++step)
    {
        const ObjectGUIState* state = states[(start + count - step) % count];
        if (state != nullptr && state->lastFocusable != -1)
        {
            keyboardControl = state->lastFocusable;
            return;
        }
    }
}

// Gives the type as a control should see it, leaving the event unchanged. Disabled controls still
// get Layout and Repaint, so they keep their place and are drawn.
int32_t GUIState::GetEventType(const InputEvent& event) const
{
    const int32_t type = event.type;
    if (enabled == 0)
        return (type == kInputEventRepaint || type == kInputEventLayout || type == kInputEventUsed)
                   ? type
                   : int32_t(kInputEventIgnore);
    if (clipState.mouseInClip == 0)
    {
        switch (type)
        {
        case kInputEventMouseDown:
        case kInputEventMouseUp:
        case kInputEventDragUpdated:
        case kInputEventDragPerform:
        case kInputEventContextClick:
            return kInputEventIgnore;
        default:
            break;
        }
    }
    return type;
}

int32_t GUIState::GetTypeForControl(const InputEvent& event, int32_t id) const
{
    const int32_t hot = shared->hotControl;
    if (hot == 0)
        return GetEventType(event);
    const int32_t type = event.type;
    // The range tests depend on the numeric order of the event types; a type inserted into the
    // enum can change which rule it falls under.
    if (type < kInputEventKeyDown)
    {
        if (enabled == 0)
            return kInputEventIgnore;
        // The hot control keeps getting these events when the mouse leaves the clip, so a drag can
        // end outside it.
        if (clipState.mouseInClip == 0 && id != hot)
            return kInputEventIgnore;
        return type;
    }
    if (type <= kInputEventScrollWheel)
    {
        if (enabled == 0)
            return kInputEventIgnore;
        // In this range the control with the keyboard focus is also exempt from the clip test.
        if (clipState.mouseInClip == 0 && id != hot && id != keyboardControl)
            return kInputEventIgnore;
        return type;
    }
    return type;
}

// --- The global state ----------------------------------------------------------------------------

GUIState* GetGUIStatePtr()
{
    return g_GUIState;
}

// Requires CreateGUIState first; code that may run without a state uses GetGUIStatePtr.
GUIState& GetGUIState()
{
    return *g_GUIState;
}

void CreateGUIState()
{
    if (g_GUIState == nullptr)
        g_GUIState = new GUIState();
}

void DestroyGUIState()
{
    delete g_GUIState;
    g_GUIState = nullptr;
}
