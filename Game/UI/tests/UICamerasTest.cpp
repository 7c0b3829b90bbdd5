// The UI's cameras and blur: the blur control's entry points against a real Blur behaviour (fades
// that ignore a repeat, instant changes that leave the state alone), the camera manager's
// singleton, the 3D view's rectangle from a UI area, the layer helper's bits in the UI camera's
// culling mask through the UI manager, and the small helpers (forced text style, the iOS choices).

#include "Game/GameClasses.h"
#include "Game/UI/UICameraManager.h"
#include "Game/UI/UIHelpers.h"
#include "Game/UI/UIManager.h"
#include "Game/World/Blur.h"
#include "Game/World/CameraBlurControl.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/tests/RecordingScripts.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/GameObjectUtility.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/TagManager.h"
#include "ScriptApi/ValueTypeInternalCalls.h"
#include "ScriptApi/CameraInternalCalls.h"
#include "ScriptApi/CoreObjectInternalCalls.h"
#include "ScriptApi/CoreServicesInternalCalls.h"
#include "ScriptApi/TransformInternalCalls.h"
#include "ScriptApi/UiLibrary/UiLibrary.h"
#include "Platform/TextComponents/TextComponents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace
{
using OrvexEngine::Rect;

// Script components on game objects of a recording world, with the game's image loaded beside the
// engine's, as the player lists it.
class UICamerasTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterGameClasses();
        m_World = std::make_unique<RecordingScripts::RecordingWorld>();
        MonoManager* manager = GetMonoManagerPtr();
        ASSERT_NE(manager, nullptr);
        ScriptComponentTest::ListImages(*manager, {kUiAssemblyFileName, kTextComponentsAssemblyFileName, kGameAssemblyFileName});
        RegisterObjectInternalCalls();
        RegisterGameObjectInternalCalls();
        RegisterBehaviourInternalCalls();
        RegisterTransformInternalCalls();
        RegisterCameraInternalCalls();
        RegisterValueTypeInternalCalls();
        RegisterApplicationInternalCalls();
        cUICameraManager::m_Instance = nullptr;
        cUIManager::m_Instance = nullptr;
        // The built-in layer names ("UI" is 5).
        m_PreviousTags = ManagerPtrByIndex(kManagerIndexTagManager);
        m_Tags = static_cast<TagManager*>(ProduceObject(TagManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Tags->ResetDefaults();
        SetManagerPtrByIndex(kManagerIndexTagManager, m_Tags);
    }
    void TearDown() override
    {
        cUICameraManager::m_Instance = nullptr;
        cUIManager::m_Instance = nullptr;
        m_World.reset();
        for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
            if (::Object* object = FindObjectInMemory(*it))
                DestroyObjectChecked(object, false);
        SetManagerPtrByIndex(kManagerIndexTagManager, m_PreviousTags);
        DestroySingleObject(m_Tags);
    }
    // A camera rendering no layer, on its own game object.
    OrvexEngine::Camera* MakeCamera(const char* name)
    {
        ::GameObject* made = CreateGameObject(name, 1, 0, "Transform", "Camera", nullptr); // class 20: Camera
        m_Made.push_back(made->GetInstanceID());
        auto* camera = static_cast<OrvexEngine::Camera*>(ScriptingWrapperFor(made->QueryComponentByClassID(20)));
        camera->set_cullingMask(0);
        return camera;
    }

    template <typename T> T* Add(::GameObject& gameObject, bool enabled = true)
    {
        ::MonoBehaviour& native = m_World->AddBehaviour(gameObject, Managed::ClassOf<T>(), "", enabled);
        return static_cast<T*>(ScriptingWrapperFor(&native));
    }
    static bool Enabled(Managed::ObjectHeader* wrapper)
    {
        return static_cast<::Behaviour*>(static_cast<Managed::WrapperObject*>(wrapper)->m_CachedPtr)->GetEnabled();
    }
    // A blur control beside an enabled Blur whose size starts at 3.
    cCameraBlurControl* BlurredCamera()
    {
        ::GameObject& camera = m_World->MakeGameObject("UI Camera");
        m_Blur = Add<Blur>(camera);
        cCameraBlurControl* control = Add<cCameraBlurControl>(camera);
        control->m_BlurComponent = m_Blur;
        return control;
    }

    std::unique_ptr<RecordingScripts::RecordingWorld> m_World;
    Blur* m_Blur = nullptr;
    ::Object* m_PreviousTags = nullptr;
    TagManager* m_Tags = nullptr;
    std::vector<int> m_Made;
};

TEST_F(UICamerasTest, StartingAFadeInAgainDoesNotRestartIt)
{
    cCameraBlurControl* control = BlurredCamera();
    m_Blur->set_enabled(false);
    control->StartBlur(false);
    EXPECT_EQ(control->m_State, cCameraBlurControl::BLUR_IN);
    EXPECT_TRUE(Enabled(m_Blur));
    EXPECT_FLOAT_EQ(m_Blur->blurSize, 0.0f);
    // Half-way through the fade.
    control->m_Timer = 1.0f;
    m_Blur->blurSize = 1.5f;
    control->StartBlur(false);
    EXPECT_FLOAT_EQ(control->m_Timer, 1.0f);
    EXPECT_FLOAT_EQ(m_Blur->blurSize, 1.5f);
    // Even an instant start is ignored while fading in.
    control->StartBlur(true);
    EXPECT_FLOAT_EQ(m_Blur->blurSize, 1.5f);
}

TEST_F(UICamerasTest, EndingAtOnceDuringAFadeInDisablesTheEffectButKeepsTheState)
{
    cCameraBlurControl* control = BlurredCamera();
    control->StartBlur(false);
    control->m_Timer = 0.5f;
    m_Blur->blurSize = 0.75f;
    control->EndBlur(true);
    EXPECT_FALSE(Enabled(m_Blur));
    EXPECT_FLOAT_EQ(m_Blur->blurSize, 0.0f);
    EXPECT_EQ(control->m_State, cCameraBlurControl::BLUR_IN);
    EXPECT_FLOAT_EQ(control->m_Timer, 0.5f);
}

TEST_F(UICamerasTest, AFadeReversesWithItsTimerReset)
{
    cCameraBlurControl* control = BlurredCamera();
    control->StartBlur(false);
    control->m_Timer = 1.2f;
    control->EndBlur(false);
    EXPECT_EQ(control->m_State, cCameraBlurControl::BLUR_OUT);
    EXPECT_FLOAT_EQ(control->m_Timer, 0.0f);
    // The fade out leaves the effect on until the update has lowered the size.
    EXPECT_TRUE(Enabled(m_Blur));
    control->m_Timer = 0.3f;
    control->EndBlur(false);
    EXPECT_FLOAT_EQ(control->m_Timer, 0.3f);
    // An instant start while fading out shows full blur and leaves the fade out running.
    control->StartBlur(true);
    EXPECT_EQ(control->m_State, cCameraBlurControl::BLUR_OUT);
    EXPECT_FLOAT_EQ(m_Blur->blurSize, control->m_BlurSizeTarget);
    EXPECT_FLOAT_EQ(control->m_Timer, 0.3f);
    control->StartBlur(false);
    EXPECT_EQ(control->m_State, cCameraBlurControl::BLUR_IN);
    EXPECT_FLOAT_EQ(control->m_Timer, 0.0f);
    EXPECT_FLOAT_EQ(m_Blur->blurSize, 0.0f);
}

TEST_F(UICamerasTest, WithoutABlurComponentTheEntryPointsDoNothing)
{
    ::GameObject& camera = m_World->MakeGameObject("UI Camera");
    cCameraBlurControl* control = Add<cCameraBlurControl>(camera);
    control->StartBlur(false);
    EXPECT_EQ(control->m_State, cCameraBlurControl::IDLE);
    control->EndBlur(false);
    EXPECT_EQ(control->m_State, cCameraBlurControl::IDLE);
    control->StartBlur(true);
    control->EndBlur(true);
    EXPECT_EQ(control->m_State, cCameraBlurControl::IDLE);
}

TEST_F(UICamerasTest, TheBlurSettingsKeepTheirDefaults)
{
    cCameraBlurControl* control = BlurredCamera();
    EXPECT_TRUE(control->m_DisabledOnStartup);
    EXPECT_FLOAT_EQ(control->m_BlurSizeTarget, 3.0f);
    EXPECT_FLOAT_EQ(control->m_TimeToReachFullBlur, 2.0f);
    EXPECT_FLOAT_EQ(control->m_TimeToRemoveBlur, 0.75f);
    EXPECT_FLOAT_EQ(m_Blur->blurSize, 3.0f);
}

struct ViewportCase
{
    const char* name;
    Rect area;
    Rect canvas;
    float scale;
    float adjust;
    Rect expected;
};

// x = canvas width / 2 - scale x (area right - adjust / 2), width = scale x (area right + adjust).
const ViewportCase kViewportCases[] = {
    {"ScaleOne", Rect(-300, -100, 500, 200), Rect(0, 0, 1024, 768), 1.0f, -10.0f, Rect(307, 0, 190, 768)},
    {"ScaleTwo", Rect(-300, -100, 500, 200), Rect(0, 0, 2048, 1536), 2.0f, -10.0f, Rect(614, 0, 380, 1536)},
    {"NoAdjustment", Rect(0, 0, 100, 50), Rect(0, 0, 640, 960), 1.0f, 0.0f, Rect(220, 0, 100, 960)},
};

class ViewportTest : public ::testing::TestWithParam<ViewportCase>
{
};

TEST_P(ViewportTest, TheViewEndsAtTheAreasRightEdgeOverTheWholeHeight)
{
    const ViewportCase& c = GetParam();
    const Rect got = c3DUICameraSetup::ViewportFor(c.area, c.canvas, c.scale, c.adjust);
    EXPECT_FLOAT_EQ(got.get_x(), c.expected.get_x());
    EXPECT_FLOAT_EQ(got.get_y(), c.expected.get_y());
    EXPECT_FLOAT_EQ(got.get_width(), c.expected.get_width());
    EXPECT_FLOAT_EQ(got.get_height(), c.expected.get_height());
}

INSTANTIATE_TEST_SUITE_P(Cases, ViewportTest, ::testing::ValuesIn(kViewportCases),
                         [](const ::testing::TestParamInfo<ViewportCase>& info) { return info.param.name; });

TEST_F(UICamerasTest, TheFirstCameraManagerIsTheInstanceAndALaterOneGoes)
{
    ::GameObject& first = m_World->MakeGameObject("UI");
    cUICameraManager* manager = Add<cUICameraManager>(first);
    EXPECT_EQ(cUICameraManager::GetInstance(), manager);
    ::GameObject& second = m_World->MakeGameObject("UI copy");
    const int secondID = second.GetInstanceID();
    m_World->AddBehaviour(second, Managed::ClassOf<cUICameraManager>()); // gone before it returns
    EXPECT_EQ(cUICameraManager::GetInstance(), manager);
    // Destroyed at once, in its Awake.
    EXPECT_EQ(FindObjectInMemory(secondID), nullptr);
    EXPECT_NE(FindObjectInMemory(first.GetInstanceID()), nullptr);
}
struct LayerCase
{
    const char* name;
    const char* layer;
    uint32_t bit;
};

// An unknown name is layer -1, taken modulo 32 as an unsigned shift: bit 31.
const LayerCase kLayerCases[] = {
    {"UI", "UI", 1u << 5},
    {"Default", "Default", 1u << 0},
    {"Unknown", "No Such Layer", 1u << 31},
};

TEST_F(UICamerasTest, TheLayerHelperShowsItsLayerWhileEnabledOnly)
{
    // Asleep, so that its start-up does not run; the instance is set by hand.
    ::GameObject& ui = m_World->MakeGameObject("UI", false);
    cUIManager* manager = Add<cUIManager>(ui);
    cUIManager::m_Instance = manager;
    for (const LayerCase& c : kLayerCases)
    {
        SCOPED_TRACE(c.name);
        OrvexEngine::Camera* camera = MakeCamera("UI Camera");
        // A layer the camera renders already stays.
        camera->set_cullingMask(int32_t(1u << 12));
        manager->m_UICamera = camera;
        ::GameObject& element = m_World->MakeGameObject("Element", false);
        auto* helper = static_cast<cUICameraLayerHelper*>(
            ScriptingWrapperFor(&m_World->AddBehaviour(element, Managed::ClassOf<cUICameraLayerHelper>())));
        helper->m_LayerName = Managed::StringNew(c.layer);
        element.Activate();
        EXPECT_EQ(uint32_t(camera->get_cullingMask()), c.bit | (1u << 12));
        element.Deactivate();
        EXPECT_EQ(uint32_t(camera->get_cullingMask()), 1u << 12);
    }
}

TEST_F(UICamerasTest, WithoutAUIManagerTheHelperChangesNoCamera)
{
    OrvexEngine::Camera* camera = MakeCamera("UI Camera");
    ::GameObject& element = m_World->MakeGameObject("Element", false);
    auto* helper = static_cast<cUICameraLayerHelper*>(
        ScriptingWrapperFor(&m_World->AddBehaviour(element, Managed::ClassOf<cUICameraLayerHelper>())));
    helper->m_LayerName = Managed::StringNew("UI");
    element.Activate();
    EXPECT_EQ(camera->get_cullingMask(), 0);
}

// Inside the test screen's pixels, which a camera's rectangle is kept within.
TEST_F(UICamerasTest, SetupOf3DCameraNeedsBothCameras)
{
    ::GameObject& ui = m_World->MakeGameObject("UI");
    cUICameraManager* manager = Add<cUICameraManager>(ui);
    OrvexEngine::Camera* camera3D = MakeCamera("3D UI Camera");
    manager->m_3DUICamera = camera3D;
    const Rect before = camera3D->get_pixelRect();
    manager->Setup3DCamera(Rect(10, 0, 50, 100));
    EXPECT_FLOAT_EQ(camera3D->get_pixelRect().get_x(), before.get_x());
    EXPECT_FLOAT_EQ(camera3D->get_pixelRect().get_width(), before.get_width());
    manager->m_UICamera = MakeCamera("UI Camera");
    manager->Setup3DCamera(Rect(10, 0, 50, 100));
    EXPECT_FLOAT_EQ(camera3D->get_pixelRect().get_x(), 10.0f);
    EXPECT_FLOAT_EQ(camera3D->get_pixelRect().get_width(), 50.0f);
    EXPECT_FLOAT_EQ(camera3D->get_pixelRect().get_height(), 100.0f);
}
TEST_F(UICamerasTest, TheForcedStyleReachesTheTextOnItsObjectAtStart)
{
    // Asleep: the text is not drawn, only its style is read.
    ::GameObject& title = m_World->MakeGameObject("Title", false);
    auto* text = static_cast<TMPro::TextMeshProUGUI*>(
        ScriptingWrapperFor(&m_World->AddBehaviour(title, Managed::ClassOf<TMPro::TextMeshProUGUI>())));
    auto* style = static_cast<cTextMeshProForceFontStyle*>(
        ScriptingWrapperFor(&m_World->AddBehaviour(title, Managed::ClassOf<cTextMeshProForceFontStyle>())));
    ASSERT_NE(text, nullptr);
    ASSERT_NE(style, nullptr);
    style->m_ForceFontStyle = TMPro::FontStyles::Bold;
    style->Start();
    EXPECT_EQ(style->m_TextMeshComponent.Get(), text);
    EXPECT_EQ(text->get_fontStyle(), TMPro::FontStyles::Bold);
    // Without a text on the object nothing happens.
    ::GameObject& bare = m_World->MakeGameObject("Bare", false);
    auto* alone = static_cast<cTextMeshProForceFontStyle*>(
        ScriptingWrapperFor(&m_World->AddBehaviour(bare, Managed::ClassOf<cTextMeshProForceFontStyle>())));
    ASSERT_NE(alone, nullptr);
    alone->Start();
    EXPECT_FALSE(alone->m_TextMeshComponent);
}

// This player is an iOS player: only the iOS switch counts.
TEST_F(UICamerasTest, APlatformSwitchOffForIOSSwitchesItsObjectOff)
{
    const struct
    {
        bool forIOS, forAndroid, staysActive;
    } cases[] = {{true, true, true}, {false, true, false}, {true, false, true}};
    for (const auto& c : cases)
    {
        ::GameObject& object = m_World->MakeGameObject("Platform", false);
        auto* choice = static_cast<cPlatformDependentEnable*>(
            ScriptingWrapperFor(&m_World->AddBehaviour(object, Managed::ClassOf<cPlatformDependentEnable>())));
        choice->m_EnableFor_iOS = c.forIOS;
        choice->m_EnableFor_Android = c.forAndroid;
        object.Activate();
        EXPECT_EQ(object.IsActive(), c.staysActive) << c.forIOS << c.forAndroid;
    }
}

} // namespace
