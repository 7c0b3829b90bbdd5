// A mission toast that comes while the tutorial waits on its prompt, on the built sample booted in a
// child of the test (the engine starts once per process). A new player's boot goes straight into
// the tutorial's run; at its first prompt ("Swipe left to turn") the run pauses for the swipe. A
// completed mission's toast queued then slides in near the top of the screen: its banner stands
// clear of the prompt's box (toasts once came down over the prompt and rested over the runner), and
// it plays out and goes while the run stays paused under the prompt, rather than freezing over it.
// The frame with both on screen is kept beside the test program.

#include "Classes/tests/InProcessBootTestSupport.h"
#include "Classes/tests/PlayerProcessTestSupport.h"
#include "Classes/tests/PngFrameTestSupport.h"
#include "Classes/tests/UiLayoutTestSupport.h"

#include "Game/Run/GameManager.h"
#include "Game/Run/TutorialManager.h"
#include "Game/UI/NotificationManager.h"
#include "Game/UI/UIManager.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Runtime/PlayerAndLoading/Player/ScreenshotWriter.h"
#include "Runtime/PlayerAndLoading/TimeManager.h"
#include "ScriptApi/Object.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace
{
namespace fs = std::filesystem;

constexpr int kTutorialToastBootLimit = 1800;   // 30 s of the fixed clock
constexpr int kTutorialToastPromptLimit = 3600; // a minute of the tutorial's run
// The toast's clip: in over a quarter second, a second at rest, out over a quarter second.
constexpr int kTutorialToastAtRest = 30;
constexpr int kTutorialToastGone = 90;

// The box of the object a transform hangs under.
bool TutorialToastParentBox(OrvexEngine::Component& child, UiLayout::Box& box)
{
    OrvexEngine::Ref<OrvexEngine::Transform> parent = child.get_transform()->get_parent();
    return parent && UiLayout::BoxOf(*parent, box);
}

// Boots a new player into the tutorial, waits for its first prompt, queues a mission toast and
// checks it against the prompt; writes what went wrong to `results`/"problems" and the frame to
// `results`/"toast.png"; ends the process with status 0.
[[noreturn]] void ToastOverTheTutorialsPrompt(const fs::path& bundle, const fs::path& results)
{
    std::string problems;
    TimeManager::SetRealTimeFunction(&InProcessBootNow);
    StartInProcessBoot(bundle);
    StepInProcessBootToTheHub(kTutorialToastBootLimit, false, problems);

    cTutorialManager* tutorial = OrvexEngine::Object::FindObjectOfType<cTutorialManager>().Get();
    const auto waiting = [&] {
        tutorial = OrvexEngine::Object::FindObjectOfType<cTutorialManager>().Get();
        return tutorial != nullptr && tutorial->m_Stage == cTutorialManager::WAIT_FOR_INPUT && tutorial->m_CurrentPageName != nullptr;
    };
    for (int i = 0; i < kTutorialToastPromptLimit && !waiting(); ++i)
        StepInProcessBootFrame();
    cUIManager* ui = cUIManager::GetInstance();
    cNotificationManager* notifications = cNotificationManager::GetInstance();
    cGameManager* game = cGameManager::GetInstance();
    if (!waiting() || ui == nullptr || notifications == nullptr || !notifications->m_MissionNotification || game == nullptr)
    {
        problems += "the tutorial never waited on a prompt (on screen: " + InProcessBootPagesOnScreen() + ")\n";
        std::ofstream(results / "problems", std::ios::binary) << problems;
        std::fprintf(stderr, "the tutorial toast boot ended\n");
        std::fflush(stderr);
        std::_Exit(0);
    }
    const std::string page = Managed::StringToUTF8(tutorial->m_CurrentPageName);
    // The prompt's page has slid in.
    for (int i = 0; i < 60 && !ui->IsPageVisible(tutorial->m_CurrentPageName); ++i)
        StepInProcessBootFrame();
    if (!ui->IsPageVisible(tutorial->m_CurrentPageName))
        problems += "the prompt's page " + page + " is not shown\n";

    cMissionNotification& banner = *notifications->m_MissionNotification;
    UiLayout::Box prompt, screen;
    const bool boxes = UiLayout::BoxOf(FindBootGameObject(page.c_str()), prompt) && UiLayout::BoxOf(banner, screen) &&
                       banner.m_NameText && banner.m_DescriptionText;
    if (!boxes)
        problems += "no box for the prompt's page " + page + " or the mission toast's banner, or its texts are missing\n";
    notifications->AddNewMissionPopup(Managed::StringNew("Long Run"), Managed::StringNew("Run 500m in one go"));
    // Every frame of its show, sliding in, at rest and sliding out, the banner stays clear of the
    // prompt; at rest it lies on the screen above the prompt (the runner is below it), where the
    // frame is shot. It plays out and goes while the run stays paused under the prompt.
    std::string overPrompt;
    bool shown = false;
    for (int frame = 1; frame <= kTutorialToastAtRest + kTutorialToastGone && boxes; ++frame)
    {
        StepInProcessBootFrame();
        if (!notifications->m_NotificationShowing)
            continue;
        shown = true;
        UiLayout::Box panel;
        if (!TutorialToastParentBox(*banner.m_NameText, panel))
        {
            problems += "the mission toast has no panel\n";
            break;
        }
        if (overPrompt.empty() && UiLayout::Intersect(panel, prompt))
            overPrompt = "frame " + std::to_string(frame) + " of the toast: " +
                         UiLayout::ExpectApart("its banner", panel, "the prompt " + page, prompt);
        if (frame != kTutorialToastAtRest)
            continue;
        if (panel.bottom < prompt.top || panel.top > screen.top)
            problems += "at rest the toast's banner " + UiLayout::BoxText(panel) + " is not on the screen " +
                        UiLayout::BoxText(screen) + " above the prompt " + UiLayout::BoxText(prompt) + "\n";
        problems += UiLayout::ExpectTextFitsItsBox("the toast's title", *banner.m_NameText);
        problems += UiLayout::ExpectTextFitsItsBox("the toast's description", *banner.m_DescriptionText);
        problems += ShootInProcessBootFrame("TutorialToastGLTest-frame.png", results / "toast.png");
    }
    problems += overPrompt;
    if (!shown)
        problems += "the mission toast never showed\n";
    if (notifications->m_NotificationShowing || notifications->GetQueuedCount() != 0)
        problems += "the toast is still up " + std::to_string(kTutorialToastAtRest + kTutorialToastGone) + " frames on\n";
    if (!waiting() || !game->m_bGamePausedByTutorial || !ui->IsPageVisible(Managed::StringNew(page.c_str())))
        problems += "the tutorial did not stay paused on its prompt\n";

    std::ofstream(results / "problems", std::ios::binary) << problems;
    std::fprintf(stderr, "the tutorial toast boot ended\n");
    std::fflush(stderr);
    std::_Exit(0);
}

class TutorialToastGLTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_Folder.SetUp("ORVEX_TUTORIAL_TOAST_TEST_ROOT", "orvex_tutorial_toast_");
        s_Root = s_Folder.root;
        s_Problem = s_Folder.problem;
    }
    static void TearDownTestSuite() { s_Folder.TearDown("ORVEX_TUTORIAL_TOAST_TEST_ROOT"); }

    static inline InProcessBootSuiteFolder s_Folder;
    static inline fs::path s_Root;
    static inline std::string s_Problem;
};

TEST_F(TutorialToastGLTest, AMissionToastStandsClearOfThePausedTutorialsPromptAndGoes)
{
    ASSERT_TRUE(s_Problem.empty()) << s_Problem;
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(ToastOverTheTutorialsPrompt(s_Root / "bundle", s_Root / "results"), testing::ExitedWithCode(0),
                "the tutorial toast boot ended");
    EXPECT_EQ(InProcessBootReadText(s_Root / "results" / "problems"), "");
    PngFrameTest::KeepFrame(s_Root / "results" / "toast.png", "TutorialToastGLTest-frame.png");
}
} // namespace
