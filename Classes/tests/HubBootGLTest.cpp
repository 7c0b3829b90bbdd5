// The game's boot as the player runs it, in a child of the test (the engine starts once per
// process): the boot scene's overlay waits for the store, loads "MainScene" in the background,
// starts the camera, fades the loading picture away and shows the hub. The player is a returning
// one (the tutorial played, set as the managers wake), so the hub comes up rather than the
// tutorial. The loading screen's art shows its picture, loaded from the resources as it wakes. The
// loading label climbs as the game scene's managers report. The loading screen's marker of the
// meshes' load (the loading bar's cMeshesLoadingIndicator) is on screen while the game scene loads
// and goes with the loading picture. Once the overlay is idle
// and the hub's slide has ended, the whole screen is checked against the committed golden image
// (each channel within 8, at most 1% of the pixels beyond), but for the two lines of the daily
// challenge's countdown, which follow the wall clock. Logged out everywhere, as in ./run (the
// sample's Game Center settings turn the sign-in down), the hub's Facebook and Game Center buttons
// read "Log In", and the daily challenge's reward, letters and time stand clear of the leaderboard.
//
// ORVEX_UPDATE_GOLDEN_IMAGES=1 in the environment writes the frame as the new golden image (look
// at it before committing it). The frame is kept beside the test program.

#include "Classes/tests/InProcessBootTestSupport.h"
#include "Classes/tests/PlayerProcessTestSupport.h"
#include "Classes/tests/PngFrameTestSupport.h"
#include "Classes/tests/UiLayoutTestSupport.h"

#include "Game/Progression/SaveDataComponentPlayer.h"
#include "Game/Progression/SaveDataPlayer.h"
#include "Game/Run/GameInit.h"
#include "Game/Run/GameManager.h"
#include "Game/Run/BootSceneHelpers.h"
#include "Game/Run/LoadingScreen.h"
#include "Game/UI/UIManager.h"
#include "Game/World/CleanAssetLoader.h"
#include "Platform/GameKit/GameKit.h"
#include "Platform/ManagedRuntime/DateTime.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/TextComponents/TextMeshProUGUI.h"
#include "Runtime/PlayerAndLoading/Player/LevelLoading.h"
#include "Runtime/PlayerAndLoading/Player/ScreenshotWriter.h"
#include "Runtime/PlayerAndLoading/TimeManager.h"
#include "ScriptApi/RenderingClasses.h"
#include "ScriptApi/UiLibrary/UI/Image.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

constexpr int kHubBootFrameLimit = 1800; // 30 s of the fixed clock
constexpr int kHubBootChannelTolerance = 8;
// Rows (from the top) of the daily challenge's countdown lines on the 150 x 266 frame.
constexpr int kHubBootCountdownTop = 222;
constexpr int kHubBootCountdownBottom = 251;
// The fewest percentage points the loading label climbs before the picture fades.
constexpr int kHubBootLeastLabelClimb = 50;

// The console's lines that report a script exception.
std::string HubBootExceptions()
{
    std::string found;
    size_t start = 0;
    const std::string& console = InProcessBootConsole();
    while (start < console.size())
    {
        size_t end = console.find('\n', start);
        if (end == std::string::npos)
            end = console.size();
        const std::string line = console.substr(start, end - start);
        if (line.find("Exception") != std::string::npos)
            found += "logged: " + line + "\n";
        start = end + 1;
    }
    return found;
}

// The game objects carrying the loading screen's marker of the meshes' load that are on screen
// (active), and how many there are at all.
int HubBootMeshesIndicators(int& active)
{
    std::vector<Object*> gameObjects;
    FindObjectsOfType(GameObject::kClassID, &gameObjects, false);
    int found = 0;
    active = 0;
    for (Object* object : gameObjects)
    {
        auto* gameObject = static_cast<GameObject*>(object);
        if (InProcessBootScriptOn<cMeshesLoadingIndicator>(gameObject) == nullptr)
            continue;
        ++found;
        active += gameObject->IsActiveInHierarchy();
    }
    return found;
}

// Boots the bundle and writes what went wrong to `results`/"problems" (empty when all held) and the
// hub's frame to `results`/"hub.png"; ends the process with status 0.
[[noreturn]] void BootToTheHub(const fs::path& bundle, const fs::path& results)
{
    std::string problems;
    // The daily challenge's word and its countdown are those of the fixed day whenever the test runs.
    SetInProcessBootOnTheFixedDay();
    // As ./run has it: Game Center's sign-in turned down (the social network keeps no login).
    std::string gameKitError;
    const fs::path gameKit = fs::path(ORVEX_SAMPLE_SOURCES).parent_path() / "Bundle" / "GameKit.settings";
    if (!GameKit::GetGameKitService().Load(gameKit.c_str(), &gameKitError))
        problems += "the sample's Game Center settings: " + gameKitError + "\n";
    MarkInProcessBootPlayerReturningFromTheFirstFrame();
    StartInProcessBoot(bundle);
    problems += MakeInProcessBootPlayerReturning();

    // The loading screen's art: its picture, loaded from the resources as it woke, is drawn while
    // the game loads.
    GameObject* artObject = FindBootGameObject("Loading Art");
    auto* art = InProcessBootScriptOn<OrvexEngine::UI::Image>(artObject);
    OrvexEngine::Ref<OrvexEngine::Sprite> artSprite =
        art != nullptr && InProcessBootScriptOn<cCleanAssetLoader>(artObject) != nullptr ? art->get_sprite() : nullptr;
    if (!artSprite || Managed::StringToUTF8(artSprite->get_name()) != "loading_jungle" || !artSprite->get_texture())
        problems += "the loading screen's art does not show \"2D/Loading Screen/loading_jungle\" as the boot starts\n";
    else
    {
        const std::string shot = ShootInProcessBootFrame("HubBootGLTest-loading.png", results / "loading.png");
        PngFrameTest::RgbaFrame loading;
        if (!shot.empty() || !PngFrameTest::ReadPng(results / "loading.png", loading))
            problems += "no frame of the loading screen: " + shot;
        else
        {
            // 60 units above the centre of the 750-wide canvas.
            const std::array<int, 3> got = loading.At(loading.width / 2, loading.height / 2 - loading.width * 60 / 750);
            const std::array<int, 3> jungle{48, 112, 56};
            for (size_t c = 0; c < 3; ++c)
                if (std::abs(got[c] - jungle[c]) > kHubBootChannelTolerance)
                {
                    problems += "the loading art is drawn " + PngFrameTest::ColorText(got) + ", not the jungle's " +
                                PngFrameTest::ColorText(jungle) + " (the frame is HubBootGLTest-loading.png)\n";
                    break;
                }
        }
    }
    artSprite = nullptr;

    bool sawLoading = false;
    // Frames of the boot's loading picture (the store's start, the game scene's load, the wait and
    // the fade), and of them those with the meshes' marker on screen.
    int loadingFrames = 0;
    int indicatedFrames = 0;
    // The loading label's percentages, frame by frame, while the start-up component shows them.
    std::vector<int> shown;
    StepInProcessBootToTheHub(kHubBootFrameLimit, false, problems, [&](const cLoadingScreen& overlay) {
        sawLoading = sawLoading || overlay.m_State == eFullsceenState::LOADING_FADE_OUT;
        if (overlay.m_State == eFullsceenState::LOADING_STORE_INITIALISE || overlay.m_State == eFullsceenState::LOADING ||
            overlay.m_State == eFullsceenState::LOADING_FADE_OUT)
        {
            int active = 0;
            ++loadingFrames;
            indicatedFrames += HubBootMeshesIndicators(active) == 1 && active == 1;
        }
        cGameInit* init = cGameInit::GetInstance();
        if (init == nullptr || !init->get_enabled() || !init->m_Text || init->m_Text->get_text() == nullptr)
            return;
        const int percent = std::atoi(Managed::StringToUTF8(init->m_Text->get_text()).c_str());
        if (shown.empty() || percent != shown.back())
            shown.push_back(percent);
    });
    if (!sawLoading)
        problems += "the overlay never faded the loading picture\n";
    int indicatorsOn = 0;
    if (loadingFrames == 0 || indicatedFrames != loadingFrames)
        problems += "the meshes' loading marker was on screen in " + std::to_string(indicatedFrames) + " of the " +
                    std::to_string(loadingFrames) + " frames of the loading picture\n";
    if (const int left = HubBootMeshesIndicators(indicatorsOn); left != 0)
        problems += std::to_string(left) + " meshes' loading markers are left once the loading picture has gone\n";
    // The label climbs as the game scene's managers report, never back, and most of the way before
    // the picture fades: the start-up component outlives the boot scene's load of the game.
    std::string climb;
    for (int percent : shown)
        climb += " " + std::to_string(percent);
    if (shown.size() < 2 || shown.back() - shown.front() < kHubBootLeastLabelClimb ||
        !std::is_sorted(shown.begin(), shown.end()))
        problems += "the loading label read" + climb + "\n";
    if (GetLoadedLevelName() != "MainScene")
        problems += "the loaded level is \"" + GetLoadedLevelName() + "\"\n";
    if (cGameInit::GetInstance() != nullptr && cGameInit::GetInstance()->get_enabled())
        problems += "the start-up component is still enabled\n";
    // The hub slides in over a quarter of a second.
    for (int i = 0; i < 30; ++i)
        StepInProcessBootFrame();
    cUIManager* ui = cUIManager::GetInstance();
    if (ui == nullptr || !ui->IsPageVisible(Managed::StringNew("HUB")))
        problems += "the hub is not shown\n";
    // Logged out of both services, both social buttons offer the log-in.
    for (const char* label : {"HUB Facebook Label", "HUB Game Center Label"})
    {
        auto* text = InProcessBootScriptOn<TMPro::TextMeshProUGUI>(FindBootGameObject(label));
        const std::string shown = text != nullptr ? Managed::StringToUTF8(text->get_text()) : "(no label)";
        if (shown != "Log In")
            problems += std::string(label) + " reads \"" + shown + "\"\n";
    }

    // The daily challenge's texts stand clear of the friends' leaderboard, whose translucent panel
    // once showed the reward through its "Refreshing..." label.
    UiLayout::Box board;
    if (!UiLayout::BoxOf(FindBootGameObject("Friends Leaderboard"), board))
        problems += "the hub has no leaderboard box\n";
    else
        for (const char* part : {"Current Reward", "Letters", "Time Remaining"})
        {
            UiLayout::Box box;
            if (!UiLayout::BoxOf(FindBootGameObject(part), box))
                problems += std::string("the daily challenge has no box for ") + part + "\n";
            else
                problems += UiLayout::ExpectApart(std::string("the daily challenge's ") + part, box, "the leaderboard", board);
        }
    problems += ShootInProcessBootFrame("HubBootGLTest-frame.png", results / "hub.png");
    std::ofstream(results / "problems", std::ios::binary) << problems << HubBootExceptions();
    std::fprintf(stderr, "the hub boot ended\n");
    std::fflush(stderr);
    std::_Exit(0);
}

class HubBootGLTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_Folder.SetUp("ORVEX_HUB_BOOT_TEST_ROOT", "orvex_hub_boot_");
        s_Root = s_Folder.root;
        s_Inherited = s_Folder.inherited;
        s_Problem = s_Folder.problem;
    }
    static void TearDownTestSuite() { s_Folder.TearDown("ORVEX_HUB_BOOT_TEST_ROOT"); }

    static inline InProcessBootSuiteFolder s_Folder;
    static inline fs::path s_Root;
    static inline bool s_Inherited = false;
    static inline std::string s_Problem;
};

TEST_F(HubBootGLTest, TheBootLoadsTheGameThroughTheOverlayAndShowsTheHub)
{
    ASSERT_TRUE(s_Problem.empty()) << s_Problem;
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(BootToTheHub(s_Root / "bundle", s_Root / "results"), testing::ExitedWithCode(0), "the hub boot ended");
    EXPECT_EQ(InProcessBootReadText(s_Root / "results" / "problems"), "");

    PngFrameTest::RgbaFrame frame;
    ASSERT_TRUE(PngFrameTest::ReadPng(s_Root / "results" / "hub.png", frame));
    PngFrameTest::KeepFrame(s_Root / "results" / "hub.png", "HubBootGLTest-frame.png");
    const fs::path golden = fs::path(__FILE__).parent_path() / "data" / "HubBoot.png";
    PngFrameTest::RgbaFrame expected;
    ASSERT_TRUE(PngFrameTest::ReadGoldenImage(s_Root / "results" / "hub.png", golden, expected)) << golden;
    ASSERT_EQ(frame.width, expected.width);
    ASSERT_EQ(frame.height, expected.height);
    // The daily challenge's two countdown lines show the wall clock's time left.
    const PngFrameTest::PixelsBeyond beyond = PngFrameTest::CountPixelsBeyond(
        frame, expected, kHubBootChannelTolerance, kHubBootCountdownTop, kHubBootCountdownBottom);
    EXPECT_LE(beyond.count, long(frame.width) * frame.height / 100)
        << "pixels beyond the tolerance, for example\n"
        << beyond.firstFew << "the frame is kept as HubBootGLTest-frame.png";
}
} // namespace
