#include "Game/Run/GameManager.h"

#include "Game/GameClasses.h"
#include "Game/World/AudioManager.h"
#include "Game/Progression/MissionManager.h"
#include "Game/Progression/SaveDataComponentPlayer.h"
#include "Game/Progression/SaveDataPlayer.h"
#include "Game/Run/AnimationController.h"
#include "Game/Run/CharacterController.h"
#include "Game/World/CameraFollow.h"
#include "Game/World/CameraManager.h"
#include "Game/World/LightmapManager.h"
#include "Game/World/SectionsManager.h"
#include "Game/Run/EasyMenu.h"
#include "Game/Run/LoadingScreen.h"
#include "Game/Run/RunCallLog.h"
#include "Game/Run/ShootingManager.h"
#include "Game/Run/StartCounter.h"
#include "Game/Run/TutorialManager.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Dictionary.h"
#include "Platform/ManagedRuntime/ManagedString.h"

cGameManager* cGameManager::s_Instance = nullptr;

void RegisterManagedClass(eContinueStage*)
{
    Managed::ClassBuilder<eContinueStage>(kGameAssemblyFileName, "", "eContinueStage").Done();
}

void RegisterManagedClass(eAnimationTime*)
{
    Managed::ClassBuilder<eAnimationTime>(kGameAssemblyFileName, "", "eAnimationTime").Done();
}

void RegisterManagedClass(eGemType*)
{
    Managed::ClassBuilder<eGemType>(kGameAssemblyFileName, "", "eGemType").Done();
}

void sBlockBalancingTelemetryLog::RegisterManagedClass()
{
    using S = sBlockBalancingTelemetryLog;
    Managed::ClassBuilder<S>(kGameAssemblyFileName, "", "sBlockBalancingTelemetryLog")
        .Field("blockName", &S::blockName)
        .Field("eventName", &S::eventName)
        .Field("previousBlockName", &S::previousBlockName)
        .Field("helperName", &S::helperName)
        .Field("SpeedOfCharacter", &S::SpeedOfCharacter)
        .Done();
}

void cBoostsManager::OnRunStart()
{
    RunCallLogAdd("cBoostsManager.OnRunStart");
}

void cBoostsManager::OnRunnerDeath()
{
    RunCallLogAdd("cBoostsManager.OnRunnerDeath");
    m_ActiveBoost = BOOST_COUNT;
}

void cBoostsManager::ContinueGame()
{
    RunCallLogAdd("cBoostsManager.ContinueGame");
}

void cBoostsManager::ResetGame()
{
    RunCallLogAdd("cBoostsManager.ResetGame");
    m_ActiveBoost = BOOST_COUNT;
}

void cBoostsManager::RegisterManagedClass()
{
    Managed::ClassBuilder<cBoostsManager>(kGameAssemblyFileName, "", "cBoostsManager", Managed::ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_ActiveBoost", &cBoostsManager::m_ActiveBoost, Managed::kFieldPrivate | Managed::kFieldNotSerialized)
        .Done();
}

cGameManager::cGameManager() : m_PagesToDoSoundEffectOn(Managed::DictionaryNew())
{
    static const char* const kPagesWithTransitionSound[] = {
        "Mission_Objectives", "Gradient_BG_Microfilms", "Gradient_BG_Gems", "Store_White_Background_Bottom",
        "Leaderboard_White_Background", "Settings", "pause_ui_page", "Results_Results"};
    for (const char* page : kPagesWithTransitionSound)
        Managed::DictionarySet(m_PagesToDoSoundEffectOn, Managed::StringNew(page), nullptr);
}

std::vector<std::string>& cGameManager::Calls()
{
    static std::vector<std::string> s_Calls;
    return s_Calls;
}

void cGameManager::GadgetUsedStats()
{
    Calls().push_back("GadgetUsedStats");
    m_fDistancePerRunNoGadgets = 0.0f;
}

void cGameManager::GemCollectedStats()
{
    Calls().push_back("GemCollectedStats");
    m_fDistancePerRunNoGems = 0.0f;
}

void cGameManager::SlidStats()
{
    Calls().push_back("SlidStats");
    m_fDistancePerRunNoSlide = 0.0f;
}

void cGameManager::JumpedStats()
{
    Calls().push_back("JumpedStats");
    m_fDistancePerRunNoJump = 0.0f;
}

void cGameManager::ResetMissionDistances()
{
    Calls().push_back("ResetMissionDistances");
    m_fDistancePerMissionSet = 0.0f;
    m_fDistanceJunglePerMissionSet = 0.0f;
    m_fDistanceBasePerMissionSet = 0.0f;
    m_fDistanceTownPerMissionSet = 0.0f;
    m_fDistanceSnowPerMissionSet = 0.0f;
}

void cGameManager::RegisterManagedClass()
{
    using namespace Managed;
    using G = cGameManager;
    // Scene values come from the builder; run state is not serialized.
    const uint16_t state = kFieldPublic | kFieldNotSerialized;
    ClassBuilder<G>(kGameAssemblyFileName, "", "cGameManager", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_ContinueStage", &G::m_ContinueStage, state)
        .Field("MAX_NUMBER_OF_SECTIONS_ON_SCENE", &G::MAX_NUMBER_OF_SECTIONS_ON_SCENE)
        .Field("m_bGamePaused", &G::m_bGamePaused, state)
        .Field("m_CharacterController", &G::m_CharacterController, state)
        .Field("m_LightmapManager", &G::m_LightmapManager, state)
        .Field("m_AnimationController", &G::m_AnimationController, state)
        .Field("m_SectionsManager", &G::m_SectionsManager, state)
        .Field("m_CameraManager", &G::m_CameraManager, state)
        .Field("m_InputManager", &G::m_InputManager, state)
        .Field("m_bRunnerDead", &G::m_bRunnerDead, state)
        .Field("m_fDeadTimer", &G::m_fDeadTimer, state)
        .Field("m_bRunnerMode", &G::m_bRunnerMode, state)
        .Field("m_bExitedViaPause", &G::m_bExitedViaPause, state)
        .Field("m_TotalTimer", &G::m_TotalTimer, state)
        .Field("m_bGamePausedByPlayer", &G::m_bGamePausedByPlayer, state)
        .Field("m_bGamePausedByTutorial", &G::m_bGamePausedByTutorial, state)
        .Field("m_fDistancePerRun", &G::m_fDistancePerRun, state)
        .Field("m_fDistancePerRunNoJump", &G::m_fDistancePerRunNoJump, state)
        .Field("m_fDistancePerRunNoSlide", &G::m_fDistancePerRunNoSlide, state)
        .Field("m_fDistancePerRunNoGems", &G::m_fDistancePerRunNoGems, state)
        .Field("m_fDistancePerRunNoGadgets", &G::m_fDistancePerRunNoGadgets, state)
        .Field("m_fDistanceJunglePerRun", &G::m_fDistanceJunglePerRun, state)
        .Field("m_fDistanceBasePerRun", &G::m_fDistanceBasePerRun, state)
        .Field("m_fDistanceTownPerRun", &G::m_fDistanceTownPerRun, state)
        .Field("m_fDistanceSnowPerRun", &G::m_fDistanceSnowPerRun, state)
        .Field("m_fDistancePerMissionSet", &G::m_fDistancePerMissionSet, state)
        .Field("m_fDistanceJunglePerMissionSet", &G::m_fDistanceJunglePerMissionSet, state)
        .Field("m_fDistanceBasePerMissionSet", &G::m_fDistanceBasePerMissionSet, state)
        .Field("m_fDistanceTownPerMissionSet", &G::m_fDistanceTownPerMissionSet, state)
        .Field("m_fDistanceSnowPerMissionSet", &G::m_fDistanceSnowPerMissionSet, state)
        .Field("m_fDistanceAfterWorldPositionReset", &G::m_fDistanceAfterWorldPositionReset, state)
        .Field("m_fSpeedIncreased", &G::m_fSpeedIncreased, state)
        .Field("m_fNextGadgetPossibleIn", &G::m_fNextGadgetPossibleIn, state)
        .Field("m_fNextDCLetterPossibleIn", &G::m_fNextDCLetterPossibleIn, state)
        .Field("m_fNextMysteryBoxPossibleIn", &G::m_fNextMysteryBoxPossibleIn, state)
        .Field("m_iMysteryBoxRunCount", &G::m_iMysteryBoxRunCount, state)
        .Field("m_ScoreMultiplier", &G::m_ScoreMultiplier, state)
        .Field("m_DiamondMultiplier", &G::m_DiamondMultiplier, state)
        .Field("m_FullScreenUI", &G::m_FullScreenUI, state)
        .Field("m_BoostsManager", &G::m_BoostsManager)
        .Field("m_CameraFollow", &G::m_CameraFollow, state)
        .Field("m_bEndAirDrop", &G::m_bEndAirDrop, state)
        .Field("m_ContinueUsed", &G::m_ContinueUsed, state)
        .Field("m_PaidContinuesUsed", &G::m_PaidContinuesUsed, state)
        .Field("m_bVideoContinueUsed", &G::m_bVideoContinueUsed, state)
        .Field("m_bStartInAirDrop", &G::m_bStartInAirDrop, state)
        .Field("m_pShootingManager", &G::m_pShootingManager, state)
        .Field("m_bContinueMode", &G::m_bContinueMode, state)
        .Field("m_OwnGemCloner", &G::m_OwnGemCloner, state)
        .Field("m_StartCounter", &G::m_StartCounter, state)
        .Field("m_Tweakables", &G::m_Tweakables)
        .Field("m_AudioManager", &G::m_AudioManager)
        .Field("m_bMusicEnabled", &G::m_bMusicEnabled)
        .Field("m_bSoundEnabled", &G::m_bSoundEnabled)
        .Field("m_bShowTutorialOnGameStart", &G::m_bShowTutorialOnGameStart, state)
        .Field("m_bLowQuality", &G::m_bLowQuality, state)
        .Field("m_bIPhone4Quality", &G::m_bIPhone4Quality, state)
        .Field("m_DifficultyLevel", &G::m_DifficultyLevel, state)
        .Field("m_fCurrentRunnerSpeed", &G::m_fCurrentRunnerSpeed, state)
        .Field("m_fMaximumRunnerSpeed", &G::m_fMaximumRunnerSpeed, state)
        .Field("m_bAdShowing", &G::m_bAdShowing, state)
        .Field("m_bAdMusicWasPlaying", &G::m_bAdMusicWasPlaying, state)
        .Field("m_bAdSoundWasPlaying", &G::m_bAdSoundWasPlaying, state)
        .Field("m_DroneUsesLeftForRun", &G::m_DroneUsesLeftForRun, state)
        .Field("m_TutorialManager", &G::m_TutorialManager, state)
        .Field("m_EnvironmentPerRun", &G::m_EnvironmentPerRun, state)
        .Field("m_BlockBalancingTelemetryLog", &G::m_BlockBalancingTelemetryLog, kFieldPrivate | kFieldNotSerialized)
        .Field("m_bIntroRunStarted", &G::m_bIntroRunStarted, kFieldPrivate | kFieldNotSerialized)
        .Field("m_PagesToDoSoundEffectOn", &G::m_PagesToDoSoundEffectOn, kFieldPrivate | kFieldNotSerialized)
        .StaticField("m_Instance", &G::s_Instance, kFieldPrivate)
        .Method<&G::IsRunnerMode>("IsRunnerMode")
        .Method<&G::IsGamePaused>("IsGamePaused")
        .Method<&G::GadgetUsedStats>("GadgetUsedStats")
        .Method<&G::GemCollectedStats>("GemCollectedStats")
        .Method<&G::SlidStats>("SlidStats")
        .Method<&G::JumpedStats>("JumpedStats")
        .Method<&G::ResetMissionDistances>("ResetMissionDistances")
        .Done();
}

void cGameManager::UpdateScoreMultiplier()
{
    m_ScoreMultiplier = cSaveDataComponent_Player::GetInstance()->GetSaveData()->GetScoreMultiplier(true);
}

void cGameManager::UpdateDiamondMultiplier()
{
    m_DiamondMultiplier = cSaveDataComponent_Player::GetInstance()->GetSaveData()->GetTemporaryDiamondMultiplier();
}

void cGameManager::StartRun()
{
    m_bIntroRunStarted = false;
    cEasyMenu::GetInstance()->ShowButton(eButton::INGAME_PAUSE);
    m_bRunnerMode = true;
    cMissionManager::GetInstance()->BeginMissionCheck();
    m_EnvironmentPerRun = 0;
}

void cGameManager::SetPause(bool bPaused)
{
    m_bGamePaused = bPaused;
    const float speed = bPaused ? 0.0f : 1.0f;
    if (m_AnimationController->m_CharacterAnimator)
        m_AnimationController->m_CharacterAnimator->set_speed(speed);
    if (m_AnimationController->m_ParachuteAnimator)
        m_AnimationController->m_ParachuteAnimator->set_speed(speed);
    if (m_CameraManager->m_Animator)
        m_CameraManager->m_Animator->set_speed(speed);
}
