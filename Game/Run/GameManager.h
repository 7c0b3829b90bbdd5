#pragma once
// cGameManager: the state of a run (intro, running, dying, game over, continuing, paused, air
// drop), its speed, distances and score, the continues, the music and sound switches and the run's
// statistics; a scene singleton. It does not move the runner: the character controller asks it for
// the speed each frame and reports the distance moved. The gadgets' manager is cBoostsManager
// (BoostsManager.h).
//
// References used without a truth test raise the runtime's null reference, which stops the call
// and is logged by the engine (the frame goes on); the state written before it stays.

#include "Game/Run/BoostsManager.h"
#include "Game/Run/RunEnums.h"
#include "Platform/ManagedRuntime/ManagedObject.h"
#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/Ref.h"

#include <cstdint>
#include <string>
#include <vector>

struct cAudioManager;
struct cAnimationController;
struct cCameraFollow;
struct cCameraManager;
struct cCharacterController;
struct cInputManager;
struct cLightmapManager;
struct cLoadingScreen;
struct cSectionsManager;
struct cShootingManager;
struct cStartCounter;
struct cTutorialManager;
enum class eEnvironment : int32_t;

namespace Managed
{
struct DictionaryObject;
}

// The last track-block telemetry record.
struct sBlockBalancingTelemetryLog
{
    Managed::StringObject* blockName = nullptr;
    Managed::StringObject* eventName = nullptr;
    Managed::StringObject* previousBlockName = nullptr;
    Managed::StringObject* helperName = nullptr;
    Managed::StringObject* SpeedOfCharacter = nullptr;

    static void RegisterManagedClass();
};

struct cGameManager : OrvexEngine::MonoBehaviour
{
    eContinueStage m_ContinueStage = eContinueStage::NONE;
    int32_t MAX_NUMBER_OF_SECTIONS_ON_SCENE = 7;
    bool m_bGamePaused = false;
    OrvexEngine::Ref<cCharacterController> m_CharacterController;
    OrvexEngine::Ref<cLightmapManager> m_LightmapManager;
    OrvexEngine::Ref<cAnimationController> m_AnimationController;
    OrvexEngine::Ref<cSectionsManager> m_SectionsManager;
    OrvexEngine::Ref<cCameraManager> m_CameraManager;
    OrvexEngine::Ref<cInputManager> m_InputManager;
    bool m_bRunnerDead = false;
    float m_fDeadTimer = 0.0f;
    bool m_bRunnerMode = false;
    bool m_bExitedViaPause = false;
    float m_TotalTimer = 0.0f;
    bool m_bGamePausedByPlayer = false;
    bool m_bGamePausedByTutorial = false;
    float m_fDistancePerRun = 0.0f;
    float m_fDistancePerRunNoJump = 0.0f;
    float m_fDistancePerRunNoSlide = 0.0f;
    float m_fDistancePerRunNoGems = 0.0f;
    float m_fDistancePerRunNoGadgets = 0.0f;
    float m_fDistanceJunglePerRun = 0.0f;
    float m_fDistanceBasePerRun = 0.0f;
    float m_fDistanceTownPerRun = 0.0f;
    float m_fDistanceSnowPerRun = 0.0f;
    float m_fDistancePerMissionSet = 0.0f;
    float m_fDistanceJunglePerMissionSet = 0.0f;
    float m_fDistanceBasePerMissionSet = 0.0f;
    float m_fDistanceTownPerMissionSet = 0.0f;
    float m_fDistanceSnowPerMissionSet = 0.0f;
    float m_fDistanceAfterWorldPositionReset = 0.0f;
    float m_fSpeedIncreased = 0.0f;
    float m_fNextGadgetPossibleIn = 0.0f;
    float m_fNextDCLetterPossibleIn = 0.0f;
    float m_fNextMysteryBoxPossibleIn = 0.0f;
    int32_t m_iMysteryBoxRunCount = 0;
    float m_ScoreMultiplier = 1.0f;
    // The fraction of a point the run's distance has earned and not yet scored (not serialized).
    float m_fDistancePointsCarry = 0.0f;
    int32_t m_DiamondMultiplier = 1;
    OrvexEngine::Ref<cLoadingScreen> m_FullScreenUI;
    cBoostsManager* m_BoostsManager = nullptr; // set by the gadget manager at its start
    OrvexEngine::Ref<cCameraFollow> m_CameraFollow;
    bool m_bEndAirDrop = false;
    int32_t m_ContinueUsed = 0;
    int32_t m_PaidContinuesUsed = 0;
    bool m_bVideoContinueUsed = false;
    bool m_bStartInAirDrop = false;
    OrvexEngine::Ref<cShootingManager> m_pShootingManager;
    bool m_bContinueMode = false;
    bool m_OwnGemCloner = false;
    OrvexEngine::Ref<cStartCounter> m_StartCounter;
    OrvexEngine::Ref<OrvexEngine::Object> m_Tweakables; // scene: the tunables' prefab
    cAudioManager* m_AudioManager = nullptr;             // set by RegisterAudioManager
    bool m_bMusicEnabled = true;
    bool m_bSoundEnabled = true;
    bool m_bShowTutorialOnGameStart = false;
    bool m_bLowQuality = false;
    bool m_bIPhone4Quality = false;
    int32_t m_DifficultyLevel = 1;
    float m_fCurrentRunnerSpeed = 0.0f;
    float m_fMaximumRunnerSpeed = 0.0f;
    bool m_bAdShowing = false;
    bool m_bAdMusicWasPlaying = false;
    bool m_bAdSoundWasPlaying = false;
    int32_t m_DroneUsesLeftForRun = 0;
    OrvexEngine::Ref<cTutorialManager> m_TutorialManager;
    int32_t m_EnvironmentPerRun = 0;
    sBlockBalancingTelemetryLog m_BlockBalancingTelemetryLog;
    bool m_bIntroRunStarted = false;
    Managed::DictionaryObject* m_PagesToDoSoundEffectOn = nullptr; // page names; only the keys matter

    // The singleton ("m_Instance" to scripts); null before the first Awake.
    static cGameManager* s_Instance;
    static cGameManager* GetInstance() { return s_Instance; }

    cGameManager();

    // Engine messages.
    void Awake();
    void Start();
    // Takes the page handlers Start added off the static page events: a level loaded anew has a
    // new game manager, and the old one must not play the page sounds.
    void OnDestroy();
    void Update();
    void OnApplicationPause(bool pauseStatus);

    // Accessors.
    cCharacterController* GetCharacterController() const { return m_CharacterController.Get(); }
    cAnimationController* GetAnimationController() const { return m_AnimationController.Get(); }
    cLightmapManager* GetLightmapManager() const { return m_LightmapManager.Get(); }
    cLoadingScreen* GetLoadingScreen() const { return m_FullScreenUI.Get(); }
    bool IsRunnerAlive() const { return !m_bRunnerDead; }
    bool IsGamePaused() const { return m_bGamePaused; }
    bool IsRunnerMode() const { return m_bRunnerMode; }
    bool IsRunnerAliveAndRunnerMode() const { return !m_bRunnerDead && m_bRunnerMode; }
    cSectionsManager* GetSectionsManager() const { return m_SectionsManager.Get(); }
    bool IsIntroRunStarted() const { return m_bIntroRunStarted; }
    bool IsAdShowing() const { return m_bAdShowing; }
    bool GetContinueState() const { return m_bContinueMode; }
    int32_t GetContinuesUsed() const { return m_ContinueUsed; }
    int32_t GetPaidContinuesUsed() const { return m_PaidContinuesUsed; }
    void IncreasePaidContinuesUses() { ++m_PaidContinuesUsed; }
    void SetExitedViaPause(bool exited) { m_bExitedViaPause = exited; }
    bool GetExitedViaPause() const { return m_bExitedViaPause; }
    void RegisterAudioManager(cAudioManager* audioManager) { m_AudioManager = audioManager; }
    void RegisterInputManager(cInputManager* inputManager) { m_InputManager = inputManager; }
    eEnvironment GetCurrentStartSection() const;
    void MysteryBoxCollected();
    void MysteryBoxSpawned();
    void ResetMissionDistances();
    void UpdateScoreMultiplier();
    void UpdateDiamondMultiplier();
    void SetMainCharacterShader();
    void TryStartTutorial(bool bGameStart);
    void PlayUIBackSound();
    void PlayTabSound();

    // The run.
    void StartIntroRun();
    void PrepareStartRun();
    void StartRun();
    void StartAirDrop();
    void EndAirDrop();
    // The follow camera's air-drop end blend is over: collisions, parachute and magnet back to a run.
    void FinishAirDrop();
    // Integrates the acceleration on every call; 0 while dead unless forced.
    float GetRunnerSpeed(bool force);
    void AddDistance(float fDistance);
    // Truncates each call's points (the fraction is dropped, not carried).
    void AddScore(float fScore, bool scoreMultiplier);
    void UpdateGemsCollected(int32_t increase, eGemType gemType);
    // Each closes one streak of the run (no jumping, sliding, gems, gadgets) in the statistics and
    // the missions and zeroes its distance; written down too ("JumpedStats" and so on, Calls()).
    void JumpedStats();
    void SlidStats();
    void GemCollectedStats();
    void GadgetUsedStats();
    void SetRunnerDead(bool bDead, eAnimationTime deathType);
    void ContinueGame(eContinueStage stage);
    // Rebuilds the track and resets the run without starting it.
    void RestartGame();
    void SetPause(bool bPaused);
    void TryUnpauseGameDuringRun();
    void ShowContinueVideoAd();
    void ShowRetryAd();
    void ToggleMusic();
    void ToggleSound();
    void StartTutorial();
    void ChangeStartSection(eEnvironment area);
    void CheckForGemCloner();
    void RandomiseMysteryBoxDistance();
    void LogBlockBalancingTelemetry(Managed::StringObject* TypeOfObject);
    bool CheckPagesForTransitionSound(Managed::StringObject* pageName) const;
    void OnPageShow(Managed::StringObject* pageName);
    void OnPageHide(Managed::StringObject* pageName);
    void StartFullScreenTransitionToWhiteForAirdrop();
    void StartFullScreenTransitionOnGameQuit();
    void StartFullScreenTransitionOnTutorialStart();
    void StartFullScreenTransitionOnDroneCollision();
    bool IsGameLoaded();

    // Every streak closer and distance reset called, in order, kept only while the call records are
    // on (tests; Game/Services/ServiceCallRecords.h); tests clear it.
    static std::vector<std::string>& Calls();

    static void RegisterManagedClass();

private:
    void UpdateStatsTimers();
};
