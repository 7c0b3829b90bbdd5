#pragma once
// cAnimationController: the runner's animation driver. It moves nothing itself: it decides whether
// a requested jump, slide or lane switch may happen now, sets the runner Animator's parameters
// (hashed once per Animator), and at the same moments switches the run camera, plays or stops the
// sounds, counts the statistics and has the drone follow. It turns collisions into death
// animations, blends the turn lean, runs the slide timer and watches the Animator's states for the
// end of the intro run, of a character swap and of the resurrection.
//
// Without an Animator every request is refused silently and every query answers false (the one
// exception: the intro run then reaches the track on the next unpaused frame, which hands the run
// over as the intro's end would, so that a run can start before a model is loaded). The managers it needs and finds missing raise the runtime's
// null reference, which stops the caller's frame.

#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/Ref.h"

#include <cstdint>

struct cCameraManager;
struct cCharacterController;
struct cGameManager;
enum eCamera : int32_t;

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

    // A refused lane switch at the edge reacts again only after this long.
    static constexpr float kTouchWallTime = 0.6f;

    // Fields in declaration order; "scene" marks a reference set on the component in the scene.
    OrvexEngine::Ref<OrvexEngine::Animator> m_CharacterAnimator;
    OrvexEngine::Ref<cCharacterController> m_CharacterController;
    int32_t m_ID_bSlide = 0;
    int32_t m_ID_TriggerJump = 0;
    int32_t m_ID_fJumpVariation = 0;
    int32_t m_ID_TriggerTouchWallLeft = 0;
    int32_t m_ID_TriggerTouchWallRight = 0;
    int32_t m_ID_TriggerDeathHit = 0;
    int32_t m_ID_TriggerDeathStumble = 0;
    int32_t m_ID_TriggerDeathSlide = 0;
    int32_t m_ID_TriggerDeathFall = 0;
    int32_t m_ID_TriggerDeathWater = 0;
    int32_t m_ID_fDeathVariationHit = 0;
    int32_t m_ID_fDeathVariationStumble = 0;
    int32_t m_ID_bIntroRun = 0;
    int32_t m_ID_fLaneSwitch = 0;
    int32_t m_ID_fTurnDirection = 0;
    int32_t m_ID_TriggerChangeRunner = 0;
    int32_t m_ID_bInstantChangeRunner = 0;
    int32_t m_ID_TriggerGameStarted = 0;
    int32_t m_ID_TriggerGameStartedInstant = 0;
    int32_t m_ID_bBoostJetpack = 0;
    int32_t m_ID_TriggerAirdrop = 0;
    int32_t m_ID_bShooting = 0;
    int32_t m_ID_fBaseTransitionVariation = 0;
    int32_t m_ID_TriggerTransitionToBase = 0;
    float m_fSlideTimer = 0.0f;     // seconds left of the current slide
    float m_fSlideTimerStat = 0.0f; // seconds slid since the last statistics report
    OrvexEngine::Ref<cCameraManager> m_CameraManager;
    OrvexEngine::Ref<OrvexEngine::Animator> m_ParachuteAnimator; // scene
    int32_t m_ID_TriggerParachuteAnimation = 0;
    bool m_bTurnLeft = false;
    bool m_bTurnRight = false;
    float m_fTurnDirection = 0.0f; // in [-1, 1]
    bool m_bJumping = false;       // refreshed every frame from the Animator's states
    bool m_bSliding = false;
    float m_fTouchWallTimer = -1.0f;
    OrvexEngine::Ref<cGameManager> m_GameManager;
    bool m_bRessurectionPlayed = false;
    bool m_bIntroRunPending = false; // an intro run asked for while no Animator is assigned

    void Awake();
    void Update();

    void AssignCharacterController(OrvexEngine::Ref<cCharacterController> controller) { m_CharacterController = controller; }
    // Stores the Animator, hashes every parameter against it and hides the parachute model.
    void AssignAnimationControler(OrvexEngine::Ref<OrvexEngine::Animator> animator);
    void SetLaneSwitchTime(float fTimer);
    void TryJump();
    void TrySlide();
    // True when the runner moved or turned.
    bool TryMoveLeft();
    bool TryMoveRight();
    void TriggerAnimation(eType type);
    bool IsSliding() const;
    bool IsJumping() const;
    // Per frame from the game manager: the jump and slide flags follow the Animator's states.
    void SetJumping();
    void SetSliding();
    // The selected runner's number of transition-to-base animations.
    int32_t GetBaseTransitionAnimationVariations();
    void TriggerGameStarted(bool instant);
    void TriggerCharacterChange(bool instant);
    void SwitchJetpack(bool enable);
    bool IsRunnerIdleOnStart();
    void StartIntroRun();
    void SetLeftTurn(bool bTurn);
    void SetRightTurn(bool bTurn);
    OrvexEngine::Ref<cCameraManager> GetCameraManager();
    void DisableParachute();
    void SetShooting(bool active);
    void ResetGame();
    void ResetAnimationTriggers();
    void ContinueGame();
    bool IsUnloadRunner();
    void ResetTransitionToBaseAnimation();

    // The slide's extension: a request during a slide adds half the slide time, up to the slide
    // time.
    static float ExtendedSlideTime(float timeLeft, float slideTime);
    // Whole seconds reported for a slide of that many seconds (truncated).
    static int32_t WholeSlideSeconds(float seconds);

    static void RegisterManagedClass();

private:
    // m_GameManager, taken from the instance while it is missing; null raises.
    cGameManager* Game();
    bool TryMove(bool left);
    void ReportSlideTime();
    void StopSlideSounds();
    bool IsCurrentState(int32_t hash);
    void SetCamera(eCamera camera);
    void SetRunnerDeadWithSound(int32_t animationTime, bool fallSound);
};
void RegisterManagedClass(cAnimationController::eType*);
