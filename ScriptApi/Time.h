#pragma once
// OrvexEngine.Time: the engine's clocks, in seconds. Each member forwards to its native.

#include "Platform/ManagedRuntime/ManagedObject.h"

namespace OrvexEngine
{
struct Time : Managed::ObjectHeader
{
    static float get_timeSinceLevelLoad();
    // Game time of this step: the frame's real step (limited, times the scale), or the fixed step.
    static float get_deltaTime();
    static float get_unscaledTime();
    static float get_unscaledDeltaTime();
    static float get_fixedDeltaTime();
    static float get_timeScale();
    // 0 to 100; anything else is logged and keeps the old scale.
    static void set_timeScale(float value);
    // Keeps running while game time is scaled or stopped.
    static float get_realtimeSinceStartup();

    static void RegisterManagedClass();
};
} // namespace OrvexEngine
