// The scripts' Event over its natives: records filled as the dispatch and the queue fill them, the
// filtered type, the hash, the equality and the text forms; the master event made by name.
#include "Runtime/Mono/tests/BridgeTestEnvironment.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Runtime/IMGUI/EventInternalCalls.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/InputEvent.h"
#include "Runtime/IMGUI/InputEventQueue.h"
#include "Runtime/Mono/ScriptingRuntime/InternalCalls.h"
#include "Runtime/PlatformServices/Math/Color.h"
#include "ScriptApi/Event.h"
#include "ScriptApi/ScriptApiClasses.h"
#include "ScriptApi/tests/InternalCallTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace EventApiTesting
{
using OrvexEngine::Event;
using OrvexEngine::EventModifiers;
using OrvexEngine::EventType;

// The records and natives use plain integers, so the enum's values are converted once here.
constexpr int32_t kControl = static_cast<int32_t>(EventModifiers::Control);
constexpr int32_t kShift = static_cast<int32_t>(EventModifiers::Shift);
constexpr int32_t kCapsLock = static_cast<int32_t>(EventModifiers::CapsLock);
constexpr int32_t kKeyCodeA = 97;

// m_Ptr is untyped on the managed side. There is no null check, so this must not be used on an
// event whose record was released by Cleanup.
InputEvent& RecordOf(Event* event)
{
    return *static_cast<InputEvent*>(event->m_Ptr);
}

std::string Text(Managed::StringObject* text)
{
    return Managed::StringToUTF8(text);
}

// Works on the process-wide GUI state and input queue, so both ends of a test put them into a
// known condition.
class EventApiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A static initializer runs once per process, so the classes are registered by the first
        // test and kept for the later ones.
        static const bool ready = [] {
            EnsureBridgeEngineClasses();
            RegisterScriptApiClasses();
            return true;
        }();
        (void)ready;
        RegisterEventInternalCalls();
        GetInputEventQueue().Clear();
        // Remembers whether this fixture makes the GUI state, so that TearDown destroys it just in
        // that case and leaves a state made elsewhere alone.
        m_MadeState = GetGUIStatePtr() == nullptr;
        if (m_MadeState)
            CreateGUIState();
        // Outside OnGUI, enabled, the mouse inside the clip.
        State().enabled = 1;
        State().clipState.mouseInClip = 1;
    }
    void TearDown() override
    {
        GetInputEventQueue().Clear();
        // A test may have made one of its events' records current. The pointer is dropped while
        // the state still exists, so this has to come before DestroyGUIState.
        State().SetNativeEvent(nullptr);
        if (m_MadeState)
            DestroyGUIState();
    }

    GUIState& State() { return GetGUIState(); }

    // Sets just the type and the modifiers; the other fields keep what Event::New gave them.
    Event* MakeEvent(int32_t type, int32_t modifiers = 0)
    {
        Event* event = Event::New();
        RecordOf(event).type = type;
        RecordOf(event).modifiers = modifiers;
        return event;
    }
    Event* Key(int32_t type, int32_t keyCode, char16_t character, int32_t modifiers = 0)
    {
        Event* event = MakeEvent(type, modifiers);
        // The record stores the key code in 16 bits. The largest one used here, 509, fits.
        RecordOf(event).keyCode = static_cast<uint16_t>(keyCode);
        RecordOf(event).character = character;
        return event;
    }
    Event* Mouse(int32_t type, float x, float y, int32_t modifiers = 0)
    {
        Event* event = MakeEvent(type, modifiers);
        RecordOf(event).mousePosition[0] = x;
        RecordOf(event).mousePosition[1] = y;
        return event;
    }

    // True from SetUp to TearDown when the GUI state belongs to this fixture.
    bool m_MadeState = false;
};

TEST_F(EventApiTest, ANewEventReadsItsOwnIgnoredRecord)
{
    Event* event = Event::New();
    ASSERT_NE(event->m_Ptr, nullptr);
    // The type has to be set explicitly for this to hold: MouseDown is 0, so a merely zeroed
    // record would read as a mouse press.
    EXPECT_EQ(event->get_rawType(), static_cast<int32_t>(EventType::Ignore));
    EXPECT_EQ(Text(event->get_commandName()), "");
    RecordOf(event).SetCommandName("Copy");
    EXPECT_EQ(Text(event->get_commandName()), "Copy");
    // Both numbers are exact in a float, so the reads below can be compared for equality.
    RecordOf(event).mousePosition[0] = 12.5f;
    RecordOf(event).mousePosition[1] = -3.0f;
    EXPECT_EQ(event->get_mousePosition().x, 12.5f);
    EXPECT_EQ(event->get_mousePosition().y, -3.0f);
    // The aliases share the values.
    EXPECT_EQ(static_cast<int32_t>(EventType::used), static_cast<int32_t>(EventType::Used));
    EXPECT_EQ(static_cast<int32_t>(EventType::mouseDown), 0);
}

TEST_F(EventApiTest, UseMarksTheRecordUsed)
{
    Event* event = Mouse(static_cast<int32_t>(EventType::MouseDown), 1, 1);
    event->Use();
    // Read through the raw type, which shows the record itself and not the filtered view.
    EXPECT_EQ(event->get_rawType(), static_cast<int32_t>(EventType::Used));
}

TEST_F(EventApiTest, PopEventOnAnEmptyQueueAnswersFalseAndLeavesTheRecord)
{
    // The fields get values that differ from a new record's, so a failed pop that cleared or
    // overwrote the record would show.
    Event* event = Key(static_cast<int32_t>(EventType::KeyDown), kKeyCodeA, u'a', kShift);
    EXPECT_FALSE(Event::PopEvent(event));
    EXPECT_EQ(event->get_rawType(), static_cast<int32_t>(EventType::KeyDown));
    EXPECT_EQ(event->get_keyCode(), kKeyCodeA);
    EXPECT_EQ(event->get_character(), u'a');
    EXPECT_EQ(event->get_modifiers(), kShift);

    // With one queued, the record takes it and the queue is empty after.
    InputEvent queued;
    // The native constant is posted and the script enum is expected back, so this also ties the
    // two numberings together.
    queued.type = kInputEventMouseDown;
    queued.mousePosition[0] = 7.0f;
    GetInputEventQueue().Post(queued);
    EXPECT_TRUE(Event::PopEvent(event));
    EXPECT_EQ(event->get_rawType(), static_cast<int32_t>(EventType::MouseDown));
    EXPECT_EQ(event->get_mousePosition().x, 7.0f);
    EXPECT_EQ(GetInputEventQueue().Size(), 0u);
}

TEST_F(EventApiTest, AnEventWithoutItsRecordRaisesGetRef)
{
    Event* event = Event::New();
    // The native is found by its registered name, which says nothing of its parameters. The
    // signature given here has to match the registered function.
    auto* cleanup = ResolveInternalCall<void(ScriptingObjectPtr)>("OrvexEngine.Event::Cleanup");
    cleanup(event);
    // Clearing the pointer is what lets a repeated cleanup do nothing, and it is the state the
    // calls below must detect.
    EXPECT_EQ(event->m_Ptr, nullptr);
    // A second cleanup (the finalizer after an explicit one) and an Init on null do nothing.
    cleanup(event);
    ResolveInternalCall<void(ScriptingObjectPtr)>("OrvexEngine.Event::Init")(nullptr);
    // The lambdas capture nothing and so convert to plain function pointers, which puts members of
    // different return types into one table. Each must raise on the missing record instead of
    // reading through null.
    for (const auto& entry : std::initializer_list<std::pair<const char*, void (*)(Event*)>>{
             {"rawType", [](Event* e) { e->get_rawType(); }},
             {"type", [](Event* e) { e->get_type(); }},
             {"mousePosition", [](Event* e) { e->get_mousePosition(); }},
             {"commandName", [](Event* e) { e->get_commandName(); }},
             {"keyCode", [](Event* e) { e->get_keyCode(); }},
             {"Use", [](Event* e) { e->Use(); }},
             {"PopEvent", [](Event* e) { Event::PopEvent(e); }},
         })
    {
        const char* name = entry.first;
        void (*call)(Event*) = entry.second;
        const Raised raised = CatchRaise([&] { call(event); });
        EXPECT_TRUE(raised.raised) << name;
        EXPECT_EQ(raised.className, "NullReferenceException") << name;
        EXPECT_EQ(raised.message, "GetRef") << name;
    }
}

// The filtered type: what the record holds, unless the GUI is disabled or the press is outside the
// current clip. The row's modifiers show the hash of an Ignore (37 | modifiers).
struct TypeFilterCase
{
    // Becomes part of the test's name, so GoogleTest needs it unique in the table and made of
    // letters, digits or underscores.
    const char* name;
    int32_t rawType;
    int32_t enabled;
    int32_t mouseInClip;
    // The type expected from get_type; the raw type must stay as given.
    int32_t type;
};

// Deriving from EventApiTest keeps its SetUp and TearDown around each row, so a row's changes to
// the state do not reach the next one.
class EventTypeFilterTest : public EventApiTest, public ::testing::WithParamInterface<TypeFilterCase>
{
};

TEST_P(EventTypeFilterTest, ReadsTheTypeGUICodeMustSee)
{
    const TypeFilterCase& c = GetParam();
    State().enabled = c.enabled;
    State().clipState.mouseInClip = c.mouseInClip;
    // A key record serves for the mouse rows too, as only its type is varied between rows.
    Event* event = Key(c.rawType, kKeyCodeA, u'a', kShift);
    EXPECT_EQ(event->get_type(), c.type);
    // Filtering happens on reading: the record keeps its type even when get_type answers Ignore.
    EXPECT_EQ(event->get_rawType(), c.rawType);
    if (c.type == static_cast<int32_t>(EventType::Ignore))
    {
        EXPECT_FALSE(event->get_isKey());
        EXPECT_FALSE(event->get_isMouse());
        // 37 already has its lowest bit set, so 37 | 1 is 37. Had the key code still counted, a
        // key press would give 97 * 37 = 3589.
        EXPECT_EQ(event->GetHashCode(), 37 | kShift);
    }
}

constexpr int32_t kIgnore = static_cast<int32_t>(EventType::Ignore);
// A disabled GUI hides key and mouse presses but lets Repaint, Layout and Used through. Outside
// the clip, MouseDown, MouseUp and ContextClick are hidden, while a drag still passes, so that one
// begun inside can go on, and so do keys. The Layout row sets both conditions at once and still
// passes.
INSTANTIATE_TEST_SUITE_P(
    Filter, EventTypeFilterTest,
    ::testing::Values(TypeFilterCase{"KeyDownWhileDisabled", 4, 0, 1, kIgnore},
                      TypeFilterCase{"MouseDownWhileDisabled", 0, 0, 1, kIgnore},
                      TypeFilterCase{"RepaintWhileDisabled", 7, 0, 1, 7},
                      TypeFilterCase{"LayoutWhileDisabled", 8, 0, 0, 8},
                      TypeFilterCase{"UsedWhileDisabled", 12, 0, 1, 12},
                      TypeFilterCase{"MouseDownOutsideTheClip", 0, 1, 0, kIgnore},
                      TypeFilterCase{"MouseUpOutsideTheClip", 1, 1, 0, kIgnore},
                      TypeFilterCase{"ContextClickOutsideTheClip", 16, 1, 0, kIgnore},
                      TypeFilterCase{"MouseDragOutsideTheClip", 3, 1, 0, 3},
                      TypeFilterCase{"KeyDownOutsideTheClip", 4, 1, 0, 4},
                      TypeFilterCase{"MouseDownInside", 0, 1, 1, 0}),
    [](const ::testing::TestParamInfo<TypeFilterCase>& info) { return std::string(info.param.name); });

TEST_F(EventApiTest, HashesTheKeyOrThePositionWithTheModifiers)
{
    // 97 * 37 is 3589, and setting the Control bit, 2, gives 3591.
    EXPECT_EQ(Key(static_cast<int32_t>(EventType::KeyDown), kKeyCodeA, u'a', kControl)->GetHashCode(), 3591);
    // With neither key nor position the hash is 37 before the modifiers are added, the same base
    // as for an Ignore.
    EXPECT_EQ(MakeEvent(static_cast<int32_t>(EventType::Repaint))->GetHashCode(), 37);
    // The key code as an unsigned 16-bit number, the product wrapping in 32 bits.
    EXPECT_EQ(Key(static_cast<int32_t>(EventType::KeyUp), 509, 0)->GetHashCode(), 509 * 37);
    Event* mouse = Mouse(static_cast<int32_t>(EventType::MouseDrag), 1.5f, -2.0f, kShift);
    // Computed unsigned because the product may pass 32 bits: unsigned arithmetic wraps by
    // definition, while signed overflow is undefined in C++.
    const uint32_t positionHash = static_cast<uint32_t>(mouse->get_mousePosition().GetHashCode());
    EXPECT_EQ(mouse->GetHashCode(), static_cast<int32_t>((positionHash * 37u) | 1u));
}

TEST_F(EventApiTest, EqualityComparesTypeModifiersButCapsLockAndTheKeyOrPosition)
{
    const int32_t keyDown = static_cast<int32_t>(EventType::KeyDown);
    const int32_t mouseDown = static_cast<int32_t>(EventType::MouseDown);
    Event* key = Key(keyDown, kKeyCodeA, u'a');
    EXPECT_TRUE(key->Equals(key));
    EXPECT_FALSE(key->Equals(nullptr));
    EXPECT_FALSE(key->Equals(Managed::StringNew("KeyDown")));
    // The characters differ as well as CapsLock, so this shows that neither takes part in the
    // comparison.
    EXPECT_TRUE(key->Equals(Key(keyDown, kKeyCodeA, u'A', kCapsLock)));
    EXPECT_FALSE(key->Equals(Key(keyDown, kKeyCodeA, u'A', kShift)));
    EXPECT_FALSE(key->Equals(Key(keyDown, kKeyCodeA + 1, u'b')));
    EXPECT_FALSE(key->Equals(Key(static_cast<int32_t>(EventType::KeyUp), kKeyCodeA, u'a')));

    Event* mouse = Mouse(mouseDown, 10.0f, 10.0f);
    // 10.000001f is the next float above 10, not the same number, so positions are compared with a
    // tolerance. The 0.01 on the next line is beyond it.
    EXPECT_TRUE(mouse->Equals(Mouse(mouseDown, 10.000001f, 10.0f)));
    EXPECT_FALSE(mouse->Equals(Mouse(mouseDown, 10.01f, 10.0f)));

    // Any other type: two records alike are still two events.
    Event* repaint = MakeEvent(static_cast<int32_t>(EventType::Repaint));
    // Identity is the one way for such an event to be equal, which the next line confirms with a
    // twin.
    EXPECT_TRUE(repaint->Equals(repaint));
    EXPECT_FALSE(repaint->Equals(MakeEvent(static_cast<int32_t>(EventType::Repaint))));
}

struct EventTextCase
{
    const char* name;
    int32_t type;
    uint16_t keyCode;
    char16_t character;
    int32_t modifiers;
    // Null stands for no command name.
    const char* command;
    const char* text;
};

class EventTextTest : public EventApiTest, public ::testing::WithParamInterface<EventTextCase>
{
};

TEST_P(EventTextTest, PrintsTheTemplateOfItsKind)
{
    const EventTextCase& c = GetParam();
    // A row fills key, position and command alike whatever its type, so the result shows which of
    // them the type's template uses.
    Event* event = Key(c.type, c.keyCode, c.character, c.modifiers);
    RecordOf(event).mousePosition[0] = 12.0f;
    RecordOf(event).mousePosition[1] = 3.5f;
    // Null is passed on in the rows without a command; the ValidateCommand row expects that to
    // print as empty quotes.
    RecordOf(event).SetCommandName(c.command);
    EXPECT_EQ(Text(event->ToString()), c.text);
}

// A key's character prints as its number, 97 for a, or as \0 when there is none. Positions have
// one decimal place, so 12 becomes 12.0. Types outside the key, mouse and command kinds print
// their bare name: the Used row still holds key data and shows none of it.
INSTANTIATE_TEST_SUITE_P(
    Texts, EventTextTest,
    ::testing::Values(
        EventTextCase{"KeyWithCharacter", 4, 97, u'a', 0, nullptr,
                      "Event:KeyDown   Character:97   Modifiers:None   KeyCode:A"},
        EventTextCase{"KeyWithoutCharacter", 5, 273, 0, 3, nullptr,
                      "Event:KeyUp   Character:\\0   Modifiers:Shift, Control   KeyCode:UpArrow"},
        EventTextCase{"Mouse", 0, 0, 0, 8, nullptr, "Event: MouseDown   Position: (12.0, 3.5) Modifiers: Command"},
        EventTextCase{"ExecuteCommand", 14, 0, 0, 0, "Copy", "Event: ExecuteCommand  \"Copy\""},
        EventTextCase{"ValidateCommandWithoutName", 13, 0, 0, 0, nullptr, "Event: ValidateCommand  \"\""},
        EventTextCase{"Repaint", 7, 0, 0, 2, nullptr, "Repaint"},
        EventTextCase{"Used", 12, 97, u'a', 0, nullptr, "Used"}),
    [](const ::testing::TestParamInfo<EventTextCase>& info) { return std::string(info.param.name); });

TEST_F(EventApiTest, TheMasterEventIsMadeOnceAndBecomesTheStatesCurrentRecord)
{
    Event::Internal_MakeMasterEventCurrent();
    Event* master = Event::get_current();
    ASSERT_NE(master, nullptr);
    // The state refers to the native record inside the event, not to the managed object.
    EXPECT_EQ(State().currentEvent, master->m_Ptr);
    // A script event's record can be made current, and the master again after it.
    Event* other = Event::New();
    Event::Internal_SetNativeEvent(other->m_Ptr);
    EXPECT_EQ(State().currentEvent, other->m_Ptr);
    Event::Internal_MakeMasterEventCurrent();
    // The same managed object must come back; a second one made by the repeated call would fail
    // here.
    EXPECT_EQ(Event::get_current(), master);
    EXPECT_EQ(State().currentEvent, master->m_Ptr);
}

// GUI's and GUIUtility's natives over the state's words.
TEST_F(EventApiTest, TheGUIStateNativesReadAndWriteItsWords)
{
    auto* setColor = ResolveInternalCall<void(ColorRGBAf*)>("OrvexEngine.GUI::INTERNAL_set_color");
    auto* getColor = ResolveInternalCall<void(ColorRGBAf*)>("OrvexEngine.GUI::INTERNAL_get_color");
    ColorRGBAf red{1.0f, 0.0f, 0.0f, 0.5f};
    setColor(&red);
    // Starts as zeros, so the red and alpha read below can have come only from the getter.
    ColorRGBAf read{};
    getColor(&read);
    EXPECT_EQ(read.r, 1.0f);
    EXPECT_EQ(read.g, 0.0f);
    EXPECT_EQ(read.a, 0.5f);

    ResolveInternalCall<void(bool)>("OrvexEngine.GUI::set_changed")(true);
    // The native takes a bool, while the state keeps an integer, so true has to arrive as exactly
    // 1.
    EXPECT_EQ(State().changed, 1);
    ResolveInternalCall<void(bool)>("OrvexEngine.GUI::set_enabled")(false);
    EXPECT_EQ(State().enabled, 0);
    // Put back by hand, as are the control IDs below, because the state may outlive this test when
    // the fixture did not make it.
    State().enabled = 1;

    ResolveInternalCall<void(int32_t)>("OrvexEngine.GUIUtility::set_keyboardControl")(42);
    EXPECT_EQ(State().keyboardControl, 42);
    EXPECT_EQ(ResolveInternalCall<int32_t()>("OrvexEngine.GUIUtility::get_keyboardControl")(), 42);
    State().keyboardControl = 0;
    ResolveInternalCall<void(int32_t)>("OrvexEngine.GUIUtility::Internal_SetHotControl")(7);
    // The hot control lives in the part reached through shared, unlike the keyboard control, which
    // is in the state itself.
    EXPECT_EQ(State().shared->hotControl, 7);
    State().shared->hotControl = 0;
    EXPECT_EQ(ResolveInternalCall<int32_t()>("OrvexEngine.GUIUtility::Internal_GetGUIDepth")(), State().guiDepth);
    ResolveInternalCall<void()>("OrvexEngine.GUIUtility::Internal_ExitGUI")();

    // Outside OnGUI every request is a fresh ID.
    auto* getControlID = ResolveInternalCall<int32_t(int32_t, int32_t)>("OrvexEngine.GUIUtility::GetControlID");
    // The second request has the same arguments and still gets the next number, so IDs here are
    // counted and not matched to an earlier request.
    const int32_t first = getControlID(5, kGUIFocusKeyboard);
    EXPECT_EQ(getControlID(5, kGUIFocusKeyboard), first + 1);
}

// The text forms' names: the upper-case ones, the bit set's flags in value order, numbers for
// values without a name.
struct EventNameCase
{
    // Selects the naming function in the test body: type, modifiers, or the key codes for anything
    // else.
    const char* kind;
    int32_t value;
    const char* name;
};

// The naming functions take plain numbers, so this fixture does without EventApiTest and its GUI
// state.
class EventNameTest : public ::testing::TestWithParam<EventNameCase>
{
};

TEST_P(EventNameTest, PrintsTheNameTheClassLibraryPrints)
{
    const EventNameCase& c = GetParam();
    const std::string kind = c.kind;
    const std::string name = kind == "type"        ? OrvexEngine::EventTypeName(c.value)
                             : kind == "modifiers" ? OrvexEngine::EventModifiersName(c.value)
                                                   : OrvexEngine::KeyCodeName(c.value);
    EXPECT_EQ(name, c.name);
}

// 96 is 32 + 64 and prints both flags, lower value first. 129 is 128 + 1, and since 128 has no
// name the whole value prints as a number, not as Shift with a remainder. Joystick buttons run in
// blocks of 20 from 350, so button 19 of joystick 8 is 350 + 7 * 20 + 19 = 509.
INSTANTIATE_TEST_SUITE_P(
    Names, EventNameTest,
    ::testing::Values(EventNameCase{"type", 0, "MouseDown"}, EventNameCase{"type", 12, "Used"},
                      EventNameCase{"type", 16, "ContextClick"}, EventNameCase{"type", 17, "17"},
                      EventNameCase{"modifiers", 0, "None"}, EventNameCase{"modifiers", 2, "Control"},
                      EventNameCase{"modifiers", 3, "Shift, Control"},
                      EventNameCase{"modifiers", 96, "CapsLock, FunctionKey"},
                      EventNameCase{"modifiers", 129, "129"}, EventNameCase{"key", 0, "None"},
                      EventNameCase{"key", 97, "A"}, EventNameCase{"key", 122, "Z"},
                      EventNameCase{"key", 48, "Alpha0"}, EventNameCase{"key", 96, "BackQuote"},
                      EventNameCase{"key", 265, "Keypad9"}, EventNameCase{"key", 282, "F1"},
                      EventNameCase{"key", 296, "F15"}, EventNameCase{"key", 309, "RightCommand"},
                      EventNameCase{"key", 310, "LeftCommand"}, EventNameCase{"key", 329, "Mouse6"},
                      EventNameCase{"key", 349, "JoystickButton19"},
                      EventNameCase{"key", 350, "Joystick1Button0"},
                      EventNameCase{"key", 509, "Joystick8Button19"}, EventNameCase{"key", 314, "314"}));
} // namespace EventApiTesting
