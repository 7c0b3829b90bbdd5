// The run's least forms: cStartCounter, cTutorialManager and
// cLoadingScreen (their issues complete each in its own file).
#include "Game/GameClasses.h"
#include "Game/Run/Boost.h"
#include "Game/Run/CharacterController.h"
#include "Game/Run/CharacterPerkManager.h"
#include "Game/Run/GameManager.h"
#include "Game/Run/InputManager.h"
#include "Game/Run/LoadingScreen.h"
#include "Game/Run/RunCallLog.h"
#include "Game/Run/Runner.h"
#include "Game/Run/ShootingManager.h"
#include "Game/Run/StartCounter.h"
#include "Game/Run/TutorialManager.h"
#include "Game/Run/Tweakables.h"
#include "Game/World/AudioManager.h"
#include "Game/World/CameraManager.h"
#include "Game/UI/UIManager.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "ScriptApi/Ref.h"

#include <cstdio>
#include <string>

namespace
{
const char* RunLeastFormsBool(bool value)
{
    return value ? "true" : "false";
}
} // namespace

// cStartCounter

void cStartCounter::Start()
{
    if (cGameManager* game = cGameManager::GetInstance())
        game->m_StartCounter = this;
}

void cStartCounter::StartCounter(bool bGamePaused, bool gameStart)
{
    RunCallLogAdd(std::string("cStartCounter.StartCounter ") + RunLeastFormsBool(bGamePaused) + " " +
                  RunLeastFormsBool(gameStart));
    // No count yet: a resume ends at once, unpausing the game as the count's end does.
    if (bGamePaused)
        if (cGameManager* game = cGameManager::GetInstance())
            game->SetPause(false);
}

void cStartCounter::CancelCounter()
{
    RunCallLogAdd("cStartCounter.CancelCounter");
}

void cStartCounter::RegisterManagedClass()
{
    using namespace Managed;
    ClassBuilder<cStartCounter>(kGameAssemblyFileName, "", "cStartCounter", ClassOf<OrvexEngine::MonoBehaviour>())
        .Method<&cStartCounter::Start>("Start", kMethodPrivate)
        .Method<&cStartCounter::StartCounter>("StartCounter")
        .Method<&cStartCounter::CancelCounter>("CancelCounter")
        .Done();
}

// cTutorialManager

void RegisterManagedClass(cTutorialManager::eStage*)
{
    Managed::ClassBuilder<cTutorialManager::eStage>(kGameAssemblyFileName, "", "cTutorialManager/eStage", nullptr,
                                                      Managed::kTypeAttrPublic | Managed::kTypeAttrSealed).Done();
}

void RegisterManagedClass(cTutorialManager::eInput*)
{
    Managed::ClassBuilder<cTutorialManager::eInput>(kGameAssemblyFileName, "", "cTutorialManager/eInput", nullptr,
                                                      Managed::kTypeAttrPublic | Managed::kTypeAttrSealed).Done();
}

void cTutorialManager::GetSetItems(cSetItemList**, int32_t)
{
}

bool cTutorialManager::WasLastSectionPlaced()
{
    if (!m_bTutorialSectionPlacement || !m_bTutorialEnabled || m_SectionOrder == nullptr ||
        m_CurrentSectionNumber < m_SectionOrder->m_Length)
        return false;
    m_bTutorialSectionPlacement = false;
    return true;
}

void cTutorialManager::PrepareTutorial()
{
    RunCallLogAdd("cTutorialManager.PrepareTutorial");
}

void cTutorialManager::GetNextSectionNumber(int32_t& number, eSectionType& type)
{
    if (m_SectionOrder == nullptr)
        OrvexEngine::Binding::RaiseNullReference();
    if (m_CurrentSectionNumber < 0 || m_CurrentSectionNumber >= m_SectionOrder->m_Length)
        Managed::Raise(Managed::ExceptionNew(Managed::Corlib().m_IndexOutOfRangeException,
                                             "Index was outside the bounds of the array."));
    number = (*m_SectionOrder)[m_CurrentSectionNumber];
    ++m_CurrentSectionNumber;
    type = number == 3 ? TYPE_TURN_RIGHT : number == 2 ? TYPE_TURN_LEFT : TYPE_STRAIGHT;
}

void cTutorialManager::SetTutorialStage(eStage stage)
{
    RunCallLogAdd("cTutorialManager.SetTutorialStage " + std::to_string(static_cast<int32_t>(stage)));
    cGameManager& game = *OrvexEngine::Ref<cGameManager>(cGameManager::GetInstance());
    if (stage == WAIT_FOR_INPUT)
    {
        game.m_bGamePausedByTutorial = true;
        game.m_InputManager->ResetInput();
        game.SetPause(true);
    }
    else if (stage == RUNNING)
    {
        game.m_bGamePausedByTutorial = false;
        game.SetPause(false);
        if (cUIManager* ui = cUIManager::GetInstance(); ui != nullptr && m_CurrentPageName != nullptr &&
                                                        ui->IsPageVisibleOrBecomingVisible(m_CurrentPageName))
            ui->HidePage(m_CurrentPageName, false);
        m_WaitForInput = NOT_SET;
    }
    m_Stage = stage;
}

void cTutorialManager::RegisterManagedClass()
{
    using namespace Managed;
    using T = cTutorialManager;
    const uint16_t state = kFieldPublic | kFieldNotSerialized;
    ClassBuilder<T>(kGameAssemblyFileName, "", "cTutorialManager", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_SectionOrder", &T::m_SectionOrder, kFieldPrivate)
        .Field("m_CurrentSectionNumber", &T::m_CurrentSectionNumber, state)
        .Field("m_bTutorialEnabled", &T::m_bTutorialEnabled, state)
        .Field("m_bTutorialSectionPlacement", &T::m_bTutorialSectionPlacement, state)
        .Field("m_bInputLocked", &T::m_bInputLocked, state)
        .Field("m_Stage", &T::m_Stage, state)
        .Field("m_WaitForInput", &T::m_WaitForInput, state)
        .Field("m_CurrentPageName", &T::m_CurrentPageName, state)
        .Method<&T::WasLastSectionPlaced>("WasLastSectionPlaced")
        .Method<&T::GetSetItems>("GetSetItems")
        .Method<&T::GetNextSectionNumber>("GetNextSectionNumber")
        .Method<&T::PrepareTutorial>("PrepareTutorial")
        .Method<&T::SetTutorialStage>("SetTutorialStage")
        .Done();
}

// cLoadingScreen

void RegisterManagedClass(eFullsceenState*)
{
    Managed::ClassBuilder<eFullsceenState>(kGameAssemblyFileName, "", "eFullsceenState").Done();
}

void cLoadingScreen::RegisterManagedClass()
{
    using namespace Managed;
    ClassBuilder<cLoadingScreen>(kGameAssemblyFileName, "", "cLoadingScreen", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_WhiteScreen", &cLoadingScreen::m_WhiteScreen)
        .Field("m_State", &cLoadingScreen::m_State, kFieldPrivate | kFieldNotSerialized)
        .Done();
}
