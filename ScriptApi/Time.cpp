#include "ScriptApi/Time.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "ScriptApi/InternalCallSlot.h"
#include "ScriptApi/ScriptApiClasses.h"

namespace OrvexEngine
{
namespace
{
using Clock = InternalCallSlot<float()>;
Clock s_TimeSinceLevelLoad{"OrvexEngine.Time::get_timeSinceLevelLoad()"};
Clock s_DeltaTime{"OrvexEngine.Time::get_deltaTime()"};
Clock s_UnscaledTime{"OrvexEngine.Time::get_unscaledTime()"};
Clock s_UnscaledDeltaTime{"OrvexEngine.Time::get_unscaledDeltaTime()"};
Clock s_FixedDeltaTime{"OrvexEngine.Time::get_fixedDeltaTime()"};
Clock s_GetTimeScale{"OrvexEngine.Time::get_timeScale()"};
InternalCallSlot<void(float)> s_SetTimeScale{"OrvexEngine.Time::set_timeScale(System.Single)"};
Clock s_RealtimeSinceStartup{"OrvexEngine.Time::get_realtimeSinceStartup()"};
} // namespace

float Time::get_timeSinceLevelLoad() { return s_TimeSinceLevelLoad(); }
float Time::get_deltaTime() { return s_DeltaTime(); }
float Time::get_unscaledTime() { return s_UnscaledTime(); }
float Time::get_unscaledDeltaTime() { return s_UnscaledDeltaTime(); }
float Time::get_fixedDeltaTime() { return s_FixedDeltaTime(); }
float Time::get_timeScale() { return s_GetTimeScale(); }
void Time::set_timeScale(float value) { s_SetTimeScale(value); }
float Time::get_realtimeSinceStartup() { return s_RealtimeSinceStartup(); }

void Time::RegisterManagedClass()
{
    using namespace Managed;
    const uint16_t s = kMethodPublic | kMethodStatic;
    ClassBuilder<Time>(kEngineAssemblyFileName, kEngine, "Time", nullptr, kSealed)
        .Method<&Time::get_timeSinceLevelLoad>("get_timeSinceLevelLoad", s)
        .Method<&Time::get_deltaTime>("get_deltaTime", s)
        .Method<&Time::get_unscaledTime>("get_unscaledTime", s)
        .Method<&Time::get_unscaledDeltaTime>("get_unscaledDeltaTime", s)
        .Method<&Time::get_fixedDeltaTime>("get_fixedDeltaTime", s)
        .Method<&Time::get_timeScale>("get_timeScale", s)
        .Method<&Time::set_timeScale>("set_timeScale", s)
        .Method<&Time::get_realtimeSinceStartup>("get_realtimeSinceStartup", s)
        .Done();
}
} // namespace OrvexEngine
