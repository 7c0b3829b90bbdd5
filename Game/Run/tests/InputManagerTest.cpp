// The run's input: recorded touches (and, off the phone, keys and the mouse the touches drive)
// through the touch table, one frame each, judged by the input manager's own Update. What it asked
// of the runner is read from its request counts, the shots from the shooting manager's calls.

#include "Game/Run/tests/RunInputTestSupport.h"
#include "Game/Run/tests/BoostTestSupport.h"

#include "Platform/ManagedRuntime/ManagedException.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using KeyCode = OrvexEngine::KeyCode;

// A case is a list of these steps, which Run plays in order. The ones marked as taking a frame end
// in one InputFrame and one Update. The others only set a flag or check counts, so their effect is
// first seen by the next step that does take a frame.
enum class InputOp
{
    Press,    // finger 0 down at (x, y): one frame
    Drag,     // finger 0 moves to (x, y): one frame
    Lift,     // finger 0 up at (x, y), the keys pressed in the same frame: one frame
    Cancel,   // finger 0 cancelled where it is: one frame
    Press1,   // a second finger: one frame each
    Drag1,
    Lift1,
    Keys,     // the keys go down: one frame
    Idle,     // a frame without events
    Pause,    // the game's pause flag on (or off), no frame
    Resume,
    // This sets a different flag from Pause. The check at the end of a case reads only
    // m_bGamePaused, so a Hold left on would not count as paused there.
    Hold,     // the player's pause on (or off), no frame
    Release,
    Jetpack,  // the jetpack starts (stops), no frame
    Land,
    AirDrop,  // the run starts in an air drop, no frame
    Quiet,    // nothing asked yet
};

// Positions are screen pixels with the origin at the bottom left, so a larger y is further up.
// Steps without a position leave x and y at zero and nothing reads them.
struct InputStep
{
    InputOp op;
    float x = 0.0f;
    float y = 0.0f;
    // Any step that takes a frame can carry keys, which is how a Lift and an arrow land in the
    // same frame. At most two reach the input manager, and on a step without a frame they are
    // ignored.
    std::vector<KeyCode> keys = {};
};

// Except for None, each value turns the tutorial on and locks input before the first step. The
// last three also leave the game paused until the awaited gesture is accepted.
enum class GesturePrompt
{
    None,       // the tutorial is off
    Between,    // input locked, the tutorial running between prompts
    SwipeUp,    // input locked, waiting for SWIPE_UP
    SwipeLeft,
    Tap,
};

// The tables fill this by position, so a new field or a changed order shifts every row. The tail
// "0, 0, 0, 1, 0, 0, 0, false" reads as one move right, no taps, shots or prompts, and the game
// running at the end.
struct GestureCase
{
    const char* name;
    bool phone;
    bool shootingAllowed;
    GesturePrompt prompt;
    std::vector<InputStep> steps;
    // Asked: up, down, left, right, taps; shots made; prompts accepted.
    int up, down, left, right, taps, shots, prompts;
    // The expected m_bGamePaused after the last step: true for a prompt that was never answered,
    // false once it was. A case that uses Pause needs a Resume to end on false.
    bool pausedAtEnd;
};

// googletest prints a parameter through this operator, so a failing case shows its name instead of
// a dump of the struct's bytes.
std::ostream& operator<<(std::ostream& out, const GestureCase& c)
{
    return out << c.name;
}

// RunInputTest already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base. Each case gets its own
// fixture object, and so a freshly set up world.
class GestureTest : public RunInputTest, public testing::WithParamInterface<GestureCase>
{
protected:
    // Sets up the platform, shooting and tutorial state, plays the steps, then compares totals. It
    // has to return void because ASSERT_TRUE returns from the function it stands in.
    void Run(const GestureCase& c)
    {
        // Replaces the true that SetUp stored, so the cases for keys and the mouse can turn the
        // phone off.
        m_InputManager->m_bMobilePlatform = c.phone;
        m_Shooting->m_bShootingActive = c.shootingAllowed;
        m_Shooting->m_bShootingAllowed = c.shootingAllowed;
        if (c.prompt != GesturePrompt::None)
        {
            m_Tutorial->m_bTutorialEnabled = true;
            m_Tutorial->m_bInputLocked = true;
            if (c.prompt == GesturePrompt::Between)
            {
                m_Tutorial->SetTutorialStage(cTutorialManager::RUNNING);
            }
            else
            {
                // The awaited gesture is stored before the stage changes, so it is already in
                // place when SetTutorialStage runs.
                m_Tutorial->m_WaitForInput = c.prompt == GesturePrompt::SwipeUp     ? cTutorialManager::SWIPE_UP
                                             : c.prompt == GesturePrompt::SwipeLeft ? cTutorialManager::SWIPE_LEFT
                                                                              : cTutorialManager::TAP;
                m_Tutorial->SetTutorialStage(cTutorialManager::WAIT_FOR_INPUT);
                // Entering the stage has to pause the game by itself. Without that, a false
                // pausedAtEnd would prove nothing about the prompt having resumed it, so the case
                // stops here.
                ASSERT_TRUE(m_Game->m_bGamePaused);
            }
        }
        // Drops whatever the setup above logged, so the shots counted at the end come from the
        // steps alone.
        RunCallLog().clear();
        int unscored = 0;
        for (size_t i = 0; i < c.steps.size(); ++i)
        {
            const InputStep& step = c.steps[i];
            // A branch that breaks has queued its touch, if any, and goes on to the frame below. A
            // branch that continues moves straight to the next step, so several flag changes in a
            // row are all seen together by the next frame.
            switch (step.op)
            {
            case InputOp::Press: Press(0, step.x, step.y); break;
            case InputOp::Drag: Drag(0, step.x, step.y); break;
            case InputOp::Lift: Lift(0, step.x, step.y); break;
            case InputOp::Cancel: Cancel(0); break;
            case InputOp::Press1: Press(1, step.x, step.y); break;
            case InputOp::Drag1: Drag(1, step.x, step.y); break;
            case InputOp::Lift1: Lift(1, step.x, step.y); break;
            case InputOp::Pause: m_Game->m_bGamePaused = true; continue;
            case InputOp::Resume: m_Game->m_bGamePaused = false; continue;
            case InputOp::Hold: m_Game->m_bGamePausedByPlayer = true; continue;
            case InputOp::Release: m_Game->m_bGamePausedByPlayer = false; continue;
            case InputOp::Jetpack: m_Boosts->m_ActiveBoost = BoostTests::RunningGadget(BOOST_JETPACK); continue;
            case InputOp::Land: m_Boosts->m_ActiveBoost = nullptr; continue;
            case InputOp::AirDrop: m_Game->m_bStartInAirDrop = true; continue;
            case InputOp::Quiet:
                // The request counts add up over the whole case and Run never clears them, so this
                // check only fits before the first gesture that is expected to ask for something.
                for (int count : m_InputManager->m_Requests)
                    EXPECT_EQ(count, 0) << "step " << i;
                continue;
            case InputOp::Keys:
            case InputOp::Idle: break;
            }
            // InputFrame takes an initializer_list, which cannot be built from a vector of
            // run-time length, so each size is spelled out. A third key would be dropped without
            // notice.
            switch (step.keys.size())
            {
            case 0: InputFrame(); break;
            case 1: InputFrame({step.keys[0]}); break;
            default: InputFrame({step.keys[0], step.keys[1]}); break;
            }
            // Only the managed exception is caught, so that the remaining steps and the checks
            // still run after a shot. Any other exception leaves Run and fails the test.
            try
            {
                m_InputManager->Update();
            }
            catch (const Managed::ManagedException&)
            {
                ++unscored; // a shot reached the scoring, which this world has no store for
            }
            // InputFrame presses keys but does not release them. Letting go after Update keeps the
            // RightArrow of one step from still being down when the next step presses LeftArrow.
            for (KeyCode key : step.keys)
                m_Input->SetJoystickState(static_cast<int32_t>(key), false);
        }
        const int32_t* asked = m_InputManager->m_Requests;
        EXPECT_EQ(asked[cInputManager::REQUEST_UP], c.up);
        EXPECT_EQ(asked[cInputManager::REQUEST_DOWN], c.down);
        EXPECT_EQ(asked[cInputManager::REQUEST_LEFT], c.left);
        EXPECT_EQ(asked[cInputManager::REQUEST_RIGHT], c.right);
        EXPECT_EQ(asked[cInputManager::REQUEST_TAP], c.taps);
        // Counted apart from the taps, because a tap can be requested without a shot:
        // TapDoesNotShootOtherwise expects one tap and no shot.
        EXPECT_EQ(Logged("cShootingManager.TryMakeShot"), c.shots);
        // This bounds the exceptions swallowed above. A case expecting no shots tolerates none, so
        // an exception from elsewhere in Update still shows up as a failure.
        EXPECT_LE(unscored, c.shots) << "only shots may fail here";
        EXPECT_EQ(asked[cInputManager::REQUEST_PROMPT], c.prompts);
        EXPECT_EQ(m_Game->m_bGamePaused, c.pausedAtEnd);
        if (c.prompt != GesturePrompt::None && c.prompt != GesturePrompt::Between)
        {
            // An accepted prompt resumes the run and clears what it waited for.
            EXPECT_EQ(m_Tutorial->m_Stage, c.prompts > 0 ? cTutorialManager::RUNNING : cTutorialManager::WAIT_FOR_INPUT);
            EXPECT_EQ(m_Tutorial->m_WaitForInput == cTutorialManager::NOT_SET, c.prompts > 0);
            // The tutorial's own pause flag is checked beside m_bGamePaused: it stays set while
            // the prompt is unanswered and is cleared when the prompt is accepted.
            EXPECT_EQ(m_Game->m_bGamePausedByTutorial, c.prompts == 0);
        }
    }
};

// Both tables below run through this one body, so a change to Run affects the plain gestures and
// the tutorial prompts alike.
TEST_P(GestureTest, JudgesTheFirstTouchAgainstTheSquaredThreshold)
{
    Run(GetParam());
}

using GO = InputOp;
// Distances are measured from this start. Moving 41 pixels gives 1681, past 1600, and fires at
// once; 30 gives 900 and stays a tap; 120 both ways gives 28800, and the cases expect the vertical
// direction to win.
constexpr float kGestureX = 100.0f;
constexpr float kGestureY = 480.0f;

// Threshold 1600 squared pixels: a 40-pixel move is exactly on it. The view's points map to pixels
// exactly only for some values: the moves meant to be exact use x (and y 480, 360 and 600).
const GestureCase kGestureCases[] = {
    {"MoveOfExactlyTheThresholdWaitsAndLiftingThereIsASwipe", true, false, GesturePrompt::None,
     {{GO::Press, kGestureX, kGestureY}, {GO::Drag, kGestureX + 40, kGestureY}, {GO::Quiet}, {GO::Lift, kGestureX + 40, kGestureY}}, 0, 0, 0, 1, 0, 0, 0, false},
    {"MovePastTheThresholdFiresDuringTheMove", true, false, GesturePrompt::None,
     {{GO::Press, kGestureX, kGestureY}, {GO::Drag, kGestureX - 41, kGestureY}, {GO::Lift, kGestureX - 41, kGestureY}}, 0, 0, 1, 0, 0, 0, 0, false},
    {"DiagonalUpJumps", true, false, GesturePrompt::None, {{GO::Press, kGestureX, kGestureY}, {GO::Drag, kGestureX + 120, kGestureY + 120}}, 1, 0, 0, 0, 0, 0, 0, false},
    {"DiagonalDownSlides", true, false, GesturePrompt::None, {{GO::Press, kGestureX, kGestureY}, {GO::Drag, kGestureX + 120, kGestureY - 120}}, 0, 1, 0, 0, 0, 0, 0, false},
    {"TapShootsWhenShootingAllows", true, true, GesturePrompt::None, {{GO::Press, kGestureX, kGestureY}, {GO::Lift, kGestureX, kGestureY}}, 0, 0, 0, 0, 1, 1, 0, false},
    {"TapDoesNotShootOtherwise", true, false, GesturePrompt::None, {{GO::Press, kGestureX, kGestureY}, {GO::Lift, kGestureX + 10, kGestureY}}, 0, 0, 0, 0, 1, 0, 0, false},
    {"CancelledTouchIsJudgedLikeAnEndedOne", true, true, GesturePrompt::None, {{GO::Press, kGestureX, kGestureY}, {GO::Cancel}}, 0, 0, 0, 0, 1, 1, 0, false},
    {"OneSwipePerTouch", true, false, GesturePrompt::None,
     {{GO::Press, kGestureX, kGestureY}, {GO::Drag, kGestureX - 300, kGestureY}, {GO::Drag, kGestureX + 300, kGestureY}, {GO::Drag, kGestureX + 300, kGestureY + 400}, {GO::Lift, kGestureX, kGestureY - 400}},
     0, 0, 1, 0, 0, 0, 0, false},
    {"JetpackDropsTheOpenGesture", true, false, GesturePrompt::None,
     {{GO::Press, kGestureX, kGestureY}, {GO::Jetpack}, {GO::Idle}, {GO::Land}, {GO::Lift, kGestureX + 300, kGestureY}}, 0, 0, 0, 0, 0, 0, 0, false},
    {"AirDropStartDropsTouches", true, true, GesturePrompt::None,
     {{GO::Press, kGestureX, kGestureY}, {GO::AirDrop}, {GO::Drag, kGestureX + 300, kGestureY}, {GO::Lift, kGestureX, kGestureY}}, 0, 0, 0, 0, 0, 0, 0, false},
    {"ReleaseDuringAPauseIsJudgedFromTheLastStoredEndAfterIt", true, true, GesturePrompt::None,
     {{GO::Press, kGestureX, kGestureY}, {GO::Drag, kGestureX + 30, kGestureY}, {GO::Pause}, {GO::Drag, kGestureX + 300, kGestureY}, {GO::Lift, kGestureX + 300, kGestureY}, {GO::Idle},
      {GO::Quiet}, {GO::Resume}, {GO::Idle}},
     0, 0, 0, 0, 1, 1, 0, false},
    {"ReleaseDuringAPauseAtTheThresholdIsASwipeAfterIt", true, false, GesturePrompt::None,
     {{GO::Press, kGestureX, kGestureY}, {GO::Drag, kGestureX + 40, kGestureY}, {GO::Pause}, {GO::Lift, kGestureX + 40, kGestureY},
      {GO::Quiet}, {GO::Resume}, {GO::Idle}},
     0, 0, 0, 1, 0, 0, 0, false},
    {"SecondFingerIsIgnored", true, true, GesturePrompt::None,
     {{GO::Press, kGestureX, kGestureY}, {GO::Press1, 400, 800}, {GO::Drag1, 400, 100}, {GO::Lift1, 400, 100}, {GO::Lift, kGestureX, kGestureY}},
     0, 0, 0, 0, 1, 1, 0, false},
    {"LeftAndRightArrowsInOneFrameMoveLeftOnly", false, false, GesturePrompt::None,
     {{GO::Keys, 0, 0, {KeyCode::LeftArrow, KeyCode::RightArrow}}}, 0, 0, 1, 0, 0, 0, 0, false},
    {"ArrowAndClickInOneFrameActTwice", false, true, GesturePrompt::None,
     {{GO::Press, kGestureX, kGestureY}, {GO::Lift, kGestureX, kGestureY, {KeyCode::UpArrow}}}, 1, 0, 0, 0, 1, 1, 0, false},
    {"SpaceShoots", false, true, GesturePrompt::None, {{GO::Keys, 0, 0, {KeyCode::Space}}}, 0, 0, 0, 0, 1, 1, 0, false},
    {"MouseDragFiresAtTheThresholdItself", false, false, GesturePrompt::None,
     {{GO::Press, kGestureX, kGestureY}, {GO::Drag, kGestureX - 40, kGestureY}}, 0, 0, 1, 0, 0, 0, 0, false},
    {"KeysAreNotReadOnThePhone", true, false, GesturePrompt::None, {{GO::Keys, 0, 0, {KeyCode::LeftArrow}}}, 0, 0, 0, 0, 0, 0, 0, false},
};

// The case name becomes the last part of the test's name, so it must be unique within its table
// and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Gestures, GestureTest, testing::ValuesIn(kGestureCases),
                         [](const testing::TestParamInfo<GestureCase>& info) { return std::string(info.param.name); });

// The tutorial's prompts: only the awaited gesture counts and resumes the run.
const GestureCase kPromptCases[] = {
    {"SwipeDownAtASwipeUpPromptDoesNothing", true, false, GesturePrompt::SwipeUp,
     {{GO::Press, kGestureX, kGestureY}, {GO::Drag, kGestureX, kGestureY - 300}, {GO::Lift, kGestureX, kGestureY - 300}}, 0, 0, 0, 0, 0, 0, 0, true},
    {"SwipeUpAtASwipeUpPromptJumpsAndResumes", true, false, GesturePrompt::SwipeUp,
     {{GO::Press, kGestureX, kGestureY}, {GO::Drag, kGestureX, kGestureY + 300}}, 1, 0, 0, 0, 0, 0, 1, false},
    {"TapAtASwipePromptNeitherShootsNorResumes", true, true, GesturePrompt::SwipeUp,
     {{GO::Press, kGestureX, kGestureY}, {GO::Lift, kGestureX, kGestureY}}, 0, 0, 0, 0, 0, 0, 0, true},
    {"TapAtATapPromptResumesWithoutAShot", true, true, GesturePrompt::Tap, {{GO::Press, kGestureX, kGestureY}, {GO::Lift, kGestureX, kGestureY}}, 0, 0, 0, 0, 0, 0, 1, false},
    {"SwipesBetweenPromptsDoNothing", true, false, GesturePrompt::Between,
     {{GO::Press, kGestureX, kGestureY}, {GO::Drag, kGestureX - 300, kGestureY}, {GO::Lift, kGestureX - 300, kGestureY}, {GO::Press, kGestureX, kGestureY}, {GO::Lift, kGestureX, kGestureY + 300}},
     0, 0, 0, 0, 0, 0, 0, false},
    {"TapsBetweenPromptsShoot", true, true, GesturePrompt::Between, {{GO::Press, kGestureX, kGestureY}, {GO::Lift, kGestureX, kGestureY}}, 0, 0, 0, 0, 1, 1, 0, false},
    {"VanishedTouchIsNotJudgedAtAPrompt", true, false, GesturePrompt::Tap,
     {{GO::Press, kGestureX, kGestureY}, {GO::Drag, kGestureX + 30, kGestureY}, {GO::Hold}, {GO::Lift, kGestureX + 30, kGestureY},
      {GO::Idle}, {GO::Release}, {GO::Idle}},
     0, 0, 0, 0, 0, 0, 0, true},
    {"LeftArrowAtASwipeLeftPromptMovesAndResumes", false, false, GesturePrompt::SwipeLeft,
     {{GO::Keys, 0, 0, {KeyCode::RightArrow}}, {GO::Keys, 0, 0, {KeyCode::LeftArrow}}}, 0, 0, 1, 0, 0, 0, 1, false},
    {"SpaceAtATapPromptResumesWithoutAShot", false, true, GesturePrompt::Tap, {{GO::Keys, 0, 0, {KeyCode::Space}}}, 0, 0, 0, 0, 0, 0, 1, false},
    {"SpaceBetweenPromptsShoots", false, true, GesturePrompt::Between, {{GO::Keys, 0, 0, {KeyCode::Space}}}, 0, 0, 0, 0, 1, 1, 0, false},
};

INSTANTIATE_TEST_SUITE_P(TutorialPrompts, GestureTest, testing::ValuesIn(kPromptCases),
                         [](const testing::TestParamInfo<GestureCase>& info) { return std::string(info.param.name); });

TEST_F(RunInputTest, PausesAndDeathLeaveTheGestureOpenAndResetInputClosesIt)
{
    Press(0, kGestureX, kGestureY);
    InputFrame();
    m_InputManager->Update();
    ASSERT_TRUE(m_InputManager->m_bTouchBegun);
    // The flags are raised one at a time and lowered again before the next, so each is shown on
    // its own to leave the gesture open.
    for (bool* flag : {&m_Game->m_bGamePausedByPlayer, &m_Game->m_bGamePaused, &m_Game->m_bRunnerDead})
    {
        *flag = true;
        InputFrame();
        m_InputManager->Update();
        EXPECT_TRUE(m_InputManager->m_bTouchBegun);
        *flag = false;
    }
    m_Game->m_bRunnerMode = false;
    InputFrame();
    m_InputManager->Update();
    EXPECT_TRUE(m_InputManager->m_bTouchBegun);
    // Set by hand so that the check after ResetInput sees a true flag become false, not one that
    // was never set.
    m_InputManager->m_bMousePressed = true;
    m_InputManager->ResetInput();
    EXPECT_FALSE(m_InputManager->m_bTouchBegun);
    EXPECT_FALSE(m_InputManager->m_bMousePressed);
}

// Unlike the prompt cases in the table, where the finger goes down after the prompt appears, here
// it is already down when the prompt starts.
TEST_F(RunInputTest, WaitingForAPromptDropsTheGesturesUnderWay)
{
    Press(0, kGestureX, kGestureY);
    InputFrame();
    m_InputManager->Update();
    ASSERT_TRUE(m_InputManager->m_bTouchBegun);
    m_Tutorial->m_bTutorialEnabled = true;
    m_Tutorial->m_bInputLocked = true;
    m_Tutorial->m_WaitForInput = cTutorialManager::SWIPE_UP;
    m_Tutorial->SetTutorialStage(cTutorialManager::WAIT_FOR_INPUT);
    // No frame has run since the stage changed, so it is SetTutorialStage itself that closes the
    // gesture, not a later Update.
    EXPECT_FALSE(m_InputManager->m_bTouchBegun);
    // The finger that was down before the prompt cannot answer it.
    Drag(0, kGestureX, kGestureY + 300);
    InputFrame();
    m_InputManager->Update();
    // The drag went 300 pixels up, far past the threshold and in the awaited direction, so only
    // the dropped gesture can explain a count of zero.
    EXPECT_EQ(m_InputManager->m_Requests[cInputManager::REQUEST_UP], 0);
    EXPECT_TRUE(m_Game->m_bGamePaused);
}
} // namespace
