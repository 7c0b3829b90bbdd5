#include "Game/Run/GameManager.h"

#include "Game/GameClasses.h"
#include "Game/Run/Tweakables.h"
#include "Game/World/AudioManager.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"

cGameManager* cGameManager::s_Instance = nullptr;
int cTweakables::s_StartingAreaUpdates = 0;

void cBoostsManager::RegisterManagedClass()
{
    Managed::ClassBuilder<cBoostsManager>(kGameAssemblyFileName, "", "cBoostsManager", Managed::ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_ActiveBoost", &cBoostsManager::m_ActiveBoost, Managed::kFieldPrivate | Managed::kFieldNotSerialized)
        .Done();
}

void cGameManager::RegisterManagedClass()
{
    Managed::ClassBuilder<cGameManager>(kGameAssemblyFileName, "", "cGameManager", Managed::ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_BoostsManager", &cGameManager::m_BoostsManager)
        .Field("m_AudioManager", &cGameManager::m_AudioManager)
        .Field("m_bMusicEnabled", &cGameManager::m_bMusicEnabled)
        .StaticField("m_Instance", &cGameManager::s_Instance, Managed::kFieldPrivate)
        .Done();
}

void cTweakables::RegisterManagedClass()
{
    Managed::ClassBuilder<cTweakables>(kGameAssemblyFileName, "", "cTweakables", Managed::ClassOf<OrvexEngine::MonoBehaviour>())
        .Done();
}
