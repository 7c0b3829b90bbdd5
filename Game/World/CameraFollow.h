#pragma once
// cCameraFollow: the camera that follows the runner. In its least form so far: the air-drop
// landing timer the game manager's speed reads, the lane offset and the three positions a lane
// switch writes, and the calls the run makes (placing the camera and the reset, counted); the
// following itself comes with the world's camera.

#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Vector3.h"

#include <cstdint>

struct cCameraFollow : OrvexEngine::MonoBehaviour
{
    float m_fAirDropEndTimer = 0.0f; // seconds since the landing, up to 2
    float m_fCameraLaneOffset = 1.0f; // the lateral offset for an outer lane
    OrvexEngine::Vector3 m_NewPosition{};
    OrvexEngine::Vector3 m_SourcePosition{};
    OrvexEngine::Vector3 m_TargetPosition{};

    // Calls the run made (run-time state).
    int32_t m_UpdatePositionCalls = 0;
    int32_t m_ResetGameCalls = 0;

    // Makes itself the game manager's follow camera.
    void Start();
    void UpdatePosition() { ++m_UpdatePositionCalls; }
    void ResetGame();

    static void RegisterManagedClass();
};
