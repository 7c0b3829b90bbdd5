// The scripts' Event over its natives: records filled as the dispatch and the queue fill them, the
// filtered type, the hash, the equality and the text forms; the master event made by name.
#include "Runtime/Mono/tests/BridgeTestEnvironment.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Runtime/IMGUI/EventInternalCalls.h"
#include "Runtime/IMGUI/InputEvent.h"
#include "Runtime/IMGUI/InputEventQueue.h"
#include "Runtime/Mono/ScriptingRuntime/InternalCalls.h"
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

constexpr int32_t kControl = static_cast<int32_t>(EventModifiers::Control);
constexpr int32_t kShift = static_cast<int32_t>(EventModifiers::Shift);
constexpr int32_t kCapsLock = static_cast<int32_t>(EventModifiers::CapsLock);
constexpr int32_t kKeyCodeA = 97;

InputEvent& RecordOf(Event* event)
{
    return *static_cast<InputEvent*>(event->m_Ptr);
}

std::string Text(Managed::StringObject* text)
{
    return Managed::StringToUTF8(text);
}

class EventApiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        static const bool ready = [] {
            EnsureBridgeEngineClasses();
            RegisterScriptApiClasses();
            return true;
        }();
        (void)ready;
        RegisterEventInternalCalls();
        GetInputEventQueue().Clear();
    }
    void TearDown() override { GetInputEventQueue().Clear(); }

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
};

TEST_F(EventApiTest, ANewEventReadsItsOwnIgnoredRecord)
{
    Event* event = Event::New();
    ASSERT_NE(event->m_Ptr, nullptr);
    EXPECT_EQ(event->get_rawType(), static_cast<int32_t>(EventType::Ignore));
    EXPECT_EQ(Text(event->get_commandName()), "");
    RecordOf(event).SetCommandName("Copy");
    EXPECT_EQ(Text(event->get_commandName()), "Copy");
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
    EXPECT_EQ(event->get_rawType(), static_cast<int32_t>(EventType::Used));
}

TEST_F(EventApiTest, PopEventOnAnEmptyQueueAnswersFalseAndLeavesTheRecord)
{
    Event* event = Key(static_cast<int32_t>(EventType::KeyDown), kKeyCodeA, u'a', kShift);
    EXPECT_FALSE(Event::PopEvent(event));
    EXPECT_EQ(event->get_rawType(), static_cast<int32_t>(EventType::KeyDown));
    EXPECT_EQ(event->get_keyCode(), kKeyCodeA);
    EXPECT_EQ(event->get_character(), u'a');
    EXPECT_EQ(event->get_modifiers(), kShift);

    // With one queued, the record takes it and the queue is empty after.
    InputEvent queued;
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
    auto* cleanup = ResolveInternalCall<void(ScriptingObjectPtr)>("OrvexEngine.Event::Cleanup");
    cleanup(event);
    EXPECT_EQ(event->m_Ptr, nullptr);
    // A second cleanup (the finalizer after an explicit one) and an Init on null do nothing.
    cleanup(event);
    ResolveInternalCall<void(ScriptingObjectPtr)>("OrvexEngine.Event::Init")(nullptr);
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

// The text forms' names: the upper-case ones, the bit set's flags in value order, numbers for
// values without a name.
struct EventNameCase
{
    const char* kind;
    int32_t value;
    const char* name;
};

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
