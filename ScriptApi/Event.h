#pragma once
// OrvexEngine.Event: the scripts' view of one native input event record (InputEvent), its address
// in the IntPtr field "m_Ptr" (made by "Init" in the constructor, freed by "Cleanup" in the
// finalizer). `Event.current` is the event the running GUI pass handles: the native dispatch makes
// the master event current by name before it runs GUI code, and fills the master event's record.
// Outside GUI passes the UI library makes an event of its own and drains the frame's input event
// queue into it with PopEvent. Every getter but `current`, `isKey`, `isMouse` and the three object
// methods is an internal call (Runtime/IMGUI/EventInternalCalls.h); a getter on
// an event without a record raises System.NullReferenceException "GetRef".
// Main thread only.

#include "Platform/ManagedRuntime/ManagedObject.h"
#include "ScriptApi/Vector2.h"

#include <cstdint>
#include <string>

namespace OrvexEngine
{
// The lower-case names are older aliases of the same values; text forms print the upper-case ones.
enum class EventType : int32_t
{
    MouseDown = 0,
    MouseUp = 1,
    MouseMove = 2,
    MouseDrag = 3,
    KeyDown = 4,
    KeyUp = 5,
    ScrollWheel = 6,
    Repaint = 7,
    Layout = 8,
    DragUpdated = 9,
    DragPerform = 10,
    Ignore = 11,
    Used = 12,
    ValidateCommand = 13,
    ExecuteCommand = 14,
    DragExited = 15,
    ContextClick = 16,
    mouseDown = 0,
    mouseUp = 1,
    mouseMove = 2,
    mouseDrag = 3,
    keyDown = 4,
    keyUp = 5,
    scrollWheel = 6,
    repaint = 7,
    layout = 8,
    dragUpdated = 9,
    dragPerform = 10,
    ignore = 11,
    used = 12,
};

// A bit set.
enum class EventModifiers : int32_t
{
    None = 0,
    Shift = 1,
    Control = 2,
    Alt = 4,
    Command = 8,
    Numeric = 16,
    CapsLock = 32,
    FunctionKey = 64,
};

// The text forms of the three enumerations as the class library prints them: the name, the
// decimal value for a value without one; a bit set of several flags prints their names in value
// order joined by ", ". KeyCode's shared values print RightCommand and LeftCommand.
std::string EventTypeName(int32_t type);
std::string EventModifiersName(int32_t modifiers);
std::string KeyCodeName(int32_t keyCode);

struct Event : Managed::ObjectHeader
{
    void* m_Ptr; // the native InputEvent record; an IntPtr to scripts

    static Event* s_Current;      // null until the first GUI dispatch
    static Event* s_MasterEvent;  // the record the native dispatch fills, made on first use

    Event(const Event&) = delete;
    // Runs Finalize on the collector's finalizer thread.
    ~Event();
    void Finalize();
    // The managed constructor: a record of type Ignore.
    void Construct();
    static Event* New();

    static Event* get_current() { return s_Current; }

    int32_t get_rawType();
    // The type as GUI code sees it: mouse presses outside the current clip and anything but
    // Repaint, Layout, Ignore and Used while the GUI is disabled read Ignore.
    int32_t get_type();
    Vector2 get_mousePosition();
    int32_t get_modifiers();
    char16_t get_character();
    // The empty string when the record has none.
    Managed::StringObject* get_commandName();
    int32_t get_keyCode();
    bool get_isKey();
    bool get_isMouse();
    // The record's type becomes Used: later controls, GUI layers and the queue see it used.
    void Use();
    // False on an empty queue (the event keeps its record's values).
    static bool PopEvent(Event* outEvent);
    // The native GUI state's current event becomes the record at `nativeEvent`.
    static void Internal_SetNativeEvent(void* nativeEvent);
    // Makes the master event (once) and the current event, and points the native state at it.
    static void Internal_MakeMasterEventCurrent();

    // Built from the filtered type, the key code or the mouse position, and the modifiers.
    int32_t GetHashCode();
    // Same filtered type and modifiers but CapsLock; then key events by key code, mouse events
    // by position (the vector equality); any other type is never equal to another object.
    bool Equals(Managed::ObjectHeader* other);
    Managed::StringObject* ToString();

    static void RegisterManagedClass();

private:
    void Internal_GetMousePosition(Vector2* value);
    void Init();
    void Cleanup();
};

void RegisterManagedClass(EventType*);
void RegisterManagedClass(EventModifiers*);
} // namespace OrvexEngine
