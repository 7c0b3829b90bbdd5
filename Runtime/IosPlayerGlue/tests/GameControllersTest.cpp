// Game controllers as joysticks: the framework lookup, the button and axis table of both
// profiles, the pause toggles.

#include "Runtime/IosPlayerGlue/GameControllers.h"

#include "Platform/UIKit/GameController.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/PlayerAndLoading/InputManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
// Puts its own InputManager into the global manager slot, where polling looks for it, and reads
// the results back from that same object. Controllers are numbered from 1 in the order they
// connect.
class GameControllersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The simulated framework and the glue's lookup both outlive a fixture. The lookup is done
        // only once, so without these resets a test would inherit the answer of the one before.
        UIKit::ResetGameControllerFrameworkForTesting();
        GameControllers::ResetForTesting();
        m_Input = std::make_unique<InputManager>(kMemBaseObject, kCreateObjectDefault);
        m_PreviousInput = ManagerPtrByIndex(kManagerIndexInputManager);
        SetManagerPtrByIndex(kManagerIndexInputManager, m_Input.get());
    }

    void TearDown() override
    {
        // The slot must stop pointing at m_Input before the fixture's members are destroyed, or it
        // would be left dangling.
        SetManagerPtrByIndex(kManagerIndexInputManager, m_PreviousInput);
        UIKit::ResetGameControllerFrameworkForTesting();
        GameControllers::ResetForTesting();
    }

    // Attaches a simulated controller; true gives it the extended profile, false the basic one,
    // whose GetExtendedGamepad is null.
    UIKit::GameController& Connect(bool extended)
    {
        return UIKit::GameControllerClassForTesting().Connect(extended);
    }
    // One frame: the previous frame's went-down keys cleared, as the player loop's end of frame
    // does, then the poll.
    void Poll()
    {
        m_Input->ClearFrameInput();
        GameControllers::PollGameControllers();
    }
    // Goes through the key names scripts use: "joystick 1 button 14" asks one joystick, "joystick
    // button 14" asks whether any has it down.
    bool Key(const std::string& name) const { return m_Input->GetKey(StringToKey(name)); }
    bool Button(int joystick, int button) const
    {
        return Key("joystick " + std::to_string(joystick) + " button " + std::to_string(button));
    }
    // Joysticks count from 1 but axes from 0. Axes 0 to 3 hold the sticks, and 4 to 15 the
    // pressure of the button with the same number.
    float Axis(int joystick, int axis) const { return m_Input->GetJoystickPosition(joystick, axis); }

    std::unique_ptr<InputManager> m_Input;
    Object* m_PreviousInput = nullptr;
};
} // namespace

TEST_F(GameControllersTest, WithoutTheFrameworkThereAreNoJoysticks)
{
    UIKit::SetGameControllerFrameworkInstalled(false);
    // A button is held down, so the false answer below comes from the missing framework and not
    // from an idle controller.
    Connect(true).GetExtendedGamepad()->buttonA = {1.0f, true};
    GameControllers::LoadGameControllerFramework();
    EXPECT_EQ(nullptr, GameControllers::GetGameControllers());
    Poll();
    EXPECT_FALSE(Button(1, 14));

    // The lookup is done once: installing the framework later changes nothing.
    UIKit::SetGameControllerFrameworkInstalled(true);
    GameControllers::LoadGameControllerFramework();
    EXPECT_EQ(nullptr, GameControllers::GetGameControllers());
}

// One physical button drives three values: the joystick's own key, the shared any-joystick key and
// the axis with the button's number.
TEST_F(GameControllersTest, ButtonASetsTheJoysticksKeyAndTheAnyJoystickKey)
{
    UIKit::GameController& controller = Connect(true);
    GameControllers::LoadGameControllerFramework();
    ASSERT_NE(nullptr, GameControllers::GetGameControllers());
    controller.GetExtendedGamepad()->buttonA = {1.0f, true};
    Poll();
    EXPECT_TRUE(Button(1, 14));
    EXPECT_TRUE(Key("joystick button 14"));
    EXPECT_EQ(1.0f, Axis(1, 14));

    // A poll has to write releases as well as presses, otherwise both keys would stay down after
    // this.
    controller.GetExtendedGamepad()->buttonA = {0.0f, false};
    Poll();
    EXPECT_FALSE(Button(1, 14));
    EXPECT_FALSE(Key("joystick button 14"));
}

TEST_F(GameControllersTest, ExtendedProfileFillsTheTable)
{
    UIKit::GameController& controller = Connect(true);
    GameControllers::LoadGameControllerFramework();
    UIKit::ExtendedGamepad& pad = *controller.GetExtendedGamepad();
    // Four different values, so swapped axes or a missing negation on y would be noticed.
    pad.leftThumbstick.xAxis = 0.25f;
    pad.leftThumbstick.yAxis = 0.5f;
    pad.rightThumbstick.xAxis = -0.75f;
    pad.rightThumbstick.yAxis = -1.0f;
    const UIKit::ControllerButtonInput full{1.0f, true};
    // All twelve are pressed together, so this test shows that numbers 4 to 15 are filled, not
    // which button has which number. Other tests pin some of them: left trigger 10, B 13, A 14 and
    // X 15.
    UIKit::ControllerButtonInput* buttons[] = {&pad.dpad.up,     &pad.dpad.right,   &pad.dpad.down,
                                               &pad.dpad.left,   &pad.leftShoulder, &pad.rightShoulder,
                                               &pad.leftTrigger, &pad.rightTrigger, &pad.buttonY,
                                               &pad.buttonB,     &pad.buttonA,      &pad.buttonX};
    for (UIKit::ControllerButtonInput* button : buttons)
        *button = full;
    Poll();

    EXPECT_EQ(0.25f, Axis(1, 0));
    EXPECT_EQ(-0.5f, Axis(1, 1)); // y axes are negated
    EXPECT_EQ(-0.75f, Axis(1, 2));
    EXPECT_EQ(1.0f, Axis(1, 3));
    for (int number = 4; number <= 15; ++number)
    {
        SCOPED_TRACE(number);
        EXPECT_TRUE(Button(1, number));
        EXPECT_EQ(1.0f, Axis(1, number));
    }
}

// The key follows the pressed flag and the axis follows the value cut to a whole number. A trigger
// at 0.99 is therefore down while its axis still reads 0, and only full pressure gives 1.
TEST_F(GameControllersTest, AButtonAxisIsItsPressureTruncated)
{
    static const struct
    {
        float value;
        bool pressed;
        float axis;
    } kCases[] = {{0.0f, false, 0.0f}, {0.5f, true, 0.0f}, {0.99f, true, 0.0f}, {1.0f, true, 1.0f}};
    UIKit::GameController& controller = Connect(true);
    GameControllers::LoadGameControllerFramework();
    // The same controller is reused, so each poll must replace what the previous case left behind.
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.value);
        controller.GetExtendedGamepad()->leftTrigger = {c.value, c.pressed};
        Poll();
        EXPECT_EQ(c.pressed, Button(1, 10));
        EXPECT_EQ(c.axis, Axis(1, 10));
    }
}

// The directional pad feeds two outputs at once on a basic controller: axes 0 and 1, and the
// direction keys from 4 on.
TEST_F(GameControllersTest, BasicProfileHasTheDpadAsAxesAndNoTriggers)
{
    UIKit::GameController& controller = Connect(false);
    GameControllers::LoadGameControllerFramework();
    EXPECT_EQ(nullptr, controller.GetExtendedGamepad());
    // A marker value: if polling wrote a zero for the right stick the profile does not have, the
    // 0.5 expected later would be gone.
    m_Input->SetJoystickPosition(1, 2, 0.5f); // untouched by a basic controller
    UIKit::Gamepad& pad = *controller.GetGamepad();
    pad.dpad.xAxis = -1.0f;
    // Up is positive on the pad and negated on the joystick, so 1 is expected as -1 on axis 1.
    pad.dpad.yAxis = 1.0f;
    pad.dpad.left = {1.0f, true};
    pad.dpad.up = {1.0f, true};
    pad.buttonX = {1.0f, true};
    pad.rightShoulder = {1.0f, true};
    Poll();

    EXPECT_EQ(-1.0f, Axis(1, 0));
    EXPECT_EQ(-1.0f, Axis(1, 1));
    EXPECT_EQ(0.5f, Axis(1, 2));
    EXPECT_TRUE(Button(1, 4));
    EXPECT_TRUE(Button(1, 7));
    // Right was not pressed, so the direction keys are set one by one and not all from any pad
    // movement.
    EXPECT_FALSE(Button(1, 5));
    EXPECT_TRUE(Button(1, 9));
    EXPECT_TRUE(Button(1, 15));
    // Keys 10 and 11 belong to the triggers, which this profile lacks.
    EXPECT_FALSE(Button(1, 10));
    EXPECT_FALSE(Button(1, 11));
}

// The pause button reports presses through a handler and has no state to read. The handler flips a
// toggle, and the next poll hands it to button 0 and clears it.
TEST_F(GameControllersTest, PauseGivesButtonZeroForExactlyOnePoll)
{
    UIKit::GameController& first = Connect(true);
    UIKit::GameController& second = Connect(true);
    GameControllers::LoadGameControllerFramework();
    // The handler is installed by polling, so this early press is lost and button 0 stays up.
    first.PressPause(); // no handler before the first poll
    Poll();
    EXPECT_FALSE(Button(1, 0));
    ASSERT_NE(nullptr, first.GetControllerPausedHandler());

    first.PressPause();
    Poll();
    EXPECT_TRUE(Button(1, 0));
    EXPECT_TRUE(Key("joystick button 0"));
    EXPECT_FALSE(Button(2, 0));
    // Nothing was pressed since the last poll, so the toggle is already cleared and the key drops
    // by itself.
    Poll();
    EXPECT_FALSE(Button(1, 0));

    // Two presses between polls toggle back.
    second.PressPause();
    second.PressPause();
    Poll();
    EXPECT_FALSE(Button(2, 0));
    // One press after the cancelled pair must count in full, which shows that the pair left
    // nothing behind.
    second.PressPause();
    Poll();
    EXPECT_TRUE(Button(2, 0));
    EXPECT_FALSE(Button(1, 0));
}

// Pause toggles exist for the first four controllers only, while ordinary buttons work beyond
// that.
TEST_F(GameControllersTest, TheFifthControllerIsJoystickFiveWithoutAPauseToggle)
{
    UIKit::GameController* controllers[5];
    for (UIKit::GameController*& controller : controllers)
        controller = &Connect(true);
    GameControllers::LoadGameControllerFramework();
    controllers[4]->GetExtendedGamepad()->buttonB = {1.0f, true};
    Poll();
    // Pressed after a poll, when a handler would be in place if this controller got one.
    controllers[4]->PressPause();
    Poll();
    EXPECT_TRUE(Button(5, 13));
    EXPECT_FALSE(Button(5, 0));
    // The fifth controller's press must not land in another controller's toggle either.
    for (int joystick = 1; joystick <= 4; ++joystick)
        EXPECT_FALSE(Button(joystick, 0)) << joystick;
}

TEST_F(GameControllersTest, WithoutAnInputManagerPollingIsHarmless)
{
    SetManagerPtrByIndex(kManagerIndexInputManager, nullptr);
    Connect(true).GetExtendedGamepad()->buttonA = {1.0f, true};
    GameControllers::LoadGameControllerFramework();
    // The frame clearing in Poll uses m_Input directly, so the poll of the controllers is the part
    // that meets the empty slot here.
    Poll();
    SetManagerPtrByIndex(kManagerIndexInputManager, m_Input.get());
    EXPECT_FALSE(Button(1, 14));
}
