#pragma once
// Small components scene objects carry: a timed deactivation, trimming objects on low-end devices,
// an image tinted by a legacy animation (which also plays the swipe sound from its events),
// numbered screenshots and a crash-reporting check whose button throws. They act through their
// lifecycle calls or are called from scene events; no other code calls them.

#include "ScriptApi/Color.h"
#include "ScriptApi/EngineObjects.h"

#include <cstdint>

namespace OrvexEngine::UI
{
struct Image;
}

struct cDelayedAutoDisable : OrvexEngine::MonoBehaviour
{
    float m_fLifeTime = 0.5f;
    float m_fTimer = 0.0f; // private

    void OnEnable();
    // Deactivates the object once the timer is below 0: each activation lives m_fLifeTime.
    void Update();

    static void RegisterManagedClass();
};

struct cDisableObjectForLowEndDevices : OrvexEngine::MonoBehaviour
{
    // Low quality: the object goes inactive; otherwise only this component goes.
    void Awake();

    static void RegisterManagedClass();
};

struct cLegacyAnimationHelper : OrvexEngine::MonoBehaviour
{
    OrvexEngine::Ref<OrvexEngine::UI::Image> m_Image;
    OrvexEngine::Color m_NewColor = OrvexEngine::Color::get_white(); // animated by the object's clip

    void OnEnable();
    void Update();
    // Animation event.
    void PlaySwipeSound();

    static void RegisterManagedClass();
};

struct Screenshot : OrvexEngine::MonoBehaviour
{
    static inline int32_t m_ScreenShotCount = 0;

    // Captures the screen to name + the count + ".png", then counts on.
    static void TakeScreenshot(Managed::StringObject* name, int32_t superSize);
    void Main() {}

    static void RegisterManagedClass();
};

struct ThrowMeAnException : OrvexEngine::MonoBehaviour
{
    // Starts the crash reporting (project "1", no build version or logger name).
    void Awake();
    // Button event: throws System.Exception "Button press exception".
    void CrashForMe();

    static void RegisterManagedClass();
};
