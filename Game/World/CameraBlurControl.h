#pragma once
// cCameraBlurControl: beside the Blur effect on a camera (the UI camera), fades the blur in and out
// or sets it at once. This holds the settings and the entry points; the per-frame fading and the
// start-up look-up of the effect come with the rest of the world's small scripts.

#include "Game/World/Blur.h"
#include "ScriptApi/EngineObjects.h"

#include <cstdint>

struct cCameraBlurControl : OrvexEngine::MonoBehaviour
{
    enum eState : int32_t
    {
        IDLE = 0,
        BLUR_IN = 1,
        BLUR_OUT = 2,
    };

    eState m_State = IDLE;
    OrvexEngine::Ref<Blur> m_BlurComponent;
    bool m_DisabledOnStartup = true;
    float m_BlurSizeTarget = 3.0f;
    float m_TimeToReachFullBlur = 2.0f;
    float m_TimeToRemoveBlur = 0.75f;
    float m_Timer = 0.0f;

    // Fades the blur in from size 0, or (instant) shows full blur without touching the state;
    // ignored while a fade in runs or without an effect.
    void StartBlur(bool instant);
    // Fades the blur out, or (instant) removes it and disables the effect without touching the
    // state; ignored while a fade out runs or without an effect.
    void EndBlur(bool instant);

    static void RegisterManagedClass();
};
void RegisterManagedClass(cCameraBlurControl::eState*);
