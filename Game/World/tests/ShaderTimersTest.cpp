// The animated materials' clocks on a fixed clock: the timer collects only the renderer's own
// copies of the materials that have the timer property, rises by its multiplier, wraps once past
// its period (not at it), disables itself without a list; the table's lookups and the spinning
// decal.
#include "Game/UI/tests/UITestSupport.h"

// The materials' shaders are built on the recording device, compiled into the game's test program
// here (its only copy there).
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsDevice/tests/RecordingGfxDevice.cpp"
#include "Runtime/ShadersAndMaterials/GlobalShaderState.h"
#include "Runtime/ShadersAndMaterials/ShaderValueLookup.h"

#include "Game/Run/tests/RunEngineManagersTestSupport.h"
#include "Game/World/ShaderTimeMod.h"
#include "Runtime/GraphicsDevice/FastPropertyName.h"
#include "Runtime/MeshRendering/MeshRenderer.h"
#include "Runtime/ShadersAndMaterials/Material.h"
#include "Runtime/ShadersAndMaterials/Shader.h"
#include "ScriptApi/CoreServicesInternalCalls.h"
#include "ScriptApi/MaterialInternalCalls.h"
#include "ScriptApi/RendererInternalCalls.h"
#include "ScriptApi/ShaderInternalCalls.h"

namespace UITest
{
namespace
{
// The timer looks for the _QVmodtimer property to decide whether to drive a material. Its default
// of 0 is also what the shared material must still show after the copy has been driven.
const char* const kTimedShaderText = R"(Shader "Test/Timed" {
Properties {
  _QVmodtimer ("Timer", Float) = 0
  _Color ("Color", Color) = (1, 1, 1, 1)
}
SubShader { Pass { } }
})";
// The same shader without the timer property, for materials the timer must leave out.
const char* const kPlainShaderText = R"(Shader "Test/Plain" {
Properties {
  _Color ("Color", Color) = (1, 1, 1, 1)
}
SubShader { Pass { } }
})";
} // namespace

// Fixture that runs scripts, renderers and materials on a recording device and a clock moved by
// hand, so each frame adds a known amount to the timers.
class ShaderTimersTest : public UIPageTest
{
protected:
    // A binary fraction: sums of it are exact.
    static constexpr double kTimerFrame = 0.125;

    // The device is created and installed before the shader tables and before any test builds a
    // shader, since shaders are built on the current device. The device in place before is
    // remembered for the teardown, or null if there was none.
    void SetUp() override
    {
        UIPageTest::SetUp();
        RegisterTimeInternalCalls();
        RegisterRendererInternalCalls();
        RegisterMaterialInternalCalls();
        RegisterShaderInternalCalls();
        m_Device = std::make_unique<RecordingGfxDevice>(kGfxRendererGLES30);
        m_PreviousDevice = GfxDeviceExists() ? &GetGfxDevice() : nullptr;
        GetGlobalShaderState();
        ShaderLab::InstallShaderDeviceHooks();
        SetGfxDevice(m_Device.get());
        SetRealGfxDevice(m_Device.get());
        Shader::CreateStaticTables();
        m_Engine = std::make_unique<RunEngineManagers>();
        m_Ui->World().Driver().SetFrameDelta(kTimerFrame);
        TimerFrame(); // the clock's first frame after its reset is a nominal one
    }
    // The order matters: the base teardown comes first, then the materials and shaders while the
    // device still exists, then the time managers. The device is uninstalled before it is
    // destroyed, so the global pointers never refer to a dead one.
    void TearDown() override
    {
        UIPageTest::TearDown();
        // Shaders are put at the front of the list and materials at the back, so the reverse walk
        // destroys materials before the shaders they use. Looking each up by its ID skips those
        // that are already gone.
        for (auto it = m_Assets.rbegin(); it != m_Assets.rend(); ++it)
            if (::Object* asset = FindObjectInMemory(*it))
                DestroySingleObject(asset);
        m_Engine.reset();
        SetRealGfxDevice(nullptr);
        SetGfxDevice(m_PreviousDevice);
        ResetGraphicsCaps();
        m_Device.reset();
    }

    Shader* MakeShader(const char* text)
    {
        auto* shader =
            static_cast<Shader*>(ProduceObject(Shader::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        shader->Reset();
        EXPECT_TRUE(shader->SetScriptText(text));
        // Inserted at the front to keep shaders ahead of all materials, which the teardown depends
        // on.
        m_Assets.insert(m_Assets.begin(), shader->GetInstanceID());
        return shader;
    }
    ::Material* MakeMaterial(const char* text)
    {
        ::Material* material = ::Material::CreateMaterial(MakeShader(text), 0);
        m_Assets.push_back(material->GetInstanceID());
        return material;
    }
    // An inactive object with a mesh renderer over `materials`.
    ::GameObject& Rendered(const std::vector<::Material*>& materials)
    {
        ::GameObject* object = CreateGameObject("Water", 0, 0, "Transform", "MeshRenderer", nullptr);
        // Listed with the fixture's other objects by ID, like those the base class makes.
        m_Made.push_back(object->GetInstanceID());
        auto* renderer = object->QueryComponent<::MeshRenderer>();
        // The count comes first, because a slot must exist before a material can be assigned to
        // it.
        renderer->SetMaterialCount(int(materials.size()));
        for (size_t i = 0; i < materials.size(); ++i)
            renderer->SetMaterial(PPtr<::Material>(materials[i]->GetInstanceID()), int(i));
        return *object;
    }
    // The clock moves before the time manager updates, and the scripts run last, so they see the
    // new frame time of 0.125. In another order they would work with the time of the frame before.
    void TimerFrame(int count = 1)
    {
        for (int i = 0; i < count; ++i)
        {
            RunEngineManagers::ClockNow() += kTimerFrame;
            m_Engine->m_Time->Update();
            Frame();
        }
    }
    // Reads the value from the native material, so it shows what rendering would get and not what
    // the script remembers.
    static float Timer(::Material& material)
    {
        return material.GetFloat(FastPropertyName("_QVmodtimer").index);
    }

    std::unique_ptr<RunEngineManagers> m_Engine;
    std::unique_ptr<RecordingGfxDevice> m_Device;
    GfxDevice* m_PreviousDevice = nullptr;
    std::vector<int32_t> m_Assets;
};

// The plain material comes first and the timed one second, so the timer must skip slot 0 and still
// find the copy in slot 1.
TEST_F(ShaderTimersTest, TheTimerDrivesTheRenderersOwnCopiesAndWrapsOncePastItsPeriod)
{
    ::Material* timed = MakeMaterial(kTimedShaderText);
    ::Material* plain = MakeMaterial(kPlainShaderText);
    ::GameObject& object = Rendered({plain, timed});
    // Added while the object is inactive, so the timer's startup, which collects the materials,
    // runs at Activate with the renderer already filled.
    cShaderTimeMod* timer = Add<cShaderTimeMod>(object);
    object.Activate();
    ASSERT_EQ(timer->m_Material->m_Size, 1);
    auto* renderer = object.QueryComponent<::MeshRenderer>();
    // Read after activation, when the renderer's slot already holds the copy.
    const int32_t own = renderer->GetMaterial(1).GetInstanceID();
    EXPECT_NE(own, timed->GetInstanceID()) << "a private copy, not the shared material";
    // The list holds script objects; the native material behind one is reached through its cached
    // pointer, which allows a comparison by instance ID.
    auto* driven = static_cast<::Material*>(reinterpret_cast<::Object*>(
        (*static_cast<OrvexEngine::Material**>(Managed::ListElementAddress(timer->m_Material, 0)))
            ->m_CachedPtr));
    ASSERT_EQ(driven->GetInstanceID(), own);

    // Multiplier 1, period 1, from 0.5: 0.625, 0.75, 0.875, exactly 1 (kept), then 1.125 - 1.
    timer->SetTimers(1.0f, 1.0f);
    timer->m_CurrentTime = 0.5f;
    // All values are sums of binary fractions, so the value 1 is reached exactly and the test of
    // the boundary does not depend on rounding.
    const float expected[] = {0.625f, 0.75f, 0.875f, 1.0f, 0.125f, 0.25f};
    for (float value : expected)
    {
        TimerFrame();
        EXPECT_FLOAT_EQ(timer->m_CurrentTime, value);
        EXPECT_FLOAT_EQ(Timer(*driven), value);
    }
    EXPECT_FLOAT_EQ(Timer(*timed), 0.0f) << "the shared material keeps its value";

    // A frame longer than the period leaves the value above it for a frame.
    timer->SetTimers(10.0f, 1.0f);
    timer->m_CurrentTime = 0.0f;
    TimerFrame();
    // One frame adds 10 * 0.125 = 1.25, which is past the period, so a single subtraction leaves
    // 0.25.
    EXPECT_FLOAT_EQ(timer->m_CurrentTime, 1.25f - 1.0f);
    timer->SetTimers(20.0f, 1.0f);
    timer->m_CurrentTime = 0.0f;
    TimerFrame();
    // One frame adds 20 * 0.125 = 2.5. The period is taken off once and not repeatedly, so 1.5
    // remains, which a modulo would have brought to 0.5.
    EXPECT_FLOAT_EQ(timer->m_CurrentTime, 1.5f);
    // Exceptions in scripts end up in the log, so an empty list shows that every frame ran
    // through.
    EXPECT_EQ(RecordingScripts::LogCapture::Messages(kLogTypeException), std::vector<std::string>{});
}

// An empty list and a missing list are different states: with the first the timer goes on
// counting, with the second it turns itself off.
TEST_F(ShaderTimersTest, WithoutTheTimerPropertyNothingIsCollectedAndWithoutAListItStops)
{
    ::GameObject& object = Rendered({MakeMaterial(kPlainShaderText)});
    cShaderTimeMod* timer = Add<cShaderTimeMod>(object);
    object.Activate();
    EXPECT_EQ(timer->m_Material->m_Size, 0);
    TimerFrame(2);
    EXPECT_TRUE(timer->get_enabled());
    // Two frames of 0.125 at the multiplier the timer starts with, 1.
    EXPECT_FLOAT_EQ(timer->m_CurrentTime, 0.25f) << "it runs without effect";

    timer->m_Material = nullptr;
    TimerFrame();
    EXPECT_FALSE(timer->get_enabled());
    // The value from before is unchanged, so the timer stops before it adds the time of that
    // frame.
    EXPECT_FLOAT_EQ(timer->m_CurrentTime, 0.25f);
    EXPECT_EQ(RecordingScripts::LogCapture::Messages(kLogTypeException), std::vector<std::string>{});
}

// Names match exactly, so a trailing blank or a missing character leads to the fallback of
// multiplier 1 and period 20.
TEST_F(ShaderTimersTest, TheTableGivesItsEntriesAndTheFallbackForAnyOtherName)
{
    cTimePerMaterialValue* table = Add<cTimePerMaterialValue>(Made("Timers"));
    struct Case
    {
        const char* name;
        float multiplier, period;
        // Some listed entries hold the same numbers as the fallback, so the numbers alone cannot
        // show whether a name was found. The dictionary is asked directly for that.
        bool listed;
    };
    const Case cases[] = {
        {"base_pipes", 1.0f, 5.0f, true},
        {"jungle_water_surface", 1.0f, 20.0f, true},
        {"jungle\xC2\xAD_waterfall_solid", 1.0f, 20.0f, true},
        {"jungle_waterfall_solid", 1.0f, 20.0f, false}, // without its soft hyphen
        {"base_pipes ", 1.0f, 20.0f, false},
        {"", 1.0f, 20.0f, false},
    };
    EXPECT_EQ(table->m_Values->m_Count, 16);
    for (const Case& c : cases)
    {
        // Starting from -1 shows that both outputs are written, for unknown names as well.
        float multiplier = -1.0f, period = -1.0f;
        table->GetTimers(Str(c.name), multiplier, period);
        EXPECT_EQ(multiplier, c.multiplier) << c.name;
        EXPECT_EQ(period, c.period) << c.name;
        Managed::ObjectHeader* entry = nullptr;
        EXPECT_EQ(Managed::DictionaryTryGetValue(table->m_Values, Str(c.name), &entry), c.listed) << c.name;
    }
}

// The decal starts tilted by 10 degrees about x. The tilt must survive the spin, which shows that
// the turn is about the decal's own forward axis.
TEST_F(ShaderTimersTest, TheShinyDecalSpinsAboutItsForwardAxis)
{
    ::GameObject& decal = Made("Shiny");
    Add<base_rotate_shiny>(decal);
    Ref<OrvexEngine::Transform> transform =
        OrvexEngine::Ref<OrvexEngine::GameObject>(UiEventTest::UiWorld::Wrap(decal))->get_transform();
    transform->set_localEulerAngles({10.0f, 0.0f, 0.0f});
    TimerFrame(2);
    const OrvexEngine::Vector3 angles = transform->get_localEulerAngles();
    EXPECT_NEAR(angles.x, 10.0f, 1e-3f);
    // Two frames at 300 degrees a second give 2 * 300 * 0.125 = 75 degrees. That is less than a
    // full turn, so the angle read back needs no unwrapping.
    EXPECT_NEAR(angles.z, 2.0f * 300.0f * float(kTimerFrame), 1e-2f);
}
} // namespace UITest
