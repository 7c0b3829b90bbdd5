#include "Game/World/SectionsManager.h"

#include "Game/GameClasses.h"
#include "Game/Run/DailyPlayLetters.h"
#include "Game/Run/MysteryBoxPickup.h"
#include "Game/Run/GameManager.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "ScriptApi/Transform.h"

cSectionsManager::cSectionsManager() : m_LastSectionSetName(Managed::StringNew(""))
{
}

void cSectionsManager::Awake()
{
    if (cGameManager* game = cGameManager::GetInstance())
        m_MaxNumberOfSectionsOnScene = game->MAX_NUMBER_OF_SECTIONS_ON_SCENE;
}

void cSectionsManager::ChangeMainSection()
{
    ++m_ChangeMainSectionCalls;
    if (!m_MainSection)
        return;
    if (cSection* next = m_MainSection->GetFirstNextSection())
        m_MainSection = next;
}

void cSectionsManager::GetMovementSpline(float sectionProgress, int32_t, OrvexEngine::Vector3& position,
                                         OrvexEngine::Vector3& rotation)
{
    if (!m_MainSection)
        return;
    OrvexEngine::Ref<OrvexEngine::Transform> section = m_MainSection->get_transform();
    position = section->get_position() + section->get_forward() * (sectionProgress * kLeastSectionLength);
    rotation = section->get_eulerAngles();
}

void cSectionsManager::ResetWorldPosition(OrvexEngine::Vector3 offset)
{
    ++m_ResetWorldPositionCalls;
    if (m_SectionOnScene == nullptr)
        return;
    for (int32_t i = 0; i < m_SectionOnScene->m_Length; ++i)
    {
        OrvexEngine::Ref<cSection> section = (*m_SectionOnScene)[i];
        if (!section)
            continue;
        OrvexEngine::Ref<OrvexEngine::Transform> transform = section->get_transform();
        transform->set_localPosition(transform->get_localPosition() - offset);
    }
}

void cSectionsManager::ResetGame()
{
    ++m_ResetGameCalls;
}

void cSectionsManager::PrepareGameStart()
{
    ++m_PrepareGameStartCalls;
}

void cSectionsManager::PrepareTutorialStartSections()
{
    ++m_PrepareTutorialStartCalls;
    // The tutorial's start sections hand the run's preparation back to the game manager.
    if (cGameManager* game = cGameManager::GetInstance())
        game->PrepareStartRun();
}

void cSectionsManager::SwitchMainLightOnEnvironment()
{
    ++m_SwitchMainLightCalls;
}

void cSectionsManager::RegisterManagedClass()
{
    using namespace Managed;
    using M = cSectionsManager;
    const uint16_t state = kFieldPublic | kFieldNotSerialized;
    ClassBuilder<M>(kGameAssemblyFileName, "", "cSectionsManager", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_MainSection", &M::m_MainSection)
        .Field("m_LastPlacedEnvironment", &M::m_LastPlacedEnvironment)
        .Field("m_LastSectionSetName", &M::m_LastSectionSetName)
        .Field("m_LastSectionNumber", &M::m_LastSectionNumber)
        .Field("m_PoolManager", &M::m_PoolManager)
        .Field("m_MysteryBox", &M::m_MysteryBox)
        .Field("m_DailyPlayLetters", &M::m_DailyPlayLetters)
        .Field("m_SectionOnScene", &M::m_SectionOnScene)
        .Field("m_bActiveTurn", &M::m_bActiveTurn, state)
        .Field("m_bTurnAnimaitonBlend", &M::m_bTurnAnimaitonBlend, state)
        .Field("MAX_NUMBER_OF_SECTIONS_ON_SCENE", &M::m_MaxNumberOfSectionsOnScene, state)
        .Field("m_ChangeMainSectionCalls", &M::m_ChangeMainSectionCalls, state)
        .Field("m_ResetGameCalls", &M::m_ResetGameCalls, state)
        .Field("m_PrepareGameStartCalls", &M::m_PrepareGameStartCalls, state)
        .Field("m_PrepareTutorialStartCalls", &M::m_PrepareTutorialStartCalls, state)
        .Field("m_ResetWorldPositionCalls", &M::m_ResetWorldPositionCalls, state)
        .Field("m_SwitchMainLightCalls", &M::m_SwitchMainLightCalls, state)
        .Method<&M::Awake>("Awake", kMethodPrivate)
        .Method<&M::IsTurning>("IsTurning")
        .Method<&M::ChangeMainSection>("ChangeMainSection")
        .Method<&M::GetMovementSpline>("GetMovementSpline")
        .Method<&M::ResetWorldPosition>("ResetWorldPosition")
        .Method<&M::IsEnvironmentLoaded>("IsEnvironmentLoaded")
        .Method<&M::ResetGame>("ResetGame")
        .Method<&M::PrepareGameStart>("PrepareGameStart")
        .Method<&M::PrepareTutorialStartSections>("PrepareTutorialStartSections")
        .Method<&M::SwitchMainLightOnEnvironment>("SwitchMainLightOnEnvironment")
        .Done();
}
