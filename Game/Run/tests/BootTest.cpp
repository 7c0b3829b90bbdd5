// The boot: the start-up component's device set-up by generation (one table), its percentage
// chasing the reported points on the frame driver's 0.02 s frames, the loading screen waiting for
// the store and making its white flashes, and the main camera's blanking helper.
#include "Game/UI/tests/UITestSupport.h"
#include "Game/Run/tests/RunEngineManagersTestSupport.h"

#include "Game/Run/BootSceneHelpers.h"
#include "Game/Run/GameInit.h"
#include "Game/Run/LoadingScreen.h"
#include "Platform/TextComponents/TextComponents.h"
#include "Platform/TextComponents/TextMeshProUGUI.h"
#include "Runtime/CameraRendering/Camera.h"
#include "Runtime/GraphicsResources/Renderers/QualitySettings.h"
#include "Runtime/GraphicsResources/Texture.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/TextAndCanvas/Canvas.h"
#include "Runtime/TextAndCanvas/TextGeneratorInternalCalls.h"
#include "Runtime/TextAndCanvas/UIInternalCalls.h"
#include "ScriptApi/Application.h"
#include "ScriptApi/Camera.h"
#include "ScriptApi/CameraInternalCalls.h"
#include "ScriptApi/Canvas.h"
#include "ScriptApi/CoreServicesInternalCalls.h"
#include "ScriptApi/QualitySettingsInternalCalls.h"
#include "ScriptApi/TexturePixelInternalCalls.h"
#include "ScriptApi/UiLibrary/UI/GraphicRaycaster.h"
#include "ScriptApi/UiLibrary/UiLibrary.h"
#include "ScriptApi/UiLibrary/UI/Image.h"
#include "ScriptApi/iOS/LocalNotification.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace
{
// The engine's quality settings for one check: the six default levels, then the phone levels the
// sample adds (without "iPadMiniGen1" when asked), "Good" (3) current.
struct BootQualityScope
{
    explicit BootQualityScope(bool withMiniLevel)
        : previous(ManagerPtrByIndex(kManagerIndexQualitySettings))
    {
        settings = static_cast<QualitySettings*>(ProduceObject(QualitySettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        std::vector<QualitySetting> levels = QualitySettings::DefaultLevels();
        for (const char* name : {"iPhone4", "iPod5", "iPadMiniGen1"})
        {
            if (!withMiniLevel && std::string(name) == "iPadMiniGen1")
                continue;
            QualitySetting level = levels[3];
            level.name = name;
            levels.push_back(level);
        }
        for (QualitySetting& level : levels)
        {
            level.antiAliasing = 2;
            level.textureQuality = 0;
        }
        settings->GetLevels() = levels;
        settings->SetCurrentIndexUnchecked(3);
        SetManagerPtrByIndex(kManagerIndexQualitySettings, settings);
    }
    ~BootQualityScope()
    {
        SetManagerPtrByIndex(kManagerIndexQualitySettings, previous);
        DestroySingleObject(settings);
        Texture::SetMasterTextureLimit(0, true);
    }
    int IndexOf(const char* name) const
    {
        const std::vector<std::string> names = settings->GetQualityNames();
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i] == name)
                return int(i);
        return -1;
    }
    ::Object* previous;
    QualitySettings* settings;
};

class BootTest : public UITest::UIPageTest
{
protected:
    void SetUp() override
    {
        UITest::UIPageTest::SetUp();
        m_Engine = std::make_unique<RunEngineManagers>();
        // The label and the images are script components of the UI library and the text kit.
        ScriptComponentTest::ListImages(ScriptComponentTest::EnsureLoadedManager(),
                                        {kUiAssemblyFileName, kTextComponentsAssemblyFileName, kGameAssemblyFileName});
        RegisterApplicationInternalCalls();
        RegisterQualitySettingsInternalCalls();
        RegisterCameraInternalCalls();
        RegisterDeviceServicesInternalCalls();
        RegisterTexturePixelInternalCalls();
        RegisterTimeInternalCalls();
        RegisterUIInternalCalls();
        RegisterTextGeneratorInternalCalls();
        OrvexEngine::Application::set_targetFrameRate(60);
    }
    void TearDown() override
    {
        for (const std::string& message : RecordingScripts::LogCapture::Messages(kLogTypeException))
            ADD_FAILURE() << "logged: " << message;
        OrvexEngine::Application::set_targetFrameRate(60);
        UITest::UIPageTest::TearDown();
        m_Engine.reset();
    }

    // Frames of 0.02 s on the time manager's clock too (the scripts read their frame time there).
    void Step(int count = 1)
    {
        for (int i = 0; i < count; ++i)
        {
            RunEngineManagers::ClockNow() += 0.02;
            m_Engine->m_Time->Update();
            Frame();
        }
    }

    std::unique_ptr<RunEngineManagers> m_Engine;

    // The start-up component with its label and bar (the label's canvas is never drawn here).
    cGameInit* MakeGameInit()
    {
        ::GameObject& object = Made("Game Init", m_Canvas);
        cGameInit* init = Add<cGameInit>(object);
        init->m_Text = Add<TMPro::TextMeshProUGUI>(MadeGraphic("Label"));
        init->m_ProgressBar = Add<OrvexEngine::UI::Image>(MadeGraphic("Bar"));
        return init;
    }

    // An object under the canvas that can carry a graphic.
    ::GameObject& MadeGraphic(const char* name)
    {
        ::GameObject* made = CreateGameObject(name, 1, 0, "RectTransform", "CanvasRenderer", nullptr);
        m_Made.push_back(made->GetInstanceID());
        made->GetTransform().SetParent(&m_Canvas->GetTransform());
        return *made;
    }

    // The overlay as the boot scene holds it: a canvas with its group and raycaster, the white
    // screen shown by the flash's starter.
    cLoadingScreen* MakeLoadingScreen()
    {
        ::GameObject* overlay = CreateGameObject("Fullscreen UI", 0, 0, "RectTransform", "Canvas", "CanvasGroup", nullptr);
        m_Made.push_back(overlay->GetInstanceID());
        Add<OrvexEngine::UI::GraphicRaycaster>(*overlay);
        cLoadingScreen* screen = Add<cLoadingScreen>(*overlay);
        ::GameObject& white = Made("White Screen", overlay);
        white.Deactivate();
        screen->m_WhiteScreen = static_cast<OrvexEngine::GameObject*>(ScriptingWrapperFor(&white));
        overlay->Activate();
        return screen;
    }
};

TEST_F(BootTest, TheDeviceSetUpFollowsTheGenerationsChecks)
{
    using Generation = OrvexEngine::iOS::DeviceGeneration;
    struct Case
    {
        const char* name;
        Generation generation;
        bool withMiniLevel;
        int frameRate;
        int antiAliasing;  // on the level current before the checks ("Good")
        int textureLimit;  // likewise
        const char* level; // the current level afterwards
    } const cases[] = {
        {"iPhone3GS", Generation::iPhone3GS, true, 30, 0, 1, "iPhone4"},
        {"iPhone4 matches checks 2 and 3", Generation::iPhone4, true, 30, 0, 1, "iPhone4"},
        {"iPad2Gen", Generation::iPad2Gen, true, 30, 0, 1, "iPadMiniGen1"},
        {"iPad2Gen without the mini level", Generation::iPad2Gen, false, 30, 0, 1, "Good"},
        {"iPhone4S", Generation::iPhone4S, true, 30, 0, 1, "Good"},
        {"iPad3Gen", Generation::iPad3Gen, true, 30, 2, 1, "iPadMiniGen1"},
        {"iPhone5 keeps its settings", Generation::iPhone5, true, 60, 2, 0, "Good"},
        {"iPodTouch5Gen", Generation::iPodTouch5Gen, true, 30, 2, 1, "iPod5"},
        {"iPadMini1Gen", Generation::iPadMini1Gen, true, 30, 2, 1, "iPadMiniGen1"},
        {"iPhone6", Generation::iPhone6, true, 60, 2, 0, "Good"},
    };
    cGameInit* init = MakeGameInit();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        BootQualityScope quality(c.withMiniLevel);
        OrvexEngine::Application::set_targetFrameRate(60);
        init->m_QualityNames = OrvexEngine::QualitySettings::get_names();
        init->ApplyDeviceSettings(int32_t(c.generation));
        EXPECT_EQ(OrvexEngine::Application::get_targetFrameRate(), c.frameRate);
        EXPECT_EQ(quality.settings->GetLevels()[3].antiAliasing, c.antiAliasing);
        EXPECT_EQ(quality.settings->GetLevels()[3].textureQuality, c.textureLimit);
        EXPECT_EQ(quality.settings->GetCurrentIndex(), quality.IndexOf(c.level));
    }
}

TEST_F(BootTest, AwakeMakesTheInstanceAndAsksForSixtyFramesASecond)
{
    BootQualityScope quality(true);
    OrvexEngine::Application::set_targetFrameRate(25);
    cGameInit* init = MakeGameInit();
    EXPECT_EQ(cGameInit::GetInstance(), init);
    ASSERT_NE(init->m_QualityNames, nullptr);
    EXPECT_EQ(init->m_QualityNames->m_Length, 9);
    // The test world's phone reports its own generation: at most its checks lower the rate.
    EXPECT_TRUE(OrvexEngine::Application::get_targetFrameRate() == 60 ||
                OrvexEngine::Application::get_targetFrameRate() == 30);
}

// Every manager's report adds to the total, the ones made before the start-up component woke too:
// its Awake keeps what came before, so the bar starts where the first managers left it.
TEST_F(BootTest, EveryReportAddsToTheTotalAlsoBeforeTheStartUpComponentWakes)
{
    cGameInit::m_Instance = nullptr;
    cGameInit::m_fLoadingProgress = 0.0f;
    cGameInit::UpdateLoadingProgress(2.0f);
    cGameInit::UpdateLoadingProgress(4.0f);
    EXPECT_FLOAT_EQ(cGameInit::m_fLoadingProgress, 6.0f);
    MakeGameInit();
    EXPECT_FLOAT_EQ(cGameInit::m_fLoadingProgress, 6.0f);
    cGameInit::UpdateLoadingProgress(0.06f);
    EXPECT_NEAR(cGameInit::m_fLoadingProgress, 6.06f, 1e-5f);
    cGameInit::m_fLoadingProgress = 0.0f;
}

// The shown percentage: 1 point a frame while more than 5 behind a target of at most 60, then 3
// points a second; 1 a frame above 60; the target itself above 80; the label at most 100.
TEST_F(BootTest, TheShownPercentageChasesTheTarget)
{
    BootQualityScope quality(true);
    cGameInit* init = MakeGameInit();
    cGameInit::m_fLoadingProgress = 20.0f;
    ASSERT_TRUE(init->m_Text);
    ASSERT_TRUE(init->m_ProgressBar);
    Step();
    EXPECT_FLOAT_EQ(init->m_fLoadingProgressDisplay, 1.0f);
    Step(13);
    EXPECT_FLOAT_EQ(init->m_fLoadingProgressDisplay, 14.0f);
    Step(); // 15: five behind now
    EXPECT_FLOAT_EQ(init->m_fLoadingProgressDisplay, 15.0f);
    Step(); // 3 points a second of 0.02 s
    EXPECT_NEAR(init->m_fLoadingProgressDisplay, 15.06f, 1e-4f);
    EXPECT_EQ(UITest::Utf8(init->m_Text->get_text()), "15% Complete");
    EXPECT_NEAR(init->m_ProgressBar->get_fillAmount(), 0.1506f, 1e-5f);

    // The scene load's and the fade delay's points count too; above 60 it climbs a point a frame.
    init->m_fMainSceneLoadingProgress = 40.0f;
    init->m_fFadeOutDelayProgress = 1.5f;
    init->m_fLoadingProgressDisplay = 59.5f;
    Step();
    EXPECT_FLOAT_EQ(init->m_fLoadingProgressDisplay, 60.5f);
    Step();
    EXPECT_FLOAT_EQ(init->m_fLoadingProgressDisplay, 61.5f);
    EXPECT_EQ(UITest::Utf8(init->m_Text->get_text()), "61% Complete");

    cGameInit::m_fLoadingProgress = 45.0f; // target 86.5
    Step();
    EXPECT_FLOAT_EQ(init->m_fLoadingProgressDisplay, 86.5f);
    cGameInit::m_fLoadingProgress = 70.0f; // target 111.5
    Step();
    EXPECT_FLOAT_EQ(init->m_fLoadingProgressDisplay, 111.5f);
    EXPECT_EQ(UITest::Utf8(init->m_Text->get_text()), "100% Complete");
    EXPECT_FLOAT_EQ(init->m_ProgressBar->get_fillAmount(), 1.0f);
}

TEST_F(BootTest, WithoutAStoreManagerTheOverlayKeepsWaitingAndBlocksTouches)
{
    cLoadingScreen* screen = MakeLoadingScreen();
    EXPECT_FLOAT_EQ(screen->m_CanvasGroup->get_alpha(), 1.0f);
    screen->m_Canvas->set_enabled(false);
    Step(30);
    EXPECT_EQ(screen->m_State, eFullsceenState::LOADING_STORE_INITIALISE);
    EXPECT_EQ(screen->m_LoadingMainScene, nullptr);
    EXPECT_FALSE(screen->IsIdle());
    EXPECT_TRUE(screen->m_Canvas->get_enabled());
    EXPECT_TRUE(screen->m_GraphicRaycaster->get_enabled());
    EXPECT_TRUE(Errors().empty());
}

// A flash fades in over 0.125 s (7 frames of 0.02 s), holds the white 0.15 s (8 frames), fades out
// as fast, then idles with the white screen hidden and touches passing; never idle on the way.
TEST_F(BootTest, TheDroneFlashFadesInHoldsAndFadesOut)
{
    cLoadingScreen* screen = MakeLoadingScreen();
    screen->m_State = eFullsceenState::IDLE;
    screen->m_CanvasGroup->set_alpha(0.0f);
    screen->EnableComponents(false);
    Step();
    EXPECT_FALSE(screen->m_Canvas->get_enabled()) << "an idle overlay lets touches through";

    screen->m_WhiteScreen->SetActive(true);
    screen->StartFullScreenTransitionDrone();
    std::vector<eFullsceenState> states;
    for (int frame = 0; frame < 40 && !screen->IsIdle(); ++frame)
    {
        Step();
        states.push_back(screen->m_State);
        if (!screen->IsIdle())
            EXPECT_TRUE(screen->m_Canvas->get_enabled()) << frame;
    }
    auto count = [&](eFullsceenState state) { return std::count(states.begin(), states.end(), state); };
    // Full white on the 7th frame (0.14 s), which enters the screen state; the timer runs out on
    // the 8th frame after it (0.16 s), which starts the fade-out; clear on its 7th frame.
    EXPECT_EQ(count(eFullsceenState::DRONE_FLASH_FADE_IN), 6);
    EXPECT_EQ(count(eFullsceenState::DRONE_FLASH_SCREEN), 8);
    EXPECT_EQ(count(eFullsceenState::DRONEL_FLASH_FADE_OUT), 7);
    EXPECT_EQ(states.size(), 6u + 8u + 7u + 1u);
    ASSERT_TRUE(screen->IsIdle());
    EXPECT_FLOAT_EQ(screen->m_CanvasGroup->get_alpha(), 0.0f);
    EXPECT_FALSE(screen->m_WhiteScreen->get_activeSelf());
    EXPECT_FALSE(screen->m_Canvas->get_enabled());
    EXPECT_FALSE(screen->m_GraphicRaycaster->get_enabled());
    EXPECT_TRUE(Errors().empty());
}

// The restart flash holds the white until the track is rebuilt: without a game manager (no game
// reported loaded) it stays on the white screen however long the timer has run out.
TEST_F(BootTest, TheRestartFlashWaitsOnTheWhiteForTheGame)
{
    cLoadingScreen* screen = MakeLoadingScreen();
    screen->m_CanvasGroup->set_alpha(0.0f);
    screen->StartFullScreenStrasitonOnQuit();
    Step(7);
    EXPECT_EQ(screen->m_State, eFullsceenState::RESTART_FLASH_SCREEN);
    EXPECT_FLOAT_EQ(screen->m_fWhiteScreenTimer, 0.15f);
    Step(30);
    EXPECT_EQ(screen->m_State, eFullsceenState::RESTART_FLASH_SCREEN);
    EXPECT_FLOAT_EQ(screen->m_fWhiteScreenTimer, 0.0f);
    EXPECT_FALSE(screen->IsIdle());
}

// Blanking and restoring the main camera: the earlier mask comes back; restoring without a blank
// first leaves the mask as it is (restoring the unsaved default 0 would leave the camera drawing
// nothing).
TEST_F(BootTest, TheMainCameraHelperRestoresOnlyASavedMask)
{
    ::GameObject* cameraObject = CreateGameObject("Main Camera", 1, 0, "Transform", "Camera", nullptr);
    m_Made.push_back(cameraObject->GetInstanceID());
    auto* camera = static_cast<OrvexEngine::Camera*>(ScriptingWrapperFor(cameraObject->QueryComponent<::Camera>()));
    camera->set_cullingMask(0x2F);
    cDisableMainCamera* helper = Add<cDisableMainCamera>(Made("Camera Helper"));
    helper->m_MainCamera = camera;

    helper->EnableCamera();
    EXPECT_EQ(camera->get_cullingMask(), 0x2F);
    helper->DisableCamera();
    EXPECT_EQ(camera->get_cullingMask(), 0);
    helper->EnableCamera();
    EXPECT_EQ(camera->get_cullingMask(), 0x2F);
    // Without a camera (none given, none tagged) every call does nothing.
    cDisableMainCamera* lonely = Add<cDisableMainCamera>(Made("Lonely Helper"));
    lonely->DisableCamera();
    lonely->EnableCamera();
    EXPECT_FALSE(lonely->m_MainCamera);
    EXPECT_TRUE(Errors().empty());
}
} // namespace
