// Input, Touch and TouchScreenKeyboard as scripts call them: recorded touches go through the touch
// table and the frame's input step (the touch-to-mouse update included) and are read back through
// the wrappers' slots; the keyboard's members drive the shell's keyboard.

#include "Runtime/Mono/tests/BridgeTestEnvironment.h"

#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/UIKit/X11Window.h"
#include "Runtime/IosPlayerGlue/PlayerInterface.h"
#include "Runtime/IosPlayerGlue/TouchScreenKeyboard.h"
#include "Runtime/IosPlayerGlue/tests/KeyboardTestSupport.h"
#include "Runtime/IosPlayerGlue/tests/TouchTestSupport.h"
#include "Runtime/Mono/ScriptingRuntime/InternalCalls.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/PlayerAndLoading/InputManager.h"
#include "ScriptApi/Application.h"
#include "ScriptApi/CoreServicesInternalCalls.h"
#include "ScriptApi/Input.h"
#include "ScriptApi/Internal/ProtectedFinalizer.h"
#include "ScriptApi/InternalCallSlot.h"
#include "ScriptApi/ScriptApiClasses.h"
#include "ScriptApi/TouchScreenKeyboard.h"
#include "ScriptApi/tests/InternalCallTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using OrvexEngine::Input;
using OrvexEngine::KeyCode;
using OrvexEngine::TouchPhase;

namespace
{
// The touch table's fixture (a 320 x 480 point view on a 640 x 960 pixel screen) with an input
// manager and the input natives; Frame() is one player frame's input: the previous frame's end,
// then the input step.
class InputApiTest : public TouchTest
{
protected:
    // Puts this fixture's own InputManager into the global manager slot, where the natives look it
    // up, and remembers the previous occupant for TearDown.
    void SetUp() override
    {
        TouchTest::SetUp();
        RegisterScriptApiClasses();
        RegisterInputInternalCalls();
        m_Input = std::make_unique<InputManager>(kMemBaseObject, kCreateObjectDefault);
        m_PreviousInput = ManagerPtrByIndex(kManagerIndexInputManager);
        SetManagerPtrByIndex(kManagerIndexInputManager, m_Input.get());
    }

    void TearDown() override
    {
        // The slot gets its old pointer back before the manager is destroyed, so it never refers
        // to a freed object.
        SetManagerPtrByIndex(kManagerIndexInputManager, m_PreviousInput);
        m_Input.reset();
        TouchTest::TearDown();
    }

    // Tests record touches first and then call this. The clearing has to precede
    // UpdateTouchPhases: that step produces the new presses and releases, and clearing afterwards
    // would wipe them before a test could read them.
    void Frame()
    {
        m_Input->ClearFrameInput();
        GetInputEventQueue().Clear();
        UpdateTouchPhases();
    }

    // x and y come out of a scaling and are compared with float tolerance; z must be exactly 0.
    static void ExpectMouseAt(float x, float y)
    {
        const OrvexEngine::Vector3 position = Input::get_mousePosition();
        EXPECT_FLOAT_EQ(x, position.x);
        EXPECT_FLOAT_EQ(y, position.y);
        EXPECT_EQ(0.0f, position.z);
    }

    std::unique_ptr<InputManager> m_Input;
    Object* m_PreviousInput = nullptr;
};

TEST_F(InputApiTest, ATapWithinOneFrameReadsBeganThenEnded)
{
    // Both events arrive before the frame's input step, yet neither may be lost: the first frame
    // reports Began with the button going down, and the second reports Ended with it going up.
    Began(0, 100.0f, 120.0f);
    Ended(0);
    Frame();
    ASSERT_EQ(1, Input::get_touchCount());
    OrvexEngine::Touch touch = Input::GetTouch(0);
    EXPECT_EQ(TouchPhase::Began, touch.get_phase());
    EXPECT_EQ(0, touch.get_fingerId());
    // Points to pixels, y up: (100 / 320 * 640, (1 - 120 / 480) * 960).
    EXPECT_FLOAT_EQ(200.0f, touch.get_position().x);
    EXPECT_FLOAT_EQ(720.0f, touch.get_position().y);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));

    Frame();
    ASSERT_EQ(1, Input::get_touchCount());
    EXPECT_EQ(TouchPhase::Ended, Input::GetTouch(0).get_phase());
    EXPECT_TRUE(Input::GetMouseButtonUp(0));

    // The ended touch still counted during its Ended frame; it leaves the table only with this
    // one.
    Frame();
    EXPECT_EQ(0, Input::get_touchCount());
}

// The first finger holds button 0 and the second adds button 1 without pressing button 0 again.
// The mouse goes to the average of the two pixel positions: x is (100 + 300) / 2 = 200 and y is
// (760 + 360) / 2 = 560.
TEST_F(InputApiTest, TwoFingersHoldButtonOneAtTheirMidpoint)
{
    Began(0, 50.0f, 100.0f);
    Frame();
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_FALSE(Input::GetMouseButton(1));

    Began(1, 150.0f, 300.0f);
    Frame();
    EXPECT_EQ(2, Input::get_touchCount());
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButton(1));
    EXPECT_TRUE(Input::GetMouseButtonDown(1));
    EXPECT_FALSE(Input::GetMouseButton(2));
    // (100, 760) and (300, 360).
    ExpectMouseAt(200.0f, 560.0f);

    // With no new events the second button stays held, but its went-down flag lasts a single
    // frame.
    Frame();
    EXPECT_TRUE(Input::GetMouseButton(1));
    EXPECT_FALSE(Input::GetMouseButtonDown(1));
}

TEST_F(InputApiTest, AfterTheLastLiftTheMouseStaysWhereItWas)
{
    Began(0, 50.0f, 100.0f);
    Frame();
    // In pixels the new point is (60 / 320 * 640, (1 - 120 / 480) * 960) = (120, 720), the
    // position every later check expects.
    Moved(0, 60.0f, 120.0f);
    Frame();
    ExpectMouseAt(120.0f, 720.0f);
    Ended(0);
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(Input::GetMouseButton(0));
    ExpectMouseAt(120.0f, 720.0f);

    // The touch is gone now and so is the went-up flag, but the mouse keeps its last position
    // instead of returning to the origin.
    Frame();
    EXPECT_EQ(0, Input::get_touchCount());
    EXPECT_FALSE(Input::GetMouseButtonUp(0));
    ExpectMouseAt(120.0f, 720.0f);
    EXPECT_EQ(0.0f, Input::get_mouseScrollDelta().x);
    EXPECT_EQ(0.0f, Input::get_mouseScrollDelta().y);
}

// Index 0 is already out of bounds when the table is empty, so scripts have to check the touch
// count first.
TEST_F(InputApiTest, GetTouchWithoutATouchRaises)
{
    Frame();
    EXPECT_EQ(0, Input::get_touchCount());
    const Raised r = CatchRaise([] { Input::GetTouch(0); });
    EXPECT_TRUE(r.raised);
    EXPECT_EQ("ArgumentException", r.className);
    EXPECT_EQ("Index out of bounds.", r.message);
}

// Each call with what it must give: false without a raise, or the exception's message.
struct CheckedCallCase
{
    // Printed with a failing check, since the loop below shares its assertions between all cases.
    const char* name;
    std::function<bool()> call;
    const char* message; // null: no raise, the call answers false
};

// The cases sit on both sides of each limit: key codes 0 to 569 and buttons 0 to 6 are accepted,
// while 570, 7 and -1 raise. Nothing is pressed in this test, so each accepted call answers false.
TEST_F(InputApiTest, KeyCodesAndButtonsOutsideTheirRangesRaise)
{
    const CheckedCallCase cases[] = {
        {"GetKeyDown(None)", [] { return Input::GetKeyDown(KeyCode::None); }, nullptr},
        {"GetKeyDown(569)", [] { return Input::GetKeyDown(KeyCode(569)); }, nullptr},
        {"GetKeyDown(570)", [] { return Input::GetKeyDown(KeyCode(570)); }, "Invalid KeyCode enum."},
        {"GetKeyDown(-1)", [] { return Input::GetKeyDown(KeyCode(-1)); }, "Invalid KeyCode enum."},
        {"GetMouseButton(6)", [] { return Input::GetMouseButton(6); }, nullptr},
        {"GetMouseButton(7)", [] { return Input::GetMouseButton(7); }, "Invalid mouse button index."},
        {"GetMouseButton(-1)", [] { return Input::GetMouseButton(-1); }, "Invalid mouse button index."},
        {"GetMouseButtonDown(7)", [] { return Input::GetMouseButtonDown(7); }, "Invalid mouse button index."},
        {"GetMouseButtonUp(-1)", [] { return Input::GetMouseButtonUp(-1); }, "Invalid mouse button index."},
    };
    for (const CheckedCallCase& c : cases)
    {
        // Starts as true so that a false afterwards must have come from the call itself.
        bool answer = true;
        const Raised r = CatchRaise([&] { answer = c.call(); });
        if (c.message == nullptr)
        {
            EXPECT_FALSE(r.raised) << c.name << ": " << r.message;
            EXPECT_FALSE(answer) << c.name;
        }
        else
        {
            EXPECT_EQ("ArgumentException", r.className) << c.name;
            EXPECT_EQ(c.message, r.message) << c.name;
        }
    }
}

TEST_F(InputApiTest, TheDeskWindowsArrowKeysGoDownForOneFrame)
{
    struct ArrowCase
    {
        UIKit::SwipeDirection direction;
        KeyCode key;
    };
    const ArrowCase arrows[] = {{UIKit::SwipeDirection::kLeft, KeyCode::LeftArrow},
                                {UIKit::SwipeDirection::kRight, KeyCode::RightArrow},
                                {UIKit::SwipeDirection::kUp, KeyCode::UpArrow},
                                {UIKit::SwipeDirection::kDown, KeyCode::DownArrow}};
    for (const ArrowCase& arrow : arrows)
    {
        // Ends the previous arrow's frame, so each direction starts with no went-down flags.
        Frame();
        // The press takes effect at once and is read without a Frame() in between; calling one
        // here would clear the flag before the check.
        PlayerDeskArrowKey(arrow.direction, true);
        // Looks at all four keys, so a direction that also pressed a neighbour's key would be
        // caught.
        for (const ArrowCase& other : arrows)
            EXPECT_EQ(other.key == arrow.key, Input::GetKeyDown(other.key)) << int(arrow.key) << " " << int(other.key);
        // The key is still held here. Only its went-down flag ends with the frame.
        Frame();
        EXPECT_FALSE(Input::GetKeyDown(arrow.key)) << int(arrow.key);
        // Held keys repeat their presses: no second went-down frame.
        PlayerDeskArrowKey(arrow.direction, true);
        EXPECT_FALSE(Input::GetKeyDown(arrow.key)) << int(arrow.key);
        // Without this release the key would stay held beyond its own turn in the loop.
        PlayerDeskArrowKey(arrow.direction, false);
        Frame();
    }
}

TEST_F(InputApiTest, AxesCompositionAndMultiTouchReachTheManagerAndTheView)
{
    // Two axes of one name: the larger magnitude wins, the first on a tie; other names give 0.
    std::vector<InputAxis>& axes = m_Input->GetAxes();
    // Removes whatever axes the manager already has, so only the three added below can answer.
    axes.clear();
    // Traced in order: 0.5 is taken first, -0.75 replaces it because its magnitude is larger, and
    // 0.75 only ties, so -0.75 stays.
    for (float raw : {0.5f, -0.75f, 0.75f})
    {
        InputAxis axis;
        axis.SetKeyAxis("Dup", 0, 0, 0, 0);
        axis.rawValue = raw;
        axes.push_back(axis);
    }
    EXPECT_EQ(-0.75f, Input::GetAxisRaw(Managed::StringNew("Dup")));
    // Axis names are case-sensitive: "dup" matches none of the axes named "Dup".
    EXPECT_EQ(0.0f, Input::GetAxisRaw(Managed::StringNew("dup")));
    EXPECT_FALSE(Input::GetButtonDown(Managed::StringNew("Nothing")));

    Input::set_imeCompositionMode(OrvexEngine::IMECompositionMode::Off);
    EXPECT_EQ(2, m_Input->GetIMECompositionMode());
    Input::set_compositionCursorPos(OrvexEngine::Vector2(3.0f, 4.0f));
    EXPECT_EQ(3.0f, m_Input->GetCompositionCursorPos().x);
    EXPECT_EQ(4.0f, m_Input->GetCompositionCursorPos().y);
    // Set on the manager directly, since this check is about the script reading the string back.
    m_Input->SetCompositionString("kana");
    EXPECT_EQ("kana", Managed::StringToUTF8(Input::get_compositionString()));

    Input::set_multiTouchEnabled(true);
    EXPECT_TRUE(m_MainView.MultipleTouchEnabled());
    Input::set_multiTouchEnabled(false);
    EXPECT_FALSE(m_MainView.MultipleTouchEnabled());
}

TEST_F(InputApiTest, MousePresentAndTouchSupportedAreFixed)
{
    EXPECT_FALSE(Input::get_mousePresent());
    EXPECT_TRUE(Input::get_touchSupported());
}

// --- The on-screen keyboard.

InternalCallSlotBase* FindInputTestSlot(const char* text)
{
    // Walks the linked list of slots and compares the whole text, so a caller must give the full
    // signature, such as "OrvexEngine.Application::get_platform()". No match gives null, which
    // callers assert against.
    for (InternalCallSlotBase* slot = InternalCallSlotBase::First(); slot != nullptr; slot = slot->Next())
        if (std::strcmp(slot->GetText(), text) == 0)
            return slot;
    return nullptr;
}

// A slot holds a plain function pointer, which cannot carry a captured value, so the platform to
// report is passed through this global.
int32_t g_KeyboardTestPlatform = 8;
int32_t KeyboardTestPlatform()
{
    return g_KeyboardTestPlatform;
}

// Takes the place of the native Destroy in one test, to make Finalize meet an exception partway.
void RaisingKeyboardDestroy(ScriptingObjectPtr)
{
    Managed::RaiseFromName("System", "InvalidOperationException", "destroy failed");
}

class KeyboardApiTest : public KeyboardTest
{
protected:
    void SetUp() override
    {
        KeyboardTest::SetUp();
        RegisterScriptApiClasses();
        RegisterTouchScreenKeyboardInternalCalls();
    }

    static std::string Text(Managed::StringObject* s) { return Managed::StringToUTF8(s); }
    static Managed::StringObject* S(const char* s) { return Managed::StringNew(s); }
    // Gives the native record behind a wrapper so that tests can read the options it was opened
    // with. After Finalize the pointer is null, and so is this result.
    static const NativeTouchScreenKeyboard* Native(OrvexEngine::TouchScreenKeyboard* keyboard)
    {
        return static_cast<const NativeTouchScreenKeyboard*>(keyboard->m_Ptr);
    }
};

// Each overload passes on what it was given and defaults the rest: four arguments leave secure and
// alert false and the placeholder empty, five add secure, and seven add alert and the placeholder.
TEST_F(KeyboardApiTest, TheShortOpensFillInTheRest)
{
    using OrvexEngine::TouchScreenKeyboard;
    using OrvexEngine::TouchScreenKeyboardType;
    TouchScreenKeyboard* four = TouchScreenKeyboard::Open(S("a"), TouchScreenKeyboardType::URL, true, true);
    ASSERT_NE(nullptr, Native(four));
    // URL must reach the native record as 3.
    EXPECT_EQ(3, Native(four)->keyboardType);
    EXPECT_TRUE(Native(four)->autocorrection);
    EXPECT_TRUE(Native(four)->multiline);
    EXPECT_FALSE(Native(four)->secure);
    EXPECT_FALSE(Native(four)->alert);
    EXPECT_EQ("", Native(four)->placeholder);

    TouchScreenKeyboard* five = TouchScreenKeyboard::Open(S("b"), TouchScreenKeyboardType::Default, false, false, true);
    EXPECT_TRUE(Native(five)->secure);
    EXPECT_FALSE(Native(five)->alert);
    EXPECT_FALSE(Native(five)->autocorrection);

    TouchScreenKeyboard* seven =
        TouchScreenKeyboard::Open(S("c"), TouchScreenKeyboardType::EmailAddress, false, false, false, true, S("hint"));
    EXPECT_TRUE(Native(seven)->alert);
    EXPECT_EQ("hint", Native(seven)->placeholder);
    // The test finalizes its wrappers by hand, which frees their native records.
    for (TouchScreenKeyboard* keyboard : {four, five, seven})
        keyboard->Finalize();
}

TEST_F(KeyboardApiTest, MembersDriveTheShellsKeyboardUntilFinalized)
{
    using OrvexEngine::TouchScreenKeyboard;
    TouchScreenKeyboard* keyboard =
        TouchScreenKeyboard::Open(S("start"), OrvexEngine::TouchScreenKeyboardType::Default, false, false);
    // Showing and hiding take effect only once Settle() has run, so each open or set_active is
    // followed by it before the active state is read. Text changes can be read back straight away.
    Settle();
    EXPECT_TRUE(keyboard->get_active());
    EXPECT_FALSE(keyboard->get_done());
    EXPECT_FALSE(keyboard->get_wasCanceled());
    EXPECT_EQ("start", Text(keyboard->get_text()));
    keyboard->set_text(S("typed"));
    EXPECT_EQ("typed", Text(keyboard->get_text()));
    keyboard->set_active(false);
    Settle();
    EXPECT_FALSE(keyboard->get_active());
    keyboard->set_active(true);
    Settle();
    EXPECT_TRUE(keyboard->get_active());

    // The count is kept across tests, so only the difference around the Finalize call has meaning.
    const long rootFinalizers = OrvexEngine::RootObjectFinalizersRun();
    keyboard->Finalize();
    EXPECT_EQ(rootFinalizers + 1, OrvexEngine::RootObjectFinalizersRun());
    EXPECT_EQ(nullptr, keyboard->m_Ptr);
    // Without its record: empty answers, setters that do nothing, a second finalize harmless.
    KeyboardSetText("shown");
    // The shell's keyboard holds "shown" at this point, so the empty answer shows that a finalized
    // wrapper no longer reads from it.
    EXPECT_EQ("", Text(keyboard->get_text()));
    EXPECT_FALSE(keyboard->get_active());
    EXPECT_FALSE(keyboard->get_done());
    EXPECT_FALSE(keyboard->get_wasCanceled());
    keyboard->set_text(S("ignored"));
    keyboard->set_active(false);
    Settle();
    // Asked of the shell directly: neither the "ignored" text nor the request to hide got through
    // the finalized wrapper.
    EXPECT_EQ("shown", KeyboardGetText());
    EXPECT_TRUE(KeyboardIsActive());
    keyboard->Finalize();
}

TEST_F(KeyboardApiTest, ANegativeTypeOverflowsAndMakesNoKeyboard)
{
    // Allocated and constructed in separate steps, unlike Open, so the test still holds the object
    // after the constructor raises and can look at its m_Ptr.
    auto* keyboard = static_cast<OrvexEngine::TouchScreenKeyboard*>(
        Managed::ObjectNew(Managed::ClassOf<OrvexEngine::TouchScreenKeyboard>()));
    const Raised r = CatchRaise([&] {
        keyboard->Construct(S("x"), OrvexEngine::TouchScreenKeyboardType(-1), false, false, false, false, S(""));
    });
    EXPECT_EQ("OverflowException", r.className);
    EXPECT_EQ(nullptr, keyboard->m_Ptr);
    // The raise has to come before the shell is involved: neither a native record nor a keyboard
    // delegate may exist afterwards.
    EXPECT_EQ(nullptr, KeyboardDelegate::ExistingInstance());
}

TEST_F(KeyboardApiTest, ADestroyThatRaisesStillRunsTheRootFinalizer)
{
    auto* keyboard = OrvexEngine::TouchScreenKeyboard::Open(S(""), OrvexEngine::TouchScreenKeyboardType::Default,
                                                            false, false);
    InternalCallSlotBase* destroy = FindInputTestSlot("OrvexEngine.TouchScreenKeyboard::Destroy()");
    ASSERT_NE(nullptr, destroy);
    keyboard->Finalize(); // resolves the slot; frees the record
    // The exchange hands back the real function, which is kept so that it can be restored after
    // the call.
    const InternalCallFunction real = destroy->Exchange(reinterpret_cast<InternalCallFunction>(&RaisingKeyboardDestroy));
    const long rootFinalizers = OrvexEngine::RootObjectFinalizersRun();
    // Finalize calls Destroy even though the record is already gone, so this second call reaches
    // the raising function.
    const Raised r = CatchRaise([&] { keyboard->Finalize(); });
    destroy->Exchange(real);
    EXPECT_EQ("InvalidOperationException", r.className);
    // The count still rises by one although Destroy raised, and the exception itself also reaches
    // the caller.
    EXPECT_EQ(rootFinalizers + 1, OrvexEngine::RootObjectFinalizersRun());
}

TEST_F(KeyboardApiTest, IsSupportedOnThePhoneAndTabletPlayersOnly)
{
    RegisterApplicationInternalCalls();
    InternalCallSlotBase* platform = FindInputTestSlot("OrvexEngine.Application::get_platform()");
    ASSERT_NE(nullptr, platform);
    (void)OrvexEngine::Application::get_platform(); // resolves the slot
    // From here until the slot is restored, get_isSupported sees whatever platform number the
    // global holds.
    const InternalCallFunction real = platform->Exchange(reinterpret_cast<InternalCallFunction>(&KeyboardTestPlatform));
    for (int32_t value : {8, 11, 21, 22, 23, 26})
    {
        g_KeyboardTestPlatform = value;
        EXPECT_TRUE(OrvexEngine::TouchScreenKeyboard::get_isSupported()) << value;
    }
    // Includes direct neighbours of the supported numbers, such as 7 and 9 around 8, or 20 and 24
    // around 21 to 23, so a check written as too wide a range would fail.
    for (int32_t value : {0, 1, 2, 7, 9, 13, 17, 18, 19, 20, 24, 25, 27, 28})
    {
        g_KeyboardTestPlatform = value;
        EXPECT_FALSE(OrvexEngine::TouchScreenKeyboard::get_isSupported()) << value;
    }
    // The slot outlives the test, so leaving the replacement in place would give later tests a
    // false platform.
    platform->Exchange(real);
    EXPECT_TRUE(OrvexEngine::TouchScreenKeyboard::get_isSupported()); // this player is 8
}
} // namespace
