// OrvexEngine.Light: the script members reach the engine light through their natives, and a
// wrapper whose light was destroyed raises NullReferenceException.
#include "Runtime/Mono/tests/BridgeTestEnvironment.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/ScriptingRuntime/InternalCalls.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingManagerHooks.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/GameObjectUtility.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/SceneLighting/Light.h"
#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/Light.h"
#include "ScriptApi/LightInternalCalls.h"
#include "ScriptApi/ScriptApiClasses.h"
#include "ScriptApi/tests/InternalCallTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Lives at namespace scope because the engineImage hook is a lambda without captures; the first
// SetUp fills it.
ScriptingImagePtr g_LightEngineImage = nullptr;

// Maps the light's class ID and no other: the Transform on the same game object, for one, gets
// null here.
ScriptingClassPtr LightApiClassForClassID(int classID)
{
    return classID == Light::kClassID ? Managed::ClassOf<OrvexEngine::Light>() : nullptr;
}

class LightApiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The static initialiser runs once per process, so the classes are registered a single
        // time however many tests follow. The hooks below are installed again for each test
        // because TearDown removes them.
        static const bool ready = [] {
            EnsureBridgeEngineClasses();
            RegisterScriptApiClasses();
            g_LightEngineImage = ScriptingClassGetImage(Managed::ClassOf<OrvexEngine::OrvexException>());
            return true;
        }();
        (void)ready;
        RegisterLightInternalCalls();
        ScriptingManagerHooks hooks{};
        hooks.classForClassID = &LightApiClassForClassID;
        hooks.parentClassID = &SuperClassIDOf;
        hooks.engineImage = [] { return g_LightEngineImage; };
        SetScriptingManagerHooks(&hooks);

        m_GameObject = CreateGameObject("Lamp", 1, 0, "Transform", "Light", nullptr);
        m_Light = m_GameObject->QueryComponent<Light>();
        ASSERT_NE(m_Light, nullptr);
        // Asked for only after the hooks are in place, so that the light's class ID leads to the
        // script class the cast expects.
        m_Wrapper = static_cast<OrvexEngine::Light*>(ScriptingWrapperFor(m_Light));
        ASSERT_NE(m_Wrapper, nullptr);
    }
    void TearDown() override
    {
        // Null when the test destroyed the object itself. The hooks go last, so they are still
        // there while the object is destroyed.
        if (m_GameObject != nullptr)
            DestroyObjectChecked(m_GameObject, false);
        SetScriptingManagerHooks(nullptr);
    }

    GameObject* m_GameObject = nullptr;
    Light* m_Light = nullptr;
    OrvexEngine::Light* m_Wrapper = nullptr;
};

TEST_F(LightApiTest, IntensityIsClampedAndReadBack)
{
    // 12 lies above the range and comes back as 8, from the script getter and the engine light
    // alike; -1 lies below it and comes back as 0.
    m_Wrapper->set_intensity(12.0f);
    EXPECT_EQ(m_Wrapper->get_intensity(), 8.0f);
    EXPECT_EQ(m_Light->GetIntensity(), 8.0f);
    m_Wrapper->set_intensity(-1.0f);
    EXPECT_EQ(m_Wrapper->get_intensity(), 0.0f);
}

TEST_F(LightApiTest, ColourReachesTheLight)
{
    // The final colour is the colour times the intensity, alpha included: 0.25, 0.5, 0.75, 1 at
    // intensity 2 gives 0.5, 1, 1.5, 2.
    m_Wrapper->set_intensity(2.0f);
    m_Wrapper->set_color(OrvexEngine::Color(0.25f, 0.5f, 0.75f, 1.0f));
    EXPECT_EQ(m_Light->GetColor(), ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f));
    // The setter refreshes the derived colour.
    EXPECT_EQ(m_Light->GetFinalColor(), ColorRGBAf(0.5f, 1.0f, 1.5f, 2.0f));
}

TEST_F(LightApiTest, ADestroyedLightRaisesNullReference)
{
    DestroyObjectChecked(m_GameObject, false);
    // Cleared so that TearDown does not destroy the object a second time. The wrapper outlives the
    // light, which is the state under test.
    m_GameObject = nullptr;
    OrvexEngine::Light* wrapper = m_Wrapper;
    // The unary plus turns each lambda into a plain function pointer; without it the three have
    // different types and the braced list would not deduce.
    for (auto call : {+[](OrvexEngine::Light* w) { w->set_intensity(1.0f); },
                      +[](OrvexEngine::Light* w) { (void)w->get_intensity(); },
                      +[](OrvexEngine::Light* w) { w->set_color(OrvexEngine::Color(1.0f, 1.0f, 1.0f)); }})
    {
        const Raised raised = CatchRaise([&] { call(wrapper); });
        EXPECT_TRUE(raised.raised);
        EXPECT_EQ(raised.className, "NullReferenceException");
    }
}

TEST_F(LightApiTest, TheThreeNativesResolveWithTheirSignatures)
{
    using Self = ScriptingObjectPtr;
    // The colour travels by pointer, the floats by value, and the wrapper comes first as the
    // instance.
    EXPECT_NE(ResolveInternalCall<void(Self, ColorRGBAf*)>("OrvexEngine.Light::INTERNAL_set_color"), nullptr);
    EXPECT_NE(ResolveInternalCall<float(Self)>("OrvexEngine.Light::get_intensity"), nullptr);
    EXPECT_NE(ResolveInternalCall<void(Self, float)>("OrvexEngine.Light::set_intensity"), nullptr);
}
} // namespace
