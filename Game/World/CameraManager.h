#pragma once
// cCameraManager: the run camera. It drives the camera's Animator (the authored moves for the run's
// start, jumps, slides, lane switches, turns, deaths, the jetpack, shooting and the way into the
// base) through its triggers, bools and two sway floats, owns the far clip plane, switches the
// camera and the listener on once loading is done, forwards blur requests to the camera's blur
// control and starts screen shakes (cCameraShake, added at wake).

#include "Game/World/WorldEnums.h"
#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/Ref.h"

#include <cstdint>

struct cCameraBlurControl;
struct cCameraShake;

struct cCameraManager : OrvexEngine::MonoBehaviour
{
    // The far clip plane of the run camera, and of the smallest device's.
    static constexpr float kFarClipPlane = 255.0f;
    static constexpr float kLowEndFarClipPlane = 55.0f;

    OrvexEngine::Ref<OrvexEngine::Animator> m_Animator;
    int32_t m_TriggerStartRunID = 0;
    int32_t m_TriggerJumpID = 0;
    int32_t m_TriggerDeathStumbleID = 0;
    int32_t m_TriggerDeathSlideID = 0;
    int32_t m_TriggerDeathFallID = 0;
    int32_t m_TriggerDeathHitID = 0;
    int32_t m_TriggerTransitionToBaseID = 0;
    int32_t m_bTurnLeftID = 0;
    int32_t m_bTurnRightID = 0;
    int32_t m_TriggerSwitchLaneLeftID = 0;
    int32_t m_TriggerSwitchLaneRightID = 0;
    int32_t m_TriggerJetpackOnID = 0;
    int32_t m_TriggerJetpackOffID = 0;
    int32_t m_TriggerSlideStartID = 0;
    int32_t m_TriggerSlideStopID = 0;
    int32_t m_bCameraShakeShootingID = 0;
    int32_t m_fShootingBlendID = 0;
    int32_t m_fJeptackBlendID = 0;
    int32_t m_ID_TriggerDeathSlide_2 = 0;
    OrvexEngine::Ref<cCameraBlurControl> m_CameraBlur;
    OrvexEngine::Ref<OrvexEngine::Camera> m_Camera;
    OrvexEngine::Ref<cCameraShake> m_CameraShake;
    float m_fShootingBlendValue = 0.3f;
    float m_fShootingBlendTimer = 0.0f;
    bool m_bShooting = false;
    bool m_bJetpack = false;
    float m_fShootingBlendStart = 0.3f;
    float m_fShootingBlendTarget = 0.3f;
    float m_fJetpackBlendTimer = 0.0f;
    float m_fJeptackBlendSource = 0.0f;
    float m_fJeptackBlendTarget = 0.0f;

    // The last event and the number of SetCamera calls (run-time state, for the run's tests);
    // -1: no event yet.
    int32_t m_LastCamera = -1;
    int32_t m_SetCameraCalls = 0;

    void Awake();
    // The camera stays off and the listener silent until GameStarted.
    void Start();
    void GameStarted();
    // The shooting and jetpack sways.
    void Update();
    void SetCamera(eCamera newCamera);
    void ToggleCameraShake(bool on);
    void ResetGame();
    void ContinueGame();
    void StartAirDrop();
    // Resets every trigger but JetpackOn and DeathSlide_2, clears the bools and both sways.
    void ResetAnimationTriggers();
    void StartBlur(bool instant);
    void EndBlur(bool instant);
    void ShakeCamera(eCameraShake shake);

    static void RegisterManagedClass();

private:
    // Camera_Run on layer 0 at time 0, both turn bools off, the jetpack and idle layers reset.
    void PlayRunLayers();
};
