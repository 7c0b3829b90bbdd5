// The input manager: key names, key transitions, axis evaluation and its readers.

#include "Runtime/PlayerAndLoading/InputManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
// In seconds. At the default rate of 3 per second a button axis moves by 0.3 each frame, the step
// behind most expected values below.
constexpr float kFrame = 0.1f;

// Every test gets a new manager with the default axes, so changes to an axis do not reach the next
// test.
class InputManagerTest : public ::testing::Test
{
protected:
    void SetUp() override { m_Input = std::make_unique<InputManager>(kMemBaseObject, kCreateObjectDefault); }

    // Returns a reference into the axis list, which is valid only until the list is resized or
    // reset.
    InputAxis& Axis(size_t index) { return m_Input->GetAxes()[index]; }
    // Keyboard, mouse and joystick buttons share one range of codes, so this one setter can press
    // any named key. A misspelt name becomes code 0 and presses nothing.
    void Key(const char* name, bool down) { m_Input->SetJoystickState(StringToKey(name), down); }
    // One frame as the player loop runs it: evaluate, (scripts read), clear.
    void Frame()
    {
        // Evaluation comes first because it uses the presses and releases that the clear removes.
        // Tests that look at those after evaluation call the two steps separately.
        m_Input->ProcessInputWithDeltaTime(kFrame);
        m_Input->ClearFrameInput();
    }

    std::unique_ptr<InputManager> m_Input;
};
} // namespace

TEST(InputKeyNamesTest, TheTableNamesFixedKeysAndEveryJoystickButton)
{
    EXPECT_EQ(478, KeyNameCount());
    // Samples both ends of each range and the codes around gaps. Numbered names are computed from
    // a base: "world 95" is 160 + 95 = 255, and "joystick 2 button 2" is 350 + 20 * 1 + 2 = 372.
    // Codes 330 to 349 are the buttons without a joystick number.
    static const struct
    {
        int32_t code;
        const char* name;
    } kNamed[] = {
        {8, "backspace"},
        {13, "return"},
        {32, "space"},
        {33, "!"},
        {34, "\""},
        {36, "$"},
        {38, "&"},
        {48, "0"},
        {64, "@"},
        {91, "["},
        {92, "\\"},
        {96, "`"},
        {97, "a"},
        {122, "z"},
        {127, "delete"},
        {160, "world 0"},
        {255, "world 95"},
        {256, "[0]"},
        {265, "[9]"},
        {266, "[.]"},
        {271, "enter"},
        {272, "equals"},
        {274, "down"},
        {281, "page down"},
        {282, "f1"},
        {296, "f15"},
        {300, "numlock"},
        {308, "left alt"},
        {310, "left cmd"},
        {322, "undo"},
        {323, "mouse 0"},
        {329, "mouse 6"},
        {330, "joystick button 0"},
        {349, "joystick button 19"},
        {350, "joystick 1 button 0"},
        {372, "joystick 2 button 2"},
        {569, "joystick 11 button 19"},
    };
    for (const auto& key : kNamed)
    {
        SCOPED_TRACE(key.code);
        EXPECT_EQ(key.name, KeyToString(key.code));
        EXPECT_EQ(key.code, StringToKey(key.name));
    }
    // Codes without a name: 0, gaps inside the range such as the capital letters 65 and 90, and
    // the values just outside it, -1 and 570.
    for (int32_t code : {0, 7, 10, 37, 65, 90, 123, 128, 159, 297, 299, 570, -1})
    {
        SCOPED_TRACE(code);
        EXPECT_EQ("", KeyToString(code));
    }
    // Names are exact: no upper case, no padding; the empty name is no key.
    for (const char* name : {"A", "Space", " space", "", "joystick 12 button 0", "mouse 7"})
        EXPECT_EQ(0, StringToKey(name)) << name;
    // Every name leads back to its own code.
    for (int32_t code = 0; code < kKeyCodeCount; ++code)
    {
        // Covers the codes the table above leaves out. If two codes shared a name, one of them
        // would come back as the other and fail.
        const std::string name = KeyToString(code);
        if (!name.empty())
        {
            EXPECT_EQ(code, StringToKey(name)) << name;
        }
    }
}

TEST(InputKeyNamesTest, TheClassCallbacksRebuildTheTables)
{
    // Drops any tables left by earlier lookups, so that the next call has to build them.
    InputManager::CleanupClass();
    InputManager::InitializeClass();
    InputManager::InitializeClass(); // a second initialisation keeps the one table
    EXPECT_EQ(478, KeyNameCount());
    // Removed once more so that the lookup below starts without tables.
    InputManager::CleanupClass();
    // A lookup without the tables builds them rather than failing.
    EXPECT_EQ(372, StringToKey("joystick 2 button 2"));
}

TEST_F(InputManagerTest, ANewManagerHoldsTheEighteenDefaultAxes)
{
    // Type 0 is a button axis, 1 a mouse axis and 2 a joystick axis. Names repeat on purpose:
    // "Horizontal" is entry 0 for keys and entry 9 for the joystick, and the readers combine them.
    // The order matters to the other tests, which pick axes by index.
    static const struct
    {
        const char* name;
        int32_t type;
        const char* positive;
        const char* negative;
        const char* altPositive;
        const char* altNegative;
        float gravity;
        float dead;
        float sensitivity;
        bool snap;
        bool invert;
        int32_t axis;
    } kDefaults[] = {
        {"Horizontal", 0, "right", "left", "d", "a", 3, 0.001f, 3, true, false, 0},
        {"Vertical", 0, "up", "down", "w", "s", 3, 0.001f, 3, true, false, 0},
        {"Fire1", 0, "left ctrl", "", "mouse 0", "", 1000, 0.001f, 1000, false, false, 0},
        {"Fire2", 0, "left alt", "", "mouse 1", "", 1000, 0.001f, 1000, false, false, 0},
        {"Fire3", 0, "left cmd", "", "mouse 2", "", 1000, 0.001f, 1000, false, false, 0},
        {"Jump", 0, "space", "", "", "", 1000, 0.001f, 1000, false, false, 0},
        {"Mouse X", 1, "", "", "", "", 0, 0, 0.1f, false, false, 0},
        {"Mouse Y", 1, "", "", "", "", 0, 0, 0.1f, false, false, 1},
        {"Mouse ScrollWheel", 1, "", "", "", "", 0, 0, 0.1f, false, false, 2},
        {"Horizontal", 2, "", "", "", "", 0, 0.19f, 1, false, false, 0},
        {"Vertical", 2, "", "", "", "", 0, 0.19f, 1, false, true, 1},
        {"Fire1", 0, "joystick button 0", "", "", "", 1000, 0.001f, 1000, false, false, 0},
        {"Fire2", 0, "joystick button 1", "", "", "", 1000, 0.001f, 1000, false, false, 0},
        {"Fire3", 0, "joystick button 2", "", "", "", 1000, 0.001f, 1000, false, false, 0},
        {"Jump", 0, "joystick button 3", "", "", "", 1000, 0.001f, 1000, false, false, 0},
        {"Submit", 0, "return", "", "joystick button 0", "", 1000, 0.001f, 1000, false, false, 0},
        {"Submit", 0, "enter", "", "space", "", 1000, 0.001f, 1000, false, false, 0},
        {"Cancel", 0, "escape", "", "joystick button 1", "", 1000, 0.001f, 1000, false, false, 0},
    };
    ASSERT_EQ(18u, m_Input->GetAxes().size());
    for (size_t i = 0; i < 18; ++i)
    {
        SCOPED_TRACE(i);
        const auto& want = kDefaults[i];
        const InputAxis& axis = Axis(i);
        EXPECT_EQ(want.name, axis.m_Name);
        EXPECT_EQ(want.type, axis.type);
        // Key names are compared as codes; an empty name stands for code 0, which means no key.
        EXPECT_EQ(StringToKey(want.positive), axis.positiveKey);
        EXPECT_EQ(StringToKey(want.negative), axis.negativeKey);
        EXPECT_EQ(StringToKey(want.altPositive), axis.altPositiveKey);
        EXPECT_EQ(StringToKey(want.altNegative), axis.altNegativeKey);
        // Exact comparison is right here, since the defaults are plain constants with no
        // arithmetic behind them.
        EXPECT_EQ(want.gravity, axis.gravity);
        EXPECT_EQ(want.dead, axis.dead);
        EXPECT_EQ(want.sensitivity, axis.sensitivity);
        EXPECT_EQ(want.snap, axis.snap);
        EXPECT_EQ(want.invert, axis.invert);
        EXPECT_EQ(want.axis, axis.axis);
        EXPECT_EQ(0, axis.joyNum);
        EXPECT_TRUE(axis.descriptiveName.empty() && axis.descriptiveNegativeName.empty());
    }
    EXPECT_TRUE(m_Input->GetMouseFromTouches());
    EXPECT_FALSE(m_Input->GetQuitRequested());
    EXPECT_EQ(Vector2f(0.0f, 0.0f), m_Input->GetMousePosition());
}

TEST_F(InputManagerTest, ResetRestoresTheDefaultsAndEmptiesTheComposition)
{
    // Shrinking the list first shows that Reset replaces it; appending the defaults would leave 20
    // axes.
    m_Input->GetAxes().resize(2);
    m_Input->SetCompositionString("ka");
    m_Input->Reset();
    EXPECT_EQ(18u, m_Input->GetAxes().size());
    EXPECT_EQ("Cancel", Axis(17).m_Name);
    EXPECT_TRUE(m_Input->GetCompositionString().empty());
}

TEST_F(InputManagerTest, KeyTransitionsFillTheThreeSets)
{
    const int32_t space = StringToKey("space");
    m_Input->SetJoystickState(space, true);
    m_Input->SetJoystickState(space, true); // a repeat while held is no second press
    EXPECT_TRUE(m_Input->GetKey(space));
    EXPECT_TRUE(m_Input->GetKeyDown(space));
    EXPECT_FALSE(m_Input->GetKeyUp(space));
    Frame();
    EXPECT_TRUE(m_Input->GetKey(space)); // held survives the frame's end
    EXPECT_FALSE(m_Input->GetKeyDown(space));
    // The key is still held from the previous frame, so pressing it again does not count as a new
    // press.
    m_Input->SetJoystickState(space, true);
    EXPECT_FALSE(m_Input->GetKeyDown(space));
    m_Input->SetJoystickState(space, false);
    // A release leaves the held set at once, while the release itself stays visible until the
    // frame is cleared.
    EXPECT_FALSE(m_Input->GetKey(space));
    EXPECT_TRUE(m_Input->GetKeyUp(space));
    Frame();
    m_Input->SetJoystickState(space, false); // up for a key that is not held changes nothing
    EXPECT_FALSE(m_Input->GetKeyUp(space));

    // Codes outside the space are ignored; readers answer false outside 1..569 and 0..6.
    for (int32_t code : {-1, 570, 100000})
    {
        // The setter must ignore such a code and the three readers must answer false for it.
        m_Input->SetJoystickState(code, true);
        EXPECT_FALSE(m_Input->GetKey(code) || m_Input->GetKeyDown(code) || m_Input->GetKeyUp(code)) << code;
    }
    m_Input->SetJoystickState(0, true);
    EXPECT_FALSE(m_Input->GetKey(0) || m_Input->GetKeyDown(0));
    // "Jump" has code 0 in its unused key slots, so it would fire here if code 0 counted as a key.
    EXPECT_FALSE(m_Input->GetButtonDown("Jump")); // code 0 is no key for the axes either
    // Mouse button n has code 323 + n, so button 7 would land on 330, which is "joystick button
    // 0". The range check on the button number prevents that.
    m_Input->SetMouseButtonState(7, true);
    for (int button : {-1, 7})
        EXPECT_FALSE(m_Input->GetMouseButton(button) || m_Input->GetMouseButtonDown(button) ||
                     m_Input->GetMouseButtonUp(button));
    // The set is stored in 32-bit words. With 570 codes the last word starts at bit 544, and
    // shifting it by 570 % 32 = 26 leaves just the unused bits 570 to 575.
    EXPECT_EQ(0u, m_Input->GetKeyHeldSet().back() >> (kKeyCodeCount % 32)); // bits above 569 stay 0
}

TEST_F(InputManagerTest, APressAndReleaseInOneFrameCountsForThatFrame)
{
    // Both transitions arrive before the evaluation, so the button is no longer held when the
    // frame is evaluated. The readers must still report it as down, held and released for this
    // frame, or a quick click would be lost.
    m_Input->SetMouseButtonState(0, true);
    m_Input->SetMouseButtonState(0, false);
    Key("right", true);
    Key("right", false);
    // Evaluated without clearing, as the checks below need the frame's presses and releases.
    m_Input->ProcessInputWithDeltaTime(kFrame);
    EXPECT_TRUE(m_Input->GetButtonDown("Fire1"));
    EXPECT_TRUE(m_Input->GetButton("Fire1"));
    EXPECT_TRUE(m_Input->GetMouseButton(0));
    EXPECT_TRUE(m_Input->GetMouseButtonDown(0));
    EXPECT_TRUE(m_Input->GetMouseButtonUp(0));
    EXPECT_TRUE(m_Input->GetButtonUp("Fire1"));
    // The axis moved as if "right" had been held for the frame.
    EXPECT_FLOAT_EQ(3.0f * kFrame, Axis(0).value);
    EXPECT_EQ(1.0f, m_Input->GetAxisRaw("Horizontal"));
    m_Input->ClearFrameInput();
    // Once the frame is cleared, nothing keeps the short press alive.
    EXPECT_FALSE(m_Input->GetButtonDown("Fire1") || m_Input->GetMouseButton(0) ||
                 m_Input->GetMouseButtonUp(0));
}

TEST_F(InputManagerTest, HorizontalRampsSnapsAndSettlesAtExactlyZero)
{
    InputAxis& horizontal = Axis(0);
    Key("right", true);
    for (int frame = 1; frame <= 3; ++frame)
    {
        Frame();
        EXPECT_EQ(1.0f, horizontal.rawValue);
        // The value climbs through 0.3, 0.6 and 0.9. The tolerance allows for rounding in the
        // repeated additions, while the raw value is at 1 from the first frame.
        EXPECT_NEAR(3.0f * kFrame * float(frame), horizontal.value, 1e-5f);
    }
    // A fourth step would reach 1.2.
    Frame();
    EXPECT_EQ(1.0f, horizontal.value); // clamped
    EXPECT_EQ(1.0f, m_Input->GetAxis("Horizontal"));

    // Opposite direction with snap: straight to 0 in that frame, then toward -1.
    Key("right", false);
    // Pressed in the frame in which "right" is released, so the axis changes direction while its
    // value is still 1.
    Key("left", true);
    Frame();
    EXPECT_EQ(0.0f, horizontal.value);
    EXPECT_EQ(-1.0f, horizontal.rawValue);
    Frame();
    // With the value at 0 the ramp starts afresh at the usual step of 0.3.
    EXPECT_NEAR(-0.3f, horizontal.value, 1e-5f);

    // Both directions: raw 0, value kept.
    Key("d", true);
    // "d" is the alternative positive key, so it cancels "left" although it is a different key
    // from "right".
    Frame();
    EXPECT_EQ(0.0f, horizontal.rawValue);
    EXPECT_NEAR(-0.3f, horizontal.value, 1e-5f);

    // Released: back at 3 per second, stopping at exactly 0.
    Key("left", false);
    Key("d", false);
    Frame();
    EXPECT_EQ(0.0f, horizontal.rawValue);
    EXPECT_NEAR(-0.3f + 3.0f * kFrame, horizontal.value, 1e-5f);
    // The first released frame already brings -0.3 back to about 0. The extra frames show that the
    // value settles there and does not swing past zero.
    for (int frame = 0; frame < 3; ++frame)
        Frame();
    EXPECT_EQ(0.0f, horizontal.value);
}

TEST_F(InputManagerTest, AButtonAxisWithoutGravityKeepsItsValue)
{
    InputAxis& horizontal = Axis(0);
    // Gravity is the rate of return after release. At 0 the axis keeps the 0.3 gained in its
    // single pressed frame.
    horizontal.gravity = 0.0f;
    Key("right", true);
    Frame();
    Key("right", false);
    Frame();
    Frame();
    EXPECT_NEAR(0.3f, horizontal.value, 1e-6f);
}

TEST_F(InputManagerTest, TheJoystickDeadZone)
{
    // Inside the dead zone of 0.19 the value is 0, and the rest is stretched to the full range:
    // (0.595 - 0.19) / (1 - 0.19) = 0.405 / 0.81 = 0.5. Results beyond 1 are clamped, and the sign
    // is kept.
    static const struct
    {
        float raw;
        float value;
    } kCases[] = {{0.1f, 0.0f}, {0.19f, 0.0f},    {0.595f, 0.5f},
                  {1.5f, 1.0f}, {-0.595f, -0.5f}, {-3.0f, -1.0f}};
    // Both axes have joystick number 0 and so read the merged row, which is how a position set on
    // joystick 1 reaches them.
    InputAxis& horizontal = Axis(9); // joystick axis 0, not inverted
    InputAxis& vertical = Axis(10);  // joystick axis 1, inverted
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.raw);
        m_Input->SetJoystickPosition(1, 0, c.raw);
        m_Input->SetJoystickPosition(1, 1, c.raw);
        Frame();
        EXPECT_NEAR(c.value, horizontal.value, 1e-6f);
        // The raw value keeps the reading as it came, with neither dead zone nor clamp: 1.5 stays
        // 1.5. Inversion does apply to it, as the vertical axis shows.
        EXPECT_FLOAT_EQ(c.raw, horizontal.rawValue);
        EXPECT_NEAR(-c.value, vertical.value, 1e-6f);
        EXPECT_FLOAT_EQ(-c.raw, vertical.rawValue);
        // A joystick axis offers its value, not its raw reading, to GetAxisRaw.
        EXPECT_NEAR(-c.value, m_Input->GetAxisRaw("Vertical"), 1e-6f);
    }
}

TEST_F(InputManagerTest, JoysticksMergeIntoRowZeroByMagnitude)
{
    // The reading with the larger magnitude wins and keeps its sign. On a tie the first joystick
    // stays, so 0.5 and -0.5 merge to 0.5.
    static const struct
    {
        float first;
        float second;
        float merged;
    } kCases[] = {{0.4f, -0.7f, -0.7f}, {0.5f, -0.5f, 0.5f}, {0.0f, 0.0f, 0.0f}, {-0.2f, 0.1f, -0.2f}};
    for (const auto& c : kCases)
    {
        m_Input->SetJoystickPosition(1, 0, c.first);
        m_Input->SetJoystickPosition(2, 0, c.second);
        // Row 0 is filled during evaluation, so it has to run before the merged value is read.
        m_Input->ProcessInputWithDeltaTime(kFrame);
        EXPECT_EQ(c.merged, m_Input->GetJoystickPosition(0, 0)) << c.first << " " << c.second;
    }
    // A row or column outside the table is ignored and reads as 0.
    m_Input->SetJoystickPosition(12, 0, 1.0f);
    m_Input->SetJoystickPosition(1, 20, 1.0f);
    m_Input->SetJoystickPosition(-1, -1, 1.0f);
    EXPECT_EQ(0.0f, m_Input->GetJoystickPosition(12, 0));
    EXPECT_EQ(0.0f, m_Input->GetJoystickPosition(1, 20));
    InputAxis& axis = Axis(9);
    // A joystick number from the stored axis can lie outside the table too; the axis then reads 0.
    axis.joyNum = 40;
    m_Input->ProcessInputWithDeltaTime(kFrame);
    EXPECT_EQ(0.0f, axis.rawValue);
}

TEST_F(InputManagerTest, MouseAxesReadTheirComponent)
{
    // Selector 0 reads x, 1 reads y and 3 reads z. Everything else, including 2 and values out of
    // range, reads w.
    static const struct
    {
        int32_t axis;
        float reading;
    } kCases[] = {{0, 1.0f}, {1, 2.0f}, {3, 3.0f}, {2, 4.0f}, {7, 4.0f}, {-1, 4.0f}};
    InputAxis& mouse = Axis(6);
    for (const auto& c : kCases)
    {
        mouse.axis = c.axis;
        m_Input->SetMouseDelta(Vector4f(1.0f, 2.0f, 3.0f, 4.0f));
        m_Input->ProcessInputWithDeltaTime(kFrame);
        EXPECT_EQ(c.reading, mouse.rawValue) << c.axis;
        // The value is a tenth of the reading, so a reading of 4 gives 0.4.
        EXPECT_FLOAT_EQ(c.reading * 0.1f, mouse.value) << c.axis;
    }
    // The scroll delta is the z and w part of the same vector and is cleared with the rest of the
    // frame's input.
    EXPECT_EQ(Vector2f(3.0f, 4.0f), m_Input->GetMouseScrollDelta());
    m_Input->ClearFrameInput();
    EXPECT_EQ(Vector2f(0.0f, 0.0f), m_Input->GetMouseScrollDelta());
}

TEST_F(InputManagerTest, AxesOfOneNameCombineByMagnitude)
{
    // With the dead zone of 0.19 this reading gives the joystick axis a value of -0.5.
    m_Input->SetJoystickPosition(1, 0, -0.595f);
    m_Input->ProcessInputWithDeltaTime(kFrame);
    EXPECT_NEAR(-0.5f, m_Input->GetAxisRaw("Horizontal"), 1e-6f); // keys at rest: the joystick wins
    Key("right", true);
    m_Input->ProcessInputWithDeltaTime(kFrame);
    // The pressed key has a raw value of 1, which beats the joystick's 0.5.
    EXPECT_EQ(1.0f, m_Input->GetAxisRaw("Horizontal"));
    EXPECT_NEAR(-0.5f, m_Input->GetAxis("Horizontal"), 1e-6f); // |-0.5| beats the ramp's 0.3
    // Unknown names answer 0 and false; names are exact.
    EXPECT_EQ(0.0f, m_Input->GetAxisRaw("horizontal"));
    EXPECT_FALSE(m_Input->GetButtonDown("Nothing"));
    // GetButtonDown only asks button axes.
    m_Input->SetJoystickState(StringToKey("return"), true);
    EXPECT_TRUE(m_Input->GetButtonDown("Submit"));
    // Entry 15 is the "Submit" axis bound to "return". The other "Submit" axis uses "enter" and
    // "space", which are not pressed, so no button axis is left to answer.
    Axis(15).type = InputAxis::kJoystickAxis;
    EXPECT_FALSE(m_Input->GetButtonDown("Submit"));
}

TEST_F(InputManagerTest, ResetInputStateAndClearFrameInput)
{
    Key("space", true);
    Key("up", true);
    // A joystick and column that the default axes do not read directly; only the stored position
    // is of interest here.
    m_Input->SetJoystickPosition(3, 4, 0.5f);
    m_Input->SetMousePosition(Vector2f(10.0f, 20.0f));
    m_Input->SetMouseDelta(Vector4f(1.0f, 1.0f, 1.0f, 1.0f));
    m_Input->ProcessInputWithDeltaTime(kFrame);
    // Up to the next key press the test covers what must outlive a frame: held keys, joystick
    // positions, axis values and the mouse position.
    m_Input->ClearFrameInput();
    EXPECT_TRUE(m_Input->GetKey(StringToKey("space")));
    EXPECT_EQ(0.5f, m_Input->GetJoystickPosition(3, 4));
    EXPECT_NE(0.0f, Axis(1).value);
    EXPECT_EQ(Vector2f(10.0f, 20.0f), m_Input->GetMousePosition());

    // A fresh press and a new delta give the reset some per-frame state to remove as well as the
    // held state.
    Key("escape", true);
    m_Input->SetMouseDelta(Vector4f(1.0f, 1.0f, 1.0f, 1.0f));
    // Drops held keys, new presses, joystick positions, axis values and the mouse delta. The mouse
    // position is the one input here that stays.
    m_Input->CheckConsistency();
    EXPECT_FALSE(m_Input->GetKey(StringToKey("space")));
    EXPECT_FALSE(m_Input->GetKeyDown(StringToKey("escape")));
    EXPECT_EQ(0.0f, m_Input->GetJoystickPosition(3, 4));
    EXPECT_EQ(0.0f, Axis(1).value);
    EXPECT_EQ(0.0f, Axis(1).rawValue);
    EXPECT_EQ(0.0f, m_Input->GetMouseDelta().x);
    EXPECT_EQ(Vector2f(10.0f, 20.0f), m_Input->GetMousePosition());
}

TEST_F(InputManagerTest, OtherAxisTypesAreLeftAlone)
{
    InputAxis& odd = Axis(0);
    // Matches none of the button, mouse and joystick types, so evaluation must leave both values
    // alone even though the axis's own positive key is held.
    odd.type = 5;
    odd.value = 0.25f;
    odd.rawValue = 0.5f;
    Key("right", true);
    m_Input->ProcessInputWithDeltaTime(kFrame);
    EXPECT_EQ(0.25f, odd.value);
    EXPECT_EQ(0.5f, odd.rawValue);
}
