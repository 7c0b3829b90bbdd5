// The blur on the recording device: the effect's support checks (device, shader, material made once
// and kept), what the blur control does with the size and the switch over time, and the popup blur
// reaching the run camera's control. The blurred pixels are BlurGLTest's.
#include "Game/World/tests/WorldTestSupport.h"
#include "ScriptApi/tests/InternalCallTestSupport.h"

#include "Game/UI/UIManager.h"
#include "Game/World/Blur.h"
#include "Game/World/CameraBlurControl.h"
#include "Game/World/CameraManager.h"
#include "Runtime/ShadersAndMaterials/Shader.h"
#include "ScriptApi/InternalCallSlot.h"
#include "ScriptApi/RenderingClasses.h"

#include <cstring>

namespace UITest
{
namespace
{
struct BlurDeviceAnswers
{
    bool imageEffects = true;
    bool renderTextures = true;
    bool shaderSupported = true;
};
BlurDeviceAnswers& BlurDevice()
{
    static BlurDeviceAnswers answers;
    return answers;
}
bool BlurTestImageEffects()
{
    return BlurDevice().imageEffects;
}
bool BlurTestRenderTextures()
{
    return BlurDevice().renderTextures;
}
// Accepts any format, so a render texture failure can come only from the renderTextures answer.
bool BlurTestFormat(int32_t)
{
    return true;
}
int32_t BlurTestShaderLevel()
{
    return 30;
}
bool BlurTestNoCompute()
{
    return false;
}
// The shader argument is ignored: one answer holds for whichever shader the effect asks about.
bool BlurTestShaderSupported(ScriptingObjectPtr)
{
    return BlurDevice().shaderSupported;
}

} // namespace

class BlurControlTest : public WorldScriptTest
{
protected:
    void SetUp() override
    {
        WorldScriptTest::SetUp();
        // The previous test may have left an answer at false, and the static would carry it into
        // this one.
        BlurDevice() = BlurDeviceAnswers{};
        m_StandIns = std::make_unique<InternalCallStandIns>();
        // The cast drops the function's type, so the compiler cannot check it against the text.
        // Each function's parameters and return type must fit the call that its text names.
        auto put = [&](const char* text, auto fn)
        { m_StandIns->Put(text, reinterpret_cast<InternalCallFunction>(fn)); };
        put("OrvexEngine.SystemInfo::get_supportsImageEffects()", &BlurTestImageEffects);
        put("OrvexEngine.SystemInfo::get_supportsRenderTextures()", &BlurTestRenderTextures);
        put("OrvexEngine.SystemInfo::SupportsRenderTextureFormat(OrvexEngine.RenderTextureFormat)",
            &BlurTestFormat);
        put("OrvexEngine.SystemInfo::get_graphicsShaderLevel()", &BlurTestShaderLevel);
        put("OrvexEngine.SystemInfo::get_supportsComputeShaders()", &BlurTestNoCompute);
        put("OrvexEngine.Shader::get_isSupported()", &BlurTestShaderSupported);
    }
    void TearDown() override
    {
        WorldScriptTest::TearDown();
        m_StandIns.reset();
        // Shaders are remembered by instance ID and looked up again here. One that is already gone
        // gives null and is skipped, where a stored pointer would dangle.
        for (int id : m_Assets)
            if (::Object* asset = FindObjectInMemory(id))
                DestroySingleObject(asset);
    }

    // A camera object with its blur (and a control, woken by the activation).
    void MakeCamera(bool withControl)
    {
        ::GameObject* camera = CreateGameObject("Run Camera", 0, 0, "Transform", "Camera", nullptr);
        m_Made.push_back(camera->GetInstanceID());
        m_Blur = Add<Blur>(*camera);
        // Added before the activation, so that the blur is already on the object when the control
        // wakes and looks for it. Without a control m_Control stays null, and Run must not be
        // used.
        if (withControl)
            m_Control = Add<cCameraBlurControl>(*camera);
        camera->Activate();
    }
    OrvexEngine::Shader* MakeShader()
    {
        auto* shader = static_cast<::Shader*>(
            ProduceObject(::Shader::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        // Nothing but a name is loaded into the shader. Whether it counts as supported is decided
        // by BlurTestShaderSupported alone.
        shader->Reset();
        shader->SetName("Hidden/FastBlur");
        m_Assets.push_back(shader->GetInstanceID());
        // The effect's blurShader is a script-side field, so the caller gets the wrapper and not
        // the native object.
        return static_cast<OrvexEngine::Shader*>(ScriptingWrapperFor(shader));
    }
    // Returns the messages of one type in the order they were logged. The capture is not emptied
    // within a test, so counts add up from step to step and back() is the latest message.
    static std::vector<std::string> Logged(LogType type)
    {
        std::vector<std::string> out;
        for (const RecordingScripts::LogCapture::Entry& e : RecordingScripts::LogCapture::Entries())
            if (e.type == type)
                out.push_back(e.message);
        return out;
    }
    // Frames of `seconds` each, the control's Update on each.
    void Run(int frames, double seconds)
    {
        for (int i = 0; i < frames; ++i)
        {
            // The clock moves first, so that the Update after it sees this frame's length.
            Step(seconds);
            m_Control->Update();
        }
    }

    std::unique_ptr<InternalCallStandIns> m_StandIns;
    std::vector<int> m_Assets;
    Blur* m_Blur = nullptr;
    cCameraBlurControl* m_Control = nullptr;
};

TEST_F(BlurControlTest, TheEffectChecksTheDeviceAndItsShaderAndDisablesItselfWithAWarning)
{
    // No control here: it would switch the effect off when it wakes, as the next test shows, and
    // blur the view of what the effect does by itself.
    MakeCamera(false);
    const std::string effect = Utf8(m_Blur->ToString());
    EXPECT_EQ(effect, "Run Camera (Blur)");
    const std::string autoDisable =
        "The image effect " + effect + " has been disabled as it's not supported on the current platform.";

    // A device without render textures: off, one warning per failed check.
    m_Blur->blurShader = MakeShader();
    BlurDevice().renderTextures = false;
    for (int check = 1; check <= 2; ++check)
    {
        // A failed check leaves the effect disabled, so it is switched on again before each round.
        // The log then holds one warning after the first round and two after the second.
        m_Blur->set_enabled(true);
        EXPECT_FALSE(m_Blur->CheckResources());
        EXPECT_FALSE(m_Blur->get_enabled());
        EXPECT_FALSE(m_Blur->isSupported);
        EXPECT_EQ(Logged(kLogTypeWarning), std::vector<std::string>(check, autoDisable));
    }
    BlurDevice().renderTextures = true;
    // The two device answers fail one at a time, so each is shown to be enough to disable the
    // effect.
    BlurDevice().imageEffects = false;
    m_Blur->set_enabled(true);
    EXPECT_FALSE(m_Blur->CheckResources());
    EXPECT_EQ(Logged(kLogTypeWarning).size(), 3u) << "no image effects: the same";

    // A shader the device cannot run.
    BlurDevice().imageEffects = true;
    BlurDevice().shaderSupported = false;
    m_Blur->set_enabled(true);
    EXPECT_FALSE(m_Blur->CheckResources());
    EXPECT_EQ(m_Blur->blurMaterial, nullptr);
    // A shader that cannot run gives two messages: a plain log line naming the shader, then
    // counted below, the same disabling warning as for the device, the fourth so far.
    EXPECT_EQ(Logged(kLogTypeLog).back(), "The shader " + Utf8(m_Blur->blurShader->ToString()) +
                                              " on effect " + effect + " is not supported on this platform!");
    EXPECT_EQ(Logged(kLogTypeWarning).size(), 4u);

    // Supported: a material of the shader, not saved, made once and kept.
    BlurDevice().shaderSupported = true;
    m_Blur->set_enabled(true);
    EXPECT_TRUE(m_Blur->CheckResources());
    ASSERT_NE(m_Blur->blurMaterial, nullptr);
    OrvexEngine::Material* made = m_Blur->blurMaterial;
    EXPECT_EQ(made->get_shader(), m_Blur->blurShader.Get());
    // An ASSERT, because the next line reads through the pointer.
    ASSERT_NE(FindObjectInMemory(made->GetInstanceID()), nullptr);
    EXPECT_EQ(FindObjectInMemory(made->GetInstanceID())->GetHideFlags(), 52) << "not saved";
    // A second check must give back the same material; making another on each check would pile
    // them up.
    EXPECT_TRUE(m_Blur->CheckResources());
    EXPECT_EQ(m_Blur->blurMaterial, made);
    EXPECT_TRUE(m_Blur->get_enabled());

    // Disabling drops the material at once.
    m_Blur->set_enabled(false);
    EXPECT_EQ(m_Blur->blurMaterial, nullptr);
    // The pointer itself is still not null. Ref gives false because the object behind it has been
    // destroyed.
    EXPECT_FALSE(Ref<OrvexEngine::Material>(made));

    // No shader at all: the effect switches off (the device itself is still fine).
    m_Blur->blurShader = nullptr;
    m_Blur->set_enabled(true);
    // The result is true although the effect ends up disabled, so a caller cannot take true to
    // mean that there is a material. The missing shader shows only in the log and the enabled
    // flag.
    EXPECT_TRUE(m_Blur->CheckResources());
    EXPECT_EQ(m_Blur->blurMaterial, nullptr);
    EXPECT_EQ(Logged(kLogTypeLog).back(), "Missing shader in " + effect);
    EXPECT_FALSE(m_Blur->get_enabled());
}

TEST_F(BlurControlTest, TheControlFadesTheSizeInAndOutAndSwitchesTheEffectOff)
{
    MakeCamera(true);
    ASSERT_EQ(m_Control->m_BlurComponent.Get(), m_Blur) << "found on its object at wake";
    EXPECT_FALSE(m_Blur->get_enabled()) << "disabled on start-up";

    m_Control->StartBlur(false);
    EXPECT_TRUE(m_Blur->get_enabled());
    EXPECT_EQ(m_Control->m_State, cCameraBlurControl::BLUR_IN);
    // The effect is switched on at size 0, so the fade begins from an unblurred picture.
    EXPECT_EQ(m_Blur->blurSize, 0.0f);
    Run(5, 0.2); // 1 s of 2
    // Half of the fade gives half of the full size: 3 * 1 / 2 = 1.5. The tolerance covers the
    // rounding of five added steps.
    EXPECT_NEAR(m_Blur->blurSize, 1.5f, 1e-3f);
    m_Control->StartBlur(false); // ignored while fading in
    // A restarted fade would have put the timer back to 0 and the size with it.
    EXPECT_NEAR(m_Control->m_Timer, 1.0f, 1e-3f);
    EXPECT_NEAR(m_Blur->blurSize, 1.5f, 1e-3f);
    Run(5, 0.2);
    // Compared exactly: the end of the fade must land on the full size, with no rounding left
    // over.
    EXPECT_EQ(m_Blur->blurSize, 3.0f);
    EXPECT_EQ(m_Control->m_State, cCameraBlurControl::IDLE);
    Run(3, 0.2);
    EXPECT_EQ(m_Blur->blurSize, 3.0f) << "idle: nothing changes";

    m_Control->EndBlur(false);
    EXPECT_EQ(m_Control->m_State, cCameraBlurControl::BLUR_OUT);
    Run(2, 0.25);
    // The fade-out is shorter than the fade-in, 0.75 s: after 0.5 s a third is left, 3 * (1 - 0.5
    // / 0.75) = 1. The third frame reaches 0.
    EXPECT_NEAR(m_Blur->blurSize, 1.0f, 1e-3f);
    // The effect has to stay on until the size is 0, or the rest of the fade would be cut off.
    EXPECT_TRUE(m_Blur->get_enabled());
    Run(1, 0.25);
    EXPECT_EQ(m_Blur->blurSize, 0.0f);
    EXPECT_FALSE(m_Blur->get_enabled());
    EXPECT_EQ(m_Control->m_State, cCameraBlurControl::IDLE);

    // Instant: full size at once, then gone at once.
    m_Control->StartBlur(true);
    EXPECT_TRUE(m_Blur->get_enabled());
    // No Run comes between the call and the checks: the instant form does its work without an
    // Update and leaves no fade pending.
    EXPECT_EQ(m_Blur->blurSize, 3.0f);
    EXPECT_EQ(m_Control->m_State, cCameraBlurControl::IDLE);
    m_Control->EndBlur(true);
    EXPECT_EQ(m_Blur->blurSize, 0.0f);
    EXPECT_FALSE(m_Blur->get_enabled());
}

TEST_F(BlurControlTest, ThePopupBlurReachesTheRunCameraAndDoesNothingWithoutManagers)
{
    ::GameObject& popup = Made("Popup Blur");
    cPopupBlur* blur = Add<cPopupBlur>(popup);
    // There is nothing to compare here; the test passes this point if both calls simply return.
    blur->StartBlur(); // no game manager, no UI manager: nothing
    blur->EndBlur();

    MakeCamera(true);
    MakeRun(eEnvironment::JUNGLE, 10.0f, 10.0f);
    cCameraManager* cameras = Add<cCameraManager>(m_Ui->Native("Cameras", nullptr, false));
    // The path is linked by hand: popup blur, game manager, camera manager, control, effect. A
    // missing link would leave the effect disabled below.
    cameras->m_CameraBlur = m_Control;
    m_Game->m_CameraManager = cameras;
    blur->StartBlur();
    EXPECT_TRUE(m_Blur->get_enabled());
    EXPECT_EQ(m_Blur->blurSize, 3.0f) << "instant";
    blur->EndBlur();
    EXPECT_FALSE(m_Blur->get_enabled());
    EXPECT_EQ(m_Blur->blurSize, 0.0f);
}
} // namespace UITest
