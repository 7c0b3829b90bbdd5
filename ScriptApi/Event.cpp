/*
 * Gives scripts their event object as a thin layer over native input records, and turns event
 * types, modifiers and key codes into text. Most members pass the object to a native call through
 * a slot, while hashing, comparison and printing are worked out here from those getters.
 * Construction creates the native record and finalization releases it, so a new object must go
 * through Construct before its getters are used. Two static pointers hold the current event and
 * one reusable master event; making the master current also points the native GUI state at its
 * record.
 */
#include "ScriptApi/Event.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/CompositeFormat.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingTypes.h"
#include "Runtime/PlatformServices/Math/Vector2.h"
#include "ScriptApi/Internal/ProtectedFinalizer.h"
#include "ScriptApi/InternalCallSlot.h"
#include "ScriptApi/ScriptApiClasses.h"

#include <iterator>

namespace OrvexEngine
{
namespace
{
using EventSelf = ScriptingObjectPtr;
// Each slot names its native function by full signature text, parameter types included, and the
// template argument gives the matching C++ signature. The two must agree with each other and with
// the native side. Instance calls take the event object as their first argument.
InternalCallSlot<void(EventSelf)> s_EventInit{"OrvexEngine.Event::Init()"};
InternalCallSlot<void(EventSelf)> s_EventCleanup{"OrvexEngine.Event::Cleanup()"};
InternalCallSlot<int32_t(EventSelf)> s_EventRawType{"OrvexEngine.Event::get_rawType()"};
InternalCallSlot<int32_t(EventSelf)> s_EventType{"OrvexEngine.Event::get_type()"};
InternalCallSlot<void(EventSelf, Vector2f*)> s_EventMousePosition{
    "OrvexEngine.Event::Internal_GetMousePosition(OrvexEngine.Vector2&)"};
InternalCallSlot<int32_t(EventSelf)> s_EventModifiers{"OrvexEngine.Event::get_modifiers()"};
InternalCallSlot<uint16_t(EventSelf)> s_EventCharacter{"OrvexEngine.Event::get_character()"};
InternalCallSlot<ScriptingStringPtr(EventSelf)> s_EventCommandName{"OrvexEngine.Event::get_commandName()"};
InternalCallSlot<int32_t(EventSelf)> s_EventKeyCode{"OrvexEngine.Event::get_keyCode()"};
InternalCallSlot<void(EventSelf)> s_EventUse{"OrvexEngine.Event::Use()"};
InternalCallSlot<bool(EventSelf)> s_EventPopEvent{"OrvexEngine.Event::PopEvent(OrvexEngine.Event)"};
InternalCallSlot<void(void*)> s_EventSetNativeEvent{"OrvexEngine.Event::Internal_SetNativeEvent(System.IntPtr)"};

constexpr int32_t kEventModifiersCapsLock = static_cast<int32_t>(EventModifiers::CapsLock);

bool IsKeyEventType(int32_t type)
{
    return type == static_cast<int32_t>(EventType::KeyDown) || type == static_cast<int32_t>(EventType::KeyUp);
}

bool IsMouseEventType(int32_t type)
{
    // A range test that relies on the four mouse values being contiguous, 0 to 3. ScrollWheel (6)
    // and ContextClick (16) therefore do not count as mouse events and are not compared or printed
    // by position.
    return type >= static_cast<int32_t>(EventType::MouseDown) && type <= static_cast<int32_t>(EventType::MouseDrag);
}

// Indexed by the enumeration's value, so the order is fixed: entry 7 must be "Repaint" because
// Repaint is 7. The 17 entries cover 0 to 16.
const char* const kEventTypeNames[] = {
    "MouseDown", "MouseUp", "MouseMove", "MouseDrag", "KeyDown", "KeyUp", "ScrollWheel", "Repaint", "Layout",
    "DragUpdated", "DragPerform", "Ignore", "Used", "ValidateCommand", "ExecuteCommand", "DragExited",
    "ContextClick",
};

// Indexed by bit number, not by value: entry 5 is "CapsLock" because its flag is 32, or 1 << 5.
const char* const kEventModifierNames[] = {"Shift", "Control", "Alt", "Command", "Numeric", "CapsLock", "FunctionKey"};

struct EventKeyCodeName
{
    int32_t value;
    const char* name;
};

// The names that follow no numbered pattern, in value order.
const EventKeyCodeName kEventKeyCodeNames[] = {
    {0, "None"}, {8, "Backspace"}, {9, "Tab"}, {12, "Clear"}, {13, "Return"}, {19, "Pause"}, {27, "Escape"},
    {32, "Space"}, {33, "Exclaim"}, {34, "DoubleQuote"}, {35, "Hash"}, {36, "Dollar"}, {38, "Ampersand"},
    {39, "Quote"}, {40, "LeftParen"}, {41, "RightParen"}, {42, "Asterisk"}, {43, "Plus"}, {44, "Comma"},
    {45, "Minus"}, {46, "Period"}, {47, "Slash"}, {58, "Colon"}, {59, "Semicolon"}, {60, "Less"},
    {61, "Equals"}, {62, "Greater"}, {63, "Question"}, {64, "At"}, {91, "LeftBracket"}, {92, "Backslash"},
    {93, "RightBracket"}, {94, "Caret"}, {95, "Underscore"}, {96, "BackQuote"}, {127, "Delete"},
    {266, "KeypadPeriod"}, {267, "KeypadDivide"}, {268, "KeypadMultiply"}, {269, "KeypadMinus"},
    {270, "KeypadPlus"}, {271, "KeypadEnter"}, {272, "KeypadEquals"}, {273, "UpArrow"}, {274, "DownArrow"},
    {275, "RightArrow"}, {276, "LeftArrow"}, {277, "Insert"}, {278, "Home"}, {279, "End"}, {280, "PageUp"},
    {281, "PageDown"}, {300, "Numlock"}, {301, "CapsLock"}, {302, "ScrollLock"}, {303, "RightShift"},
    {304, "LeftShift"}, {305, "RightControl"}, {306, "LeftControl"}, {307, "RightAlt"}, {308, "LeftAlt"},
    {309, "RightCommand"}, {310, "LeftCommand"}, {311, "LeftWindows"}, {312, "RightWindows"}, {313, "AltGr"},
    {315, "Help"}, {316, "Print"}, {317, "SysReq"}, {318, "Break"}, {319, "Menu"},
};

Managed::StringObject* EventText(const std::string& text)
{
    return Managed::StringNew(text.c_str());
}
} // namespace

std::string EventTypeName(int32_t type)
{
    // The sign check comes first so that a negative value never indexes the table. Type 4 gives
    // "KeyDown", while 17 and -1 print as "17" and "-1".
    if (type >= 0 && type < static_cast<int32_t>(std::size(kEventTypeNames)))
        return kEventTypeNames[type];
    return std::to_string(type);
}

std::string EventModifiersName(int32_t modifiers)
{
    if (modifiers == 0)
        return "None";
    // A value with a bit that has no name prints as a number, as a bit-set enumeration does.
    const int32_t known = (1 << static_cast<int>(std::size(kEventModifierNames))) - 1;
    // Seven names make the known mask 127. A value of 129 holds Shift and an unnamed bit, so the
    // whole value prints as "129" and the Shift part is not named separately.
    if ((modifiers & ~known) != 0)
        return std::to_string(modifiers);
    std::string text;
    for (size_t bit = 0; bit < std::size(kEventModifierNames); ++bit)
    {
        // Walks from the lowest bit upwards, so 5 gives "Shift, Alt" whatever order the flags were
        // combined in.
        if ((modifiers & (1 << bit)) == 0)
            continue;
        if (!text.empty())
            text += ", ";
        text += kEventModifierNames[bit];
    }
    return text;
}

std::string KeyCodeName(int32_t keyCode)
{
    for (const EventKeyCodeName& entry : kEventKeyCodeNames)
        if (entry.value == keyCode)
            return entry.name;
    // The digit keys are named by offset: 48 gives "Alpha0" and 57 gives "Alpha9".
    if (keyCode >= 48 && keyCode <= 57)
        return "Alpha" + std::to_string(keyCode - 48);
    // The codes are those of lower-case letters but the names are upper-case, so 97 gives "A".
    if (keyCode >= 97 && keyCode <= 122)
        return std::string(1, static_cast<char>('A' + (keyCode - 97)));
    if (keyCode >= 256 && keyCode <= 265)
        return "Keypad" + std::to_string(keyCode - 256);
    // Function keys count from one, hence 281 and not 282: 282 gives "F1" and 296 gives "F15". The
    // keypad, mouse and button ranges count from zero.
    if (keyCode >= 282 && keyCode <= 296)
        return "F" + std::to_string(keyCode - 281);
    if (keyCode >= 323 && keyCode <= 329)
        return "Mouse" + std::to_string(keyCode - 323);
    if (keyCode >= 330 && keyCode <= 349)
        return "JoystickButton" + std::to_string(keyCode - 330);
    // Each joystick owns a block of 20 codes, and joysticks count from one while buttons count
    // from zero. Code 395 is 45 past the start, so 45 / 20 + 1 = 3 and 45 % 20 = 5 give
    // "Joystick3Button5". The last code, 509, gives "Joystick8Button19".
    if (keyCode >= 350 && keyCode <= 509)
        return "Joystick" + std::to_string((keyCode - 350) / 20 + 1) + "Button" + std::to_string((keyCode - 350) % 20);
    // Codes in the gaps between the ranges, such as 314, end up here as plain decimals.
    return std::to_string(keyCode);
}

void RegisterManagedClass(EventType*)
{
    // No constants are added to this class, nor to EventModifiers below, so the text forms come
    // from the name tables above.
    Managed::ClassBuilder<EventType>(kEngineAssemblyFileName, kEngine, "EventType", nullptr, kSealed).Done();
}

void RegisterManagedClass(EventModifiers*)
{
    Managed::ClassBuilder<EventModifiers>(kEngineAssemblyFileName, kEngine, "EventModifiers", nullptr,
                                          kSealed)
        .Done();
}

Event* Event::s_Current = nullptr;
Event* Event::s_MasterEvent = nullptr;

Event::~Event()
{
    // The destructor does not release the record itself. It hands over this object and a callback
    // that captures nothing and recovers the Event type by a cast.
    RunFinalizerOnCollectorThread(
        [](Managed::ObjectHeader* event) { static_cast<Event*>(event)->Finalize(); }, this);
}

void Event::Finalize()
{
    FinalizeProtected(this, [this] { Cleanup(); });
}

void Event::Construct()
{
    Init();
}

Event* Event::New()
{
    // Allocation and construction are separate steps. Construct must follow at once because Init
    // is what gives the object its native record, which the getters read.
    auto* event = static_cast<Event*>(Managed::ObjectNew(Managed::ClassOf<Event>()));
    event->Construct();
    return event;
}

void Event::Init()
{
    s_EventInit(this);
}
void Event::Cleanup()
{
    s_EventCleanup(this);
}
int32_t Event::get_rawType()
{
    return s_EventRawType(this);
}
int32_t Event::get_type()
{
    return s_EventType(this);
}
void Event::Internal_GetMousePosition(Vector2* value)
{
    // The native call fills a native vector, which is then converted to the script type. The
    // caller's value is written only after the call has returned.
    Vector2f position{};
    s_EventMousePosition(this, &position);
    *value = Vector2(position.x, position.y);
}
Vector2 Event::get_mousePosition()
{
    Vector2 position;
    Internal_GetMousePosition(&position);
    return position;
}
int32_t Event::get_modifiers()
{
    return s_EventModifiers(this);
}
char16_t Event::get_character()
{
    return static_cast<char16_t>(s_EventCharacter(this));
}
Managed::StringObject* Event::get_commandName()
{
    return s_EventCommandName(this);
}
int32_t Event::get_keyCode()
{
    return s_EventKeyCode(this);
}
bool Event::get_isKey()
{
    // Tests the filtered type, not the raw one: a key press read while the GUI is disabled reports
    // Ignore, so this returns false even though get_rawType still says KeyDown.
    return IsKeyEventType(get_type());
}
bool Event::get_isMouse()
{
    return IsMouseEventType(get_type());
}
void Event::Use()
{
    s_EventUse(this);
}
bool Event::PopEvent(Event* outEvent)
{
    // The event passed in is the destination: its own record receives the popped values, so it
    // must already have been constructed.
    return s_EventPopEvent(outEvent);
}
void Event::Internal_SetNativeEvent(void* nativeEvent)
{
    s_EventSetNativeEvent(nativeEvent);
}

void Event::Internal_MakeMasterEventCurrent()
{
    // The master is made once and reused for every later dispatch. New has to finish before m_Ptr
    // is read below, since the record's address is set during construction.
    if (s_MasterEvent == nullptr)
        s_MasterEvent = New();
    s_Current = s_MasterEvent;
    // The native side receives the address of the record, not of the managed object, so that
    // address is good only as long as the master event keeps its record.
    Internal_SetNativeEvent(s_MasterEvent->m_Ptr);
}

int32_t Event::GetHashCode()
{
    // Types that are neither key nor mouse keep the seed 1, so a Repaint without modifiers hashes
    // to 37. A key event uses the low 16 bits of its key code: 97 with Control gives 97 * 37 =
    // 3589, and or-ing in 2 makes 3591. The arithmetic is unsigned, so a large position hash wraps
    // around without undefined behaviour.
    uint32_t hash = 1;
    const int32_t type = get_type();
    if (IsKeyEventType(type))
        hash = static_cast<uint16_t>(get_keyCode());
    if (IsMouseEventType(type))
        hash = static_cast<uint32_t>(get_mousePosition().GetHashCode());
    return static_cast<int32_t>((hash * 37u) | static_cast<uint32_t>(get_modifiers()));
}

bool Event::Equals(Managed::ObjectHeader* other)
{
    if (other == nullptr)
        return false;
    if (other == this)
        return true;
    // The cast below depends on this check. The class is registered as sealed, so comparing for
    // the exact class is enough.
    if (other->m_Class != m_Class)
        return false;
    Event* event = static_cast<Event*>(other);
    const int32_t type = get_type();
    if (type != event->get_type())
        return false;
    // The exclusive or leaves just the bits that differ, and the mask then drops CapsLock.
    // Modifiers 33 and 1 differ by 32, which is masked away, so they match; 3 and 1 differ by 2,
    // so they do not.
    if (((get_modifiers() ^ event->get_modifiers()) & ~kEventModifiersCapsLock) != 0)
        return false;
    if (IsKeyEventType(type))
        return get_keyCode() == event->get_keyCode();
    if (IsMouseEventType(type))
        return get_mousePosition() == event->get_mousePosition();
    // Two separate Repaint events end here as unequal, while an event compared with itself has
    // already returned true above.
    return false;
}

Managed::StringObject* Event::ToString()
{
    const int32_t type = get_type();
    Managed::StringObject* typeName = EventText(EventTypeName(type));
    if (IsKeyEventType(type))
    {
        const char16_t character = get_character();
        // Character zero is printed as a backslash followed by 0, not as an embedded null, which
        // would end the C string.
        if (character == 0)
            return Managed::StringFormat("Event:{0}   Character:\\0   Modifiers:{1}   KeyCode:{2}",
                                         {typeName, EventText(EventModifiersName(get_modifiers())),
                                          EventText(KeyCodeName(get_keyCode()))});
        // The character is printed as its decimal code, not as a letter. A KeyDown of key 97 with
        // character 97 and no modifiers reads "Event:KeyDown   Character:97   Modifiers:None
        // KeyCode:A".
        return EventText("Event:" + EventTypeName(type) + "   Character:" +
                         std::to_string(static_cast<int>(character)) +
                         "   Modifiers:" + EventModifiersName(get_modifiers()) +
                         "   KeyCode:" + KeyCodeName(get_keyCode()));
    }
    if (IsMouseEventType(type))
        return Managed::StringFormat("Event: {0}   Position: {1} Modifiers: {2}",
                                     {typeName, get_mousePosition().ToString(),
                                      EventText(EventModifiersName(get_modifiers()))});
    // The two command types are the only ones that print the command name, placed in quotes. The
    // remaining types, such as Layout, print just their name.
    if (type == static_cast<int32_t>(EventType::ExecuteCommand) ||
        type == static_cast<int32_t>(EventType::ValidateCommand))
        return Managed::StringFormat("Event: {0}  \"{1}\"", {typeName, get_commandName()});
    return typeName;
}

void Event::RegisterManagedClass()
{
    using namespace Managed;
    using E = Event;
    // The virtual flag lets a call made through the base object type reach these versions of
    // GetHashCode, Equals and ToString.
    const uint16_t overriding = kMethodPublic | kMethodVirtual;
    // The strings are the names under which scripts and native code find the members. Private ones
    // count too: the native dispatch reaches Internal_MakeMasterEventCurrent by name, so renaming
    // the string would cut it off.
    ClassBuilder<E>(kEngineAssemblyFileName, kEngine, "Event", nullptr, kSealed)
        .Field("m_Ptr", &E::m_Ptr, kFieldPrivate)
        .StaticField("s_Current", &E::s_Current, kFieldPrivate)
        .StaticField("s_MasterEvent", &E::s_MasterEvent, kFieldPrivate)
        .Method<&E::Construct>(".ctor")
        .Method<&E::Init>("Init", kMethodPrivate)
        .Method<&E::Cleanup>("Cleanup", kMethodPrivate)
        .Method<&E::get_current>("get_current", kMethodPublic | kMethodStatic)
        .Method<&E::get_rawType>("get_rawType")
        .Method<&E::get_type>("get_type")
        .Method<&E::Internal_GetMousePosition>("Internal_GetMousePosition", kMethodPrivate)
        .Method<&E::get_mousePosition>("get_mousePosition")
        .Method<&E::get_modifiers>("get_modifiers")
        .Method<&E::get_character>("get_character")
        .Method<&E::get_commandName>("get_commandName")
        .Method<&E::get_keyCode>("get_keyCode")
        .Method<&E::get_isKey>("get_isKey")
        .Method<&E::get_isMouse>("get_isMouse")
        .Method<&E::Use>("Use")
        .Method<&E::PopEvent>("PopEvent", kMethodPublic | kMethodStatic)
        .Method<&E::Internal_SetNativeEvent>("Internal_SetNativeEvent", kMethodPrivate | kMethodStatic)
        .Method<&E::Internal_MakeMasterEventCurrent>("Internal_MakeMasterEventCurrent",
                                                     kMethodPrivate | kMethodStatic)
        .Method<&E::GetHashCode>("GetHashCode", overriding)
        .Method<&E::Equals>("Equals", overriding)
        .Method<&E::ToString>("ToString", overriding)
        .Done();
}
} // namespace OrvexEngine
