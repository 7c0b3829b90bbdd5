#include "Game/Run/GameManager.h"

#include "Game/GameClasses.h"
#include "Game/World/AudioManager.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"

cGameManager* cGameManager::s_Instance = nullptr;

void cBoostsManager::RegisterManagedClass()
{
    Managed::ClassBuilder<cBoostsManager>(kGameAssemblyFileName, "", "cBoostsManager", Managed::ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_ActiveBoost", &cBoostsManager::m_ActiveBoost, Managed::kFieldPrivate | Managed::kFieldNotSerialized)
        .Done();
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
    Managed::ClassBuilder<cGameManager>(kGameAssemblyFileName, "", "cGameManager", Managed::ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_BoostsManager", &cGameManager::m_BoostsManager)
        .Field("m_AudioManager", &cGameManager::m_AudioManager)
        .Field("m_bMusicEnabled", &cGameManager::m_bMusicEnabled)
        .Field("m_bSoundEnabled", &cGameManager::m_bSoundEnabled)
        .Field("m_bGamePaused", &cGameManager::m_bGamePaused, Managed::kFieldPublic | Managed::kFieldNotSerialized)
        .Field("m_bRunnerMode", &cGameManager::m_bRunnerMode, Managed::kFieldPublic | Managed::kFieldNotSerialized)
        .Field("m_bGamePausedByPlayer", &cGameManager::m_bGamePausedByPlayer, Managed::kFieldPublic | Managed::kFieldNotSerialized)
        .Field("m_bGamePausedByTutorial", &cGameManager::m_bGamePausedByTutorial, Managed::kFieldPublic | Managed::kFieldNotSerialized)
        .Field("m_ContinueUsed", &cGameManager::m_ContinueUsed, Managed::kFieldPublic | Managed::kFieldNotSerialized)
        .Field("m_PaidContinuesUsed", &cGameManager::m_PaidContinuesUsed, Managed::kFieldPublic | Managed::kFieldNotSerialized)
        .Field("m_fDistancePerRunNoJump", &cGameManager::m_fDistancePerRunNoJump, Managed::kFieldPublic | Managed::kFieldNotSerialized)
        .Field("m_fDistancePerRunNoSlide", &cGameManager::m_fDistancePerRunNoSlide, Managed::kFieldPublic | Managed::kFieldNotSerialized)
        .Field("m_fDistancePerRunNoGems", &cGameManager::m_fDistancePerRunNoGems, Managed::kFieldPublic | Managed::kFieldNotSerialized)
        .Field("m_fDistancePerRunNoGadgets", &cGameManager::m_fDistancePerRunNoGadgets, Managed::kFieldPublic | Managed::kFieldNotSerialized)
        .Field("m_fDistancePerMissionSet", &cGameManager::m_fDistancePerMissionSet, Managed::kFieldPublic | Managed::kFieldNotSerialized)
        .Field("m_fDistanceJunglePerMissionSet", &cGameManager::m_fDistanceJunglePerMissionSet, Managed::kFieldPublic | Managed::kFieldNotSerialized)
        .Field("m_fDistanceBasePerMissionSet", &cGameManager::m_fDistanceBasePerMissionSet, Managed::kFieldPublic | Managed::kFieldNotSerialized)
        .Field("m_fDistanceTownPerMissionSet", &cGameManager::m_fDistanceTownPerMissionSet, Managed::kFieldPublic | Managed::kFieldNotSerialized)
        .Field("m_fDistanceSnowPerMissionSet", &cGameManager::m_fDistanceSnowPerMissionSet, Managed::kFieldPublic | Managed::kFieldNotSerialized)
        .StaticField("m_Instance", &cGameManager::s_Instance, Managed::kFieldPrivate)
        .Method<&cGameManager::IsRunnerMode>("IsRunnerMode")
        .Method<&cGameManager::IsGamePaused>("IsGamePaused")
        .Method<&cGameManager::GadgetUsedStats>("GadgetUsedStats")
        .Method<&cGameManager::GemCollectedStats>("GemCollectedStats")
        .Method<&cGameManager::SlidStats>("SlidStats")
        .Method<&cGameManager::JumpedStats>("JumpedStats")
        .Method<&cGameManager::ResetMissionDistances>("ResetMissionDistances")
        .Done();
}
