#pragma once
// cCameraManager: the run camera's states. In its least form so far it switches nothing: it holds
// the camera's animator (which the game manager pauses) and writes down the state asked for and
// each air-drop, continue, reset, start and shake call, for the run's tests.

#include "Game/World/WorldEnums.h"
#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/Ref.h"

#include <cstdint>

struct cCameraManager : OrvexEngine::MonoBehaviour
{
    OrvexEngine::Ref<OrvexEngine::Animator> m_Animator;

    // Calls the run made (run-time state); -1: no camera asked for yet.
    int32_t m_LastCamera = -1;
    int32_t m_SetCameraCalls = 0;
    int32_t m_StartAirDropCalls = 0;
    int32_t m_ContinueGameCalls = 0;
    int32_t m_ResetGameCalls = 0;
    int32_t m_GameStartedCalls = 0;
    bool m_bCameraShake = false;

    void SetCamera(eCamera newCamera);
    void StartAirDrop() { ++m_StartAirDropCalls; }
    void ContinueGame() { ++m_ContinueGameCalls; }
    void ResetGame() { ++m_ResetGameCalls; }
    void GameStarted() { ++m_GameStartedCalls; }
    void ToggleCameraShake(bool bActive) { m_bCameraShake = bActive; }

    static void RegisterManagedClass();
};
