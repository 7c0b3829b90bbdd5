#pragma once
// cAnimationController: the runner's animation, in least form so far: the animators the game
// manager pauses, the jump and slide flags it reads each frame and the calls of the run, written
// down (RunCallLog.h). There is no intro animation yet: the intro reaches the track on the next
// unpaused frame, which hands the run over (the game manager's StartRun) as the intro's end does.

#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/Ref.h"

#include <cstdint>

struct cCharacterController;

struct cAnimationController : OrvexEngine::MonoBehaviour
{
    // Argument of TriggerAnimation.
    enum eType : int32_t
    {
        DEATH_HIT = 0,
        DEATH_STUMBLE = 1,
        TYPE_DEATH_HIT_IGNORE_SLIDE = 2,
        TYPE_DEATH_FALL = 3,
        TYPE_DEATH_WATER = 4,
        TYPE_DEATH_LASER = 5,
        TYPE_PARACHUTE = 6,
        TYPE_DEATH_HIT_CRATE = 7,
        TYPE_TRANSITION_TO_BASE = 8,
    };

    OrvexEngine::Ref<OrvexEngine::Animator> m_CharacterAnimator;
    OrvexEngine::Ref<OrvexEngine::Animator> m_ParachuteAnimator;
    bool m_bJumping = false;
    bool m_bSliding = false;
    bool m_bRunnerIdleOnStart = true;
    float m_fLaneSwitchTime = 0.0f;
    bool m_bIntroRunPending = false;
    OrvexEngine::Ref<cCharacterController> m_CharacterController;

    void StartIntroRun();
    void Update();
    // Per frame from the game manager: nothing to refresh without the animator's states.
    void SetJumping() {}
    void SetSliding() {}
    bool IsJumping() const { return m_CharacterAnimator && m_bJumping; }
    bool IsSliding() const { return m_CharacterAnimator && m_bSliding; }
    bool IsRunnerIdleOnStart() const { return m_bRunnerIdleOnStart; }
    void TriggerGameStarted(bool instant);
    void TriggerCharacterChange(bool instant);
    void TriggerAnimation(eType type);
    void ContinueGame();
    void ResetGame();
    void DisableParachute();
    void SetShooting(bool shooting);
    void SetLaneSwitchTime(float time) { m_fLaneSwitchTime = time; }
    void AssignAnimationControler(OrvexEngine::Ref<OrvexEngine::Animator> animator) { m_CharacterAnimator = animator; }
    void AssignCharacterController(OrvexEngine::Ref<cCharacterController> controller) { m_CharacterController = controller; }

    static void RegisterManagedClass();
};
