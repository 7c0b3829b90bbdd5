/*
 * Connects the scripts' event and GUI classes to the native input record and GUI state. An event
 * call finds the record through a pointer field inside the script object, and raises a script
 * exception if there is none, except in Init and Cleanup. GUI calls go to the one GUI state, and
 * raise as well when it does not exist. Init has to come before any other use of an event, and
 * Cleanup ends the record's life. RegisterEventInternalCalls binds each function to its script
 * name.
 */
#include "Runtime/IMGUI/EventInternalCalls.h"

#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/InputEvent.h"
#include "Runtime/IMGUI/InputEventQueue.h"
#include "Runtime/Mono/ScriptingRuntime/InternalCalls.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/PlatformServices/Math/Color.h"
#include "Runtime/PlatformServices/Math/Vector2.h"

#include <gc/gc.h>

#include <cstdint>
#include <new>

namespace
{
// Returns the address of the pointer field inside the script object, not the record, so that Init
// and Cleanup can write to it. The result is null for a null object or a class without the field.
InputEvent** EventPointerField(ScriptingObjectPtr self)
{
    if (self == nullptr)
        return nullptr;
    // Text input and every GUI control read several fields per event: the field is looked up once
    // per class.
    static ScriptingClassPtr s_Class = nullptr;
    // -1 stands for a class without the field. That result is cached too, so such a class is not
    // searched again on every call.
    static int s_Offset = -1;
    ScriptingClassPtr klass = ScriptingObjectGetClass(self);
    // The cache holds one class: an object of another class replaces it. Both statics are
    // unguarded, which relies on the calls staying on the main thread.
    if (klass != s_Class)
    {
        ScriptingFieldPtr field = ScriptingClassGetFieldByName(klass, "m_Ptr");
        s_Offset = field != nullptr ? ScriptingFieldGetOffset(field) : -1;
        s_Class = klass;
    }
    return s_Offset >= 0 ? reinterpret_cast<InputEvent**>(reinterpret_cast<char*>(self) + s_Offset) : nullptr;
}

// A missing object, a missing field and an empty field all end in the same exception. The raise
// must not return, since the dereference follows directly.
InputEvent& EventRecordOrThrow(ScriptingObjectPtr self)
{
    InputEvent** field = EventPointerField(self);
    if (field == nullptr || *field == nullptr)
        RaiseNullReferenceExceptionFormat("GetRef");
    return **field;
}

// A field that is already filled is left alone, so a second Init neither loses the first record
// nor resets its values.
void Event_Init(ScriptingObjectPtr self)
{
    InputEvent** field = EventPointerField(self);
    // The record lives in the collector's heap, not the process heap: it is freed by Cleanup when
    // the event is finalized, and an event still alive at exit is the collector's, not a leak.
    if (field != nullptr && *field == nullptr)
        *field = new (GC_MALLOC_UNCOLLECTABLE(sizeof(InputEvent))) InputEvent();
}

// The record was built with placement new in the collector's memory, so its destructor is called
// by hand before GC_FREE; a plain delete would hand the block to the wrong heap.
void Event_Cleanup(ScriptingObjectPtr self)
{
    InputEvent** field = EventPointerField(self);
    if (field == nullptr || *field == nullptr)
        return;
    (*field)->~InputEvent();
    GC_FREE(*field);
    // Cleared, so a second Cleanup (or a getter after it) cannot reach the freed record.
    *field = nullptr;
}

// The state lives from the engine's start to its end; a script call outside that gets an
// exception rather than a crash.
GUIState& GUIStateOrThrow()
{
    GUIState* state = GetGUIStatePtr();
    if (state == nullptr)
        RaiseNullReferenceExceptionFormat("The GUI state does not exist");
    return *state;
}

// The type as stored, without the GUI state's filter that get_type applies.
int32_t Event_get_rawType(ScriptingObjectPtr self)
{
    return EventRecordOrThrow(self).type;
}

int32_t Event_get_type(ScriptingObjectPtr self)
{
    // Fetched before the GUI state is looked at, so an event without a record raises whether or
    // not a state exists.
    const InputEvent& record = EventRecordOrThrow(self);
    // Without a GUI state nothing filters the type.
    const GUIState* state = GetGUIStatePtr();
    return state != nullptr ? state->GetEventType(record) : record.type;
}

void Event_Internal_GetMousePosition(ScriptingObjectPtr self, Vector2f* value)
{
    // The record is resolved before the output is touched, so value stays as it was if this
    // raises.
    const InputEvent& record = EventRecordOrThrow(self);
    value->x = record.mousePosition[0];
    value->y = record.mousePosition[1];
}

int32_t Event_get_modifiers(ScriptingObjectPtr self)
{
    return EventRecordOrThrow(self).modifiers;
}

uint16_t Event_get_character(ScriptingObjectPtr self)
{
    return EventRecordOrThrow(self).character;
}

ScriptingStringPtr Event_get_commandName(ScriptingObjectPtr self)
{
    const InputEvent& record = EventRecordOrThrow(self);
    // A record may have no command name; the substitute keeps null away from the string
    // constructor.
    return ScriptingStringNew(record.commandName != nullptr ? record.commandName : "");
}

int32_t Event_get_keyCode(ScriptingObjectPtr self)
{
    return EventRecordOrThrow(self).keyCode;
}

// Only the type changes; position, key and modifiers stay readable. The old type is overwritten,
// so get_rawType reports Used from here on as well.
void Event_Use(ScriptingObjectPtr self)
{
    EventRecordOrThrow(self).type = kInputEventUsed;
}

bool Event_PopEvent(ScriptingObjectPtr outEvent)
{
    // The target is checked before the queue is touched, so an event without a record raises
    // without using up a queued one.
    InputEvent& record = EventRecordOrThrow(outEvent);
    return GetInputEventQueue().Pop(record);
}

void Event_Internal_SetNativeEvent(void* record)
{
    // The script passes the bare address, so there is no script object to look the field up in;
    // null is handed on as it is.
    GUIStateOrThrow().SetNativeEvent(static_cast<InputEvent*>(record));
}

// The colour travels through a pointer in both directions, matching the by-reference parameter on
// the script side.
void GUI_INTERNAL_get_color(ColorRGBAf* value)
{
    *value = GUIStateOrThrow().color;
}

void GUI_INTERNAL_set_color(ColorRGBAf* value)
{
    GUIStateOrThrow().color = *value;
}

void GUI_set_changed(bool value)
{
    // The state keeps these flags as integer words, so the bool is stored as exactly 0 or 1.
    GUIStateOrThrow().changed = value ? 1 : 0;
}

void GUI_set_enabled(bool value)
{
    GUIStateOrThrow().enabled = value ? 1 : 0;
}

int32_t GUIUtility_GetControlID(int32_t hint, int32_t focusType)
{
    return GUIStateOrThrow().GetControlID(hint, focusType);
}

void GUIUtility_Internal_SetHotControl(int32_t id)
{
    // The hot control sits in the state's shared block, while the keyboard control below is a
    // field of the state itself.
    GUIStateOrThrow().shared->hotControl = id;
}

int32_t GUIUtility_get_keyboardControl()
{
    return GUIStateOrThrow().keyboardControl;
}

void GUIUtility_set_keyboardControl(int32_t id)
{
    GUIStateOrThrow().keyboardControl = id;
}

// Leaving the GUI keeps no native state: the script side throws and the caller ends the call.
void GUIUtility_Internal_ExitGUI()
{
}

int32_t GUIUtility_Internal_GetGUIDepth()
{
    return GUIStateOrThrow().guiDepth;
}
} // namespace

// The strings must match the script declarations exactly, and each function's parameters must
// follow the script signature, with the object first for instance methods.
void RegisterEventInternalCalls()
{
    AddInternalCall("OrvexEngine.Event::Init", &Event_Init);
    AddInternalCall("OrvexEngine.Event::Cleanup", &Event_Cleanup);
    AddInternalCall("OrvexEngine.Event::get_rawType", &Event_get_rawType);
    AddInternalCall("OrvexEngine.Event::get_type", &Event_get_type);
    AddInternalCall("OrvexEngine.Event::Internal_GetMousePosition", &Event_Internal_GetMousePosition);
    AddInternalCall("OrvexEngine.Event::get_modifiers", &Event_get_modifiers);
    AddInternalCall("OrvexEngine.Event::get_character", &Event_get_character);
    AddInternalCall("OrvexEngine.Event::get_commandName", &Event_get_commandName);
    AddInternalCall("OrvexEngine.Event::get_keyCode", &Event_get_keyCode);
    AddInternalCall("OrvexEngine.Event::Use", &Event_Use);
    AddInternalCall("OrvexEngine.Event::PopEvent", &Event_PopEvent);
    AddInternalCall("OrvexEngine.Event::Internal_SetNativeEvent", &Event_Internal_SetNativeEvent);
    AddInternalCall("OrvexEngine.GUI::INTERNAL_get_color", &GUI_INTERNAL_get_color);
    AddInternalCall("OrvexEngine.GUI::INTERNAL_set_color", &GUI_INTERNAL_set_color);
    AddInternalCall("OrvexEngine.GUI::set_changed", &GUI_set_changed);
    AddInternalCall("OrvexEngine.GUI::set_enabled", &GUI_set_enabled);
    AddInternalCall("OrvexEngine.GUIUtility::GetControlID", &GUIUtility_GetControlID);
    AddInternalCall("OrvexEngine.GUIUtility::Internal_SetHotControl", &GUIUtility_Internal_SetHotControl);
    AddInternalCall("OrvexEngine.GUIUtility::get_keyboardControl", &GUIUtility_get_keyboardControl);
    AddInternalCall("OrvexEngine.GUIUtility::set_keyboardControl", &GUIUtility_set_keyboardControl);
    // Bound although its body is empty, because the script method still needs a native to call.
    AddInternalCall("OrvexEngine.GUIUtility::Internal_ExitGUI", &GUIUtility_Internal_ExitGUI);
    AddInternalCall("OrvexEngine.GUIUtility::Internal_GetGUIDepth", &GUIUtility_Internal_GetGUIDepth);
}
