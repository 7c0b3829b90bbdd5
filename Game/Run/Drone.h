#pragma once
// cDrone: the runner's drone companion. Launched from the in-run button (a bought drone, or a free
// one in the tutorial), it flies beside the runner for m_fDuration seconds, copies the lane moves,
// jumps and slides, and takes one crash: 0.2 s after it it goes down. Every end hides its bar and
// keeps it counted as in use for 5 s; the end kind picks the animation, the runner's blinking
// cooldown and the delay before the drone is reset (and its button returns while uses are left).
// cDroneAnimator drives the model's animator by hashed parameter ids.

#include "ScriptApi/AnimationClasses.h"
#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/Ref.h"
#include "ScriptApi/RenderingClasses.h"
#include "ScriptApi/Vector3.h"

#include <cstdint>

struct cGameManager;

enum class eDeactivationType : int32_t
{
    TIME_OUT = 0,
    COLLISION = 1,
    PLAYER_DEATH_HIT = 2,
    PLAYER_DEATH_FALL = 3,
    GAME_RESET = 4,
};
void RegisterManagedClass(eDeactivationType*);

struct cDroneAnimator : OrvexEngine::MonoBehaviour
{
    enum eType : int32_t
    {
        ACTIVATE = 0,
        DEACTIVATE = 1,
        DEATH_HIT = 2,
        DEATH_FALL = 3,
        JUMP = 4,
        SLIDE_START = 5,
        SLIDE_END = 6,
        TURN_LEFT = 7,
        TURN_RIGHT = 8,
        LANE_LEFT = 9,
        LANE_RIGHT = 10,
        TOUCH_LEFT = 11,
        TOUCH_RIGHT = 12,
    };

    OrvexEngine::AnimationCurve* m_LaneSwitch = nullptr; // scene
    int32_t m_ID_TriggerDeactivate = 0;
    int32_t m_ID_TriggerDeathHit = 0;
    int32_t m_ID_TriggerDeathFall = 0;
    int32_t m_ID_TriggerJump = 0;
    int32_t m_ID_bSlide = 0;
    int32_t m_ID_fLaneSwitch = 0;
    int32_t m_ID_fTurn = 0;
    int32_t m_ID_TriggerTouchWallLeft = 0;
    int32_t m_ID_TriggerTouchWallRight = 0;
    int32_t m_ID_fSlideVariation = 0;
    OrvexEngine::Ref<OrvexEngine::Animator> m_Animator;

    void Awake();
    // Back to the "activate" state with every parameter cleared.
    void Reset();
    // Each request is written down ("cDroneAnimator.Animate 1"); `enable` has no effect.
    void Animate(eType anim, bool enable = true);
    void SetTurnFloat(float progress);
    // "SwitchLane" = the lane curve at progress, times the direction (±1).
    void SetLaneFloat(float progress, float fModifier);
    void UpdateSlideVariation(float progress);

    static void RegisterManagedClass();
};

void RegisterManagedClass(cDroneAnimator::eType*);

struct cDrone : OrvexEngine::MonoBehaviour
{
    enum eMoveType : int32_t
    {
        TOUCH_WALL_LEFT = 0,
        TOUCH_WALL_RIGHT = 1,
    };

    static constexpr float kReactToCollisionDelay = 0.2f;
    static constexpr float kActivationCooldown = 5.0f;
    static constexpr float kTimeOutResetDelay = 3.0f;
    static constexpr float kCollisionResetDelay = 2.0f;
    static constexpr float kDeathResetDelay = 10.0f;

    bool m_bActive = false;
    OrvexEngine::Ref<OrvexEngine::Transform> selfTransform;
    OrvexEngine::Ref<cGameManager> m_GameManager;
    bool m_bFollow = false;
    float m_fActivationTimeLeft = 0.0f;
    float m_fTimer = 0.0f;
    float m_fDelayedDeactivation = 0.0f;
    float m_fDuration = 30.0f; // scene
    OrvexEngine::Vector3 m_StartPosition{};
    OrvexEngine::Vector3 m_EndPosition{};
    OrvexEngine::Ref<cDroneAnimator> m_Animations;
    float m_fSlideVariation = 0.0f;
    OrvexEngine::Ref<OrvexEngine::GameObject> m_DestroyObstacleEffect; // scene
    OrvexEngine::Ref<OrvexEngine::GameObject> m_DroneLensBeam;         // scene
    OrvexEngine::Ref<OrvexEngine::GameObject> m_DroneObject;           // scene: the model
    bool m_bReactToCollision = false;
    float m_fReactToCollisionDelay = 0.0f;
    float m_fDroneActivationCooldown = 0.0f;
    OrvexEngine::Ref<OrvexEngine::Shader> m_DroneShader;        // scene
    OrvexEngine::Ref<OrvexEngine::Shader> m_DroneLowEndShader;  // scene
    OrvexEngine::Ref<OrvexEngine::Renderer> m_DroneRenderer;    // scene

    void Awake();
    void Update();
    // A bought drone; false in the tutorial or with no uses left for the run.
    bool TryActivate();
    void ActivateTutorialDrone();
    // Written down ("cDrone.Deactivate 0").
    void Deactivate(eDeactivationType type);
    // The drone takes the runner's crash and goes down 0.2 s later (written down).
    void ReactToCollision();
    void MakeMove(OrvexEngine::Vector3 targetPosition);
    void MakeMove(eMoveType type);
    void Slide(bool bSlide);
    void Jump();
    void PlayTurnSound();
    void TriggerSlideVariation() { m_fSlideVariation = 1.0f; }
    bool IsActive() const { return m_bActive || m_fDroneActivationCooldown > 0.0f; }
    float GetDuration() const { return m_fDuration; }
    void ResetState();

    static void RegisterManagedClass();

private:
    void Launch();
    void Sound(int32_t sound) const;
};
void RegisterManagedClass(cDrone::eMoveType*);
