#pragma once
// cCameraFollow: moves the run camera's rig. Its local position is a fixed offset behind and above
// the runner plus a lateral shift that follows lane switches with the runner's own easing; a run
// that starts in an air drop uses a raised offset and blends back once the air drop ends, whose
// timer also slows the game manager's air-drop speed.

#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Ref.h"
#include "ScriptApi/Vector3.h"

#include <cstdint>

struct cCharacterController;
struct cGameManager;
enum eLane : int32_t;

struct cCameraFollow : OrvexEngine::MonoBehaviour
{
    // The air drop's end blend is over once this timer reaches it.
    static constexpr float kAirDropEndTime = 2.0f;

    float m_fCameraLaneOffset = 0.3f; // the lateral offset for an outer lane
    OrvexEngine::Vector3 m_NewPosition{};
    OrvexEngine::Vector3 m_PositionOffset{0.0f, 3.7f, -4.0f};
    OrvexEngine::Vector3 m_PositionOffsetForAirDrop{0.0f, 5.5f, 0.0f};
    OrvexEngine::Vector3 m_SourcePosition{};
    OrvexEngine::Vector3 m_TargetPosition{};
    OrvexEngine::Ref<cCharacterController> m_CharacterController;
    float m_fAirDropEndTimer = 0.0f; // seconds since the air drop's end began, up to 2
    OrvexEngine::Ref<cGameManager> m_GameManager;

    // Makes itself the game manager's follow camera.
    void Start();
    void Update();
    // The cached runner controller while it lives, else the game manager's.
    cCharacterController* GetCharacterController();
    // The lane shift at the controller's eased lane-switch progress.
    void UpdatePosition();
    static float SmoothStep(float t) { return t * t * t * (t * (6.0f * t - 15.0f) + 10.0f); }
    void SwitchLaneLeft(eLane lane);
    void SwitchLaneRight(eLane lane);
    void ResetGame();

    static void RegisterManagedClass();
};
