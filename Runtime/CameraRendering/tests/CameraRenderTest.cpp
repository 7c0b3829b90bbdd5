// Camera rendering on the recording device: the path and HDR decisions, the clear, the built-in
// parameters of a render, re-entrant renders, and the saved render state.

#include "Runtime/CameraRendering/Camera.h"
#include "Runtime/CameraRendering/CameraRenderOldState.h"
#include "Runtime/CameraRendering/RenderManager.h"
#include "Runtime/GraphicsDevice/BuiltinShaderParams.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsDevice/tests/StatefulRecordingGfxDevice.h"
#include "Runtime/GraphicsResources/Renderers/CullResults.h"
#include "Runtime/GraphicsResources/Renderers/QualitySettings.h"
#include "Runtime/ObjectModel/BuildRegistration.h"
#include "Runtime/ObjectModel/Component.h"
#include "Runtime/ObjectModel/EngineMessages.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/GameObjectUtility.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/PlatformServices/Jobs/JobScheduler.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlatformServices/TimeUnits.h"
#include "Runtime/PlayerAndLoading/PlayerSettings.h"
#include "Runtime/ShadersAndMaterials/GlobalShaderState.h"
#include "Runtime/ShadersAndMaterials/ShaderKeywords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Calls its handler when its game object's camera sends "OnPreRender".
class CameraRenderProbe : public Component
{
    ORVEX_OBJECT_CLASS(CameraRenderProbe, Component, 283, false)
public:
    CameraRenderProbe(MemLabelIdentifier label, ObjectCreationMode mode) : Component(label, mode) {}
    // The class registration is given this function's address; running it binds the pre-render
    // handler to the class, so a probe that was never registered would count nothing.
    static void InitializeClass();

    // Raised before the handler runs, so a nested message would be counted as well; the
    // re-entrancy test relies on that.
    int preRenders = 0;
    // May stay empty, and then the probe just counts. A lambda that captures test locals by
    // reference is valid only while the test body runs, although the component lives until
    // TearDown.
    std::function<void()> onPreRender;
};

ORVEX_IMPLEMENT_OBJECT_CLASS(CameraRenderProbe)

namespace
{
// Shared by the log callback and the tests. Tests compare it as a whole list, so an unexpected
// extra message fails them just as a missing one does.
std::vector<std::string> s_CameraRenderLog;

// Log types above 2 are dropped, so ordinary messages do not disturb the exact comparisons. The
// second string is ignored.
void RecordCameraRenderLog(const std::string& message, const std::string&, int logType)
{
    // 0 error, 1 assert, 2 warning
    if (logType <= 2)
        s_CameraRenderLog.push_back(message);
}

void HandleCameraRenderProbePreRender(Object* receiver, int, MessageData&)
{
    // The cast is unchecked. It holds because the handler is registered for the probe's class id
    // alone.
    CameraRenderProbe& probe = *static_cast<CameraRenderProbe*>(receiver);
    ++probe.preRenders;
    if (probe.onPreRender)
        probe.onPreRender();
}

// Can be called before each test: the probe's own class id marks the work as done, so the
// registration steps run once. The order matters, since the engine classes, including the probe's
// base, have to be listed before the probe, and the final call has to see both.
void EnsureCameraRenderTestClasses()
{
    ObjectRegistryStaticInitialize();
    if (ClassInfoById(CameraRenderProbe::kClassID) != nullptr)
        return;
    // Other tests in the same program may have registered the engine classes already, so they are
    // added just when Camera is not yet known.
    if (ClassInfoById(Camera::kClassID) == nullptr)
        RegisterBuildClasses();
    RegisterClassRegistration(ClassRegistration{CameraRenderProbe::kClassID, &CameraRenderProbe::RegisterClass,
                                                &CameraRenderProbe::InitializeClass, nullptr, nullptr});
    RegisterAllClassesAndMessages();
}
} // namespace

void CameraRenderProbe::InitializeClass()
{
    RegisterMessageHandler(kClassID, kPreRender, &HandleCameraRenderProbePreRender, kPreRender.parameterClassId);
}

namespace
{
// The stateful device whose clears take time that can be seen: each clear returns only once the
// clock reads later than on entry, and records the ticks from entry to return (at least one).
class TimedClearDevice : public StatefulRecordingGfxDevice
{
public:
    // Waits in a loop until the clock has moved, so even a coarse clock yields a measurable time.
    // If it reads 1000 on entry and still 1000 after the base call, the loop spins until it reads,
    // say, 1001, and one tick is recorded.
    void Clear(uint32_t clearFlags, const float color[4], float depth, int32_t stencil) override
    {
        const uint64_t entered = GetAbsoluteTimeTicks();
        // The base class records the clear first, so the flags, colour and scissor seen by the
        // tests are those at the time of the call.
        StatefulRecordingGfxDevice::Clear(clearFlags, color, depth, stencil);
        uint64_t now = GetAbsoluteTimeTicks();
        while (now == entered)
            now = GetAbsoluteTimeTicks();
        lastClearTicks = now - entered;
    }
    // Overwritten by each clear, not summed. A test that expects no clear has to set it to 0
    // beforehand.
    uint64_t lastClearTicks = 0;
};

// Gives each test a recording device, a 200 x 100 window and an empty log. Cameras and managers
// made through the helpers are noted in the members below, and TearDown destroys them while the
// device is still installed.
class CameraRenderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureCameraRenderTestClasses();
        // A scheduler that is already running is used as it is. The flag makes TearDown destroy
        // just the one made here.
        if (!JobSchedulerExists())
        {
            CreateJobScheduler(0);
            m_MadeJobScheduler = true;
        }
        // Has to be read before SetGfxDevice replaces the current device; null means there was
        // none.
        m_PreviousDevice = GfxDeviceExists() ? &GetGfxDevice() : nullptr;
        m_Device = std::make_unique<TimedClearDevice>();
        SetGfxDevice(m_Device.get());
        SetRealGfxDevice(m_Device.get());
        // The reset comes before the window is set so that it cannot undo it. The expected pixel
        // rectangles follow from this size: a viewport of (0.5, 0, 0.5, 1) gives (100, 0, 100,
        // 100).
        GetRenderManager().Reset();
        GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, 200.0f, 100.0f));
        s_CameraRenderLog.clear();
        SetLogCallback(&RecordCameraRenderLog, true);
    }

    void TearDown() override
    {
        // Removed first, so messages logged while the objects are destroyed do not reach the list.
        SetLogCallback(nullptr, true);
        // A test that destroys one of these objects itself must take it out of the list first, or
        // it would be destroyed twice.
        for (GameObject* gameObject : m_GameObjects)
            DestroyObjectChecked(gameObject, false);
        m_GameObjects.clear();
        // These are the two slots the install helpers fill; a helper for another manager has to be
        // added to this list too.
        for (int index : {int(kManagerIndexPlayerSettings), int(kManagerIndexQualitySettings)})
            if (Object* manager = m_Managers[index])
            {
                // The slot is emptied before the object dies, so a lookup during destruction
                // cannot return a half-destroyed manager.
                SetManagerPtrByIndex(index, nullptr);
                DestroySingleObject(manager);
            }
        GetRenderManager().Reset();
        SetRealGfxDevice(nullptr);
        // The fixture's device is freed with the fixture, after TearDown, so the global pointers
        // must let go of it here.
        SetGfxDevice(m_PreviousDevice);
        // The tests write into the global capabilities; without this their values would carry over
        // into the next test.
        ResetGraphicsCaps();
        if (m_MadeJobScheduler)
            DestroyJobScheduler();
    }

    // Makes a new game object on each call, so a test can hold several cameras at once. The
    // fixture keeps the object for TearDown; callers get a reference they do not own.
    Camera& MakeCamera(const Vector3f& position = Vector3f(0.0f, 0.0f, 0.0f))
    {
        GameObject* gameObject = CreateGameObject("Render Camera", 1, 0, "Transform", nullptr);
        m_GameObjects.push_back(gameObject);
        gameObject->QueryComponent<Transform>()->SetPosition(position);
        std::string error;
        Component* component = AddComponentChecked(*gameObject, Camera::kClassID, nullptr, nullptr, &error);
        // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function that
        // returns void.
        EXPECT_NE(component, nullptr) << error;
        return *static_cast<Camera*>(component);
    }

    // The probe goes on the camera's own game object, because that is where the camera sends its
    // pre-render message.
    CameraRenderProbe& AddProbe(Camera& camera)
    {
        std::string error;
        Component* component =
            AddComponentChecked(*camera.GetGameObjectPtr(), CameraRenderProbe::kClassID, nullptr, nullptr, &error);
        EXPECT_NE(component, nullptr) << error;
        return *static_cast<CameraRenderProbe*>(component);
    }

    // The player settings with the colour space (linear: 1).
    void InstallPlayerSettings(int colorSpace)
    {
        auto* settings = static_cast<PlayerSettings*>(
            Object::Produce(PlayerSettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        settings->m_ActiveColorSpace = colorSpace;
        SetManagerPtrByIndex(kManagerIndexPlayerSettings, settings);
        // Remembered for TearDown. A second install into a slot still in use would lose the
        // earlier object, so a test that installs twice destroys the first one in between.
        m_Managers[kManagerIndexPlayerSettings] = settings;
    }

    void InstallQualityAntiAliasing(int samples)
    {
        auto* quality = static_cast<QualitySettings*>(
            Object::Produce(QualitySettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        quality->Reset();
        // Each level gets the same sample count, so the result does not depend on which level is
        // current.
        for (QualitySetting& level : quality->GetLevels())
            level.antiAliasing = samples;
        SetManagerPtrByIndex(kManagerIndexQualitySettings, quality);
        m_Managers[kManagerIndexQualitySettings] = quality;
    }

    // Cull and render as the render manager does.
    void CullAndRender(Camera& camera)
    {
        // Local to the call, so a nested call from a pre-render handler works on its own results.
        CullResults results;
        // Render needs results that Cull has filled; handing it fresh ones draws nothing, as
        // InvalidResultsOrCameraRenderNothing shows.
        camera.Cull(results);
        camera.Render(results, GetGlobalShaderState(), kRenderFlagSetRenderTarget);
    }

    // Refers to the device's live values, so the same reference shows new numbers after a later
    // render or state setup.
    const Vector4f& Builtin(int index) const { return m_Device->GetBuiltinParamValues().GetVector(index); }

    std::unique_ptr<TimedClearDevice> m_Device;
    GfxDevice* m_PreviousDevice = nullptr;
    std::vector<GameObject*> m_GameObjects;
    // Indexed by manager index. A null entry means that the fixture has nothing to destroy there.
    Object* m_Managers[32] = {};
    bool m_MadeJobScheduler = false;
};

void ExpectVector4(const Vector4f& actual, const Vector4f& expected)
{
    EXPECT_FLOAT_EQ(actual.x, expected.x);
    EXPECT_FLOAT_EQ(actual.y, expected.y);
    EXPECT_FLOAT_EQ(actual.z, expected.z);
    EXPECT_FLOAT_EQ(actual.w, expected.w);
}
} // namespace

TEST_F(CameraRenderTest, DeferredPathsFallBackToForwardWhereTheyCannotRun)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.hasDeferredLighting = true;
    caps.hasDeferredShading = true;
    caps.hasRenderToTexture = true;
    Matrix4x4f oblique;
    oblique.SetPerspective(60.0f, 1.0f, 0.3f, 1000.0f);
    // A term in this place makes clip depth depend on x, which tilts the near plane; that is what
    // the test means by oblique.
    oblique.Get(2, 0) = 0.25f;
    struct Case
    {
        const char* name;
        int32_t path;
        bool orthographic;
        bool obliqueProjection;
        bool deviceHasDeferred;
        int32_t expected;
    };
    // Paths 2 and 3 are the deferred ones and 1 is forward. An orthographic camera turns 2 into 1
    // but leaves 0 alone, so the fallback concerns the deferred paths and not orthographic cameras
    // as such.
    const Case cases[] = {
        {"deferred lighting", 2, false, false, true, 2},
        {"deferred shading", 3, false, false, true, 3},
        {"orthographic", 2, true, false, true, 1},
        {"oblique", 3, false, true, true, 1},
        {"no device support", 2, false, false, false, 1},
        {"vertex-lit stays", 0, true, false, true, 0},
        // without player settings the player's path is forward
        {"player setting", -1, false, false, true, 1},
    };
    for (const Case& c : cases)
    {
        // A new camera for each row keeps a custom projection or orthographic setting from
        // reaching the next row.
        Camera& camera = MakeCamera();
        // The capabilities are global, so each row sets them again; otherwise the row without
        // device support would also switch off deferred rendering for the rows after it.
        caps.hasDeferredLighting = caps.hasDeferredShading = c.deviceHasDeferred;
        camera.SetRenderingPath(c.path);
        camera.SetOrthographic(c.orthographic);
        if (c.obliqueProjection)
            camera.SetProjectionMatrix(oblique);
        EXPECT_EQ(camera.CalculateRenderingPath(), c.expected) << c.name;
    }
}

TEST_F(CameraRenderTest, HDRWithAntiAliasingInForwardWarnsAndRendersWithoutHDR)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.hasRenderToTexture = true;
    // With the format supported, anti-aliasing is the one obstacle left in the first half of the
    // test.
    caps.supportsRenderTextureFormat[m_Device->GetDefaultHDRRTFormat()] = true;
    Camera& camera = MakeCamera();
    camera.SetRenderingPath(kRenderPathForward);
    camera.SetHDR(true);

    InstallQualityAntiAliasing(2);
    // The camera's HDR setting is still on; this is the effective decision, which two samples in
    // the forward path turn to false.
    EXPECT_FALSE(camera.GetRenderingWithHDR());
    camera.DisplayHDRWarnings();
    EXPECT_EQ(s_CameraRenderLog,
              (std::vector<std::string>{"HDR and MultisampleAntiAliasing (in Forward Rendering Path) is not supported. "
                                        "This camera will render without HDR buffers. Disable Antialiasing in the "
                                        "Quality settings if you want to use HDR."}));

    // without anti-aliasing it renders with HDR and sets the keyword
    for (QualitySetting& level : static_cast<QualitySettings*>(m_Managers[kManagerIndexQualitySettings])->GetLevels())
        level.antiAliasing = 0;
    EXPECT_TRUE(camera.GetRenderingWithHDR());
    camera.SetupRenderState(GetGlobalShaderState(), 0);
    EXPECT_TRUE(GetGlobalShaderState().keywords.keywords.IsEnabled(ShaderKeyword::Create("ORVEX_HDR_ON")));

    // a device without the HDR format says so
    s_CameraRenderLog.clear();
    // Anti-aliasing is still 0 here, so the missing format alone accounts for the new message.
    caps.supportsRenderTextureFormat[m_Device->GetDefaultHDRRTFormat()] = false;
    camera.DisplayHDRWarnings();
    EXPECT_EQ(s_CameraRenderLog, (std::vector<std::string>{"HDR RenderTexture format is not supported on this "
                                                           "platform. This camera will render without HDR buffers."}));
    camera.SetupRenderState(GetGlobalShaderState(), 0);
    // The earlier setup had switched this keyword on in the same global state, so the check proves
    // that a setup also switches it off.
    EXPECT_FALSE(GetGlobalShaderState().keywords.keywords.IsEnabled(ShaderKeyword::Create("ORVEX_HDR_ON")));
}

TEST_F(CameraRenderTest, ClearFlagsChooseTheClearedBuffers)
{
    struct Case
    {
        uint32_t clearFlags;
        bool colorOnly;
        int clears;
        uint32_t deviceFlags;
    };
    // A colour-only clear drops the depth and stencil part: solid colour keeps just its colour
    // flag, and a depth clear is left with nothing, so the device is not called at all.
    const Case cases[] = {
        {kCameraClearSkybox, false, 1, kGfxClearAll},  {kCameraClearSolidColor, false, 1, kGfxClearAll},
        {kCameraClearDepth, false, 1, kGfxClearDepthStencil}, {kCameraClearNothing, false, 0, 0},
        {kCameraClearDepth, true, 0, 0},                {kCameraClearSolidColor, true, 1, kGfxClearColor},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "clear flags " << c.clearFlags << " colour only " << c.colorOnly);
        Camera& camera = MakeCamera();
        camera.SetClearFlags(c.clearFlags);
        camera.SetNormalizedViewportRect(Rectf(0.5f, 0.0f, 0.5f, 1.0f));
        m_Device->m_Clears.clear();
        // Set to zero so that rows without a clear are compared with 0 and not with the previous
        // row's time.
        m_Device->lastClearTicks = 0;
        // The statistic is a running total over the rows, so the difference is what counts.
        const int64_t timeBefore = m_Device->GetFrameStats().m_ScissoredDrawTime;
        const uint64_t start = GetAbsoluteTimeTicks();
        camera.Clear(c.colorOnly);
        const uint64_t elapsed = GetAbsoluteTimeTicks() - start;
        // the clear's time goes to the scissored drawing time: the camera's reading brackets the
        // device's clear (never zero), and lies within what the whole call took
        const int64_t added = m_Device->GetFrameStats().m_ScissoredDrawTime - timeBefore;
        // Checked while still signed: a negative difference would turn into a huge number in the
        // unsigned comparisons below.
        ASSERT_GE(added, 0);
        EXPECT_GE(uint64_t(added), m_Device->lastClearTicks);
        EXPECT_LE(uint64_t(added), elapsed);
        // Fatal, because the code below reads the first recorded clear.
        ASSERT_EQ(int(m_Device->m_Clears.size()), c.clears);
        if (c.clears == 0)
        {
            EXPECT_EQ(added, 0);
            continue;
        }
        const RecordedClear& clear = m_Device->m_Clears[0];
        EXPECT_EQ(clear.flags, c.deviceFlags);
        EXPECT_EQ(clear.depth, 1.0f);
        EXPECT_EQ(clear.stencil, 0);
        // the camera's pixel rectangle as the scissor, switched off afterwards
        EXPECT_TRUE(clear.scissor);
        // Half of the 200 pixel width, starting at 0.5 * 200 = 100, over the full height of 100.
        EXPECT_EQ(std::vector<int32_t>(clear.scissorRect, clear.scissorRect + 4),
                  (std::vector<int32_t>{100, 0, 100, 100}));
        EXPECT_FALSE(m_Device->m_ScissorOn);
    }
}

TEST_F(CameraRenderTest, LinearColorSpaceClearsWithTheLinearBackground)
{
    for (int colorSpace : {0, 1})
    {
        SCOPED_TRACE(colorSpace);
        InstallPlayerSettings(colorSpace);
        Camera& camera = MakeCamera();
        camera.SetClearFlags(kCameraClearSolidColor);
        camera.SetBackgroundColor(ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f));
        m_Device->m_Clears.clear();
        camera.Clear(false);
        ASSERT_EQ(m_Device->m_Clears.size(), 1u);
        // The standard sRGB curve takes 0.5 to ((0.5 + 0.055) / 1.055) ^ 2.4, about 0.214041; in
        // gamma space the value passes through unchanged.
        const float expected = colorSpace == 1 ? 0.214041f : 0.5f;
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(m_Device->m_Clears[0].color[i], expected, 1e-5f);
        EXPECT_EQ(m_Device->m_Clears[0].color[3], 1.0f);
        // The settings are removed before the next pass installs its own. Clearing the fixture's
        // entry as well keeps TearDown from destroying them again; if the test stops early, the
        // entry is still set and TearDown does it.
        SetManagerPtrByIndex(kManagerIndexPlayerSettings, nullptr);
        DestroySingleObject(m_Managers[kManagerIndexPlayerSettings]);
        m_Managers[kManagerIndexPlayerSettings] = nullptr;
    }
}

TEST_F(CameraRenderTest, ARenderSetsViewportMatricesKeywordsAndParameters)
{
    Camera& camera = MakeCamera(Vector3f(1.0f, 2.0f, 3.0f));
    // Near 1 and far 100 keep the expected shader parameters easy to work out by hand.
    camera.SetNear(1.0f);
    camera.SetFar(100.0f);
    camera.SetClearFlags(kCameraClearSolidColor);
    camera.SetNormalizedViewportRect(Rectf(0.5f, 0.0f, 0.5f, 1.0f));
    m_Device->m_Clears.clear();
    CullAndRender(camera);

    // the least render loop: one clear of the camera's rectangle
    ASSERT_EQ(m_Device->m_Clears.size(), 1u);
    EXPECT_EQ(m_Device->m_Clears[0].flags, uint32_t(kGfxClearAll));
    // No background was set, so this is the red of the camera's default colour.
    EXPECT_NEAR(m_Device->m_Clears[0].color[0], 49.0f / 255.0f, 1e-6f);
    EXPECT_EQ(std::vector<int32_t>(m_Device->m_Viewport, m_Device->m_Viewport + 4),
              (std::vector<int32_t>{100, 0, 100, 100}));
    const int32_t* current = GetRenderManager().GetCurrentViewport();
    EXPECT_EQ(std::vector<int32_t>(current, current + 4), (std::vector<int32_t>{100, 0, 100, 100}));
    EXPECT_EQ(GetRenderManager().GetCurrentCamera(), &camera);
    EXPECT_FALSE(camera.IsRendering());

    // Compared bit for bit: the device must receive the camera's own matrices without any
    // conversion or rounding.
    EXPECT_EQ(0, std::memcmp(m_Device->m_Projection.m_Data, camera.GetProjectionMatrix().m_Data, sizeof(float) * 16));
    EXPECT_EQ(0, std::memcmp(m_Device->m_View.m_Data, camera.GetWorldToCameraMatrix().m_Data, sizeof(float) * 16));

    // The y, z and w parts are near, far and 1 / far: 1, 100 and 0.01.
    ExpectVector4(Builtin(kShaderVecProjectionParams), Vector4f(1.0f, 1.0f, 100.0f, 0.01f));
    // With far / near = 100: x = 1 - 100 = -99, y = 100, z = x / far = -0.99 and w = y / far = 1.
    ExpectVector4(Builtin(kShaderVecZBufferParams), Vector4f(-99.0f, 100.0f, -0.99f, 1.0f));
    ExpectVector4(Builtin(kShaderVecWorldSpaceCameraPos), Vector4f(1.0f, 2.0f, 3.0f, 0.0f));
    // The size is that of the camera's rectangle, 100 x 100, not of the 200 pixel window; the last
    // two parts are 1 + 1 / 100.
    ExpectVector4(Builtin(kShaderVecScreenParams), Vector4f(100.0f, 100.0f, 1.01f, 1.01f));
    // perspective: the last component says so
    EXPECT_EQ(Builtin(kShaderVecOrthoParams).w, 0.0f);
    // the time parameters of the frame were written (the first frame's deltas without a time manager)
    EXPECT_FLOAT_EQ(Builtin(kShaderVecDeltaTime).y, 200.0f);
    // "_CameraToWorld" takes the camera's origin back to its position
    const Matrix4x4f& cameraToWorld = m_Device->GetBuiltinParamValues().GetMatrix(kShaderMatCameraToWorld);
    const Vector3f origin = cameraToWorld.MultiplyPoint3(Vector3f(0.0f, 0.0f, 0.0f));
    EXPECT_NEAR(origin.x, 1.0f, 1e-5f);
    EXPECT_NEAR(origin.y, 2.0f, 1e-5f);
    EXPECT_NEAR(origin.z, 3.0f, 1e-5f);
    // without player settings the colour space is gamma
    const ShaderKeywordSet& keywords = GetGlobalShaderState().keywords.keywords;
    EXPECT_TRUE(keywords.IsEnabled(ShaderKeyword::Create("ORVEX_COLORSPACE_GAMMA")));
    EXPECT_FALSE(keywords.IsEnabled(ShaderKeyword::Create("ORVEX_HDR_ON")));
    EXPECT_TRUE(s_CameraRenderLog.empty());

    // orthographic: the size and the flag
    camera.SetOrthographic(true);
    camera.SetOrthographicSize(2.0f);
    // Setting up the state is enough to refresh the parameters; no render is needed. The square
    // rectangle has an aspect of 1, so the expected vector is (2, 2, 0, 1).
    camera.SetupRenderState(GetGlobalShaderState(), 0);
    ExpectVector4(Builtin(kShaderVecOrthoParams), Vector4f(2.0f * camera.GetAspect(), 2.0f, 0.0f, 1.0f));
}

TEST_F(CameraRenderTest, RenderingFromItsOwnPreRenderWarnsAndDrawsNothing)
{
    Camera& camera = MakeCamera();
    camera.SetClearFlags(kCameraClearSolidColor);
    CameraRenderProbe& probe = AddProbe(camera);
    // The nested call arrives while the outer render is still running. If it were let through, it
    // would send the message again and recurse without end.
    probe.onPreRender = [&] { CullAndRender(camera); };
    m_Device->m_Clears.clear();
    CullAndRender(camera);
    // One message and one clear, both from the outer render, show that the nested attempt stopped
    // before either.
    EXPECT_EQ(probe.preRenders, 1);
    EXPECT_EQ(m_Device->m_Clears.size(), 1u);
    EXPECT_EQ(s_CameraRenderLog,
              (std::vector<std::string>{"Attempting to render from a camera that is currently rendering. Create a "
                                        "copy of the camera (Camera.CopyFrom) if you wish to do this."}));
}

TEST_F(CameraRenderTest, InvalidResultsOrCameraRenderNothing)
{
    Camera& camera = MakeCamera();
    camera.SetClearFlags(kCameraClearSolidColor);
    m_Device->m_Clears.clear();
    CullResults notCulled;
    // These results never went through Cull.
    camera.Render(notCulled, GetGlobalShaderState(), kRenderFlagSetRenderTarget);
    // A viewport of no width leaves an empty pixel rectangle, so this time Cull runs but there is
    // nothing to draw to.
    camera.SetNormalizedViewportRect(Rectf(0.0f, 0.0f, 0.0f, 1.0f));
    CullAndRender(camera);
    EXPECT_TRUE(m_Device->m_Clears.empty());
    EXPECT_TRUE(s_CameraRenderLog.empty());
}

TEST_F(CameraRenderTest, SavedRenderStateComesBackAfterAnotherCamera)
{
    Camera& outer = MakeCamera();
    // The left half gives a viewport of (0, 0, 100, 100), which differs from the full window that
    // the inner camera uses.
    outer.SetNormalizedViewportRect(Rectf(0.0f, 0.0f, 0.5f, 1.0f));
    outer.SetupRenderStateAsCurrent(GetGlobalShaderState());
    Matrix4x4f world;
    world.SetTranslate(Vector3f(4.0f, 5.0f, 6.0f));
    // Set after the camera's setup, so this is the world matrix in force when the state is
    // captured.
    m_Device->SetWorldMatrix(world);
    // Copied, because the inner render overwrites the device's own members.
    const std::vector<int32_t> outerViewport(m_Device->m_Viewport, m_Device->m_Viewport + 4);
    const Matrix4x4f outerProjection = m_Device->m_Projection;

    CameraRenderOldState saved;
    saved.Capture(*m_Device);
    Camera& inner = MakeCamera(Vector3f(0.0f, 10.0f, 0.0f));
    inner.SetOrthographic(true);
    CullAndRender(inner);
    // Shows that the inner render really replaced the state; without that, the checks after the
    // restore would prove nothing.
    EXPECT_EQ(GetRenderManager().GetCurrentCamera(), &inner);
    saved.Restore(GetGlobalShaderState());

    EXPECT_EQ(GetRenderManager().GetCurrentCamera(), &outer);
    EXPECT_EQ(std::vector<int32_t>(m_Device->m_Viewport, m_Device->m_Viewport + 4), outerViewport);
    EXPECT_EQ(0, std::memcmp(m_Device->m_Projection.m_Data, outerProjection.m_Data, sizeof(float) * 16));
    EXPECT_EQ(0, std::memcmp(m_Device->m_World.m_Data, world.m_Data, sizeof(float) * 16));

    // a camera destroyed meanwhile is not brought back
    saved.Capture(*m_Device);
    // Taken out of the fixture's list while the camera can still name its game object, so TearDown
    // does not destroy it a second time.
    m_GameObjects.erase(std::find(m_GameObjects.begin(), m_GameObjects.end(), outer.GetGameObjectPtr()));
    DestroyObjectChecked(outer.GetGameObjectPtr(), false);
    saved.Restore(GetGlobalShaderState());
    // The restore has to notice that the captured camera is gone and leave no current camera,
    // rather than a dangling one.
    EXPECT_EQ(GetRenderManager().GetCurrentCamera(), nullptr);
}

TEST_F(CameraRenderTest, PixelCoordinatesSpanTheWindow)
{
    // The fraction tests the rounding: 200.4 becomes 200 pixels.
    GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, 200.4f, 100.0f));
    SetupPixelCoordinatesForActiveTarget(*m_Device);
    EXPECT_EQ(std::vector<int32_t>(m_Device->m_Viewport, m_Device->m_Viewport + 4),
              (std::vector<int32_t>{0, 0, 200, 100}));
    // The projection must use the rounded size as well: 2 * 200 / 200 - 1 = 1, whereas dividing by
    // 200.4 would give about 0.996.
    const Vector4f corner = m_Device->m_Projection.MultiplyVector4(Vector4f(200.0f, 100.0f, 0.0f, 1.0f));
    EXPECT_FLOAT_EQ(corner.x, 1.0f);
    EXPECT_FLOAT_EQ(corner.y, 1.0f);
    EXPECT_TRUE(m_Device->m_View.IsIdentity(0.0f));
}
