// OrvexEngine.RenderSettings' one native: the ambient light a script sets becomes the scene's sky
// colour and the working ambient probe follows at once.
#include "Runtime/Mono/tests/BridgeTestEnvironment.h"

#include "Runtime/Mono/ScriptingRuntime/InternalCalls.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/Object.h"
#include "Runtime/SceneLighting/RenderSettings.h"
#include "ScriptApi/LightInternalCalls.h"

#include <gtest/gtest.h>

namespace
{
// Calls the ambient-light setter by its registered name against a RenderSettings object installed
// as the current manager, and expects the sky colour and the probe to follow at once. With no
// manager installed, the same call must leave that object alone.
TEST(RenderSettingsApiTest, SettingTheAmbientLightChangesTheWorkingProbe)
{
    EnsureBridgeEngineClasses();
    RegisterLightInternalCalls();
    auto* setAmbient =
        ResolveInternalCall<void(ColorRGBAf*)>("OrvexEngine.RenderSettings::INTERNAL_set_ambientLight");
    ASSERT_NE(setAmbient, nullptr);

    // Kept so that the shared manager slot can be restored at the end.
    Object* previous = ManagerPtrByIndex(kManagerIndexRenderSettings);
    auto* settings = static_cast<RenderSettings*>(
        ProduceObject(RenderSettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_NE(settings, nullptr);
    settings->Reset();
    // In flat mode the probe comes from a single colour, so the expected coefficients are simply
    // its channels.
    settings->SetAmbientMode(kAmbientFlat);
    settings->UpdateAmbientProbe();
    SetManagerPtrByIndex(kManagerIndexRenderSettings, settings);

    ColorRGBAf color(0.5f, 0.25f, 0.125f, 1.0f);
    setAmbient(&color);
    EXPECT_EQ(settings->GetAmbientSkyColor(), color);
    // Each channel has nine coefficients in a row, so 0, 9 and 18 are the constant terms of red,
    // green and blue.
    EXPECT_FLOAT_EQ(settings->GetAmbientProbe().sh[0], 0.5f);
    EXPECT_FLOAT_EQ(settings->GetAmbientProbe().sh[9], 0.25f);
    EXPECT_FLOAT_EQ(settings->GetAmbientProbe().sh[18], 0.125f);

    // Without the scene's settings the call changes nothing.
    SetManagerPtrByIndex(kManagerIndexRenderSettings, nullptr);
    ColorRGBAf other(1.0f, 1.0f, 1.0f, 1.0f);
    setAmbient(&other);
    EXPECT_EQ(settings->GetAmbientSkyColor(), color);

    // The slot stops pointing at the test's object before that object is destroyed.
    SetManagerPtrByIndex(kManagerIndexRenderSettings, previous);
    DestroySingleObject(settings);
}
} // namespace
