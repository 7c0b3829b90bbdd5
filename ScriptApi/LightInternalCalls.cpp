/*
 * Provides the natives behind the script-side Light and the ambient light setter. A Light call
 * first turns the wrapper into the engine light and then passes the value on, while the ambient
 * colour has no wrapper and goes to the scene's render settings.
 */
#include "ScriptApi/LightInternalCalls.h"

#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/ScriptingRuntime/InternalCalls.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/SceneLighting/Light.h"
#include "Runtime/SceneLighting/RenderSettings.h"

namespace
{
// A missing light raises here instead of giving null, so callers use the reference without a
// check.
Light& LightSelf(ScriptingObjectPtr& self)
{
    return *GetNativeOrThrow<Light>(&self);
}

void Light_INTERNAL_set_color(ScriptingObjectPtr self, ColorRGBAf* color)
{
    LightSelf(self).SetColor(*color);
}

float Light_get_intensity(ScriptingObjectPtr self)
{
    return LightSelf(self).GetIntensity();
}

void Light_set_intensity(ScriptingObjectPtr self, float value)
{
    LightSelf(self).SetIntensity(value);
}

// A scene always has its settings; without them (data that has none) nothing changes.
void RenderSettings_INTERNAL_set_ambientLight(ColorRGBAf* color)
{
    if (RenderSettings* settings = GetRenderSettingsPtr())
        settings->SetAmbientSkyColor(*color);
}
} // namespace

// The names carry no argument list; a slot whose full text is not found tries the part before its
// bracket, which is what matches here.
void RegisterLightInternalCalls()
{
    AddInternalCall("OrvexEngine.Light::INTERNAL_set_color", &Light_INTERNAL_set_color);
    AddInternalCall("OrvexEngine.Light::get_intensity", &Light_get_intensity);
    AddInternalCall("OrvexEngine.Light::set_intensity", &Light_set_intensity);
    AddInternalCall("OrvexEngine.RenderSettings::INTERNAL_set_ambientLight", &RenderSettings_INTERNAL_set_ambientLight);
}
