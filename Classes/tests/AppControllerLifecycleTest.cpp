// The controller's launch, start and lifecycle over the player's recording stand-ins, with a
// stepped display link.

#include "Classes/tests/ShellTestSupport.h"

#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Runtime/IosPlayerGlue/PlayerInterface.h"

namespace
{
using UIKit::LifecycleEvent;

class AppControllerLifecycleTest : public ShellFixture
{
};

TEST_F(AppControllerLifecycleTest, TheStartRunsGraphicsSceneHiddenFrameShownFrameThenTheLink)
{
    OrvexAppController* controller = Start();
    ASSERT_NE(controller, nullptr);
    EXPECT_TRUE(engineReady);
    EXPECT_TRUE(graphicsInited);
    ASSERT_NE(controller->displayLink(), nullptr);

    const std::vector<std::string>& calls = PlayerStandInCalls();
    // Gives the index of a call's first occurrence, or the list's length when it was never made.
    // In the chain of comparisons below each right-hand call is the next left-hand one, so a
    // missing call fails there; the last, PlayerLoop, is counted further down.
    const auto at = [&](const char* call)
    { return std::find(calls.begin(), calls.end(), std::string(call)) - calls.begin(); };
    EXPECT_LT(at("CreateGfxDevice"), at("PlayerInitEngineGraphics"));
    EXPECT_LT(at("PlayerInitEngineGraphics"), at("PlayerLoadFirstScene"));
    EXPECT_LT(at("PlayerLoadFirstScene"), at("PlayerLoop"));
    EXPECT_EQ(calls.back(), "PlayerApplyFocus 1");
    // showGameUI draws a hidden frame, then repaints one that is shown.
    EXPECT_EQ(CountCalls("PlayerLoop"), 2);
    // Two loops ran but only one present is counted: the hidden frame must not reach the screen.
    EXPECT_EQ(GetDisplayManagerCounters().present, 1);
    EXPECT_EQ(GetDisplayManagerCounters().updateDisplayList, 1);
    ASSERT_NE(controller->mainDisplay(), nullptr);
    ASSERT_NE(controller->mainDisplay()->surface(), nullptr);
    EXPECT_EQ(controller->mainDisplay()->surface()->allowScreenshot, 1);
}

TEST_F(AppControllerLifecycleTest, TwoActivationsBeforeTheStartRunStartOrvexOnce)
{
    MakeApplication();
    Deliver(LifecycleEvent::kDidFinishLaunching);
    // An activation before the engine is ready queues the start on the main run loop rather than
    // running it in place, so the second activation arrives while the start is still pending.
    Deliver(LifecycleEvent::kDidBecomeActive);
    Deliver(LifecycleEvent::kDidBecomeActive);
    Foundation::RunLoop::Main().RunOnce();
    // A second turn of the loop, so that a start queued twice would also run and show up in the
    // count.
    Foundation::RunLoop::Main().RunOnce();
    EXPECT_EQ(CountCalls("PlayerInitEngineGraphics"), 1);
    EXPECT_TRUE(engineReady);
}

TEST_F(AppControllerLifecycleTest, ASecondStartIsAnAssertionFailure)
{
    OrvexAppController* controller = Start();
    try
    {
        // Start() has already initialized the engine, so this direct call has to throw. FAIL is
        // reached only if it returns.
        controller->startOrvex(*m_Application);
        FAIL() << "no assertion failure";
    }
    catch (const Foundation::Exception& exception)
    {
        EXPECT_EQ(exception.Reason(),
                  "[OrvexAppController startOrvex:] called after Orvex has been initialized");
    }
}

TEST_F(AppControllerLifecycleTest, ResignBeforeTheEngineIsReadyOnlySetsTheFlag)
{
    MakeApplication();
    Deliver(LifecycleEvent::kDidFinishLaunching);
    // Launching may have recorded calls of its own; from here the list must stay empty, because
    // there is no running player yet to pause or take the focus from.
    PlayerStandInCalls().clear();
    Deliver(LifecycleEvent::kWillResignActive);
    EXPECT_TRUE(didResignActive);
    EXPECT_TRUE(PlayerStandInCalls().empty());
    Deliver(LifecycleEvent::kDidBecomeActive);
    EXPECT_FALSE(didResignActive);
    EXPECT_TRUE(startupScheduled);
    // The activation has only scheduled the start. The engine becomes ready when the queue runs.
    Foundation::RunLoop::Main().RunOnce();
    EXPECT_TRUE(engineReady);
}

// One value of the background setting and whether a resign is expected to pause the player under
// it. The expected counts follow from that flag: 1 when it pauses, 0 when it does not.
struct BackgroundCase
{
    int behaviour;
    bool pauses;
};

class BackgroundBehaviourTest : public ShellFixture, public testing::WithParamInterface<BackgroundCase>
{
};

TEST_P(BackgroundBehaviourTest, ResignAndActivation)
{
    const BackgroundCase& c = GetParam();
    StandInPlayerSettings().iosAppInBackgroundBehavior = c.behaviour;
    OrvexAppController* controller = Start();
    PlayerStandInCalls().clear();
    // The start itself draws and presents, so the counters go back to zero here and what follows
    // counts the resign alone.
    ResetShellStandInCounters();
    ResetDisplayManagerCounters();

    Deliver(LifecycleEvent::kWillResignActive);
    EXPECT_EQ(CountCalls("PlayerApplyFocus 0"), 1);
    EXPECT_EQ(CountCalls("SendApplicationPause 1"), c.pauses ? 1 : 0);
    // The one extra frame presents: didResignActive is set only afterwards.
    EXPECT_EQ(CountCalls("PlayerLoop"), c.pauses ? 1 : 0);
    EXPECT_EQ(GetDisplayManagerCounters().present, c.pauses ? 1 : 0);
    EXPECT_EQ(GetDisplayManagerCounters().prepareFrameRendering, 0);
    EXPECT_EQ(PlayerIsPaused(), c.pauses);
    EXPECT_TRUE(didResignActive);

    // While resigned the ticks draw nothing; the repaint queued on resign only resumes the link.
    for (int i = 0; i < 3; ++i)
        Tick();
    // Still the count from the resign itself: three ticks have added nothing, whether or not the
    // player was paused.
    EXPECT_EQ(CountCalls("PlayerLoop"), c.pauses ? 1 : 0);
    EXPECT_FALSE(controller->displayLink()->IsPaused());

    PlayerStandInCalls().clear();
    Deliver(LifecycleEvent::kDidBecomeActive);
    EXPECT_EQ(CountCalls("SendApplicationPause 0"), c.pauses ? 1 : 0);
    EXPECT_EQ(CountCalls("PlayerSetPauseState 0"), c.pauses ? 1 : 0);
    EXPECT_EQ(PlayerStandInCalls().back(), "PlayerApplyFocus 1");
    EXPECT_FALSE(PlayerIsPaused());
    // The list was cleared before the activation, so the one PlayerLoop expected is the total for
    // the activation and this tick together.
    Tick();
    EXPECT_EQ(CountCalls("PlayerLoop"), 1);
}

// 0 and 1 pause the player on resign. 2 and -1 leave it running, and then only the focus changes.
INSTANTIATE_TEST_SUITE_P(Behaviours, BackgroundBehaviourTest,
                         testing::Values(BackgroundCase{0, true}, BackgroundCase{1, true},
                                         BackgroundCase{2, false}, BackgroundCase{-1, false}));

TEST_F(AppControllerLifecycleTest, ATickQueuedBeforeResignOnlyResumesTheLink)
{
    // With 2 the resign neither pauses the player nor draws its extra frame, so any PlayerLoop
    // counted below could only come from the queued tick.
    StandInPlayerSettings().iosAppInBackgroundBehavior = 2;
    OrvexAppController* controller = Start();
    PlayerStandInCalls().clear();
    // One link fired: it pauses itself and leaves its repaint in the run loop's queue, which is
    // not run until after the resign. If that repaint did not resume the link, no later refresh
    // would draw again.
    ASSERT_EQ(QuartzCore::StepDisplayLinks(), 1);
    EXPECT_TRUE(controller->displayLink()->IsPaused());
    Deliver(LifecycleEvent::kWillResignActive);
    Foundation::RunLoop::Main().RunOnce();
    EXPECT_EQ(CountCalls("PlayerLoop"), 0);
    EXPECT_FALSE(controller->displayLink()->IsPaused());
}

TEST_F(AppControllerLifecycleTest, ActivationUnpausesOnlyAPausedPlayer)
{
    Start();
    // Paused directly and not by a resign: the activation goes by the player's own state.
    PlayerSetPause(true);
    PlayerStandInCalls().clear();
    Deliver(LifecycleEvent::kDidBecomeActive);
    EXPECT_EQ(CountCalls("SendApplicationPause 0"), 1);
    EXPECT_FALSE(PlayerIsPaused());

    // The player now runs, so a second activation gives it the focus and sends no unpause.
    PlayerStandInCalls().clear();
    Deliver(LifecycleEvent::kDidBecomeActive);
    EXPECT_EQ(CountCalls("SendApplicationPause 0"), 0);
    EXPECT_EQ(CountCalls("PlayerSetPauseState 0"), 0);
    EXPECT_EQ(CountCalls("PlayerApplyFocus 1"), 1);
}

TEST_F(AppControllerLifecycleTest, AFrameEveryIntervalRefreshesAndAtMostOneQueued)
{
    StandInSetTargetFrameRate(30);
    OrvexAppController* controller = Start();
    // 30 frames a second on a 60 Hz display is a frame every second refresh, so the six ticks
    // below draw three.
    ASSERT_EQ(controller->displayLink()->GetFrameInterval(), 2);
    PlayerStandInCalls().clear();
    for (int i = 0; i < 6; ++i)
        Tick();
    EXPECT_EQ(CountCalls("PlayerLoop"), 3);

    // Refreshes without the queue running: the paused link queues nothing more.
    PlayerStandInCalls().clear();
    // The first refresh that is due pauses the link and queues a repaint; the later ones find it
    // paused. Six refreshes thus leave one pending block, and running it draws one frame, with no
    // backlog to catch up on.
    for (int i = 0; i < 6; ++i)
        QuartzCore::StepDisplayLinks();
    EXPECT_EQ(Foundation::RunLoop::Main().PendingCount(), 1);
    Foundation::RunLoop::Main().RunOnce();
    EXPECT_EQ(CountCalls("PlayerLoop"), 1);
}

TEST_F(AppControllerLifecycleTest, APausedPlayerGetsNoFrameFromATick)
{
    Start();
    // The app has not resigned here, so the player's pause alone must hold back the frames.
    PlayerSetPause(true);
    PlayerStandInCalls().clear();
    Tick();
    Tick();
    EXPECT_EQ(CountCalls("PlayerLoop"), 0);
}

// A target frame rate and the number of display refreshes per frame expected from it.
struct IntervalCase
{
    int rate;
    int interval;
};

class DisplayLinkIntervalTest : public ShellFixture, public testing::WithParamInterface<IntervalCase>
{
};

TEST_P(DisplayLinkIntervalTest, AtCreation)
{
    StandInSetTargetFrameRate(GetParam().rate);
    OrvexAppController* controller = Start();
    EXPECT_EQ(controller->displayLink()->GetFrameInterval(), GetParam().interval);
}

// The interval is 60 divided by the rate and at least 1: 20 gives 3, 45 gives 1, and 120 would
// give 0 and is raised to 1. A rate of 0 or below gives 2 at creation, the same as 30.
INSTANTIATE_TEST_SUITE_P(Rates, DisplayLinkIntervalTest,
                         testing::Values(IntervalCase{60, 1}, IntervalCase{45, 1}, IntervalCase{30, 2},
                                         IntervalCase{20, 3}, IntervalCase{15, 4}, IntervalCase{10, 6},
                                         IntervalCase{1, 60}, IntervalCase{0, 2}, IntervalCase{-1, 2},
                                         IntervalCase{120, 1}));

class FramerateChangeTest : public ShellFixture, public testing::WithParamInterface<IntervalCase>
{
};

TEST_P(FramerateChangeTest, AfterTheStartThroughTheEngine)
{
    OrvexAppController* controller = Start();
    // No case expects 7, so none can pass on an interval the link already had.
    controller->displayLink()->SetFrameInterval(7);
    // The engine tells the shell through the shell-entry table.
    StandInSetTargetFrameRate(GetParam().rate);
    EXPECT_EQ(controller->displayLink()->GetFrameInterval(), GetParam().interval);
}

// For a change after the start, 0 and -1 give 1, a frame at every refresh, where the creation
// cases above expect 2.
INSTANTIATE_TEST_SUITE_P(Rates, FramerateChangeTest,
                         testing::Values(IntervalCase{-1, 1}, IntervalCase{0, 1}, IntervalCase{1, 60},
                                         IntervalCase{45, 1}, IntervalCase{120, 1}, IntervalCase{20, 3}));

TEST_F(AppControllerLifecycleTest, FramerateChangeBeforeTheLinkExistsDoesNothing)
{
    OrvexAppController* controller = MakeApplication();
    // Before the launch there is no link, so the change must neither fail on the null one nor
    // create it.
    controller->callbackFramerateChange(20);
    EXPECT_EQ(controller->displayLink(), nullptr);
}

TEST_F(AppControllerLifecycleTest, LifecycleLinesAndTermination)
{
    // Capturing starts ahead of Start() because the first three lines expected below are printed
    // during launch and activation.
    testing::internal::CaptureStdout();
    Start();
    Deliver(LifecycleEvent::kDidReceiveMemoryWarning);
    Deliver(LifecycleEvent::kDidEnterBackground);
    Deliver(LifecycleEvent::kWillEnterForeground);
    Deliver(LifecycleEvent::kWillTerminate);
    EXPECT_EQ(s_TerminationStatus, 0);
    EXPECT_EQ(CountCalls("PlayerBeginQuit 1"), 1);
    EXPECT_EQ(CountCalls("PlayerCleanup"), 1);
    EXPECT_EQ(GetShellStandInCounters().stopMotionUpdates, 1);

    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "-> applicationDidFinishLaunching()\n"
                   "-> applicationDidBecomeActive()\n"
                   "Requesting Resolution: 750x1334\n"
                   "WARNING -> applicationDidReceiveMemoryWarning()\n"
                   "-> applicationDidEnterBackground()\n"
                   "-> applicationWillEnterForeground()\n"
                   "-> applicationWillTerminate()\n");
}

TEST_F(AppControllerLifecycleTest, OpenURLPostsOnlyTheValuesGiven)
{
    OrvexAppController* controller = MakeApplication();
    std::vector<std::string> keys;
    const void* object = nullptr;
    // Its address serves as the observer's identity for adding and removing.
    int observer = 0;
    Foundation::NotificationCenter::Default().AddObserver(
        &observer, kOrvexOnOpenURL, nullptr,
        [&](const Foundation::Notification& notification)
        {
            object = notification.m_Object;
            for (const auto& entry : static_cast<const OpenURLUserInfo*>(notification.m_UserInfo)->entries)
                keys.push_back(entry.first);
        });
    EXPECT_TRUE(controller->openURL(*m_Application, "orvex://level/2", nullptr, nullptr));
    EXPECT_EQ(keys, std::vector<std::string>{"url"});
    EXPECT_EQ(object, controller);
    // The observer appends, so the keys of the first URL would otherwise remain in front.
    keys.clear();
    int annotation = 0;
    EXPECT_TRUE(controller->openURL(*m_Application, "orvex://x", "com.example.app", &annotation));
    EXPECT_EQ(keys, (std::vector<std::string>{"url", "sourceApplication", "annotation"}));
    // The handler holds references to this test's locals and must be gone before they are.
    Foundation::NotificationCenter::Default().RemoveObserver(&observer);
}

TEST_F(AppControllerLifecycleTest, MainDisplayRenderingRequestsTheTargetResolution)
{
    UIKit::DeviceFacts facts;
    // 768 x 1024 points at scale 2 are 1536 x 2048 pixels, and half of that is the 768 x 1024
    // expected below.
    facts.m_MachineIdentifier = "iPad3,1"; // a third-generation iPad: half the screen
    facts.m_ScreenWidth = 768.0f;
    facts.m_ScreenHeight = 1024.0f;
    facts.m_ScreenScale = 2.0f;
    UIKit::Device::Current().SetFacts(facts);
    // Values already derived from the previous device's facts would otherwise outlive the change.
    ResetShellServiceCaches();
    OrvexAppController* controller = MakeApplication();
    Deliver(LifecycleEvent::kDidFinishLaunching);

    testing::internal::CaptureStdout();
    int width = 0;
    int height = 0;
    InitMainDisplayRendering(&width, &height);
    const std::string out = testing::internal::GetCapturedStdout();
    // Device facts are shared by the process, so they are put back before the checks.
    UIKit::Device::Current().Reset();
    EXPECT_EQ(width, 768);
    EXPECT_EQ(height, 1024);
    EXPECT_EQ(out, "Requesting Resolution: 768x1024\n");
    EXPECT_NE(controller->mainDisplay()->surface(), nullptr);
}

TEST_F(AppControllerLifecycleTest, SupportsAllFourOrientationsForTheWindow)
{
    OrvexAppController* controller = MakeApplication();
    // 30 is 2 + 4 + 8 + 16, UIKit's mask bits for portrait, upside-down portrait and the two
    // landscapes.
    EXPECT_EQ(controller->supportedInterfaceOrientationsForWindow(*m_Application, nullptr), 30u);
}

// Reports through its mask that it still implements a removed hook, which init() must refuse with
// the message naming the replacement.
class RemovedHookController : public OrvexAppController
{
public:
    uint32_t implementedRemovedHooks() const override { return kRemovedHookCreateViewHierarchy; }
};

TEST_F(AppControllerLifecycleTest, ASubclassWithARemovedHookFailsAtInit)
{
    RemovedHookController controller;
    try
    {
        controller.init();
        FAIL() << "no assertion failure";
    }
    catch (const Foundation::Exception& exception)
    {
        EXPECT_EQ(exception.Reason(),
                  "createViewHierarchy is deprecated and will not be implemented. Use createUI");
    }
}
} // namespace
