// OrvexEngine.Time: reads of the time manager; 64-bit clocks reach scripts as 32-bit floats.

#include "ScriptApi/CoreServicesInternalCalls.h"

#include "Runtime/Mono/ScriptingRuntime/InternalCalls.h"
#include "Runtime/PlayerAndLoading/TimeManager.h"

float Time_get_deltaTime()
{
    return GetTimeManager().GetDeltaTime();
}

float Time_get_fixedDeltaTime()
{
    return GetTimeManager().GetFixedDeltaTime();
}

float Time_get_timeScale()
{
    return GetTimeManager().GetTimeScale();
}

void Time_set_timeScale(float scale)
{
    // The manager refuses NaN and anything outside 0..100 with the message.
    GetTimeManager().SetTimeScale(scale);
}

float Time_get_unscaledTime()
{
    return float(GetTimeManager().GetUnscaledTime());
}

float Time_get_unscaledDeltaTime()
{
    return float(GetTimeManager().GetUnscaledDeltaTime());
}

float Time_get_timeSinceLevelLoad()
{
    // The active clock: inside a fixed step, the fixed step's time since the level loaded.
    return GetTimeManager().GetTimeSinceLevelLoad();
}

float Time_get_realtimeSinceStartup()
{
    return float(GetTimeManager().GetRealtimeSinceStartup());
}

void RegisterTimeInternalCalls()
{
    AddInternalCall("OrvexEngine.Time::get_deltaTime", &Time_get_deltaTime);
    AddInternalCall("OrvexEngine.Time::get_fixedDeltaTime", &Time_get_fixedDeltaTime);
    AddInternalCall("OrvexEngine.Time::get_timeScale", &Time_get_timeScale);
    AddInternalCall("OrvexEngine.Time::set_timeScale", &Time_set_timeScale);
    AddInternalCall("OrvexEngine.Time::get_unscaledTime", &Time_get_unscaledTime);
    AddInternalCall("OrvexEngine.Time::get_unscaledDeltaTime", &Time_get_unscaledDeltaTime);
    AddInternalCall("OrvexEngine.Time::get_timeSinceLevelLoad", &Time_get_timeSinceLevelLoad);
    AddInternalCall("OrvexEngine.Time::get_realtimeSinceStartup", &Time_get_realtimeSinceStartup);
}
