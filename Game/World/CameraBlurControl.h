#pragma once
// cCameraBlurControl: beside the Blur effect on a camera (the run or the UI camera), fades the blur
// size in and out over time or sets it at once, and switches the effect off once the blur is gone.
// cPopupBlur: what popups call (through scene events) to blur or unblur both cameras at once.

#include "Game/World/Blur.h"
#include "ScriptApi/CoroutineClasses.h"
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
    // Finds the effect on its object when none is set and switches it off when asked to.
    void Awake();
    void Update();

    static void RegisterManagedClass();
};
void RegisterManagedClass(cCameraBlurControl::eState*);

struct cPopupBlur : OrvexEngine::MonoBehaviour
{
    // Blurs the run camera (through the camera manager) and the UI camera at once.
    void StartBlur();
    void EndBlur();
    // StartBlur after a quarter of a second.
    Managed::Enumerator TestDelay();

    static void RegisterManagedClass();
};
