// The run screens' helpers in a test scene with the run's game manager and the popup manager:
// the continue countdown (frozen by popups and listed pages, skips refused while the bar is still
// full, completion once per enable), the pause switch, the self-closing page and the loading
// indicator's fill, on frames of 1/30 s.
#include "Game/UI/tests/PopupTestSupport.h"
#include "Platform/TextComponents/TextComponents.h"

#include "Game/Run/AnimationController.h"
#include "Game/StoreFront/ContinueButtonChoice.h"
#include "Game/StoreFront/StoreItemContinue.h"
#include "Game/UI/RunScreenHelpers.h"
#include "Game/World/CameraManager.h"
#include "Platform/TextComponents/TextComponents.h"
#include "ScriptApi/UiLibrary/UiLibrary.h"
#include "Platform/TextComponents/TextMeshProUGUI.h"
#include "ScriptApi/UiLibrary/UI/Image.h"
#include "ScriptApi/UiLibrary/UI/Slider.h"

namespace UITest
{
// Adds to the popup scene what the run helpers reach through m_Game, plus a builder for countdowns
// whose completion is recorded in Heard().
class RunScreenHelpersTest : public PopupTest
{
protected:
    void SetUp() override
    {
        PopupTest::SetUp();
        // The texts, bars and buttons are the UI library's and the text kit's.
        ScriptComponentTest::ListImages(ScriptComponentTest::EnsureLoadedManager(),
                                        {kUiAssemblyFileName, kTextComponentsAssemblyFileName, kGameAssemblyFileName});
        // What the game manager's pause touches.
        ::GameObject& run = Made("Run");
        run.Deactivate();
        m_Game->m_AnimationController = Add<cAnimationController>(run);
        m_Game->m_CameraManager = Add<cCameraManager>(run);
        Frame(); // the clock's first step is its own; every later frame is 1/30 s
    }

    // A countdown on an inactive object with its text and bar; the caller enables it.
    cCountdownTimer* MakeCountdown(::GameObject*& object)
    {
        object = &Made("GameOver");
        // Off before the component is added: enabling starts the countdown, which must then find
        // its text, bar and listener already assigned.
        object->Deactivate();
        // asleep: the number is set and read back, never drawn here
        ::GameObject& number = Made("Number", object);
        number.Deactivate();
        m_Text = Add<TMPro::TextMeshProUGUI>(number);
        m_Slider = Add<OrvexEngine::UI::Slider>(Made("Bar", object));
        cCountdownTimer* countdown = Add<cCountdownTimer>(*object);
        countdown->m_TextMeshComponent = m_Text;
        countdown->m_Slider = m_Slider;
        ListenTo(countdown->m_ActionOnCompletion, "completed");
        return countdown;
    }
    int Completions() const { return static_cast<int>(std::count(Heard().begin(), Heard().end(), "completed")); }

    // Null until MakeCountdown fills them in; a second call would repoint both to the newer
    // countdown's parts.
    TMPro::TextMeshProUGUI* m_Text = nullptr;
    OrvexEngine::UI::Slider* m_Slider = nullptr;
};

// The number is the time left rounded up, while the bar shows the exact time. After 31 frames 3 -
// 31/30 = 1.967 s are left: the text reads 2 and the bar stands at 1.967.
TEST_F(RunScreenHelpersTest, TheCountdownShowsWholeSecondsLeftAndCompletesOnceAfterThreeSeconds)
{
    ::GameObject* object = nullptr;
    cCountdownTimer* countdown = MakeCountdown(object);
    object->Activate();
    EXPECT_EQ(Utf8(m_Text->get_text()), "3");
    EXPECT_FLOAT_EQ(m_Slider->get_maxValue(), 3.0f);
    EXPECT_FLOAT_EQ(m_Slider->get_value(), 3.0f);
    Frame(1);
    EXPECT_EQ(Utf8(m_Text->get_text()), "3") << "2.97 s left rounds up";
    Frame(30);
    EXPECT_EQ(Utf8(m_Text->get_text()), "2");
    EXPECT_NEAR(m_Slider->get_value(), 3.0f - 31.0f / 30.0f, 1e-4f);
    Frame(58); // 2.9667 s
    EXPECT_EQ(Completions(), 0);
    // Frames 90 and 91. Ninety float steps of 1/30 need not add up to exactly 3, so one frame of
    // slack is given before completion is required.
    Frame(2);
    EXPECT_EQ(Utf8(m_Text->get_text()), "0");
    EXPECT_EQ(Completions(), 1);
    Frame(30);
    EXPECT_EQ(Completions(), 1) << "once per enable";

    object->Deactivate();
    object->Activate();
    EXPECT_EQ(countdown->m_CurrentNumber, 3);
    Frame(95);
    EXPECT_EQ(Completions(), 2) << "again after the next enable";
}

TEST_F(RunScreenHelpersTest, APopupFreezesTheCountdownAndRefusesSkipsUntilItCloses)
{
    cPopupManager* manager = MakePopupManager();
    MakePopup("popup_a");
    Initialise(manager);
    ::GameObject* object = nullptr;
    cCountdownTimer* countdown = MakeCountdown(object);
    object->Activate();
    Frame(45); // 1.5 s: the bar is half full, skips allowed
    // Opening only queues the popup, which is active after the next frame. The countdown must hold
    // from the queueing on: the value taken here is compared again after that frame.
    manager->OpenPopup(Str("popup_a"));
    const float frozen = countdown->m_Timer;
    countdown->SkipPressed();
    EXPECT_FLOAT_EQ(countdown->m_Timer, frozen) << "queued popup: no skip";
    Frame(1);
    ASSERT_TRUE(manager->IsPopupActive(Str("popup_a")));
    // 4 s, longer than the whole countdown, so a timer that ran on behind the popup would have
    // completed by now.
    Frame(120);
    countdown->SkipPressed();
    EXPECT_FLOAT_EQ(countdown->m_Timer, frozen);
    EXPECT_EQ(Completions(), 0);
    manager->ClosePopup(Str("popup_a"));
    Frame(2);
    ASSERT_FALSE(manager->AreAnyPopupsActive());
    // 1.5 s, or 45 frames, were left when the popup froze the timer, and 50 frames cover that. A
    // countdown that started over from 3 s would need 90 and fail here.
    Frame(50);
    EXPECT_EQ(Completions(), 1) << "the rest of the time after the close";
}

TEST_F(RunScreenHelpersTest, AListedVisiblePageFreezesTheCountdown)
{
    cUIManager* ui = MakeManager();
    MakeGroup("Store", GROUP_TYPE_OVERLAY, {"Store_Page"});
    ::GameObject* object = nullptr;
    cCountdownTimer* countdown = MakeCountdown(object);
    // The visible page comes second and the first name belongs to no page in this scene, so the
    // check has to go on past a name that finds nothing.
    countdown->m_PauseWhenPagesOpen = Names({"Other_Page", "Store_Page"});
    Frame(3);
    ui->ShowPage(Str("Store_Page"));
    Frame(3);
    ASSERT_TRUE(ui->IsPageVisible(Str("Store_Page")));
    // Enabled with the page already visible, so the timer must still hold its exact start value
    // after 4 s of frames.
    object->Activate();
    Frame(120);
    EXPECT_FLOAT_EQ(countdown->m_Timer, 3.0f);
    EXPECT_TRUE(countdown->IsPageScreenOpen());
    ui->HidePage(Str("Store_Page"), true);
    Frame(3);
    EXPECT_FALSE(countdown->IsPageScreenOpen());
    EXPECT_LT(countdown->m_Timer, 3.0f);
}

// One row: the frames that run before a single press, and whether that press takes its 1 s off the
// timer.
struct sSkipCase
{
    const char* name;
    int framesBeforeSkip; // 1/30 s each
    bool skips;
};

class CountdownSkipTest : public RunScreenHelpersTest, public testing::WithParamInterface<sSkipCase>
{
};

TEST_P(CountdownSkipTest, SkipsAreRefusedWhileTheBarIsAtLeastSeventyPercentFull)
{
    const sSkipCase& c = GetParam();
    ::GameObject* object = nullptr;
    cCountdownTimer* countdown = MakeCountdown(object);
    object->Activate();
    Frame(c.framesBeforeSkip);
    // Read after the frames, so the comparison isolates the press. With 28 frames 2.0667 s are
    // left (68.9 %) and the press leaves 1.0667; with 27 frames 2.1 s are left and stay.
    const float before = countdown->m_Timer;
    countdown->SkipPressed();
    EXPECT_NEAR(countdown->m_Timer, c.skips ? before - 1.0f : before, 1e-5f);
}

// 2.1 s left is exactly 70 %: refused. Slightly less is allowed.
INSTANTIATE_TEST_SUITE_P(BarFill, CountdownSkipTest,
                         testing::Values(sSkipCase{"Full", 0, false}, sSkipCase{"AtSeventyPercent", 27, false},
                                         sSkipCase{"JustBelow", 28, true}, sSkipCase{"Half", 45, true}),
                         [](const testing::TestParamInfo<sSkipCase>& info) { return std::string(info.param.name); });

TEST_F(RunScreenHelpersTest, SkipsThatReachExactlyZeroCompleteOnceAndAPendingContinueIsBought)
{
    ::GameObject* object = nullptr;
    cCountdownTimer* countdown = MakeCountdown(object);
    ::GameObject& continueObject = Made("Continue", object);
    cContinueButtonChoice* choice = Add<cContinueButtonChoice>(continueObject);
    ::GameObject& holder = Made("One button", &continueObject);
    // A cell naming no item can never afford its continue: the request forgets the attempt.
    cStoreItemContinue* cell = Add<cStoreItemContinue>(Made("Continue cell", &holder));
    choice->m_OneButtonHolder = UiEventTest::UiWorld::Wrap(holder);
    // The countdown reaches the cell through this link: the choice, its one-button holder, then
    // the cell below it.
    countdown->m_ContinueButtonChoiceController = choice;
    object->Activate();
    // Staged at 2 s left (the bar two thirds full): two skips land on exactly 0.
    countdown->m_Timer = 2.0f;
    // No frame runs between the staging and the presses, so the bar is set by hand to agree with
    // the timer; left alone it would still show 3.
    m_Slider->set_value(2.0f);
    countdown->SkipPressed();
    countdown->SkipPressed();
    EXPECT_EQ(countdown->m_Timer, 0.0f);
    countdown->SkipPressed();
    EXPECT_EQ(countdown->m_Timer, 0.0f) << "never below 0";
    // Marked once the timer is already at 0, so the single frame below has to do both: request the
    // pending purchase and complete.
    cell->SetAttemptedToBuy(true);
    EXPECT_TRUE(choice->HasAttemptedToBuy());
    Frame(1);
    EXPECT_FALSE(cell->HasAttemptedToBuy()) << "the pending purchase is requested while it counts";
    EXPECT_EQ(Completions(), 1);
    Frame(10);
    EXPECT_EQ(Completions(), 1);
}

TEST_F(RunScreenHelpersTest, ThePauseSwitchLeavesAPlayersOrTheTutorialsPause)
{
    cPauseGame* pause = Add<cPauseGame>(Made("Pause"));
    // A pause is accepted in run mode or in the started intro run; here neither holds and the call
    // is ignored.
    pause->PauseGame(true);
    EXPECT_FALSE(m_Game->IsGamePaused()) << "not in a run";
    m_Game->m_bRunnerMode = true;
    pause->PauseGame(true);
    EXPECT_TRUE(m_Game->IsGamePaused());

    // Either flag alone turns the resume into a no-op. The game goes on once both are clear and
    // PauseGame(false) is called again.
    m_Game->m_bGamePausedByPlayer = true;
    pause->PauseGame(false);
    EXPECT_TRUE(m_Game->IsGamePaused()) << "the player's pause holds";
    m_Game->m_bGamePausedByPlayer = false;
    m_Game->m_bGamePausedByTutorial = true;
    pause->PauseGame(false);
    EXPECT_TRUE(m_Game->IsGamePaused()) << "the tutorial's pause holds";
    m_Game->m_bGamePausedByTutorial = false;
    pause->PauseGame(false);
    EXPECT_FALSE(m_Game->IsGamePaused());

    // Outside a run a dead runner's game stays as it is.
    m_Game->SetPause(true);
    m_Game->m_bRunnerMode = false;
    m_Game->m_bRunnerDead = true;
    pause->PauseGame(false);
    EXPECT_TRUE(m_Game->IsGamePaused());
    // With the runner no longer dead the resume works outside a run, although a pause was refused
    // there: the two directions have different conditions.
    m_Game->m_bRunnerDead = false;
    pause->PauseGame(false);
    EXPECT_FALSE(m_Game->IsGamePaused());

    // The intro run pauses too.
    m_Game->m_bIntroRunStarted = true;
    // Run mode is still off here, so the intro flag alone lets the pause through.
    pause->PauseGame(true);
    EXPECT_TRUE(m_Game->IsGamePaused());
}

TEST_F(RunScreenHelpersTest, AClosePageTimerThatExpiresWhilePausedHidesItsPageTheFrameAfterTheResume)
{
    cUIManager* ui = MakeManager();
    cUIPageGroup* group = MakeGroup("Notice", GROUP_TYPE_OVERLAY, {"Notice_Page"});
    Frame(3);
    ui->ShowPage(Str("Notice_Page"));
    Frame(3);
    ASSERT_TRUE(ui->IsPageVisible(Str("Notice_Page")));
    cUIPage* page = (*group->m_PageList)[0];
    ::GameObject& holder = Made("Timer");
    holder.Deactivate();
    cClosePageTimer* timer = Add<cClosePageTimer>(holder);
    timer->m_Page = page;
    timer->m_TimeTillClose = 1.0f;
    holder.Activate();
    m_Game->m_bRunnerMode = true;
    m_Game->SetPause(true);
    // 2 s of paused frames against a limit of 1 s: the timer runs out during the pause but must
    // not act yet.
    Frame(60);
    EXPECT_TRUE(ui->IsPageVisible(Str("Notice_Page")));
    EXPECT_FALSE(timer->m_ActionTaken);
    m_Game->SetPause(false);
    // One frame adds 1/30 s, far short of the limit, so hiding the page now shows that the paused
    // time was counted and just the action was held back.
    Frame(1);
    EXPECT_TRUE(timer->m_ActionTaken);
    EXPECT_FALSE(ui->IsPageVisible(Str("Notice_Page")));
}

TEST_F(RunScreenHelpersTest, TheLoadingIndicatorFillsClockwiseThenEmptiesAnticlockwise)
{
    ::GameObject& object = Made("Loading");
    object.Deactivate();
    auto* image = Add<OrvexEngine::UI::Image>(object);
    // An amount and a direction that the enable has to overwrite; untouched values would fail the
    // checks below.
    image->set_fillAmount(0.7f);
    image->set_fillClockwise(false);
    Add<cLoadingSprite>(object);
    object.Activate();
    EXPECT_EQ(image->get_type(), OrvexEngine::UI::Image::Type::Filled);
    EXPECT_EQ(image->get_fillMethod(), OrvexEngine::UI::Image::FillMethod::Radial360);
    EXPECT_TRUE(image->get_fillClockwise());
    EXPECT_FLOAT_EQ(image->get_fillAmount(), 0.0f);
    // Filling takes 0.5 s, so 3 frames, 0.1 s, give 0.1 / 0.5 = 0.2. On the way back the same step
    // leaves 0.8.
    Frame(3);
    EXPECT_NEAR(image->get_fillAmount(), 0.2f, 1e-4f);
    Frame(12); // 0.5 s: full, turning
    EXPECT_FLOAT_EQ(image->get_fillAmount(), 1.0f);
    EXPECT_FALSE(image->get_fillClockwise());
    Frame(3);
    EXPECT_NEAR(image->get_fillAmount(), 0.8f, 1e-4f);
    Frame(13); // the sum of the steps may stop a hair above 0 at 0.5 s
    EXPECT_FLOAT_EQ(image->get_fillAmount(), 0.0f);
    EXPECT_TRUE(image->get_fillClockwise());
    object.Deactivate();
    image->set_fillAmount(0.5f);
    object.Activate();
    EXPECT_FLOAT_EQ(image->get_fillAmount(), 0.0f) << "every enable starts empty";
}
} // namespace UITest
