/*
 * Forwards the script-side light's colour and intensity to the engine through three internal-call
 * slots and registers these members with the managed runtime. The wrapper goes along as the first
 * argument and stores neither value itself, so a read asks the engine again.
 */
#include "ScriptApi/Light.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingTypes.h"
#include "Runtime/PlatformServices/Math/Color.h"
#include "ScriptApi/InternalCallSlot.h"
#include "ScriptApi/ScriptApiClasses.h"

namespace OrvexEngine
{
namespace
{
InternalCallSlot<void(ScriptingObjectPtr, ColorRGBAf*)> s_SetColor{
    "OrvexEngine.Light::INTERNAL_set_color(OrvexEngine.Color&)"};
InternalCallSlot<float(ScriptingObjectPtr)> s_GetIntensity{"OrvexEngine.Light::get_intensity()"};
InternalCallSlot<void(ScriptingObjectPtr, float)> s_SetIntensity{"OrvexEngine.Light::set_intensity(System.Single)"};

// The slots take a non-const object, while get_intensity is const; the cast bridges that and
// changes nothing in the wrapper.
ScriptingObjectPtr LightSelf(const Light* light)
{
    return const_cast<Light*>(light);
}
} // namespace

void Light::set_color(Color value)
{
    // This copy ends with the function, so the native must not keep its address.
    ColorRGBAf local(value.r, value.g, value.b, value.a);
    s_SetColor(LightSelf(this), &local);
}

float Light::get_intensity() const
{
    return s_GetIntensity(LightSelf(this));
}

void Light::set_intensity(float value)
{
    s_SetIntensity(LightSelf(this), value);
}

void Light::RegisterManagedClass()
{
    using namespace Managed;
    ClassBuilder<Light>(kEngineAssemblyFileName, kEngine, "Light", ClassOf<Behaviour>(), kTypeAttrPublic | kTypeAttrSealed)
        .Method<&Light::set_color>("set_color")
        .Method<&Light::get_intensity>("get_intensity")
        .Method<&Light::set_intensity>("set_intensity")
        .Done();
}
} // namespace OrvexEngine
